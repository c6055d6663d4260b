// What the attack forecast and the battle-result windows share as windows: the fight panel's
// template, a place among the game's open dialogs, a canvas drawn over a background of the same
// picture, a drag kept within reach, and closing with a result.
#pragma once

#include "framework/dialog/dialog.h"
#include "windows/common/picture_window.h"
#include "windows/common/window_context.h"

class KRVCFightPanelDialog : public qkCModalDialog {
 protected:
  KRVCFightPanelDialog(qkCWindow* owner, const char* picture);

  void closeWithResult(int result);
  // WM_PAINT and WM_ERASEBKGND from the canvas, and WM_MOVING; true when the message was one of them.
  bool answerPaintAndDrag(qkCMessage& msg);

  qkCWindow* m_pParent;
  KRVCCanvas m_canvas;
  KRVCCanvas m_background;

 private:
  KRVCOpenDialogGuard m_counted;
};
