/*
 * Builds the editor's tool window and keeps its buttons, previews and texts in step with the
 * document and with the open child windows. Static tables tie control ids to document values,
 * child windows and messages, and creation, commands and refresh messages all read them. A click
 * changes the document or posts a request to the main window, then updates the buttons concerned.
 * Changes made elsewhere arrive as WM_ED_TOOL_* messages, whose handlers read the current state
 * again. Controls are reached by id, through m_buttons for skin buttons and GetDlgItem for the
 * texts and previews that are shown or hidden.
 */
#include "editor/windows/tools/first_placement.h"
#include "editor/windows/tools/tool_window.h"

#include <cstdio>

#include "editor/document/document.h"
#include "editor/document/messages.h"
#include "editor/windows/tools/editor_pictures.h"
#include "framework/base/ini_key.h"
#include "platform/core/paint.h"
#include "platform/win32.h"

namespace {

// Also the key under which the window's placement is saved and read back.
constexpr const char* kClassName = "KRVMEC_TOOLWINDOW_CNAME";

enum ButtonSize { Small = 16, Normal = 20, Large = 26 };

// One row of the button table. The column is handed to the skin button to pick its picture, and x
// and y are client coordinates.
struct ButtonSpec {
  UINT id;
  ButtonSize size;
  int column;
  int x, y;
  const char* tip;
};

// The ids here must match those in the tables below, which give the buttons their behaviour; this
// table alone only creates them.
const ButtonSpec kButtons[] = {
    {1014, Normal, 0, 3, 3, "地形配置ﾓｰﾄﾞ"},
    {1015, Normal, 1, 23, 3, "部隊配置ﾓｰﾄﾞ"},
    {1016, Normal, 3, 43, 3, "ﾗﾍﾞﾙ配置ﾓｰﾄﾞ"},
    {1008, Normal, 4, 103, 3, "ﾍｯｸｽ枠表示"},
    {1009, Normal, 5, 123, 3, "拡大表示"},
    {1010, Normal, 6, 143, 3, "広域表示"},
    {1052, Normal, 8, 163, 3, "部隊表示"},
    {1053, Normal, 7, 183, 3, "地形ﾗﾍﾞﾙ表示"},
    {1054, Normal, 29, 203, 3, "勝敗条件ﾗﾍﾞﾙ表示"},
    {1000, Normal, 9, 3, 33, "HQﾏｯﾌﾟ"},
    {1001, Normal, 10, 23, 33, "地形ﾊﾟﾚｯﾄ"},
    {1002, Normal, 11, 43, 33, "部隊ﾊﾟﾚｯﾄ"},
    {1003, Normal, 12, 63, 33, "建物数情報"},
    {1004, Normal, 13, 83, 33, "部隊表"},
    {1005, Normal, 14, 103, 33, "兵器一覧"},
    {1006, Normal, 15, 123, 33, "地形ﾗﾍﾞﾙ一覧"},
    {1007, Normal, 16, 143, 33, "地形情報"},
    {1011, Normal, 17, 163, 33, "地形移動表"},
    {1012, Normal, 31, 183, 33, "地形回避表"},
    {1013, Normal, 18, 203, 33, "輸送可能地形"},
    {1017, Large, 0, 3, 122, "ﾍﾟﾝ"},
    {1018, Large, 1, 29, 122, "線"},
    {1019, Large, 2, 55, 122, "箱塗り"},
    {1022, Large, 3, 81, 122, "塗りつぶし"},
    {1020, Large, 4, 107, 122, "ｺﾋﾟｰ"},
    {1021, Large, 5, 133, 122, "道路削除"},
    {1023, Large, 0, 163, 122, "部隊配置"},
    {1024, Large, 6, 189, 122, "部隊移動"},
    {1025, Large, 7, 215, 122, "部隊削除"},
    {1026, Normal, 19, 3, 154, "ｼﾝｸﾞﾙﾍｯｸｽ"},
    {1027, Normal, 20, 23, 154, "ﾒｶﾞﾍｯｸｽ"},
    {1035, Normal, 21, 100, 154, "下絵のみ表示"},
    {1036, Normal, 22, 120, 154, "マップのみ表示"},
    {1037, Normal, 23, 140, 154, "透かして表示"},
};

// The window toggle buttons: the child they show, its open and close messages.
struct WindowButton {
  UINT id;
  KRVMECChild child;
  UINT open, close;
};
const WindowButton kWindowButtons[] = {
    {1000, KRVMECChild::Hq, WM_ED_MAIN_OPEN_HQ, WM_ED_MAIN_CLOSE_HQ},
    {1001, KRVMECChild::LandPalette, WM_ED_MAIN_OPEN_LANDPALETTE, WM_ED_MAIN_CLOSE_LANDPALETTE},
    {1002, KRVMECChild::TroopPalette, WM_ED_MAIN_OPEN_TROOPPALETTE, WM_ED_MAIN_CLOSE_TROOPPALETTE},
    {1003, KRVMECChild::BuildCount, WM_ED_MAIN_OPEN_BUILDCNT, WM_ED_MAIN_CLOSE_BUILDCNT},
    {1004, KRVMECChild::TroopList, WM_ED_MAIN_OPEN_TROOPLIST, WM_ED_MAIN_CLOSE_TROOPLIST},
    {1005, KRVMECChild::WeaponList, WM_ED_MAIN_OPEN_WEAPONLIST, WM_ED_MAIN_CLOSE_WEAPONLIST},
    {1006, KRVMECChild::LabelList, WM_ED_MAIN_OPEN_LABELLIST, WM_ED_MAIN_CLOSE_LABELLIST},
    {1007, KRVMECChild::LandList, WM_ED_MAIN_OPEN_LANDLIST, WM_ED_MAIN_CLOSE_LANDLIST},
    {1011, KRVMECChild::LandMoveList, WM_ED_MAIN_OPEN_LANDMOVELIST, WM_ED_MAIN_CLOSE_LANDMOVELIST},
    {1012, KRVMECChild::AvoidList, WM_ED_MAIN_OPEN_AVOIDLIST, WM_ED_MAIN_CLOSE_AVOIDLIST},
    {1013, KRVMECChild::TransportList, WM_ED_MAIN_OPEN_TRANSPORTLIST, WM_ED_MAIN_CLOSE_TRANSPORTLIST},
};

// Also serves as the test for a window toggle button: null means that the id is some other
// control.
const WindowButton* findWindowButton(UINT id) {
  for (const WindowButton& b : kWindowButtons)
    if (b.id == id) return &b;
  return nullptr;
}

// Which state message shows which window button.
struct StateMessage {
  UINT message;
  UINT button;
};
// Each button named here must also be in kWindowButtons, because onMessage() uses the result of
// findWindowButton() without a null test.
const StateMessage kWindowStateMessages[] = {
    {WM_ED_TOOL_REFRESH_HQ, 1000},           {WM_ED_TOOL_REFRESH_LANDLIST, 1007},
    {WM_ED_TOOL_REFRESH_BUILDCNT, 1003},     {WM_ED_TOOL_REFRESH_LANDMOVELIST, 1011},
    {WM_ED_TOOL_REFRESH_AVOIDLIST, 1012},    {WM_ED_TOOL_REFRESH_LANDPALETTE, 1001},
    {WM_ED_TOOL_REFRESH_TROOPPALETTE, 1002}, {WM_ED_TOOL_REFRESH_WEAPONLIST, 1005},
    {WM_ED_TOOL_REFRESH_TROOPLIST, 1004},    {WM_ED_TOOL_REFRESH_TRANSPORTLIST, 1013},
    {WM_ED_TOOL_REFRESH_LABELLIST, 1006},
};

// View switch buttons and the index of their flag in the document's view flags.
struct ViewButton {
  UINT id;
  int flag;
  UINT message;
};
// These four flags are plain on/off switches. The zoom flag is left out because two buttons share
// it, one for each value.
const ViewButton kViewButtons[] = {
    {1008, 1, WM_ED_TOOL_REFRESH_HEXFRAME},
    {1052, 2, WM_ED_TOOL_REFRESH_TROOPVIEW},
    {1053, 3, WM_ED_TOOL_REFRESH_LANDLABELVIEW},
    {1054, 4, WM_ED_TOOL_REFRESH_WINLABELVIEW},
};
constexpr int kZoomFlag = 0;

// Screen order of the terrain-tool buttons and the tool each stands for.
const std::pair<UINT, int> kTerrainToolButtons[] = {{1017, 0}, {1018, 1}, {1019, 2}, {1022, 5}, {1020, 3}, {1021, 4}};
// In this table and the three after it, the position is the document value: the button at index 1
// stands for troop tool, edit mode, pen size or draw mode 1. Reordering a table changes what its
// buttons do.
const UINT kTroopToolButtons[] = {1023, 1024, 1025};
const UINT kModeButtons[] = {1014, 1015, 1016};
const UINT kPenButtons[] = {1026, 1027};
const UINT kDrawModeButtons[] = {1035, 1036, 1037};


}  // namespace

