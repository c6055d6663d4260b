/*
 * Exercises the alliance and entry checks on plain values, without a dialog: a click or a
 * withdrawal rewrites the alliance rows in place, and the final check returns the refusal text,
 * empty when the conditions are accepted.
 */
#include <gtest/gtest.h>

#include "windows/conditions/condition_rules.h"

namespace {

// Bit k of row i means side i is allied with side k, and each side counts as its own ally, so row
// 2 starts as 0b0100.
KRVCAllianceRows alone() {
  KRVCAllianceRows rows{};
  for (int i = 0; i < 8; ++i) rows[i] = static_cast<std::uint8_t>(1u << i);
  return rows;
}

}  // namespace

TEST(AllianceRules, CheckingJoinsGroupsButNeverAllSides) {
  KRVCAllianceRows rows = alone();
  applyAllianceClick(rows, 0, 1, true, 4);
  EXPECT_EQ(rows[0], 0b0011);
  EXPECT_EQ(rows[1], 0b0011);
  // Side 0 is not clicked, yet its row must gain bit 2 because it already shares side 1's group.
  applyAllianceClick(rows, 2, 1, true, 4);
  EXPECT_EQ(rows[2], 0b0111);
  EXPECT_EQ(rows[0], 0b0111);
  // Joining the fourth would leave no enemy: the lowest member other than the two clicked leaves.
  applyAllianceClick(rows, 3, 2, true, 4);
  EXPECT_EQ(rows[0], 0b0001);
  EXPECT_EQ(rows[3], 0b1110);
  EXPECT_EQ(rows[2], 0b1110);
  EXPECT_EQ(rows[1], 0b1110);
}

TEST(AllianceRules, ClearingTakesTheColumnOutOfTheRowsGroup) {
  KRVCAllianceRows rows = alone();
  rows[0] = rows[1] = rows[2] = 0b0111;
  rows[0] = 0b0101;  // box (0, 1) was just cleared
  // Row 0 arrives already without bit 1, so the call has to bring the rows of sides 1 and 2 into
  // line.
  applyAllianceClick(rows, 0, 1, false, 4);
  EXPECT_EQ(rows[1], 0b0010);
  EXPECT_EQ(rows[2], 0b0101);
  EXPECT_EQ(rows[0], 0b0101);
}

TEST(AllianceRules, BreakFullAllianceOnlyWhenTheFirstSideHoldsEveryone) {
  KRVCAllianceRows rows = alone();
  rows[1] = rows[2] = rows[4] = 0b10110;
  // The mask names sides 1, 2 and 4; side 1 leaves and the other two stay allied.
  breakFullAlliance(rows, 0b10110);
  EXPECT_EQ(rows[1], 0b00010);
  EXPECT_EQ(rows[2], 0b10100);
  EXPECT_EQ(rows[4], 0b10100);
  KRVCAllianceRows partial = alone();
  // Side 4 is missing from this group, so an enemy remains and nothing changes.
  partial[1] = partial[2] = 0b0110;
  breakFullAlliance(partial, 0b10110);
  EXPECT_EQ(partial[1], 0b0110);
}

TEST(ConditionChecks, RefusalsComeInTheirOrder) {
  std::array<KRVCConditionEntry, 8> sides{};
  for (int s = 0; s < 3; ++s) sides[s] = {true, true, 50, 5};
  KRVCAllianceRows rows = alone();
  int maxLimit = 0;
  EXPECT_EQ(checkConditions(sides, rows, 10, maxLimit), "");
  EXPECT_EQ(maxLimit, 50);
  // Allied with a side that stays out.
  KRVCAllianceRows withOut = rows;
  withOut[0] = 0b1001;
  EXPECT_EQ(checkConditions(sides, withOut, 10, maxLimit), "不参戦の陣営と同盟を結んでいます。");
  // The last participating side's group holds everyone.
  KRVCAllianceRows one = rows;
  one[2] = 0b0111;
  EXPECT_EQ(checkConditions(sides, one, 0, maxLimit), "敵対国が存在していません。");
  sides[1].troopLimit = 1000;
  EXPECT_EQ(checkConditions(sides, rows, 10, maxLimit), "部隊数制限には1～999までを指定してください。");
  // Back in range, so that only side 2's limit of 4, below its 5 units, is refused.
  sides[1].troopLimit = 50;
  sides[2].troopLimit = 4;
  EXPECT_EQ(checkConditions(sides, rows, 10, maxLimit),
            "GREENは初期部隊、増援部隊で5部隊保有しています。5以上の部隊数を設定してください。");
}
