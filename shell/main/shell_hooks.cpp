/*
 * Passes the world's reports and requests on to the main window. Alliance notices and map displays
 * become posted window messages, view refreshes use the window's relays, and sounds go straight to
 * its sound engines. Posted work is only queued when a method returns, while showExplosion and
 * changeAtRest work through direct calls. The map window and the sound engines can be null, so
 * they are looked up and tested on each use.
 */
#include "shell/main/shell_hooks.h"

#include "platform/core/message_queue.h"
#include "shell/main/developer_mode.h"
#include "shell/main/game_children.h"
#include "shell/main/game_notices.h"
#include "shell/main/main_window.h"
#include "shell/main/window_messages.h"
#include "shell/map/map_messages.h"
#include "world/model/game.h"

void KRVCShellHooks::postMainNotice(KRVCMainNotice notice, std::intptr_t wParam, std::intptr_t lParam) {
  UINT message = 0;
  switch (notice) {
    case KRVCMainNotice::AllianceBusy: message = WM_MAIN_ALLIANCE_BUSY; break;
    case KRVCMainNotice::AllianceRequest: message = WM_MAIN_ALLIANCE_REQUEST; break;
    case KRVCMainNotice::AllianceRejected: message = WM_MAIN_ALLIANCE_REJECTED; break;
    case KRVCMainNotice::AllianceResult:
      // The world packs target x 65536 + proposer; the main window reads proposer low, target high.
      message = WM_MAIN_ALLIANCE_RESULT;
      break;
    // Goes out through two relays instead of a main window message, so it returns before the
    // common post and ignores both parameters.
    case KRVCMainNotice::SideButtonsChanged:
      m_main.refreshPanelSideButtons();
      m_main.postToTool(WM_TOOL_REFRESH_SIDE_BUTTONS);
      return;
  }
  // The handle is tested because PostMessageA with a null window posts to the calling thread's own
  // queue. The parameters pass unchanged: target 3 and proposer 1 packed as 3 x 65536 + 1 = 196609
  // read back as low word 1, high word 3.
  if (m_main.getHandle()) PostMessageA(m_main.getHandle(), message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
}

bool KRVCShellHooks::canShowNotices() const { return m_main.isMainWindowShown() && !m_main.areFightDisplaysHeld(); }

// The notice methods here make no test of canShowNotices themselves.
void KRVCShellHooks::showDefeatNotice(int country, int reason) { gameNotices().showDefeatNotice(m_main, country, reason); }
void KRVCShellHooks::showOccupationNotice(const KRVCBuilding& before, const KRVCBuilding& after) {
  gameNotices().showOccupationNotice(m_main, before, after);
}
void KRVCShellHooks::showDestructionNotice(const KRVCBuilding& before, const KRVCBuilding& after) {
  gameNotices().showDestructionNotice(m_main, before, after);
}
void KRVCShellHooks::showRepairNotice(const KRVCBuilding& before, const KRVCBuilding& after) {
  gameNotices().showRepairNotice(m_main, before, after);
}
void KRVCShellHooks::showPillboxDestructionNotice(const KRVCPillbox& before, const KRVCPillbox& after) {
  gameNotices().showPillboxDestructionNotice(m_main, before, after);
}

void KRVCShellHooks::refreshMap() { m_main.redrawWholeMap(); }

// The relays skip an absent window, so a closed troop list or country window needs no test here.
void KRVCShellHooks::refreshViewsAfterSurrender() {
  m_main.redrawPanel();
  m_main.refreshPanelTroop();
  m_main.refreshTroopList();
  m_main.refreshPanelHex();
  m_main.refreshCountryInfo();
}

void KRVCShellHooks::refreshCountryInfo() { m_main.refreshCountryInfo(); }

bool KRVCShellHooks::postMapDisplay(KRVCDisplayRequest request, std::intptr_t wParam, std::intptr_t lParam,
                                    std::uint32_t ticket) {
  // A hidden main window shows nothing: the request counts as shown at once.
  KRVCGameMap* map = m_main.getMapWindow();
  if (map == nullptr || map->getHandle() == nullptr || !m_main.isMainWindowShown()) return false;
  UINT message = 0;
  switch (request) {
    case KRVCDisplayRequest::Bomb: message = WM_MAP_BOMB; break;
    case KRVCDisplayRequest::Explosion: message = WM_MAP_EXPLOSION; break;
    case KRVCDisplayRequest::DoubleExplosion: message = WM_MAP_DOUBLE_EXPLOSION; break;
    case KRVCDisplayRequest::MegaBomb: message = WM_MAP_MEGA_BOMB; break;
    case KRVCDisplayRequest::DamageNumbers: message = WM_MAP_DAMAGE_NUMBERS; break;
    case KRVCDisplayRequest::TroopFlash: message = WM_MAP_FLASH_TROOP; break;
    case KRVCDisplayRequest::RedrawHex: message = WM_MAP_REDRAW_HEX; break;
  }
  // True means queued, not yet drawn. A failed post gives false, the same answer as a hidden
  // window.
  return PostMessageA(map->getHandle(), message, static_cast<WPARAM>(wParam), withDisplayTicket(lParam, ticket)) != FALSE;
}

void KRVCShellHooks::showExplosion(int col, int row, int size) {
  constexpr int kWithSound = 1;
  m_main.world().showExplosion(col, row, kWithSound, size);
  // Comes after the display and throws KRVCThinkProcActionExp if the game was stopped meanwhile,
  // so callers must let that exception pass.
  m_main.bringToFrontAndEndIfStopped();
}

void KRVCShellHooks::playSoundEffect(int number) {
  // The engines are null once given up at closing; the sound is then dropped.
  if (KRVCGameSound* sound = m_main.soundEngines()) sound->playSoundEffect(number);
}

void KRVCShellHooks::playAlertSound() {
  if (KRVCGameSound* sound = m_main.soundEngines()) sound->playAlertSound();
}

bool KRVCShellHooks::getViewArea(int& col, int& row, int& width, int& height) const {
  const KRVCGameMap* map = m_main.getMapWindow();
  // Without a map window the result is false and the four references keep the caller's values.
  return map != nullptr && map->readViewArea(col, row, width, height);
}

void* KRVCShellHooks::getMainWindow() const { return m_main.getHandle(); }

// The leading :: selects the global function; without it the method would call itself endlessly.
bool KRVCShellHooks::isDeveloperMode() const { return ::isDeveloperMode(); }
bool KRVCShellHooks::changeAtRest(const std::function<bool()>& change) { return m_main.changeWorldAtRest(change); }

void KRVCShellHooks::showSelectedTroop(int list, int index, int col, int row) {
  m_main.postToMap(WM_MAP_BLINK_HEX, packHexParam(col, row));
  m_main.showPanelTroop(list, index);
  // Posted after the troop, so the panel handles the hex second.
  m_main.showPanelHex(col, row);
}

void KRVCShellHooks::showSelectedHex(int col, int row) {
  m_main.postToMap(WM_MAP_BLINK_HEX, packHexParam(col, row));
  m_main.showPanelHex(col, row);
}