KRVMECToolWindow::KRVMECToolWindow(KRVMECDocument& document, KRVMECToolHost& host)
    : qkCWindow(kClassName, qkCWindow::fromHandle(host.getMainHandle()), 0), m_document(document), m_host(host) {
  createAndShow();
}

// Reads the state a button must start with from the document or the host, so that a tool window
// opened late shows the choices already made. An id without a state starts released.
bool KRVMECToolWindow::initialLatch(UINT id) const {
  for (int i = 0; i < 3; ++i)
    if (id == kModeButtons[i]) return m_document.getEditMode() == i;
  if (const WindowButton* b = findWindowButton(id)) return m_host.isChildOpen(b->child);
  for (const ViewButton& v : kViewButtons)
    if (id == v.id) return m_document.viewFlags[v.flag] == 1;
  if (id == 1009) return m_document.viewFlags[kZoomFlag] == 0;
  if (id == 1010) return m_document.viewFlags[kZoomFlag] == 1;
  for (const auto& [button, tool] : kTerrainToolButtons)
    if (id == button) return m_document.terrainTool == tool;
  for (int i = 0; i < 3; ++i)
    if (id == kTroopToolButtons[i]) return m_document.troopTool == i;
  for (int i = 0; i < 2; ++i)
    if (id == kPenButtons[i]) return m_document.penSize == i;
  for (int i = 0; i < 3; ++i)
    if (id == kDrawModeButtons[i]) return m_document.drawMode == i;
  return false;
}

