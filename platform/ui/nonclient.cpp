/*
 * Keeps one program-wide set of frame hooks under a lock and hands out copies, so callers run
 * hooks unlocked.
 */
#include "platform/ui/nonclient.h"

#include <mutex>

namespace platform::ui {
namespace {
std::mutex g_lock;
NonClientExtras g_extras;
}  // namespace

void setNonClientExtras(const NonClientExtras& extras) {
  std::lock_guard guard(g_lock);
  g_extras = extras;
}

NonClientExtras nonClientExtras() {
  std::lock_guard guard(g_lock);
  return g_extras;
}

}  // namespace platform::ui
