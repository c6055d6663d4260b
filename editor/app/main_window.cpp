/*
 * Runs the editor's frame window and keeps the table of its tool windows, which are made by
 * factories registered beforehand. Requests arrive as messages in onMessage, which opens, closes
 * or toggles a window and keeps m_children in step, so a null entry means closed. Changes in the
 * document reach the other windows through small notice methods that post a message and return at
 * once; a notice to a closed window is dropped. The factories must be registered before
 * createAndShow, which makes the map window first, then the tool windows whose settings are on,
 * and last starts a new map.
 */
#include "editor/app/main_window.h"

#include <cstring>

#include "platform/backend/program.h"
#include "platform/core/cp932.h"
#include "platform/core/message_box.h"
#include "platform/core/paint.h"
#include "platform/core/paths.h"

#include "editor/document/messages.h"
#include "editor/app/resources.h"
#include "editor/windows/map/map_window.h"
#include "framework/app/application.h"
#include "framework/base/error.h"
#include "framework/base/ini_key.h"
#include "platform/ui/desktop.h"
#include "platform/ui/menu.h"

namespace {

constexpr const char* kCaption = "RT蒼嵐記ヴェルミナ1.0 マップエディタ";

// Indexed by KRVMECChildWindow, so the rows must stay in the order of that enum. A null setting
// name means the window's open state is not stored, and a zero last column means the tool window
// is not told of it.
constexpr KRVMECChildSpec kChildSpecs[KRVMECChildCount] = {
    {"ShowLandList", ID_LANDLIST, WM_ED_MAIN_OPEN_LANDLIST, WM_ED_MAIN_CLOSE_LANDLIST, WM_ED_TOOL_REFRESH_LANDLIST},
    {"ShowLandMoveList", ID_LANDMOVELIST, WM_ED_MAIN_OPEN_LANDMOVELIST, WM_ED_MAIN_CLOSE_LANDMOVELIST, WM_ED_TOOL_REFRESH_LANDMOVELIST},
    {nullptr, ID_AVOIDLIST, WM_ED_MAIN_OPEN_AVOIDLIST, WM_ED_MAIN_CLOSE_AVOIDLIST, WM_ED_TOOL_REFRESH_AVOIDLIST},
    {"ShowLandTransportList", ID_TRANSPORTLIST, WM_ED_MAIN_OPEN_TRANSPORTLIST, WM_ED_MAIN_CLOSE_TRANSPORTLIST, WM_ED_TOOL_REFRESH_TRANSPORTLIST},
    {"ShowHq", ID_HQ, WM_ED_MAIN_OPEN_HQ, WM_ED_MAIN_CLOSE_HQ, WM_ED_TOOL_REFRESH_HQ},
    {"ShowBuildCnt", ID_BUILDCNT, WM_ED_MAIN_OPEN_BUILDCNT, WM_ED_MAIN_CLOSE_BUILDCNT, WM_ED_TOOL_REFRESH_BUILDCNT},
    {"ShowToolWin", ID_TOOL, WM_ED_MAIN_OPEN_TOOL, WM_ED_MAIN_CLOSE_TOOL, 0},
    {"ShowLandPaletteWin", ID_LANDPALETTE, WM_ED_MAIN_OPEN_LANDPALETTE, WM_ED_MAIN_CLOSE_LANDPALETTE, WM_ED_TOOL_REFRESH_LANDPALETTE},
    {"ShowTroopPaletteWin", ID_TROOPPALETTE, WM_ED_MAIN_OPEN_TROOPPALETTE, WM_ED_MAIN_CLOSE_TROOPPALETTE, WM_ED_TOOL_REFRESH_TROOPPALETTE},
    {nullptr, ID_WEAPONLIST, WM_ED_MAIN_OPEN_WEAPONLIST, WM_ED_MAIN_CLOSE_WEAPONLIST, WM_ED_TOOL_REFRESH_WEAPONLIST},
    {nullptr, ID_TROOPLIST, WM_ED_MAIN_OPEN_TROOPLIST, WM_ED_MAIN_CLOSE_TROOPLIST, WM_ED_TOOL_REFRESH_TROOPLIST},
    {nullptr, ID_LABELLIST, WM_ED_MAIN_OPEN_LABELLIST, WM_ED_MAIN_CLOSE_LABELLIST, WM_ED_TOOL_REFRESH_LABELLIST},
};

// The table is a local static, built on the first call, so a registration made while another
// file's globals are being initialised still finds it ready. Entries start as null, which
// showChild takes as a window that cannot be opened.
std::array<KRVMECChildFactory, KRVMECChildCount>& childFactories() {
  static std::array<KRVMECChildFactory, KRVMECChildCount> factories{};
  return factories;
}
KRVMECMapWindowFactory g_mapWindowFactory = nullptr;
KRVMECWeaponInfoFactory g_weaponInfoFactory = nullptr;
KRVMECTroopListOptionFactory g_troopListOptionFactory = nullptr;

qkCIniKey environmentKey(const char* key) { return qkCIniKey{"Environment", key}; }

// These windows are raised and painted by the main window; the others show themselves.
bool isRaisedByMain(KRVMECChildWindow kind) {
  switch (kind) {
    case KRVMECChildLandList:
    case KRVMECChildLandMoveList:
    case KRVMECChildLandAvoidList:
    case KRVMECChildTransportList:
    case KRVMECChildWeaponList:
    case KRVMECChildLabelList:
    case KRVMECChildTroopPalette:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The kind is used as an index unchecked; KRVMECChildCount is not a valid argument.
const KRVMECChildSpec& getChildSpec(KRVMECChildWindow kind) { return kChildSpecs[kind]; }
void registerChildFactory(KRVMECChildWindow kind, KRVMECChildFactory factory) { childFactories()[kind] = factory; }
void registerMapWindowFactory(KRVMECMapWindowFactory factory) { g_mapWindowFactory = factory; }
void registerWeaponInfoFactory(KRVMECWeaponInfoFactory factory) { g_weaponInfoFactory = factory; }
void registerTroopListOptionFactory(KRVMECTroopListOptionFactory factory) { g_troopListOptionFactory = factory; }

KRVMECMainWindow::KRVMECMainWindow(KRVMECDocument& document) : qkCFrameWindow(kClassName), m_document(document) {
  m_pszWindowName = kCaption;
  // From here the document can call back into this window, although its handle does not exist
  // until createAndShow.
  m_document.setHost(this);
  // No screen saver while maps are edited; the user's setting comes back when the window goes.
  SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &m_nScreenSaver, 0);
  // SPIF_UPDATEINIFILE writes the change to the user's profile, so it outlives the process unless
  // the destructor puts the saved value back.
  SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, SPIF_UPDATEINIFILE);
}

KRVMECMainWindow::~KRVMECMainWindow() {
  // The document is held by reference and may outlive the window, so it must drop its pointer to
  // this host.
  m_document.setHost(nullptr);
  SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, static_cast<UINT>(m_nScreenSaver), nullptr, SPIF_UPDATEINIFILE);
}

