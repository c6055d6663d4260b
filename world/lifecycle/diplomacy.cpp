// Alliances concluded and dissolved. The host decides every request; each machine applies the
// results the host sends in the same way. Requests and answers that arrive from peers are checked:
// sides out of range and senders that do not play the side they speak for are ignored.
#include "world/model/game.h"

namespace {

// These numbers travel between machines, so changing one breaks the exchange with a peer that
// still uses the old value.
enum NetMessage { AllianceRequest = 23, AllianceBusy = 24, AllianceQuestion = 25, AllianceAnswer = 26, AllianceResult = 27 };
constexpr int kBuildingTarget = 8;

bool isSide(int n) { return n >= 0 && n < KRVCGame::kCountries; }
// Besides refusing an alliance with oneself, this keeps both sides in range for the bit shifts and
// array accesses that follow in its callers.
bool isValidRequest(int kind, int proposer, int target) {
  return (kind == KRVCGame::Dissolve || kind == KRVCGame::Conclude) && isSide(proposer) && isSide(target) && proposer != target;
}
std::uint16_t bit(int n) { return static_cast<std::uint16_t>(1u << n); }

}  // namespace

// A negative sender skips the check; otherwise the sender must be the side it speaks for.
bool KRVCGame::isSenderOf(int senderCountry, int side) const { return senderCountry < 0 || senderCountry == side; }

// A proposer already in talks is dropped without a word, while a busy target is reported back.
// Concluding with a side the computer does not play waits for an answer; a dissolution, or an
// offer to a computer side, counts as accepted at once.
void KRVCGame::requestAlliance(int kind, int proposer, int target, int senderCountry) {
  if (!isValidRequest(kind, proposer, target) || !isSenderOf(senderCountry, proposer)) return;
  const KRVCAllianceMessage message{kind, proposer, target, false};
  if (m_pendingNegotiations & bit(proposer)) return;
  if (m_pendingNegotiations & bit(target)) {
    m_pHooks->sendToAll(AllianceBusy, message);
    notifyAllianceBusy(kind, proposer, target);
    return;
  }
  // Both sides stay marked until answerAllianceRequest clears them, so neither can enter a second
  // negotiation. Proposer 1 and target 3 set bits 1 and 3, which adds 10 to an empty mask.
  m_pendingNegotiations = static_cast<std::uint16_t>(m_pendingNegotiations | bit(proposer) | bit(target));
  // This must be stored before the direct call below, since answerAllianceRequest compares the
  // answer with it and ignores one that does not match.
  m_pendingRequests[static_cast<std::size_t>(target)] = {static_cast<std::int8_t>(kind), static_cast<std::int8_t>(proposer)};
  if (kind == Conclude && m_countries[target].m_control != KRVCCountry::Computer) {
    m_pHooks->sendToAll(AllianceQuestion, message);
    notifyAllianceRequest(kind, proposer, target);
    return;
  }
  if (m_pHooks->isHost()) {
    answerAllianceRequest(kind, proposer, target, true);
  } else {
    m_pHooks->sendToHost(AllianceAnswer, KRVCAllianceMessage{kind, proposer, target, true});
  }
}

void KRVCGame::answerAllianceRequest(int kind, int proposer, int target, bool accepted, int senderCountry) {
  if (!isValidRequest(kind, proposer, target) || !isSenderOf(senderCountry, target)) return;
  if (!(m_pendingNegotiations & bit(target))) return;
  // Only the request the target was asked: a peer naming another proposer or kind would settle an
  // alliance nobody asked for.
  PendingRequest& asked = m_pendingRequests[static_cast<std::size_t>(target)];
  if (asked.kind != kind || asked.proposer != proposer) return;
  asked = PendingRequest{};
  const KRVCAllianceMessage result{kind, proposer, target, accepted};
  // If the hook returns true it has taken the result over, and nothing is sent or applied here.
  if (!m_pHooks->carryAllianceResult(result)) {
    m_pHooks->sendToAll(AllianceResult, result);
    applyAllianceResult(kind, proposer, target, accepted);
  }
  // Both sides are free to negotiate again, and a repeated copy of the same answer is now turned
  // away by the pending test above.
  m_pendingNegotiations = static_cast<std::uint16_t>(m_pendingNegotiations & ~(bit(proposer) | bit(target)));
}

