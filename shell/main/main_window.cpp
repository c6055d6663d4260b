// The main window's life: creation, the opening and the game layout, closing, the end of a game
// run, and the dispatch of its window messages and timers.
#include "shell/main/main_window.h"
#include "shell/main/game_notices.h"
#include "shell/main/handed_wait.h"

#include <atomic>
#include <cstring>
#include <utility>

#include "ai/players/computer_players.h"
#include "battle/skirmex_scene.h"
#include "battle/skirmex_types.h"
#include "engine/clock/game_thread.h"
#include "ai/players/computer_players.h"
#include "engine/executor/troop_executor.h"
#include "framework/app/application.h"
#include "framework/base/error.h"
#include "framework/base/thread.h"
#include "framework/gdi/bitmap.h"
#include "network/dplay.h"
#include "network/net_player_table.h"
#include "network/net_shell.h"
#include "platform/backend/program.h"
#include "platform/core/paint.h"
#include "platform/core/paths.h"
#include "platform/core/timer.h"
#include "platform/ui/desktop.h"
#include "platform/ui/menu.h"
#include "shell/files/game_file_commands.h"
#include "shell/main/game_resources.h"
#include "shell/main/shell_hooks.h"
#include "shell/main/window_messages.h"
#include "shell/map/map_messages.h"
#include "windows/troops/troop_info_dialog.h"
#include "world/data/data_path.h"
#include "world/files/saved_game.h"
#include "world/model/game.h"
#include "world/model/hex_mask.h"
#include "platform/core/cp932.h"

namespace {

std::atomic<KRVCMainWindow*> g_mainWindow{nullptr};

constexpr DWORD kOpeningStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kLayoutStyles = WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// A game-thread wait for the user-interface thread, abandoned when the window goes or the clock is
// being stopped from it.
void waitUnlessClosing(qkCEvent& event, const KRVCMainWindow& window) {
  while (!event.wait(100)) {
    if (window.areFightDisplaysHeld()) return;
  }
}

// Moving the pointer to where it is makes a changed shape show at once.
void refreshPointer() {
  POINT at{};
  if (GetCursorPos(&at)) SetCursorPos(at.x, at.y);
}

}  // namespace

KRVCMainWindow::KRVCMainWindow(KRVCGame& world) : qkCFrameWindow(kClassName), m_world(world) {
  m_pszWindowName = kTitle;
  m_pHooks = std::make_unique<KRVCShellHooks>(*this);
  m_pFiles = std::make_unique<KRVCGameFileCommands>(*this, world);
  // The game clock, started by the game layout; this window is its user interface.
  m_pExecutor = std::make_unique<KRVCWorldTroopExecutor>(&gameNotices());
  m_pComputerPlayers = std::make_unique<KRVCComputerPlayers>();
  KRVCEnginePorts ports;
  ports.ui = this;
  ports.executor = m_pExecutor.get();
  ports.ai = m_pComputerPlayers.get();
  ports.network = &mainLockstepPort();
  m_pThread = std::make_unique<KRVCGameThread>(world, ports);
  m_pHooks->attach(m_pThread.get());
  m_world.setHooks(m_pHooks.get());
  g_mainWindow.store(this);
  // No screen saver over a running game; the player's setting comes back when the window goes.
  SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &m_nScreenSaver, 0);
  SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, SPIF_UPDATEINIFILE);
}

void KRVCMainWindow::shutDownEngine() {
  m_bClosing = true;
  leaveNetworkSession();
  if (m_world.isRunning()) m_world.resetGame();
  m_pThread.reset();
  m_pHooks->attach(nullptr);
  if (&m_world.hooks() == m_pHooks.get()) m_world.setHooks(nullptr);
}

KRVCMainWindow::~KRVCMainWindow() {
  if (m_hSearchLayerMenu) DestroyMenu(m_hSearchLayerMenu);
  if (m_hTroopLayerMenu) DestroyMenu(m_hTroopLayerMenu);
  shutDownEngine();
  m_pSound.reset();
  // The message loop must not reach a main window that is gone.
  if (qkCApplication* app = qkCApplication::get(); app && app->getMainWindow() == this) app->setMainWindow(nullptr);
  KRVCMainWindow* self = this;
  g_mainWindow.compare_exchange_strong(self, nullptr);
  SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, static_cast<UINT>(m_nScreenSaver), nullptr, SPIF_UPDATEINIFILE);
}

KRVCMainWindow* KRVCMainWindow::get() { return g_mainWindow.load(); }

KRVCShellHooks& KRVCMainWindow::worldHooks() { return *m_pHooks; }

