#include "world/model/command_queue.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "world/data/names.h"
#include "world/data/weapon.h"
#include "world/model/game.h"
#include "world/model/record_stream.h"
#include "world/model/troop_producer.h"
#include "world/rules/production_check.h"

namespace {
// A troop number past every list: the entry reaches no troop.
constexpr std::uint16_t kNoTroop = 0xFFFF;

bool isProductionCode(int code) { return code == KRVCActionProduce || code == KRVCActionProduceStored; }
bool isTroopSettingCode(int code) { return code == KRVCActionTroopControl || code == KRVCActionRename; }

// A player's own setting reaches the record on every machine alike; it is no order of the troop, so
// the troop's order stands.
bool applyTroopSetting(KRVCGame& world, const KRVCQueuedCommand& e) {
  if (!KRVCGame::isValidListCode(e.side) || !world.isCountryAlive(KRVCGame::countryOfList(e.side))) return false;
  KRVCTroop* t = world.findLiveTroop(e.side, e.troop);
  if (t == nullptr) return false;
  if (e.order.code == KRVCActionRename) {
    const std::string name = renameOrderName(e.order, sizeof t->m_name - 1);
    if (name.empty()) return false;
    std::memset(t->m_name, 0, sizeof t->m_name);
    std::memcpy(t->m_name, name.data(), name.size());
    return true;
  }
  if (e.order.argument1 == KRVCControlManual) {
    t->setManualControl();
  } else if (e.order.argument1 == KRVCControlAutomatic) {
    t->clearManualControl();
    // A player's order to wait or to intercept would hold the troop where the computer should move
    // it: the troop begins afresh with no order, as the computer's own.
    const KRVCTroopCommand& current = t->m_command;
    const bool players = (current.flags & KRVCTroopCommand::Player) != 0;
    if (players && (t->m_actionState == KRVCStateInterceptStandby || t->m_actionState == KRVCStateWaiting ||
                    current.code == KRVCActionIntercept || current.code == KRVCActionWait)) {
      KRVCTroopCommand none;
      none.flags = KRVCTroopCommand::Intercept;
      none.points[KRVCTroopCommand::kPointCount - 1] = KRVCPoint(t->m_col + 1, t->m_row + 1);
      t->m_command = none;
      t->m_actionPhase = 0;
      t->m_countdown = 0;
      if (t->m_actionState != KRVCStateOrdered && t->m_actionState != KRVCStateProducing) t->m_actionState = KRVCStateIdle;
    }
  }
  if (e.order.argument2 >= 1 && e.order.argument2 <= kTroopStanceCount) t->m_strategy = static_cast<std::uint8_t>(e.order.argument2 - 1);
  return true;
}

int roundUpToStep(int count) {
  return (count + KRVCCommandQueue::kGrowStep - 1) / KRVCCommandQueue::kGrowStep * KRVCCommandQueue::kGrowStep;
}

bool isSlotInUse(const KRVCGame& world, int side, int troop) {
  const KRVCTroop* t = world.findTroop(side, troop);
  return t != nullptr && t->m_inUse != 0;
}

// The same order of the same record. A copy whose record was taken by another troop names none and
// is still that order: the host's batch brings it renamed, or this machine's copy was.
bool isSameProduction(const KRVCQueuedCommand& a, const KRVCQueuedCommand& b) {
  return a.side == b.side && (a.troop == b.troop || a.troop == kNoTroop || b.troop == kNoTroop) &&
         KRVCCommandQueue::sameOrder(a.order, b.order);
}

// The side, record and order of an entry as one key.
std::string entryKey(const KRVCQueuedCommand& e) {
  std::string key(sizeof e.side + sizeof e.troop + sizeof e.order, '\0');
  std::memcpy(key.data(), &e.side, sizeof e.side);
  std::memcpy(key.data() + sizeof e.side, &e.troop, sizeof e.troop);
  std::memcpy(key.data() + sizeof e.side + sizeof e.troop, &e.order, sizeof e.order);
  return key;
}
}  // namespace

// One position per (side, troop) in a list, so that applying a minute finds each order's
// counterpart with one look-up instead of scanning a list for every order. Only sides 0-7 are
// looked up; troop numbers past a list (from a saved game or a peer) go to a small map.
class KRVCCommandQueue::TroopIndex {
 public:
  static constexpr std::int32_t kNone = -1;

  std::int32_t find(int side, int troop) { return at(side, troop); }

