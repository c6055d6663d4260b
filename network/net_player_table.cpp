/*
 * Keeps the players in eight fixed slots, together with the session's flags, for several threads
 * at once. Records enter through addPlayer or placePlayer and are then found by player id, slot
 * index or side. A slot number of -1 means a free slot, and the ready mask has one bit per slot.
 * Names of players who left, and the ids of those ending the match, live in separate lists under a
 * lock of their own, so they outlast the slots.
 */
#include "network/net_player_table.h"

#include <algorithm>

namespace {
// Indexed by slot, so slot 3 shows "③"; slot 0 has the same mark as the host.
const char* const kSlotMarks[KRVCNetPlayerTable::kSlots] = {"★", "①", "②", "③", "④", "⑤", "⑥", "⑦"};
const char* const kHostMark = "★";
}  // namespace

std::string KRVCNetPlayerTable::Slot::getName() const {
  std::lock_guard<std::mutex> guard(m_nameLock);
  return m_name;
}

void KRVCNetPlayerTable::Slot::setName(const std::string& name) {
  std::lock_guard<std::mutex> guard(m_nameLock);
  m_name = name;
}

KRVCNetPlayerSlot KRVCNetPlayerTable::Slot::copy() const {
  KRVCNetPlayerSlot out;
  out.slotNumber = slotNumber;
  out.playerId = playerId;
  out.state = state;
  out.side = side;
  out.cutMark = cutMark;
  out.lastKeepAlive = lastKeepAlive;
  out.name = getName();
  return out;
}

KRVCNetPlayerTable::KRVCNetPlayerTable() { clear(); }

void KRVCNetPlayerTable::clear() {
  savedGame = 0;
  dataReady = 0;
  networkOn = 0;
  isHost = 0;
  phase = NETPHASE_GATHERING;
  hostId = 0;
  localId = 0;
  clearSlots();
  readyMask = 0;
  const std::lock_guard<std::mutex> guard(m_leaverLock);
  m_leavers.clear();
  m_ending.clear();
}

void KRVCNetPlayerTable::clearSlots() {
  // The names stay where they are; the number -1 alone says that a slot is free.
  for (Slot& s : m_slots) {
    s.slotNumber = -1;
    s.playerId = 0;
    s.state = 0;
    s.side = KRVCNetPlayerSlot::kNoSide;
    s.cutMark = 0;
    s.lastKeepAlive = 0;
  }
}

int KRVCNetPlayerTable::addPlayer(const KRVCNetPlayerSlot& record, DPID localPlayer) {
  for (int i = 0; i < kSlots; ++i) {
    if (m_slots[static_cast<std::size_t>(i)].isUsed()) continue;
    placePlayer(i, record, localPlayer);
    return i;
  }
  // The index returned here is one past the last slot, for which slotAt gives null.
  full = 1;
  return kSlots;
}

void KRVCNetPlayerTable::placePlayer(int index, const KRVCNetPlayerSlot& record, DPID localPlayer) {
  if (index < 0 || index >= kSlots) return;
  Slot& s = m_slots[static_cast<std::size_t>(index)];
  s.playerId = record.playerId;
  s.state = record.state;
  s.side = record.side;
  s.cutMark = record.cutMark;
  s.lastKeepAlive = record.lastKeepAlive;
  s.setName(record.name);
  // Set last, because isUsed looks at this field: another thread sees a free slot as taken only
  // once the rest is filled in. The record's own slot number is ignored.
  s.slotNumber = index;
  if (localPlayer != 0 && record.playerId == localPlayer) localId = localPlayer;
  // Any successful placement takes back the full flag that addPlayer may have raised.
  full = 0;
}

void KRVCNetPlayerTable::setReady(DPID id, bool ready) {
  const Slot* s = findSlot(id);
  if (s == nullptr || !s->isUsed()) return;
  // The bit belongs to the slot, not the player: slot 3 has bit 8. The atomic or/and below keep
  // changes that other threads make to other bits.
  const auto bit = static_cast<std::uint16_t>(1u << s->slotNumber.load());
  if (ready)
    readyMask.fetch_or(bit);
  else
    readyMask.fetch_and(static_cast<std::uint16_t>(~bit));
}

bool KRVCNetPlayerTable::isReady(int index) const {
  return index >= 0 && index < kSlots && (readyMask.load() >> index & 1) != 0;
}

int KRVCNetPlayerTable::countReady() const {
  int n = 0;
  for (int i = 0; i < kSlots; ++i) n += isReady(i);
  return n;
}

int KRVCNetPlayerTable::countPlayers() const {
  int n = 0;
  for (const Slot& s : m_slots) n += s.isUsed();
  return n;
}

