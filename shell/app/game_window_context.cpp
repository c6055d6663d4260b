/*
 * Carries requests from the shared windows to the game's main window, and supplies the functions
 * that build that window's children. Closing requests and those given to askMain become posted
 * messages, while the others call the main window directly; without a main window they do nothing
 * or answer false. The questions whether a kind of window exists at all look at the registered
 * factories instead, so they depend on registerGameWindows having run. The factories answer null
 * when a window could not be made.
 */
#include "shell/app/game_window_context.h"

#include "platform/core/paint.h"
#include "shell/main/main_window.h"
#include "shell/main/window_messages.h"
#include "shell/map/game_map_link.h"
#include "windows/common/window_templates.h"
#include "shell/main/game_sound.h"
#include "windows/rules/rule_info_window.h"
#include "windows/chart/condition_info_window.h"
#include "windows/countryinfo/change_player_dialog.h"
#include "windows/countryinfo/country_info_window.h"
#include "windows/history/history_option_window.h"
#include "windows/history/history_window.h"
#include "windows/tool/tool_window.h"
#include "windows/trooplist/troop_list_window.h"
#include "windows/troops/troop_list_option_window.h"
#include "shell/main/developer_mode.h"
#include "windows/terrain/land_windows.h"
#include "shell/report/report_notices.h"
#include "shell/panel/info_panel_window.h"
#include "windows/weapons/weapon_info_window.h"
#include "windows/weapons/weapon_list_window.h"
#include "world/model/game.h"

