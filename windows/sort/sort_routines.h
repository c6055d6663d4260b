// The sorts the windows share: the selection sort with its tie rule, the (index, key) pair of the
// terrain tables, and the four weapon orders of the weapon lists.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "world/data/weapon.h"

// Ascending by less; among equal elements the one met last is placed first (not stable), which
// is the order players know from the weapon and troop lists.
template <class T, class Less>
void selectionSort(std::vector<T>& rows, Less less) {
  const std::size_t n = rows.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    std::size_t best = i;
    for (std::size_t j = i + 1; j < n; ++j)
      if (!less(rows[best], rows[j])) best = j;
    if (best != i) std::swap(rows[i], rows[best]);
  }
}

#pragma pack(push, 1)
struct KRVCSortPair {
  std::uint16_t index;
  std::uint32_t key;
};
#pragma pack(pop)
static_assert(sizeof(KRVCSortPair) == 6);

inline bool compareSortPairKey(const KRVCSortPair& a, const KRVCSortPair& b) { return a.key < b.key; }

template <class Less>
void selectionSortPairs(std::vector<KRVCSortPair>& pairs, Less less) {
  selectionSort(pairs, less);
}

// The weapon orders: each answers whether weapon a comes before weapon b.
class KRVCWeaponOrder {
 public:
  enum Key { ByClass = 0, ByName = 1, ByUnits = 2, ByPrice = 3 };
  KRVCWeaponOrder(std::span<const KRVCWeapon> weapons, int key) : m_weapons(weapons), m_key(key) {}
  bool operator()(int a, int b) const;

 private:
  std::span<const KRVCWeapon> m_weapons;
  int m_key;
};

bool compareWeaponByClass(std::span<const KRVCWeapon> weapons, int a, int b);
bool compareWeaponByName(std::span<const KRVCWeapon> weapons, int a, int b);
bool compareWeaponByUnits(std::span<const KRVCWeapon> weapons, int a, int b);
bool compareWeaponByPrice(std::span<const KRVCWeapon> weapons, int a, int b);

// The terrain indices 1 .. count - 1 in their list order (index 0 is no terrain).
template <class Land>
std::vector<KRVCSortPair> orderLandsForDisplay(const std::vector<Land>& lands, int first) {
  std::vector<KRVCSortPair> pairs;
  for (std::size_t t = static_cast<std::size_t>(first); t < lands.size(); ++t)
    pairs.push_back({static_cast<std::uint16_t>(t), lands[t].sceneNumber});
  selectionSortPairs(pairs, compareSortPairKey);
  return pairs;
}
