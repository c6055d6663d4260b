// A player's rounds through the game, headless, each step taken as a picture: the title, File → new
// game with its file dialog and condition settings, an order given to a troop on the map through
// its command window, a city's unit menu and its production window, saving through the save
// dialog, ending the game and resuming the save; a map made with the editor's document played in
// the game; giving up; damaged files refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/document/document.h"
#include "framework/app/application.h"
#include "framework/base/ini_key.h"
#include "platform/backend/compositor.h"
#include "platform/controls/controls.h"
#include "platform/core/paths.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/input.h"
#include "platform/ui/menu.h"
#include "platform/win32.h"
#include "shell/app/game_start.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "shell/map/map_window.h"
#include "shell/opening/opening_window.h"
#include "tests/shell/files/game_program_steps.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/process_program.h"
#include "tests/support/temp_dir.h"
#include "windows/command/troop_command_window.h"
#include "windows/conditions/condition_setting_dialog.h"
#include "world/model/game.h"

namespace {

std::string picture(const std::string& name) { return std::string(KRV_BIN_DIR) + "/../tests/" + name; }
void shoot(const std::string& name) { platform::backend::writeDesktopPng(picture(name)); }

std::function<bool()> fileName(const std::string& name, const std::string& shot) {
  return [name, shot] {
    if (!fileDialogUp()) return false;
    UpdateWindow(active());
    shoot(shot);
    SetWindowTextA(item(kFileDialogNameEdit), name.c_str());
    press(IDOK);
    return true;
  };
}
std::string captionOf(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

}  // namespace

TEST(PlayTour, NewGameOrdersSaveEndAndResumeAsAPlayerDoes) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  TempDir saves;
  const std::string saveFolder = useSaveFolder(saves);
  bool openingShown = false, titleShot = false;
  std::vector<std::string> seen;
  // The steps run after the function that queues them has returned: what they count lives here.
  int commandPolls = 0, polls = 0;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    runUntil([&, window] {
      auto* opening = dynamic_cast<KRVCOpeningWindow*>(window->getOpeningWindow());
      if (!titleShot && opening && opening->m_pTitle && !opening->m_bLogoPlaying) {
        titleShot = true;
        shoot("play_title.png");
      }
      return skipOpening(window, openingShown)();
    });
    runInLoop([window] { shoot("play_layout.png"); PostMessageA(window->getHandle(), WM_COMMAND, ID_NEW_GAME, 0); });
    runUntil(fileName("sample.krm", "play_new_file.png"));
    runUntil([&] {
      if (!item(KRVC_COND_OK)) return false;
      choose(KRVC_COND_PARTICIPATION + 0, "USER");
      choose(KRVC_COND_PARTICIPATION + 1, "COMP");
      choose(KRVC_COND_PARTICIPATION + 2, "COMP");
      UpdateWindow(active());
      shoot("play_conditions.png");
      seen.push_back("conditions " + captionOf(active()));
      press(KRVC_COND_OK);
      return true;
    });
    runUntil([game, window] { return game->isRunning() && game->isCommandPaused() && window->isWaitingForLocalCountry(); });
    // Orders are given while the clock runs (the game's time goes on during orders by default): the
    // slowest speed, then a click on a troop and on the end of its route opens its command window.
    runInLoop([&, window, game] {
      shoot("play_started.png");
      // A fight scene or explosion of the run would take the keys given to the unit menu below.
      showNoNoticesOfTheRun(game);
      SendMessageA(window->getHandle(), WM_COMMAND, ID_SPEED_10, 0);
      SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
    });
    runUntil([&, window, game] {
      if (game->isCommandPaused()) return false;
      auto* map = dynamic_cast<KRVCMapWindow*>(window->getMapWindow());
      const int side = game->getLocalCountry();
      for (int i = 0; i < game->getTroopCount(side); ++i) {
        const KRVCTroop& t = game->getTroop(side, i);
        std::vector<KRVCTroopRef> there;
        if (!t.m_inUse || t.getAliveState() != 1 || game->findBuildingAt(t.m_col, t.m_row) != nullptr ||
            game->listHexTroops(t.m_col, t.m_row, there) != 1)
          continue;
        const int s = map->hexSize();
        KRVCPoint p = map->hexToPixel(t.m_col, t.m_row);
        SendMessageA(map->getHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x + s / 2, p.y + s / 2));
        seen.push_back(map->isEntering() ? "route entry" : "no route entry");
        shoot("play_route.png");
        // The route's end, then the end again: the command window.
        p = map->hexToPixel(t.m_col, t.m_row + 2);
        for (int click = 0; click < 2; ++click)
          SendMessageA(map->getHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x + s / 2, p.y + s / 2));
        break;
      }
      return true;
    });
    runUntil([&, window] {
      auto* map = dynamic_cast<KRVCMapWindow*>(window->getMapWindow());
      if (!map->getTroopCommandWindow() && ++commandPolls < 200) return false;
      seen.push_back(map->getTroopCommandWindow() ? "command window" : "no command window");
      shoot("play_command.png");
      // A right click steps back out of the order.
      for (int i = 0; i < 2; ++i) SendMessageA(map->getHandle(), WM_RBUTTONDOWN, MK_RBUTTON, 0);
      return true;
    });
    runInLoop([&, window, game] {
      auto* map = dynamic_cast<KRVCMapWindow*>(window->getMapWindow());
      const int side = game->getLocalCountry();
      for (const KRVCBuilding& b : game->getBuildings())
        if (b.m_owner == side + 1 && game->getProductionLayers(b.m_col, b.m_row, side) != 0) {
          map->centreOnHex(b.m_col, b.m_row);
          const KRVCPoint p = map->hexToPixel(b.m_col, b.m_row);
          const int s = map->hexSize();
          PostMessageA(map->getHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x + s / 2, p.y + s / 2));
          break;
        }
    });
    // The unit menu of the capital: production at its top opens the production window.
    runUntil([&] {
      RECT r;
      if (!platform::ui::trackedMenuItemRect(0, 0, &r)) return ++polls > 300;
      shoot("play_building.png");
      seen.push_back("unit menu");
      for (int key : {VK_DOWN, VK_RETURN}) {
        platform::ui::injectKey(key, true);
        platform::ui::injectKey(key, false);
      }
      return true;
    });
    runInLoop([&] { polls = 0; });
    // The production window comes up on the screen; its close box closes it.
    runUntil([&, window] {
      HWND production = findWindowTitled("生 産");
      const bool shown = window->isProductionOpen() && production && IsWindowVisible(production);
      if (!shown && ++polls < 300) return false;
      if (production) UpdateWindow(production);
      shoot("play_production.png");
      seen.push_back(shown ? "production shown" : "no production shown");
      if (production) PostMessageA(production, WM_CLOSE, 0, 0);
      return true;
    });
    runUntil([window] { return !window->isProductionOpen(); });
    runInLoop([window] { SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0); });
    runUntil([game, window] { return game->isCommandPaused() && window->isWaitingForLocalCountry(); });
    runInLoop([] {});
    runInLoop([window] { PostMessageA(window->getHandle(), WM_COMMAND, ID_SAVE_GAME_AS, 0); });
    runUntil(fileName("tour", "play_save_as.png"));
    runUntil([&, game, window] {
      // The clock writes the file while the main window's loop goes on: done once marked saved.
      if (game->getCurrentSavePath().empty() || !game->isSaved()) return false;
      shoot("play_saved.png");
      seen.push_back("saved " + captionOf(window->getHandle()));
      return true;
    });
    runInLoop([window] {
      auto* w = window;
      runPosted([w] { SendMessageA(w->getHandle(), WM_COMMAND, ID_END_GAME, 0); });
    });
    runInLoop([&] {
      shoot("play_end_game.png");
      seen.push_back("end " + captionOf(active()));
    });
    runUntil([game] { return !game->isRunning(); });
    runInLoop([window] { shoot("play_ended.png"); PostMessageA(window->getHandle(), WM_COMMAND, ID_OPEN_GAME, 0); });
    // The saved game chosen in the list shows its preview first.
    runUntil([] {
      if (!fileDialogUp()) return false;
      HWND files = item(kFileDialogFileList);
      SendMessageA(files, LB_SETCURSEL, 0, 0);
      SendMessageA(active(), WM_COMMAND, MAKEWPARAM(kFileDialogFileList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(files));
      return true;
    });
    runUntil(fileName("tour.rkd", "play_open.png"));
    runUntil([game, window] { return game->isRunning() && game->isCommandPaused() && window->isWaitingForLocalCountry(); });
    runInLoop([&, window] {
      shoot("play_resumed.png");
      seen.push_back("resumed " + captionOf(window->getHandle()));
    });
    // A new game begun and given up in its file dialog: the resumed game has ended, nothing runs.
    runUntil([window] { return markSavedOnceComputerPlayersRest(window); });
    runInLoop([window] { PostMessageA(window->getHandle(), WM_COMMAND, ID_NEW_GAME, 0); });
    runUntil([&] {
      if (!fileDialogUp()) return false;
      press(IDCANCEL);
      return true;
    });
    runInLoop([&, window, game] {
      shoot("play_new_cancelled.png");
      seen.push_back("cancelled " + captionOf(window->getHandle()) + (game->isRunning() ? " running" : " stopped"));
    });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  // A saved and a resumed game stand paused, which their titles show.
  const std::string caption = "RT蒼嵐記ヴェルミナ1.0";
  const std::string saved = caption + " [サンプルマップ]-" + saves.path() + "tour.rkd";
  const std::vector<std::string> expected = {"conditions 条件設定", "route entry", "command window", "unit menu",
                                             "production shown", "saved " + saved + KRVCMainWindow::kPausedMark, "end " + caption, "resumed " + saved + KRVCMainWindow::kPausedMark,
                                             "cancelled " + caption + " stopped"};
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(titleShot);
  EXPECT_TRUE(openingShown);
  for (const RecordedBox& b : boxes.boxes()) ADD_FAILURE() << "message box: " << b.caption << " " << b.text;
}

