// The main window's commands: the menu and the accelerators, the view toggles, the pause key and
// the environment settings.
#include <cstring>

#include "engine/clock/game_thread.h"
#include "framework/app/application.h"
#include "framework/sound/direct_music.h"
#include "framework/sound/sound_manager.h"
#include "platform/core/message_box.h"
#include "platform/core/shell_open.h"
#include "platform/ui/menu.h"
#include "shell/main/about_dialog.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "shell/main/window_messages.h"
#include "windows/conditions/sound_access.h"
#include "windows/products/product_list_dialog.h"
#include "windows/rules/rule_list_dialog.h"
#include "world/data/data_path.h"
#include "world/model/game.h"

namespace {

// The maker's home page (the help menu's web command).
constexpr const char* kHomePage = "http://www.orvanet.example/";

}  // namespace

// Returns 1 for a command known here, even when its conditions kept it from doing anything, and 0
// for an unknown one. The commands whose id carries an index are tested first, the single ones in
// the switch.
int KRVCMainWindow::onCommand(qkCMessage& msg, UINT id, UINT code) {
  if (const int speed = speedIndexOfCommand(id); speed >= 0) {
    // Greyed on a client; a choice that comes anyway changes nothing.
    if (choosesGameSpeed()) m_world.setGameSpeed(speed);
    return 1;
  }
  // The offset in the id is the layer's bit: ID_SEARCH_LAYER_FIRST + 3 flips bit 3. The lower
  // bound must be tested first, because the ids are unsigned and a smaller one would wrap in the
  // subtraction.
  if (id >= ID_SEARCH_LAYER_FIRST && id < ID_SEARCH_LAYER_FIRST + 5) {
    toggleSearchLayer(static_cast<int>(id - ID_SEARCH_LAYER_FIRST));
    return 1;
  }
  if (id >= ID_TROOP_LAYER_FIRST && id < ID_TROOP_LAYER_FIRST + 5) {
    toggleTroopLayer(static_cast<int>(id - ID_TROOP_LAYER_FIRST));
    return 1;
  }
  // Here the offset is the side's number, one id for each of eight sides: ID_ALLIANCE_FIRST + 2
  // proposes to side 2. The break commands below work the same way.
  if (id >= ID_ALLIANCE_FIRST && id < ID_ALLIANCE_FIRST + 8) {
    proposeAlliance(static_cast<int>(id - ID_ALLIANCE_FIRST));
    return 1;
  }
  if (id >= ID_ALLIANCE_BREAK_FIRST && id < ID_ALLIANCE_BREAK_FIRST + 8) {
    proposeAllianceBreak(static_cast<int>(id - ID_ALLIANCE_BREAK_FIRST));
    return 1;
  }
  // May be null, so the pause and resume cases test it before use.
  KRVCGameThread* thread = m_world.getGameThread();
  switch (id) {
    // The toggle runs first and the message is posted after it, so the tool window handles it with
    // the new state in place. The other list and information commands keep the same order.
    case ID_TROOP_LIST: toggleTroopList(); postToTool(WM_TOOL_REFRESH_TROOP_LIST); break;
    case ID_WEAPON_LIST: toggleWeaponList(); postToTool(WM_TOOL_REFRESH_WEAPON_LIST); break;
    case ID_LAND_INFO: toggleLandInfo(); postToTool(WM_TOOL_REFRESH_LAND_INFO); break;
    case ID_COUNTRY_INFO: toggleCountryInfo(); postToTool(WM_TOOL_REFRESH_COUNTRY_INFO); break;
    case ID_CONDITION_INFO: toggleConditionInfo(); break;
    case ID_NEW_GAME: m_pFiles->startNewGame(false); break;
    case ID_EXIT: requestClose(); break;
    // Acts only at zoom 1, and ID_VIEW_WIDE only at another zoom, so choosing the view already
    // shown changes nothing. ID_WIDE_TOGGLE switches either way, but only in a running game.
    case ID_VIEW_ZOOM: if (m_world.getZoom() == 1) toggleWideView(); break;
    case ID_VIEW_HEX_FRAME: toggleHexFrame(); postToTool(WM_TOOL_REFRESH_HEX_FRAME); break;
    case ID_VIEW_WIDE: if (m_world.getZoom() != 1) toggleWideView(); break;
    case ID_OPEN_GAME: m_pFiles->openSavedGame(false); break;
    case ID_SAVE_GAME: m_pFiles->saveToCurrentFile(); break;
    case ID_SAVE_GAME_AS:
      if (m_world.isNetworkGame()) m_pFiles->saveNetworkGame();
      else m_pFiles->saveGameAs();
      break;
    case ID_ENVIRONMENT: runEnvironmentSettings(); break;
    case ID_RULE_INFO: toggleRuleInfo(); postToTool(WM_TOOL_REFRESH_RULE_INFO); break;
    case ID_TOOL:
      if (isChildOpen(KRVCChildTool)) closeTool();
      else openTool();
      break;
    case ID_PRODUCT_EDIT:
    case ID_PRODUCT_READ:
    case ID_PRODUCT_WRITE: {
      // The mode is the distance from ID_PRODUCT_EDIT, so the values of the three ids must keep
      // matching the modes the dialog expects.
      KRVCProductListDialog dialog(this, static_cast<int>(id - ID_PRODUCT_EDIT));
      dialog.create();
      postToChild(KRVCChildWeaponList, WM_CHILD_REFRESH);
      break;
    }
    case ID_RESUME:
      // Outside a network game, a proposal still waiting for its answer keeps the clock stopped,
      // and the command is ignored until the request bits are cleared.
      if (!allianceRequestHoldsClock() && thread) thread->resumeClock();
      break;
    case ID_CHANGE_PLAYER: changePlayer(); break;
    case ID_SURRENDER: surrenderSide(m_world.getLocalCountry()); break;
    case ID_ABOUT: {
      KRVCAboutDialog about(this);
      about.create();
      break;
    }
    case ID_RULE_LIST: {
      KRVCRuleListDialog dialog(this);
      dialog.create();
      break;
    }
    case ID_END_GAME: endGame(true); break;
    case ID_LAND_MOVE: toggleLandMove(); break;
    case ID_PAUSE: if (thread) thread->pauseClock(true); break;
    case ID_WEB_PAGE:
      if (!isInternetReachable()) showMessageBox(m_hWnd, "インターネットに接続されていません。", "注意", MB_OK);
      else openOrReport(kHomePage);
      break;
    case ID_HELP: openOrReport(makeDataPath("help\\index.html")); break;
    case ID_LAND_TRANSPORT: toggleLandTransport(); break;
    case ID_LAND_AVOID: toggleLandAvoid(); break;
    case ID_HISTORY: toggleHistory(); postToTool(WM_TOOL_REFRESH_HISTORY); break;
    case ID_WIDE_TOGGLE: if (m_world.isRunning()) toggleWideView(); break;
    case ID_NEXT_TROOP: if (m_world.getLocalCountry() >= 0) m_world.selectNextTroop(); break;
    case ID_NEXT_BUILDING: if (m_world.getLocalCountry() >= 0) m_world.selectNextBuilding(); break;
    case ID_CHAT: toggleChat(); break;
    case ID_NETWORK_GAME:
      // A game in progress is left first, with the chance to save it; a network game's session
      // stays its own until it ends.
      if (m_world.isRunning() && m_world.isNetworkGame()) break;
      // The game may still be running after this call, so the state is asked again and the network
      // game starts only when none is left.
      endGame(true);
      if (!m_world.isRunning()) runNetworkGame(false);
      break;
    case ID_LAND_LABELS:
    case ID_WIN_LABELS: {
      KRVCEnvironment& settings = m_world.environment();
      // A reference into the live settings: flipping it changes the chosen label setting itself,
      // and any nonzero value turns to 0.
      auto& flag = id == ID_LAND_LABELS ? settings.MapOnLabel : settings.MapOnWinLabel;
      flag = flag ? 0 : 1;
      redrawWholeMap();
      postToTool(WM_TOOL_REFRESH_LABELS);
      break;
    }
    case ID_LABEL_CYCLE: if (m_world.isRunning()) cycleLabels(); break;
    case ID_PAUSE_KEY: onPauseKey(); break;
    case ID_SUPPLY_LINES: toggleSupplyLines(); break;
    default: return 0;
  }
  return 1;
}

