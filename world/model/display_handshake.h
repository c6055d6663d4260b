// The display hand-off between the game thread and the map window: the game thread posts what
// must be shown and waits until the map window says it is done. A stop or a reset of the game
// ends the wait too, so no wait outlives the run.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

// What the game thread asks the map window to show; the shell maps each to its window message.
enum class KRVCDisplayRequest { Bomb, Explosion, DoubleExplosion, MegaBomb, DamageNumbers, TroopFlash, RedrawHex };

// One entry of the damage-number record of a fight (two entries, 12 bytes each).
struct KRVCDamageNumber {
  std::uint8_t shown = 0;
  std::uint8_t pad = 0;
  std::int16_t col = 0;
  std::int16_t row = 0;
  std::int16_t before = 0;
  std::int16_t after = 0;
  std::int8_t orderKey = 0;
  std::uint8_t pad2 = 0;
};
static_assert(sizeof(KRVCDamageNumber) == 12);

// Each request has a number of its own, which its message carries back with the answer: an answer
// ends only the wait of the request that asked for it, and a message whose request is no longer
// waited for (given up by a stop) is not shown at all.
class KRVCDisplayHandshake {
 public:
  // Arms the done signal for a new request before it is posted and gives its number (never 0). The
  // damage numbers of a fight are kept here, for the window to draw from, until the next request:
  // the caller's record ends with its wait, which a stop may end before the window gets to it.
  std::uint32_t arm(const KRVCDamageNumber* record = nullptr);
  // Waits until done; false when the wait was ended by a stop instead.
  bool wait();
  // The map window's answer to request `ticket`; nothing unless that request is the one waiting.
  void signalDone(std::uint32_t ticket);
  // Whether request `ticket` is still waited for and not yet answered.
  bool isAwaited(std::uint32_t ticket) const;
  // The damage numbers of request `ticket`, while it is waited for.
  bool copyDamageNumbers(std::uint32_t ticket, KRVCDamageNumber (&out)[2]) const;
  // A stop or quit: the current and every later wait return at once, until the next game opens
  // the hand-off again (a game thread still running its fight must not wait on a window that is
  // being torn down).
  void cancel();
  void reopen();

 private:
  bool isAwaitedLocked(std::uint32_t ticket) const { return ticket != 0 && ticket == m_ticket && m_armed && !m_done && !m_closed; }

  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_armed = false;
  bool m_closed = false;
  bool m_done = false;
  std::uint32_t m_ticket = 0;      // the number of the last request armed
  bool m_hasRecord = false;        // that request carries damage numbers
  KRVCDamageNumber m_record[2]{};
};
