// The ring scans that find what a troop could demolish or strike with ballistic missiles; order
// availability asks whether they find anything, the order entry marks what they find.
#pragma once

#include "world/search/hex_scan.h"

// Hexes around a position whose building or pillbox the troop's country may destroy.
class KRVCDestroyTargetScan : public KRVCHexScan {
 public:
  KRVCDestroyTargetScan(int list, int troop) : m_noList(list), m_noTroop(troop) {}
  // Around (col, row) with the troop's longest demolition range.
  void runForTroop(int col, int row);

 protected:
  void visit(int col, int row) override;

 private:
  int m_noList;
  int m_noTroop;
};

// Targets of a troop's ballistic missiles: troops it may attack within its missile range and, with
// bombing, buildings and pillboxes within the range of its destructive missiles. Results hold the
// distance; extra is a packed troop reference, or (index << 16) + 8 for a building, + 9 for a pillbox.
// A missile building (list code 8, troop = building index) fires for its owner as far as its
// missile's fuel carries it.
class KRVCMissileTargetScan : public KRVCHexScan {
 public:
  static constexpr int kBuildingShooter = 8;
  // friendlyFireGuard: buildings with own or allied troops on them are spared, and allies are
  // never targets. troopsOnly: buildings and pillboxes are not looked at.
  KRVCMissileTargetScan(int list, int troop, bool friendlyFireGuard, bool troopsOnly = false)
      : m_noList(list), m_noTroop(troop), m_bGuard(friendlyFireGuard), m_bTroopsOnly(troopsOnly) {}
  void runForShooter();

 protected:
  void visit(int col, int row) override;
  void end() override { sortByValue(); }

 private:
  void visitBuildings(int col, int row, int distance);

  int m_noList;
  int m_noTroop;
  bool m_bGuard;
  bool m_bTroopsOnly;
  bool m_bBuildingShooter = false;
  int m_nCountry = -1;
  int m_nDestroyRange = 0;
};