void KRVCMainWindow::createMainWindow() {
  registerGameResources();
  try {
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    m_dwStyle = kOpeningStyle;
    m_windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    m_x = 0;
    m_y = 0;
    m_nWidth = 20;
    m_nHeight = 40;
    if (!create()) return;
    HINSTANCE instance = qkCApplication::get() ? qkCApplication::get()->getInstance() : nullptr;
    SetMenu(m_hWnd, LoadMenuA(instance, MAKEINTRESOURCEA(KRVC_MAIN_MENU)));
    // Invisible during the opening: no size, at the work area's centre.
    SetWindowPos(m_hWnd, nullptr, (work.right - work.left) / 2, (work.bottom - work.top) / 2, 0, 0, SWP_NOZORDER);
    if (KRVCGameSoundFactory sound = getGameSoundFactory()) m_pSound = sound(m_hWnd, m_world);
    if (m_pSound) m_pSound->initSoundEngines();
    startOpening();
    UpdateWindow(m_hWnd);
  } catch (qkCError* error) {
    error->report(m_hWnd, nullptr);
    delete error;
  }
}

void KRVCMainWindow::startOpening() {
  if (m_bLaunchedByLobby) {
    buildGameLayout();
    PostMessageA(m_hWnd, WM_COMMAND, ID_NETWORK_GAME, 0);
    return;
  }
  if (m_pOpening == nullptr) {
    if (KRVCOpeningFactory opening = getOpeningFactory()) m_pOpening = opening(*this, m_pSound.get());
  }
  ShowWindow(m_hWnd, SW_SHOW);
  UpdateWindow(m_hWnd);
  // Without an opening to hand over, the layout follows at once.
  if (m_pOpening == nullptr) PostMessageA(m_hWnd, WM_MAIN_GAME_LAYOUT, 0, 0);
}

void KRVCMainWindow::buildGameLayout() {
  if (m_bGameLayout) return;
  m_bGameLayout = true;
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  SetWindowLongA(m_hWnd, GWL_STYLE, GetWindowLongA(m_hWnd, GWL_STYLE) | kLayoutStyles);
  SetWindowPos(m_hWnd, nullptr, work.left, work.top, work.right - work.left, work.bottom - work.top,
               SWP_NOZORDER | SWP_FRAMECHANGED);
  // The opening goes before the panel and the map load their pictures: a movie it still plays (and
  // the movie libraries with it) is freed first rather than held beside them.
  if (m_pOpening) {
    qkCWindow* opening = m_pOpening;
    m_pOpening = nullptr;
    opening->destroy();
  }
  try {
    if (KRVCPanelFactory panel = getPanelFactory()) m_pPanel = panel(*this);
    if (KRVCMapFactory map = getMapFactory()) m_pMap = map(*this);
  } catch (qkCError* error) {
    error->report(m_hWnd, nullptr);
    delete error;
  }
  if (m_pThread && !m_pThread->isStarted()) m_pThread->start();
  ShowWindow(m_hWnd, SW_SHOW);
  UpdateWindow(m_hWnd);
  initSkirmex(qkCApplication::get() ? qkCApplication::get()->getInstance() : nullptr, m_hWnd);
  if (m_pSound) m_pSound->playBgm(0, true);
}

bool KRVCMainWindow::isWaitingForLocalCountry() { return m_pThread && m_pThread->isWaitingForLocalCountry(); }

void KRVCMainWindow::requestDeferredEnd(int action) {
  m_nPendingEndAction = action;
  if (m_pThread) m_pThread->requestDeferredQuit();
}

KRVCSoundAccess KRVCMainWindow::soundAccess() { return m_pSound ? m_pSound->access() : KRVCSoundAccess{}; }

void KRVCMainWindow::requestClose() {
  if (m_world.isRunning()) {
    KRVCGameThread* thread = m_world.getGameThread();
    if (thread) thread->requestPause();
    // 0: cancelled, or the clock closes the window at its next pause. A game with nothing to save
    // closes at once, wherever its clock stands: the clock may be waiting for players who have gone.
    // A termination signal ends it the same way, unsaved: nobody may be there to answer.
    m_bCloseAsked = true;
    m_bAskingClose = true;
    const bool closeNow = platform::backend::programEndRequested() || m_pFiles->savePrompt(true) == 1;
    m_bAskingClose = false;
    const bool runEnded = std::exchange(m_bRunEndedWhileAsking, false) || !m_world.isRunning();
    if (!closeNow) {
      m_bCloseAsked = m_nPendingEndAction != kNoEndAction;
      // The run ended while the question was up: the pause the close would wait for never comes.
      if (runEnded) endRun();
      return;
    }
    m_world.resetGame();
  }
  // The sound engines go with the window (its WM_DESTROY), after the dialogs it owns: one still up
  // over it, when the close goes ahead regardless, reaches the engines as it is destroyed.
  destroy();
}

bool KRVCMainWindow::deferredClose() {
  // The save's dialog is up: a second end of the run (the clock's own after a line-cut question's)
  // or the clock's pause arriving meanwhile leaves the close to it.
  if (m_bSavingBeforeClose) return true;
  if (m_world.isRunning()) {
    if (m_nPendingEndAction == kSaveThenEnd) {
      int saved = 0;
      m_bSavingBeforeClose = true;
      if (m_world.isNetworkGame()) saved = m_pFiles->saveNetworkGame();
      else if (m_world.hasSaveFile()) saved = m_pFiles->saveToCurrentFile();
      else saved = m_pFiles->saveGameAs();
      m_bSavingBeforeClose = false;
      if (saved != 1) return false;
    }
    m_world.resetGame();
  }
  destroy();
  return true;
}

