// The host's clipboard text, shared with other programs when a real window system runs (the SDL
// backend) and kept in memory otherwise. Text is CP932, as everywhere in the program.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform::backend {

void setHostClipboardText(const std::string& cp932Text);
// Nothing when the clipboard holds no text.
std::optional<std::string> hostClipboardText();

// The SDL backend installs its way to the host's clipboard; null functions go back to memory.
struct HostClipboard {
  std::function<void(const std::string& utf8)> set;
  std::function<std::optional<std::string>()> get;  // UTF-8
};
void installHostClipboard(HostClipboard clipboard);

}  // namespace platform::backend
