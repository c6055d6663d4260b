/*
 * Creates the weapon panel's buttons at fixed positions and switches its movement table between
 * normal and fast. The buttons must be created first, since the switch finds them by id.
 */
#include "windows/weapons/weapon_panel.h"

#include "framework/control/skin/skin_button.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "platform/ui/dialog.h"
#include "windows/common/picture_window.h"
#include "windows/weapons/weapon_drawing.h"

// Changes the canvas but does not repaint the window; the caller must invalidate the area. The
// latches are updated even when there is no canvas.
void showMoveMode(HWND window, int normalButtonId, int fastButtonId, KRVCCanvas& canvas, const RECT& area, int pack,
                  int weapon, bool highSpeed) {
  for (int id : {normalButtonId, fastButtonId}) {
    if (auto* button = dynamic_cast<qkCSkinButton*>(qkCWindow::fromHandle(GetDlgItem(window, id)))) {
      // True for the fast button in fast mode and for the normal button otherwise, so exactly one
      // is latched.
      button->m_bLatched = (id == fastButtonId) == highSpeed ? 1 : 0;
      InvalidateRect(button->getHandle(), nullptr, FALSE);
    }
  }
  if (!canvas.exists()) return;
  canvas.restore(&area);
  KRVCCanvas::Painter painter(canvas);
  makeWeaponDrawing().drawMoveTable(painter.dc(), pack, weapon, highSpeed);
}

void createWeaponPanelButtons(qkCWindow* window) {
  new qkCSkinPanelBtn72x24(window, 0, KRVCPanelPrevious, 480, 8);
  new qkCSkinPanelBtn72x24(window, 1, KRVCPanelNext, 560, 8);
  new qkCSkinPanelBtn72x24(window, 2, KRVCPanelClose, 640, 8);
  new qkCSkinPanelBtn56x24(window, 0, KRVCPanelBaseForm, 376, 56);
  auto* normal = new qkCSkinPanelBtn48x22(window, 0, KRVCPanelNormalMove, 296, 386);
  new qkCSkinPanelBtn48x22(window, 1, KRVCPanelFastMove, 344, 386);
  normal->m_bLatched = 1;
  // Ids and positions both follow the pack number: pack 1 sits at x = 516.
  for (int p = 0; p < KRVC_PACK_COUNT; ++p) new qkCSkinPanelBtn48x16(window, p, KRVCPanelPack0 + p, 460 + 56 * p, 456);
}