bool KRVCMainWindow::choosesGameSpeed() const {
  // The speed is the game's: the host's batch carries it to every machine, and a client's own
  // choice would stand only on its menu until it became host and sent it.
  return decidesDiplomacy();
}

void KRVCMainWindow::openOrReport(const std::string& target) {
  // Opening is the desktop's; when it cannot be done the player hears of it.
  if (openWithDesktop(target.c_str())) return;
  showMessageBox(m_hWnd, desktopOpenFailure(target.c_str()).c_str(), "報告", MB_OK);
}

// Switches the player's pause on or off once the tests below have let the key through. They refuse
// it without a running game, during some entries and dialogs, and for a network player who has no
// living side.
void KRVCMainWindow::onPauseKey() {
  if (!m_world.isRunning()) return;
  // With the rule off, any open dialog keeps the key out. With it on, dialogs do not matter and
  // only the route entry tested next does.
  if (!m_world.isRuleOn(KRVCRuleClockWhileCommanding) && m_world.getOpenDialogCount() > 0) return;
  // Only an order entry that stands the clock keeps the key out. One the clock runs through (the
  // troop list's 表示 starts one, whichever window is active then) is no reason: the key pauses as
  // the menu's 停止 does, which ends the entry.
  if (m_world.isRuleOn(KRVCRuleClockWhileCommanding) && m_world.isRouteEntryActive()) return;
  if (m_world.isNetworkGame()) {
    const int side = m_world.getLocalCountry();
    if (side < 0 || side >= KRVCGame::kCountries || !m_world.isCountryAlive(side)) return;
  }
  KRVCGameThread* thread = m_world.getGameThread();
  if (thread == nullptr) return;
  // Resuming obeys the same alliance hold as ID_RESUME; pausing does not ask about it.
  if (m_world.isCommandPaused()) {
    if (!allianceRequestHoldsClock()) thread->resumeClock();
  } else {
    thread->pauseClock(true);
  }
}