namespace {

int landNamed(const KRVMECDocument& doc, const char* name) {
  const auto& lands = doc.tables().lands;
  for (int i = 0; i < static_cast<int>(lands.size()); ++i)
    if (std::strcmp(lands[i].name, name) == 0) return i;
  return -1;
}

// A small island made with the editor's document as a map maker makes it: plains over the sea, a
// capital and a city for each of two sides and three ground troops beside each capital.
void makeIslandMap(const std::string& path) {
  KRVMECDocument doc(KRV_BIN_DIR);
  doc.newMap();
  std::snprintf(doc.map().info.m_name, sizeof doc.map().info.m_name, "%s", "ふたつの港");
  doc.map().info.m_dayLimit = 20;
  const char* names[2] = {"東の国", "西の国"};
  for (int side = 0; side < 2; ++side) {
    KRVCMapCountry& c = doc.map().countries[side];
    std::snprintf(c.name, sizeof c.name, "%s", names[side]);
    c.control = side == 0 ? 1 : 2;
    c.money = 20000;
    c.troopLimit = 40;
  }
  auto paint = [&](const char* name, int owner, int col, int row) {
    const int land = landNamed(doc, name);
    ASSERT_GE(land, 0) << name;
    doc.terrainChoice = {1, static_cast<std::uint16_t>(owner), static_cast<std::uint16_t>(land), doc.land(land).image};
    doc.paintTerrain(col, row);
  };
  for (int row = 2; row < 14; ++row)
    for (int col = 2; col < 18; ++col) paint("平地", 0, col, row);
  paint("首都", 1, 4, 4);
  paint("中都市", 1, 6, 10);
  paint("首都", 2, 15, 11);
  paint("中都市", 2, 13, 4);
  int ground = -1;
  const auto& weapons = doc.tables().weapons;
  const int plain = landNamed(doc, "平地");
  for (int w = 0; w < static_cast<int>(weapons.size()) && ground < 0; ++w)
    if (weapons[w].isIncluded() && weapons[w].domain == KRVCDomainGround && weapons[w].unitClass != 39 &&
        doc.land(plain).moveCost[weapons[w].moveType] > 0)
      ground = w;
  ASSERT_GE(ground, 0);
  const KRVCPoint capitals[2] = {{4, 4}, {15, 11}};
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < 3; ++i)
      ASSERT_GE(doc.placeTroop(capitals[side].x + (side == 0 ? 1 : -1), capitals[side].y + i - 1, side, ground, KRVMECPlaceOnMap), 0);
  std::vector<KRVMECMapCheckItem> problems;
  doc.checkMap(problems);
  ASSERT_TRUE(problems.empty());
  ASSERT_TRUE(doc.saveMap(path.c_str()));
}

}  // namespace