// The call does nothing unless the local country is the proposer, so it can be made on any
// machine.
void KRVCGame::notifyAllianceBusy(int kind, int proposer, int target) {
  if (isValidRequest(kind, proposer, target) && proposer == getLocalCountry())
    m_pHooks->postMainNotice(KRVCMainNotice::AllianceBusy, kind, target);
}

void KRVCGame::notifyAllianceRequest(int kind, int proposer, int target) {
  if (isValidRequest(kind, proposer, target) && target == getLocalCountry())
    m_pHooks->postMainNotice(KRVCMainNotice::AllianceRequest, kind, proposer);
}

// Tells whether a living country is left outside the alliance in mask. With countries 0, 1 and 2
// alive, mask 3 (0 and 1) gives true and mask 7 gives false; dead countries do not count.
bool KRVCGame::leavesEnemyCountry(int mask) const {
  for (int n = 0; n < kCountries; ++n) {
    if (isCountryAlive(n) && !((mask >> n) & 1)) return true;
  }
  return false;
}

// The saved times are those between the saved local country and each other side. If another
// country is now local, only the time the two share still holds: with 1 saved, 3 local and
// times[3] at 500, times[1] becomes 500 and the rest -1.
void KRVCGame::adoptAllianceTimesOf(int savedLocal) {
  const int local = getLocalCountry();
  if (local == savedLocal) return;
  auto& times = m_gameStatus.m_allianceTimes;
  const std::int32_t shared = isSide(local) && isSide(savedLocal) ? times[local] : -1;
  for (auto& time : times) time = -1;
  if (isSide(savedLocal)) times[savedLocal] = shared;
}

void KRVCGame::applyAllianceResult(int kind, int p, int t, bool accepted) {
  if (!isValidRequest(kind, p, t)) return;
  const int local = getLocalCountry();
  // The clock is noted for a refusal too, so this stands before the early return.
  if (p == local) m_gameStatus.m_allianceTimes[t] = m_gameStatus.m_clock;
  else if (t == local) m_gameStatus.m_allianceTimes[p] = m_gameStatus.m_clock;
  if (!accepted) {
    if (p == local) m_pHooks->postMainNotice(KRVCMainNotice::AllianceRejected, kind, t);
    return;
  }
  std::array<std::uint8_t, kCountries> old{};
  // The masks are worked out from this copy, because the loop below overwrites them country by
  // country.
  for (int n = 0; n < kCountries; ++n) old[n] = m_countries[n].m_alliance;
  if (kind == Conclude) {
    // The new alliance must leave somebody to fight: first both alliances joined, then the
    // proposer joining the target's side, then the target joining the proposer's.
    int joined = old[p] | old[t];
    // With 0 to 3 alive, 0 allied to 1 and 2 to 3, an alliance of 0 with 2 would join all four.
    // The proposer then joins the target's side alone: 0, 2 and 3 together, with 1 left outside.
    if (!leavesEnemyCountry(joined)) joined = old[t] | bit(p);
    if (!leavesEnemyCountry(joined)) joined = old[p] | bit(t);
    // Former partners of either side follow the result: those inside the joined mask take it
    // whole, those outside lose all its members. In the example above 3 gets 0, 2 and 3, while 1
    // keeps only itself. Countries allied to neither side are untouched.
    for (int i = 0; i < kCountries; ++i) {
      if (i == p || i == t) m_countries[i].m_alliance = static_cast<std::uint8_t>(joined);
      else if (old[i] & (bit(p) | bit(t)))
        m_countries[i].m_alliance = static_cast<std::uint8_t>(((joined >> i) & 1) ? joined : old[i] & ~joined);
    }
    if (local >= 0 && isCountryAlive(local) && ((m_countries[local].m_alliance >> t) & 1)) {
      const bool heldP = (old[local] >> p) & 1;
      const bool heldT = (old[local] >> t) & 1;
      // Passes on whichever of the two the local country was not yet allied with.
      if (!(heldP && heldT)) retargetOrdersAfterAlliance(heldP ? t : p);
    }
  } else {
    // The proposer leaves its whole alliance, not just the target: if 1 leaves the alliance of 0,
    // 1 and 2, it stands alone while 0 and 2 stay together.
    m_countries[p].m_alliance = static_cast<std::uint8_t>(bit(p));
    for (int i = 0; i < kCountries; ++i) {
      if (i != p) m_countries[i].m_alliance = static_cast<std::uint8_t>(m_countries[i].m_alliance & ~bit(p));
    }
  }
  // This has to follow the mask changes, as it removes troops by the friendships that hold now.
  clearStationedUnfriendly();
  updateViewerMasks();
  // Both sides share one number, the target in the upper part: target 3 and proposer 1 give 3 *
  // 65536 + 1 = 196609.
  m_pHooks->postMainNotice(KRVCMainNotice::AllianceResult, kind, static_cast<std::intptr_t>(t) * 65536 + p);
}

