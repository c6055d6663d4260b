/*
 * Works out the wait from the times of the last look and last change, and passes change signals on
 * to one listener held in an atomic pointer.
 */
#include "platform/backend/desktop_watch.h"

#include <atomic>

#include "platform/core/message_queue.h"

namespace platform::backend {

namespace {
std::atomic<DesktopChangeListener> g_listener{nullptr};
}  // namespace

std::uint32_t waitBeforeLook(std::uint32_t now, std::uint32_t lastLook, std::uint32_t lastChange, bool changeSignalled) {
  // Unsigned subtraction survives the clock's wrap: now 5 and lastChange 0xFFFFFFFB give 10.
  const bool moving = now - lastChange < kStillAfterMs;
  const std::uint32_t period = moving || changeSignalled ? kFrameMs : kIdleLookMs;
  const std::uint32_t since = now - lastLook;
  return since >= period ? 0 : period - since;
}

void setDesktopChangeListener(DesktopChangeListener listener) {
  g_listener.store(listener);
  // A thread that has handled its messages may have changed what the desktop shows.
  setMessageWaitObserver(listener ? &desktopMayHaveChanged : nullptr);
}

void desktopMayHaveChanged() {
  // Loaded once, so clearing the listener meanwhile cannot lead to a null call.
  if (DesktopChangeListener listener = g_listener.load()) listener();
}

}  // namespace platform::backend
