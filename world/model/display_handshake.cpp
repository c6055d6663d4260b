/*
 * Turns each show call into two packed message words and blocks the caller until the display is
 * answered. requestDisplay arms a ticket, posts it through the hooks and waits; signalDone or
 * cancel wakes it. One mutex guards the single request slot, so requests must not overlap: a
 * second arm would replace the ticket the first wait depends on.
 */
#include "world/model/display_handshake.h"

#include <algorithm>

#include "world/model/game.h"

std::uint32_t KRVCDisplayHandshake::arm(const KRVCDamageNumber* record) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_armed = true;
  m_done = false;
  // Zero is skipped on wrap-around because isAwaitedLocked rejects it: after 0xFFFFFFFF comes 1.
  if (++m_ticket == 0) m_ticket = 1;
  m_hasRecord = record != nullptr;
  // A non-null record must point to at least two entries.
  if (record != nullptr) std::copy(record, record + 2, m_record);
  return m_ticket;
}

bool KRVCDisplayHandshake::wait() {
  std::unique_lock<std::mutex> hold(m_lock);
  // The predicate is tested before sleeping, so an answer or a cancel that came earlier is not
  // lost.
  m_changed.wait(hold, [this] { return m_done || m_closed || !m_armed; });
  // Disarming makes later answers and queries for this ticket fail, even though m_ticket still
  // holds its number.
  m_armed = false;
  return m_done;
}

void KRVCDisplayHandshake::signalDone(std::uint32_t ticket) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (!isAwaitedLocked(ticket)) return;
  m_done = true;
  m_changed.notify_all();
}

bool KRVCDisplayHandshake::isAwaited(std::uint32_t ticket) const {
  std::lock_guard<std::mutex> hold(m_lock);
  return isAwaitedLocked(ticket);
}

bool KRVCDisplayHandshake::copyDamageNumbers(std::uint32_t ticket, KRVCDamageNumber (&out)[2]) const {
  std::lock_guard<std::mutex> hold(m_lock);
  if (!isAwaitedLocked(ticket) || !m_hasRecord) return false;
  std::copy(m_record, m_record + 2, out);
  return true;
}

void KRVCDisplayHandshake::cancel() {
  std::lock_guard<std::mutex> hold(m_lock);
  // Stays set through later arm calls; only reopen clears it.
  m_closed = true;
  m_changed.notify_all();
}

void KRVCDisplayHandshake::reopen() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_closed = false;
}

bool KRVCGame::requestDisplay(KRVCDisplayRequest request, std::intptr_t wParam, std::intptr_t lParam,
                              const KRVCDamageNumber* record) {
  if (!isRunning()) return false;
  // Arming must precede posting: arm clears m_done, so an answer arriving first would be wiped and
  // the wait would hang.
  const std::uint32_t ticket = m_displayHandshake.arm(record);
  // A game without a map window, or whose main window is hidden, answers at once.
  if (!m_pHooks->postMapDisplay(request, wParam, lParam, ticket)) m_displayHandshake.signalDone(ticket);
  const bool shown = m_displayHandshake.wait();
  return shown && isRunning();
}

namespace {

// Column 5, row 3 gives 0x00030005.
std::intptr_t packHex(int col, int row) { return static_cast<std::intptr_t>((row & 0xFFFF) << 16 | (col & 0xFFFF)); }
std::intptr_t packPair(int low, int high) { return static_cast<std::intptr_t>((high & 0xFFFF) << 16 | (low & 0xFFFF)); }

}  // namespace

bool KRVCGame::showBomb(int col, int row, int first, int second) {
  return requestDisplay(KRVCDisplayRequest::Bomb, packHex(col, row), packPair(first, second));
}

bool KRVCGame::showTroopFlash(int col, int row, int list, int index) {
  return requestDisplay(KRVCDisplayRequest::TroopFlash, packHex(col, row), packPair(list, index));
}

bool KRVCGame::showExplosion(int col, int row, int kind, int size) {
  // Only the low byte of each value survives, so 258 arrives as 2.
  return requestDisplay(KRVCDisplayRequest::Explosion, packHex(col, row), packPair(kind & 0xFF, size & 0xFF));
}

bool KRVCGame::showDoubleExplosion(int col, int row, int col2, int row2) {
  return requestDisplay(KRVCDisplayRequest::DoubleExplosion, packHex(col, row), packHex(col2, row2));
}

bool KRVCGame::showMegaBomb(int col, int row) { return requestDisplay(KRVCDisplayRequest::MegaBomb, packHex(col, row), 0); }

bool KRVCGame::showDamageNumbers(const KRVCDamageNumber* record) {
  // The window draws from the copy the hand-off keeps (copyDisplayDamageNumbers), never from the
  // caller's record.
  return requestDisplay(KRVCDisplayRequest::DamageNumbers, 0, 0, record);
}

// Column and row travel unpacked here, one per parameter.
bool KRVCGame::requestHexRedraw(int col, int row) { return requestDisplay(KRVCDisplayRequest::RedrawHex, col, row); }
