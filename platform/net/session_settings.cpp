/*
 * Keeps one process-wide settings object behind a mutex; readers get a copy, which later changes
 * do not reach.
 */
#include "platform/net/session_settings.h"

#include <mutex>

namespace platform::net {

namespace {
std::mutex g_lock;
SessionSettings g_settings;
}  // namespace

SessionSettings sessionSettings() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_settings;
}

void setSessionSettings(const SessionSettings& settings) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_settings = settings;
}

}  // namespace platform::net