bool KRVCMainWindow::closeAtRunEnd() {
  // The close's own question is up: its answer decides once it has been given.
  if (m_bAskingClose) {
    m_bRunEndedWhileAsking = true;
    return true;
  }
  if (m_nPendingEndAction == kNoEndAction) return false;
  if (deferredClose()) return true;
  // The save the player asked for was not made: the player stays, and the close is withdrawn.
  m_nPendingEndAction = kNoEndAction;
  m_bCloseAsked = false;
  if (m_pThread) m_pThread->cancelDeferredQuit();
  return false;
}

void KRVCMainWindow::endRun() {
  if (closeAtRunEnd()) return;
  endGame(false);
  if (std::exchange(m_bFurtherGameHeld, false)) PostMessageA(m_hWnd, WM_MAIN_NETWORK_GAME, 1, 0);
}

void KRVCMainWindow::endGame(bool ask) {
  if (!m_world.isRunning()) return;
  if (ask && m_pFiles->savePrompt(false) != 1) return;
  m_world.resetGame();
  closeGameWindows(true);
  setTitleText();
}

void KRVCMainWindow::gameOver() {
  KillTimer(m_hWnd, kBgmWatch);
  if (IsIconic(m_hWnd)) {
    SetTimer(m_hWnd, kGameOverRetry, 500, nullptr);
    return;
  }
  redrawWholeMap();
  m_world.saveGame(makeGameEndAutosavePath().c_str(), false, false);
  gameNotices().showEndReport(*this);
  closeGameWindows(true);
  PostMessageA(m_hWnd, WM_MAIN_RESET_GAME, 0, 0);
}

void KRVCMainWindow::closeGameWindows(bool restartMusic) {
  KillTimer(m_hWnd, kBgmWatch);
  postToMap(WM_MAP_END);
  postToPanel(WM_PANEL_CLEAR);
  // These windows belong to a game run; their INI keys stay as they were for the next run.
  for (KRVCGameChild kind : {KRVCChildTroopList, KRVCChildCountryInfo, KRVCChildTool, KRVCChildConditionInfo,
                             KRVCChildRuleInfo, KRVCChildHistory}) {
    destroyChildKeepingKey(kind);
  }
  if (m_pProduction) {
    qkCWindow* production = m_pProduction;
    setProduction(nullptr);
    production->destroy();
  }
  endReportWait().signal();
  if (restartMusic && m_pSound) {
    m_pSound->stopMusic();
    m_pSound->playBgm(0, true);
  }
  setTitleText();
}

void KRVCMainWindow::resetGame() {
  m_world.resetGame();
  setTitleText();
}

std::string KRVCMainWindow::titleText() const {
  std::string title = kTitle;
  if (!m_world.isRunning()) return title;
  const KRVCMapInfo& info = m_world.getMapInfo();
  const std::string name = cp932::trimTrailingSpaces(std::string_view(info.m_name, strnlen(info.m_name, sizeof info.m_name)));
  const std::string& path = m_world.getCurrentSavePath();
  // A saved game's path joins a folder in the host's form and a file name with "\": it is shown
  // whole in the host's form, as the file dialogs show folders.
  // A client of a resumed network game has no file of its own (its path is blank): the game is
  // named as the host chose it.
  std::string game = "新規ゲーム";
  if (m_world.hasSaveFile()) game = platform::shownPath(path);
  else if (!path.empty()) game = "ゲーム再開";
  title += " [" + name + "]-" + game;
  if (showsGamePaused()) title += kPausedMark;
  return title;
}

bool KRVCMainWindow::showsGamePaused() const {
  if (!m_world.isRunning()) return false;
  if (m_world.isCommandPaused()) return true;
  if (!m_world.isNetworkGame()) return false;
  // Another player's pause holds every machine's clock: its side's hold reaches here with the
  // host's notice. A side no player holds any more (gone to the computer, out of play) holds nothing.
  const std::uint16_t holds = m_world.getNetHoldMask();
  for (int side = 0; side < KRVCGame::kCountries; ++side)
    if ((holds >> side & 1) != 0 && m_world.getCountry(side).m_control == KRVCCountry::Human && m_world.isCountryAlive(side))
      return true;
  return false;
}

void KRVCMainWindow::setTitleText() {
  if (m_hWnd) SetWindowTextA(m_hWnd, titleText().c_str());
}

