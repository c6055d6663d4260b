// One event of the game's history: the 90-byte record of the history's companion file, and what
// the history windows read.
#pragma once

#include <cstdint>

#include "world/model/record_io.h"

// The layout in the file comes from transfer, not from the struct in memory, where the compiler
// may pad: minute starts at byte 2 of the file record. The reserved fields are numbered by their
// byte offset there.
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

  // The order of these calls is the order of the bytes, so moving a line changes the file format.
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
// The names take 68 bytes and the other fields 22. This catches a changed size, but not two fields
// that swap places.
static_assert(recordFileSize<KRVCHistoryEvent>() == 90);

// The values go into the one-byte kind field of stored events, so existing numbers must stay as
// they are.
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
