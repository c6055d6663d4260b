// The menu states: just before a menu of the main window opens, its items are enabled, greyed and
// checked from the game's state, and the lower half of the view menu is built afresh.
#include "battle/skirmex_scene.h"
#include "battle/skirmex_types.h"
#include "engine/clock/game_thread.h"
#include "network/net_player_table.h"
#include "platform/ui/menu.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "world/model/game.h"

namespace {

void setEnabled(HMENU menu, UINT id, bool enabled) { EnableMenuItem(menu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED)); }
// Addresses an item by its zero-based position, which suits entries that open a submenu and so
// have no command id of their own. Separators count too, so adding or moving an item in the menu
// shifts which one the fixed positions used below refer to.
void setEnabledAt(HMENU menu, int position, bool enabled) {
  EnableMenuItem(menu, static_cast<UINT>(position), MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
}

// The index is the layer's bit number: entry i gets command firstId + i, and checkMask in
// onInitMenuPopup tests bit i for the same command. Reordering the texts would put the check marks
// beside the wrong layers.
const char* const kLayerTexts[5] = {"高空(&H)", "低空(&L)", "地上(&A)", "海上(&S)", "海中(&U)"};

HMENU buildLayerMenu(UINT firstId) {
  HMENU menu = CreatePopupMenu();
  for (int i = 0; i < 5; ++i) AppendMenuA(menu, MF_STRING, firstId + i, kLayerTexts[i]);
  return menu;
}

// The local side of this computer's player (the local entry of the network table in a network
// game, else the current side), -1 none.
int localPlayerSide(const KRVCGame& world) {
  if (world.isNetworkGame()) {
    // In a network game the side comes from the slot whose player is this machine's, not from the
    // current side. A missing slot or a side outside 0 to kCountries - 1 both become -1, so
    // callers need to test one value.
    const KRVCNetPlayerTable::Slot* slot = netPlayerTable().findSlot(netPlayerTable().localId.load());
    const int side = slot ? slot->side.load() : -1;
    return side >= 0 && side < KRVCGame::kCountries ? side : -1;
  }
  return world.getLocalCountry();
}

// The flag says something about this game only while a network game is on, so initFilePopup
// consults it together with its network condition.
bool isNetworkHost(const KRVCGame& world) { return netPlayerTable().isHost.load() != 0; }

// Whether the side is the current side and takes part in play (a network game's local player).
bool currentSideInPlay(const KRVCGame& world) {
  const int side = world.getLocalCountry();
  // The range test has to come first: it keeps -1 from reaching isCountryAlive.
  return side >= 0 && side < KRVCGame::kCountries && world.isCountryAlive(side);
}

}  // namespace

// Reads the state, adds the check bit and writes it back, because MIIM_STATE replaces the whole
// state: writing MFS_CHECKED alone would also re-enable a greyed item. An id that the menu does
// not hold fails at the read, and nothing changes.
void KRVCMainWindow::checkMenuItem(HMENU menu, UINT id) {
  MENUITEMINFOA info{};
  info.fMask = MIIM_STATE;
  if (!GetMenuItemInfoA(menu, id, FALSE, &info)) return;
  info.fState |= MFS_CHECKED;
  SetMenuItemInfoA(menu, id, FALSE, &info);
}

void KRVCMainWindow::uncheckMenuItem(HMENU menu, UINT id) {
  MENUITEMINFOA info{};
  info.fMask = MIIM_STATE;
  if (!GetMenuItemInfoA(menu, id, FALSE, &info)) return;
  // Clears the check bit alone, so a greyed item stays grey.
  info.fState &= ~MFS_CHECKED;
  SetMenuItemInfoA(menu, id, FALSE, &info);
}

