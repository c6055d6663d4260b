// The view over a map larger than the map window, as a player sees it: a new game opens on the
// player's capital, a click and a drag on the information panel's mini-map and a right-button drag
// on the map move the view and it stays inside the map, the mini-map's frame outlines exactly the
// hexes shown, a saved game resumes at the view it was saved with, and the empty window left by an
// ended game has nothing to scroll.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/app/application.h"
#include "framework/gdi/dc.h"
#include "platform/backend/compositor.h"
#include "platform/controls/controls.h"
#include "platform/core/paint.h"
#include "platform/core/paths.h"
#include "platform/gfx/gdi.h"
#include "shell/main/game_children.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "shell/main/window_messages.h"
#include "shell/map/map_window.h"
#include "shell/panel/info_panel_window.h"
#include "tests/shell/panel/game_program.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"
#include "tools/samplemap/named_tables.h"
#include "world/data/environment.h"
#include "world/files/map_builder.h"
#include "world/files/saved_game.h"
#include "world/model/game.h"

namespace {

constexpr int kSize = 90;

// Two sides' capitals on a plain of size x size: the player's (side 0, played by a person) and the
// computer's, by default in opposite corners.
void writeWideMap(const std::string& path, KRVCPoint own = {6, 6}, KRVCPoint other = {kSize - 7, kSize - 7},
                  int size = kSize) {
  const KRVCNamedTables t(KRV_BIN_DIR);
  const int plain = t.land("平地");
  KRVCMapBuilder map(size, size, plain, t.image(plain));
  map.name("広い平原").dayLimit(30);
  map.data().rules = t.data.ruleSets[0].values;
  const KRVCPoint capitals[2] = {own, other};
  for (int s = 0; s < 2; ++s) {
    map.side(s, s == 0 ? "北軍" : "南軍", s == 0 ? 1 : 2, 0, 10000, 99);
    map.productType(s, t.data.products.getProductType(0));
    map.building(capitals[s].x, capitals[s].y, t.land("首都"), s, t.image(t.land("首都")));
  }
  map.write(platform::storedPath(path).c_str());
}

// A press of the left button on the panel at a mini-map pixel, moves, and the release.
void dragOnMiniMap(HWND panel, POINT from, POINT to) {
  SendMessageA(panel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  SendMessageA(panel, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((from.x + to.x) / 2, (from.y + to.y) / 2));
  SendMessageA(panel, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  SendMessageA(panel, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
}

KRVCPoint viewOrigin(KRVCMainWindow& window) { return static_cast<KRVCMapWindow*>(window.getMapWindow())->getOrigin(); }

// The panel point over the mini-map at that fraction of the map's width and height.
POINT miniMapPoint(KRVCMainWindow& window, double fx, double fy) {
  auto* panel = static_cast<KRVCInfoPanelWindow*>(window.getPanel());
  const int pixels = panel->miniMapPixels();
  return POINT{panel->miniMapOriginX() + static_cast<int>(fx * kSize * pixels),
               panel->miniMapOriginY() + static_cast<int>(fy * kSize * pixels)};
}

}  // namespace

TEST(MiniMapView, AClickAndADragOnTheMiniMapMoveTheViewThere) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  TempDir folder;
  const std::string mapPath = folder.file("wide.krm");
  writeWideMap(mapPath);
  if (HasFatalFailure()) return;
  KRVCPoint start{-1, -1}, afterClick{-1, -1}, afterDrag{-1, -1}, visible{0, 0};
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    runUntil(skipOpening(window));
    runInLoop([&, game] {
      ASSERT_TRUE(game->loadMapFile(platform::storedPath(mapPath).c_str())) << game->getLastFileError();
      game->setCurrentSavePath("");
      game->startGame(false);
    });
    runUntil([game, window] { return game->isCommandPaused() && window->isWaitingForLocalCountry(); });
    runInLoop([&, window] {
      start = viewOrigin(*window);
      visible = static_cast<KRVCMapWindow*>(window->getMapWindow())->getVisibleSize();
      const POINT middle = miniMapPoint(*window, 0.5, 0.5);
      dragOnMiniMap(window->getPanel()->getHandle(), middle, middle);
    });
    runInLoop([&, window] { afterClick = viewOrigin(*window); });
    runInLoop([window] {
      // Dragged past the far corner: the view stops at the map's edge.
      dragOnMiniMap(window->getPanel()->getHandle(), miniMapPoint(*window, 0.5, 0.5), miniMapPoint(*window, 1.2, 1.2));
    });
    runInLoop([&, window] {
      afterDrag = viewOrigin(*window);
      platform::backend::writeDesktopPng(testPicturePath("mini_map_dragged.png"));
    });
    closeGameProgram(main);
  });
  ASSERT_GT(visible.x, 0);
  ASSERT_LT(visible.x, kSize);
  // The capital of the player's side sits in the top-left corner: the view starts there.
  EXPECT_LT(start.x, kSize / 4);
  EXPECT_LT(start.y, kSize / 4);
  // A click in the middle of the mini-map centres the view on the middle of the map.
  EXPECT_NEAR(afterClick.x + visible.x / 2, kSize / 2, 2);
  EXPECT_NEAR(afterClick.y + visible.y / 2, kSize / 2, 2);
  // A drag beyond the corner: the last columns and rows shown, no further.
  EXPECT_EQ(afterDrag.x, kSize - visible.x);
  EXPECT_EQ(afterDrag.y, kSize - visible.y);
}

