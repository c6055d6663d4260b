#include "platform/backend/host_clipboard.h"

#include <mutex>

#include "platform/core/cp932.h"

namespace platform::backend {

namespace {

std::mutex g_lock;
HostClipboard g_host;
std::optional<std::string> g_memory;

}  // namespace

void installHostClipboard(HostClipboard clipboard) {
  std::lock_guard guard(g_lock);
  g_host = std::move(clipboard);
}

void setHostClipboardText(const std::string& cp932Text) {
  std::function<void(const std::string&)> set;
  {
    std::lock_guard guard(g_lock);
    g_memory = cp932Text;
    set = g_host.set;
  }
  if (set) set(cp932::toUtf8(cp932Text));
}

std::optional<std::string> hostClipboardText() {
  std::function<std::optional<std::string>()> get;
  {
    std::lock_guard guard(g_lock);
    if (!g_host.get) return g_memory;
    get = g_host.get;
  }
  std::optional<std::string> utf8 = get();
  if (!utf8) return std::nullopt;
  // Text from other programs is outside input: what does not convert becomes '?'.
  return cp932::fromUtf8(*utf8);
}

bool hostClipboardHasPicture() {
  std::function<bool()> has;
  {
    std::lock_guard guard(g_lock);
    has = g_host.hasPicture;
  }
  // Asked outside the lock: the host may take a while to answer, and text goes on meanwhile.
  return has ? has() : false;
}

HostPicture hostClipboardPicture() {
  std::function<HostPicture()> picture;
  {
    std::lock_guard guard(g_lock);
    picture = g_host.picture;
  }
  return picture ? picture() : HostPicture();
}

}  // namespace platform::backend