void KRVMECMainWindow::createAndShow() {
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  m_dwStyle = 0x96CF0000;  // WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW
  m_windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  m_x = work.left;
  m_y = work.top;
  m_nWidth = work.right;
  m_nHeight = work.bottom;
  // Without a window nothing below can work: no menu, no child windows and no new map.
  if (!create()) return;
  SetMenu(m_hWnd, LoadMenuA(qkCApplication::get() ? qkCApplication::get()->getInstance() : nullptr,
                            MAKEINTRESOURCEA(KRVMEC_MENU)));
  try {
    // Until this assignment m_pMapWindow is null, so messages handled earlier, during create(),
    // skip the map view.
    if (g_mapWindowFactory) m_pMapWindow = g_mapWindowFactory(*this);
    ShowWindow(m_hWnd, SW_SHOW);
    UpdateWindow(m_hWnd);
    if (environmentKey("ShowHq").readBool(false)) showChild(KRVMECChildHq);
    if (environmentKey("ShowLandPaletteWin").readBool(false)) showChild(KRVMECChildLandPalette);
    // The troop palette is made but left hidden; onEditModeChanged shows it when the mode becomes
    // troop editing.
    if (environmentKey("ShowTroopPaletteWin").readBool(false)) showChild(KRVMECChildTroopPalette, false);
    if (environmentKey("ShowToolWin").readBool(false)) showChild(KRVMECChildTool);
  } catch (qkCError* error) {
    // Errors are thrown as pointers, so whoever catches one must delete it. An error here skips
    // the remaining tool windows, but the new map below is still started.
    error->report(m_hWnd, nullptr);
    delete error;
  }
  onFileNew();
}