// The troop list shows the new local side (or closes when there is none) and a production window
// of the old side goes.
void KRVCMainWindow::followLocalSideInChildren() {
  if (isChildOpen(KRVCChildTroopList)) {
    if (m_world.getLocalCountry() < 0) {
      closeTroopList();
      postToTool(WM_TOOL_REFRESH_TROOP_LIST);
    } else {
      postToChild(KRVCChildTroopList, WM_TROOP_LIST_SELECT_SIDE, m_world.getLocalCountry());
    }
  }
  if (m_pProduction) {
    qkCWindow* production = m_pProduction;
    setProduction(nullptr);
    production->destroy();
  }
}

void KRVCMainWindow::onSideChanged() {
  m_world.updateViewerMasks();
  KRVCGameThread* thread = m_world.getGameThread();
  if (thread && thread->isWaitingForLocalCountry()) m_world.updateInterceptJamMaps();
  m_world.updateSupplyLines();
  redrawWholeMap();
  refreshPanelTroop();
  refreshHistory();
  followLocalSideInChildren();
  refreshConditionInfo();
}

void KRVCMainWindow::refreshMap() {
  if (m_pMap) {
    postToMap(WM_MAP_RELEASE_THREAD);
    return;
  }
  if (KRVCGameThread* thread = m_world.getGameThread()) thread->releaseTick();
}

void KRVCMainWindow::showIncome(int value) {
  // A shape forced on the pointer (the clock's, a map drag's) is lifted while the report stands,
  // so the player points at its button as usual, and comes back afterwards.
  qkCApplication* app = qkCApplication::get();
  const HCURSOR forced = app ? app->setCursor(nullptr) : nullptr;
  refreshPointer();
  gameNotices().showIncomeReport(*this, value);
  incomeWait().signal();
  if (app) app->setCursor(forced);
  refreshPointer();
}

void KRVCMainWindow::showTroopInfo(int list, int troop, bool resume) {
  if (m_world.getOpenDialogCount() == 0 && m_world.findTroop(list, troop) != nullptr &&
      m_world.getTroop(list, troop).m_inUse != 0) {
    KRVCTroopInfoDialog dialog(this, m_world, list, troop);
    dialog.create();
  }
  if (resume) {
    if (KRVCGameThread* thread = m_world.getGameThread()) thread->resumeClock();
  }
}

void KRVCMainWindow::releaseBattleScene() {
  if (std::atomic<int>* flag = m_pBattleDone.exchange(nullptr)) flag->store(1);
  enableSystemClose(true);
}

