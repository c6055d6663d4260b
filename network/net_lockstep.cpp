/*
 * Answers the clock's questions from the session's player table and passes its outgoing messages
 * to the session's network thread. Each send asks for that thread anew and does nothing when there
 * is none, without telling the caller. Ending the session goes to the session object itself.
 */
#include "network/net_lockstep.h"

#include "network/dplay.h"
#include "network/net_thread.h"

namespace {
// Keeps the low 16 bits, the width the thread's calls are given: 0x10001 becomes 1.
std::uint16_t bitsOf(int bits) { return static_cast<std::uint16_t>(bits); }
}  // namespace

bool KRVCNetLockstep::isHost() const { return m_session.table().isHost.load() != 0; }

int KRVCNetLockstep::getLocalSide() const {
  const KRVCNetPlayerTable::Slot* local = m_session.table().findLocalSlot();
  // The local player has a side only in a slot in use, with state 2 (side chosen) and a side of 0
  // to 7; the value 8 stands for no side. Anything else gives -1.
  if (local == nullptr || !local->isUsed() || local->state.load() != 2 || local->side.load() >= 8) return -1;
  return local->side.load();
}

bool KRVCNetLockstep::isSideJoined(int side) const {
  // A player whose line was cut keeps his slot's record but is no member any more.
  const KRVCNetPlayerTable::Slot* s = m_session.table().findSideSlot(side);
  // findSideSlot matches on player id, state and side but not on the slot number, so isUsed has to
  // be asked separately.
  return s != nullptr && s->isUsed();
}

void KRVCNetLockstep::sendTickAck(int bits, int minute) {
  if (auto t = m_session.shareThread()) t->sendTickAck(bitsOf(bits), minute);
}
void KRVCNetLockstep::sendHold(int bits) {
  if (auto t = m_session.shareThread()) t->sendHold(bitsOf(bits));
}
void KRVCNetLockstep::sendRelease(int bits) {
  if (auto t = m_session.shareThread()) t->sendRelease(bitsOf(bits));
}
void KRVCNetLockstep::broadcastHold(int bits) {
  if (auto t = m_session.shareThread()) t->broadcastHold(bitsOf(bits));
}
void KRVCNetLockstep::broadcastRelease(int bits) {
  if (auto t = m_session.shareThread()) t->broadcastRelease(bitsOf(bits));
}
void KRVCNetLockstep::sendTickBatch(const std::vector<std::uint8_t>& batch) {
  if (auto t = m_session.shareThread()) t->sendTickBatch(batch.data(), batch.size());
}
void KRVCNetLockstep::sendTroopCommand(int side, int troop, const KRVCTroopCommand& order) {
  if (auto t = m_session.shareThread())
    t->sendTroopCommand(static_cast<std::uint16_t>(side), static_cast<std::uint16_t>(troop), order);
}
void KRVCNetLockstep::broadcastSideGiveUp(int side) {
  if (auto t = m_session.shareThread()) t->broadcastSideGiveUp(side, true);
}
void KRVCNetLockstep::sendSurrender(int side) {
  if (auto t = m_session.shareThread()) t->sendSurrender(side);
}
void KRVCNetLockstep::sendGameEnd(int value1, int value2) {
  if (auto t = m_session.shareThread()) t->sendGameEnd(value1, value2);
}
void KRVCNetLockstep::endSession() { m_session.leave(); }
