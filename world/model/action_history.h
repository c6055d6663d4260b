// The log of what happened in a game, one 90-byte event per entry, saved beside a saved game. The
// game, computer-player and window threads add to it while the history windows read it, so every
// access takes the store's lock.
#pragma once

#include <cstdint>
#include <mutex>

#include "world/model/history_event.h"
#include "world/model/history_records.h"

class qkCFile;
class KRVCGame;

class KRVCActionHistory {
 public:
  static constexpr int kGrowStep = KRVCHistoryRecords::kBlockSize;
  static constexpr int kNameBytes = 34;
  // Party side byte: the party was hidden from the local viewer; a building.
  static constexpr std::uint8_t kHiddenBit = 0x80;
  static constexpr std::uint8_t kBuildingParty = 8;

  // The world whose clock, troops and buildings the adders read.
  void attach(const KRVCGame* world) { m_pWorld = world; }

  // Appends a copy; returns the new count.
  int append(const KRVCHistoryEvent& event);
  void add(const KRVCHistoryEvent& event) { append(event); }
  int getCount() const;
  int getCapacity() const;
  // A copy, so that a reader never holds a record that a growing append moves.
  KRVCHistoryEvent getEntry(int i) const;
  // Count 0; the storage stays.
  void clear();

  // i32 record size 90, i32 count, then the events.
  void save(qkCFile& file) const;
  // Reads the stored form; a short or implausible one throws a qkCFileError* and leaves the log as
  // it was. Records of another stored size are taken field by field up to the shorter length. The
  // count is bounded by the file alone: a long game at full scale logs millions of events.
  void load(qkCFile& file);

  // Fills a party of the event from the troop (slot 1 also takes its minute and hex).
  void fillParty(KRVCHistoryEvent& event, int slot, int side, int troop) const;

  // One adder per kind; (side, troop) is the first party. Owners are side + 1, 0 none.
  void addProductionDone(int side, int troop) { addPlain(KRVCHistoryProductionDone, side, troop); }
  void addRepair(int side, int troop, int durabilityAfter, int durabilityBefore, int fullDurability, int owner, int land);
  void addTransform(int side, int troop, int weaponBefore);
  void addOccupy(int side, int troop, int strengthAfter, int strengthBefore, int ownerBefore, int land);
  void addSupply(int side, int troop, bool success);
  void addReplenish(int side, int troop, int unitsBefore);
  void addArmsChange(int side, int troop, int newPack, int oldPack);
  void addMerge(int side, int troop, int unitsLeft);
  void addSplit(int side, int troop, int unitsLeft);
  void addPillbox(int side, int troop) { addPlain(KRVCHistoryPillbox, side, troop); }
  void addBridge(int side, int troop) { addPlain(KRVCHistoryBridge, side, troop); }
  void addStore(int side, int troop);
  void addDestroy(int side, int troop, int durabilityAfter, int durabilityBefore, int owner, int land);
  void addJammingEnd(int side, int troop) { addPlain(KRVCHistoryJammingEnd, side, troop); }
  void addBattle(int side, int troop, int otherSide, int otherTroop, int unitsAfter, int unitsBefore, int otherUnitsAfter,
                 int otherUnitsBefore, bool oneSided);
  void addBoard(int side, int troop, int carrierSide, int carrierTroop);
  void addDisband(int side, int troop) { addPlain(KRVCHistoryDisband, side, troop); }
  void addArrival(int side, int troop, int next);
  // launcherSide 8: launcherIndex is a building's index; targetKind 8 a building, 9 a pillbox, else
  // the target troop's list code.
  void addMissileLaunch(int launcherSide, int launcherIndex, int targetKind, int targetIndex);
  void addReplenishFailed(int side, int troop) { addPlain(KRVCHistoryReplenishFailed, side, troop); }
  void addCrash(int side, int troop) { addPlain(KRVCHistoryCrash, side, troop); }
  void addOutOfFuel(int side, int troop) { addPlain(KRVCHistoryOutOfFuel, side, troop); }
  void addProductionStart(int side, int troop) { addPlain(KRVCHistoryProductionStart, side, troop); }
  // A player's production order that could not be carried out when its minute applied it: a
  // production start with no troop, the weapon named, valueA the reason (a KRVCProductionRefusal).
  void addProductionFailed(int side, int weapon, int col, int row, int reason);

 private:
  KRVCHistoryEvent start(KRVCHistoryKind kind, int side, int troop) const;
  void addPlain(KRVCHistoryKind kind, int side, int troop) { append(start(kind, side, troop)); }
  void addOwner(KRVCHistoryEvent& event, int owner) const;

  mutable std::mutex m_lock;
  KRVCHistoryRecords m_events;
  const KRVCGame* m_pWorld = nullptr;
};
