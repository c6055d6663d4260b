// The main window's commands and menu states on a world of the sample data, with no message loop
// of the program: each command is sent and each menu is initialised as the menu loop would.
#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "battle/skirmex_types.h"
#include "engine/clock/game_thread.h"
#include "engine/clock/think_thread.h"
#include "framework/base/thread.h"
#include "framework/app/application.h"
#include "framework/base/ini_key.h"
#include "platform/core/kernel.h"
#include "platform/core/message_box.h"
#include "platform/core/message_queue.h"
#include "platform/controls/controls.h"
#include "platform/core/paths.h"
#include "platform/ui/menu.h"
#include "shell/app/game_start.h"
#include "shell/app/game_window_context.h"
#include "shell/main/about_dialog.h"
#include "shell/main/developer_mode.h"
#include "shell/main/game_children.h"
#include "shell/main/game_resources.h"
#include "shell/main/handed_wait.h"
#include "shell/main/main_window.h"
#include "shell/main/window_messages.h"
#include "tests/engine/clock/gated_ai.h"
#include "tests/support/game_script.h"
#include "tests/shell/main/without_opening_or_sound.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/process_program.h"
#include "windows/rules/rule_panel.h"
#include "world/model/game.h"

namespace {

class MainCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program folder is the sample data's, where the windows find their pictures; the program
    // name (and so its settings file) is this process's own, as tests run side by side.
    platform::setModuleFileNameForTesting(platform::storedPath(programName()));
    world = std::make_unique<KRVCGame>(KRV_BIN_DIR, settings);
    context = std::make_unique<KRVCGameWindowContext>(*world->getGameTables(), *world);
    setWindowContext(context.get());
    registerGameWindows();
    main = new KRVCMainWindow(*world);
    main->createMainWindow();
    // The layout starts the game clock; the opening does not exist in these tests.
    main->buildGameLayout();
    menu = GetMenu(main->getHandle());
    ASSERT_NE(menu, nullptr);
  }
  void TearDown() override {
    if (world->isRunning()) world->resetGame();
    DestroyWindow(main->getHandle());
    // The frame window's end posts WM_QUIT; it must not end the next test's loops.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    setWindowContext(nullptr);
    std::error_code ignored;
    std::filesystem::remove(programName() + ".ini", ignored);
  }
  static std::string programName() {
    return processProgramPath(KRV_BIN_DIR, "shell_main_commands");
  }
  // Initialises the popup at the position as the menu loop does, then reads the item's state.
  UINT state(int position, UINT id) {
    HMENU popup = GetSubMenu(menu, position);
    main->onInitMenuPopup(popup, position);
    return GetMenuState(popup, id, MF_BYCOMMAND);
  }
  bool enabled(int position, UINT id) { return !(state(position, id) & MF_GRAYED); }
  bool checked(int position, UINT id) { return (state(position, id) & MF_CHECKED) != 0; }
  bool enabledAt(int position, int item) {
    HMENU popup = GetSubMenu(menu, position);
    main->onInitMenuPopup(popup, position);
    return !(GetMenuState(popup, item, MF_BYPOSITION) & MF_GRAYED);
  }
  void startSampleGame() {
    ASSERT_TRUE(world->loadMapFile(platform::storedPath(std::string(KRV_BIN_DIR) + "/map/sample.krm").c_str()));
    world->startGame(false);
  }
  void command(UINT id) { SendMessageA(main->getHandle(), WM_COMMAND, id, 0); }
  // The clock hands its redraws to this thread's windows: wait while handling their messages.
  bool pumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 1000; ++i) {
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
      if (done()) return true;
      Sleep(5);
    }
    return false;
  }

  WithoutOpeningOrSound programParts;
  qkCApplication app;
  MessageBoxRecorder boxes{IDOK};
  KRVCSettingsStore settings;
  std::unique_ptr<KRVCGame> world;
  std::unique_ptr<KRVCGameWindowContext> context;
  KRVCMainWindow* main = nullptr;
  HMENU menu = nullptr;
};

