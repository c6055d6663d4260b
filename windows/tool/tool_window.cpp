/*
 * Builds a fixed 136 by 176 palette of fourteen buttons and turns a press into a request to the
 * main window or, for the last two buttons, into orders for the local side's troops. kButtons ties
 * place, id and request together: createWindow makes the buttons from it and onCommand looks a
 * press up in it. onCommand sets no latch; latched and enabled states are read back from the world
 * and the window context, once in refreshAll and later as WM_TOOL_* messages arrive. The static
 * troop methods need no palette, and the troop list window calls them too.
 */
#include "windows/tool/tool_window.h"

#include <algorithm>
#include <optional>

#include "framework/control/skin/skin_button.h"
#include "framework/gdi/dc.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/window_manager.h"
#include "windows/common/moving_rect.h"
#include "windows/common/floating_windows.h"
#include "windows/common/picture_window.h"
#include "windows/common/shadow_shape.h"
#include "windows/common/window_context.h"
#include "world/model/game.h"

namespace {

// The index goes to the skin button, while the id is the control id that GetDlgItem and onCommand
// use. The two run in different orders, so neither can be worked out from the other.
struct ToolButton {
  int index;
  int id;
  int x, y;
  std::optional<KRVCMainRequest> request;  // none: the button acts in the tool window itself
};

// kWide and kZoom send the same toggle. That works because refreshZoomPair disables the button of
// the view in force, so the one that can be pressed leads to the other view.
constexpr ToolButton kButtons[] = {
    {0, KRVCToolWindow::kNextTroop, 8, 8, KRVCMainRequest::NextTroop},
    {1, KRVCToolWindow::kNextBuilding, 64, 8, KRVCMainRequest::NextBuilding},
    {2, KRVCToolWindow::kWide, 8, 32, KRVCMainRequest::ToggleWideView},
    {3, KRVCToolWindow::kZoom, 64, 32, KRVCMainRequest::ToggleWideView},
    {4, KRVCToolWindow::kHexFrame, 8, 52, KRVCMainRequest::ToggleHexFrame},
    {5, KRVCToolWindow::kLabels, 64, 52, KRVCMainRequest::ToggleLabels},
    {6, KRVCToolWindow::kWeaponList, 8, 76, KRVCMainRequest::ToggleWeaponList},
    {7, KRVCToolWindow::kLandInfo, 64, 76, KRVCMainRequest::ToggleLandInfo},
    {8, KRVCToolWindow::kTroopList, 8, 96, KRVCMainRequest::ToggleTroopList},
    {9, KRVCToolWindow::kCountryInfo, 64, 96, KRVCMainRequest::ToggleCountryInfo},
    {10, KRVCToolWindow::kHistory, 8, 116, KRVCMainRequest::ToggleHistory},
    {11, KRVCToolWindow::kRuleInfo, 64, 116, KRVCMainRequest::ToggleRuleInfo},
    {12, KRVCToolWindow::kAllManual, 8, 140, std::nullopt},
    {13, KRVCToolWindow::kAllAutomatic, 64, 140, std::nullopt},
};

// Gives null for an id outside the table, which onCommand takes as a command that is not its own.
const ToolButton* findButton(UINT id) {
  for (const ToolButton& b : kButtons)
    if (b.id == static_cast<int>(id)) return &b;
  return nullptr;
}

constexpr int kButtonSound = 13;

}  // namespace

// The picture is loaded before createWindow runs, because UpdateWindow at its end paints the
// window at once.
KRVCToolWindow::KRVCToolWindow(qkCWindow* mainWindow, KRVCGame& world)
    : qkCWindow(kClassName, mainWindow, 0), m_world(world), m_pBackground(loadWindowPicture("tool_bg.bmp")) {
  createWindow();
}

KRVCToolWindow::~KRVCToolWindow() = default;

void KRVCToolWindow::createWindow() {
  m_dwStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  m_pszWindowName = "ツール";
  // With no class brush Windows fills nothing itself; the WM_ERASEBKGND handler puts the picture
  // there.
  windowClass().hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  // The information panel fills the main window's left strip from top to bottom: over any of it
  // the palette would hide the mini-map, a button row or a status area, so it opens beside it.
  const int panel = KRVCGame::getPanelWidth();
  // The panel's width is both the fallback and the lower limit. With a panel 200 wide, a saved
  // left of 120 becomes 200 and a saved left of 500 stays.
  m_x = std::max(readPlacementValue(kClassName, "WindowPosLeft", panel), panel);
  m_y = readPlacementValue(kClassName, "WindowPosTop", 0);
  m_nWidth = 136;
  m_nHeight = 176;
  if (!create()) return;
  moveInWorkArea(m_x, m_y, 136, 176, FALSE, 1);
  // The pointers are not kept: later code finds a button through its id and qkCWindow::fromHandle.
  for (const ToolButton& b : kButtons) new qkCSkinToolBtn(this, b.index, static_cast<UINT>(b.id), b.x, b.y);
  // Has to follow the loop above, since it looks the buttons up by id, and comes before ShowWindow
  // so that the palette first appears with the right states.
  refreshAll();
  setShadowedShape(m_hWnd, 136, 176);
  ShowWindow(m_hWnd, SW_SHOW);
  SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  UpdateWindow(m_hWnd);
}