void KRVMECMainWindow::updateTitle() {
  // Trailing half-width and full-width spaces are not shown.
  const std::string name = cp932::trimTrailingSpaces(
      std::string_view(m_document.map().info.m_name, strnlen(m_document.map().info.m_name, sizeof m_document.map().info.m_name)));
  std::string title = std::string(kCaption) + " [" + name + "] ";
  // The file name in the form the file dialogs and the notices show paths.
  if (!m_document.getFileName().empty()) title += " - " + platform::shownPath(m_document.getFileName());
  SetWindowTextA(m_hWnd, title.c_str());
}

// Brings the windows in line with the document's edit mode. The two palettes are only shown or
// hidden, never closed, so their entries in m_children and their stored settings stay as they are.
void KRVMECMainWindow::onEditModeChanged() {
  KRVMECEditMode mode = m_document.getEditMode();
  if (qkCWindow* palette = m_children[KRVMECChildLandPalette])
    ShowWindow(palette->getHandle(), mode == KRVMECEditTerrain ? SW_SHOW : SW_HIDE);
  if (qkCWindow* palette = m_children[KRVMECChildTroopPalette])
    ShowWindow(palette->getHandle(), mode == KRVMECEditTroop ? SW_SHOW : SW_HIDE);
  if (m_pMapWindow) {
    // The mask is filled before the refresh is posted, since the map window handles that message
    // later and must then find every hex marked. A document may have no mask.
    if (KRVCHexMask* mask = m_document.getRedrawMask()) mask->setAll();
    postToMap(WM_ED_CHILD_REFRESH);
  }
  postToChild(KRVMECChildTroopList, WM_ED_TROOPLIST_REPAINT, 0, 0);
  // Troops picked up for a move are put back once the troop move tool is no longer in use.
  cancelMoveSelection();
}

// Rebuilds the map view's drawing surfaces first, then marks all hexes for redraw and fits the
// view to the current client area, which may differ from the display size passed in.
void KRVMECMainWindow::onDisplayChange(int width, int height) {
  if (!m_pMapWindow) return;
  m_pMapWindow->recreateDirectDraw(width, height);
  if (m_document.map().present) {
    if (KRVCHexMask* mask = m_document.getRedrawMask()) mask->setAll();
  }
  RECT client;
  GetClientRect(m_hWnd, &client);
  m_pMapWindow->resize(client.right, client.bottom);
  postToChild(KRVMECChildHq, WM_ED_HQ_VIEW_FRAME, 0, 0);
}

void KRVMECMainWindow::onExit() {
  // A termination signal ends the editor without asking: nobody may be there to answer, and the
  // map is not saved without the user's word.
  if (platform::backend::programEndRequested() || confirmSaveChanges()) destroy();
}