  // The last entry of each troop, from where the previous call stopped: appends since then are
  // taken in.
  void indexNewest(const std::vector<KRVCQueuedCommand>& list) {
    for (; m_indexed < list.size(); ++m_indexed) {
      const KRVCQueuedCommand& entry = list[m_indexed];
      if (entry.side < KRVCGame::kCountries) at(entry.side, entry.troop) = static_cast<std::int32_t>(m_indexed);
    }
  }

  // The first player order of each troop that is not a production order.
  void indexFirstPlayerOrders(const std::vector<KRVCQueuedCommand>& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      const KRVCQueuedCommand& entry = list[i];
      if (entry.side >= KRVCGame::kCountries || (entry.order.flags & KRVCTroopCommand::Player) == 0 ||
          isProductionCode(entry.order.code)) {
        continue;
      }
      std::int32_t& first = at(entry.side, entry.troop);
      if (first == kNone) first = static_cast<std::int32_t>(i);
    }
  }

 private:
  std::int32_t& at(int side, int troop) {
    if (troop < KRVCGame::kTroopsPerList) return m_slots[static_cast<std::size_t>(side * KRVCGame::kTroopsPerList + troop)];
    const std::uint32_t key = static_cast<std::uint32_t>(side) << 16 | static_cast<std::uint32_t>(troop);
    return m_beyondLists.try_emplace(key, kNone).first->second;
  }

  std::vector<std::int32_t> m_slots = std::vector<std::int32_t>(KRVCGame::kCountries * KRVCGame::kTroopsPerList, kNone);
  std::unordered_map<std::uint32_t, std::int32_t> m_beyondLists;
  std::size_t m_indexed = 0;
};

void KRVCCommandQueue::clear() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  for (auto& list : m_lists) {
    list.clear();
    list.shrink_to_fit();
  }
  m_selector = 0;
  m_swappedAhead = false;
  m_sentProductions.clear();
}

void KRVCCommandQueue::replaceWith(KRVCCommandQueue& other) {
  std::scoped_lock guard(m_lock, other.m_lock);
  m_lists = std::move(other.m_lists);
  for (auto& list : other.m_lists) list.clear();
  m_selector = other.m_selector;
  m_swappedAhead = other.m_swappedAhead;
  other.m_selector = 0;
  other.m_swappedAhead = false;
  m_sentProductions.clear();
}

void KRVCCommandQueue::push(int list, const KRVCQueuedCommand& entry) {
  auto& entries = m_lists[list];
  // Storage grows in whole steps and is kept when a list is emptied.
  if (entries.size() == entries.capacity()) entries.reserve(entries.capacity() + kGrowStep);
  entries.push_back(entry);
}

void KRVCCommandQueue::appendTo(int list, int side, int troop, const KRVCTroopCommand& order) {
  KRVCQueuedCommand entry;
  entry.side = static_cast<std::uint16_t>(side);
  entry.troop = static_cast<std::uint16_t>(troop);
  entry.order = order;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  push(list, entry);
}

void KRVCCommandQueue::appendMinuteOrder(int side, int troop, const KRVCTroopCommand& order) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  appendTo(fillingList(), side, troop, order);
}

void KRVCCommandQueue::appendMinuteOrders(std::span<const KRVCQueuedCommand> entries) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const int filling = fillingList();
  auto& list = m_lists[filling];
  const std::size_t needed = list.size() + entries.size();
  // The capacity one order at a time would have reached, in one step.
  if (needed > list.capacity()) list.reserve(static_cast<std::size_t>(roundUpToStep(static_cast<int>(needed))));
  for (const KRVCQueuedCommand& given : entries) appendTo(filling, given.side, given.troop, given.order);
}

const KRVCTroopCommand* KRVCCommandQueue::findPlayerCommand(int side, int troop) const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const auto& list = m_lists[PlayerList];
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (it->side == side && it->troop == troop) return &it->order;
  }
  return nullptr;
}

int KRVCCommandQueue::getCount(int list) const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return static_cast<int>(m_lists[list].size());
}

int KRVCCommandQueue::getCapacity(int list) const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return static_cast<int>(m_lists[list].capacity());
}

KRVCQueuedCommand KRVCCommandQueue::getEntry(int list, int i) const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_lists[list][i];
}

std::int16_t KRVCCommandQueue::getSelector() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_selector;
}

