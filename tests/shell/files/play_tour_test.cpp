// A player's round through the game, headless, each step taken as a picture: the title, File → new
// game with its file dialog and condition settings, an order given to a troop on the map through
// its command window, a city's unit menu, saving through the save dialog, ending the game and
// resuming the save.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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
#include "tests/shell/main/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/process_program.h"
#include "tests/support/temp_dir.h"
#include "windows/command/troop_command_window.h"
#include "windows/conditions/condition_setting_dialog.h"
#include "world/model/game.h"

KRVCGameStartOptions g_startOptions;
void qkCApplication::run() { runGame(g_startOptions); }

namespace {

void runProgram(std::function<void(KRVCMainWindow&)> steps) {
  platform::setModuleFileNameForTesting(platform::storedPath(processProgramPath(KRV_BIN_DIR, "shell_files_tour_tests")));
  g_startOptions.dataFolder = KRV_BIN_DIR;
  g_startOptions.afterStart = std::move(steps);
  WinMain(nullptr, nullptr, const_cast<char*>(""), 0);
  g_startOptions = {};
}

std::string picture(const std::string& name) { return std::string(KRV_BIN_DIR) + "/../tests/" + name; }
void shoot(const std::string& name) { platform::backend::writeDesktopPng(picture(name)); }

HWND active() { return GetActiveWindow(); }
HWND item(int id) { return GetDlgItem(active(), id); }
bool fileDialogUp() { return item(kFileDialogNameEdit) != nullptr; }
void press(int id) { SendMessageA(active(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(item(id))); }
void choose(int id, const char* text) {
  HWND list = item(id);
  const LRESULT at = SendMessageA(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
  SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  SendMessageA(active(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}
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
  const std::string saveFolder = platform::storedPath(saves.path().substr(0, saves.path().size() - 1));
  platform::setModuleFileNameForTesting(platform::storedPath(processProgramPath(KRV_BIN_DIR, "shell_files_tour_tests")));
  qkCIniKey{"Environment", "SaveGamePath"}.writeString((saveFolder + "\\").c_str());
  bool openingShown = false, titleShot = false;
  std::vector<std::string> seen;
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
      game->environment().ShowIncome = 0;
      SendMessageA(window->getHandle(), WM_COMMAND, ID_SPEED_10, 0);
      SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
    });
    KRVCPoint troopHex{-1, -1};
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
        troopHex = {t.m_col, t.m_row};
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
    int commandPolls = 0;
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
    int polls = 0;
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
    polls = 0;
    runUntil([&, window] {
      const bool shown = window->isProductionOpen() && IsWindowVisible(active()) && active() != window->getHandle();
      if (!shown && ++polls < 300) return false;
      HWND production = active();
      UpdateWindow(production);
      shoot("play_production.png");
      seen.push_back(shown ? "production " + captionOf(production) : "no production shown");
      if (window->isProductionOpen()) PostMessageA(production, WM_CLOSE, 0, 0);
      return true;
    });
    runUntil([window] { return !window->isProductionOpen(); });
    runInLoop([window] { SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0); });
    runUntil([game, window] { return game->isCommandPaused() && window->isWaitingForLocalCountry(); });
    runInLoop([] {});
    runInLoop([window] { PostMessageA(window->getHandle(), WM_COMMAND, ID_SAVE_GAME_AS, 0); });
    runUntil(fileName("tour", "play_save_as.png"));
    runUntil([&, game, window] {
      if (game->getCurrentSavePath().empty()) return false;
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
    runUntil([window] {
      if (!markSavedOnceComputerPlayersRest(window)) return false;
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
      return true;
    });
  });
  const std::string caption = "RT蒼嵐記ヴェルミナ1.0";
  const std::string saved = caption + " [サンプルマップ]-" + saves.path() + "tour.rkd";
  const std::vector<std::string> expected = {"conditions 条件設定", "route entry", "command window", "unit menu",
                                             "production 生 産", "saved " + saved, "end " + caption, "resumed " + saved,
                                             "cancelled " + caption + " stopped"};
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(titleShot);
  EXPECT_TRUE(openingShown);
  for (const RecordedBox& b : boxes.boxes()) ADD_FAILURE() << "message box: " << b.caption << " " << b.text;
}
