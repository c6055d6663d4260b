/*
 * Compares weapons by their indices into a span, as orderings for the sorts. Except by name, equal
 * values are decided by the lower index, so two different weapons never tie and the result does
 * not depend on the sort's own tie rule. Indices are not checked against the span.
 */
#include "windows/sort/sort_routines.h"

#include <cstring>

bool compareWeaponByClass(std::span<const KRVCWeapon> weapons, int a, int b) {
  if (weapons[a].unitClass != weapons[b].unitClass) return weapons[a].unitClass < weapons[b].unitClass;
  return a < b;
}

// Byte order of the CP932 names; equal names are left as the selection sort leaves them.
bool compareWeaponByName(std::span<const KRVCWeapon> weapons, int a, int b) {
  return std::strcmp(weapons[a].name, weapons[b].name) < 0;
}

bool compareWeaponByUnits(std::span<const KRVCWeapon> weapons, int a, int b) {
  if (weapons[a].unitsPerTroop != weapons[b].unitsPerTroop) return weapons[a].unitsPerTroop < weapons[b].unitsPerTroop;
  return a < b;
}

bool compareWeaponByPrice(std::span<const KRVCWeapon> weapons, int a, int b) {
  // Compared as unsigned: a price of -1 would count as 4294967295 and come last.
  auto pa = static_cast<std::uint32_t>(weapons[a].price), pb = static_cast<std::uint32_t>(weapons[b].price);
  if (pa != pb) return pa < pb;
  return a < b;
}

bool KRVCWeaponOrder::operator()(int a, int b) const {
  switch (m_key) {
    case ByName: return compareWeaponByName(m_weapons, a, b);
    case ByUnits: return compareWeaponByUnits(m_weapons, a, b);
    case ByPrice: return compareWeaponByPrice(m_weapons, a, b);
    // Any key without a case of its own falls back to the class order.
    default: return compareWeaponByClass(m_weapons, a, b);
  }
}