void KRVCCommandQueue::setSelector(std::int16_t selector) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_selector = selector;
  m_swappedAhead = false;
}

void KRVCCommandQueue::flipSelector() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_selector = m_selector == 0 ? 1 : 0;
  m_swappedAhead = true;
}

int KRVCCommandQueue::totalCount() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  int n = 0;
  for (const auto& list : m_lists) n += static_cast<int>(list.size());
  return n;
}

bool KRVCCommandQueue::sameOrder(const KRVCTroopCommand& a, const KRVCTroopCommand& b) {
  // With no padding, equal fields mean equal stored bytes, so the blocks compare in place.
  static_assert(std::has_unique_object_representations_v<KRVCTroopCommand> &&
                sizeof(KRVCTroopCommand) == recordFileSize<KRVCTroopCommand>());
  return std::memcmp(&a, &b, sizeof a) == 0;
}

void KRVCCommandQueue::applyOrders(KRVCGame& world, KRVCTroopProducer& producer, bool networkGame) {
  const std::vector<KRVCQueuedCommand> lost = applyOrdersLocked(world, producer, networkGame);
  // Given again as the player gave them, outside the lock: the order goes to the host of now. One
  // whose record another troop took meanwhile claims another, as the production dialog does; with
  // no record left the side could make nothing anyway.
  for (KRVCQueuedCommand e : lost) {
    if (e.troop >= KRVCGame::kTroopsPerList || isSlotInUse(world, e.side, e.troop)) {
      const int troop = findUnclaimedTroopSlot(world, e.side);
      if (troop < 0) continue;
      e.troop = static_cast<std::uint16_t>(troop);
    }
    world.issueTroopCommand(e.side, e.troop, e.order);
  }
}

std::vector<KRVCQueuedCommand> KRVCCommandQueue::applyOrdersLocked(KRVCGame& world, KRVCTroopProducer& producer, bool networkGame) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_swappedAhead = false;
  const int appliedIndex = appliedList();
  // Taken out while it is applied (re-queued player orders go to the filling list) and put back
  // empty, so that it keeps its storage.
  std::vector<KRVCQueuedCommand> applied;
  applied.swap(m_lists[appliedIndex]);
  TroopIndex index;
  if (networkGame) index.indexFirstPlayerOrders(applied);
  m_pApplying = &applied;
  m_refusedThisMinute.clear();
  m_madeThisMinute.clear();
  for (std::size_t i = 0; i < applied.size(); ++i) {
    m_nextApplied = i + 1;
    applyEntry(world, producer, networkGame, applied[i], i, index);
  }
  m_pApplying = nullptr;
  std::vector<KRVCQueuedCommand> lost;
  if (networkGame) {
    lost = keepUnbatchedProductions(applied);
    m_lists[PlayerList].clear();
  } else {
    compactPlayerList(world);
  }
  applied.clear();
  m_lists[appliedIndex].swap(applied);
  return lost;
}

