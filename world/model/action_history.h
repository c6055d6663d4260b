// The log of what happened in a game, one 90-byte event per entry, saved beside a saved game. The
// game, computer-player and window threads add to it while the history windows read it, so every
// access takes the store's lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "world/model/record_io.h"

class qkCFile;
class KRVCGame;

struct KRVCHistoryEvent {
  std::uint8_t kind = 0;
  std::uint8_t reserved1 = 0;
  std::uint32_t minute = 0;
  std::uint8_t col = 0;
  std::uint8_t row = 0;
  std::uint8_t side0 = 0;
  std::uint8_t reserved9 = 0;
  std::uint16_t weapon0 = 0;
  std::uint8_t side1 = 0;
  std::uint8_t reserved13 = 0;
  std::uint16_t weapon1 = 0;
  std::uint32_t valueA = 0;
  std::uint8_t sidesInvolved = 0;
  char name0[34] = {};
  char name1[34] = {};
  std::uint8_t reserved89 = 0;

  template <class Io>
  constexpr void transfer(Io& io) {
    io.field(kind);
    io.field(reserved1);
    io.field(minute);
    io.field(col);
    io.field(row);
    io.field(side0);
    io.field(reserved9);
    io.field(weapon0);
    io.field(side1);
    io.field(reserved13);
    io.field(weapon1);
    io.field(valueA);
    io.field(sidesInvolved);
    io.field(name0);
    io.field(name1);
    io.field(reserved89);
  }
};
static_assert(recordFileSize<KRVCHistoryEvent>() == 90);

enum KRVCHistoryKind : std::uint8_t {
  KRVCHistoryProductionDone = 0,
  KRVCHistoryRepair = 1,
  KRVCHistoryTransform = 2,
  KRVCHistoryOccupy = 3,
  KRVCHistorySupply = 4,
  KRVCHistoryReplenish = 5,
  KRVCHistoryArmsChange = 6,
  KRVCHistoryMerge = 7,
  KRVCHistorySplit = 8,
  KRVCHistoryPillbox = 9,
  KRVCHistoryBridge = 10,
  KRVCHistoryStore = 11,
  KRVCHistoryDestroy = 12,
  KRVCHistoryJammingEnd = 13,
  KRVCHistoryBattle = 14,
  KRVCHistoryOneSidedBattle = 15,
  KRVCHistoryBoard = 16,
  KRVCHistoryDisband = 17,
  KRVCHistoryArrival = 18,
  KRVCHistoryMissileLaunch = 19,
  KRVCHistoryReplenishFailed = 20,
  KRVCHistoryCrash = 21,
  KRVCHistoryOutOfFuel = 22,
  KRVCHistoryProductionStart = 23,
  KRVCHistoryKindCount = 24,
};

class KRVCActionHistory {
 public:
  static constexpr int kGrowStep = 1000;
  // A game of 99 days cannot log more events than this; a larger stored count is a damaged file.
  static constexpr int kMaxEvents = 1 << 22;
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
  // it was. Records of another stored size are taken field by field up to the shorter length.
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

 private:
  KRVCHistoryEvent start(KRVCHistoryKind kind, int side, int troop) const;
  void addPlain(KRVCHistoryKind kind, int side, int troop) { append(start(kind, side, troop)); }
  void addOwner(KRVCHistoryEvent& event, int owner) const;

  mutable std::mutex m_lock;
  std::vector<KRVCHistoryEvent> m_events;
  const KRVCGame* m_pWorld = nullptr;
};
