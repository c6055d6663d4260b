// The activity lock: a troop busy with a joint action, and its carriers held busy (5) with it.
#include "world/model/game.h"

namespace {

constexpr int kCarrierBusy = 5;

}  // namespace

void KRVCGame::lockTroopChain(int list, int index, int value) {
  KRVCTroop* t = findTroop(list, index);
  if (t == nullptr) return;
  t->m_activityLock = static_cast<std::uint8_t>(value);
  for (int depth = 0; t->hasFlag(KRVCTroop::Carried) && depth < kTroopsPerList; ++depth) {
    t = findTroop(list, t->m_carrier - 1);
    if (t == nullptr) return;
    t->m_activityLock = kCarrierBusy;
  }
}

void KRVCGame::unlockTroopChain(int list, int index) {
  KRVCTroop* t = findTroop(list, index);
  if (t == nullptr) return;
  t->m_activityLock = 0;
  for (int depth = 0; t->hasFlag(KRVCTroop::Carried) && depth < kTroopsPerList; ++depth) {
    const int carrier = t->m_carrier - 1;
    t = findTroop(list, carrier);
    // A carrier that still holds another busy troop stays busy, and so do its own carriers.
    if (t == nullptr || hasBusyCargo(list, carrier)) return;
    t->m_activityLock = 0;
  }
}

bool KRVCGame::hasBusyCargo(int list, int index) const {
  // Cargo links are checked for cycles when a list is loaded; the depth bound guards the walk anyway.
  std::vector<std::uint32_t> cargo;
  appendCargoTroops(list, index, cargo);
  for (std::uint32_t packed : cargo) {
    const KRVCTroop* t = findTroop(unpackTroopRef(packed));
    if (t != nullptr && t->m_activityLock != 0) return true;
  }
  return false;
}
