// The floating windows the main window owns: open, close, toggle, the weapon detail slots, the
// production and chat windows, and the windows reopened when a game run starts.
#include <algorithm>

#include "framework/app/application.h"
#include "framework/base/error.h"
#include "framework/base/ini_key.h"
#include "platform/core/message_box.h"
#include "platform/core/paint.h"
#include "shell/main/developer_mode.h"
#include "shell/main/main_window.h"
#include "shell/main/window_messages.h"
#include "windows/rules/rule_setting_dialog.h"
#include "world/model/game.h"

namespace {

qkCIniKey environmentKey(const char* key) { return qkCIniKey{"Environment", key}; }

}  // namespace

// A window already open is only brought to the front; its saved key is not written again. A kind
// without a registered factory is ignored, and so is its key.
void KRVCMainWindow::openChild(KRVCGameChild kind) {
  if (qkCWindow* open = m_children[kind]) {
    SetForegroundWindow(open->getHandle());
    return;
  }
  KRVCGameChildFactory factory = getGameChildFactory(kind);
  if (factory == nullptr) return;
  bool defaultValue = false;
  // defaultValue is only an output the call needs and is not used here. A null key means that the
  // open state of this kind is not saved, so each write below tests the key first.
  const char* key = gameChildIniKey(kind, defaultValue);
  // The rule information window writes its key after it exists, the others before.
  if (key && kind != KRVCChildRuleInfo) environmentKey(key).writeBool(true);
  qkCWindow* window = nullptr;
  // A failing factory throws its error as a pointer, and the catch owns it: it is reported, then
  // deleted. The window stays null, so nothing is recorded below.
  try {
    window = factory(*this);
  } catch (qkCError* error) {
    error->report(m_hWnd, nullptr);
    delete error;
  }
  if (window == nullptr) return;
  setChild(kind, window);
  if (key && kind == KRVCChildRuleInfo) environmentKey(key).writeBool(true);
  if (kind == KRVCChildTool) PostMessageA(window->getHandle(), WM_TOOL_REFRESH_SIDE_BUTTONS, 0, 0);
  // These two kinds have a companion option window, made after the list because the list is passed
  // to it. It is held outside m_children, so destroyChildKeepingKey has to take it down
  // separately.
  if (kind == KRVCChildTroopList || kind == KRVCChildHistory) {
    if (KRVCOptionWindowFactory option = getOptionWindowFactory(kind)) {
      qkCWindow* made = option(*this, window);
      (kind == KRVCChildTroopList ? m_pTroopListOption : m_pHistoryOption) = made;
    }
  }
}

// Takes the window down without writing its key, so a window saved as open stays marked that way.
// closeChild writes false first and then comes here.
void KRVCMainWindow::destroyChildKeepingKey(KRVCGameChild kind) {
  qkCWindow* window = m_children[kind];
  if (window == nullptr) return;
  // The slot is emptied before destroy(), so code that runs during the destruction already finds
  // the window gone. The companion below is handled in the same order, and goes before its list.
  setChild(kind, nullptr);
  qkCWindow** option = kind == KRVCChildTroopList ? &m_pTroopListOption : kind == KRVCChildHistory ? &m_pHistoryOption : nullptr;
  if (option && *option) {
    qkCWindow* companion = *option;
    *option = nullptr;
    companion->destroy();
  }
  window->destroy();
}

// A kind that is not open returns before the key is written, so its saved state stays as it was.
void KRVCMainWindow::closeChild(KRVCGameChild kind) {
  if (m_children[kind] == nullptr) return;
  bool defaultValue = false;
  if (const char* key = gameChildIniKey(kind, defaultValue)) environmentKey(key).writeBool(false);
  destroyChildKeepingKey(kind);
}

void KRVCMainWindow::toggleChild(KRVCGameChild kind) {
  if (m_children[kind]) closeChild(kind);
  else openChild(kind);
}

// The list belongs to the local side. With no such side (a negative number) the toggle neither
// opens nor closes anything.
void KRVCMainWindow::toggleTroopList() {
  if (m_world.getLocalCountry() < 0) return;
  toggleChild(KRVCChildTroopList);
}

void KRVCMainWindow::toggleRuleInfo() {
  // The developer's rule edit: the running game's rules change in place, never in a network game,
  // whose other machines would keep theirs.
  if (isDeveloperMode() && isShiftDown() && !m_world.isNetworkGame()) {
    // The dialog is given a copy of the rules, and the game takes the dialog's values only on OK;
    // after a cancel the running game keeps its own.
    KRVCRuleValues copy = m_world.getRuleValues();
    KRVCRuleSettingDialog dialog(this, m_world, copy, true);
    dialog.create();
    if (dialog.getResult() == IDOK) m_world.editRulesAsDeveloper(dialog.m_rules);
    return;
  }
  toggleChild(KRVCChildRuleInfo);
}

