/*
 * Finds the troops of one list that hold a claim of one task kind on a target, by scanning the
 * list once and binary searching the outcome. The index is two parallel vectors ordered by target
 * and then by troop number, filled when of() is first called. It gives candidates as the scan
 * found them, while holds() and isOrderedTo() read the troop passed in and never touch the index.
 */
#include "ai/tries/claim_holders.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "ai/think/think_proc.h"
#include "world/model/game.h"

KRVCClaimHolders::KRVCClaimHolders(const KRVCGame& world, int list, int kind) : m_world(world), m_list(list), m_kind(kind) {
  switch (kind) {
    case KRVCAiTaskSupplyTroops: m_orderCode = KRVCActionSeekSupply; m_orderState = KRVCStateSeekingSupply; break;
    case KRVCAiTaskCapture: m_orderCode = KRVCActionOccupy; m_orderState = KRVCStateOccupying; break;
    case KRVCAiTaskDestroyBuilding: m_orderCode = KRVCActionDestroy; m_orderState = KRVCStateDestroying; break;
    case KRVCAiTaskRepairBuilding: m_orderCode = KRVCActionRepair; m_orderState = KRVCStateRepairing; break;
    // Other kinds keep order code 0, which switches off the tests by order and leaves the task
    // alone to decide.
    default: break;
  }
}

void KRVCClaimHolders::build() const {
  m_built = true;
  const int count = m_world.getTroopCount(m_list);
  std::vector<std::pair<int, int>> entries;
  for (int j = 0; j < count; ++j) {
    const KRVCTroop& t = m_world.getTroop(m_list, j);
    // Both targets a troop could be found holding: by its order, and by its task once the order is gone.
    const bool byOrder = m_orderCode != 0 && t.m_command.code == m_orderCode;
    const int ordered = m_kind == KRVCAiTaskSupplyTroops ? highHalf(t.m_command.argument1) : t.aiTask.targetA;
    if (byOrder) entries.emplace_back(ordered, j);
    // A troop ordered to supply 7 whose supply task names 9 is entered under both; if both name 7,
    // it is entered once.
    if (t.aiTask.kind == m_kind && !(byOrder && ordered == t.aiTask.targetA)) entries.emplace_back(t.aiTask.targetA, j);
  }
  // Pairs sort by target first, as equal_range needs, then by troop number, which keeps list order
  // within a target.
  std::sort(entries.begin(), entries.end());
  m_targets.reserve(entries.size());
  m_troops.reserve(entries.size());
  for (const auto& [target, j] : entries) {
    m_targets.push_back(target);
    m_troops.push_back(j);
  }
}

std::span<const int> KRVCClaimHolders::of(int target) const {
  if (!m_built) build();
  const auto [first, last] = std::equal_range(m_targets.begin(), m_targets.end(), target);
  return std::span<const int>(m_troops).subspan(static_cast<std::size_t>(first - m_targets.begin()),
                                                static_cast<std::size_t>(last - first));
}

bool KRVCClaimHolders::holds(const KRVCTroop& t, int target, int& claim) const {
  if (m_orderCode != 0 && t.m_command.code == m_orderCode) {
    const int aimed = m_kind == KRVCAiTaskSupplyTroops ? highHalf(t.m_command.argument1) : t.aiTask.targetA;
    // A matching order settles the question alone, even if the task names this target.
    if (aimed != target) return false;
    claim = t.m_actionState == m_orderState ? t.m_workValue : t.aiTask.extra;
    return true;
  }
  if (t.aiTask.kind != m_kind || t.aiTask.targetA != target) return false;
  claim = t.aiTask.extra;
  return true;
}

bool KRVCClaimHolders::isOrderedTo(const KRVCTroop& t, int target) const {
  if (m_orderCode == 0 || t.m_command.code != m_orderCode) return false;
  if (m_kind == KRVCAiTaskSupplyTroops) return highHalf(t.m_command.argument1) == target;
  const std::vector<KRVCBuilding>& buildings = m_world.getBuildings();
  // Building numbers start at 1, so 0 is refused before the subtraction.
  if (target < 1 || target > static_cast<int>(buildings.size())) return false;
  const KRVCBuilding& b = buildings[static_cast<std::size_t>(target - 1)];
  if (m_kind == KRVCAiTaskCapture) return t.m_command.targetCol == b.m_col && t.m_command.targetRow == b.m_row;
  return t.m_command.argument1 == b.m_col && t.m_command.argument2 == b.m_row;
}
