// Troop-centred ring scans that list the buildings a troop reaches and may take, use or visit, each
// as (hex, movement cost, building number), cheapest first.
#pragma once

#include <cstdint>

#include "world/search/troop_range_scan.h"

struct KRVCBuilding;

// The shared walk: a reached hex whose building the subclass accepts.
class KRVCBuildingCostScan : public KRVCTroopRangeScan {
 public:
  using KRVCTroopRangeScan::KRVCTroopRangeScan;
  // The hexes around the troop whose cost a run around it can turn into a result: those of the
  // buildings it accepts. It reads no other cost.
  std::vector<KRVCPoint> acceptedHexesAroundTroop() const;

 protected:
  void visit(int col, int row) override;
  void end() override { sortByValue(); }
  // Only hexes with a building can give a result: the walk visits just those.
  bool listCandidateHexes(std::vector<KRVCPoint>& hexes) const override;
  virtual bool accepts(const KRVCBuilding& building, int col, int row) const = 0;

  int country() const { return m_noList; }
  int layer() const;
  int serviceGroup() const;
  // With storing on the building must take the troop in; without it the troop's layer on the hex
  // must be free of other troops.
  bool hasRoomFor(const KRVCBuilding& building, int col, int row) const;
};

// Buildings the troop could occupy: unowned, of a country outside its alliance, or its own while
// occupation strength is on and the building is not fully held.
class KRVCOccupyTargetScan : public KRVCBuildingCostScan {
 public:
  using KRVCBuildingCostScan::KRVCBuildingCostScan;

 protected:
  bool accepts(const KRVCBuilding& building, int col, int row) const override;
};

// Buildings by owner class.
class KRVCBuildingByOwnerScan : public KRVCBuildingCostScan {
 public:
  using KRVCBuildingCostScan::KRVCBuildingCostScan;
  void selectCaptureTargets() { m_bUnowned = m_bEnemy = 1; }
  void selectFriendlyBuildings() { m_bOwn = m_bAllied = m_bUnowned = 1; }

 protected:
  bool accepts(const KRVCBuilding& building, int col, int row) const override;

 private:
  std::uint8_t m_bUnowned = 0;
  std::uint8_t m_bAllied = 0;
  std::uint8_t m_bOwn = 0;
  std::uint8_t m_bEnemy = 0;
};

// Buildings that replenish the troop's service group for its country and have room for it.
class KRVCReplenishBuildingScan : public KRVCBuildingCostScan {
 public:
  using KRVCBuildingCostScan::KRVCBuildingCostScan;

 protected:
  bool accepts(const KRVCBuilding& building, int col, int row) const override;
};

// Own buildings that carry a victory-condition label.
class KRVCObjectiveBaseScan : public KRVCBuildingCostScan {
 public:
  using KRVCBuildingCostScan::KRVCBuildingCostScan;

 protected:
  bool accepts(const KRVCBuilding& building, int col, int row) const override;
};

// Buildings that rearm the troop's service group for its country.
class KRVCRearmBuildingScan : public KRVCBuildingCostScan {
 public:
  using KRVCBuildingCostScan::KRVCBuildingCostScan;

 protected:
  bool accepts(const KRVCBuilding& building, int col, int row) const override;
};

// Buildings unowned or owned outside the country's alliance.
class KRVCForeignBuildingScan : public KRVCBuildingCostScan {
 public:
  using KRVCBuildingCostScan::KRVCBuildingCostScan;

 protected:
  bool accepts(const KRVCBuilding& building, int col, int row) const override;
};

// Reached port hexes (building number 0 when the port has none).
class KRVCPortScan : public KRVCTroopRangeScan {
 public:
  using KRVCTroopRangeScan::KRVCTroopRangeScan;

 protected:
  void visit(int col, int row) override;
  void end() override { sortByValue(); }
};

// Reached hexes where a carrier of the weapon may take units aboard, or, with airUnload, where the
// terrain lets aircraft unload; (hex, cost, 0).
class KRVCCarrierLoadHexScan : public KRVCTroopRangeScan {
 public:
  KRVCCarrierLoadHexScan(int list, int troop, int radius, KRVCOptimizeProc* search, int carrierWeapon, bool airUnload = false)
      : KRVCTroopRangeScan(list, troop, radius, search), m_noCarrierWeapon(carrierWeapon), m_bAirUnload(airUnload) {}

 protected:
  void visit(int col, int row) override;
  void end() override { sortByValue(); }

 private:
  std::int32_t m_noCarrierWeapon;
  std::uint8_t m_bAirUnload;
};

// Buildings to capture within the move range that the headquarters also reaches: unowned ones, or
// with enemy those of countries outside the alliance; (hex, cost, 0), sorted then shuffled.
class KRVCShuffledCaptureScan : public KRVCTroopRangeScan {
 public:
  KRVCShuffledCaptureScan(int list, int troop, KRVCOptimizeProc* search, bool enemy = false)
      : KRVCTroopRangeScan(list, troop, -1, search), m_bEnemy(enemy) {}

 protected:
  void visit(int col, int row) override;
  void end() override { sortAndShuffle(); }

 private:
  std::uint8_t m_bEnemy;
};
