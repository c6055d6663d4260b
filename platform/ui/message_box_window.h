// The message box the layer draws: a captioned modal window with an icon, the text and a row of
// buttons, run in a nested loop on the calling thread.
#pragma once

#include <string>
#include <vector>

#include "platform/core/message_box.h"
#include "platform/core/win_types.h"

namespace platform::ui {

// Makes MessageBoxA show the drawn box (tests that install a recorder replace it again).
void installMessageBox();

// Shows the box and returns the chosen button's id; 0 when no box could be made.
int showMessageBoxWindow(HWND owner, const char* text, const char* caption, UINT type);

// The label of a button (the buttons of a type: platform::messageBoxButtons).
const char* messageBoxButtonLabel(int id);
// What Escape and the close box answer; 0 when the box must be answered with a button.
int messageBoxEscapeAnswer(UINT type);

// Answers an open box the way that does nothing without the player's word ("いいえ" where there is
// one, else what Escape answers); false when the window is no message box.
bool declineMessageBox(HWND window);

}  // namespace platform::ui