bool KRVCCommandQueue::applyEntry(KRVCGame& world, KRVCTroopProducer& producer, bool networkGame, const KRVCQueuedCommand& e,
                                  std::size_t position, TroopIndex& positions) {
  if (isTroopSettingCode(e.order.code)) return applyTroopSetting(world, e);
  const int side = e.side;
  if (side >= KRVCGame::kCountries || !world.isCountryAlive(side)) return false;
  const int code = e.order.code;
  // Codes come from outside too (saved games, peers); one beyond the order table names no order.
  if (code >= KRVC_ACTION_NAME_COUNT) return false;

  // The player's list is looked at as it stood before this order: a production order that makes its
  // troop in a freed record forgets the orders of the troop lost there, and so renames the player's
  // copy of this very order, which must still be found and matched.
  if (!networkGame) positions.indexNewest(m_lists[PlayerList]);

  bool freshlyPlaced = false;
  if (isProductionCode(code)) {
    if (isSlotInUse(world, side, e.troop)) {
      // Any troop but the order's own took the record while the order waited (a late copy of an
      // order finds the troop of a later production there): the order makes nothing, and says so.
      if (!isOrdersOwnTroop(world, e)) return refuseProduction(world, networkGame, e, KRVCProductionRefusal::Unplaced, positions);
      world.getTroop(side, e.troop).m_actionState = KRVCStateOrdered;
    } else {
      // The weapon and the hex come from outside (saved games, peers): a bad one makes nothing.
      const KRVCMapSize size = world.getMapSize();
      if (e.order.argument1 < 0 || e.order.argument1 >= world.getTables().getWeaponCount() ||
          !isOnMap(e.order.targetCol, e.order.targetRow, size)) {
        return false;
      }
      // A record no list has: another troop took the order's record before the order applied (the
      // order was renamed then), or the peer named none. Never a troop beyond its list.
      if (e.troop >= KRVCGame::kTroopsPerList)
        return refuseProduction(world, networkGame, e, KRVCProductionRefusal::Unplaced, positions);
      const int col = e.order.targetCol, row = e.order.targetRow, weapon = e.order.argument1;
      const bool stored = code == KRVCActionProduceStored;
      // Two orders of one minute for the same hex and layer: the first takes it.
      const int layer = world.getTables().getDomain(weapon);
      if (!stored && (world.isHexLayerTaken(col, row, layer) || world.isHexLayerProducing(col, row, layer)))
        return refuseProduction(world, networkGame, e, KRVCProductionRefusal::HexTaken, positions);
      const int index = producer.produceTroop(col, row, side, weapon, stored, e.troop);
      if (index < 0 || !isSlotInUse(world, side, index)) {
        const KRVCProductionRefusal reason = checkProduction(world, col, row, side, weapon, stored);
        return refuseProduction(world, networkGame, e, reason == KRVCProductionRefusal::None ? KRVCProductionRefusal::Unplaced : reason,
                                positions);
      }
      KRVCTroop& made = world.getTroop(side, index);
      const KRVCProductionTerms terms = unpackProductionArgument(e.order.argument2);
      // The pack comes from outside too: one past the weapon's four leaves the troop its own.
      if (terms.pack < KRVC_PACK_COUNT) made.setPack(terms.pack);
      // Made here on every machine, the troop gets here who steers it and how.
      if (!terms.computer) made.setManualControl();
      else if (terms.stance >= 0 && terms.stance < kTroopStanceCount) made.m_strategy = static_cast<std::uint8_t>(terms.stance);
      // Logged at the minute the troop is made, so every machine's history has it at that minute.
      world.getHistory().addProductionStart(side, index);
      m_madeThisMinute.insert(entryKey(e));
      freshlyPlaced = true;
    }
    // The record's troop begins with this order on every machine alike, whether it was made now or
    // ahead of it (a game saved by an older version): none of the minute's later orders aims at it;
    // one naming the record aims at the troop lost there.
    forgetAimsAtAppliedRecord(side, e.troop);
  }

  bool matched = false;
  if (!networkGame) {
    auto& players = m_lists[PlayerList];
    const std::int32_t newest = positions.find(side, e.troop);
    if (newest != TroopIndex::kNone) {
      KRVCQueuedCommand& pending = players[static_cast<std::size_t>(newest)];
      if (sameOrder(pending.order, e.order)) {
        pending.order.code = KRVCActionApplied;  // its copy has reached the troop
        matched = true;
      } else if (!freshlyPlaced) {
        return false;  // the player has given a newer order for this troop
      }
    }
  } else if ((e.order.flags & KRVCTroopCommand::Player) == 0 && !isProductionCode(code)) {
    const std::int32_t firstPlayerOrder = positions.find(side, e.troop);
    // The player's order of this minute stands against the computer's.
    if (firstPlayerOrder != TroopIndex::kNone && static_cast<std::size_t>(firstPlayerOrder) < position) return false;
  }

  if (e.troop >= KRVCGame::kTroopsPerList || !isSlotInUse(world, side, e.troop)) return false;
  KRVCTroop& t = world.getTroop(side, e.troop);
  if (sameOrder(t.m_command, e.order)) return true;
  t.m_command = e.order;
  t.m_actionPhase = 0;
  t.m_countdown = 0;
  if (t.m_actionState != KRVCStateOrdered && t.m_actionState != KRVCStateProducing) t.m_actionState = KRVCStateIdle;
  if (matched) {
    t.clearActionState(7);
    t.m_activityLock = 0;
  }
  return true;
}