TEST_F(MainCommands, WithoutAGameOnlyWhatNeedsNoGameIsEnabled) {
  struct Case {
    int position;
    UINT id;
    bool enabled;
  } cases[] = {
      {0, ID_NEW_GAME, true},        {0, ID_OPEN_GAME, true},      {0, ID_END_GAME, false},
      {0, ID_SAVE_GAME, false},      {0, ID_SAVE_GAME_AS, false},  {0, ID_NETWORK_GAME, true},
      {0, ID_EXIT, true},            {1, ID_WEAPON_LIST, true},    {1, ID_LAND_INFO, true},
      {1, ID_LAND_MOVE, true},       {1, ID_LAND_AVOID, true},     {1, ID_LAND_TRANSPORT, true},
      {1, ID_TROOP_LIST, false},     {1, ID_RULE_INFO, false},     {1, ID_HISTORY, false},
      {2, ID_NEXT_TROOP, false},     {2, ID_NEXT_BUILDING, false}, {3, ID_TOOL, false},
      {4, ID_VIEW_ZOOM, false},      {4, ID_VIEW_WIDE, false},     {4, ID_VIEW_HEX_FRAME, false},
      {4, ID_LAND_LABELS, false},    {4, ID_CHAT, false},          {5, ID_RESUME, false},
      {5, ID_PAUSE, false},          {5, ID_SURRENDER, false},     {5, ID_CHANGE_PLAYER, false},
  };
  for (const Case& c : cases) EXPECT_EQ(enabled(c.position, c.id), c.enabled) << c.id;
  // The production-type popup and the rule list are for the time between games.
  EXPECT_TRUE(enabledAt(0, 11));
  EXPECT_TRUE(enabledAt(0, 12));
  EXPECT_TRUE(enabledAt(5, 9));  // the speed popup
  EXPECT_FALSE(enabledAt(5, 3));
  // The view menu's lower half is rebuilt: grey placeholders for the layer popups.
  HMENU view = GetSubMenu(menu, 4);
  main->onInitMenuPopup(view, 4);
  char text[64] = {};
  GetMenuStringA(view, 3, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "索敵(&V)");
  EXPECT_EQ(GetMenuItemID(view, 3), static_cast<UINT>(ID_GREY_PLACEHOLDER));
  EXPECT_EQ(GetMenuItemCount(view), 13);
}