// Dragging with the right button on the map window pulls the map along by whole hexes (a hex's
// width across, three quarters of it down); the view stops at the map's top-left edge.
TEST(MiniMapView, ARightButtonDragOnTheMapPullsTheViewAlong) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  TempDir folder;
  const std::string mapPath = folder.file("wide.krm");
  writeWideMap(mapPath);
  if (HasFatalFailure()) return;
  KRVCPoint centred{-1, -1}, pulled{-1, -1}, stopped{-1, -1};
  int hex = 0;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    runUntil(skipOpening(window));
    runInLoop([&, game] {
      ASSERT_TRUE(game->loadMapFile(platform::storedPath(mapPath).c_str())) << game->getLastFileError();
      game->setCurrentSavePath("");
      game->startGame(false);
    });
    runUntil([game, window] { return game->isCommandPaused() && window->isWaitingForLocalCountry(); });
    runInLoop([&, window] {
      const POINT middle = miniMapPoint(*window, 0.5, 0.5);
      dragOnMiniMap(window->getPanel()->getHandle(), middle, middle);
    });
    runInLoop([&, window] {
      auto* map = static_cast<KRVCMapWindow*>(window->getMapWindow());
      centred = map->getOrigin();
      hex = map->hexSize();
      const HWND h = map->getHandle();
      // Four hexes to the right and four rows down: the map follows the pointer.
      SendMessageA(h, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(300, 300));
      SendMessageA(h, WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(300 + 4 * hex, 300 + 3 * hex));
      SendMessageA(h, WM_RBUTTONUP, 0, MAKELPARAM(300 + 4 * hex, 300 + 3 * hex));
      pulled = map->getOrigin();
      // Far beyond the top-left corner.
      SendMessageA(h, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
      SendMessageA(h, WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(10 + 60 * hex, 10 + 60 * hex));
      SendMessageA(h, WM_RBUTTONUP, 0, 0);
      stopped = map->getOrigin();
    });
    closeGameProgram(main);
  });
  ASSERT_GT(hex, 0);
  EXPECT_EQ(pulled.x, centred.x - 4);
  EXPECT_EQ(pulled.y, centred.y - 4);
  EXPECT_EQ(stopped.x, 0);
  EXPECT_EQ(stopped.y, 0);
}

namespace {

KRVCMapWindow* mapOf(KRVCMainWindow* window) { return static_cast<KRVCMapWindow*>(window->getMapWindow()); }

// Steps that wait until a run's clock stands after its first minute with the computer players at rest.
void waitForTheFirstPause(KRVCMainWindow* window) {
  KRVCGame* game = &window->world();
  runUntil([game, window] {
    return game->isCommandPaused() && window->isWaitingForLocalCountry() && computerPlayersRest(window);
  });
}

// Steps that start a new game of the map file, or resume a saved game (host paths); a file that
// does not load fails the test and starts nothing.
void startGameOf(KRVCMainWindow* window, const std::string& path, bool saved) {
  KRVCGame* game = &window->world();
  runInLoop([game, path, saved] {
    const std::string stored = platform::storedPath(path);
    ASSERT_TRUE(saved ? game->loadGame(stored.c_str(), false) : game->loadMapFile(stored.c_str())) << game->getLastFileError();
    game->setCurrentSavePath(saved ? stored : "");
    game->startGame(saved);
  });
  runUntil([game, window] {
    return !game->isRunning() ||
           (game->isCommandPaused() && window->isWaitingForLocalCountry() && computerPlayersRest(window));
  });
}

// Steps that move the view as the mini-map does, and wait until the map window shows it there.
void moveViewTo(KRVCMainWindow* window, KRVCPoint origin) {
  runInLoop([window, origin] {
    PostMessageA(window->getMapWindow()->getHandle(), WM_MAP_SET_ORIGIN, static_cast<WPARAM>(origin.x | origin.y << 16), 0);
  });
  runUntil([window, origin] { return mapOf(window)->getOrigin() == origin; });
}

// A window scroll bar that can move: its range is larger than its page.
bool canScroll(HWND window, int bar) {
  SCROLLINFO info{};
  info.fMask = SIF_ALL;
  GetScrollInfo(window, bar, &info);
  return info.nMax - static_cast<int>(info.nPage) + 1 > info.nMin;
}

}  // namespace