void KRVCMainWindow::enableSystemClose(bool enable) {
  if (HMENU system = GetSystemMenu(m_hWnd, FALSE)) EnableMenuItem(system, SC_CLOSE, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

void KRVCMainWindow::paintBackground(HDC dc) {
  // Where no map window and panel cover the client area, the map's background shows.
  RECT client{};
  GetClientRect(m_hWnd, &client);
  if (!m_bBackgroundTried) {
    m_bBackgroundTried = true;
    auto picture = std::make_unique<qkCBitmap>();
    try {
      picture->loadFile(makeDataPath("bg.bmp", KRVCDataFolderBitmap).c_str());
      m_pBackground = std::move(picture);
    } catch (qkCError* error) {
      delete error;
    }
  }
  if (m_pBackground == nullptr) {
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    return;
  }
  const SIZE tile = m_pBackground->getSize();
  if (tile.cx <= 0 || tile.cy <= 0) return;
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, m_pBackground->getHandle());
  for (int y = 0; y < client.bottom; y += tile.cy)
    for (int x = 0; x < client.right; x += tile.cx) BitBlt(dc, x, y, tile.cx, tile.cy, source, 0, 0, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
}

void KRVCMainWindow::onWindowSize(int width, int height) {
  if (width == 0 && height == 0) return;
  if (m_pMap) {
    try {
      m_pMap->resize();
    } catch (qkCError* error) {
      delete error;
    }
  }
  if (m_pPanel) {
    m_pPanel->resize();
    postToPanel(WM_PANEL_REDRAW_VIEW_FRAME);
  }
}

void KRVCMainWindow::onNetEvent(WPARAM event, LPARAM lParam) {
  if (event == NETEVENT_SESSION_LOST) return endLostNetworkGame();
  if (event == NETEVENT_DATA_ARRIVED) return loadNetworkData();
  if (event == NETEVENT_WORLD_UPDATES) return applyNetworkUpdates();
  if (event != NETEVENT_PLAYER_LEFT) return;
  KRVCNetPlayerTable& table = netPlayerTable();
  KRVCNetPlayerTable::Slot* slot = table.findSlot(static_cast<DPID>(lParam));
  if (slot == nullptr) return;
  if (table.phase.load() == NETPHASE_PLAYING) {
    const int side = slot->side.load();
    if (side >= 0 && side < KRVCGame::kCountries) {
      if (KRVCGameThread* thread = m_world.getGameThread()) thread->changeCountryControl(side, 2);
      m_world.localRequests() &= static_cast<std::uint16_t>(~(1u << side));
    }
    return;
  }
  if (m_pNetwork) m_pNetwork->reportLineCut(static_cast<DPID>(lParam), "");
  slot->slotNumber = -1;
  slot->setName("");
  slot->side = KRVCNetPlayerSlot::kNoSide;
}

int KRVCMainWindow::onMessage(qkCMessage& msg) {
  switch (msg.message) {
    case WM_DESTROY:
      KillTimer(m_hWnd, kNetWatchdog);
      m_bClosing = true;
      releaseBattleScene();
      if (HWND attacker = getSkirmexWindow(0)) PostMessageA(attacker, WM_SCENE_CLOSE, 0, 0);
      if (HWND defender = getSkirmexWindow(1)) PostMessageA(defender, WM_SCENE_CLOSE, 0, 0);
      // The scene windows, owned by this one, may already be gone: the module is shut down anyway.
      shutdownSkirmex();
      endReportWait().signal();
      shutDownEngine();
      // The windows this one owns, dialogs that reach the sound engines among them, are gone by now.
      if (m_pSound) m_pSound->destroyEngines();
      return 0;
    case WM_MOVE:
      if (m_pMap) m_pMap->moveDisplay();
      return 0;
    case WM_ERASEBKGND:
      paintBackground(reinterpret_cast<HDC>(msg.wParam));
      msg.result = 1;
      return 1;
    case WM_SIZE:
      onWindowSize(LOWORD(msg.lParam), HIWORD(msg.lParam));
      return 0;
    case WM_ACTIVATE:
    case WM_NCACTIVATE:
      if (m_pSound) m_pSound->onActivationChanged();
      return 0;
    case WM_ACTIVATEAPP:
      if (msg.wParam && m_pSound) m_pSound->onActivationChanged();
      return 0;
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(msg.lParam);
      if (pos && !(pos->flags & SWP_NOZORDER) && m_pSound) m_pSound->onActivationChanged();
      return 0;
    }
    case WM_CLOSE:
      // A modal dialog or a popup menu (the map's unit menu) over this window is ended first; the
      // close comes back after its loop.
      if (platform::backend::putOffCloseForModal(m_hWnd, msg.lParam)) return 1;
      if (m_pOpening) {
        qkCWindow* opening = m_pOpening;
        m_pOpening = nullptr;
        opening->destroy();
      }
      requestClose();
      return 1;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(msg.lParam);
      info->ptMinTrackSize.x = 400;
      info->ptMinTrackSize.y = 300;
      return 1;
    }
    case WM_DISPLAYCHANGE:
      // The game layout fills the work area: a larger desktop shows more of the map.
      if (m_bGameLayout && !IsIconic(m_hWnd)) {
        RECT work{};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        SetWindowPos(m_hWnd, nullptr, work.left, work.top, work.right - work.left, work.bottom - work.top, SWP_NOZORDER | SWP_NOACTIVATE);
      }
      if (m_pMap) {
        m_pMap->createSurfaces(LOWORD(msg.lParam), HIWORD(msg.lParam));
        if (m_world.isRunning()) {
          if (KRVCHexMask* mask = m_world.getRedrawMask()) mask->setAll();
        }
        m_pMap->resize();
      }
      return 0;
    case WM_SYSCOMMAND: {
      const WPARAM command = msg.wParam & 0xFFF0;
      if (command == SC_MINIMIZE && isBattleSceneRunning()) {
        endBattleScene();
        releaseBattleScene();
        return 0;
      }
      if (command == SC_CLOSE && isBattleSceneRunning()) return 1;
      return 0;
    }
    case WM_TIMER:
      onTimer(static_cast<int>(msg.wParam));
      return 1;
    case WM_INITMENUPOPUP:
      if (!HIWORD(msg.lParam)) onInitMenuPopup(reinterpret_cast<HMENU>(msg.wParam), LOWORD(msg.lParam));
      msg.result = 0;
      return 1;
    case WM_EXITMENULOOP:
      if (m_hSearchLayerMenu) {
        DestroyMenu(m_hSearchLayerMenu);
        m_hSearchLayerMenu = nullptr;
      } else if (m_hTroopLayerMenu) {
        DestroyMenu(m_hTroopLayerMenu);
        m_hTroopLayerMenu = nullptr;
      }
      if (m_pMap) {
        InvalidateRect(m_pMap->getHandle(), nullptr, FALSE);
        UpdateWindow(m_pMap->getHandle());
      }
      return 0;
    case WM_SCENE_END:
      releaseBattleScene();
      return 1;
    case WM_NET_EVENT:
      onNetEvent(msg.wParam, msg.lParam);
      return 1;
    default:
      if (msg.message >= WM_MAIN_QUIT && msg.message <= WM_MAIN_LAST) return onMainMessage(msg);
      return 0;
  }
}

void KRVCMainWindow::onTimer(int id) {
  switch (id) {
    case kGameOverRetry:
      KillTimer(m_hWnd, kGameOverRetry);
      gameOver();
      break;
    case kVolumeReapply:
    case kBgmWatch:
      if (m_pSound) m_pSound->onTimer(id);
      break;
    case kNetWatchdog: onNetWatchdog(); break;
    default:
      break;
  }
}

