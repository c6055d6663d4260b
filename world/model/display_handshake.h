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

class KRVCDisplayHandshake {
 public:
  // Arms the done signal before the request is posted.
  void arm();
  // Waits until done; false when the wait was ended by a stop instead.
  bool wait();
  // The map window's answer; nothing when nobody waits.
  void signalDone();
  // A stop or quit: the current and every later wait return at once, until the next game opens
  // the hand-off again (a game thread still running its fight must not wait on a window that is
  // being torn down).
  void cancel();
  void reopen();

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_armed = false;
  bool m_closed = false;
  bool m_done = false;
};
