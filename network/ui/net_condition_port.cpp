#include "network/ui/net_condition_port.h"

#include "network/dplay.h"
#include "network/net_thread.h"

static_assert(WM_NET_EVENT_FOR_CONDITIONS == WM_NET_EVENT, "the condition dialog hears the session's events");
static_assert(kConditionEventPlayerLeft == NETEVENT_PLAYER_LEFT && kConditionEventSessionLost == NETEVENT_SESSION_LOST);

bool KRVCNetConditionPort::isHost() const { return m_session.table().isHost.load() != 0; }
bool KRVCNetConditionPort::isPlaying() const { return m_session.table().phase.load() == NETPHASE_PLAYING; }
int KRVCNetConditionPort::countUsedSlots() const { return m_session.table().countPlayers(); }

int KRVCNetConditionPort::getLocalSlot() const {
  const KRVCNetPlayerTable::Slot* local = const_cast<DPlay&>(m_session).table().findLocalSlot();
  return local && local->isUsed() ? local->slotNumber.load() : -1;
}

int KRVCNetConditionPort::getLocalState() const {
  const KRVCNetPlayerTable::Slot* local = const_cast<DPlay&>(m_session).table().findLocalSlot();
  return local && local->isUsed() ? local->state.load() : 0;
}

int KRVCNetConditionPort::findSideHolder(int side) const {
  const KRVCNetPlayerTable::Slot* slot = const_cast<DPlay&>(m_session).table().findSideSlot(side);
  return slot ? slot->slotNumber.load() : -1;
}

bool KRVCNetConditionPort::allJoined() const { return m_session.table().allReady(); }

int KRVCNetConditionPort::findTurnSlot() const {
  const KRVCNetPlayerTable& table = const_cast<DPlay&>(m_session).table();
  for (int i = 0; i < KRVCNetPlayerTable::kSlots; ++i) {
    const KRVCNetPlayerTable::Slot* slot = table.slotAt(i);
    if (slot->isUsed() && slot->state.load() == 1) return i;
  }
  return -1;
}

bool KRVCNetConditionPort::isSlotUsed(int slot) const {
  const KRVCNetPlayerTable::Slot* s = const_cast<DPlay&>(m_session).table().slotAt(slot);
  return s && s->isUsed();
}

std::string KRVCNetConditionPort::getSlotName(int slot) const {
  std::string name;
  const_cast<DPlay&>(m_session).table().getSlotName(slot, name);
  return name;
}

std::string KRVCNetConditionPort::getPlayerName(int slot) const {
  const KRVCNetPlayerTable::Slot* s = const_cast<DPlay&>(m_session).table().slotAt(slot);
  return s ? s->getName() : std::string();
}

void KRVCNetConditionPort::setLocalSide(int side) {
  if (KRVCNetPlayerTable::Slot* local = m_session.table().findLocalSlot()) local->side = static_cast<std::uint8_t>(side);
}

void KRVCNetConditionPort::sendSideSettings(int side) {
  if (auto thread = m_session.shareThread()) thread->sendSideSettings(side);
}

void KRVCNetConditionPort::sendRules(const KRVCRuleValues& rules) {
  if (auto thread = m_session.shareThread()) thread->sendRules(rules);
}

void KRVCNetConditionPort::sendRandomPool() {
  if (auto thread = m_session.shareThread()) thread->sendRandomPool();
}

void KRVCNetConditionPort::postChatNotice(const std::string& text) {
  m_session.shell().addChatLine(m_session.table().localId.load(), text);
}

void KRVCNetConditionPort::setListener(HWND window) { m_session.setListener(window); }

void KRVCNetConditionPort::reportLineCut(std::uint32_t player, const char* reason) { m_session.reportLineCut(player, reason); }
