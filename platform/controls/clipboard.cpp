/*
 * Keeps the clipboard text as one optional string, with a mutex that each function holds while it
 * sets, copies or clears it.
 */
#include "platform/controls/clipboard.h"

#include <mutex>

namespace platform::controls {
namespace {
std::mutex g_lock;
std::optional<std::string> g_text;
}  // namespace

void setClipboardText(const std::string& cp932Text) {
  std::lock_guard guard(g_lock);
  g_text = cp932Text;
}

std::optional<std::string> clipboardText() {
  std::lock_guard guard(g_lock);
  return g_text;
}

void clearClipboard() {
  std::lock_guard guard(g_lock);
  g_text.reset();
}

}  // namespace platform::controls
