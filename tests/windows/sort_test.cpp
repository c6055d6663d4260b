/*
 * Checks the sort routines, the weapon orders and neighbours, the trimming of text and the small
 * drawing helpers on hand-made data, with no window or world. The expected orders fix how ties
 * fall, since the selection sort is not stable and its result depends on the starting order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "windows/common/text_cells.h"
#include "windows/sort/sort_routines.h"
#include "windows/weapons/weapon_drawing.h"
#include "windows/weapons/weapon_list_state.h"

namespace {

// Each place takes the smallest key left and, among equals, the last one met, so 12 comes before
// 11 although it stood behind it.
TEST(SelectionSort, EqualKeysTakeTheLaterElementFirst) {
  std::vector<KRVCSortPair> pairs = {{10, 3}, {11, 1}, {12, 1}, {13, 2}};
  selectionSortPairs(pairs, compareSortPairKey);
  std::vector<int> order;
  for (const KRVCSortPair& p : pairs) order.push_back(p.index);
  EXPECT_EQ(order, (std::vector<int>{12, 11, 13, 10}));
}

// Read as signed, 0x80000000 would be negative and come first; unsigned it is far above 5.
TEST(SelectionSort, PairKeysCompareUnsigned) {
  std::vector<KRVCSortPair> pairs = {{0, 0x80000000u}, {1, 5}};
  selectionSortPairs(pairs, compareSortPairKey);
  EXPECT_EQ(pairs[0].index, 1);
}

// The record starts zeroed and the copy stops one byte short, so the name stays terminated.
// Included and producible are set so that the weapon can be listed.
KRVCWeapon weapon(const char* name, int unitClass, int units, int price) {
  KRVCWeapon w{};
  std::strncpy(w.name, name, sizeof w.name - 1);
  w.unitClass = static_cast<std::uint8_t>(unitClass);
  w.unitsPerTroop = static_cast<std::uint8_t>(units);
  w.price = price;
  w.included = 1;
  w.flags = KRVCWeaponProducible;
  return w;
}

TEST(WeaponOrder, EachKeyWithItsTieRule) {
  // Weapons 1 and 3 tie on every key but the index; names tie on 0 and 2.
  std::vector<KRVCWeapon> weapons = {weapon("b", 2, 4, 30), weapon("c", 1, 2, 10), weapon("b", 3, 1, -1), weapon("a", 1, 2, 10)};
  struct Case {
    int key;
    std::vector<int> expected;
  } cases[] = {
      {KRVCWeaponOrder::ByClass, {1, 3, 0, 2}},
      {KRVCWeaponOrder::ByUnits, {2, 1, 3, 0}},
      {KRVCWeaponOrder::ByPrice, {1, 3, 0, 2}},  // -1 compares as the largest unsigned price
      {KRVCWeaponOrder::ByName, {3, 0, 2, 1}},   // equal names "b": the later one met takes each place
  };
  for (const Case& c : cases) {
    // The order is rebuilt for each case because ties by name depend on it. Placing weapon 3 first
    // swaps it with weapon 0, giving 3, 1, 2, 0; weapon 0 is now met after weapon 2 and so takes
    // the next place.
    std::vector<int> order = {0, 1, 2, 3};
    selectionSort(order, KRVCWeaponOrder(weapons, c.key));
    EXPECT_EQ(order, c.expected) << "key " << c.key;
  }
}

TEST(WeaponNeighbours, FollowOrderFilterAndDirection) {
  std::vector<KRVCWeapon> weapons = {weapon("a", 0, 1, 1), weapon("b", 1, 1, 1), weapon("c", 2, 1, 1), weapon("d", 3, 1, 1)};
  weapons[3].included = 0;  // not offered
  KRVCWeaponListState state;
  state.build(weapons);
  ASSERT_EQ(state.order, (std::vector<int>{0, 1, 2}));
  KRVCProductType filter{};
  filter.setWeapon(0, true);
  filter.setWeapon(2, true);
  struct Case {
    std::uint8_t descending;
    const KRVCProductType* filter;
    int shown, previous, next;
  } cases[] = {
      {0, nullptr, 0, -1, 1}, {0, nullptr, 2, 1, -1}, {1, nullptr, 0, 1, -1}, {1, nullptr, 2, -1, 1},
      {0, &filter, 1, 0, 2},  // the shown weapon need not pass the filter
      {0, &filter, 3, 2, -1}, // not in the list: the last passing weapon, no next
  };
  for (const Case& c : cases) {
    // Descending swaps the two neighbours: weapon 0 has next 1 when ascending and previous 1 when
    // descending. -1 means there is none.
    state.descending = c.descending;
    KRVCWeaponNeighbours n = findWeaponNeighbours(state, c.filter, c.shown);
    EXPECT_EQ(n.previous, c.previous) << "shown " << c.shown;
    EXPECT_EQ(n.next, c.next) << "shown " << c.shown;
  }
}

TEST(TextCells, TrailingSpacesOfBothWidthsAreCut) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"ルール  ", "ルール"}, {"ルール　　", "ルール"}, {"　 　", ""}, {"a b", "a b"}, {"ア　ア", "ア　ア"}};
  for (const Case& c : cases) {
    std::string out;
    trimTrailingSpaces(c.in, out);
    EXPECT_EQ(out, c.out);
  }
  // A character whose trail byte is 0x40 is not a space.
  std::string out;
  // In Shift JIS the wide space also ends in 0x40, so the lead byte must be checked before
  // anything is cut.
  trimTrailingSpaces("\x83\x40", out);
  EXPECT_EQ(out, "\x83\x40");
}

TEST(WeaponDrawing, MoveCellsAndSupplyColours) {
  // A zero on either side gives a dash. Otherwise the first number is divided by the second, with
  // at least 1 shown: 2 / 6 gives 1 and 12 / 3 gives 4.
  EXPECT_EQ(formatMoveCell(0, 6), " -");
  EXPECT_EQ(formatMoveCell(4, 0), " -");
  EXPECT_EQ(formatMoveCell(2, 6), " 1");
  EXPECT_EQ(formatMoveCell(12, 3), " 4");
  EXPECT_EQ(supplyColour(3, 12), KRVC_RED);
  // Exactly half is still orange; 7 of 12 is already white.
  EXPECT_EQ(supplyColour(6, 12), KRVC_ORANGE);
  EXPECT_EQ(supplyColour(7, 12), KRVC_WHITE);
  EXPECT_EQ(highestClassBit(0), -1);
  // Positions count down from the top bit of the byte: 0x80 is 0 and 0x02 is 6. The highest set
  // bit wins, and an empty mask gives -1.
  EXPECT_EQ(highestClassBit(0x80 | 0x02), 0);
  EXPECT_EQ(highestClassBit(0x02), 6);
  EXPECT_EQ(moveTypeBadge(9).x, 328);
  EXPECT_EQ(moveTypeBadge(17).x, 440);
}

}  // namespace