// Opens a tool window, or brings it to the front when it is already open; in that case visible is
// ignored and nothing is created twice.
void KRVMECMainWindow::showChild(KRVMECChildWindow kind, bool visible) {
  if (qkCWindow* open = m_children[kind]) {
    SetForegroundWindow(open->getHandle());
    return;
  }
  KRVMECChildFactory factory = childFactories()[kind];
  if (!factory) return;  // that window is not part of this build
  const KRVMECChildSpec& spec = kChildSpecs[kind];
  // The setting stays on until closeChild clears it, which is how createAndShow knows which
  // windows to reopen.
  if (spec.iniFlag) environmentKey(spec.iniFlag).writeBool(true);
  qkCWindow* window = factory(*this, visible);
  // Stored only after the factory returns, so while the window is being created isChildOpen still
  // answers false for it.
  m_children[kind] = window;
  if (!window) return;
  if (isRaisedByMain(kind)) {
    // Only the stacking order changes; position and size stay as the factory set them. A window
    // asked for hidden is raised too but not shown.
    SetWindowPos(window->getHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    if (visible) ShowWindow(window->getHandle(), SW_SHOW);
    UpdateWindow(window->getHandle());
  }
  // The option window is made only along with a new troop list, as an already open one returned
  // above.
  if (kind == KRVMECChildTroopList && g_troopListOptionFactory) m_pTroopListOption = g_troopListOptionFactory(*this, window);
}

// Closes a tool window and turns its stored setting off. Does nothing when it is not open.
void KRVMECMainWindow::closeChild(KRVMECChildWindow kind) {
  qkCWindow* window = m_children[kind];
  if (!window) return;
  const KRVMECChildSpec& spec = kChildSpecs[kind];
  if (spec.iniFlag) environmentKey(spec.iniFlag).writeBool(false);
  // The entry is cleared before destroy(), so messages handled during the destruction see the
  // window as closed and a nested closeChild returns at once.
  m_children[kind] = nullptr;
  window->destroy();
  // The option window belongs to the troop list and goes with it, its pointer cleared first for
  // the same reason.
  if (kind == KRVMECChildTroopList && m_pTroopListOption) {
    qkCWindow* option = m_pTroopListOption;
    m_pTroopListOption = nullptr;
    option->destroy();
  }
}

void KRVMECMainWindow::toggleChild(KRVMECChildWindow kind) {
  if (isChildOpen(kind)) closeChild(kind);
  else showChild(kind);
  // Sent after the change, so the tool window finds the new state when it handles the message.
  // Toggling the tool window itself sends nothing, its message being 0.
  if (kChildSpecs[kind].toolMessage) postToTool(kChildSpecs[kind].toolMessage);
}

bool KRVMECMainWindow::isTroopListOptionVisible() {
  return m_pTroopListOption && IsWindowVisible(m_pTroopListOption->getHandle());
}

// Only a wParam of 1 makes the tool window refresh; with other values the sender has to see to
// that itself.
void KRVMECMainWindow::closeChildByMessage(KRVMECChildWindow kind, WPARAM byItself) {
  closeChild(kind);
  if (byItself == 1 && kChildSpecs[kind].toolMessage) postToTool(kChildSpecs[kind].toolMessage);
}

// Shows a weapon's detail window. A weapon already on show has its window brought forward, even
// when the limit is reached, because that search comes before the limit check.
void KRVMECMainWindow::openWeaponInfo(int weapon) {
  for (const WeaponInfoEntry& entry : m_weaponInfos) {
    if (entry.weapon == weapon) {
      SetForegroundWindow(entry.window->getHandle());
      return;
    }
  }
  if (static_cast<int>(m_weaponInfos.size()) >= kMaxWeaponInfoWindows) {
    MessageBoxA(nullptr, "これ以上兵器詳細ウィンドウを開くことはできません。", "注意", MB_OK | MB_TASKMODAL);
    return;
  }
  if (!g_weaponInfoFactory) return;
  // Finds the lowest slot no open window uses. If slots 0 and 1 were open and 0 was closed, the
  // next window gets 0 again. With at most one entry left at this point, the search ends at 0 or
  // 1.
  int slot = 0;
  for (; slot < 99; ++slot) {
    bool used = false;
    for (const WeaponInfoEntry& entry : m_weaponInfos) used = used || entry.slot == slot;
    if (!used) break;
  }
  // A factory that returns null leaves no entry, so the slot stays free.
  if (qkCWindow* window = g_weaponInfoFactory(*this, weapon, slot)) m_weaponInfos.push_back({window, slot, weapon});
}

void KRVMECMainWindow::closeWeaponInfo(int slot) {
  for (auto it = m_weaponInfos.begin(); it != m_weaponInfos.end(); ++it) {
    if (it->slot != slot) continue;
    qkCWindow* window = it->window;
    // The entry is removed before the window is destroyed, so the list does not hold a dying
    // window. The iterator is invalid after erase, hence the copied pointer and the return right
    // after.
    m_weaponInfos.erase(it);
    window->destroy();
    return;
  }
}

// Keeps the list in step when a detail window switches to another weapon; openWeaponInfo relies on
// it to find the window by weapon.
void KRVMECMainWindow::setWeaponInfoWeapon(int slot, int weapon) {
  for (WeaponInfoEntry& entry : m_weaponInfos)
    if (entry.slot == slot) entry.weapon = weapon;
}

// Posting only queues the message: the receiver handles it after the current code has returned and
// reads the state as it is then. Pointers to locals must therefore not be passed in the
// parameters.
void KRVMECMainWindow::postToChild(KRVMECChildWindow kind, UINT message, WPARAM wParam, LPARAM lParam) {
  if (qkCWindow* window = m_children[kind]) PostMessageA(window->getHandle(), message, wParam, lParam);
}

void KRVMECMainWindow::postToMap(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pMapWindow) PostMessageA(m_pMapWindow->getHandle(), message, wParam, lParam);
}

