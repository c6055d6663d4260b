// The orders that carry a player's own settings of a troop: its control, its stance and its name.
#include <algorithm>
#include <cstring>

#include "platform/core/cp932.h"
#include "world/model/troop_command.h"

KRVCTroopCommand makeTroopControlOrder(int control, int stance) {
  KRVCTroopCommand order;
  order.code = KRVCActionTroopControl;
  order.argument1 = control;
  // A negative stance travels as 0 and stance n as n + 1, so stance 0 stays distinct from none
  // given.
  order.argument2 = stance < 0 ? 0 : stance + 1;
  return order;
}

KRVCTroopCommand makeRenameOrder(std::string_view name) {
  KRVCTroopCommand order;
  order.code = KRVCActionRename;
  // The zero fill marks the end of a short name; bytes past kOrderNameBytes are dropped.
  unsigned char bytes[kOrderNameBytes] = {};
  std::memcpy(bytes, name.data(), std::min<std::size_t>(name.size(), kOrderNameBytes));
  const auto word = [&](int at) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
                                     static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24);
  };
  // Each point takes eight bytes, low byte first, so "AB" makes points[0].x 0x4241. The last point
  // carries no name bytes, and kOrderNameBytes must be at least 8 * (kPointCount - 1).
  for (int i = 0; i < KRVCTroopCommand::kPointCount - 1; ++i) order.points[i] = KRVCPoint(word(8 * i), word(8 * i + 4));
  return order;
}

std::string renameOrderName(const KRVCTroopCommand& order, std::size_t limit) {
  std::string bytes;
  const auto put = [&](std::int32_t word) {
    const auto bits = static_cast<std::uint32_t>(word);
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<char>(bits >> (8 * b) & 0xFF));
  };
  for (int i = 0; i < KRVCTroopCommand::kPointCount - 1; ++i) {
    put(order.points[i].x);
    put(order.points[i].y);
  }
  // Without a zero byte find gives npos, and min then keeps the full length.
  bytes.resize(std::min(bytes.find('\0'), bytes.size()));
  bytes.resize(cp932::safeCutLength(bytes, limit));
  return bytes;
}
