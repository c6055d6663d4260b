/*
 * Treats alliances as bit masks, one per side, and decides whether the entered conditions may
 * start a game. The two alliance functions change the rows in place and expect the members of a
 * group to carry the same mask, their own bits included; checkConditions only reads them.
 */
#include "windows/conditions/condition_rules.h"

#include <algorithm>
#include <bit>
#include <cstdio>

#include "world/data/names.h"

void applyAllianceClick(KRVCAllianceRows& rows, int row, int column, bool checked, int sidesAtStart) {
  if (checked) {
    std::uint8_t group = rows[row] | rows[column];
    // With three sides at the start and 0 and 1 allied, checking (0, 2) gives group 0b111; side 1
    // is put out and sides 0 and 2 end with 0b101.
    if (std::popcount(group) == sidesAtStart) {
      for (int k = 0; k < 8; ++k) {
        if (k == row || k == column || !(group & (1u << k))) continue;
        rows[k] = static_cast<std::uint8_t>(1u << k);
        group = static_cast<std::uint8_t>(group & ~(1u << k));
        break;
      }
    }
    for (int k = 0; k < 8; ++k)
      if (group & (1u << k)) rows[k] = group;
    return;
  }
  // The caller has already cleared column's bit in rows[row], so copying that mask to the other
  // members drops column from them too.
  rows[column] = static_cast<std::uint8_t>(1u << column);
  for (int j = 0; j < 8; ++j)
    if (j != row && (rows[row] & (1u << j))) rows[j] = rows[row];
}

void breakFullAlliance(KRVCAllianceRows& rows, std::uint8_t taking) {
  const int count = std::popcount(taking);
  if (count < 2) return;
  const int first = std::countr_zero(taking);
  if (std::popcount(rows[first]) != count) return;
  rows[first] = static_cast<std::uint8_t>(1u << first);
  for (int i = 0; i < 8; ++i)
    if (i != first) rows[i] = static_cast<std::uint8_t>(rows[i] & ~(1u << first));
}

std::string checkConditions(const std::array<KRVCConditionEntry, 8>& sides, const KRVCAllianceRows& rows, int dayLimit,
                            int& maxLimit) {
  maxLimit = 0;
  int minLimit = 1000;
  int shortSide = -1;
  for (int s = 0; s < 8; ++s) {
    if (!sides[s].offered) continue;
    maxLimit = std::max(maxLimit, sides[s].troopLimit);
    minLimit = std::min(minLimit, sides[s].troopLimit);
    if (shortSide < 0 && sides[s].troopLimit < sides[s].troopsInUse) shortSide = s;
  }
  std::uint8_t participating = 0, lastGroup = 0, allAllies = 0;
  for (int s = 0; s < 8; ++s) {
    if (!sides[s].participating) continue;
    participating |= static_cast<std::uint8_t>(1u << s);
    lastGroup = static_cast<std::uint8_t>(rows[s] | (1u << s));
    allAllies |= lastGroup;
  }
  // The last side's group is enough: if it holds everyone, nobody has an enemy. With no side
  // taking part both masks are 0, which is refused here too.
  if (participating == lastGroup) return "敵対国が存在していません。";
  if (allAllies & ~participating) return "不参戦の陣営と同盟を結んでいます。";
  if (dayLimit == 0) return "日数制限には1～99までを指定してください。";
  if (maxLimit > 999 || minLimit == 0) return "部隊数制限には1～999までを指定してください。";
  if (shortSide >= 0) {
    char text[256];
    std::snprintf(text, sizeof text, "%sは初期部隊、増援部隊で%d部隊保有しています。%d以上の部隊数を設定してください。",
                  getCountryColorName(shortSide), sides[shortSide].troopsInUse, sides[shortSide].troopsInUse);
    return text;
  }
  return "";
}