void KRVMECMainWindow::postUnderlayPath(const char* path) {
  if (m_pMapWindow) m_pMapWindow->postUnderlayPath(path);
}

void KRVMECMainWindow::redrawHqMap() { postToChild(KRVMECChildHq, WM_ED_CHILD_REFRESH, 0, 0); }
void KRVMECMainWindow::postHqCell(int col, int row) { postToChild(KRVMECChildHq, WM_ED_HQ_CELL, col, row); }
void KRVMECMainWindow::refreshHqWindow() { postToChild(KRVMECChildHq, WM_ED_HQ_VIEW_FRAME, 0, 0); }
// The land travels in wParam and the owner in lParam, the same layout as notifyBuildingAdded.
void KRVMECMainWindow::notifyBuildingRemoved(int land, int owner) {
  postToChild(KRVMECChildBuildCnt, WM_ED_BUILDCNT_REMOVE, static_cast<WPARAM>(land), owner);
}
void KRVMECMainWindow::notifyBuildingAdded(int land, int owner) {
  postToChild(KRVMECChildBuildCnt, WM_ED_BUILDCNT_ADD, static_cast<WPARAM>(land), owner);
}
void KRVMECMainWindow::refreshToolTerrain() { postToTool(WM_ED_TOOL_REFRESH_PALETTE_TERRAIN); }
void KRVMECMainWindow::refreshToolTroop() { postToTool(WM_ED_TOOL_REFRESH_PALETTE_TROOP); }
void KRVMECMainWindow::refreshToolCoords() { postToTool(WM_ED_TOOL_SHOW_LAST_CELL); }
void KRVMECMainWindow::postToolCoords(int col, int row) { postToTool(WM_ED_TOOL_SHOW_CELL, static_cast<WPARAM>(col), row); }
void KRVMECMainWindow::refreshToolButtons() { postToTool(WM_ED_TOOL_REFRESH_ENABLED); }
// The troop list also gets its own message here, unlike refreshToolButtons, which reaches the tool
// window alone.
void KRVMECMainWindow::refreshToolAndTroopListButtons() {
  postToTool(WM_ED_TOOL_REFRESH_ENABLED);
  postToChild(KRVMECChildTroopList, WM_ED_TROOPLIST_PICK_STATE, 0, 0);
}
void KRVMECMainWindow::blinkTroop(int side, int troop) { postToMap(WM_ED_MAP_BLINK_TROOP, static_cast<WPARAM>(side), troop); }
void KRVMECMainWindow::blinkCell(int col, int row) { postToMap(WM_ED_MAP_BLINK_CELL, static_cast<WPARAM>(col), row); }
void KRVMECMainWindow::cancelMoveSelection() { postToMap(WM_ED_MAP_CANCEL_PICK); }
void KRVMECMainWindow::refreshLandPalette() { postToChild(KRVMECChildLandPalette, WM_ED_CHILD_REFRESH, 0, 0); }
void KRVMECMainWindow::refreshTroopList() { postToChild(KRVMECChildTroopList, WM_ED_CHILD_REFRESH, 0, 0); }
void KRVMECMainWindow::refreshLabelList() { postToChild(KRVMECChildLabelList, WM_ED_CHILD_REFRESH, 0, 0); }