// The editor's map in the game: File → new game lists it in the map folder the player chose last,
// its preview names it, and the game runs on it with the sides the map maker set.
TEST(PlayTour, AMapMadeWithTheEditorIsChosenAndPlayedInTheGame) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  // Before the editor's document, which writes its settings too.
  platform::setModuleFileNameForTesting(platform::storedPath(processProgramPath(KRV_BIN_DIR, "shell_files_tour_tests")));
  TempDir maps;
  const std::string folder = platform::storedPath(maps.path().substr(0, maps.path().size() - 1));
  makeIslandMap(platform::storedPath(maps.file("island.krm")));
  if (HasFatalFailure()) return;
  qkCIniKey{"Environment", "NewGamePath"}.writeString((folder + "\\").c_str());
  std::vector<std::string> listed;
  std::string mapName, conditionsName;
  int clockBefore = -1, clockAfter = -1, troops[2] = {-1, -1}, controls[2] = {-1, -1};
  bool openingShown = false;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    runUntil(skipOpening(window, openingShown));
    runInLoop([window] { PostMessageA(window->getHandle(), WM_COMMAND, ID_NEW_GAME, 0); });
    runUntil([&] {
      if (!fileDialogUp()) return false;
      HWND files = item(kFileDialogFileList);
      for (int i = 0; i < SendMessageA(files, LB_GETCOUNT, 0, 0); ++i) {
        char name[MAX_PATH] = {};
        SendMessageA(files, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
        listed.push_back(name);
        if (std::strcmp(name, "island.krm") != 0) continue;
        SendMessageA(files, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        SendMessageA(active(), WM_COMMAND, MAKEWPARAM(kFileDialogFileList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(files));
      }
      UpdateWindow(active());
      shoot("play_island_file.png");
      SetWindowTextA(item(kFileDialogNameEdit), "island.krm");
      press(IDOK);
      return true;
    });
    runUntil([&] {
      if (!item(KRVC_COND_OK)) return false;
      UpdateWindow(active());
      shoot("play_island_conditions.png");
      press(KRVC_COND_OK);
      return true;
    });
    runUntil([game, window] { return game->isRunning() && game->isCommandPaused() && window->isWaitingForLocalCountry(); });
    runInLoop([&, window, game] {
      mapName = game->getMapInfo().m_name;
      for (int side = 0; side < 2; ++side) {
        controls[side] = game->getCountry(side).m_control;
        troops[side] = game->countLiveTroops(side);
      }
      clockBefore = game->getGameStatus().m_clock;
      game->environment().ShowIncome = 0;
      game->environment().ShowFight = 0;
      game->environment().ShowBuildDialog = 0;
      SendMessageA(window->getHandle(), WM_COMMAND, ID_SPEED_1, 0);
      SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
    });
    runUntil([game] { return game->getGameStatus().m_clock >= 30; });
    runInLoop([window] { SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0); });
    runUntil([game, window] { return game->isCommandPaused() && window->isWaitingForLocalCountry(); });
    runInLoop([&, game] {
      clockAfter = game->getGameStatus().m_clock;
      shoot("play_island_running.png");
    });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  EXPECT_NE(std::find(listed.begin(), listed.end(), "island.krm"), listed.end());
  EXPECT_EQ(mapName, "ふたつの港");
  EXPECT_EQ(controls[0], KRVCCountry::Human);
  EXPECT_EQ(controls[1], KRVCCountry::Computer);
  EXPECT_EQ(troops[0], 3);
  EXPECT_GE(troops[1], 3);  // the computer may have bought more at the start
  EXPECT_GE(clockAfter, clockBefore + 29);
  for (const RecordedBox& b : boxes.boxes()) ADD_FAILURE() << "message box: " << b.caption << " " << b.text;
}

// The player gives up: the question is answered yes; the notices that follow and the report come as
// windows, each taken as a picture and closed, until the game has ended.
TEST(PlayTour, GivingUpShowsTheNoticeAndTheReportAndEndsTheGame) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  std::vector<std::string> windows;
  bool openingShown = false;
  int polls = 0, shots = 0;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    runUntil(skipOpening(window, openingShown));
    runInLoop([game] {
      ASSERT_TRUE(game->loadMapFile(platform::storedPath(std::string(KRV_BIN_DIR) + "/map/sample.krm").c_str()));
      game->setCurrentSavePath("");
      game->startGame(false);
    });
    runUntil([game, window] { return game->isRunning() && game->isCommandPaused() && window->isWaitingForLocalCountry(); });
    runInLoop([window] { PostMessageA(window->getHandle(), WM_COMMAND, ID_SURRENDER, 0); });
    runUntil([&, window, game] {
      HWND a = GetActiveWindow();
      if (a && a != window->getHandle() && IsWindowVisible(a)) {
        UpdateWindow(a);
        shoot("play_surrender_" + std::to_string(shots++) + ".png");
        windows.push_back(captionOf(a));
        PostMessageA(a, WM_CLOSE, 0, 0);
        polls = 0;
        return false;
      }
      if (!game->isRunning() && ++polls > 100) return true;
      return ++polls > 1500;
    });
    runInLoop([&, window] {
      shoot("play_surrender_end.png");
      windows.push_back("main " + captionOf(window->getHandle()));
    });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  // The notice has no caption; the report is 戦果報告; then the main window without a game.
  const std::vector<std::string> expected = {"", "戦果報告", "main RT蒼嵐記ヴェルミナ1.0"};
  EXPECT_EQ(windows, expected);
  const std::vector<RecordedBox> shown = boxes.boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "確認");
  EXPECT_EQ(shown[0].text, "BLUE陣営は降伏します。\nよろしいですか？");
}

