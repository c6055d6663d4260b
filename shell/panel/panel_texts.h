// What the panel's troop area writes, apart from the drawing: the colour of a value against its
// maximum and the troop's order line.
#pragma once

#include <string>

#include "platform/core/win_types.h"

struct KRVCTroop;
struct KRVCWeapon;

// Red at a quarter of the maximum or below, orange at half or below, else white (integer quarters
// and halves).
COLORREF statusColour(int value, int maximum);

struct KRVCTroopOrderLine {
  enum Kind { None, Production, Order };
  Kind kind = None;
  // The text of the line; empty for an order whose line shows the target instead.
  std::string text;
};
KRVCTroopOrderLine describeTroopOrder(const KRVCTroop& troop, const KRVCWeapon& weapon);