void KRVCMainWindow::runEnvironmentSettings() {
  // A copy, taken before the dialog can change the live settings. The reference named after reads
  // those same settings once the dialog has closed, so comparing the two shows what changed.
  const KRVCEnvironment before = m_world.environment();
  const KRVCSoundAccess sound = soundAccess();
  // Null when there is no sound engine. It points to a local, which is enough because the dialog
  // is modal and returns before this method does.
  const KRVCSoundAccess* access = m_pSound ? &sound : nullptr;
  KRVCEnvironmentRunner runner = getEnvironmentRunner();
  if (runner == nullptr) return;
  const int result = runner(*this, access);
  const KRVCEnvironment& after = m_world.environment();
  if (result == IDOK) {
    if (m_world.isRunning()) {
      bool redraw = false;
      // A changed night setting forces the redraw by itself, so the label and number settings are
      // compared only when it stayed the same.
      if (after.StageNight != before.StageNight) {
        if (m_pMap) m_pMap->checkDayNight();
        redraw = true;
      } else {
        redraw = after.MapOnTroopNum != before.MapOnTroopNum || after.MapOnLabel != before.MapOnLabel ||
                 after.MapOnLabelSize != before.MapOnLabelSize || after.MapOnWinLabel != before.MapOnWinLabel ||
                 after.MapOnWinLabelSize != before.MapOnWinLabelSize;
      }
      if (redraw) {
        redrawWholeMap();
        postToTool(WM_TOOL_REFRESH_LABELS);
      }
    }
    // Outside the test for a running game, so switching the music on or off takes effect without
    // one too. An unchanged setting leaves the current track alone.
    if (after.PlayBGM != before.PlayBGM && m_pSound) {
      if (after.PlayBGM) m_pSound->restartMusic();
      else m_pSound->stopMusic();
    }
    return;
  }
  // Cancelled: the sliders may have changed the volumes while the dialog was open.
  m_world.environment().WaveVolume = before.WaveVolume;
  m_world.environment().SeVolume = before.SeVolume;
  // Restoring the settings does not by itself reach the engines, so the old volumes are also set
  // on whichever of them exist.
  if (access == nullptr) return;
  if (access->music) {
    access->music->setVolume(0, before.WaveVolume);
    access->music->setVolume(1, before.SeVolume);
  }
  if (access->sounds) {
    // Channel 0 takes the music volume and channels 2 to 18, seventeen of them, the effect volume;
    // channel 1 is not touched here. The music engine above uses channel 1 for the effect volume
    // instead.
    access->sounds->setVolume(0, before.WaveVolume);
    for (int channel = 2; channel <= 18; ++channel) access->sounds->setVolume(channel, before.SeVolume);
  }
}

// --- View toggles: each redraws the whole map, then tells the window that shows the setting.

void KRVCMainWindow::redrawWholeMap() {
  // The whole mask is set before the refresh is posted, so the refresh finds each hex marked.
  // Either object may be missing, and its step is then skipped.
  if (KRVCHexMask* mask = m_world.getRedrawMask()) mask->setAll();
  if (m_pMap) m_pMap->postRefresh();
}