int KRVCMainWindow::onMainMessage(qkCMessage& msg) {
  const WPARAM w = msg.wParam;
  const LPARAM l = msg.lParam;
  switch (msg.message) {
    case WM_MAIN_QUIT: requestClose(); break;
    case WM_MAIN_END_GAME: endRun(); break;
    case WM_MAIN_PLAY_BGM: if (m_pSound) m_pSound->playBgm(static_cast<int>(w), l != 0); break;
    case WM_MAIN_OPEN_LAND_INFO: openLandInfo(); toolNotice(WM_TOOL_REFRESH_LAND_INFO); break;
    case WM_MAIN_CLOSE_LAND_INFO: closeLandInfo(); toolNotice(WM_TOOL_REFRESH_LAND_INFO); break;
    case WM_MAIN_OPEN_LAND_MOVE: openLandMove(); break;
    case WM_MAIN_CLOSE_LAND_MOVE: closeLandMove(); break;
    case WM_MAIN_OPEN_WEAPON_LIST: openWeaponList(); toolNotice(WM_TOOL_REFRESH_WEAPON_LIST); break;
    case WM_MAIN_CLOSE_WEAPON_LIST: closeWeaponList(); toolNotice(WM_TOOL_REFRESH_WEAPON_LIST); break;
    case WM_MAIN_SHOW_INCOME: showIncome(static_cast<int>(w)); break;
    case WM_MAIN_OPEN_RULE_INFO: openRuleInfo(); toolNotice(WM_TOOL_REFRESH_RULE_INFO); break;
    case WM_MAIN_CLOSE_RULE_INFO: closeRuleInfo(); toolNotice(WM_TOOL_REFRESH_RULE_INFO); break;
    case WM_MAIN_RESTORE_WINDOWS: restoreWindows(); break;
    case WM_MAIN_OPEN_TOOL: openTool(); break;
    case WM_MAIN_CLOSE_TOOL: closeTool(); break;
    case WM_MAIN_TOGGLE_TROOP_LIST: toggleTroopList(); toolNotice(WM_TOOL_REFRESH_TROOP_LIST); break;
    case WM_MAIN_TOGGLE_COUNTRY_INFO: toggleCountryInfo(); toolNotice(WM_TOOL_REFRESH_COUNTRY_INFO); break;
    case WM_MAIN_TOGGLE_HISTORY: toggleHistory(); toolNotice(WM_TOOL_REFRESH_HISTORY); break;
    case WM_MAIN_TOGGLE_RULE_INFO: toggleRuleInfo(); toolNotice(WM_TOOL_REFRESH_RULE_INFO); break;
    case WM_MAIN_TOGGLE_WIDE_VIEW: toggleWideView(); break;
    case WM_MAIN_TOGGLE_HEX_FRAME: toggleHexFrame(); toolNotice(WM_TOOL_REFRESH_HEX_FRAME); break;
    case WM_MAIN_TOGGLE_LABELS: toggleAllLabels(); toolNotice(WM_TOOL_REFRESH_LABELS); break;
    case WM_MAIN_TOGGLE_WEAPON_LIST: toggleWeaponList(); toolNotice(WM_TOOL_REFRESH_WEAPON_LIST); break;
    case WM_MAIN_TOGGLE_LAND_INFO: toggleLandInfo(); toolNotice(WM_TOOL_REFRESH_LAND_INFO); break;
    case WM_MAIN_OPEN_TROOP_LIST: openTroopList(); toolNotice(WM_TOOL_REFRESH_TROOP_LIST); break;
    case WM_MAIN_CLOSE_TROOP_LIST: closeTroopList(); toolNotice(WM_TOOL_REFRESH_TROOP_LIST); break;
    case WM_MAIN_OPEN_COUNTRY_INFO: openCountryInfo(); toolNotice(WM_TOOL_REFRESH_COUNTRY_INFO); break;
    case WM_MAIN_CLOSE_COUNTRY_INFO: closeCountryInfo(); toolNotice(WM_TOOL_REFRESH_COUNTRY_INFO); break;
    case WM_MAIN_START_BGM:
      if (m_pSound) m_pSound->pickBgm();
      SetTimer(m_hWnd, kBgmWatch, 2000, nullptr);
      break;
    case WM_MAIN_OPEN_CONDITION_INFO: openConditionInfo(); break;
    case WM_MAIN_CLOSE_CONDITION_INFO: closeConditionInfo(); break;
    case WM_MAIN_GAME_OVER: gameOver(); break;
    case WM_MAIN_RESET_GAME:
      if (!closeAtRunEnd()) resetGame();
      break;
    case WM_MAIN_GAME_LAYOUT: buildGameLayout(); break;
    case WM_MAIN_OPEN_WEAPON_INFO: openWeaponInfo(static_cast<int>(w)); break;
    case WM_MAIN_CLOSE_WEAPON_INFO: closeWeaponInfo(static_cast<int>(w)); break;
    case WM_MAIN_TOGGLE_SEARCH_LAYER: toggleSearchLayer(static_cast<int>(w)); break;
    case WM_MAIN_TOGGLE_TROOP_LAYER: toggleTroopLayer(static_cast<int>(w)); break;
    case WM_MAIN_TOGGLE_JAMMING_VIEW: toggleJammingView(static_cast<int>(w)); break;
    case WM_MAIN_TOGGLE_INTERCEPT_VIEW: toggleInterceptView(static_cast<int>(w)); break;
    case WM_MAIN_NEXT_TROOP: if (m_world.getLocalCountry() >= 0) m_world.selectNextTroop(); break;
    case WM_MAIN_NEXT_BUILDING: if (m_world.getLocalCountry() >= 0) m_world.selectNextBuilding(); break;
    case WM_MAIN_OPEN_LAND_TRANSPORT: openLandTransport(); break;
    case WM_MAIN_CLOSE_LAND_TRANSPORT: closeLandTransport(); break;
    case WM_MAIN_OPEN_LAND_AVOID: openLandAvoid(); break;
    case WM_MAIN_CLOSE_LAND_AVOID: closeLandAvoid(); break;
    case WM_MAIN_OPEN_HISTORY: openHistory(); toolNotice(WM_TOOL_REFRESH_HISTORY); break;
    case WM_MAIN_CLOSE_HISTORY: closeHistory(); toolNotice(WM_TOOL_REFRESH_HISTORY); break;
    case WM_MAIN_APPLY_VOLUME: if (m_pSound) m_pSound->applyBgmVolume(); break;
    case WM_MAIN_REFRESH_PANEL: refreshPanelClock(); break;
    case WM_MAIN_REFRESH_MAP: refreshMap(); break;
    case WM_MAIN_SIDE_CHANGED: onSideChanged(); break;
    case WM_MAIN_SHOW_CHAT: showChat(); break;
    case WM_MAIN_CLOSE_CHAT: closeChat(); break;
    case WM_MAIN_HIDE_CHAT: hideChat(); break;
    case WM_MAIN_PLAY_FANFARE: if (m_pSound) m_pSound->playFanfare(); break;
    case WM_MAIN_RESUME_BGM: if (m_pSound) m_pSound->resumeBgmAfterFanfare(); break;
    case WM_MAIN_NETWORK_GAME:
      // A further game waits for the close's question or save: kept open, the window asks for it again.
      if (w != 0 && (m_bAskingClose || m_bSavingBeforeClose)) m_bFurtherGameHeld = true;
      else runNetworkGame(w != 0);
      break;
    case WM_MAIN_SIDE_SURRENDERED: onSideSurrendered(static_cast<int>(w), l != 0); break;
    case WM_MAIN_TOGGLE_HISTORY_OPTION: toggleHistoryOption(); break;
    case WM_MAIN_TOGGLE_TROOP_LIST_OPTION: toggleTroopListOption(); break;
    case WM_MAIN_BATTLE_SCENE:
      // The records belong to the battle step waiting on its flag: once the flag was released (the
      // game stopped meanwhile), that step has gone on and its records with it. A window minimised
      // since the fight was to be shown shows none.
      if (m_bCloseAsked.load() || !isBattleSceneRunning() || IsIconic(m_hWnd)) {
        releaseBattleScene();
        break;
      }
      enableSystemClose(false);
      if (!startSkirmex(reinterpret_cast<const KRVCSkirmexParticipant*>(w), l != 0)) releaseBattleScene();
      break;
    case WM_MAIN_ALLIANCE_BUSY: onAllianceBusy(static_cast<int>(l)); break;
    case WM_MAIN_ALLIANCE_REQUEST: onAllianceRequest(w != 0, static_cast<int>(l)); break;
    case WM_MAIN_ALLIANCE_RESULT: onAllianceResult(w != 0, static_cast<int>(LOWORD(l)), static_cast<int>(HIWORD(l))); break;
    case WM_MAIN_ALLIANCE_REJECTED: onAllianceRejected(w != 0, static_cast<int>(l)); break;
    case WM_MAIN_SHOW_TROOP_INFO: showTroopInfo(LOWORD(w), HIWORD(w), l > 0); break;
    case WM_MAIN_OPEN_PRODUCTION: openProduction(LOWORD(w), HIWORD(w), static_cast<int>(l)); break;
    case WM_MAIN_CLOSE_PRODUCTION: closeProduction(); break;
    case WM_MAIN_START_NET_WATCHDOG:
      if (m_bNetWatchdog) KillTimer(m_hWnd, kNetWatchdog);
      SetTimer(m_hWnd, kNetWatchdog, 25000, nullptr);
      m_bNetWatchdog = true;
      break;
    case WM_MAIN_STOP_NET_WATCHDOG:
      if (m_bNetWatchdog) KillTimer(m_hWnd, kNetWatchdog);
      m_bNetWatchdog = false;
      break;
    case WM_MAIN_PICK_BGM: if (m_pSound) m_pSound->pickBgm(); break;
    case WM_MAIN_PAUSE_SHOWN:
      setTitleText();
      postToPanel(WM_PANEL_REFRESH_PAUSE);
      break;
    case WM_MAIN_NETWORK_GAME_OVER:
      // Asked again meanwhile: the new answer decides (a close put off again waits for a later pause).
      if (!m_bAskingClose) deferredClose();
      break;
    default: return 0;
  }
  return 1;
}

