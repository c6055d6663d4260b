// What the dialog manager's files share: the state each dialog window keeps.
#pragma once

#include "platform/gfx/gdi.h"
#include "platform/ui/dialog.h"
#include "platform/ui/modal_loop.h"

namespace platform::ui::detail {

// The end of a modal run, kept by DialogBoxParamA so that it outlives the window.
struct ModalRun {
  bool ended = false;
  INT_PTR result = 0;
  ModalLoop* loop = nullptr;
};

struct DialogState {
  HFONT font = nullptr;
  bool ownsFont = false;
  int baseX = 0;  // pixels per 4 horizontal dialog units
  int baseY = 0;  // pixels per 8 vertical dialog units
  WORD defaultId = 0;
  HWND savedFocus = nullptr;
  ModalRun* modal = nullptr;
  DLGPROC procedure = nullptr;  // until the window value takes it over
};

// The state of a dialog window; null for other windows.
DialogState* dialogStateOf(HWND dialog);
// Makes the focus go to a control, as Tab and WM_NEXTDLGCTL do.
void focusControl(HWND dialog, HWND control);

}  // namespace platform::ui::detail