// A new game opens on the player's capital in the far corner of the map. A save from the file menu
// and the clock's own autosaves (written on the clock's thread, which must not call into the map
// window) keep the view each was made at, and resuming a save opens it there.
TEST(GameView, ANewGameOpensOnTheOwnCapitalAndEverySaveResumesAtItsView) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  TempDir folder;
  const std::string mapPath = folder.file("far.krm");
  const std::string menuSave = folder.file("menu.rkd");
  const KRVCPoint capital{kSize - 12, kSize - 16};
  writeWideMap(mapPath, capital, {6, 6});
  if (HasFatalFailure()) return;
  const KRVCPoint menuView{10, 20}, clockView{30, 40};
  KRVCPoint start{-1, -1}, visible{0, 0};
  bool capitalShown = false;
  std::vector<std::string> autosaves;
  runGameProgram(
      [&](KRVCMainWindow& main) {
        KRVCMainWindow* window = &main;
        KRVCGame* game = &main.world();
        runUntil(skipOpening(window));
        startGameOf(window, mapPath, false);
        runInLoop([&, window] {
          start = mapOf(window)->getOrigin();
          visible = mapOf(window)->getVisibleSize();
          capitalShown = mapOf(window)->isHexVisible(capital.x, capital.y);
          platform::backend::writeDesktopPng(testPicturePath("game_view_own_capital.png"));
        });
        moveViewTo(window, menuView);
        runInLoop([&, window, game] {
          game->setCurrentSavePath(platform::storedPath(menuSave));
          SendMessageA(window->getHandle(), WM_COMMAND, ID_SAVE_GAME, 0);
        });
        moveViewTo(window, clockView);
        // An autosave at every minute, the one when the clock resumes included, and two minutes played.
        auto clockBefore = std::make_shared<int>(0);
        runInLoop([window, game, clockBefore] {
          initEnvironmentKey("AutoSaveInterval").writeInt(1);
          game->environment().AutoSave = 1;
          *clockBefore = game->getGameStatus().m_clock;
          SendMessageA(window->getHandle(), WM_COMMAND, ID_SPEED_1, 0);
          SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
        });
        runUntil([game, clockBefore] { return game->getGameStatus().m_clock >= *clockBefore + 2; });
        runInLoop([window] { SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0); });
        waitForTheFirstPause(window);
        runInLoop([&, game, clockBefore] {
          game->environment().AutoSave = 0;
          initEnvironmentKey("AutoSaveInterval").writeInt(360);
          std::vector<std::string> written{makeUserEndAutosavePath()};
          for (int clock = *clockBefore + 1; clock <= game->getGameStatus().m_clock; ++clock)
            written.push_back(makeTimedAutosavePath(clock));
          for (const std::string& path : written)
            if (std::filesystem::exists(platform::hostPath(path))) autosaves.push_back(platform::hostPath(path));
        });
        closeGameProgram(main);
      },
      true);
  EXPECT_TRUE(capitalShown) << "view at " << start.x << ", " << start.y;
  ASSERT_LT(visible.x, kSize);
  // Centred on it as far as the map's edges allow.
  EXPECT_EQ(start.x, std::min(capital.x - visible.x / 2, kSize - visible.x));
  EXPECT_EQ(start.y, std::min(capital.y - visible.y / 2, kSize - visible.y));
  ASSERT_GE(autosaves.size(), 2u) << "no autosave of the clock was written";

  // Each save resumed: the view opens where the save was made.
  std::vector<std::pair<std::string, KRVCPoint>> resumed;
  runGameProgram(
      [&](KRVCMainWindow& main) {
        KRVCMainWindow* window = &main;
        runUntil(skipOpening(window));
        std::vector<std::string> saves{menuSave};
        saves.insert(saves.end(), autosaves.begin(), autosaves.end());
        for (const std::string& save : saves) {
          startGameOf(window, save, true);
          runInLoop([&, window, save] {
            resumed.emplace_back(save, mapOf(window)->getOrigin());
            window->endGame(false);
          });
        }
        closeGameProgram(main);
      },
      true);
  ASSERT_EQ(resumed.size(), autosaves.size() + 1);
  EXPECT_EQ(resumed[0].second, menuView) << resumed[0].first;
  for (std::size_t i = 1; i < resumed.size(); ++i) EXPECT_EQ(resumed[i].second, clockView) << resumed[i].first;
  EXPECT_TRUE(boxes.boxes().empty());
}