// Damaged files chosen through File → resume and File → new game are refused, each with a message,
// and no game starts on them.
TEST(PlayTour, ABrokenSavedGameOrMapIsRefusedWithAMessageAndNoGameStarts) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  TempDir saves;
  const std::string saveFolder = useSaveFolder(saves);
  qkCIniKey{"Environment", "NewGamePath"}.writeString((saveFolder + "\\").c_str());
  {
    std::FILE* f = std::fopen(saves.file("broken.rkd").c_str(), "wb");
    std::fputs("KRVREALGME000004 this is not a saved game at all", f);
    std::fclose(f);
    f = std::fopen(saves.file("broken.krm").c_str(), "wb");
    std::fputs("KRVREALMAP000001 short", f);
    std::fclose(f);
  }
  bool openingShown = false;
  std::vector<std::string> seen;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    runUntil(skipOpening(window, openingShown));
    runInLoop([window] { PostMessageA(window->getHandle(), WM_COMMAND, ID_OPEN_GAME, 0); });
    runUntil(fileName("broken.rkd", "play_broken_open.png"));
    runInLoop([&, window, game] {
      shoot("play_broken_after.png");
      seen.push_back(captionOf(window->getHandle()) + (game->isRunning() ? " running" : " stopped"));
      PostMessageA(window->getHandle(), WM_COMMAND, ID_NEW_GAME, 0);
    });
    runUntil(fileName("broken.krm", "play_broken_new.png"));
    runInLoop([&, window, game] {
      shoot("play_broken_after_map.png");
      seen.push_back(captionOf(window->getHandle()) + (game->isRunning() ? " running" : " stopped"));
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
    });
  });
  const std::string stopped = "RT蒼嵐記ヴェルミナ1.0 stopped";
  EXPECT_EQ(seen, (std::vector<std::string>{stopped, stopped}));
  const std::vector<RecordedBox> shown = boxes.boxes();
  ASSERT_EQ(shown.size(), 2u);
  for (const RecordedBox& b : shown) EXPECT_NE(b.text.find("正しくありません"), std::string::npos) << b.text;
}