// Does nothing when the id has no skin button behind it, as the cast then gives null. UpdateWindow
// repaints the button now instead of when the queue runs empty.
void KRVCToolWindow::setLatched(int id, bool latched) {
  HWND item = GetDlgItem(m_hWnd, id);
  if (auto* button = dynamic_cast<qkCSkinButton*>(qkCWindow::fromHandle(item))) {
    button->m_bLatched = latched ? 1 : 0;
    InvalidateRect(item, nullptr, FALSE);
    UpdateWindow(item);
  }
}

// At zoom 0 kZoom is latched and disabled and kWide can be pressed; at another zoom it is the
// reverse.
void KRVCToolWindow::refreshZoomPair() {
  // Zoom 0 draws the large hexes; any other value is the wide view.
  const bool wide = m_world.getZoom() != 0;
  setLatched(kWide, wide);
  EnableWindow(GetDlgItem(m_hWnd, kWide), wide ? FALSE : TRUE);
  setLatched(kZoom, !wide);
  EnableWindow(GetDlgItem(m_hWnd, kZoom), wide ? TRUE : FALSE);
}

void KRVCToolWindow::refreshSideButtons() {
  const BOOL local = m_world.getLocalCountry() >= 0 ? TRUE : FALSE;
  for (int id : {kAllAutomatic, kAllManual, kNextTroop, kNextBuilding, kTroopList}) EnableWindow(GetDlgItem(m_hWnd, id), local);
  // A button whose window this program cannot make stays disabled rather than doing nothing.
  KRVCWindowContext& context = getWindowContext();
  const std::pair<int, KRVCGameChild> windows[] = {{kWeaponList, KRVCChildWeaponList}, {kLandInfo, KRVCChildLandInfo},
                                                   {kTroopList, KRVCChildTroopList},   {kCountryInfo, KRVCChildCountryInfo},
                                                   {kHistory, KRVCChildHistory},       {kRuleInfo, KRVCChildRuleInfo}};
  // This pass only disables, and it must come after the one for the local side: kTroopList is in
  // both, and the other order would enable it again without a window to open.
  for (auto [id, kind] : windows)
    if (!context.hasGameChild(kind)) EnableWindow(GetDlgItem(m_hWnd, id), FALSE);
}

void KRVCToolWindow::refreshAll() {
  KRVCWindowContext& context = getWindowContext();
  refreshZoomPair();
  setLatched(kHexFrame, m_world.getViewSwitch(KRVCGame::ViewHexFrame) == 1);
  // One button stands for two settings, so it is latched when either of them is on. The
  // WM_TOOL_REFRESH_LABELS handler repeats this test and has to change with it.
  setLatched(kLabels, m_world.environment().MapOnLabel != 0 || m_world.environment().MapOnWinLabel != 0);
  setLatched(kWeaponList, context.isGameChildOpen(KRVCChildWeaponList));
  setLatched(kLandInfo, context.isGameChildOpen(KRVCChildLandInfo));
  setLatched(kTroopList, context.isGameChildOpen(KRVCChildTroopList));
  setLatched(kCountryInfo, context.isGameChildOpen(KRVCChildCountryInfo));
  setLatched(kHistory, context.isGameChildOpen(KRVCChildHistory));
  setLatched(kRuleInfo, context.isGameChildOpen(KRVCChildRuleInfo));
  refreshSideButtons();
}

// The settings travel as orders, as every change a player makes: each machine applies them at the
// same minute, and the host's saved game keeps them.
void KRVCToolWindow::holdAllTroops(KRVCGame& world) {
  const int side = world.getLocalCountry();
  if (side < 0 || side >= KRVCGame::kCountries) return;
  // Slots are reused by index, so the loop covers the whole count and skips those not in use.
  for (int i = 0; i < world.getTroopCount(side); ++i)
    if (world.getTroop(side, i).m_inUse) holdTroop(world, side, i);
  // Asked for once after the loop, not once per troop.
  getWindowContext().refreshTroopList();
}

void KRVCToolWindow::releaseAllTroops(KRVCGame& world) {
  const int side = world.getLocalCountry();
  if (side < 0 || side >= KRVCGame::kCountries) return;
  for (int i = 0; i < world.getTroopCount(side); ++i)
    if (world.getTroop(side, i).m_inUse) releaseTroop(world, side, i);
  getWindowContext().refreshTroopList();
}