void KRVCGame::retargetOrdersAfterAlliance(int ally) {
  const int g = getLocalCountry();
  auto buildingOfAllyAt = [this, ally](int col, int row) {
    const KRVCBuilding* b = findBuildingAt(col, row);
    return b != nullptr && b->m_owner == ally + 1;
  };
  for (int i = 0; i < getTroopCount(g); ++i) {
    const KRVCTroop& troop = getTroop(g, i);
    if (troop.m_inUse == 0) continue;
    // An order still queued is judged in place of the one the troop carries.
    const KRVCTroopCommand* pending = m_queue.findPlayerCommand(g, i);
    const KRVCTroopCommand order = pending ? *pending : troop.m_command;
    bool toWait = false;
    KRVCTroopCommand changed = order;
    switch (order.code) {
      case KRVCActionIntercept:
        // An interception keeps running and loses only its link to the new ally, so it skips the
        // change to waiting below.
        if (order.argument1 == ally + 1) {
          changed.argument1 = changed.argument2 = 0;
          issueTroopCommand(g, i, changed);
        }
        continue;
      // A target troop is packed as list code (low half) and index (high half): the country is the low half.
      case KRVCActionAttack: toWait = lowHalf(order.argument1) == ally; break;
      case KRVCActionFire: {
        // The low half tells what is aimed at, and the high half is a building index only when the
        // low half says building. The index is checked against the list before it is used.
        const int building = highHalf(order.argument1);
        const bool buildingOfAlly = lowHalf(order.argument1) == kBuildingTarget &&
                                    building < static_cast<int>(m_buildings.size()) && m_buildings[building].m_owner == ally + 1;
        toWait = lowHalf(order.argument1) == ally || buildingOfAlly;
        break;
      }
      // The hex lies in the two arguments for this order, but in the target fields for an
      // occupation.
      case KRVCActionDestroy: toWait = buildingOfAllyAt(order.argument1, order.argument2); break;
      case KRVCActionOccupy: toWait = buildingOfAllyAt(order.targetCol, order.targetRow); break;
      default: break;
    }
    if (!toWait) continue;
    // The troop waits on the hex where it stands and keeps the flags of its old order.
    KRVCTroopCommand wait;
    wait.code = KRVCActionWait;
    wait.flags = order.flags;
    wait.targetCol = troop.m_col;
    wait.targetRow = troop.m_row;
    issueTroopCommand(g, i, wait);
  }
}

void KRVCGame::clearStationedUnfriendly() {
  for (KRVCBuilding& b : m_buildings) {
    if (b.m_owner == 0) continue;
    for (int s = 0; s < KRVCBuilding::kSlots; ++s) {
      if (b.m_slotList[s] == 0) continue;
      // A slot stores the list code plus 1, so that 0 can mean an empty slot.
      const int list = b.m_slotList[s] - 1;
      if (isFriendlyCountry(b.m_owner - 1, countryOfList(list))) continue;
      destroyTroop(list, b.m_slotIndex[s]);
      b.m_slotList[s] = 0;
      b.m_slotIndex[s] = 0;
    }
  }
}
