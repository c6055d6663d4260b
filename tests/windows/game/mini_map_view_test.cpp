// Moving the view over a map larger than the map window, as a player does: a click and a drag on the
// information panel's mini-map, and a right-button drag on the map itself; the view stays inside
// the map.
#include <gtest/gtest.h>

#include <string>

#include "framework/app/application.h"
#include "platform/backend/compositor.h"
#include "platform/core/paths.h"
#include "shell/main/game_children.h"
#include "shell/main/main_window.h"
#include "shell/map/map_window.h"
#include "shell/panel/info_panel_window.h"
#include "tests/shell/panel/game_program.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"
#include "tools/samplemap/named_tables.h"
#include "world/files/map_builder.h"
#include "world/model/game.h"

namespace {

constexpr int kSize = 90;

// Two sides in opposite corners of a plain.
void writeWideMap(const std::string& path) {
  const KRVCNamedTables t(KRV_BIN_DIR);
  const int plain = t.land("平地");
  KRVCMapBuilder map(kSize, kSize, plain, t.image(plain));
  map.name("広い平原").dayLimit(30);
  map.data().rules = t.data.ruleSets[0].values;
  const int corners[2] = {6, kSize - 7};
  for (int s = 0; s < 2; ++s) {
    map.side(s, s == 0 ? "北軍" : "南軍", s == 0 ? 1 : 2, 0, 10000, 99);
    map.productType(s, t.data.products.getProductType(0));
    map.building(corners[s], corners[s], t.land("首都"), s, t.image(t.land("首都")));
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