// Creates the controls in an order that the refresh calls depend on: refreshPaletteTerrain() and
// refreshPaletteTroop() use the previews without a null test, and refreshEditMode() finds the
// buttons in m_buttons.
void KRVMECToolWindow::createAndShow() {
  if (!createToolFrame(*this, "ツール", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU,
                       GetSysColorBrush(COLOR_BTNFACE)))
    return;

  // The frame size is kept because the layout is in client pixels, while moveInWorkArea() here and
  // SetWindowPos() in setExtended() take outer sizes.
  const SIZE frame = getFrameSize();
  m_frameWidth = frame.cx;
  m_frameHeight = frame.cy;
  const POINT at = readToolPlacement(kClassName, m_host, m_hWnd, KRVMECCorner::TopLeft, 0, 0);
  const int left = at.x, top = at.y;

  m_pToolTip = new qkCToolTip(this);
  m_pToolTip->create();
  for (const ButtonSpec& spec : kButtons) {
    qkCSkinFourStateButton* b;
    if (spec.size == Large) b = new qkCSkinBtn26x26(this, spec.column, spec.id, spec.x, spec.y);
    else b = new qkCSkinBtn20x20(this, spec.column, spec.id, spec.x, spec.y);
    // Set directly instead of through setButtonChecked(), as there is nothing on screen to repaint
    // yet.
    b->m_bLatched = initialLatch(spec.id) ? 1 : 0;
    m_buttons[spec.id] = b;
    m_pToolTip->addTool(b->getHandle(), spec.tip);
  }

  HFONT font = editorFont(KRVMECFont::Regular12);
  // Creates a static text in the shared font. The id is what setText() and showControl() later
  // find it by.
  auto makeText = [&](UINT id, const char* text, int x, int y, int w, int h, DWORD style = 0, DWORD exStyle = 0) {
    HWND wnd = CreateWindowExA(exStyle, WC_STATICA, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, m_hWnd,
                               reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
    SendMessageA(wnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    return wnd;
  };
  // The palette panel's frame is painted by the window itself (WM_PAINT), so that the panel's
  // inside is the window's own background, never what stood behind it.
  makeText(1028, "地形ﾊﾟﾚｯﾄ:", 9, 67, 60, 12);
  m_pTerrainPreview = new KRVMECTerrainPreview(this, m_document, 1032, 9, 80);
  // Shares its place with the terrain preview, as text 1030 does with 1029. refreshEditMode()
  // shows the pair that belongs to the mode, or neither.
  m_pTroopPreview = new KRVMECTroopPreview(this, m_document, 1033, 9, 80);
  ShowWindow(m_pTroopPreview->getHandle(), SW_HIDE);
  makeText(1029, "", 42, 90, 192, 12);
  ShowWindow(makeText(1030, "", 42, 90, 192, 12), SW_HIDE);
  refreshPaletteTerrain();
  refreshPaletteTroop();
  refreshEditMode();

  // The two buttons lie on the same spot, and one of them is visible at a time. They are created
  // apart from kButtons because they use the 16-pixel class and have no latched state to load.
  for (const ButtonSpec& spec : {ButtonSpec{1038, Small, 0, 228, 158, "拡張情報を表示"},
                                 ButtonSpec{1039, Small, 1, 228, 158, "拡張情報を隠す"}}) {
    auto* b = new qkCSkinBtn16x16(this, spec.column, spec.id, spec.x, spec.y);
    m_buttons[spec.id] = b;
    m_pToolTip->addTool(b->getHandle(), spec.tip);
  }
  ShowWindow(button(1039)->getHandle(), SW_HIDE);
  makeText(1031, "座標(x,y) = ", 9, 180, 126, 12);
  m_pCellPreview = new KRVMECTerrainPreview(this, m_document, 1040, 9, 194);
  makeText(1041, "", 42, 204, 192, 12);
  // One marker and one name per troop layer, 16 pixels apart: layer 2 has marker 1049 at y = 262
  // and text 1044 at y = 264. clear() gives the new bitmap a defined content.
  for (int k = 0; k < 5; ++k) {
    m_pMarkers[k] = new KRVMECLayerMarker(this, m_document, 1047 + k, 9, 230 + 16 * k);
    m_pMarkers[k]->clear();
    makeText(1042 + k, "", 27, 232 + 16 * k, 192, 12);
  }

  moveInWorkArea(left, top, kClientWidth + m_frameWidth, kClientHeight + m_frameHeight, TRUE, 1);
  ShowWindow(m_hWnd, SW_SHOW);
  SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  UpdateWindow(m_hWnd);
}

// Returns null for an id that has no skin button, which the callers here test for, except for 1039
// right after its creation.
qkCSkinFourStateButton* KRVMECToolWindow::button(UINT id) const {
  auto found = m_buttons.find(id);
  return found == m_buttons.end() ? nullptr : found->second;
}

// Repaints at once through UpdateWindow(), so the button shows its new state even if the caller
// goes on with longer work. An unknown id is ignored.
void KRVMECToolWindow::setButtonChecked(UINT id, bool on) {
  qkCSkinFourStateButton* b = button(id);
  if (!b) return;
  b->m_bLatched = on ? 1 : 0;
  InvalidateRect(b->getHandle(), nullptr, FALSE);
  UpdateWindow(b->getHandle());
}

// Returns the new state, from which onCommand() chooses between the open and the close message.
bool KRVMECToolWindow::toggleButton(UINT id) {
  qkCSkinFourStateButton* b = button(id);
  const bool on = !(b && b->m_bLatched == 1);
  setButtonChecked(id, on);
  return on;
}

void KRVMECToolWindow::setText(UINT id, const char* text) { SetWindowTextA(GetDlgItem(m_hWnd, static_cast<int>(id)), text); }

void KRVMECToolWindow::showControl(UINT id, bool show) {
  ShowWindow(GetDlgItem(m_hWnd, static_cast<int>(id)), show ? SW_SHOW : SW_HIDE);
}

// Marks every hex in the mask before posting the refresh. The message is posted, so the map window
// handles it after the current handler has returned. Without a map nothing happens.
void KRVMECToolWindow::redrawMapWhenPresent() {
  if (!m_document.map().present) return;
  if (KRVCHexMask* mask = m_document.getRedrawMask()) mask->setAll();
  if (HWND map = m_host.getChildHandle(KRVMECChild::Map)) PostMessageA(map, WM_ED_CHILD_REFRESH, 0, 0);
}

// The pen size matters to terrain painting alone, so both buttons are disabled outside that mode.
void KRVMECToolWindow::enablePenButtons() {
  for (UINT id : kPenButtons)
    if (qkCSkinFourStateButton* b = button(id)) EnableWindow(b->getHandle(), m_document.isTerrainPaintMode());
}

void KRVMECToolWindow::pressPenButtons() {
  for (int i = 0; i < 2; ++i) setButtonChecked(kPenButtons[i], m_document.penSize == i);
}

void KRVMECToolWindow::pressDrawModeButtons() {
  for (int i = 0; i < 3; ++i) setButtonChecked(kDrawModeButtons[i], m_document.drawMode == i);
}

void KRVMECToolWindow::refreshTerrainTools() {
  for (const auto& [id, tool] : kTerrainToolButtons) setButtonChecked(id, m_document.terrainTool == tool);
  // This changes the document and not just the buttons: the pen stays single after another tool is
  // chosen, until the user picks the mega hex again.
  if (m_document.terrainTool == KRVMECToolCopy) {
    // A copy takes a rectangle of single hexes.
    m_document.penSize = KRVMECPenSingle;
    setButtonChecked(1026, true);
    setButtonChecked(1027, false);
  }
  enablePenButtons();
}

void KRVMECToolWindow::refreshTroopTools() {
  for (int i = 0; i < 3; ++i) setButtonChecked(kTroopToolButtons[i], m_document.troopTool == i);
}

// Brings everything that depends on the edit mode into line: mode buttons, palette toggles, tools,
// pens and the palette panel. In label mode the panel's caption is empty and both previews are
// hidden.
void KRVMECToolWindow::refreshEditMode() {
  const int mode = m_document.getEditMode();
  for (int i = 0; i < 3; ++i) setButtonChecked(kModeButtons[i], mode == i);
  // Disabling does not change the latch, so the chosen tool is still pressed when its mode comes
  // back.
  auto enable = [&](UINT id, bool on) {
    if (qkCSkinFourStateButton* b = button(id)) {
      EnableWindow(b->getHandle(), on);
      InvalidateRect(b->getHandle(), nullptr, FALSE);
    }
  };
  enable(1001, mode == KRVMECEditTerrain);
  enable(1002, mode == KRVMECEditTroop);
  for (const auto& [id, tool] : kTerrainToolButtons) enable(id, mode == KRVMECEditTerrain);
  for (UINT id : kTroopToolButtons) enable(id, mode == KRVMECEditTroop);
  enablePenButtons();
  setText(1028, mode == KRVMECEditTerrain ? "地形ﾊﾟﾚｯﾄ:" : mode == KRVMECEditTroop ? "部隊ﾊﾟﾚｯﾄ:" : "");
  showControl(1032, mode == KRVMECEditTerrain);
  showControl(1029, mode == KRVMECEditTerrain);
  showControl(1033, mode == KRVMECEditTroop);
  showControl(1030, mode == KRVMECEditTroop);
}

void KRVMECToolWindow::refreshEnabled() {
  // Changing the mode is blocked during a pick as well as a paste, whereas the terrain tools below
  // are blocked by a paste alone.
  const bool busy = m_document.pickFlag || m_document.pasteFlag;
  for (UINT id : kModeButtons)
    if (qkCSkinFourStateButton* b = button(id)) EnableWindow(b->getHandle(), !busy);
  const int mode = m_document.getEditMode();
  if (mode == KRVMECEditTerrain) {
    for (const auto& [id, tool] : kTerrainToolButtons)
      if (qkCSkinFourStateButton* b = button(id)) EnableWindow(b->getHandle(), !m_document.pasteFlag);
  } else if (mode == KRVMECEditTroop || mode == KRVMECEditLabel) {
    for (UINT id : kTroopToolButtons)
      if (qkCSkinFourStateButton* b = button(id)) EnableWindow(b->getHandle(), !m_document.pickFlag);
  }
}

// Takes picture and name from the same document selection, so the two cannot differ.
void KRVMECToolWindow::refreshPaletteTerrain() {
  const KRVMECTerrainChoice& choice = m_document.terrainChoice;
  m_pTerrainPreview->setTerrain(choice.owner, choice.land, choice.image);
  InvalidateRect(m_pTerrainPreview->getHandle(), nullptr, FALSE);
  UpdateWindow(m_pTerrainPreview->getHandle());
  setText(1029, m_document.land(choice.land).name);
}

void KRVMECToolWindow::refreshPaletteTroop() {
  m_pTroopPreview->setTroop(m_document.troopPaletteSide, m_document.troopPaletteWeapon);
  InvalidateRect(m_pTroopPreview->getHandle(), nullptr, FALSE);
  UpdateWindow(m_pTroopPreview->getHandle());
  const KRVCWeapon* weapon = m_document.weapon(m_document.troopPaletteWeapon);
  // An index without a weapon gives an empty name.
  setText(1030, weapon ? weapon->name : "");
}

// Shows the terrain and the troops of one hex. The coordinates are stored first, even when they
// are off the map, so that WM_ED_TOOL_SHOW_LAST_CELL can show the same hex again after its
// contents have changed.
void KRVMECToolWindow::showCell(int col, int row) {
  m_lastCol = col;
  m_lastRow = row;
  auto repaint = [](qkCWindow* w) {
    InvalidateRect(w->getHandle(), nullptr, FALSE);
    UpdateWindow(w->getHandle());
  };
  // The map must be present before the coordinates are tested or the hex is read.
  const bool onMap = m_document.map().present && m_document.isOnMap(col, row);
  if (!onMap) {
    setText(1031, "座標(x,y) = (---,---)");
    // Off the map, preview and name fall back to terrain 0, so nothing of the last hex remains.
    m_pCellPreview->setTerrain(0, 0, 0);
    setText(1041, m_document.land(0).name);
  } else {
    char text[64];
    // The fixed width keeps the text from jumping as the mouse moves: column 12, row 7 gives "(
    // 12,  7)".
    std::snprintf(text, sizeof text, "座標(x,y) = (%3d,%3d)", col, row);
    setText(1031, text);
    const KRVCMapHex& hex = m_document.hex(col, row);
    m_pCellPreview->setTerrain(hex.owner, hex.land, hex.image);
    setText(1041, m_document.land(hex.land).name);
  }
  repaint(m_pCellPreview);
  // Without stacking just layer 0 is asked for. The loop still runs over all five markers, so that
  // the unused ones are cleared.
  const int layers = m_document.isStacking() ? 5 : 1;
  for (int k = 0; k < 5; ++k) {
    KRVMECTroopRef ref;
    // getCellTroop() fills ref when it finds a troop, so ref is read in this branch alone.
    if (onMap && k < layers && m_document.getCellTroop(col, row, k, ref)) {
      const KRVCTroop& troop = m_document.troop(ref.side, ref.slot);
      m_pMarkers[k]->setTroop(ref.side, troop.m_weapon);
      setText(1042 + k, troop.m_name);
    } else {
      m_pMarkers[k]->clear();
      setText(1042 + k, "");
    }
    repaint(m_pMarkers[k]);
  }
}

// Switches between the two heights and keeps the width and position. Both constants are client
// heights, hence the added frame height. The buttons swap, so the visible one offers the opposite
// action.
void KRVMECToolWindow::setExtended(bool open) {
  RECT window;
  GetWindowRect(m_hWnd, &window);
  SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left, (open ? kExtendedHeight : kClientHeight) + m_frameHeight,
               SWP_NOMOVE | SWP_NOZORDER);
  showControl(1039, open);
  showControl(1038, !open);
}

// The two tables are searched first; the switch handles the messages that need more than setting
// one button.
int KRVMECToolWindow::onMessage(qkCMessage& msg) {
  for (const StateMessage& s : kWindowStateMessages)
    if (msg.message == s.message) {
      const WindowButton* b = findWindowButton(s.button);
      // Asks the host whether the child is open instead of flipping the button, so repeated
      // messages do no harm and a child closed by its own close box is shown correctly.
      setButtonChecked(s.button, m_host.isChildOpen(b->child));
      return 1;
    }
  for (const ViewButton& v : kViewButtons)
    if (msg.message == v.message) {
      setButtonChecked(v.id, m_document.viewFlags[v.flag] == 1);
      return 1;
    }
  switch (msg.message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(m_hWnd, &ps);
      // The panel spans x 3 to 237 and y 63 to 115, which encloses the caption at y = 67 and the
      // 32-pixel previews at y = 80.
      const RECT panel{3, 63, 3 + 234, 63 + 52};
      FrameRect(dc, &panel, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      EndPaint(m_hWnd, &ps);
      return 1;
    }
    case WM_ED_TOOL_REFRESH_ZOOM:
      setButtonChecked(1009, m_document.viewFlags[kZoomFlag] == 0);
      setButtonChecked(1010, m_document.viewFlags[kZoomFlag] != 0);
      return 1;
    case WM_ED_TOOL_REFRESH_PALETTE_TERRAIN: refreshPaletteTerrain(); return 1;
    case WM_ED_TOOL_SHOW_CELL:
      // The column travels in wParam and the row in lParam. Senders must keep that order.
      showCell(static_cast<int>(msg.wParam), static_cast<int>(msg.lParam));
      return 1;
    case WM_ED_TOOL_REFRESH_TERRAINTOOL: refreshTerrainTools(); return 1;
    case WM_ED_TOOL_REFRESH_PEN: pressPenButtons(); return 1;
    case WM_ED_TOOL_REFRESH_DRAWMODE: pressDrawModeButtons(); return 1;
    case WM_ED_TOOL_REFRESH_EDITMODE: refreshEditMode(); return 1;
    case WM_ED_TOOL_REFRESH_PALETTE_TROOP: refreshPaletteTroop(); return 1;
    case WM_ED_TOOL_SHOW_LAST_CELL: showCell(m_lastCol, m_lastRow); return 1;
    case WM_ED_TOOL_REFRESH_TROOPTOOL: refreshTroopTools(); return 1;
    case WM_ED_TOOL_REFRESH_ENABLED: refreshEnabled(); return 1;
    case WM_CLOSE:
      // The main window destroys its tool windows; the close box only asks it to.
      PostMessageA(m_host.getMainHandle(), WM_ED_MAIN_CLOSE_TOOL, 0, 0);
      return 1;
    case WM_DESTROY: savePlacement(kClassName); return 0;
    // The function receives the drag rectangle itself and can correct it in place, before the
    // system moves the window there.
    case WM_MOVING: keepCaptionInParent(m_hWnd, *reinterpret_cast<RECT*>(msg.lParam)); return 0;
    default: return 0;
  }
}

// Finds the control's table and applies the choice. Where a refresh function reads the document,
// the new value must be stored first, or the old button would be pressed again.
int KRVMECToolWindow::onCommand(qkCMessage& msg, UINT id, UINT code) {
  if (const WindowButton* b = findWindowButton(id)) {
    // The button changes at once, while the window is opened or closed later, when the main window
    // handles the posted message.
    const bool on = toggleButton(id);
    PostMessageA(m_host.getMainHandle(), on ? b->open : b->close, 0, 0);
    return 1;
  }
  for (const ViewButton& v : kViewButtons)
    if (id == v.id) {
      m_document.viewFlags[v.flag] = m_document.viewFlags[v.flag] == 1 ? 0 : 1;
      // The latch is flipped apart from the flag. The two stay in step because initialLatch() and
      // the refresh messages set the latch from the flag.
      toggleButton(id);
      redrawMapWhenPresent();
      return 1;
    }
  for (int i = 0; i < 3; ++i)
    if (id == kModeButtons[i]) {
      m_document.setEditMode(static_cast<KRVMECEditMode>(i));
      refreshEditMode();
      return 1;
    }
  for (const auto& [button, tool] : kTerrainToolButtons)
    if (id == button) {
      m_document.terrainTool = static_cast<KRVMECTerrainTool>(tool);
      // Goes through the full refresh because choosing the copy tool also resets the pen.
      refreshTerrainTools();
      return 1;
    }
  for (int i = 0; i < 3; ++i)
    if (id == kTroopToolButtons[i]) {
      m_document.troopTool = static_cast<KRVMECTroopTool>(i);
      // A troop picked up for moving has no meaning under another tool, so its selection is
      // dropped.
      if (i != KRVMECTroopMove) m_host.cancelMoveSelection();
      refreshTroopTools();
      return 1;
    }
  for (int i = 0; i < 2; ++i)
    if (id == kPenButtons[i]) {
      m_document.penSize = static_cast<KRVMECPenSize>(i);
      pressPenButtons();
      return 1;
    }
  for (int i = 0; i < 3; ++i)
    if (id == kDrawModeButtons[i]) {
      m_document.drawMode = static_cast<KRVMECDrawMode>(i);
      if (HWND map = m_host.getChildHandle(KRVMECChild::Map)) PostMessageA(map, WM_ED_CHILD_REFRESH, 0, 0);
      pressDrawModeButtons();
      return 1;
    }
  switch (id) {
    case 1009:
    case 1010: {
      const int wanted = id == 1010 ? 1 : 0;
      // The two zoom buttons work as a pair: 1010 stands for flag value 1 and 1009 for 0. Clicking
      // the pressed one leaves the flag and both latches alone, instead of releasing it as a
      // toggle would.
      if (m_document.viewFlags[kZoomFlag] != wanted) {
        m_document.viewFlags[kZoomFlag] = static_cast<std::uint8_t>(wanted);
        setButtonChecked(1009, wanted == 0);
        setButtonChecked(1010, wanted == 1);
      }
      if (m_document.map().present) {
        redrawMapWhenPresent();
        // The HQ window is refreshed along with the map whenever a zoom button is clicked.
        m_host.refreshHqWindow();
      }
      return 1;
    }
    case 1038: setExtended(true); return 1;
    case 1039: setExtended(false); return 1;
    default: return 0;
  }
}
