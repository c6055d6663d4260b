// The editor started headless on the sample map: the main window carries the map window, a pen
// click on the map changes a hex through the document, and the desktop is written as a picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/app/application.h"
#include "editor/app/main_window.h"
#include "editor/app/resources.h"
#include "editor/windows/map/map_window.h"
#include "framework/app/application.h"
#include "platform/backend/compositor.h"
#include "platform/backend/window_surfaces.h"
#include "platform/core/paint.h"
#include "platform/core/paths.h"
#include "platform/core/window.h"
#include "platform/ui/input.h"
#include "tests/editor/app/editor_steps.h"
#include "tests/support/real_input.h"
#include "tests/support/step_runner.h"

extern KRVMECStartOptions g_startOptions;

namespace {

COLORREF clientPixel(HWND window, POINT p) {
  HDC dc = GetDC(window);
  const COLORREF c = GetPixel(dc, p.x, p.y);
  ReleaseDC(window, dc);
  return c;
}


TEST(EditorMap, TheMainWindowShowsTheMapAndAPenClickPaintsAHex) {
  qkCApplication app;
  const std::string sample = platform::storedPath(std::string(KRV_BIN_DIR) + "/map/sample.krm");
  const std::string png = std::string(KRV_BIN_DIR) + "/../tests/editor_map_desktop.png";
  std::filesystem::remove(png);
  const KRVCPoint cell{2, 9};  // open grass of the sample map, away from troops and labels
  KRVMECMainWindow* main = nullptr;
  POINT client{};
  int painted = -1;
  COLORREF pixelBefore = 0;

  // Ends the loop without the save question, also when a step failed half-way.
  bool finished = false;
  auto finish = [&] {
    finished = true;
    main->document().saved = 1;
    PostMessageA(main->getHandle(), WM_CLOSE, 0, 0);
  };
  g_startOptions.dataFolder = KRV_BIN_DIR;
  g_startOptions.afterStart = [&](KRVMECMainWindow& window) {
    main = &window;
    runInLoop([&] {
      EXPECT_TRUE(main->document().openMap(sample.c_str()));
      main->document().setFileName(sample);
      main->updateTitle();
      main->announceNewMap(false);
    });
    // Once the new-map notices are handled: the view shows the map, and the pen clicks a hex.
    runInLoop([&] {
      KRVMECMapWindow* map = main->getMapWindow();
      EXPECT_NE(map, nullptr);
      if (!map) return finish();
      EXPECT_TRUE(IsWindowVisible(map->getHandle()));
      EXPECT_EQ(GetParent(map->getHandle()), main->getHandle());
      RECT mainClient, mapWindow;
      GetClientRect(main->getHandle(), &mainClient);
      GetWindowRect(map->getHandle(), &mapWindow);
      EXPECT_EQ(mapWindow.right - mapWindow.left, mainClient.right);
      EXPECT_EQ(mapWindow.bottom - mapWindow.top, mainClient.bottom);

      KRVMECDocument& doc = main->document();
      SendMessageA(main->getHandle(), WM_COMMAND, ID_MODE_TERRAIN, 0);
      SendMessageA(main->getHandle(), WM_COMMAND, ID_TOOL_PEN, 0);
      SendMessageA(main->getHandle(), WM_COMMAND, ID_PEN_SINGLE, 0);
      painted = plainTerrainOtherThan(doc, doc.hex(cell.x, cell.y).land);
      EXPECT_GE(painted, 0);
      if (painted < 0) return finish();
      const KRVCPoint topLeft = map->geometry().hexToPixel(cell.x, cell.y);
      client = POINT{topLeft.x + map->hexSize() / 2, topLeft.y + map->hexSize() / 2};
      POINT screen = client;
      ClientToScreen(map->getHandle(), &screen);
      pixelBefore = clientPixel(map->getHandle(), client);
      platform::ui::injectClick(platform::ui::MouseButton::Left, screen.x, screen.y);
    });
    runInLoop([&] {
      if (finished) return;
      KRVMECDocument& doc = main->document();
      EXPECT_EQ(doc.hex(cell.x, cell.y).land, painted);
      EXPECT_EQ(doc.saved, 0);
      EXPECT_TRUE(doc.canUndo());
      UpdateWindow(main->getHandle());
      EXPECT_NE(clientPixel(main->getMapWindow()->getHandle(), client), pixelBefore) << "the painted hex is shown";
      EXPECT_TRUE(platform::backend::writeDesktopPng(png));
      finish();
    });
  };
  WinMain(nullptr, nullptr, const_cast<char*>(""), 0);
  g_startOptions = {};
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(std::filesystem::exists(png));
}

// Troops picked up with the move tool are put back when another edit mode is chosen, and stay
// picked when the troop mode is chosen again.
TEST(EditorMap, ChangingTheEditModePutsPickedTroopsBack) {
  qkCApplication app;
  const std::string sample = platform::storedPath(std::string(KRV_BIN_DIR) + "/map/sample.krm");
  const KRVCPoint cell{2, 9};  // open grass of the sample map, away from troops and labels
  KRVMECMainWindow* main = nullptr;
  int pickedAfterTroopMode = -1, pickedAfterTerrainMode = -1;
  KRVCPoint pickAfterTerrainMode{0, 0};
  auto finish = [&] {
    main->document().saved = 1;
    PostMessageA(main->getHandle(), WM_CLOSE, 0, 0);
  };
  auto clickCell = [&] {
    KRVMECMapWindow* map = main->getMapWindow();
    const KRVCPoint topLeft = map->geometry().hexToPixel(cell.x, cell.y);
    POINT screen{topLeft.x + map->hexSize() / 2, topLeft.y + map->hexSize() / 2};
    ClientToScreen(map->getHandle(), &screen);
    platform::ui::injectClick(platform::ui::MouseButton::Left, screen.x, screen.y);
  };
  g_startOptions.dataFolder = KRV_BIN_DIR;
  g_startOptions.afterStart = [&](KRVMECMainWindow& window) {
    main = &window;
    runInLoop([&] {
      EXPECT_TRUE(main->document().openMap(sample.c_str()));
      main->announceNewMap(false);
    });
    runInLoop([&] {
      KRVMECDocument& doc = main->document();
      if (!main->getMapWindow()) return finish();
      int weapon = -1;
      for (int w = 0; w < static_cast<int>(doc.tables().weapons.size()) && weapon < 0; ++w)
        if (doc.weapon(w)->isIncluded() && doc.canPlaceWeapon(cell.x, cell.y, w)) weapon = w;
      EXPECT_GE(weapon, 0);
      if (weapon < 0) return finish();
      doc.map().countries[0].troopLimit = 99;
      EXPECT_GE(doc.placeTroop(cell.x, cell.y, 0, weapon, KRVMECPlaceOnMap), 0);
      SendMessageA(main->getHandle(), WM_COMMAND, ID_MODE_TROOP, 0);
      SendMessageA(main->getHandle(), WM_COMMAND, ID_TROOP_MOVE, 0);
      clickCell();
    });
    runInLoop([&] {
      KRVMECDocument& doc = main->document();
      EXPECT_EQ(doc.pickFlag, 1) << "the move tool picked the troop up";
      // Choosing the troop mode again keeps the pick.
      SendMessageA(main->getHandle(), WM_COMMAND, ID_MODE_TROOP, 0);
    });
    runInLoop([&] {
      pickedAfterTroopMode = main->document().pickFlag;
      SendMessageA(main->getHandle(), WM_COMMAND, ID_MODE_TERRAIN, 0);
    });
    runInLoop([&] {
      pickedAfterTerrainMode = main->document().pickFlag;
      pickAfterTerrainMode = main->getMapWindow()->getMovePick();
      finish();
    });
  };
  WinMain(nullptr, nullptr, const_cast<char*>(""), 0);
  g_startOptions = {};
  EXPECT_EQ(pickedAfterTroopMode, 1);
  EXPECT_EQ(pickedAfterTerrainMode, 0);
  EXPECT_EQ(pickAfterTerrainMode, KRVCPoint(-1, -1));
}

}  // namespace