void KRVCMainWindow::onInitMenuPopup(HMENU menu, int position) {
  // A running battle scene ends before any menu shows.
  endBattleScene();
  // Nested popups are recognized by their first command, since a position counts within the parent
  // menu only. The search layer popup, for example, sits at position 3 of the view menu and would
  // otherwise be taken for case 3 below. GetMenuItemID gives -1 when there is no such item or it
  // opens a submenu, which matches none of these ids and leads on to the switch.
  const UINT first = GetMenuItemID(menu, 0);
  // Bit n of the mask belongs to command firstId + n. A mask of 5 (binary 00101) checks the first
  // and third items and clears the other three, so marks from an earlier opening do not linger.
  auto checkMask = [&](UINT firstId, std::uint8_t mask) {
    for (int bit = 0; bit < 5; ++bit) {
      if (mask & (1u << bit)) checkMenuItem(menu, firstId + bit);
      else uncheckMenuItem(menu, firstId + bit);
    }
  };
  if (first == ID_TROOP_LAYER_FIRST) return checkMask(ID_TROOP_LAYER_FIRST, m_world.getViewSwitch(KRVCGame::ViewTroopLayers));
  if (first == ID_SEARCH_LAYER_FIRST) return checkMask(ID_SEARCH_LAYER_FIRST, m_world.getViewSwitch(KRVCGame::ViewDetectionLayers));
  if (first == ID_SPEED_1) {
    // The game's speed, as the host's batch last brought it here; only the host may change it.
    const int speed = m_world.environment().GameSpeed;
    const bool choosable = choosesGameSpeed();
    for (int i = 0; i < 10; ++i) {
      // The mark and the greying are set independently, so the current speed stays visible when it
      // cannot be chosen. A speed outside 0 to 9 leaves all ten items unchecked.
      if (i == speed) checkMenuItem(menu, commandOfSpeedIndex(i));
      else uncheckMenuItem(menu, commandOfSpeedIndex(i));
      setEnabled(menu, commandOfSpeedIndex(i), choosable);
    }
    return;
  }
  if (first == ID_ALLIANCE_FIRST) return initAlliancePopup(menu, true);
  if (first == ID_ALLIANCE_BREAK_FIRST) return initAlliancePopup(menu, false);
  switch (position) {
    case 0: initFilePopup(menu); break;
    case 1: initInfoPopup(menu); break;
    case 2: {
      const bool enabled = m_world.isRunning() && m_world.getLocalCountry() >= 0;
      setEnabled(menu, ID_NEXT_TROOP, enabled);
      setEnabled(menu, ID_NEXT_BUILDING, enabled);
      break;
    }
    case 3:
      setEnabled(menu, ID_TOOL, m_world.isRunning() && hasGameChildFactory(KRVCChildTool));
      if (m_world.isRunning() && isChildOpen(KRVCChildTool)) checkMenuItem(menu, ID_TOOL);
      else uncheckMenuItem(menu, ID_TOOL);
      break;
    case 4: initViewPopup(menu); break;
    case 5: initGamePopup(menu); break;
    default: break;
  }
}

void KRVCMainWindow::initFilePopup(HMENU menu) {
  const bool running = m_world.isRunning();
  const bool network = m_world.isNetworkGame();
  const bool host = isNetworkHost(m_world);
  // The shared condition for starting, opening and saving: the world must accept a new game and no
  // battle scene may be running.
  const bool b = m_world.canStartNewGame() && !isBattleSceneRunning();
  setEnabled(menu, ID_NEW_GAME, b);
  setEnabled(menu, ID_OPEN_GAME, b);
  // A running network game still holds its session: a new one starts only after it.
  setEnabled(menu, ID_NETWORK_GAME, b && !(running && network));
  bool end = running && b;
  // A network player whose side is out of play may leave the running game even when b is false;
  // everybody else needs b as well.
  if (network && running && !currentSideInPlay(m_world)) end = true;
  setEnabled(menu, ID_END_GAME, end);
  bool saveAs = false;
  if (network) saveAs = host && running && b;
  else saveAs = running && b;
  setEnabled(menu, ID_SAVE_GAME_AS, saveAs);
  bool save = false;
  // A plain save needs a file that the game already has, unlike "save as". In a network game both
  // are left to the host: a client keeps save at false here.
  if (!(network && !host)) save = running && m_world.hasSaveFile() && b;
  setEnabled(menu, ID_SAVE_GAME, save);
  setEnabledAt(menu, 11, !running);
  setEnabledAt(menu, 12, !running);
  setEnabled(menu, ID_EXIT, !isBattleSceneRunning());
  // The settings dialog comes with the program's sound; without it the item stays grey.
  setEnabled(menu, ID_ENVIRONMENT, getEnvironmentRunner() != nullptr);
}