// Drops the references held to this window, without destroying it or changing its key. The caller
// passes only the pointer, so each place that can hold it is compared.
void KRVCMainWindow::forgetChild(qkCWindow* window) {
  for (std::size_t kind = 0; kind < m_children.size(); ++kind)
    if (m_children[kind] == window) setChild(static_cast<KRVCGameChild>(kind), nullptr);
  if (m_pHistoryOption == window) m_pHistoryOption = nullptr;
  if (m_pTroopListOption == window) m_pTroopListOption = nullptr;
  if (m_pProduction == window) setProduction(nullptr);
  if (m_pChat == window) setChat(nullptr);
  if (m_pOpening == window) m_pOpening = nullptr;
  // Removing the entry also frees its slot and lowers the count that openWeaponInfo tests against
  // its limit.
  std::erase_if(m_weaponInfos, [&](const WeaponInfoEntry& e) { return e.window == window; });
}

void KRVCMainWindow::toggleOption(qkCWindow* option) {
  if (option == nullptr) return;
  ShowWindow(option->getHandle(), IsWindowVisible(option->getHandle()) ? SW_HIDE : SW_SHOW);
  UpdateWindow(option->getHandle());
}

bool KRVCMainWindow::isOptionVisible(qkCWindow* option) const { return option != nullptr && IsWindowVisible(option->getHandle()); }

