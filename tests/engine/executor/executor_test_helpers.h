// What the executor tests share: further troops, the orders they give and the count of history
// entries.
#pragma once

#include "world/model/game.h"
#include "world/model/troop_command.h"

// An order of the code aimed at the hex, with its arguments.
inline KRVCTroopCommand orderTo(int code, int col, int row, int argument1 = 0, int argument2 = 0) {
  KRVCTroopCommand c;
  c.code = static_cast<std::uint16_t>(code);
  c.targetCol = static_cast<std::int16_t>(col);
  c.targetRow = static_cast<std::int16_t>(row);
  c.argument1 = argument1;
  c.argument2 = argument2;
  return c;
}

// The same order with its route ending on the target hex.
inline KRVCTroopCommand withRouteEnd(KRVCTroopCommand c) {
  c.points[KRVCTroopCommand::kPointCount - 1] = KRVCPoint{c.targetCol + 1, c.targetRow + 1};
  return c;
}

// Gives the order as a player does, through the world's order path.
inline void issuePlayerOrder(KRVCGame& world, int side, int troop, int code, int col, int row, int argument1 = 0,
                             int argument2 = 0) {
  KRVCTroopCommand c = withRouteEnd(orderTo(code, col, row, argument1, argument2));
  c.flags = KRVCTroopCommand::Player;
  world.issueTroopCommand(side, troop, c);
}

// How many entries of the kind the game's history holds.
inline int countHistoryOf(const KRVCGame& world, int kind) {
  int n = 0;
  for (int i = 0; i < world.getHistoryCount(); ++i) n += world.getHistoryEntry(i).kind == kind;
  return n;
}

// A further troop of the weapon for the side, of the strength, standing at the hex (the hex's own
// record is left to the test); its index.
inline int addTestTroop(KRVCGame& world, int side, int weapon, int strength, int col, int row) {
  const int index = world.allocateTroop(side);
  KRVCTroop& t = world.getTroop(side, index);
  t.m_weapon = static_cast<std::uint16_t>(weapon);
  t.m_strength = static_cast<std::uint8_t>(strength);
  t.m_col = static_cast<std::uint8_t>(col);
  t.m_row = static_cast<std::uint8_t>(row);
  return index;
}