namespace {

// The program's application object is global, so the window surfaces are installed while the
// libraries' own globals may not be constructed yet; this does the same here.
const bool g_surfacesInstalledBeforeMain = (platform::backend::installWindowSurfaces(), true);

// Started as the program starts it, with nothing sent in between: the new map it opens with is
// already drawn in the map window, not left black.
TEST(EditorMap, TheNewMapIsDrawnWithoutFurtherSteps) {
  qkCApplication app;
  KRVMECMainWindow* main = nullptr;
  int litPixels = -1;
  g_startOptions.dataFolder = KRV_BIN_DIR;
  g_startOptions.afterStart = [&](KRVMECMainWindow& window) {
    main = &window;
    runInLoop([&] {
      if (KRVMECMapWindow* map = main->getMapWindow()) {
        RECT client;
        GetClientRect(map->getHandle(), &client);
        litPixels = 0;
        for (int y = 8; y < client.bottom; y += 37)
          for (int x = 8; x < client.right; x += 41)
            if (const COLORREF c = clientPixel(map->getHandle(), POINT{x, y}); c != RGB(0, 0, 0) && c != CLR_INVALID)
              ++litPixels;
      }
      main->document().saved = 1;
      PostMessageA(main->getHandle(), WM_CLOSE, 0, 0);
    });
  };
  WinMain(nullptr, nullptr, const_cast<char*>(""), 0);
  g_startOptions = {};
  ASSERT_NE(main, nullptr);
  EXPECT_GT(litPixels, 0) << "the map window shows the new map";
}

}  // namespace