// Puts the option window at the right edge of the parent, level with the top of the parent's
// client area, and just behind it in the Z order. With the parent's right edge at screen x 500,
// its client top at y 130 and the main window's client origin at (100, 80), the corner (500, 130)
// becomes (400, 50).
void KRVCMainWindow::dockOption(qkCWindow* option, qkCWindow* parent) {
  if (option == nullptr || parent == nullptr) return;
  RECT window{}, client{};
  GetWindowRect(parent->getHandle(), &window);
  GetClientRect(parent->getHandle(), &client);
  POINT clientTop{0, 0};
  ClientToScreen(parent->getHandle(), &clientTop);
  POINT corner{window.right, clientTop.y};
  ScreenToClient(m_hWnd, &corner);
  SetWindowPos(option->getHandle(), parent->getHandle(), corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

// --- Weapon detail windows: at most two, each in the lowest free slot.

void KRVCMainWindow::openWeaponInfo(int weapon) {
  // This comes before the limit test, so a weapon already on show can be brought forward even when
  // no further window may open.
  for (const WeaponInfoEntry& entry : m_weaponInfos) {
    if (entry.weapon == weapon) {
      SetForegroundWindow(entry.window->getHandle());
      return;
    }
  }
  if (static_cast<int>(m_weaponInfos.size()) >= kMaxWeaponInfoWindows) {
    showMessageBox(m_hWnd, "これ以上兵器詳細ウィンドウを開くことはできません。", "注意", MB_OK);
    return;
  }
  if (g_weaponInfoFactory == nullptr) return;
  // With only slot 0 taken the search ends at 1; with only slot 1 taken it stays at 0. A slot is
  // not an index into m_weaponInfos, since entries are appended and erased, so the other methods
  // search by slot.
  int slot = 0;
  while (slot < 100 && std::any_of(m_weaponInfos.begin(), m_weaponInfos.end(), [&](const WeaponInfoEntry& e) { return e.slot == slot; }))
    ++slot;
  qkCWindow* window = nullptr;
  try {
    window = g_weaponInfoFactory(*this, weapon, slot);
  } catch (qkCError* error) {
    error->report(m_hWnd, nullptr);
    delete error;
  }
  if (window) m_weaponInfos.push_back({window, slot, weapon});
}

// Must be called when the window in a slot turns to another weapon: openWeaponInfo compares these
// numbers to find a weapon already on show.
void KRVCMainWindow::updateWeaponInfoSlot(int slot, int weapon) {
  for (WeaponInfoEntry& entry : m_weaponInfos)
    if (entry.slot == slot) entry.weapon = weapon;
}

void KRVCMainWindow::closeWeaponInfo(int slot) {
  auto it = std::find_if(m_weaponInfos.begin(), m_weaponInfos.end(), [&](const WeaponInfoEntry& e) { return e.slot == slot; });
  if (it == m_weaponInfos.end()) return;
  // The pointer is copied out because erase() invalidates the iterator.
  qkCWindow* window = it->window;
  m_weaponInfos.erase(it);
  if (auto* dialog = dynamic_cast<qkCDialog*>(window)) dialog->setResult(0);
  window->destroy();
}

// --- The production window: one at a time.

void KRVCMainWindow::openProduction(int col, int row, int side) {
  // While a production window is open a further request is ignored, even one for another hex or
  // side.
  if (m_pProduction || g_productionFactory == nullptr) return;
  try {
    setProduction(g_productionFactory(*this, col, row, side));
  } catch (qkCError* error) {
    error->report(m_hWnd, nullptr);
    delete error;
  }
}

void KRVCMainWindow::closeProduction() {
  if (m_pProduction == nullptr) return;
  // The main window takes activation and focus while the production window still exists; otherwise
  // Windows would choose which window to activate next.
  SetForegroundWindow(m_hWnd);
  SetFocus(m_hWnd);
  qkCWindow* production = m_pProduction;
  setProduction(nullptr);
  production->destroy();
  refreshTroopList();
  refreshCountryInfo();
  refreshConditionInfo();
  // The game counts as unsaved after the window closes, whether or not anything was changed in it.
  m_world.setSaved(false);
}

// --- The chat window.

void KRVCMainWindow::setChild(KRVCGameChild kind, qkCWindow* window) {
  m_children[kind] = window;
  m_childHandles[kind] = window ? window->getHandle() : nullptr;
}

void KRVCMainWindow::setProduction(qkCWindow* production) {
  m_pProduction = production;
  m_productionHandle = production ? production->getHandle() : nullptr;
}

void KRVCMainWindow::setChat(qkCWindow* chat) {
  m_pChat = chat;
  m_chatHandle = chat ? chat->getHandle() : nullptr;
}

// The window is made on the first show and reused afterwards: hideChat keeps it, while closeChat
// destroys it, so the next show makes a new one.
void KRVCMainWindow::showChat() {
  if (m_pChat == nullptr && g_chatFactory) setChat(g_chatFactory(*this));
  if (m_pChat) ShowWindow(m_pChat->getHandle(), SW_SHOW);
}

void KRVCMainWindow::closeChat() {
  if (m_pChat == nullptr) return;
  qkCWindow* chat = m_pChat;
  setChat(nullptr);
  chat->destroy();
}

void KRVCMainWindow::hideChat() {
  if (isChatShown()) ShowWindow(m_pChat->getHandle(), SW_HIDE);
}

void KRVCMainWindow::toggleChat() {
  if (m_pChat == nullptr) {
    showChat();
    return;
  }
  ShowWindow(m_pChat->getHandle(), isChatShown() ? SW_HIDE : SW_SHOW);
}

bool KRVCMainWindow::isChatShown() const { return m_pChat != nullptr && IsWindowVisible(m_pChat->getHandle()); }

// --- The windows that were open when the last game run ended come back with the next one.

void KRVCMainWindow::restoreWindows() {
  const bool side = m_world.getLocalCountry() >= 0;
  if (environmentKey("ShowTroopList").readBool(false)) {
    if (isChildOpen(KRVCChildTroopList)) {
      if (!side) closeTroopList();
      else postToChild(KRVCChildTroopList, WM_CHILD_RELOAD);
    } else if (side) {
      openTroopList();
    }
  }
  // The default from gameChildIniKey is ignored: a key never written reads as false and the window
  // stays closed. Both kinds must have a key, as it is used without a null test.
  for (KRVCGameChild kind : {KRVCChildCountryInfo, KRVCChildConditionInfo}) {
    bool defaultValue = false;
    if (!environmentKey(gameChildIniKey(kind, defaultValue)).readBool(false)) continue;
    if (isChildOpen(kind)) postToChild(kind, WM_CHILD_RELOAD);
    else openChild(kind);
  }
  if (environmentKey("ShowRuleInfo").readBool(false)) {
    if (isChildOpen(KRVCChildRuleInfo)) postToChild(KRVCChildRuleInfo, WM_CHILD_REFRESH);
    else openRuleInfo();
  }
  // The tool window is the one that opens when its key was never written; the others here read
  // false.
  if (environmentKey("ShowTool").readBool(true)) {
    if (isChildOpen(KRVCChildTool)) postToTool(WM_TOOL_REFRESH_SIDE_BUTTONS);
    else openTool();
  }
  // A history that is already open gets no message here, unlike the windows above.
  if (environmentKey("ShowActionHistory").readBool(false) && !isChildOpen(KRVCChildHistory)) openHistory();
}
