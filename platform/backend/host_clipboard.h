// The host's clipboard: text, shared with other programs when a real window system runs (the SDL
// backend) and kept in memory otherwise, and the pictures other programs put there, which only a
// real window system has. Text is CP932, as everywhere in the program.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::backend {

void setHostClipboardText(const std::string& cp932Text);
// Nothing when the clipboard holds no text.
std::optional<std::string> hostClipboardText();

// A picture from the host's clipboard.
struct HostPicture {
  std::vector<std::uint8_t> dib;  // a packed DIB (header, then rows); empty when there is none
  std::string refusal;            // CP932: why a picture the clipboard offered cannot be taken
};
// Whether another program's picture is on the host's clipboard (never without a window system).
bool hostClipboardHasPicture();
// That picture; empty, with no refusal, when there is none.
HostPicture hostClipboardPicture();

// The SDL backend installs its way to the host's clipboard; null functions go back to memory (for
// text) or to no pictures.
struct HostClipboard {
  std::function<void(const std::string& utf8)> set;
  std::function<std::optional<std::string>()> get;  // UTF-8
  std::function<bool()> hasPicture;
  std::function<HostPicture()> picture;
};
void installHostClipboard(HostClipboard clipboard);

}  // namespace platform::backend