TEST_F(MainCommands, DuringAGameTheGameItemsFollowTheClockAndTheRules) {
  startSampleGame();
  EXPECT_FALSE(enabledAt(0, 11));
  EXPECT_TRUE(enabled(1, ID_RULE_INFO));
  EXPECT_TRUE(enabled(4, ID_VIEW_ZOOM));
  // A game paused waiting for this player's orders may be ended, replaced and saved.
  ASSERT_TRUE(pumpUntil([&] { return world->isCommandPaused() && main->isWaitingForLocalCountry(); }));
  EXPECT_TRUE(enabled(0, ID_END_GAME));
  EXPECT_TRUE(enabled(0, ID_SAVE_GAME_AS));
  EXPECT_FALSE(enabled(0, ID_SAVE_GAME));  // no saved-game path yet
  // A client of a resumed network game holds a blank path, which is no file to write over, also
  // once it has become the host.
  world->setCurrentSavePath(" ");
  EXPECT_FALSE(enabled(0, ID_SAVE_GAME));
  world->setCurrentSavePath("somewhere.rkd");
  EXPECT_TRUE(enabled(0, ID_SAVE_GAME));
  EXPECT_TRUE(enabled(0, ID_NEW_GAME));
  EXPECT_TRUE(enabled(5, ID_RESUME));
  EXPECT_FALSE(enabled(5, ID_PAUSE));
  EXPECT_TRUE(enabled(5, ID_CHANGE_PLAYER));
  EXPECT_EQ(enabled(5, ID_SURRENDER), world->isCountryAlive(world->getLocalCountry()));
  EXPECT_FALSE(enabledAt(5, 3));  // alliances are for network games
  // The order entry holds the clock: no resume, no surrender.
  world->setRouteEntryActive(true);
  EXPECT_FALSE(enabled(5, ID_RESUME));
  EXPECT_FALSE(enabled(5, ID_SURRENDER));
  world->setRouteEntryActive(false);
  // A pending alliance request blocks resuming too.
  world->localRequests() = 2;
  EXPECT_FALSE(enabled(5, ID_RESUME));
  world->localRequests() = 0;
  // While the clock runs nothing may replace or save the game, and pause is offered.
  command(ID_RESUME);
  EXPECT_FALSE(world->isCommandPaused());
  EXPECT_FALSE(enabled(0, ID_NEW_GAME));
  EXPECT_FALSE(enabled(0, ID_SAVE_GAME));
  EXPECT_TRUE(enabled(5, ID_PAUSE));
  EXPECT_FALSE(enabled(5, ID_RESUME));
  // The view menu: with rules 3 and 4 a search-layer popup, without either no entry at all.
  HMENU view = GetSubMenu(menu, 4);
  for (int rules : {0, 1, 2, 3}) {
    world->setRuleValue(3, rules & 1);
    world->setRuleValue(4, (rules >> 1) & 1);
    main->onInitMenuPopup(view, 4);
    char text[64] = {};
    GetMenuStringA(view, 3, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, rules == 3 ? "索敵(&V)" : "部隊(&T)") << rules;
    SendMessageA(main->getHandle(), WM_EXITMENULOOP, 0, 0);
  }
  // The speed popup checks the current speed.
  command(ID_SPEED_4);
  EXPECT_EQ(world->environment().GameSpeed, 3);
  HMENU speeds = GetSubMenu(GetSubMenu(menu, 5), 9);
  main->onInitMenuPopup(speeds, 9);
  EXPECT_TRUE(GetMenuState(speeds, ID_SPEED_4, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(GetMenuState(speeds, ID_SPEED_1, MF_BYCOMMAND) & MF_CHECKED);
}

TEST_F(MainCommands, ViewTogglesAndTheLabelCycle) {
  // F4 does nothing without a game; in a game it flips; the menu items only go their own way.
  command(ID_WIDE_TOGGLE);
  EXPECT_EQ(world->getZoom(), 0);
  startSampleGame();
  command(ID_WIDE_TOGGLE);
  EXPECT_EQ(world->getZoom(), 1);
  command(ID_VIEW_WIDE);
  EXPECT_EQ(world->getZoom(), 1);
  command(ID_VIEW_ZOOM);
  EXPECT_EQ(world->getZoom(), 0);
  command(ID_VIEW_ZOOM);
  EXPECT_EQ(world->getZoom(), 0);
  EXPECT_TRUE(checked(4, ID_VIEW_ZOOM));
  // Labels: (1,1) -> (1,0) -> (0,1) -> (0,0) -> (1,1).
  KRVCEnvironment& env = world->environment();
  env.MapOnLabel = 1;
  env.MapOnWinLabel = 1;
  const int expected[][2] = {{1, 0}, {0, 1}, {0, 0}, {1, 1}};
  for (const auto& e : expected) {
    command(ID_LABEL_CYCLE);
    EXPECT_EQ(env.MapOnLabel, e[0]);
    EXPECT_EQ(env.MapOnWinLabel, e[1]);
  }
  // Hex frame: 1 becomes 0, anything else 1.
  world->setViewSwitch(KRVCGame::ViewHexFrame, 7);
  command(ID_VIEW_HEX_FRAME);
  EXPECT_EQ(world->getViewSwitch(KRVCGame::ViewHexFrame), 1);
  EXPECT_TRUE(checked(4, ID_VIEW_HEX_FRAME));
  command(ID_VIEW_HEX_FRAME);
  EXPECT_EQ(world->getViewSwitch(KRVCGame::ViewHexFrame), 0);
  // Layer toggles flip one bit each, from the menu and from the panel's message.
  const std::uint8_t troops = world->getViewSwitch(KRVCGame::ViewTroopLayers);
  command(ID_TROOP_LAYER_FIRST + 2);
  EXPECT_EQ(world->getViewSwitch(KRVCGame::ViewTroopLayers), troops ^ 4);
  SendMessageA(main->getHandle(), WM_MAIN_TOGGLE_TROOP_LAYER, 2, 0);
  EXPECT_EQ(world->getViewSwitch(KRVCGame::ViewTroopLayers), troops);
  // Both labels on or off from the tool window.
  env.MapOnLabel = 0;
  env.MapOnWinLabel = 1;
  SendMessageA(main->getHandle(), WM_MAIN_TOGGLE_LABELS, 0, 0);
  EXPECT_EQ(env.MapOnLabel + env.MapOnWinLabel, 0);
  SendMessageA(main->getHandle(), WM_MAIN_TOGGLE_LABELS, 0, 0);
  EXPECT_EQ(env.MapOnLabel + env.MapOnWinLabel, 2);
}

TEST_F(MainCommands, ThePauseKeyPausesAndResumesUnlessTheOrderEntryHoldsTheClock) {
  startSampleGame();
  ASSERT_TRUE(pumpUntil([&] { return world->isCommandPaused(); }));
  // With rule 36 on the order entry stands the clock: the key waits for it.
  world->setRuleValue(36, 1);
  world->setRouteEntryActive(true);
  command(ID_PAUSE_KEY);
  EXPECT_TRUE(world->isCommandPaused());
  world->setRouteEntryActive(false);
  command(ID_PAUSE_KEY);
  EXPECT_FALSE(world->isCommandPaused());
  command(ID_PAUSE_KEY);
  EXPECT_TRUE(world->isCommandPaused());
  // With rule 36 off an open dialog swallows the key.
  world->setRuleValue(36, 0);
  world->addOpenDialog(1);
  command(ID_PAUSE_KEY);
  EXPECT_TRUE(world->isCommandPaused());
  world->addOpenDialog(-1);
}

TEST_F(MainCommands, FloatingWindowsRememberWhetherTheyWereOpen) {
  qkCIniKey rule{"Environment", "ShowRuleInfo"};
  rule.writeBool(false);
  startSampleGame();
  command(ID_RULE_INFO);
  EXPECT_TRUE(main->isChildOpen(KRVCChildRuleInfo));
  EXPECT_TRUE(rule.readBool(false));
  EXPECT_TRUE(checked(1, ID_RULE_INFO));
  // The end of a game run closes it but leaves its key for the next run.
  main->closeGameWindows(false);
  EXPECT_FALSE(main->isChildOpen(KRVCChildRuleInfo));
  EXPECT_TRUE(rule.readBool(false));
  main->restoreWindows();
  EXPECT_TRUE(main->isChildOpen(KRVCChildRuleInfo));
  command(ID_RULE_INFO);
  EXPECT_FALSE(main->isChildOpen(KRVCChildRuleInfo));
  EXPECT_FALSE(rule.readBool(true));
  // The terrain tables and the weapon list toggle from the menu and close from their messages.
  command(ID_LAND_INFO);
  command(ID_WEAPON_LIST);
  EXPECT_TRUE(main->isChildOpen(KRVCChildLandInfo));
  EXPECT_TRUE(main->isChildOpen(KRVCChildWeaponList));
  SendMessageA(main->getHandle(), WM_MAIN_CLOSE_WEAPON_LIST, 0, 0);
  EXPECT_FALSE(main->isChildOpen(KRVCChildWeaponList));
  command(ID_LAND_INFO);
  EXPECT_FALSE(main->isChildOpen(KRVCChildLandInfo));
  // The troop list cannot open without a current side.
  world->setLocalCountry(-1);
  main->toggleTroopList();
  EXPECT_FALSE(main->isChildOpen(KRVCChildTroopList));
}

// The rule info window keeps its place under its class name and comes back there.
TEST_F(MainCommands, TheRuleInfoWindowReopensWhereItWasLeft) {
  startSampleGame();
  command(ID_RULE_INFO);
  ASSERT_TRUE(main->isChildOpen(KRVCChildRuleInfo));
  HWND rules = main->getChild(KRVCChildRuleInfo)->getHandle();
  SetWindowPos(rules, nullptr, 37, 61, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  command(ID_RULE_INFO);
  ASSERT_FALSE(main->isChildOpen(KRVCChildRuleInfo));
  EXPECT_EQ((qkCIniKey{"WindowInfo", "KRVC_RULEWINDOW_CNAMEWindowPosLeft"}.readInt(-1)), 37);
  EXPECT_EQ((qkCIniKey{"WindowInfo", "KRVC_RULEWINDOW_CNAMEWindowPosTop"}.readInt(-1)), 61);
  command(ID_RULE_INFO);
  ASSERT_TRUE(main->isChildOpen(KRVCChildRuleInfo));
  RECT r;
  GetWindowRect(main->getChild(KRVCChildRuleInfo)->getHandle(), &r);
  EXPECT_EQ(r.left, 37);
  EXPECT_EQ(r.top, 61);
  command(ID_RULE_INFO);
}

// The open rule info window follows the rules in force when a new game run tells it to refresh.
TEST_F(MainCommands, TheOpenRuleInfoWindowShowsTheRulesOfTheNewRun) {
  startSampleGame();
  command(ID_RULE_INFO);
  ASSERT_TRUE(main->isChildOpen(KRVCChildRuleInfo));
  HWND rules = main->getChild(KRVCChildRuleInfo)->getHandle();
  const bool searchWas = world->getRuleValues().get(3) != 0;
  world->setRuleValue(3, searchWas ? 0 : 1);
  world->getRuleValues().setNumber = KRVC_RULE_SET_COUNT;  // a custom combination
  main->restoreWindows();
  auto searchShown = [&] { return SendDlgItemMessageA(rules, ruleSecondRadioId(3), BM_GETCHECK, 0, 0) == BST_CHECKED; };
  EXPECT_TRUE(pumpUntil([&] { return searchShown() != searchWas; }));
  char name[32] = {};
  GetDlgItemTextA(rules, KRVC_RULE_NAME_BOX, name, sizeof name);
  EXPECT_STREQ(name, "カスタム");
  command(ID_RULE_INFO);
}

// A stand-in detail window: the sample data has no detail picture, and the slots are the main
// window's business.
class FakeDetailWindow : public qkCWindow {
 public:
  explicit FakeDetailWindow(qkCWindow* owner) : qkCWindow("FakeDetailWindow", owner, 0) {
    m_dwStyle = WS_CHILD | WS_VISIBLE | WS_CAPTION;
    m_x = m_y = 0;
    m_nWidth = m_nHeight = 50;
  }
};

TEST_F(MainCommands, WeaponDetailWindowsTakeTheLowestFreeSlotAndAThirdIsRefused) {
  registerWeaponInfoFactory([](KRVCMainWindow& main, int, int) -> qkCWindow* {
    auto* window = new FakeDetailWindow(&main);
    window->create();
    return window;
  });
  main->openWeaponInfo(1);
  main->openWeaponInfo(2);
  ASSERT_EQ(main->getWeaponInfos().size(), 2u);
  main->openWeaponInfo(1);  // already shown: brought forward, no third window
  EXPECT_EQ(main->getWeaponInfos().size(), 2u);
  EXPECT_TRUE(boxes.boxes().empty());
  main->openWeaponInfo(3);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "これ以上兵器詳細ウィンドウを開くことはできません。");
  EXPECT_EQ(boxes.boxes()[0].caption, "注意");
  main->closeWeaponInfo(0);
  main->openWeaponInfo(3);
  ASSERT_EQ(main->getWeaponInfos().size(), 2u);
  EXPECT_EQ(main->getWeaponInfos()[1].slot, 0);
  EXPECT_EQ(main->getWeaponInfos()[1].weapon, 3);
  registerGameWindows();
}

TEST_F(MainCommands, RelaysPackTheirValuesAndFreeWhatTheyAllocate) {
  int list = 0, troop = 0;
  main->getPanelTroop(list, troop);
  EXPECT_EQ(list, -1);
  EXPECT_EQ(troop, -1);
  // Without a chat window the chat text record is freed at once (the sanitizer run would see a leak).
  char text[256];
  std::memset(text, 'a', sizeof text);
  main->postChatText(7, text, 1);
  // Relays to windows that do not exist post nothing and do not fail.
  main->postTroopCommand(3, 1, 1);
  main->refreshAllViews();
  EXPECT_EQ(speedIndexOfCommand(ID_SPEED_1), 0);
  EXPECT_EQ(speedIndexOfCommand(ID_SPEED_3), 2);
  EXPECT_EQ(speedIndexOfCommand(ID_SPEED_4), 3);
  EXPECT_EQ(speedIndexOfCommand(ID_SPEED_10), 9);
  EXPECT_EQ(speedIndexOfCommand(ID_NEXT_TROOP), -1);
}

// The game thread's relays reach the troop list and the production window while this thread may
// close and delete them: a relay goes by the window's handle and never reads the window object. The
// objects are fenced off for the sanitizer run while the relays run, so a read of one is reported.
TEST_F(MainCommands, RelaysReachTheFloatingWindowsByHandleWithoutReadingTheirObjects) {
  startSampleGame();
  ASSERT_GE(world->getLocalCountry(), 0);
  const KRVCBuilding& building = world->getBuildings().front();
  main->openTroopList();
  main->openProduction(building.m_col, building.m_row, world->getLocalCountry());
  qkCWindow* troopList = main->getChild(KRVCChildTroopList);
  qkCWindow* production = main->getProduction();
  ASSERT_NE(troopList, nullptr);
  ASSERT_NE(production, nullptr);
  const HWND troopListHandle = troopList->getHandle();
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  std::thread gameThread([&] {
    ASAN_POISON_MEMORY_REGION(static_cast<void*>(troopList), sizeof(qkCWindow));
    ASAN_POISON_MEMORY_REGION(static_cast<void*>(production), sizeof(qkCWindow));
    main->refreshTroopList();
    main->refreshAllViews();
    ASAN_UNPOISON_MEMORY_REGION(static_cast<void*>(troopList), sizeof(qkCWindow));
    ASAN_UNPOISON_MEMORY_REGION(static_cast<void*>(production), sizeof(qkCWindow));
  });
  gameThread.join();
  EXPECT_TRUE(PeekMessageA(&msg, troopListHandle, WM_CHILD_REFRESH, WM_CHILD_REFRESH, PM_NOREMOVE));
  // Closed, the windows get nothing more, and the relays still run.
  main->closeTroopList();
  main->closeProduction();
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  main->refreshAllViews();
  EXPECT_FALSE(PeekMessageA(&msg, troopListHandle, 0, 0, PM_NOREMOVE));
  EXPECT_FALSE(main->isChildOpen(KRVCChildTroopList));
  EXPECT_FALSE(main->isProductionOpen());
}

// Whether the computer players' pass was still under way when the player's command went on to its
// dialog or question.
KRVCGame* g_commandWorld = nullptr;
int g_passRunningAtDialog = -1;

bool passRunning() {
  KRVCGameThread* thread = g_commandWorld ? g_commandWorld->getGameThread() : nullptr;
  return thread != nullptr && !thread->thinkThread().isIdle();
}

bool noteThePassAndCancel(KRVCMainWindow&) {
  g_passRunningAtDialog = passRunning() ? 1 : 0;
  return false;
}

int noteThePassAndRefuse(HWND, const char*, const char*, UINT) {
  g_passRunningAtDialog = passRunning() ? 1 : 0;
  return IDNO;
}

// The clock pauses after the game's first minute and the computer players start their pass at
// once; the player's change of sides and surrender, asked for right then, wait for the pass, which
// reads the sides they change (the paused clock starts no other before the player resumes). The
// pass is held until the command waits: a message sent to this thread is taken only in that wait,
// and its sender then lets the pass end.
class MainCommandsDuringThePass : public MainCommands, public ::testing::WithParamInterface<UINT> {};

TEST_P(MainCommandsDuringThePass, TheCommandWaitsForTheComputerPlayersPass) {
  g_commandWorld = world.get();
  const KRVCChangePlayerRunner runner = g_changePlayerRunner;
  KRVCGameThread* thread = world->getGameThread();
  ASSERT_NE(thread, nullptr);
  GatedAi ai;
  KRVCThinkProcedures* const computerPlayers = thread->thinkProcedures();
  ai.setOpen(false);
  thread->setThinkProceduresForTesting(&ai);
  // The run ends before the held players go, however the test ends.
  struct PlayersBack {
    KRVCGame& world;
    KRVCGameThread& thread;
    GatedAi& ai;
    KRVCThinkProcedures* players;
    ~PlayersBack() {
      ai.setOpen(true);
      if (world.isRunning()) world.resetGame();
      thread.setThinkProceduresForTesting(players);
    }
  } playersBack{*world, *thread, ai, computerPlayers};
  startSampleGame();
  ASSERT_TRUE(pumpUntil([&] { return ai.isThinking() && thread->isWaitingForLocalCountry(); }));
  g_passRunningAtDialog = -1;
  registerChangePlayerRunner(&noteThePassAndCancel);
  const platform::MessageBoxHandler previous = platform::setMessageBoxHandler(&noteThePassAndRefuse);
  std::atomic<bool> opened{false};
  std::thread player([&] {
    SendMessageA(main->getHandle(), WM_NULL, 0, 0);
    ai.setOpen(true);
    opened = true;
  });
  command(GetParam());
  const bool letGo = pumpUntil([&] { return opened.load(); });
  player.join();
  platform::setMessageBoxHandler(previous);
  registerChangePlayerRunner(runner);
  g_commandWorld = nullptr;
  EXPECT_TRUE(letGo);
  EXPECT_EQ(g_passRunningAtDialog, 0);
  EXPECT_TRUE(world->isCountryAlive(world->getLocalCountry()));
}

INSTANTIATE_TEST_SUITE_P(ChangeOfSidesAndSurrender, MainCommandsDuringThePass, ::testing::Values(ID_CHANGE_PLAYER, ID_SURRENDER));

TEST_F(MainCommands, TheAboutBoxShowsTheVersionWithTwoDigits) {
  EXPECT_EQ(formatProgramVersion(101), "Version 1.01c");
  EXPECT_EQ(formatProgramVersion(110), "Version 1.10c");
  // Opened from the help menu; a step inside its loop reads it and presses OK.
  std::string version;
  int countWhileOpen = -1;
  runInLoop([&] {
    HWND about = findWindowTitled("バージョン情報");
    ASSERT_NE(about, nullptr);
    char text[64] = {};
    GetDlgItemTextA(about, KRVCAboutDialog::kVersion, text, sizeof text);
    version = text;
    countWhileOpen = world->getOpenDialogCount();
    PostMessageA(about, WM_COMMAND, KRVCAboutDialog::kOk, 0);
  });
  command(ID_ABOUT);
  EXPECT_EQ(version, "Version 1.01c");
  EXPECT_EQ(countWhileOpen, 1);
  EXPECT_EQ(world->getOpenDialogCount(), 0);
}

// Help with no program to open its page: the player is told which file, named in one form.
TEST_F(MainCommands, AHelpPageThatCannotBeOpenedIsReportedByItsPath) {
  const char* path = std::getenv("PATH");
  const std::string savedPath = path ? path : "";
  setenv("PATH", "", 1);  // no desktop opener to be found
  command(ID_HELP);
  setenv("PATH", savedPath.c_str(), 1);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  const std::string folder = std::filesystem::path(programName()).parent_path().string();
  EXPECT_EQ(boxes.boxes()[0].text, folder + "/help/index.html\nを開くことができませんでした。");
  EXPECT_EQ(boxes.boxes()[0].caption, "報告");
}

TEST_F(MainCommands, TheDeveloperSwitchIsExactlyOpal) {
  qkCIniKey gate{"Environment", "WINTER_GATE"};
  // (A trailing blank cannot be stored: the profile functions trim values, as the system's do.)
  const char* values[] = {"OPAL", "opal", "Opal", "", "OPALS"};
  const bool expected[] = {true, false, false, false, false};
  for (int i = 0; i < 5; ++i) {
    gate.writeString(values[i]);
    EXPECT_EQ(isDeveloperMode(), expected[i]) << values[i];
  }
  gate.writeString("");
}

TEST_F(MainCommands, TheDevelopersToolsPlaceTroopsAndChangeHexesWithinTheRules) {
  startSampleGame();
  const KRVCWorldTables& tables = world->getTables();
  const KRVCMapSize size = world->getMapSize();
  // A weapon and a hex it may enter, and one it may not.
  const int weapon = 0;
  KRVCPoint open{-1, -1}, closed{-1, -1};
  for (int row = 0; row < size.height; ++row)
    for (int col = 0; col < size.width; ++col) {
      const bool enters = tables.getLandMoveCost(world->getCell(col, row).m_land, tables.getMoveType(weapon)) != 0;
      KRVCTroopRef ref;
      bool taken = world->getHexTroop(col, row, tables.getDomain(weapon), ref);
      if (enters && !taken && open.x < 0) open = KRVCPoint{col, row};
      if (!enters && closed.x < 0) closed = KRVCPoint{col, row};
    }
  ASSERT_GE(open.x, 0);
  const int side = 0;
  KRVCCountry& country = world->getCountry(side);
  const int before = world->getTroopCount(side);
  country.m_troopLimit = static_cast<std::uint16_t>(world->countLiveTroops(side) + 1);
  if (closed.x >= 0) { EXPECT_FALSE(world->deployTroop(closed.x, closed.y, side, weapon)); }
  EXPECT_FALSE(world->deployTroop(-1, 0, side, weapon));
  ASSERT_TRUE(world->deployTroop(open.x, open.y, side, weapon));
  EXPECT_EQ(world->getTroopCount(side), before + 1);
  const KRVCTroop& placed = world->getTroop(side, before);
  EXPECT_EQ(placed.m_inUse, 1);
  EXPECT_EQ(placed.m_weapon, weapon);
  EXPECT_EQ(placed.m_strength, static_cast<std::uint8_t>(tables.getStrengthPerUnit(weapon) * tables.getUnitsPerTroop(weapon)));
  KRVCTroopRef onHex;
  ASSERT_TRUE(world->getHexTroop(open.x, open.y, tables.getDomain(weapon), onHex));
  EXPECT_EQ(onHex.index, before);
  // The limit is reached now.
  EXPECT_FALSE(world->deployTroop(open.x, open.y, side, weapon));
  EXPECT_EQ(world->getTroopCount(side), before + 1);
  // Below the limit again, a troop of another side is not put on the layer the placed one holds:
  // the hex keeps naming the placed troop, and no troop stands where the hex does not know it.
  const int otherBefore = world->getTroopCount(1);
  world->getCountry(1).m_troopLimit = static_cast<std::uint16_t>(world->countLiveTroops(1) + 1);
  EXPECT_FALSE(world->deployTroop(open.x, open.y, 1, weapon));
  EXPECT_EQ(world->getTroopCount(1), otherBefore);
  ASSERT_TRUE(world->getHexTroop(open.x, open.y, tables.getDomain(weapon), onHex));
  EXPECT_EQ(onHex.list, side);
  EXPECT_EQ(onHex.index, before);
  // Fuel + 1, and 40 % strength with experience 200, for the troops of the hex.
  const int fuel = placed.m_fuel;
  EXPECT_TRUE(world->addFuelAt(open.x, open.y));
  EXPECT_EQ(placed.m_fuel, fuel + 1);
  EXPECT_TRUE(world->setStrengthAt(open.x, open.y));
  EXPECT_EQ(placed.m_experience, 200);
  EXPECT_EQ(placed.m_strength, tables.getStrengthPerUnit(weapon) * tables.getUnitsPerTroop(weapon) * 4 / 10);
  EXPECT_FALSE(world->addFuelAt(size.width, 0));
  // A building's durability drops to 10.
  const KRVCBuilding& building = world->getBuildings().front();
  EXPECT_TRUE(world->damageBuildingAt(building.m_col, building.m_row));
  EXPECT_EQ(building.m_durability, 10);
  // In a network game every tool, and the rule edit, is refused: only this machine would change.
  world->setNetworkSession(true);
  ASSERT_TRUE(world->isNetworkGame());
  const int fuelBefore = placed.m_fuel;
  EXPECT_FALSE(world->addFuelAt(open.x, open.y));
  EXPECT_FALSE(world->setStrengthAt(open.x, open.y));
  EXPECT_FALSE(world->damageBuildingAt(building.m_col, building.m_row));
  KRVCRuleValues edited = world->getRuleValues();
  edited.options[0] = static_cast<std::uint8_t>(edited.options[0] ^ 1);
  EXPECT_FALSE(world->editRulesAsDeveloper(edited));
  EXPECT_NE(world->getRuleValues().options[0], edited.options[0]);
  EXPECT_EQ(placed.m_fuel, fuelBefore);
  world->setNetworkSession(false);
  // Outside one the rule edit takes.
  EXPECT_TRUE(world->editRulesAsDeveloper(edited));
  EXPECT_EQ(world->getRuleValues().options[0], edited.options[0]);
  // The popup: the side submenu and the three commands.
  HMENU popup = buildDeveloperMenu();
  EXPECT_EQ(GetMenuItemCount(popup), 4);
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(popup, 0)), 8);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(popup, 0), 7), static_cast<UINT>(ID_DEV_DEPLOY_FIRST + 7));
  EXPECT_EQ(GetMenuItemID(popup, 3), static_cast<UINT>(ID_DEV_DAMAGE_BUILDING));
  DestroyMenu(popup);
}

