/*
 * Plays back the result of a fight from a record built out of the world when the dialog is
 * constructed. The units are first drawn as they stood before the fight; then a timer crosses out
 * the losses of both sides step by step, while another blinks the critical hit badges. Once the
 * losses are through, a last timer closes the window. The drawing goes to the canvas, and the
 * changed cells are then invalidated to bring it to the screen.
 */
#include "windows/battle/easy_battle_dialog.h"

#include "framework/control/skin/skin_button.h"
#include "platform/core/paint.h"
#include "platform/core/timer.h"
#include "platform/ui/window_manager.h"
#include "windows/battle/fight_panels.h"
#include "windows/common/text_cells.h"
#include "windows/common/window_templates.h"
#include "world/model/game.h"
#include "windows/common/picture_window.h"

namespace {
constexpr int kWidth = 600;
constexpr int kHeight = 264;
constexpr UINT kCloseDelay = 2500;
constexpr UINT kLossPeriod = 200;
constexpr UINT kBlinkPeriod = 100;
}  // namespace

KRVCEasyBattleDialog::KRVCEasyBattleDialog(qkCWindow* owner, const KRVCGame& game)
    : KRVCFightPanelDialog(owner, "panel_fig2.bmp"), m_game(game), m_record(KRVCCombatRecord::fromWorld(game)) {}

KRVCEasyBattleDialog::~KRVCEasyBattleDialog() = default;

// Visibility follows the viewer mask of the game status, not the country of either troop.
bool KRVCEasyBattleDialog::isVisible(int side) const {
  const KRVCCombatant& e = m_record.entries[side];
  return e.list >= 0 && m_game.isTroopVisibleToMask(m_game.getGameStatus().m_viewerMask, e.list, e.troop);
}

int KRVCEasyBattleDialog::getLosses(int side) const {
  const KRVCCombatant& e = m_record.entries[side];
  if (e.list < 0) return 0;
  return m_record.getCompareUnitsBefore(m_game, side) - m_record.getCompareUnitsAfter(m_game, side);
}

int KRVCEasyBattleDialog::onInitDialog() {
  placeClientCentred(m_hWnd, kWidth, kHeight, m_pParent ? m_pParent->getHandle() : nullptr);
  drawAll();
  new qkCSkinPanelBtn80x24(this, 0, kClose, 420, 234);
  settleDialogPlacement(*this, "SkirmexEasy");
  // Without losses the closing delay starts at once; otherwise lossStep starts it after the last
  // cross.
  if (getLosses(0) == 0 && getLosses(1) == 0)
    SetTimer(m_hWnd, kCloseTimer, kCloseDelay, nullptr);
  else
    SetTimer(m_hWnd, kLossTimer, kLossPeriod, nullptr);
  SetTimer(m_hWnd, kBlinkTimer, kBlinkPeriod, nullptr);
  return 1;
}

void KRVCEasyBattleDialog::drawAll() {
  if (!m_canvas.exists()) return;
  KRVCCanvas::Painter painter(m_canvas);
  HDC dc = painter.dc();
  for (int i = 0; i < 2; ++i) {
    const KRVCCombatant& e = m_record.entries[i];
    const bool visible = isVisible(i);
    drawFightHeader(dc, m_game, m_record, i, visible);
    if (!visible) continue;
    // No losses are passed here, since lossStep adds the crosses later.
    drawUnitRow(dc, m_game, m_record, i, m_record.getCompareUnitsBefore(m_game, i), 0);
    for (int j = 0; j < KRVCTroop::kSlotCount; ++j) {
      drawSlotRow(dc, m_game, m_record, i, j, j == e.slot);
      if (j == e.slot && m_game.getTables().hasArmament(e.weapon, j)) drawSlotMarker(dc, i, j, true);
    }
  }
}

// Crosses out one unit per side and tick. With losses of 3 and 1, step 0 marks both sides, steps 1
// and 2 only the first, and at step 3 the closing delay begins. Losses of a hidden side still take
// up steps, though nothing is drawn for them.
void KRVCEasyBattleDialog::lossStep() {
  if (m_dropStep >= getLosses(0) && m_dropStep >= getLosses(1)) {
    // If this timer kept running, each tick would restart the 2500 ms delay after 200 ms, and the
    // window would never close by itself.
    KillTimer(m_hWnd, kLossTimer);
    SetTimer(m_hWnd, kCloseTimer, kCloseDelay, nullptr);
    return;
  }
  if (m_canvas.exists()) {
    KRVCCanvas::Painter painter(m_canvas);
    for (int side = 0; side < 2; ++side) {
      if (m_dropStep >= getLosses(side) || !isVisible(side)) continue;
      const int x = fightColumn(side) + 12 + 20 * m_dropStep;
      drawLossCross(painter.dc(), x, 72);
      const RECT cell{x, 72, x + 16, 88};
      InvalidateRect(m_hWnd, &cell, FALSE);
    }
  }
  UpdateWindow(m_hWnd);
  ++m_dropStep;
}

void KRVCEasyBattleDialog::blink() {
  ++m_blinkCount;
  if (!m_canvas.exists()) return;
  for (int side = 0; side < 2; ++side) {
    if (m_game.getCriticalHit(side) != 1) continue;
    const int x = side == 0 ? 212 : 512;
    {
      KRVCCanvas::Painter painter(m_canvas);
      // Odd ticks draw the badge, even ticks put the background back in its place.
      if (m_blinkCount % 2 == 1)
        getWindowContext().panelSheet().copyPiece(painter.dc(), 352, 56, 76, 16, x, 72);
      else
        copyPiece(painter.dc(), m_background.handle(), x, 72, 76, 16, x, 72);
    }
    const RECT badge{x, 72, x + 76, 88};
    InvalidateRect(m_hWnd, &badge, FALSE);
  }
  UpdateWindow(m_hWnd);
}

int KRVCEasyBattleDialog::onCommand(qkCMessage& msg, UINT id, UINT code) {
  switch (id) {
    case kClose:
    case IDOK: closeWithResult(1); return 1;
    // Escape is answered here without closing the window.
    case IDCANCEL: return 1;
  }
  return 0;
}

int KRVCEasyBattleDialog::onMessage(qkCMessage& msg) {
  if (answerPaintAndDrag(msg)) return 1;
  switch (msg.message) {
    case WM_TIMER:
      switch (msg.wParam) {
        case kCloseTimer:
          // Windows timers repeat, so this one is stopped before the dialog closes.
          KillTimer(m_hWnd, kCloseTimer);
          closeWithResult(1);
          return 1;
        case kLossTimer: lossStep(); return 1;
        case kBlinkTimer: blink(); return 1;
      }
      break;
    case WM_CLOSE:
    case WM_RBUTTONDOWN: closeWithResult(0); return 1;
    case WM_DESTROY:
      // The window can be closed at any stage, so all three timers are stopped, whichever of them
      // are running.
      KillTimer(m_hWnd, kCloseTimer);
      KillTimer(m_hWnd, kLossTimer);
      KillTimer(m_hWnd, kBlinkTimer);
      savePlacement("SkirmexEasy");
      return 0;
  }
  return qkCModalDialog::onMessage(msg);
}