bool KRVCCommandQueue::refuseProduction(KRVCGame& world, bool networkGame, const KRVCQueuedCommand& e, KRVCProductionRefusal reason,
                                        TroopIndex& positions) {
  if ((e.order.flags & KRVCTroopCommand::Player) == 0) return false;  // the computer players plan again
  // The player's copy has had its answer: it is not tried again in a later minute.
  if (!networkGame) {
    const std::int32_t newest = positions.find(e.side, e.troop);
    if (newest != TroopIndex::kNone) {
      KRVCQueuedCommand& pending = m_lists[PlayerList][static_cast<std::size_t>(newest)];
      if (sameOrder(pending.order, e.order)) pending.order.code = KRVCActionApplied;
    }
  }
  // One line per order: the same order twice in one minute (a resumed game's batch beside the
  // saved list) is told once, as on a machine that holds it once.
  if (!m_refusedThisMinute.insert(entryKey(e)).second) return false;
  world.getHistory().addProductionFailed(e.side, e.order.argument1, e.order.targetCol, e.order.targetRow, static_cast<int>(reason));
  return false;
}

void KRVCCommandQueue::compactPlayerList(const KRVCGame& world) {
  auto& players = m_lists[PlayerList];
  // Only the last entry of a troop may survive: an earlier one was overtaken by a newer order.
  TroopIndex newest;
  newest.indexNewest(players);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < players.size(); ++i) {
    const KRVCQueuedCommand entry = players[i];
    if (entry.order.code == KRVCActionApplied) continue;
    if (entry.side >= KRVCGame::kCountries || !world.isCountryAlive(entry.side)) continue;
    if (newest.find(entry.side, entry.troop) != static_cast<std::int32_t>(i)) continue;
    players[kept++] = entry;
    // Its copy missed this minute: it is applied in a later one.
    push(fillingList(), entry);
  }
  players.resize(kept);
}

template <class Visit>
void KRVCCommandQueue::forEachProductionOrder(Visit visit) const {
  for (const auto& list : m_lists)
    for (const KRVCQueuedCommand& entry : list)
      if (isProductionCode(entry.order.code)) visit(entry);
  for (const SentProduction& sent : m_sentProductions) visit(sent.entry);
}

std::vector<KRVCQueuedCommand> KRVCCommandQueue::keepUnbatchedProductions(const std::vector<KRVCQueuedCommand>& applied) {
  auto inBatch = [&applied](const KRVCQueuedCommand& sent) {
    return std::any_of(applied.begin(), applied.end(), [&sent](const KRVCQueuedCommand& e) { return isSameProduction(e, sent); });
  };
  std::vector<KRVCQueuedCommand> lost;
  std::erase_if(m_sentProductions, [&](SentProduction& s) {
    if (inBatch(s.entry)) return true;
    if (++s.minutesUnseen < kMinutesUnbatched) return false;
    lost.push_back(s.entry);
    return true;
  });
  for (const KRVCQueuedCommand& entry : m_lists[PlayerList]) {
    if (!isProductionCode(entry.order.code) || (entry.order.flags & KRVCTroopCommand::Player) == 0 || inBatch(entry)) continue;
    const bool kept = std::any_of(m_sentProductions.begin(), m_sentProductions.end(),
                                  [&entry](const SentProduction& s) { return isSameProduction(s.entry, entry); });
    if (!kept) m_sentProductions.push_back({entry, 0});
  }
  return lost;
}

bool KRVCCommandQueue::isOrdersOwnTroop(const KRVCGame& world, const KRVCQueuedCommand& e) const {
  // A resumed network game's batch brings again the orders its saved list holds: the second copy
  // finds the troop the first made.
  if (m_madeThisMinute.contains(entryKey(e))) return true;
  // A troop an older version made when the order was given waits in production for its order. One
  // that a production made here began with its order, which a late copy of another finds there.
  const KRVCTroop& t = world.getTroop(e.side, e.troop);
  const bool inProduction = t.m_actionState == KRVCStateOrdered || t.m_actionState == KRVCStateProducing;
  return inProduction && t.m_weapon == e.order.argument1 && t.m_command.code == KRVCActionNone;
}

std::vector<KRVCWaitingProduction> KRVCCommandQueue::waitingProductions(const KRVCGame& world, int side) const {
  std::vector<KRVCWaitingProduction> waiting;
  if (side < 0 || side >= KRVCGame::kCountries) return waiting;
  // Each production claims its own record: the player's copy and the minute list's are one order.
  std::vector<bool> seen(KRVCGame::kTroopsPerList, false);
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  forEachProductionOrder([&](const KRVCQueuedCommand& entry) {
    if (entry.side != side || entry.troop >= KRVCGame::kTroopsPerList) return;
    if (seen[entry.troop] || isSlotInUse(world, side, entry.troop)) return;  // made already: paid
    seen[entry.troop] = true;
    waiting.push_back({entry.order.targetCol, entry.order.targetRow, entry.order.argument1, entry.order.code == KRVCActionProduceStored,
                       entry.troop});
  });
  return waiting;
}

