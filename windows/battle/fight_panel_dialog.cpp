/*
 * Paints and drags the fight windows for their subclasses and ends them with a result.
 */
#include "windows/battle/fight_panel_dialog.h"

#include "windows/common/moving_rect.h"
#include "windows/common/window_templates.h"

KRVCFightPanelDialog::KRVCFightPanelDialog(qkCWindow* owner, const char* picture)
    : qkCModalDialog(KRVC_DLG_FIGHT_PANEL, owner, nullptr), m_pParent(owner), m_canvas(picture), m_background(picture) {}

void KRVCFightPanelDialog::closeWithResult(int result) {
  // Set first, since destroy() ends the dialog.
  setResult(result);
  destroy();
}

bool KRVCFightPanelDialog::answerPaintAndDrag(qkCMessage& msg) {
  if (answerPicturePaint(m_hWnd, msg, m_canvas.handle())) return true;
  if (msg.message != WM_MOVING) return false;
  // A dragged window stays within reach.
  clampMovingRect(*reinterpret_cast<RECT*>(msg.lParam));
  // For WM_MOVING a nonzero result tells Windows the rectangle was processed.
  msg.result = 1;
  return true;
}