// --- The engine's side of the windows: these run on the game thread and only post, or post and wait.

void KRVCMainWindow::prepareGameStart() {
  if (m_pSound) m_pSound->stopMusic();
  // The run's first minute waits until the map window has set up its view of the run.
  qkCEvent mapReady(0, false);
  const HWND map = m_pMap ? m_pMap->getHandle() : nullptr;
  const bool waitForMap = map != nullptr && !m_bClosing.load() && !areFightDisplaysHeld();
  if (waitForMap) setMapSetupEvent(&mapReady);
  if (m_hWnd) {
    PostMessageA(m_hWnd, WM_MAIN_START_BGM, 0, 0);
    PostMessageA(m_hWnd, WM_MAIN_RESTORE_WINDOWS, 0, 0);
  }
  const bool posted = map != nullptr && PostMessageA(map, WM_MAP_START, 0, 0);
  postToPanel(WM_PANEL_RESET);
  if (!waitForMap) return;
  bool ready = false;
  if (posted) {
    while (!(ready = mapReady.wait(100))) {
      if (areFightDisplaysHeld() || !IsWindow(map)) break;
    }
  }
  // Given up (a window goes or the clock is being stopped): the event leaves the slot, unless
  // the map window has just taken it, in which case it sets it at once.
  if (!ready && takeMapSetupEvent() == nullptr) mapReady.wait(INFINITE);
}

