/*
 * Changes the mode buttons and the movement table in one call, so that the latched button and the
 * figures on the canvas agree.
 */
#include "windows/weapons/move_mode.h"

#include "framework/control/skin/skin_button.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "platform/ui/dialog.h"
#include "windows/common/picture_window.h"
#include "windows/weapons/weapon_drawing.h"

void showMoveMode(HWND window, int normalButtonId, int fastButtonId, KRVCCanvas& canvas, const RECT& area, int pack,
                  int weapon, bool highSpeed) {
  for (int id : {normalButtonId, fastButtonId}) {
    if (auto* button = dynamic_cast<qkCSkinButton*>(qkCWindow::fromHandle(GetDlgItem(window, id)))) {
      // Exactly one of two different ids passes: the fast button when highSpeed is true, the
      // normal one when it is false.
      button->m_bLatched = (id == fastButtonId) == highSpeed ? 1 : 0;
      InvalidateRect(button->getHandle(), nullptr, FALSE);
    }
  }
  if (!canvas.exists()) return;
  // The background goes back first, so the new figures are not drawn over the other mode's.
  canvas.restore(&area);
  KRVCCanvas::Painter painter(canvas);
  makeWeaponDrawing().drawMoveTable(painter.dc(), pack, weapon, highSpeed);
}