TEST_F(MainCommands, TheEndReportEventAndTheBattleScenesWaitAreReleasedByTheMainWindow) {
  // Two events stored before the game's windows close: only the later one is signalled.
  qkCEvent first(0, false), second(0, false);
  endReportWait().hand(&first);
  endReportWait().hand(&second);
  main->closeGameWindows(false);
  EXPECT_FALSE(first.wait(0));
  EXPECT_TRUE(second.wait(0));
  EXPECT_FALSE(endReportWait().isHanded());
  // The battle scene's wait: the scene's end, a failed start and minimising each release it once.
  std::atomic<int> done{0};
  main->setBattleSceneDoneFlag(&done);
  EXPECT_TRUE(main->isBattleSceneRunning());
  SendMessageA(main->getHandle(), WM_SYSCOMMAND, SC_CLOSE, 0);  // swallowed while the scene runs
  EXPECT_TRUE(IsWindow(main->getHandle()));
  SendMessageA(main->getHandle(), WM_SCENE_END, 0, 0);
  EXPECT_EQ(done.load(), 1);
  EXPECT_FALSE(main->isBattleSceneRunning());
  done = 0;
  main->setBattleSceneDoneFlag(&done);
  SendMessageA(main->getHandle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_EQ(done.load(), 1);
  EXPECT_FALSE(main->isBattleSceneRunning());
  // A size of 0 x 0 (minimising) leaves the children alone; the window survives it.
  SendMessageA(main->getHandle(), WM_SIZE, 0, 0);
  EXPECT_TRUE(IsWindow(main->getHandle()));
}

TEST(DirectXCheck, VersionsArePackedAndTheLayersVersionPasses) {
  EXPECT_EQ(packDirectXVersion(8, 0, 0), 0x80000u);
  EXPECT_EQ(packDirectXVersion(7, 0, 'a'), 0x70001u);
  EXPECT_EQ(packDirectXVersion(8, 1, 'B'), 0x80102u);
  EXPECT_LT(packDirectXVersion(7, 9, 'z'), kRequiredDirectXVersion);
  std::uint32_t version = 0;
  char text[8];
  ASSERT_EQ(getDirectXVersion(&version, text, sizeof text), 0);
  EXPECT_GE(version, kRequiredDirectXVersion);
  EXPECT_STREQ(text, "8.1");
  char tiny[3];
  getDirectXVersion(nullptr, tiny, sizeof tiny);
  EXPECT_EQ(tiny[2], 0);  // cut inside the buffer
}

}  // namespace