bool KRVCCommandQueue::withdrawProduction(const KRVCGame& world, int side, int troop) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (isSlotInUse(world, side, troop)) return false;
  std::size_t taken = 0;
  for (auto& list : m_lists)
    taken += std::erase_if(list, [&](const KRVCQueuedCommand& e) {
      return e.side == side && e.troop == troop && isProductionCode(e.order.code) && (e.order.flags & KRVCTroopCommand::Player) != 0;
    });
  return taken > 0;
}

int KRVCCommandQueue::findUnclaimedTroopSlot(const KRVCGame& world, int side) const {
  if (side < 0 || side >= KRVCGame::kCountries) return -1;
  std::vector<bool> claimed(KRVCGame::kTroopsPerList, false);
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  forEachProductionOrder([&](const KRVCQueuedCommand& entry) {
    if (entry.side == side && entry.troop < KRVCGame::kTroopsPerList) claimed[entry.troop] = true;
  });
  for (int i = 0; i < KRVCGame::kTroopsPerList; ++i)
    if (!claimed[static_cast<std::size_t>(i)] && !isSlotInUse(world, side, i)) return i;
  return -1;
}

void KRVCCommandQueue::forgetTroop(int list, int index) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const auto forget = [&](KRVCQueuedCommand& entry) {
    if (entry.side == list && entry.troop == index) entry.troop = kNoTroop;
    forgetNamedTroop(entry.order, list, index);
  };
  for (auto& entries : m_lists)
    for (KRVCQueuedCommand& entry : entries) forget(entry);
  // A sent order kept for the record claims it no more; it is still an order, and is told when it
  // applies, or sent again when it was lost.
  for (SentProduction& sent : m_sentProductions) forget(sent.entry);
}

void KRVCCommandQueue::forgetAimsAtAppliedRecord(int list, int index) {
  if (m_pApplying == nullptr) return;
  for (std::size_t i = m_nextApplied; i < m_pApplying->size(); ++i) forgetNamedTroop((*m_pApplying)[i].order, list, index);
  // The player's copies too, so that each still matches its minute copy.
  for (KRVCQueuedCommand& entry : m_lists[PlayerList]) forgetNamedTroop(entry.order, list, index);
}

void KRVCCommandQueue::save(qkCFile& file) const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  writeI32(file, static_cast<std::int32_t>(recordFileSize<KRVCQueuedCommand>()));
  for (const auto& list : m_lists) {
    writeI32(file, static_cast<std::int32_t>(list.size()));
    for (const auto& entry : list) writeStoredRecord(file, entry);
  }
  const std::int16_t selector = m_swappedAhead ? static_cast<std::int16_t>(m_selector == 0 ? 1 : 0) : m_selector;
  writeU16(file, static_cast<std::uint16_t>(selector));
}

void KRVCCommandQueue::load(qkCFile& file) {
  const std::int32_t size = readStoredRecordSize(file, "命令");
  std::array<std::vector<KRVCQueuedCommand>, kLists> lists;
  for (auto& list : lists) {
    const std::int32_t count = readStoredCount(file, kMaxSavedEntries, "命令");
    // The writer always stores whole records: records of no size carry nothing, so a count of them
    // is a damaged section, not a queue.
    if (size == 0 && count > 0) refuseStoredData("命令のレコード長が正しくありません");
    // Grown as entries arrive, so a count that the file cannot back up allocates little.
    for (std::int32_t i = 0; i < count; ++i) readStoredRecord(file, size, list.emplace_back());
    std::vector<KRVCQueuedCommand> sized;
    sized.reserve(static_cast<std::size_t>(roundUpToStep(count)));
    sized.assign(list.begin(), list.end());
    list = std::move(sized);
  }
  std::uint8_t selector[2];
  file.readExact(selector, 2);
  // The fourth list stays empty; what a file holds there was read past.
  lists[SpareList].clear();
  lists[SpareList].shrink_to_fit();
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_lists = std::move(lists);
  m_selector = static_cast<std::int16_t>(selector[0] | selector[1] << 8);
  m_swappedAhead = false;
}