void KRVCMainWindow::initInfoPopup(HMENU menu) {
  const bool running = m_world.isRunning();
  // The enabled field holds just the game's own condition for the item; the loop combines it with
  // whether the window's kind has a factory.
  struct Item {
    UINT id;
    KRVCGameChild kind;
    bool enabled;
  } items[] = {
      {ID_WEAPON_LIST, KRVCChildWeaponList, true},
      {ID_LAND_INFO, KRVCChildLandInfo, true},
      {ID_LAND_MOVE, KRVCChildLandMove, true},
      {ID_LAND_AVOID, KRVCChildLandAvoid, true},
      {ID_LAND_TRANSPORT, KRVCChildLandTransport, true},
      {ID_TROOP_LIST, KRVCChildTroopList, running && m_world.getLocalCountry() >= 0},
      {ID_COUNTRY_INFO, KRVCChildCountryInfo, running},
      {ID_CONDITION_INFO, KRVCChildConditionInfo, running},
      {ID_HISTORY, KRVCChildHistory, running},
      {ID_RULE_INFO, KRVCChildRuleInfo, running},
  };
  for (const Item& item : items) {
    // A window that this build cannot make yet stays grey.
    setEnabled(menu, item.id, item.enabled && hasGameChildFactory(item.kind));
    // The mark follows the open window, not the enabled state, so an item can be grey and checked
    // at once.
    if (isChildOpen(item.kind)) checkMenuItem(menu, item.id);
    else uncheckMenuItem(menu, item.id);
  }
}

void KRVCMainWindow::initViewPopup(HMENU menu) {
  // The first three items are permanent; everything from position 3 on is deleted and appended
  // again, because the rules and the running state decide what belongs there. The check marks must
  // be set after the appending, since the new items start unchecked.
  const bool running = m_world.isRunning();
  setEnabled(menu, ID_VIEW_ZOOM, running);
  setEnabled(menu, ID_VIEW_WIDE, running);
  while (GetMenuItemCount(menu) > 3) DeleteMenu(menu, 3, MF_BYPOSITION);
  if (m_hSearchLayerMenu) {
    DestroyMenu(m_hSearchLayerMenu);
    m_hSearchLayerMenu = nullptr;
  }
  if (m_hTroopLayerMenu) {
    DestroyMenu(m_hTroopLayerMenu);
    m_hTroopLayerMenu = nullptr;
  }
  // The popups are kept by this window and destroyed when the menu loop ends, so the menu only
  // refers to them while it is open.
  if (!running) {
    AppendMenuA(menu, MF_STRING | MF_GRAYED, ID_GREY_PLACEHOLDER, "索敵(&V)");
  } else if (m_world.isRuleOn(3) && m_world.isRuleOn(4)) {
    // With a game running but rule 3 or rule 4 off, neither branch adds a search item, and the
    // troop popup moves up from position 4 to 3. The layer marks are not set here but when the
    // popup itself opens, in onInitMenuPopup.
    m_hSearchLayerMenu = buildLayerMenu(ID_SEARCH_LAYER_FIRST);
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(m_hSearchLayerMenu), "索敵(&V)");
  }
  if (!running) {
    AppendMenuA(menu, MF_STRING | MF_GRAYED, ID_GREY_PLACEHOLDER, "部隊(&T)");
  } else {
    m_hTroopLayerMenu = buildLayerMenu(ID_TROOP_LAYER_FIRST);
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(m_hTroopLayerMenu), "部隊(&T)");
  }
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING | (running ? 0 : MF_GRAYED), ID_VIEW_HEX_FRAME, "ﾍｯｸｽ枠(&F)");
  AppendMenuA(menu, MF_STRING | (running && m_world.isRuleOn(38) ? 0 : MF_GRAYED), ID_SUPPLY_LINES, "補給線(&H)");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING | (running ? 0 : MF_GRAYED), ID_LAND_LABELS, "地形ﾗﾍﾞﾙ(&P)\tF6");
  AppendMenuA(menu, MF_STRING | (running ? 0 : MF_GRAYED), ID_WIN_LABELS, "勝敗条件ﾗﾍﾞﾙ(&W)\tF6");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING | (m_world.isNetworkGame() && g_chatFactory ? 0 : MF_GRAYED), ID_CHAT, "ﾁｬｯﾄ(&C)");
  if (!running) {
    // The two zoom items survive the rebuilding, so marks left from the last game have to be
    // removed explicitly.
    uncheckMenuItem(menu, ID_VIEW_ZOOM);
    uncheckMenuItem(menu, ID_VIEW_WIDE);
    return;
  }
  const KRVCEnvironment& settings = m_world.environment();
  auto check = [&](UINT id, bool on) {
    if (on) checkMenuItem(menu, id);
    else uncheckMenuItem(menu, id);
  };
  // Zoom 0 and zoom 1 exclude each other; any other value leaves both items unchecked.
  check(ID_VIEW_ZOOM, m_world.getZoom() == 0);
  check(ID_VIEW_WIDE, m_world.getZoom() == 1);
  check(ID_VIEW_HEX_FRAME, m_world.getViewSwitch(KRVCGame::ViewHexFrame) == 1);
  // The view switch can still be 1 while rule 38 is off, so the rule is tested again to keep a
  // greyed item from showing a mark.
  check(ID_SUPPLY_LINES, m_world.isRuleOn(38) && m_world.getViewSwitch(KRVCGame::ViewSupplyLines) == 1);
  check(ID_LAND_LABELS, settings.MapOnLabel == 1);
  check(ID_WIN_LABELS, settings.MapOnWinLabel == 1);
  check(ID_CHAT, m_world.isNetworkGame() && isChatShown());
}