bool KRVCNetPlayerTable::copySlot(DPID id, KRVCNetPlayerSlot& out) const {
  // The search goes by id alone, so the copy may be of a slot without a number; callers who care
  // must ask isUsed.
  const Slot* s = findSlot(id);
  if (s == nullptr) return false;
  out = s->copy();
  return true;
}

KRVCNetPlayerTable::Slot* KRVCNetPlayerTable::findSlot(DPID id) {
  return const_cast<Slot*>(static_cast<const KRVCNetPlayerTable*>(this)->findSlot(id));
}

const KRVCNetPlayerTable::Slot* KRVCNetPlayerTable::findSlot(DPID id) const {
  if (id == 0) return nullptr;  // 0 is never a player: it marks cleared slots
  for (const Slot& s : m_slots)
    if (s.playerId.load() == id) return &s;
  return nullptr;
}

KRVCNetPlayerTable::Slot* KRVCNetPlayerTable::slotAt(int index) {
  return index >= 0 && index < kSlots ? &m_slots[static_cast<std::size_t>(index)] : nullptr;
}

const KRVCNetPlayerTable::Slot* KRVCNetPlayerTable::slotAt(int index) const {
  return index >= 0 && index < kSlots ? &m_slots[static_cast<std::size_t>(index)] : nullptr;
}

// Only state 2 counts, so a side still being considered is not found. The slot number is not
// looked at.
KRVCNetPlayerTable::Slot* KRVCNetPlayerTable::findSideSlot(int side) {
  for (Slot& s : m_slots)
    if (s.playerId.load() != 0 && s.state.load() == 2 && s.side.load() == side) return &s;
  return nullptr;
}

bool KRVCNetPlayerTable::allReady() const {
  // Without a network there is nobody to wait for. Otherwise the slots' states decide, not the
  // ready mask.
  if (networkOn.load() == 0) return true;
  for (const Slot& s : m_slots)
    if (s.isUsed() && s.state.load() != 2) return false;
  return true;
}

std::string KRVCNetPlayerTable::displayName(const Slot& slot, int markIndex) const {
  const std::string name = slot.getName();
  // The host's mark comes first and holds in every phase. Other players lose theirs from
  // NETPHASE_PLAYING on, which includes the end report, as that has a higher number.
  if (slot.playerId.load() == hostId.load()) return kHostMark + name;
  if (phase.load() < NETPHASE_PLAYING && markIndex >= 0 && markIndex < kSlots) return kSlotMarks[markIndex] + name;
  return name;
}

void KRVCNetPlayerTable::getSlotName(int index, std::string& out) const {
  out.clear();
  const Slot* s = slotAt(index);
  if (s == nullptr || !s->isUsed()) return;
  out = displayName(*s, s->slotNumber.load());
}

void KRVCNetPlayerTable::getPlayerName(DPID id, std::string& out) const {
  out.clear();
  if (id == 0) return;
  // The slots are searched before the list of leavers, so a player whose record is still in a slot
  // gets his name from there.
  for (int i = 0; i < kSlots; ++i) {
    const Slot& s = m_slots[static_cast<std::size_t>(i)];
    if (s.playerId.load() == id) {
      out = displayName(s, i);
      return;
    }
  }
  const std::lock_guard<std::mutex> guard(m_leaverLock);
  // The search runs on to the end, so the latest name wins for an id noted more than once.
  for (const auto& [leaver, name] : m_leavers)
    if (leaver == id) out = name;
}

void KRVCNetPlayerTable::rememberLeaver(DPID id) {
  std::string name;
  // This must come before the lock is taken: getPlayerName may lock the same mutex, which cannot
  // be locked twice by one thread.
  getPlayerName(id, name);
  if (name.empty()) return;
  const std::lock_guard<std::mutex> guard(m_leaverLock);
  m_leavers.emplace_back(id, name);
}

void KRVCNetPlayerTable::noteEnding(DPID id) {
  const Slot* s = findSlot(id);
  if (s == nullptr || !s->isUsed()) return;
  const std::lock_guard<std::mutex> guard(m_leaverLock);
  if (std::find(m_ending.begin(), m_ending.end(), id) == m_ending.end()) m_ending.push_back(id);
}

bool KRVCNetPlayerTable::isEnding(DPID id) const {
  const std::lock_guard<std::mutex> guard(m_leaverLock);
  // The id 0 stands for no player and is never reported as ending.
  return id != 0 && std::find(m_ending.begin(), m_ending.end(), id) != m_ending.end();
}

KRVCNetPlayerTable& netPlayerTable() {
  // Built on the first call; the language lets only one thread do it while others wait.
  static KRVCNetPlayerTable table;
  return table;
}
