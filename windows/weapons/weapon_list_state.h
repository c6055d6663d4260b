// The order and filter of the weapon lists, shared by the weapon list window and the weapon detail
// windows so that both walk the weapons alike.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "world/data/product_type.h"

struct KRVCWeaponListState {
  std::vector<int> order;  // ascending by key; shown from the back when descending
  int key = 0;             // KRVCWeaponOrder::Key
  std::uint8_t descending = 0;
  int filter = 0;  // 0 all weapons, else production type id + 1

  // The weapons of this product that the lists offer, ordered by the current key.
  void build(std::span<const KRVCWeapon> weapons);
  void setOrder(std::span<const KRVCWeapon> weapons, int newKey, std::uint8_t newDescending);
  // The order in which the lists show the weapons (reversed when descending).
  std::vector<int> displayOrder() const;
};

// A weapon the lists offer: part of this product and flagged for the lists (the producible mark
// of weapon.dat, which the loader keeps as KRVCWeaponProducible).
bool isListedWeapon(const KRVCWeapon& weapon);

struct KRVCWeaponNeighbours {
  int previous = -1;
  int next = -1;
};

// The neighbours of weapon shown among the weapons that pass the filter type (null: all), in display
// order. The shown weapon need not pass itself; when it is not in the list at all, previous is the
// last passing weapon and next is none.
KRVCWeaponNeighbours findWeaponNeighbours(const KRVCWeaponListState& state, const KRVCProductType* filter, int shown);