namespace {

// Flips one bit and keeps the others: mask 5 (binary 101) with bit 1 gives 7, and the same call
// again gives 5. A bit outside 0 to 7 returns the mask unchanged; a negative shift would be
// undefined, and a higher bit would be lost in the cast.
std::uint8_t flipBit(std::uint8_t mask, int bit) {
  if (bit < 0 || bit > 7) return mask;
  return static_cast<std::uint8_t>(mask ^ (1u << bit));
}

}  // namespace

// The switch is a mask with one bit for each layer, so it is read, changed in one bit and written
// back whole. The three toggles that follow work alike on their own switches.
void KRVCMainWindow::toggleSearchLayer(int bit) {
  m_world.setViewSwitch(KRVCGame::ViewDetectionLayers, flipBit(m_world.getViewSwitch(KRVCGame::ViewDetectionLayers), bit));
  redrawWholeMap();
  postToPanel(WM_PANEL_REFRESH_SEARCH_LAYERS);
}

void KRVCMainWindow::toggleTroopLayer(int bit) {
  m_world.setViewSwitch(KRVCGame::ViewTroopLayers, flipBit(m_world.getViewSwitch(KRVCGame::ViewTroopLayers), bit));
  redrawWholeMap();
  postToPanel(WM_PANEL_REFRESH_TROOP_LAYERS);
}

void KRVCMainWindow::toggleJammingView(int bit) {
  m_world.setViewSwitch(KRVCGame::ViewJamming, flipBit(m_world.getViewSwitch(KRVCGame::ViewJamming), bit));
  redrawWholeMap();
  postToPanel(WM_PANEL_REFRESH_JAMMING_VIEW);
}

void KRVCMainWindow::toggleInterceptView(int bit) {
  m_world.setViewSwitch(KRVCGame::ViewInterception, flipBit(m_world.getViewSwitch(KRVCGame::ViewInterception), bit));
  redrawWholeMap();
  postToPanel(WM_PANEL_REFRESH_INTERCEPT_VIEW);
}

// Zoom 1 becomes 0 and any other value becomes 1, so the result is one of these two whatever was
// set before.
void KRVCMainWindow::toggleWideView() {
  m_world.setZoom(m_world.getZoom() == 1 ? 0 : 1);
  redrawWholeMap();
  postToTool(WM_TOOL_REFRESH);
}

// The tool window is not told here: onCommand posts WM_TOOL_REFRESH_HEX_FRAME after the call, and
// another caller has to do so itself if the button is to follow.
void KRVCMainWindow::toggleHexFrame() {
  m_world.setViewSwitch(KRVCGame::ViewHexFrame, m_world.getViewSwitch(KRVCGame::ViewHexFrame) == 1 ? 0 : 1);
  redrawWholeMap();
}

// Any value other than 1 counts as off and becomes 1.
void KRVCMainWindow::toggleSupplyLines() {
  m_world.setViewSwitch(KRVCGame::ViewSupplyLines, m_world.getViewSwitch(KRVCGame::ViewSupplyLines) == 1 ? 0 : 1);
  redrawWholeMap();
}

// The pairs in the cycle below are the land labels, then the win labels; any nonzero setting
// counts as on. Both values are read before either is changed, so one call makes exactly one step.
void KRVCMainWindow::cycleLabels() {
  KRVCEnvironment& settings = m_world.environment();
  const bool land = settings.MapOnLabel != 0;
  const bool win = settings.MapOnWinLabel != 0;
  // (1,1) -> (1,0) -> (0,1) -> (0,0) -> (1,1)
  if (land && win) settings.MapOnWinLabel = 0;
  else if (land) settings.MapOnLabel = 0, settings.MapOnWinLabel = 1;
  else if (win) settings.MapOnWinLabel = 0;
  else settings.MapOnLabel = 1, settings.MapOnWinLabel = 1;
  redrawWholeMap();
  postToTool(WM_TOOL_REFRESH_LABELS);
}

// Hides both kinds when at least one is on, and shows both only when neither is: (1,0) goes to
// (0,0), then to (1,1). A mixed state is therefore not restored by a second call. Unlike
// cycleLabels, this posts nothing to the tool window.
void KRVCMainWindow::toggleAllLabels() {
  KRVCEnvironment& settings = m_world.environment();
  const int value = settings.MapOnLabel != 0 || settings.MapOnWinLabel != 0 ? 0 : 1;
  settings.MapOnLabel = value;
  settings.MapOnWinLabel = value;
  redrawWholeMap();
}
