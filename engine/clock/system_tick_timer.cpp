// The tick pace on the platform's multimedia timer: one one-shot timer per tick.
#include "engine/clock/engine_ports.h"
#include "framework/base/thread.h"
#include "platform/core/kernel.h"
#include "platform/core/timer.h"

namespace {
class SystemTickTimer : public KRVCTickTimer {
 public:
  std::uint32_t now() override { return timeGetTime(); }

  void waitTimer(std::uint32_t delay) override {
    const MMRESULT id = timeSetEvent(delay, delay, &SystemTickTimer::fired, reinterpret_cast<DWORD_PTR>(&m_expired), TIME_ONESHOT);
    // A timer that cannot be made leaves the wait to the cancel of the ending thread.
    m_expired.wait(INFINITE);
    m_expired.reset();
    if (id != 0) timeKillEvent(id);
  }

  void sleep(std::uint32_t milliseconds) override { Sleep(milliseconds); }
  void cancel() override { m_expired.set(); }

 private:
  static void fired(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) { reinterpret_cast<qkCEvent*>(user)->set(); }
  qkCEvent m_expired{0, false};
};
}  // namespace

std::unique_ptr<KRVCTickTimer> makeSystemTickTimer() { return std::make_unique<SystemTickTimer>(); }