// The troop is not changed here; the command carries the setting. The troop list window calls this
// for a click on a single row.
void KRVCToolWindow::holdTroop(KRVCGame& world, int side, int troop) {
  world.issueTroopCommand(side, troop, makeTroopControlOrder(KRVCControlManual, -1));
}

void KRVCToolWindow::releaseTroop(KRVCGame& world, int side, int troop) {
  // Applied, the setting also drops a player's order to wait or intercept, so the computer moves it.
  world.issueTroopCommand(side, troop, makeTroopControlOrder(KRVCControlAutomatic, -1));
}

int KRVCToolWindow::onCommand(qkCMessage& msg, UINT id, UINT code) {
  const ToolButton* button = findButton(id);
  if (button == nullptr) return 0;
  // The two control buttons return before the sound is played and before a request is looked up.
  if (id == kAllManual) {
    holdAllTroops(m_world);
    return 1;
  }
  if (id == kAllAutomatic) {
    releaseAllTroops(m_world);
    return 1;
  }
  if (id == kNextTroop || id == kNextBuilding) {
    // Only a press the button drew since its last action counts.
    auto* tool = dynamic_cast<qkCSkinToolBtn*>(qkCWindow::fromHandle(GetDlgItem(m_hWnd, static_cast<int>(id))));
    if (tool == nullptr || tool->m_bPressedSeen == 0) return 1;
    // Clearing the mark uses the press up: two commands after one drawn press step to the next
    // troop or building once, and the second returns without a sound or a request.
    tool->m_bPressedSeen = 0;
  }
  if (m_world.environment().PlaySE == 1) getWindowContext().playSoundEffect(kButtonSound);
  if (button->request) getWindowContext().askMain(*button->request);
  return 1;
}

int KRVCToolWindow::onMessage(qkCMessage& msg) {
  KRVCWindowContext& context = getWindowContext();
  switch (msg.message) {
    case WM_DESTROY: savePlacement(kClassName); return 0;
    case WM_PAINT: paintPicture(m_hWnd, m_pBackground ? m_pBackground->getHandle() : nullptr); return 1;
    // The window does not destroy itself. The main window is asked to close it.
    case WM_CLOSE:
      getWindowContext().askMain(KRVCMainRequest::CloseTool);
      return 1;
    case WM_ERASEBKGND:
      erasePicture(m_hWnd, reinterpret_cast<HDC>(msg.wParam), m_pBackground ? m_pBackground->getHandle() : nullptr);
      // A result of 1 tells Windows that the background has been erased.
      msg.result = 1;
      return 1;
    // The window has no caption, so its whole own surface answers as one and can be dragged. The
    // buttons are child windows with their own hit test and still take clicks.
    case WM_NCHITTEST: msg.result = HTCAPTION; return 1;
    case WM_CTLCOLORBTN: msg.result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH)); return 1;
    // Windows moves the window to the rectangle behind lParam, so clamping it in place limits the
    // drag.
    case WM_MOVING: clampMovingRect(*reinterpret_cast<RECT*>(msg.lParam)); return 0;
    // Despite its general name this message renews only the zoom pair. The other states have
    // messages of their own, below.
    case WM_TOOL_REFRESH: refreshZoomPair(); return 1;
    case WM_TOOL_REFRESH_WEAPON_LIST: setLatched(kWeaponList, context.isGameChildOpen(KRVCChildWeaponList)); return 1;
    case WM_TOOL_REFRESH_LAND_INFO: setLatched(kLandInfo, context.isGameChildOpen(KRVCChildLandInfo)); return 1;
    case WM_TOOL_REFRESH_COUNTRY_INFO: setLatched(kCountryInfo, context.isGameChildOpen(KRVCChildCountryInfo)); return 1;
    case WM_TOOL_REFRESH_TROOP_LIST: setLatched(kTroopList, context.isGameChildOpen(KRVCChildTroopList)); return 1;
    case WM_TOOL_REFRESH_RULE_INFO: setLatched(kRuleInfo, context.isGameChildOpen(KRVCChildRuleInfo)); return 1;
    case WM_TOOL_REFRESH_LABELS:
      setLatched(kLabels, m_world.environment().MapOnLabel != 0 || m_world.environment().MapOnWinLabel != 0);
      return 1;
    case WM_TOOL_REFRESH_HEX_FRAME: setLatched(kHexFrame, m_world.getViewSwitch(KRVCGame::ViewHexFrame) == 1); return 1;
    case WM_TOOL_REFRESH_SIDE_BUTTONS: refreshSideButtons(); return 1;
    case WM_TOOL_REFRESH_HISTORY: setLatched(kHistory, context.isGameChildOpen(KRVCChildHistory)); return 1;
  }
  return qkCWindow::onMessage(msg);
}
