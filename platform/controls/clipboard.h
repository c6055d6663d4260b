// The clipboard of the program's text: what edits copy and paste (CP932). The backend may mirror it
// to the host's clipboard.
#pragma once

#include <optional>
#include <string>

namespace platform::controls {

void setClipboardText(const std::string& cp932Text);
// Nothing when the clipboard holds no text.
std::optional<std::string> clipboardText();
void clearClipboard();

}  // namespace platform::controls
