// The game program's menus, accelerators and function keys driven by real input: keys and mouse
// presses go through the desktop's input, the program's own loop translates them, as a player's do.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>

#include "framework/app/application.h"
#include "framework/base/ini_key.h"
#include "platform/core/paths.h"
#include "platform/ui/frame_layout.h"
#include "platform/ui/input.h"
#include "platform/ui/menu.h"
#include "shell/app/game_start.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "tests/shell/main/main_tests_program.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/real_input.h"
#include "windows/trooplist/troop_list_window.h"
#include "world/data/rule_set.h"
#include "world/model/game.h"

extern KRVCGameStartOptions g_startOptions;

namespace {

void runGame(std::function<void(KRVCMainWindow&)> steps) {
  platform::setModuleFileNameForTesting(platform::storedPath(mainTestsProgram()));
  g_startOptions.dataFolder = KRV_BIN_DIR;
  g_startOptions.afterStart = std::move(steps);
  WinMain(nullptr, nullptr, const_cast<char*>(""), 0);
  g_startOptions = {};
}

// Alt held with a letter: the menu bar opens the popup with that access key.
void altWith(char letter) {
  platform::ui::injectKey(VK_MENU, true);
  pressKey(letter);
  platform::ui::injectKey(VK_MENU, false);
}
// A press of the mouse on the menu bar's first title (the file menu).
void clickFileMenu(HWND main) {
  platform::ui::FrameLayout frame;
  platform::ui::frameLayoutOf(main, frame);
  platform::ui::injectClick(platform::ui::MouseButton::Left, frame.menuBar.left + 12, (frame.menuBar.top + frame.menuBar.bottom) / 2);
}
// Inside the menu's loop: a click on the item at that position of the open popup of that level.
void clickItem(int level, int item) {
  RECT r{};
  ASSERT_TRUE(platform::ui::trackedMenuItemRect(level, item, &r));
  platform::ui::injectClick(platform::ui::MouseButton::Left, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// A wait for a key's effect that gives up after ten seconds, so that a key that did nothing fails
// the test's checks instead of hanging it.
std::function<bool()> within(std::function<bool()> done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  return [done = std::move(done), until] { return done() || std::chrono::steady_clock::now() > until; };
}

std::string titleOf(HWND window) {
  char title[256] = {};
  GetWindowTextA(window, title, sizeof title);
  return title;
}

std::string sampleMap() { return platform::storedPath(std::string(KRV_BIN_DIR) + "/map/sample.krm"); }

// Lays the game out, starts a game on the sample map (then runs setUp on it) and waits until the
// game stands for the player's orders, and the computer players rest when asked for.
void startSampleGame(KRVCMainWindow* window, bool computersRest, std::function<void(KRVCGame*)> setUp = nullptr) {
  KRVCGame* game = &window->world();
  runInLoop([window] { window->buildGameLayout(); });
  runInLoop([game, setUp] {
    ASSERT_TRUE(game->loadMapFile(sampleMap().c_str()));
    game->startGame(false);
    if (setUp) setUp(game);
  });
  runUntil([game, window, computersRest] {
    return game->isCommandPaused() && window->isWaitingForLocalCountry() && (!computersRest || computerPlayersRest(window));
  });
}

TEST(MenuInput, BeforeAGameTheGameKeysDoNothingAndTheTablesOpen) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  bool anyOpened = true, zoomed = true, weaponsByAltTap = false, weaponsByKey = false, weaponsClosedByMenu = false, landByMouse = false;
  runGame([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    runInLoop([window] { window->buildGameLayout(); });
    // The keys of the game's own windows and views, with no game to act on.
    runInLoop([] {
      for (int key : {VK_F1, VK_F2, VK_F3, VK_F4, VK_F5, VK_F6, VK_F9, VK_F10, VK_F11, VK_F12}) pressKey(key);
    });
    runInLoop([&, window] {
      anyOpened = false;
      for (KRVCGameChild kind : {KRVCChildTool, KRVCChildTroopList, KRVCChildCountryInfo, KRVCChildHistory})
        anyOpened = anyOpened || window->isChildOpen(kind);
      zoomed = window->world().getZoom() != 0;
      pressKey(VK_F7);
    });
    runInLoop([&, window] {
      weaponsByKey = window->isChildOpen(KRVCChildWeaponList);
      altWith('I');
    });
    runInLoop([] { pressKey('W'); });  // inside the info menu's loop
    runInLoop([&, window] {
      weaponsClosedByMenu = !window->isChildOpen(KRVCChildWeaponList);
      clickFileMenu(window->getHandle());
    });
    // The file menu is open: the right arrow moves to the info menu, a click takes its second item.
    runInLoop([] { pressKey(VK_RIGHT); });
    runInLoop([] { clickItem(0, 1); });
    // Alt pressed and let go makes the menu bar active; a letter then opens its menu.
    runInLoop([&, window] {
      landByMouse = window->isChildOpen(KRVCChildLandInfo);
      pressKey(VK_MENU);
    });
    runInLoop([] { pressKey('I'); });
    runInLoop([] { pressKey('W'); });
    runInLoop([&, window] {
      weaponsByAltTap = window->isChildOpen(KRVCChildWeaponList);
      clickFileMenu(window->getHandle());
    });
    // The exit item, the file menu's last, by a click.
    runInLoop([] {
      RECT r{};
      int last = 0;
      while (platform::ui::trackedMenuItemRect(0, last + 1, &r)) ++last;
      clickItem(0, last);
    });
  });
  EXPECT_FALSE(anyOpened);
  EXPECT_FALSE(zoomed);
  EXPECT_TRUE(weaponsByKey);
  EXPECT_TRUE(weaponsClosedByMenu);
  EXPECT_TRUE(landByMouse);
  EXPECT_TRUE(weaponsByAltTap);
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST(MenuInput, DuringAGameTheKeysAndMenusActOnTheGame) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  struct Seen {
    bool running = false;
    bool paused = false;
  } f12, menuGame;
  int zoomF4 = -1, zoomBack = -1, zoomWide = -1, zoomNormal = -1, speed = -1;
  int frameBefore = -1, frameAfter = -1, labelBefore = -1, labelAfter = -1;
  int zoomAfterF10 = -1;
  bool sidesAndHistory = false;
  bool toolBefore = false, tool = false, troops = false, toolAgain = false;
  runGame([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(window, false, showNoNoticesOfTheRun);
    // F12 resumes, F12 again pauses.
    runInLoop([] { pressKey(VK_F12); });
    runInLoop([&, game] {
      f12.running = !game->isCommandPaused();
      pressKey(VK_F12);
    });
    runUntil([game] { return game->isCommandPaused(); });
    runInLoop([&, game] {
      f12.paused = true;
      pressKey(VK_F4);
    });
    runInLoop([&, game] {
      zoomF4 = game->getZoom();
      pressKey(VK_F4);
    });
    // The view menu by Alt+V; its items by their access keys.
    runInLoop([&, game] {
      zoomBack = game->getZoom();
      altWith('V');
    });
    runInLoop([] { pressKey('S'); });
    runInLoop([&, game] {
      zoomWide = game->getZoom();
      altWith('V');
    });
    runInLoop([] { pressKey('L'); });
    runInLoop([&, game, window] {
      zoomNormal = game->getZoom();
      frameBefore = game->getViewSwitch(KRVCGame::ViewHexFrame);
      labelBefore = game->environment().MapOnLabel * 2 + game->environment().MapOnWinLabel;
      toolBefore = window->isChildOpen(KRVCChildTool);
      pressKey(VK_F5);
      pressKey(VK_F6);
      pressKey(VK_F1);
      pressKey(VK_F9);
    });
    runInLoop([&, game, window] {
      frameAfter = game->getViewSwitch(KRVCGame::ViewHexFrame);
      labelAfter = game->environment().MapOnLabel * 2 + game->environment().MapOnWinLabel;
      tool = window->isChildOpen(KRVCChildTool);
      troops = window->isChildOpen(KRVCChildTroopList);
      pressKey(VK_F1);
      // F10 is the side information's, not the menu bar's: the key after it still acts.
      pressKey(VK_F10);
      pressKey(VK_F11);
      pressKey(VK_F4);
    });
    runInLoop([&, game, window] {
      sidesAndHistory = window->isChildOpen(KRVCChildCountryInfo) && window->isChildOpen(KRVCChildHistory);
      zoomAfterF10 = game->getZoom();
    });
    // The game menu: resume by its access key, then the speed popup's third item by arrows.
    runInLoop([&, window] {
      toolAgain = window->isChildOpen(KRVCChildTool);
      altWith('G');
    });
    runInLoop([] { pressKey('R'); });
    runInLoop([&, game] {
      menuGame.running = !game->isCommandPaused();
      altWith('G');
    });
    runInLoop([] { pressKey('P'); });
    runUntil([game] { return game->isCommandPaused(); });
    runInLoop([&] {
      menuGame.paused = true;
      altWith('G');
    });
    runInLoop([] { pressKey('V'); });
    runInLoop([] {
      pressKey(VK_DOWN);
      pressKey(VK_DOWN);
      pressKey(VK_RETURN);
    });
    runInLoop([&, game] { speed = game->environment().GameSpeed; });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  EXPECT_TRUE(f12.running);
  EXPECT_TRUE(f12.paused);
  EXPECT_EQ(zoomF4, 1);
  EXPECT_EQ(zoomBack, 0);
  EXPECT_EQ(zoomWide, 1);
  EXPECT_EQ(zoomNormal, 0);
  EXPECT_NE(frameAfter, frameBefore);
  // (1,1) -> (1,0) -> (0,1) -> (0,0) -> (1,1), packed as label*2 + win label.
  const int next[] = {3, 0, 1, 2};
  ASSERT_GE(labelBefore, 0);
  EXPECT_EQ(labelAfter, next[labelBefore]);
  // F1 shows the tool window when it is closed and closes it when it is shown.
  EXPECT_NE(tool, toolBefore);
  EXPECT_EQ(toolAgain, toolBefore);
  EXPECT_TRUE(troops);
  EXPECT_TRUE(sidesAndHistory);
  EXPECT_EQ(zoomAfterF10, 1);
  EXPECT_TRUE(menuGame.running);
  EXPECT_TRUE(menuGame.paused);
  EXPECT_EQ(speed, 2);
  EXPECT_TRUE(boxes.boxes().empty());
}

// The view menu's lower half is built as it opens; its items and popups answer their access keys,
// and the game menu's greyed items do nothing while the clock runs.
TEST(MenuInput, TheRebuiltViewItemsTakeTheirKeysAndGreyedGameItemsDoNothing) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  int frame[2] = {-1, -1}, label[2] = {-1, -1}, win[2] = {-1, -1}, troopLayers[2] = {-1, -1}, searchLayers[2] = {-1, -1};
  bool stillRunning = false, sideAlive = false, sameSide = false;
  runGame([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(window, false, [](KRVCGame* game) {
      game->setRuleValue(3, 1);
      game->setRuleValue(4, 1);
      showNoNoticesOfTheRun(game);
    });
    runInLoop([&, game] {
      frame[0] = game->getViewSwitch(KRVCGame::ViewHexFrame);
      label[0] = game->environment().MapOnLabel;
      win[0] = game->environment().MapOnWinLabel;
      troopLayers[0] = game->getViewSwitch(KRVCGame::ViewTroopLayers);
      searchLayers[0] = game->getViewSwitch(KRVCGame::ViewDetectionLayers);
      altWith('V');
    });
    runInLoop([] { pressKey('F'); });
    runInLoop([] { altWith('V'); });
    runInLoop([] { pressKey('P'); });
    runInLoop([] { altWith('V'); });
    runInLoop([] { pressKey('W'); });
    runInLoop([] { altWith('V'); });
    runInLoop([] { pressKey('T'); });
    runInLoop([] { pressKey('A'); });  // inside the troop popup: the ground layer
    runInLoop([] { altWith('V'); });
    runInLoop([] { pressKey('V'); });
    runInLoop([] { pressKey('H'); });  // inside the search popup: the high-air layer
    runInLoop([&, game] {
      frame[1] = game->getViewSwitch(KRVCGame::ViewHexFrame);
      label[1] = game->environment().MapOnLabel;
      win[1] = game->environment().MapOnWinLabel;
      troopLayers[1] = game->getViewSwitch(KRVCGame::ViewTroopLayers);
      searchLayers[1] = game->getViewSwitch(KRVCGame::ViewDetectionLayers);
      pressKey(VK_F12);
    });
    // The clock runs: the player change and the surrender are grey.
    runUntil([game] { return !game->isCommandPaused(); });
    runInLoop([] { altWith('G'); });
    runInLoop([] { pressKey('S'); });
    runInLoop([] { altWith('G'); });
    runInLoop([] { pressKey('C'); });
    runInLoop([] { pressKey(VK_ESCAPE); });
    runInLoop([&, game] {
      stillRunning = !game->isCommandPaused();
      sideAlive = game->isCountryAlive(game->getLocalCountry());
      sameSide = game->getLocalCountry() >= 0;
      pressKey(VK_F12);
    });
    runUntil([game] { return game->isCommandPaused(); });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  EXPECT_EQ(frame[1], frame[0] == 1 ? 0 : 1);
  EXPECT_EQ(label[1], !label[0]);
  EXPECT_EQ(win[1], !win[0]);
  EXPECT_EQ(troopLayers[1], troopLayers[0] ^ 4);
  EXPECT_EQ(searchLayers[1], searchLayers[0] ^ 1);
  EXPECT_TRUE(stillRunning);
  EXPECT_TRUE(sideAlive);
  EXPECT_TRUE(sameSide);
  EXPECT_TRUE(boxes.boxes().empty());
}

// The game's keys act whichever of the game's windows is active, as the menu's do. With the clock
// running through order entry, the troop list's 表示 starts an entry for its troop and leaves the
// list active: F12 still pauses (ending the entry, as the menu's 停止 does) and resumes, and the
// title shows the pause as the pause button does.
TEST(MenuInput, TheGameKeysActWhileTheTroopListIsTheActiveWindow) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  bool listHasFocus = false, resumed = false, entering = false, paused = false, entryEnded = false, resumedAgain = false;
  std::string titleRunning, titlePaused;
  runGame([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(window, false, [](KRVCGame* game) {
      game->setRuleValue(KRVCRuleClockWhileCommanding, 0);
      showNoNoticesOfTheRun(game);
    });
    runInLoop([] { pressKey(VK_F9); });
    runUntil([window] { return window->isChildOpen(KRVCChildTroopList); });
    // A click on the list's first row, at its name.
    runInLoop([window] {
      HWND list = GetDlgItem(window->getChild(KRVCChildTroopList)->getHandle(), KRVCTroopListWindow::kList);
      RECT row{};
      SendMessageA(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
      POINT at{row.left + 20, (row.top + row.bottom) / 2};
      ClientToScreen(list, &at);
      platform::ui::injectMouseMove(at.x, at.y);
      platform::ui::injectClick(platform::ui::MouseButton::Left, at.x, at.y);
    });
    runInLoop([&, window] {
      const HWND troops = window->getChild(KRVCChildTroopList)->getHandle();
      listHasFocus = GetFocus() != nullptr && (GetFocus() == troops || IsChild(troops, GetFocus()));
      pressKey(VK_F12);
    });
    runUntil(within([game] { return !game->isCommandPaused(); }));
    runInLoop([&, window, game] {
      resumed = !game->isCommandPaused();
      titleRunning = titleOf(window->getHandle());
      clickWindow(GetDlgItem(window->getChild(KRVCChildTroopList)->getHandle(), KRVCTroopListWindow::kShow));
    });
    runUntil(within([game] { return game->isRouteEntryActive(); }));
    runInLoop([&, game] {
      entering = game->isRouteEntryActive() && !game->isCommandPaused();
      pressKey(VK_F12);
    });
    runUntil(within([game] { return game->isCommandPaused(); }));
    runInLoop([&, window, game] {
      paused = game->isCommandPaused();
      entryEnded = !game->isRouteEntryActive();
      titlePaused = titleOf(window->getHandle());
      pressKey(VK_F12);
    });
    runUntil(within([game] { return !game->isCommandPaused(); }));
    runInLoop([&, window, game] {
      resumedAgain = !game->isCommandPaused();
      pressKey(VK_F12);
    });
    runUntil(within([game] { return game->isCommandPaused(); }));
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  EXPECT_TRUE(listHasFocus);
  EXPECT_TRUE(resumed);
  EXPECT_TRUE(entering);
  EXPECT_TRUE(paused);
  EXPECT_TRUE(entryEnded);
  EXPECT_TRUE(resumedAgain);
  EXPECT_EQ(titleRunning.find(KRVCMainWindow::kPausedMark), std::string::npos) << titleRunning;
  EXPECT_TRUE(titlePaused.ends_with(KRVCMainWindow::kPausedMark)) << titlePaused;
  EXPECT_TRUE(boxes.boxes().empty());
}

// The save question of the file menu's commands answered from the keyboard: Escape keeps the game,
// the "no" button reached with Tab ends it without saving.
TEST(MenuInput, TheSaveQuestionAnswersFromTheKeyboard) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  bool asked = false, keptAfterEscape = false, askedAgain = false, endedAfterNo = false;
  runGame([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(window, true);
    runInLoop([game] {
      game->setSaved(false);
      altWith('F');
    });
    runInLoop([] { pressKey('N'); });
    runInLoop([&] {
      asked = findDialog("確認") != nullptr;
      pressKey(VK_ESCAPE);
    });
    runInLoop([&, game] {
      keptAfterEscape = game->isRunning() && findDialog("確認") == nullptr;
      altWith('F');
    });
    runInLoop([] { pressKey('C'); });
    runInLoop([&] {
      askedAgain = findDialog("確認") != nullptr;
      pressKey(VK_TAB);
      pressKey(VK_RETURN);
    });
    runUntil([&, game] {
      endedAfterNo = !game->isRunning();
      return endedAfterNo;
    });
    runInLoop([window] { PostMessageA(window->getHandle(), WM_CLOSE, 0, 0); });
  });
  EXPECT_TRUE(asked);
  EXPECT_TRUE(keptAfterEscape);
  EXPECT_TRUE(askedAgain);
  EXPECT_TRUE(endedAfterNo);
}

// The game menu while the game waits for the player's orders: the player change opens its dialog,
// which Escape closes; the surrender asks first and then takes the side out.
TEST(MenuInput, ThePlayerChangeAndTheSurrenderFromTheGameMenu) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  bool dialogUp = false, dialogGone = false, sideOut = false;
  int side = -1;
  std::string sideName;
  runGame([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(window, true);
    runInLoop([] { altWith('G'); });
    runInLoop([] { pressKey('C'); });
    runInLoop([&, window] {
      dialogUp = windowUpOverMain(window);
      pressKey(VK_ESCAPE);
    });
    runInLoop([&, window, game] {
      dialogGone = !windowUpOverMain(window);
      side = game->getLocalCountry();
      const KRVCCountry& country = game->getCountry(side);
      sideName.assign(country.m_name, strnlen(country.m_name, sizeof country.m_name));
      altWith('G');
    });
    runInLoop([] { pressKey('S'); });
    // The side's defeat notice shows first; it is closed with Enter.
    runUntil([&, game, window] {
      sideOut = !game->isCountryAlive(side);
      if (!sideOut && windowUpOverMain(window)) pressKey(VK_RETURN);
      return sideOut;
    });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  EXPECT_TRUE(dialogUp);
  EXPECT_TRUE(dialogGone);
  ASSERT_FALSE(boxes.boxes().empty());
  EXPECT_EQ(boxes.boxes()[0].text, sideName + "陣営は降伏します。\nよろしいですか？");
  EXPECT_EQ(boxes.boxes()[0].caption, "確認");
  EXPECT_TRUE(sideOut);
}

// The main window's keys belong to its own loop: inside a modal dialog's loop they do nothing.
TEST(MenuInput, TheFunctionKeysRestWhileAModalDialogIsOpen) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  bool aboutUp = false, aboutGone = false, toolBefore = false, toolInDialog = true;
  int zoomInDialog = -1;
  runGame([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(window, false);
    runInLoop([&, window] {
      toolBefore = window->isChildOpen(KRVCChildTool);
      altWith('H');
    });
    runInLoop([] { pressKey('A'); });
    runInLoop([&] {
      aboutUp = findDialog("バージョン情報") != nullptr;
      pressKey(VK_F4);
      pressKey(VK_F1);
    });
    runInLoop([&, game, window] {
      zoomInDialog = game->getZoom();
      toolInDialog = window->isChildOpen(KRVCChildTool);
      pressKey(VK_RETURN);
    });
    runInLoop([&] { aboutGone = findDialog("バージョン情報") == nullptr; });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  EXPECT_TRUE(aboutUp);
  EXPECT_EQ(zoomInDialog, 0);
  EXPECT_EQ(toolInDialog, toolBefore);
  EXPECT_TRUE(aboutGone);
}

// Clicks in the menus while the clock runs: a grey item keeps the menu open and does nothing; the
// game menu's speed popup opens under the pointer and takes a click on a speed.
TEST(MenuInput, ClicksOnGreyItemsDoNothingAndTheSpeedIsChosenByMouse) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  bool menuStayed = false, noDialog = false, stillRunning = false;
  int speed = -1;
  runGame([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(window, false, [](KRVCGame* game) {
      game->environment().GameSpeed = 5;
      showNoNoticesOfTheRun(game);
    });
    runInLoop([] { pressKey(VK_F12); });
    runUntil([game] { return !game->isCommandPaused(); });
    runInLoop([window] { clickFileMenu(window->getHandle()); });
    runInLoop([] { clickItem(0, 0); });  // the new game, grey while the clock runs
    runInLoop([&] {
      RECT r{};
      menuStayed = platform::ui::trackedMenuItemRect(0, 0, &r);
      // Five steps right from the file menu: the game menu; its speed popup, then the third speed.
      for (int i = 0; i < 5; ++i) pressKey(VK_RIGHT);
    });
    runInLoop([] { clickItem(0, 9); });
    runInLoop([] { clickItem(1, 2); });
    runInLoop([&, game, window] {
      speed = game->environment().GameSpeed;
      noDialog = !windowUpOverMain(window);
      stillRunning = game->isRunning();
      pressKey(VK_F12);
    });
    runUntil([game] { return game->isCommandPaused(); });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  EXPECT_TRUE(menuStayed);
  EXPECT_TRUE(noDialog);
  EXPECT_TRUE(stillRunning);
  EXPECT_EQ(speed, 2);
}

// With the developer switch on, the rule information item clicked with Shift held edits the running
// game's rules instead of opening the window; without Shift it opens the window.
TEST(MenuInput, ShiftWithTheRuleInformationItemEditsTheRulesForTheDeveloper) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  bool editorUp = false, windowDuringEdit = true, editorGone = false, windowPlain = false;
  qkCIniKey gate{"Environment", "WINTER_GATE"};
  runGame([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    startSampleGame(window, false, [&](KRVCGame*) { gate.writeString("OPAL"); });
    runInLoop([window] { clickFileMenu(window->getHandle()); });
    runInLoop([] { pressKey(VK_RIGHT); });  // the info menu
    // Shift is held while the click is taken and let go once the command has been handled.
    runInLoop([] {
      platform::ui::injectKey(VK_SHIFT, true);
      clickItem(0, 9);
    });
    runInLoop([&, window] {
      platform::ui::injectKey(VK_SHIFT, false);
      editorUp = windowUpOverMain(window);
      windowDuringEdit = window->isChildOpen(KRVCChildRuleInfo);
      pressKey(VK_ESCAPE);
    });
    runInLoop([&, window] {
      editorGone = !windowUpOverMain(window);
      clickFileMenu(window->getHandle());
    });
    runInLoop([] { pressKey(VK_RIGHT); });
    runInLoop([] { clickItem(0, 9); });
    runInLoop([&, window] {
      windowPlain = window->isChildOpen(KRVCChildRuleInfo);
      gate.writeString("");
    });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  EXPECT_TRUE(editorUp);
  EXPECT_FALSE(windowDuringEdit);
  EXPECT_TRUE(editorGone);
  EXPECT_TRUE(windowPlain);
}

// Windows opened by their keys and closed by a click on their own close box are not reopened at the
// next game start: their keys in the settings say closed.
TEST(MenuInput, AWindowClosedByItsCloseBoxIsRememberedClosed) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  struct Kind {
    KRVCGameChild child;
    int key;
    const char* setting;
  } kinds[] = {{KRVCChildTroopList, VK_F9, "ShowTroopList"},
               {KRVCChildCountryInfo, VK_F10, "ShowCountryInfo"},
               {KRVCChildHistory, VK_F11, "ShowActionHistory"}};
  bool opened[3] = {}, closed[3] = {}, remembered[3] = {};
  runGame([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    startSampleGame(window, false);
    for (int k = 0; k < 3; ++k) {
      runInLoop([&, k, window] {
        if (window->isChildOpen(kinds[k].child)) pressKey(kinds[k].key);  // opened by the start: shut first
      });
      runInLoop([&, k] { pressKey(kinds[k].key); });
      runInLoop([&, k, window] {
        opened[k] = window->isChildOpen(kinds[k].child);
        if (!opened[k]) return;
        platform::ui::FrameLayout frame;
        platform::ui::frameLayoutOf(window->getChild(kinds[k].child)->getHandle(), frame);
        platform::ui::injectClick(platform::ui::MouseButton::Left, (frame.closeBox.left + frame.closeBox.right) / 2,
                                  (frame.closeBox.top + frame.closeBox.bottom) / 2);
      });
      // A click that missed the box leaves the window open: the test goes on after a while.
      runUntil([&, k, window, tries = 0]() mutable {
        closed[k] = !window->isChildOpen(kinds[k].child);
        return closed[k] || ++tries > 250;
      });
      runInLoop([&, k] {
        remembered[k] = !qkCIniKey{"Environment", kinds[k].setting}.readBool(true);
      });
    }
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(opened[k]) << kinds[k].setting;
    EXPECT_TRUE(closed[k]) << kinds[k].setting;
    EXPECT_TRUE(remembered[k]) << kinds[k].setting;
  }
}

}  // namespace