void KRVCMainWindow::initGamePopup(HMENU menu) {
  const bool network = m_world.isNetworkGame();
  if (!m_world.isRunning()) {
    // Without a game everything here is greyed except the entry at position 9, and the return
    // comes before the game thread is asked for.
    for (UINT id : {ID_RESUME, ID_PAUSE, ID_CHANGE_PLAYER, ID_SURRENDER}) setEnabled(menu, id, false);
    setEnabledAt(menu, 3, false);
    setEnabledAt(menu, 4, false);
    setEnabledAt(menu, 9, true);
    return;
  }
  const bool paused = m_world.isCommandPaused();
  const bool entryHolds = m_world.isRouteEntryActive();
  const bool sideInPlay = currentSideInPlay(m_world);
  if (paused) {
    // Resume and pause are never enabled together. A paused clock may not be resumed while a route
    // is being entered or an alliance request holds it.
    setEnabled(menu, ID_RESUME, !entryHolds && !allianceRequestHoldsClock());
    setEnabled(menu, ID_PAUSE, false);
  } else {
    setEnabled(menu, ID_RESUME, false);
    // A network player without a side in play cannot halt the game for the others; outside a
    // network game the side does not matter.
    setEnabled(menu, ID_PAUSE, !(network && !sideInPlay));
  }
  KRVCGameThread* thread = m_world.getGameThread();
  // Being paused is not enough: the game thread must exist and be waiting for the local country.
  // Otherwise these commands stay grey, even though resume may already be enabled.
  if (paused && thread && thread->isWaitingForLocalCountry()) {
    // Changing the player belongs to games on one machine, the two alliance entries to network
    // games; surrender is offered in both.
    setEnabled(menu, ID_CHANGE_PLAYER, !network && !entryHolds && g_changePlayerRunner != nullptr);
    const bool alliances = network && sideInPlay && !entryHolds;
    setEnabledAt(menu, 3, alliances);
    setEnabledAt(menu, 4, alliances);
    setEnabled(menu, ID_SURRENDER, !entryHolds && sideInPlay);
  } else {
    setEnabled(menu, ID_CHANGE_PLAYER, false);
    setEnabled(menu, ID_SURRENDER, false);
    setEnabledAt(menu, 3, false);
    setEnabledAt(menu, 4, false);
  }
  // The speed popup always opens: a client cannot choose there, but sees the game's speed checked.
  setEnabledAt(menu, 9, true);
}

void KRVCMainWindow::initAlliancePopup(HMENU menu, bool conclude) {
  const int local = localPlayerSide(m_world);
  int inPlay = 0;
  // Counts the sides still in play, the local one included; the count matters for concluding
  // alliances only.
  for (int s = 0; s < KRVCGame::kCountries; ++s) inPlay += m_world.isCountryAlive(s) ? 1 : 0;
  const int clock = m_world.getGameStatus().m_clock;
  const UINT first = conclude ? ID_ALLIANCE_FIRST : ID_ALLIANCE_BREAK_FIRST;
  for (int j = 0; j < KRVCGame::kCountries; ++j) {
    const int last = m_world.getGameStatus().m_allianceTimes[j];
    // The time is kept per other side j, and -1 means no waiting. With a last time of 600, side j
    // is open again from clock 2040 (600 + 1440); at 2039 it is still blocked.
    const bool timeAllows = last == -1 || clock >= last + 1440;
    // Testing local first keeps -1 out of isFriendlyCountry; without a local side nobody counts as
    // friendly, so the break popup is entirely grey.
    const bool friendly = local >= 0 && m_world.isFriendlyCountry(local, j);
    bool enabled = j != local && m_world.isCountryAlive(j);
    if (conclude) {
      // An alliance can be offered to a human-controlled side that is not yet friendly. The
      // waiting time is waived once two sides or fewer remain in play.
      enabled = enabled && m_world.getCountry(j).m_control == KRVCCountry::Human && !friendly && (timeAllows || inPlay <= 2);
    } else {
      // Breaking has no such waiver, and the other side need not be human-controlled.
      enabled = enabled && friendly && timeAllows;
    }
    setEnabled(menu, first + j, enabled);
  }
}
