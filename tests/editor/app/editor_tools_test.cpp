// The editor started headless with the tool window, HQ map and terrain palette switched on in its
// settings: all three open with the main window as their host, a terrain chosen in the palette is
// what a pen click on the map paints, and a window's close box closes it through the main window.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "editor/app/application.h"
#include "editor/app/main_window.h"
#include "editor/app/resources.h"
#include "editor/document/messages.h"
#include "editor/windows/map/map_window.h"
#include "editor/windows/tools/build_count_window.h"
#include "editor/windows/tools/land_palette.h"
#include "editor/windows/tools/troop_palette.h"
#include "framework/app/application.h"
#include "framework/base/ini_key.h"
#include "platform/backend/compositor.h"
#include "platform/core/paint.h"
#include "platform/core/paths.h"
#include "platform/core/rect.h"
#include "platform/core/window.h"
#include "platform/ui/desktop.h"
#include "platform/ui/input.h"
#include "platform/ui/window_manager.h"
#include "tests/editor/app/editor_run.h"
#include "tests/editor/app/program_folder.h"
#include "tests/support/real_input.h"
#include "tests/support/step_runner.h"
#include "tests/support/temp_dir.h"


namespace {

// Whether the window under a screen point is window or one of its controls.
bool isUnder(POINT screen, HWND window) {
  for (HWND w = WindowFromPoint(screen); w; w = GetParent(w))
    if (w == window) return true;
  return false;
}

bool environmentFlag(const char* key) { return qkCIniKey{"Environment", key}.readBool(false); }

POINT toScreen(HWND window, POINT client) {
  ClientToScreen(window, &client);
  return client;
}

// A palette cell of the first tab whose terrain is plain (not a road or river) and not `land`.
bool findPlainPaletteCell(KRVMECDocument& doc, const KRVMECLandPaletteGrid& grid, int land, int& col, int& row) {
  const KRVMECTerrainChoice before = doc.terrainChoice;
  bool found = false;
  for (row = 0; row < KRVMECLandPaletteGrid::kRows && !found; ++row) {
    for (col = 0; col < KRVMECLandPaletteGrid::kColumns && !found; ++col) {
      const KRVMECTerrainChoice& cell = grid.cell(col, row);
      if (!cell.set || cell.land == land || cell.owner != 0) continue;
      doc.terrainChoice = cell;
      found = !doc.isLinearTerrainSelected();
    }
  }
  --col, --row;
  doc.terrainChoice = before;
  return found;
}

TEST(EditorTools, TheToolWindowsOpenFromTheSettingsAndThePaletteChoiceIsPainted) {
  ProgramFolder folder;
  qkCIniKey{"Environment", "ShowToolWin"}.writeBool(true);
  qkCIniKey{"Environment", "ShowHq"}.writeBool(true);
  qkCIniKey{"Environment", "ShowLandPaletteWin"}.writeBool(true);
  qkCApplication app;
  const std::string sample = platform::storedPath(std::string(KRV_BIN_DIR) + "/map/sample.krm");
  const std::string png = std::string(KRV_BIN_DIR) + "/../tests/editor_tools_desktop.png";
  std::filesystem::remove(png);
  const KRVCPoint cell{2, 9};  // open grass of the sample map, away from troops and labels
  KRVMECMainWindow* main = nullptr;
  KRVMECLandPaletteWindow* palette = nullptr;
  int chosenLand = -1;

  bool finished = false;
  auto finish = [&] {
    closeEditor(main, finished);
  };
  runEditor(main, finished, [&](KRVMECMainWindow&) {
    for (KRVMECChildWindow kind : {KRVMECChildTool, KRVMECChildHq, KRVMECChildLandPalette}) {
      EXPECT_TRUE(main->isChildOpen(kind)) << kind;
      if (main->isChildOpen(kind)) { EXPECT_TRUE(IsWindowVisible(main->getChild(kind)->getHandle())) << kind; }
    }
    EXPECT_FALSE(main->isChildOpen(KRVMECChildTroopPalette));
    // The tool windows' names reach the same windows as the main window's table.
    EXPECT_EQ(main->getChildHandle(KRVMECChild::Hq), main->getChild(KRVMECChildHq)->getHandle());
    EXPECT_EQ(main->getChildHandle(KRVMECChild::LandPalette), main->getChild(KRVMECChildLandPalette)->getHandle());
    EXPECT_EQ(main->getChildHandle(KRVMECChild::TroopList), nullptr);
    ASSERT_NE(main->getMapWindow(), nullptr);
    EXPECT_EQ(main->getChildHandle(KRVMECChild::Map), main->getMapWindow()->getHandle());
    // The other tool windows open on request and close again.
    for (KRVMECChildWindow kind : {KRVMECChildTroopPalette, KRVMECChildBuildCnt, KRVMECChildLabelList, KRVMECChildTroopList}) {
      main->showChild(kind);
      EXPECT_TRUE(main->isChildOpen(kind)) << kind;
      if (main->isChildOpen(kind)) { EXPECT_TRUE(IsWindowVisible(main->getChild(kind)->getHandle())) << kind; }
      main->closeChild(kind);
      EXPECT_FALSE(main->isChildOpen(kind)) << kind;
    }
    palette = dynamic_cast<KRVMECLandPaletteWindow*>(main->getChild(KRVMECChildLandPalette));
    ASSERT_NE(palette, nullptr);
    // Side by side, as a user would drag them, so that the picture shows all three.
    RECT tool;
    GetWindowRect(main->getChild(KRVMECChildTool)->getHandle(), &tool);
    SetWindowPos(main->getChild(KRVMECChildHq)->getHandle(), nullptr, tool.right - tool.left + 4, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    SetWindowPos(palette->getHandle(), nullptr, 4, GetSystemMetrics(SM_CYSCREEN) - 280, 0, 0, SWP_NOSIZE | SWP_NOZORDER);

    runInLoop([&] {
      EXPECT_TRUE(main->document().openMap(sample.c_str()));
      main->document().setFileName(sample);
      main->updateTitle();
      main->announceNewMap(false);
    });
    // Terrain mode with a one-hex pen; then a click on a palette cell other than the hex's terrain.
    runInLoop([&] {
      KRVMECDocument& doc = main->document();
      SendMessageA(main->getHandle(), WM_COMMAND, ID_MODE_TERRAIN, 0);
      SendMessageA(main->getHandle(), WM_COMMAND, ID_TOOL_PEN, 0);
      SendMessageA(main->getHandle(), WM_COMMAND, ID_PEN_SINGLE, 0);
      EXPECT_TRUE(IsWindowVisible(palette->getHandle()));

      KRVMECViewArea view;
      EXPECT_TRUE(main->getMapViewArea(view));
      KRVCPoint origin, size;
      main->getMapWindow()->getViewArea(origin, size);
      EXPECT_EQ((std::array{view.col, view.row, view.cols, view.rows}), (std::array{origin.x, origin.y, size.x, size.y}));

      int col = 0, row = 0;
      const bool found = findPlainPaletteCell(doc, *palette->grid(), doc.hex(cell.x, cell.y).land, col, row);
      EXPECT_TRUE(found);
      if (!found) return finish();
      chosenLand = palette->grid()->cell(col, row).land;
      const POINT gridOrigin = palette->grid()->getOrigin();
      const int half = KRVMECLandPaletteGrid::kCell / 2;
      const POINT screen = toScreen(palette->getHandle(), POINT{gridOrigin.x + col * KRVMECLandPaletteGrid::kCell + half,
                                                                gridOrigin.y + row * KRVMECLandPaletteGrid::kCell + half});
      EXPECT_EQ(WindowFromPoint(screen), palette->getHandle()) << "the palette cell is not covered";
      platform::ui::injectClick(platform::ui::MouseButton::Left, screen.x, screen.y);
    });
    // The palette's choice is the document's; the pen paints it on the hex.
    runInLoop([&] {
      if (finished) return;
      KRVMECDocument& doc = main->document();
      EXPECT_EQ(doc.terrainChoice.land, chosenLand);
      KRVMECMapWindow* map = main->getMapWindow();
      const KRVCPoint topLeft = map->geometry().hexToPixel(cell.x, cell.y);
      const POINT screen = toScreen(map->getHandle(), POINT{topLeft.x + map->hexSize() / 2, topLeft.y + map->hexSize() / 2});
      EXPECT_EQ(WindowFromPoint(screen), map->getHandle()) << "the hex is not covered by a tool window";
      platform::ui::injectClick(platform::ui::MouseButton::Left, screen.x, screen.y);
    });
    runInLoop([&] {
      if (finished) return;
      KRVMECDocument& doc = main->document();
      EXPECT_EQ(doc.hex(cell.x, cell.y).land, chosenLand);
      EXPECT_TRUE(doc.canUndo());
      // The main window's open message brings an open palette forward again.
      PostMessageA(main->getHandle(), WM_ED_MAIN_OPEN_LANDPALETTE, 0, 0);
    });
    runInLoop([&] {
      if (finished) return;
      RECT paletteRect;
      GetWindowRect(palette->getHandle(), &paletteRect);
      EXPECT_TRUE(isUnder(POINT{paletteRect.left + 40, paletteRect.top + 40}, palette->getHandle()));
      UpdateWindow(main->getHandle());
      EXPECT_TRUE(platform::backend::writeDesktopPng(png));
      // The HQ map's close box asks the main window, which closes it and clears its setting.
      PostMessageA(main->getChild(KRVMECChildHq)->getHandle(), WM_CLOSE, 0, 0);
    });
    runInLoop([&] {
      if (finished) return;
      EXPECT_FALSE(main->isChildOpen(KRVMECChildHq));
      EXPECT_EQ(main->getChildHandle(KRVMECChild::Hq), nullptr);
      EXPECT_FALSE(environmentFlag("ShowHq"));
      EXPECT_TRUE(environmentFlag("ShowToolWin"));
      finish();
    });
  });
  EXPECT_TRUE(std::filesystem::exists(png));
}

// The HQ map stays whole inside the main window's client area, where its close box and colour
// buttons can be reached: reopened at a place saved far down and right, and when a larger map makes
// it grow from the bottom right corner it was dragged into.
TEST(EditorTools, TheHqMapStaysInsideTheMainWindow) {
  ProgramFolder folder;
  qkCIniKey{"Environment", "ShowHq"}.writeBool(true);
  qkCIniKey{"WindowInfo", "KRVMEC_HQWINDOW_CNAMEWindowPosLeft"}.writeInt(3000);
  qkCIniKey{"WindowInfo", "KRVMEC_HQWINDOW_CNAMEWindowPosTop"}.writeInt(3000);
  qkCApplication app;
  const std::string sample = platform::storedPath(std::string(KRV_BIN_DIR) + "/map/sample.krm");
  const std::string png = std::string(KRV_BIN_DIR) + "/../tests/editor_hq_map_inside.png";
  std::filesystem::remove(png);
  KRVMECMainWindow* main = nullptr;
  bool finished = false;
  auto hqRect = [&main] {
    RECT r{};
    GetWindowRect(main->getChild(KRVMECChildHq)->getHandle(), &r);
    return r;
  };
  auto mainClient = [&main] {
    RECT client;
    GetClientRect(main->getHandle(), &client);
    const POINT corner = toScreen(main->getHandle(), POINT{0, 0});
    OffsetRect(&client, corner.x, corner.y);
    return client;
  };
  auto expectInside = [&](const char* when) {
    const RECT hq = hqRect(), client = mainClient();
    RECT inside;
    IntersectRect(&inside, &hq, &client);
    EXPECT_TRUE(EqualRect(&inside, &hq)) << when << ": the HQ map (" << hq.left << "," << hq.top << ")-(" << hq.right << ","
                                         << hq.bottom << ") reaches out of (" << client.left << "," << client.top << ")-("
                                         << client.right << "," << client.bottom << ")";
  };
  runEditor(main, finished, [&](KRVMECMainWindow&) {
    runInLoop([&] {
      ASSERT_TRUE(main->isChildOpen(KRVMECChildHq));
      expectInside("reopened");
      // A small map; the HQ map dragged into the bottom right corner.
      EXPECT_TRUE(main->document().openMap(sample.c_str()));
      main->announceNewMap(false);
    });
    runInLoop([&] {
      const RECT hq = hqRect(), client = mainClient();
      POINT corner{client.right - (hq.right - hq.left), client.bottom - (hq.bottom - hq.top)};
      ScreenToClient(main->getHandle(), &corner);
      SetWindowPos(main->getChild(KRVMECChildHq)->getHandle(), nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      // A new map, larger than the sample.
      main->document().newMap();
      main->announceNewMap(true);
    });
    runInLoop([&] {
      const RECT hq = hqRect();
      EXPECT_GT(hq.bottom - hq.top, 150) << "the HQ map did not grow with the map";
      expectInside("grown");
      UpdateWindow(main->getHandle());
      EXPECT_TRUE(platform::backend::writeDesktopPng(png));
      closeEditor(main, finished);
    });
  });
}

// The terrain information window opens over the terrain palette, where the player sees it, and
// below the main window's caption and menu bar; the palette comes forward again when clicked.
TEST(EditorTools, TheTerrainInformationOpensOverThePalette) {
  ProgramFolder folder;
  qkCIniKey{"Environment", "ShowLandPaletteWin"}.writeBool(true);
  qkCIniKey{"Environment", "ShowLandList"}.writeBool(false);
  for (const char* key : {"WindowPosRight", "WindowPosBottom"})
    qkCIniKey{"WindowInfo", (std::string("KRVC_LANDLISTWINDOW_CNAME") + key).c_str()}.writeString(nullptr);
  // Where the table stood when it sat inside the main window: the top left of its client area.
  for (const char* key : {"WindowPosLeft", "WindowPosTop"})
    qkCIniKey{"WindowInfo", (std::string("KRVC_LANDLISTWINDOW_CNAME") + key).c_str()}.writeInt(0);
  qkCApplication app;
  const std::string png = std::string(KRV_BIN_DIR) + "/../tests/editor_terrain_info_over_palette.png";
  std::filesystem::remove(png);
  KRVMECMainWindow* main = nullptr;
  bool finished = false;
  runEditor(main, finished, [&](KRVMECMainWindow&) {
    ASSERT_TRUE(main->isChildOpen(KRVMECChildLandPalette));
    HWND palette = main->getChild(KRVMECChildLandPalette)->getHandle();
    // The palette partly where the table opens, at the top left of the main window's client area.
    const POINT corner = toScreen(main->getHandle(), POINT{0, 0});
    SetWindowPos(palette, nullptr, corner.x + 500, corner.y + 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    runInLoop([&] { SendMessageA(main->getHandle(), WM_COMMAND, ID_LANDLIST, 0); });
    runInLoop([&, palette, corner] {
      ASSERT_TRUE(main->isChildOpen(KRVMECChildLandList));
      HWND table = main->getChild(KRVMECChildLandList)->getHandle();
      RECT tableRect, paletteRect, both;
      GetWindowRect(table, &tableRect);
      GetWindowRect(palette, &paletteRect);
      ASSERT_TRUE(IntersectRect(&both, &tableRect, &paletteRect));
      EXPECT_TRUE(isUnder(POINT{(both.left + both.right) / 2, (both.top + both.bottom) / 2}, table));
      EXPECT_GE(tableRect.top, corner.y) << "over the caption or the menu bar";
      for (HWND w : {main->getHandle(), palette, table}) UpdateWindow(w);
      EXPECT_TRUE(platform::backend::writeDesktopPng(png));
      // A click on the palette's caption brings it forward again.
      platform::ui::injectClick(platform::ui::MouseButton::Left, paletteRect.right - 60,
                                paletteRect.top + GetSystemMetrics(SM_CYSMCAPTION) / 2 + 1);
    });
    runInLoop([&, palette] {
      HWND table = main->getChild(KRVMECChildLandList)->getHandle();
      RECT tableRect, paletteRect, both;
      GetWindowRect(table, &tableRect);
      GetWindowRect(palette, &paletteRect);
      IntersectRect(&both, &tableRect, &paletteRect);
      EXPECT_TRUE(isUnder(POINT{(both.left + both.right) / 2, (both.top + both.bottom) / 2}, palette));
      closeEditor(main, finished);
    });
  });
}

// The label list opened last stands over the terrain palette where they overlap (the palette
// dragged partly beneath it), and a click on either caption brings that window forward.
TEST(EditorTools, TheLabelListOpensOverThePaletteAndACaptionClickRaisesEither) {
  ProgramFolder folder;
  qkCIniKey{"Environment", "ShowLandPaletteWin"}.writeBool(true);
  qkCApplication app;
  const std::string png = std::string(KRV_BIN_DIR) + "/../tests/editor_label_list_over_palette.png";
  std::filesystem::remove(png);
  KRVMECMainWindow* main = nullptr;
  bool finished = false;
  HWND palette = nullptr, list = nullptr;
  POINT overlap{};
  // A point on the window's caption near its left end, or short of the close box at its right.
  auto captionPoint = [](HWND w, bool right = false) {
    RECT r;
    GetWindowRect(w, &r);
    const int x = right ? r.right - 60 : r.left + 8;
    for (int y = r.top; y < r.bottom; ++y)
      if (SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCAPTION) return POINT{x, y + 2};
    return POINT{x, r.top};
  };
  runEditor(main, finished, [&](KRVMECMainWindow&) {
    ASSERT_TRUE(main->isChildOpen(KRVMECChildLandPalette));
    palette = main->getChild(KRVMECChildLandPalette)->getHandle();
    runInLoop([&] { SendMessageA(main->getHandle(), WM_COMMAND, ID_LABELLIST, 0); });
    runInLoop([&] {
      ASSERT_TRUE(main->isChildOpen(KRVMECChildLabelList));
      list = main->getChild(KRVMECChildLabelList)->getHandle();
      RECT listRect, paletteRect, both;
      GetWindowRect(list, &listRect);
      // The palette dragged partly beneath the list, its caption beside the list.
      SetWindowPos(palette, nullptr, listRect.left - 200, listRect.top + 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      GetWindowRect(palette, &paletteRect);
      ASSERT_TRUE(IntersectRect(&both, &listRect, &paletteRect));
      overlap = POINT{(both.left + both.right) / 2, (both.top + both.bottom) / 2};
      EXPECT_TRUE(isUnder(overlap, list)) << "the label list opened beneath the palette";
      EXPECT_GE(listRect.top, toScreen(main->getHandle(), POINT{0, 0}).y) << "over the caption or the menu bar";
      for (HWND w : {main->getHandle(), palette, list}) UpdateWindow(w);
      EXPECT_TRUE(platform::backend::writeDesktopPng(png));
      ASSERT_EQ(SendMessageA(palette, WM_NCHITTEST, 0, MAKELPARAM(captionPoint(palette).x, captionPoint(palette).y)), HTCAPTION);
      platform::ui::injectClick(platform::ui::MouseButton::Left, captionPoint(palette).x, captionPoint(palette).y);
    });
    runInLoop([&] {
      EXPECT_TRUE(isUnder(overlap, palette)) << "a click on the palette's caption left it beneath";
      const POINT caption = captionPoint(list, true);
      ASSERT_FALSE(isUnder(caption, palette)) << "the list's caption lies under the palette";
      ASSERT_EQ(SendMessageA(list, WM_NCHITTEST, 0, MAKELPARAM(caption.x, caption.y)), HTCAPTION);
      platform::ui::injectClick(platform::ui::MouseButton::Left, caption.x, caption.y);
    });
    runInLoop([&] {
      EXPECT_TRUE(isUnder(overlap, list)) << "a click on the label list's caption left it beneath";
      closeEditor(main, finished);
    });
  });
}

// Starts the editor on a desktop of the size with the tool windows of the settings flags open,
// opens each window of the steps from the menu in turn, and checks that it lies in the map's client
// area and overlaps none of the windows listed with it, all shown before it, and of those listed as
// grazed no more than the bottom frame and a strip lower than one row of a table. With a smallest size given, each
// window is at least that large and as large as its own sizing limits allow at the least, so that
// nothing that does not scroll is cut off.
struct OpenedBeside {
  UINT command;
  KRVMECChildWindow kind;
  std::vector<KRVMECChildWindow> shown;
  std::vector<KRVMECChildWindow> grazed = {};
};

void openToolWindowsBeside(int desktopWidth, int desktopHeight, std::vector<const char*> flags,
                           std::vector<OpenedBeside> steps, const char* picture, SIZE smallest = SIZE{0, 0}) {
  ProgramFolder folder;
  for (const char* flag : flags) qkCIniKey{"Environment", flag}.writeBool(true);
  platform::ui::setDesktopSize(desktopWidth, desktopHeight);
  qkCApplication app;
  const std::string png = std::string(KRV_BIN_DIR) + "/../tests/" + picture;
  std::filesystem::remove(png);
  KRVMECMainWindow* main = nullptr;
  bool finished = false;
  auto rectOf = [&main](KRVMECChildWindow kind) {
    RECT r{};
    GetWindowRect(main->getChild(kind)->getHandle(), &r);
    return r;
  };
  runEditor(main, finished, [&](KRVMECMainWindow&) {
    for (const OpenedBeside& step : steps) {
      runInLoop([&main, &step] { SendMessageA(main->getHandle(), WM_COMMAND, step.command, 0); });
      runInLoop([&main, &step, rectOf, smallest] {
        ASSERT_TRUE(main->isChildOpen(step.kind)) << step.kind;
        const RECT placed = rectOf(step.kind);
        EXPECT_GE(placed.right - placed.left, smallest.cx) << step.kind;
        EXPECT_GE(placed.bottom - placed.top, smallest.cy) << step.kind;
        if (smallest.cx > 0) {
          MINMAXINFO limits{};
          SendMessageA(main->getChild(step.kind)->getHandle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
          EXPECT_GE(placed.right - placed.left, limits.ptMinTrackSize.x) << step.kind << " cut off sideways";
          EXPECT_GE(placed.bottom - placed.top, limits.ptMinTrackSize.y) << step.kind << " cut off below";
        }
        for (KRVMECChildWindow other : step.shown) {
          ASSERT_TRUE(main->isChildOpen(other)) << other;
          RECT both;
          const RECT r = rectOf(other);
          EXPECT_FALSE(IntersectRect(&both, &placed, &r)) << step.kind << " opened over " << other;
        }
        for (KRVMECChildWindow other : step.grazed) {
          ASSERT_TRUE(main->isChildOpen(other)) << other;
          RECT both{};
          const RECT r = rectOf(other);
          IntersectRect(&both, &placed, &r);
          // Its bottom frame and less than one row of 18 pixels.
          HWND grazed = main->getChild(other)->getHandle();
          RECT client;
          GetClientRect(grazed, &client);
          const int frameBelow = r.bottom - toScreen(grazed, POINT{0, client.bottom}).y;
          EXPECT_LT(both.bottom - both.top, frameBelow + 18) << step.kind << " opened over " << other;
        }
        HWND map = main->getMapWindow()->getHandle();
        RECT mapClient;
        GetClientRect(map, &mapClient);
        const POINT mapCorner = toScreen(map, POINT{0, 0});
        OffsetRect(&mapClient, mapCorner.x, mapCorner.y);
        RECT inside;
        IntersectRect(&inside, &placed, &mapClient);
        EXPECT_TRUE(EqualRect(&inside, &placed)) << step.kind << " reaches out of the map's client area";
      });
    }
    runInLoop([&] {
      EXPECT_TRUE(platform::backend::writeDesktopPng(png));
      closeEditor(main, finished);
    });
  });
  platform::ui::setDesktopSize(1024, 768);
}

// On the smallest usual screen the label list (top right) opens below the terrain palette and left
// of the HQ map instead of over the palette.
TEST(EditorTools, TheLabelListFirstOpensBesideThePaletteAndTheHqMap) {
  openToolWindowsBeside(1024, 768, {"ShowToolWin", "ShowHq", "ShowLandPaletteWin"},
                        {{ID_LABELLIST, KRVMECChildLabelList, {KRVMECChildTool, KRVMECChildHq, KRVMECChildLandPalette}}},
                        "editor_label_list_beside.png");
}

// Where there is room, the troop list (bottom left) opens above the building count, which has
// that corner.
TEST(EditorTools, TheTroopListFirstOpensAboveTheBuildingCount) {
  openToolWindowsBeside(1280, 1024, {},
                        {{ID_BUILDCNT, KRVMECChildBuildCnt, {}},
                         {ID_TROOPLIST, KRVMECChildTroopList, {KRVMECChildBuildCnt}}},
                        "editor_troop_list_beside.png");
}

// The four terrain tables opened one after another, each beside the tool windows and the tables
// opened before it.
std::vector<OpenedBeside> theFourTerrainTables() {
  return {{ID_LANDLIST, KRVMECChildLandList, {KRVMECChildTool, KRVMECChildHq, KRVMECChildLandPalette}},
          {ID_LANDMOVELIST, KRVMECChildLandMoveList, {KRVMECChildTool, KRVMECChildHq, KRVMECChildLandPalette, KRVMECChildLandList}},
          {ID_AVOIDLIST, KRVMECChildLandAvoidList,
           {KRVMECChildTool, KRVMECChildHq, KRVMECChildLandPalette, KRVMECChildLandList, KRVMECChildLandMoveList}},
          {ID_TRANSPORTLIST, KRVMECChildTransportList,
           {KRVMECChildTool, KRVMECChildHq, KRVMECChildLandPalette, KRVMECChildLandList, KRVMECChildLandMoveList,
            KRVMECChildLandAvoidList}}};
}

// The four terrain tables, opened one after another with no place saved, each open where they cover
// none of the tool window, the palette, the HQ map and the tables opened before, instead of all at
// the top left of the client area over the tool window.
TEST(EditorTools, TheTerrainTablesFirstOpenBesideTheToolWindowsAndEachOther) {
  openToolWindowsBeside(
      2048, 1536, {"ShowToolWin", "ShowHq", "ShowLandPaletteWin"},
      theFourTerrainTables(),
      "editor_terrain_tables_beside.png");
}

// On a screen too small to hold the four terrain tables whole beside the tool windows, each opens
// smaller where it covers none of them, still showing its heading and all that does not scroll:
// every row of the three tables that scroll sideways, every column of the terrain information,
// which scrolls down. The first three cover none of the tables opened before; the fourth, for which
// no free place is left, only the bottom edge of the terrain information, which scrolls.
TEST(EditorTools, OnASmallerScreenTheTerrainTablesOpenSmallerBesideEachOther) {
  std::vector<OpenedBeside> tables = theFourTerrainTables();
  tables[3].shown = {KRVMECChildTool, KRVMECChildHq, KRVMECChildLandPalette, KRVMECChildLandMoveList,
                     KRVMECChildLandAvoidList};
  tables[3].grazed = {KRVMECChildLandList};
  openToolWindowsBeside(1280, 1024, {"ShowToolWin", "ShowHq", "ShowLandPaletteWin"}, tables,
                        "editor_terrain_tables_small_screen.png", SIZE{240, 160});
}

// A terrain table moved and closed opens again where it was left, as the other tool windows do,
// also when other windows stand there now.
TEST(EditorTools, ATerrainTableReopensWhereItWasLeft) {
  ProgramFolder folder;
  qkCIniKey{"Environment", "ShowToolWin"}.writeBool(true);
  qkCApplication app;
  KRVMECMainWindow* main = nullptr;
  bool finished = false;
  RECT left{};
  runEditor(main, finished, [&](KRVMECMainWindow&) {
    runInLoop([&] { SendMessageA(main->getHandle(), WM_COMMAND, ID_TRANSPORTLIST, 0); });
    runInLoop([&] {
      ASSERT_TRUE(main->isChildOpen(KRVMECChildTransportList));
      HWND table = main->getChild(KRVMECChildTransportList)->getHandle();
      // Dragged over the tool window, a little below the client area's top.
      RECT tool;
      GetWindowRect(main->getChild(KRVMECChildTool)->getHandle(), &tool);
      SetWindowPos(table, nullptr, tool.left + 10, tool.top + 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      GetWindowRect(table, &left);
      SendMessageA(main->getHandle(), WM_COMMAND, ID_TRANSPORTLIST, 0);
    });
    runInLoop([&] {
      ASSERT_FALSE(main->isChildOpen(KRVMECChildTransportList));
      SendMessageA(main->getHandle(), WM_COMMAND, ID_TRANSPORTLIST, 0);
    });
    runInLoop([&] {
      ASSERT_TRUE(main->isChildOpen(KRVMECChildTransportList));
      RECT again;
      GetWindowRect(main->getChild(KRVMECChildTransportList)->getHandle(), &again);
      EXPECT_EQ(again.left, left.left);
      EXPECT_EQ(again.top, left.top);
      closeEditor(main, finished);
    });
  });
}

// A production type read while the troop palette is open is offered by the palette once the
// production type list closes, and the type the palette showed stays chosen.
TEST(EditorTools, TheTroopPaletteOffersTheProductTypesReadInTheList) {
  ProgramFolder folder;
  qkCApplication app;
  KRVMECMainWindow* main = nullptr;
  KRVMECTroopPaletteWindow* palette = nullptr;
  int chosenBefore = -1;
  bool finished = false;
  runEditor(main, finished, [&](KRVMECMainWindow&) {
    SendMessageA(main->getHandle(), WM_COMMAND, ID_MODE_TROOP, 0);
    main->showChild(KRVMECChildTroopPalette);
    palette = dynamic_cast<KRVMECTroopPaletteWindow*>(main->getChild(KRVMECChildTroopPalette));
    ASSERT_NE(palette, nullptr);
    chosenBefore = palette->currentFilter().productType;
    runPosted([&] { SendMessageA(main->getHandle(), WM_COMMAND, ID_PRODUCT_READ, 0); });
    // Inside the list: a user slot receives a type, as reading a file into it does; then 閉じる.
    runInLoop([&] {
      HWND list = GetActiveWindow();
      EXPECT_NE(list, main->getHandle()) << "the production type list";
      KRVCProductType read{};
      std::strcpy(read.name, "読込んだ型");
      main->document().tables().products.setUserProductType(KRVC_USER_PRODUCT_SLOTS - 1, read);
      PostMessageA(list, WM_COMMAND, 1000, 0);
    });
    runInLoop([&] {
      HWND types = palette->productTypeList();
      bool offered = false;
      for (int i = 0; i < static_cast<int>(SendMessageA(types, CB_GETCOUNT, 0, 0)); ++i)
        offered |= SendMessageA(types, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) ==
                   KRVC_USER_PRODUCT_ID_BASE + KRVC_USER_PRODUCT_SLOTS - 1;
      EXPECT_TRUE(offered);
      EXPECT_EQ(palette->currentFilter().productType, chosenBefore);
      closeEditor(main, finished);
    });
  });
}

// The colours a count field of the building count window is printed in, read from its picture.
std::set<COLORREF> fieldColours(KRVMECBuildCntWindow& window, int row, int kind) {
  std::set<COLORREF> colours;
  if (!window.picture()) return colours;
  HDC screen = GetDC(window.getHandle());
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ previous = SelectObject(dc, window.picture()->getHandle());
  const RECT f = KRVMECBuildCntWindow::countField(row, kind);
  for (int y = f.top; y < f.bottom; ++y)
    for (int x = f.left; x < f.right; ++x) colours.insert(GetPixel(dc, x, y) & 0xFFFFFF);
  SelectObject(dc, previous);
  DeleteDC(dc);
  ReleaseDC(window.getHandle(), screen);
  return colours;
}

// A side made to take part in the map settings has its building count column printed as a taking
// part side's at once, not in the sitting-out grey it had when the window opened.
TEST(EditorTools, TheBuildingCountFollowsTheSidesTakingPartInTheMapSettings) {
  ProgramFolder folder;
  qkCApplication app;
  KRVMECMainWindow* main = nullptr;
  KRVMECBuildCntWindow* counts = nullptr;
  int side = -1;
  bool finished = false;
  const COLORREF sittingOut = RGB(160, 160, 160), takingPart = RGB(200, 200, 200);
  runEditor(main, finished, [&](KRVMECMainWindow&) {
    for (int s = kEditorSides - 1; s >= 0 && side < 0; --s)
      if (!main->document().takesPart(s)) side = s;
    ASSERT_GE(side, 0);
    SendMessageA(main->getHandle(), WM_COMMAND, ID_BUILDCNT, 0);
    counts = dynamic_cast<KRVMECBuildCntWindow*>(main->getChild(KRVMECChildBuildCnt));
    ASSERT_NE(counts, nullptr);
    ASSERT_NE(counts->picture(), nullptr);
    EXPECT_TRUE(fieldColours(*counts, side, 0).count(sittingOut));
    runPosted([&] { SendMessageA(main->getHandle(), WM_COMMAND, ID_MAP_SETTINGS, 0); });
    runInLoop([&] {
      HWND d = findDialog("マップ設定");
      ASSERT_NE(d, nullptr);
      SendMessageA(GetDlgItem(d, 1081 + side), CB_SETCURSEL, 1, 0);
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(1081 + side, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, 1081 + side)));
      SetWindowTextA(GetDlgItem(d, 1089 + side), "新しい国");
      SetWindowTextA(GetDlgItem(d, 1105 + side), "20000");
      SetWindowTextA(GetDlgItem(d, 1113 + side), "50");
      PostMessageA(d, WM_COMMAND, MAKEWPARAM(1201, BN_CLICKED), 0);
    });
    runInLoop([&] {
      EXPECT_EQ(findDialog("マップ設定"), nullptr);
      EXPECT_TRUE(main->document().takesPart(side));
      const std::set<COLORREF> colours = fieldColours(*counts, side, 0);
      EXPECT_TRUE(colours.count(takingPart));
      EXPECT_FALSE(colours.count(sittingOut));
      closeEditor(main, finished);
    });
  });
}

// The tool window's extended panel lies below its client area while the panel is closed: its controls
// must not take the window's bottom edge from the frame, which would leave there whatever the map
// window showed before.
TEST(EditorTools, TheToolWindowsBottomEdgeIsWholeWithItsPanelClosed) {
  ProgramFolder folder;
  qkCApplication app;
  KRVMECMainWindow* main = nullptr;
  bool finished = false;
  runEditor(main, finished, [&](KRVMECMainWindow&) {
    SendMessageA(main->getHandle(), WM_COMMAND, ID_TOOL, 0);
    ASSERT_TRUE(main->isChildOpen(KRVMECChildTool));
    HWND tool = main->getChild(KRVMECChildTool)->getHandle();
    runInLoop([&, tool] {
      UpdateWindow(main->getHandle());
      platform::gfx::Surface desktop(1, 1, platform::gfx::PixelFormat::Xrgb32);
      platform::backend::composeDesktop(desktop);
      RECT r;
      GetWindowRect(tool, &r);
      const std::uint32_t edge = desktop.getRgb(r.right - 2, r.bottom - 1);
      int other = 0;
      for (int x = r.left + 1; x < r.right - 1; ++x) other += desktop.getRgb(x, r.bottom - 1) != edge;
      EXPECT_EQ(other, 0);
      closeEditor(main, finished);
    });
  });
}

}  // namespace