// Handles the fixed messages in the switch, then looks the rest up in kChildSpecs as open or close
// requests, and hands whatever is left to the base class. A new tool window thus needs a table
// row, not a new case.
int KRVMECMainWindow::onMessage(qkCMessage& msg) {
  switch (msg.message) {
    case WM_SIZE:
      // A drawing error while the map follows the new size is dropped: the next paint draws again.
      try {
        // The new client size comes packed in lParam: width in the low word, height in the high
        // word.
        if (m_pMapWindow) m_pMapWindow->resize(LOWORD(msg.lParam), HIWORD(msg.lParam));
      } catch (qkCError* error) {
        delete error;
      }
      refreshHqWindow();
      return 1;
    case WM_MOVE:
      // The map view draws at its screen position: it follows the moved window.
      if (m_pMapWindow) m_pMapWindow->updateDisplayOrigin();
      return 1;
    case WM_DISPLAYCHANGE:
      onDisplayChange(LOWORD(msg.lParam), HIWORD(msg.lParam));
      return 0;
    case WM_CLOSE:
      // A modal dialog over this window is closed first; the close comes back after its loop.
      if (platform::backend::putOffCloseForModal(m_hWnd, msg.lParam)) return 1;
      onExit();
      return 1;
    case WM_ED_MAIN_EXIT:
      onExit();
      return 1;
    case WM_INITMENUPOPUP:
      onInitMenuPopup(reinterpret_cast<HMENU>(msg.wParam), LOWORD(msg.lParam));
      msg.result = 0;
      return 1;
    case WM_ED_MAIN_UPDATE_TITLE:
      updateTitle();
      return 1;
    case WM_ED_MAIN_EDITMODE_CHANGED:
      onEditModeChanged();
      return 1;
    case WM_ED_MAIN_OPEN_WEAPONINFO:
      openWeaponInfo(static_cast<int>(msg.wParam));
      return 1;
    case WM_ED_MAIN_CLOSE_WEAPONINFO:
      closeWeaponInfo(static_cast<int>(msg.wParam));
      return 1;
    case WM_ED_MAIN_TOGGLE_TROOPLISTOPTION:
      if (m_pTroopListOption) {
        // The option window is placed only when it is about to appear; when visible it is just
        // hidden.
        if (!isTroopListOptionVisible()) placeTroopListOption();
        ShowWindow(m_pTroopListOption->getHandle(), isTroopListOptionVisible() ? SW_HIDE : SW_SHOW);
        InvalidateRect(m_pTroopListOption->getHandle(), nullptr, TRUE);
        UpdateWindow(m_pTroopListOption->getHandle());
      }
      return 1;
    default:
      break;
  }
  // Each tool window has its own pair of messages, so the first match settles the request and the
  // loop ends there.
  for (int k = 0; k < KRVMECChildCount; ++k) {
    auto kind = static_cast<KRVMECChildWindow>(k);
    const KRVMECChildSpec& spec = kChildSpecs[k];
    if (msg.message == spec.openMessage) {
      showChild(kind);
      // These three always report their state back, whoever asked.
      if (kind == KRVMECChildWeaponList || kind == KRVMECChildTroopList || kind == KRVMECChildLabelList)
        postToTool(spec.toolMessage);
      return 1;
    }
    if (msg.message == spec.closeMessage) {
      closeChildByMessage(kind, msg.wParam);
      return 1;
    }
  }
  return qkCFrameWindow::onMessage(msg);
}