void KRVCMainWindow::checkDayNight(int phase) { postToMap(WM_MAP_DAY_NIGHT, static_cast<WPARAM>(phase)); }

void KRVCMainWindow::requestMapRedraw(KRVCGameThread& thread) {
  if (m_hWnd == nullptr || m_bClosing.load()) {
    thread.releaseTick();
    return;
  }
  PostMessageA(m_hWnd, WM_MAIN_REFRESH_MAP, 0, 0);
}

void KRVCMainWindow::playChime() {
  if (m_pSound) m_pSound->playSoundEffect(kChimeSound);
}

void KRVCMainWindow::showEndReport() {
  if (m_hWnd == nullptr || m_bClosing.load()) return;
  qkCEvent done(0, false);
  endReportWait().hand(&done);
  PostMessageA(m_hWnd, WM_MAIN_GAME_OVER, 0, 0);
  waitUnlessClosing(done, *this);
  // Never leave a pointer to this stack event behind.
  endReportWait().withdraw(&done);
}

void KRVCMainWindow::gameEnded() {
  if (m_hWnd) PostMessageA(m_hWnd, WM_MAIN_END_GAME, 0, 0);
}

void KRVCMainWindow::networkGameOver() {
  if (m_hWnd) PostMessageA(m_hWnd, WM_MAIN_NETWORK_GAME_OVER, 0, 0);
}

void KRVCMainWindow::postBuildingCommand(int col, int row) { postBuildingCommand(static_cast<WPARAM>(col), static_cast<LPARAM>(row)); }

bool KRVCMainWindow::isMainWindowShown() const { return m_hWnd && IsWindowVisible(m_hWnd) && !IsIconic(m_hWnd); }

void KRVCMainWindow::showIncome(int side, int income) {
  if (m_hWnd == nullptr || m_bClosing.load()) return;
  qkCEvent done(0, false);
  incomeWait().hand(&done);
  PostMessageA(m_hWnd, WM_MAIN_SHOW_INCOME, static_cast<WPARAM>(income), 0);
  waitUnlessClosing(done, *this);
  // A report still open when the wait was given up must not set this stack event when it closes.
  incomeWait().withdraw(&done);
}

void KRVCMainWindow::sideSurrendered(KRVCGameThread& thread, int side, bool localSideChanged) {
  // Without the window nobody would let the clock go on.
  if (m_hWnd == nullptr || !PostMessageA(m_hWnd, WM_MAIN_SIDE_SURRENDERED, static_cast<WPARAM>(side), localSideChanged ? 1 : 0))
    thread.finishSurrender(side);
}

void KRVCMainWindow::setGameCursor(bool on) {
  qkCApplication* app = qkCApplication::get();
  if (app == nullptr) return;
  if (on) {
    if (app->getForcedCursor() != nullptr) return;
    app->setCursor(LoadCursorA(nullptr, IDC_ARROW));
  } else {
    app->setCursor(nullptr);
  }
  refreshPointer();
}
