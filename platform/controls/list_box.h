// What the combo box needs of the list box beyond its messages.
#pragma once

#include "platform/core/win_types.h"

namespace platform::controls::detail {
// The list takes no focus of its own, shows its caret item as the one under the pointer, and sends
// its notifications and item drawing to the combo box.
void makeComboList(HWND list, HWND combo);
}  // namespace platform::controls::detail