// The white frame on the mini-map is the view's outline: its edges are the first and last columns
// and rows of hexes shown, at one and at two pixels a hex; nothing else on the mini-map changes.
TEST(GameView, TheMiniMapFrameOutlinesExactlyTheHexesShown) {
  struct Case {
    int size, pixels;
  };
  for (const Case c : {Case{kSize, 1}, Case{60, 2}}) {
    SCOPED_TRACE(c.size);
    qkCApplication app;
    MessageBoxRecorder boxes(IDOK);
    TempDir folder;
    const std::string mapPath = folder.file("plain.krm");
    writeWideMap(mapPath, {6, 6}, {c.size - 7, c.size - 7}, c.size);
    if (HasFatalFailure()) return;
    const KRVCPoint view{9, 7};
    KRVCPoint visible{0, 0};
    int pixels = 0, wrong = 0, framePixels = 0;
    runGameProgram([&](KRVCMainWindow& main) {
      KRVCMainWindow* window = &main;
      runUntil(skipOpening(window));
      startGameOf(window, mapPath, false);
      moveViewTo(window, view);
      runInLoop([] {});  // the panel redraws its frame after the map has moved
      runInLoop([&, window] {
        auto* panel = static_cast<KRVCInfoPanelWindow*>(window->getPanel());
        UpdateWindow(panel->getHandle());
        visible = mapOf(window)->getVisibleSize();
        pixels = panel->miniMapPixels();
        const int p = pixels, width = p * c.size, left = p * view.x, top = p * view.y;
        const int right = left + p * visible.x - 1, bottom = top + p * visible.y - 1;
        HDC screen = GetDC(panel->getHandle());
        qkCMemoryDC base;
        HGDIOBJ old = SelectObject(base, panel->miniMapBase());
        for (int y = 0; y < width; ++y)
          for (int x = 0; x < width; ++x) {
            const bool outline = ((x == left || x == right) && y >= top && y <= bottom) ||
                                 ((y == top || y == bottom) && x >= left && x <= right);
            const COLORREF want = outline ? RGB(255, 255, 255) : GetPixel(base, x, y);
            const COLORREF seen = GetPixel(screen, panel->miniMapOriginX() + x, panel->miniMapOriginY() + y);
            if ((seen & 0xFFFFFF) != (want & 0xFFFFFF)) ++wrong;
            if (outline) ++framePixels;
          }
        SelectObject(base, old);
        ReleaseDC(panel->getHandle(), screen);
        platform::backend::writeWindowPng(panel->getHandle(), testPicturePath("mini_map_frame_" + std::to_string(p) + ".png"));
      });
      closeGameProgram(main);
    });
    ASSERT_EQ(pixels, c.pixels);
    ASSERT_LT(view.x + visible.x, c.size);
    ASSERT_LT(view.y + visible.y, c.size);
    EXPECT_GT(framePixels, 0);
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(boxes.boxes().empty());
  }
}

// Once a game has ended the map window is empty: its scroll bars have nothing to move, whatever
// size the last map had; the next game's map sets them again.
TEST(GameView, AnEndedGameLeavesScrollBarsThatCannotMove) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  TempDir folder;
  const std::string mapPath = folder.file("wide.krm");
  writeWideMap(mapPath);
  if (HasFatalFailure()) return;
  bool inGame[2] = {}, ended[2] = {true, true}, again[2] = {};
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    runUntil(skipOpening(window));
    startGameOf(window, mapPath, false);
    auto bars = [window](bool (&into)[2]) {
      const HWND map = window->getMapWindow()->getHandle();
      into[0] = canScroll(map, SB_HORZ);
      into[1] = canScroll(map, SB_VERT);
    };
    runInLoop([=, &inGame] {
      bars(inGame);
      window->endGame(false);
    });
    runInLoop([=, &ended] {
      bars(ended);
      platform::backend::writeDesktopPng(testPicturePath("game_view_after_the_end.png"));
    });
    startGameOf(window, mapPath, false);
    runInLoop([=, &again] { bars(again); });
    closeGameProgram(main);
  });
  EXPECT_TRUE(inGame[0] && inGame[1]);
  EXPECT_FALSE(ended[0]);
  EXPECT_FALSE(ended[1]);
  EXPECT_TRUE(again[0] && again[1]);
  EXPECT_TRUE(boxes.boxes().empty());
}