namespace {

KRVCMainWindow* mainWindow() { return KRVCMainWindow::get(); }

// Does nothing until the main window object has a real window, since in Win32 a message posted to
// a null handle goes to the thread instead. The caller carries on before the message is handled.
void postToMain(UINT message, WPARAM wParam) {
  if (KRVCMainWindow* main = mainWindow(); main && main->getHandle()) PostMessageA(main->getHandle(), message, wParam, 0);
}

// A kind other than move, avoid or transport counts as the plain land information window.
KRVCGameChild childOfLandKind(int kind) {
  switch (kind) {
    case KRVCLandMove: return KRVCChildLandMove;
    case KRVCLandAvoid: return KRVCChildLandAvoid;
    case KRVCLandTransport: return KRVCChildLandTransport;
    default: return KRVCChildLandInfo;
  }
}

// There is no default label, so a compiler that checks switches over enums can point out a request
// without a message. The 0 at the end answers values outside the enum, and askMain posts nothing
// for it.
UINT mainMessageOf(KRVCMainRequest request) {
  switch (request) {
    case KRVCMainRequest::NextTroop: return WM_MAIN_NEXT_TROOP;
    case KRVCMainRequest::NextBuilding: return WM_MAIN_NEXT_BUILDING;
    case KRVCMainRequest::ToggleWideView: return WM_MAIN_TOGGLE_WIDE_VIEW;
    case KRVCMainRequest::ToggleHexFrame: return WM_MAIN_TOGGLE_HEX_FRAME;
    case KRVCMainRequest::ToggleLabels: return WM_MAIN_TOGGLE_LABELS;
    case KRVCMainRequest::ToggleWeaponList: return WM_MAIN_TOGGLE_WEAPON_LIST;
    case KRVCMainRequest::ToggleLandInfo: return WM_MAIN_TOGGLE_LAND_INFO;
    case KRVCMainRequest::ToggleTroopList: return WM_MAIN_TOGGLE_TROOP_LIST;
    case KRVCMainRequest::ToggleCountryInfo: return WM_MAIN_TOGGLE_COUNTRY_INFO;
    case KRVCMainRequest::ToggleHistory: return WM_MAIN_TOGGLE_HISTORY;
    case KRVCMainRequest::ToggleRuleInfo: return WM_MAIN_TOGGLE_RULE_INFO;
    case KRVCMainRequest::ToggleTroopListOption: return WM_MAIN_TOGGLE_TROOP_LIST_OPTION;
    case KRVCMainRequest::ToggleHistoryOption: return WM_MAIN_TOGGLE_HISTORY_OPTION;
    case KRVCMainRequest::CloseTool: return WM_MAIN_CLOSE_TOOL;
    case KRVCMainRequest::CloseTroopList: return WM_MAIN_CLOSE_TROOP_LIST;
    case KRVCMainRequest::CloseCountryInfo: return WM_MAIN_CLOSE_COUNTRY_INFO;
    case KRVCMainRequest::CloseConditionInfo: return WM_MAIN_CLOSE_CONDITION_INFO;
    case KRVCMainRequest::CloseHistory: return WM_MAIN_CLOSE_HISTORY;
    case KRVCMainRequest::PickMusic: return WM_MAIN_PICK_BGM;
  }
  return 0;
}

// Each window object deletes itself with its window; one whose window could not be made is dropped.
template <class Window>
qkCWindow* keptChild(Window* window) {
  // The constructor has already tried to make the window, so a null handle means that it failed.
  // No window exists then to delete the object, which is why it is deleted here.
  if (window->getHandle() == nullptr) {
    delete window;
    return nullptr;
  }
  return window;
}

// The same for a window object that makes its window in create().
template <class Window>
qkCWindow* createdChild(Window* window) {
  if (!window->create()) {
    delete window;
    return nullptr;
  }
  return window;
}

// Each instantiation is an ordinary function taking the main window, so it can be registered as a
// factory by name. The window class needs a constructor that takes the main window alone.
template <class Window>
qkCWindow* shownChild(KRVCMainWindow& main) {
  qkCWindow* window = keptChild(new Window(&main));
  if (window == nullptr) return nullptr;
  // A window opened by the player comes up above the map, the panel and the other windows.
  SetWindowPos(window->getHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // For a child window ShowWindow leaves the z-order alone, so the call above is what brings it to
  // the front.
  ShowWindow(window->getHandle(), SW_SHOW);
  // Paints now rather than when the message loop next gets to it.
  UpdateWindow(window->getHandle());
  return window;
}

// A window made on the world, left shown or hidden as its own constructor leaves it.
template <class Window>
qkCWindow* worldChild(KRVCMainWindow& main) {
  return keptChild(new Window(&main, main.world()));
}

qkCWindow* makeRuleInfo(KRVCMainWindow& main) { return createdChild(new KRVCRuleWindow(&main, main.world())); }

// An option window belongs to a list window and so needs that window as well as the main one; this
// is why it has a kind of factory of its own. It starts from the option held in the world's
// environment.
qkCWindow* makeHistoryOption(KRVCMainWindow& main, qkCWindow* history) {
  return keptChild(new KRVCHistoryOptionWindow(&main, history, main.world().environment().HistoryOption));
}

qkCWindow* makeTroopListOption(KRVCMainWindow& main, qkCWindow* troopList) {
  return keptChild(new KRVCTroopListOptionWindow(&main, troopList, main.world().environment().TroopListOption,
                                                 KRVCTroopListOptionWindow::kGameForm));
}

// The result is read as soon as create() returns, so create() has to run the dialog to its end.
// Only a result of 1 counts as yes.
bool runChangePlayer(KRVCMainWindow& main) {
  KRVCChangePlayerDialog dialog(&main, main.world());
  dialog.create();
  return dialog.getResult() == 1;
}

qkCWindow* makeWeaponInfo(KRVCMainWindow& main, int weapon, int slot) {
  return createdChild(new KRVCWeaponInfoWindow(&main, weapon, slot));
}

}  // namespace

// The base class receives the address of the world's own counter, and the world itself is kept in
// m_world, so the world must outlive this context. KRVCGameProgram's destructor keeps to that by
// dropping the context first.
KRVCGameWindowContext::KRVCGameWindowContext(KRVCGameTables& tables, KRVCGame& world)
    : KRVCWindowContext(tables, &world.openDialogCounter()), m_world(world) {}

void KRVCGameWindowContext::openWeaponInfo(int weapon) {
  if (KRVCMainWindow* main = mainWindow()) main->openWeaponInfo(weapon);
}
// The windows ask from inside their own handlers: the request is posted, so that no window is
// destroyed while one of its handlers runs.
void KRVCGameWindowContext::closeWeaponInfo(int slot) { postToMain(WM_MAIN_CLOSE_WEAPON_INFO, static_cast<WPARAM>(slot)); }
void KRVCGameWindowContext::updateWeaponInfoSlot(int slot, int weapon) {
  if (KRVCMainWindow* main = mainWindow()) main->updateWeaponInfoSlot(slot, weapon);
}
// A request that maps to 0 is dropped here without a message.
void KRVCGameWindowContext::askMain(KRVCMainRequest request) {
  if (const UINT message = mainMessageOf(request)) postToMain(message, 0);
}
void KRVCGameWindowContext::closeRuleInfo() { postToMain(WM_MAIN_CLOSE_RULE_INFO, 0); }
void KRVCGameWindowContext::closeWeaponList() { postToMain(WM_MAIN_CLOSE_WEAPON_LIST, 0); }
// Going through childOfLandKind makes an unknown kind close the land information window.
void KRVCGameWindowContext::closeLandWindow(int kind) {
  switch (childOfLandKind(kind)) {
    case KRVCChildLandMove: postToMain(WM_MAIN_CLOSE_LAND_MOVE, 0); break;
    case KRVCChildLandAvoid: postToMain(WM_MAIN_CLOSE_LAND_AVOID, 0); break;
    case KRVCChildLandTransport: postToMain(WM_MAIN_CLOSE_LAND_TRANSPORT, 0); break;
    default: postToMain(WM_MAIN_CLOSE_LAND_INFO, 0); break;
  }
}

// The number comes in as a plain int, so its range is checked before it is cast to the enum.
bool KRVCGameWindowContext::isGameChildOpen(int kind) const {
  KRVCMainWindow* main = mainWindow();
  return main && kind >= 0 && kind < KRVCChildCount && main->isChildOpen(static_cast<KRVCGameChild>(kind));
}
// True once a factory is registered for the kind, whether or not such a window is open.
bool KRVCGameWindowContext::hasGameChild(int kind) const {
  return kind >= 0 && kind < KRVCChildCount && hasGameChildFactory(static_cast<KRVCGameChild>(kind));
}
// Stays silent when the main window or its sound engines are missing.
void KRVCGameWindowContext::playSoundEffect(int number) {
  if (KRVCMainWindow* main = mainWindow())
    if (KRVCGameSound* sound = main->soundEngines()) sound->playSoundEffect(number);
}
void KRVCGameWindowContext::refreshTroopList() {
  if (KRVCMainWindow* main = mainWindow()) main->refreshTroopList();
}
// Tells whether an option window can be made at all; isTroopListOptionVisible tells whether it is
// showing now.
bool KRVCGameWindowContext::hasTroopListOption() const { return getOptionWindowFactory(KRVCChildTroopList) != nullptr; }
bool KRVCGameWindowContext::isTroopListOptionVisible() const {
  KRVCMainWindow* main = mainWindow();
  return main && main->isTroopListOptionVisible();
}
void KRVCGameWindowContext::dockTroopListOption() {
  if (KRVCMainWindow* main = mainWindow()) main->dockTroopListOption();
}
bool KRVCGameWindowContext::hasHistoryOption() const { return getOptionWindowFactory(KRVCChildHistory) != nullptr; }
bool KRVCGameWindowContext::isHistoryOptionVisible() const {
  KRVCMainWindow* main = mainWindow();
  return main && main->isHistoryOptionVisible();
}
void KRVCGameWindowContext::dockHistoryOption() {
  if (KRVCMainWindow* main = mainWindow()) main->dockHistoryOption();
}
void KRVCGameWindowContext::showTroopEverywhere(int list, int troop) {
  if (KRVCMainWindow* main = mainWindow()) main->showTroopEverywhere(list, troop);
}
void KRVCGameWindowContext::refreshPanelTroop() {
  if (KRVCMainWindow* main = mainWindow()) main->refreshPanelTroop();
}
// The leading :: selects the free function; without it the method would call itself without end.
bool KRVCGameWindowContext::isDeveloperMode() const { return ::isDeveloperMode(); }

// runGame calls this after setting the window context and before creating the main window, so the
// factories are in place by the time that window can ask for a child.
void registerGameWindows() {
  registerSharedWindowTemplates();
  registerGameChildFactory(KRVCChildLandInfo, shownChild<KRVCLandListWindow>);
  registerGameChildFactory(KRVCChildLandMove, shownChild<KRVCLandMoveListWindow>);
  registerGameChildFactory(KRVCChildLandAvoid, shownChild<KRVCLandAvoidListWindow>);
  registerGameChildFactory(KRVCChildLandTransport, shownChild<KRVCLandTransportListWindow>);
  registerGameChildFactory(KRVCChildWeaponList, shownChild<KRVCWeaponListWindow>);
  registerGameChildFactory(KRVCChildRuleInfo, makeRuleInfo);
  // Weapon windows are registered apart from the other children because their factory also takes a
  // weapon and a slot.
  registerWeaponInfoFactory(makeWeaponInfo);
  registerGameChildFactory(KRVCChildTool, worldChild<KRVCToolWindow>);
  registerGameChildFactory(KRVCChildTroopList, worldChild<KRVCTroopListWindow>);
  // Registered under the kind of the list it belongs to, the same key that hasTroopListOption
  // looks up.
  registerOptionWindowFactory(KRVCChildTroopList, makeTroopListOption);
  registerGameChildFactory(KRVCChildCountryInfo, worldChild<KRVCCountryInfoWindow>);
  registerGameChildFactory(KRVCChildConditionInfo, worldChild<KRVCConditionInfoWindow>);
  registerGameChildFactory(KRVCChildHistory, worldChild<KRVCHistoryWindow>);
  registerOptionWindowFactory(KRVCChildHistory, makeHistoryOption);
  registerChangePlayerRunner(runChangePlayer);
  registerInfoPanel();
  registerShellReports();
  registerGameMapWindow();
}
