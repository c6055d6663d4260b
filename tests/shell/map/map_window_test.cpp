// The game's map window on the sample map, headless, inside a plain frame standing in for the main
// window: pictures at both zooms by day and night, and a move order given with the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

#include "engine/clock/engine_ports.h"
#include "framework/control/skin/skin_button.h"
#include "framework/gdi/bitmap.h"
#include "engine/combat/combat_values.h"
#include "platform/core/paths.h"
#include "engine/executor/troop_executor.h"
#include "platform/backend/compositor.h"
#include "platform/backend/window_surfaces.h"
#include "platform/controls/controls.h"
#include "platform/core/kernel.h"
#include "platform/core/message_queue.h"
#include "platform/core/window.h"
#include "platform/core/paint.h"
#include "platform/core/timer.h"
#include "platform/ui/input.h"
#include "platform/ui/menu.h"
#include "platform/ui/window_manager.h"
#include "shell/main/developer_mode.h"
#include "shell/map/map_window.h"
#include "shell/map/quick_troop_window.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/process_program.h"
#include "tests/support/temp_dir.h"
#include "windows/common/window_context.h"
#include "windows/common/window_templates.h"
#include "windows/deploy/deploy_dialog.h"
#include "windows/production/production_dialog.h"
#include "windows/weapons/arm_change_dialog.h"
#include "world/model/display_handshake.h"
#include "world/model/game.h"
#include "tests/support/label_cover_pixels.h"

namespace {

// Runs a step from the message loop, so that it can act inside a modal dialog's loop.
class StepRunner : public qkCWindow {
 public:
  StepRunner() : qkCWindow("MapTestStepRunner", nullptr, 0) { m_dwStyle = WS_POPUP; }
  int onMessage(qkCMessage& msg) override {
    if ((msg.message != WM_APP && msg.message != WM_TIMER) || !step) return 0;
    // Waits (on a timer) until the modal window it is meant for is active.
    if (until && !until() && ++tries < 200) {
      SetTimer(m_hWnd, 1, 10, nullptr);
      return 1;
    }
    KillTimer(m_hWnd, 1);
    auto run = std::move(step);
    step = nullptr;
    run();
    return 1;
  }
  std::function<bool()> until;
  int tries = 0;
  std::function<void()> step;
};

// The open production dialog among the top-level windows, or null.
KRVCProductionDialog* findProductionDialog() {
  KRVCProductionDialog* found = nullptr;
  EnumWindows(
      [](HWND window, LPARAM out) -> BOOL {
        if (auto* d = dynamic_cast<KRVCProductionDialog*>(qkCWindow::fromHandle(window))) {
          *reinterpret_cast<KRVCProductionDialog**>(out) = d;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// Whether the dialog's terrain picture got its cell of the terrain sheets.
bool hasTerrainPicture(HWND dialog, int id) {
  auto* picture = dynamic_cast<qkCSkinButton*>(qkCWindow::fromHandle(GetDlgItem(dialog, id)));
  return picture && picture->m_pNormal != nullptr;
}

class TestFrame : public qkCWindow {
 public:
  TestFrame() : qkCWindow("MapTestFrame", nullptr, 0) {
    m_dwStyle = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    m_nWidth = 1024;
    m_nHeight = 768;
  }
  // The place of the information panel, painted dark so that the pictures show only the map.
  int onMessage(qkCMessage& msg) override {
    if (msg.message != WM_ERASEBKGND) return 0;
    RECT r;
    GetClientRect(m_hWnd, &r);
    FillRect(reinterpret_cast<HDC>(msg.wParam), &r, static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH)));
    msg.result = 1;
    return 1;
  }
};

struct TestHost : KRVCMapWindowHost {
  bool isMainWindowShown() const override { return true; }
  void showPanelTroop(int list, int index) override { panelTroops.push_back({list, index}); }
  bool isDeveloperMode() const override { return developer; }
  void redrawPanel() override { ++panelRedraws; }
  bool isClockPlayingMinute() const override { return playingMinute; }
  bool isClockPaused() const override { return paused; }
  std::vector<KRVCPoint> panelTroops;
  bool paused = false;
  bool playingMinute = false;
  bool developer = false;
  int panelRedraws = 0;
};

// Records each popup instead of running its loop, and picks the item the test asks for.
class TestMapWindow : public KRVCMapWindow {
 public:
  using KRVCMapWindow::KRVCMapWindow;
  struct Item {
    UINT id, state, type;
    std::uint32_t data;
    bool submenu;
  };
  std::vector<std::vector<Item>> menus;
  // The troop rows of the shown menus' submenus, at any depth.
  std::vector<std::uint32_t> submenuRows;
  std::function<UINT(const std::vector<Item>&)> chooser;
  int productionRuns = 0;
  std::chrono::milliseconds frame{16};
  // The effects' frame waits, taken without waiting.
  std::vector<int> pauses;

 protected:
  UINT trackPopupMenu(HMENU menu, POINT) override {
    std::vector<Item> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      MENUITEMINFOA info;
      info.fMask = MIIM_ID | MIIM_STATE | MIIM_DATA | MIIM_SUBMENU | MIIM_FTYPE;
      GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info);
      items.push_back({info.wID, info.fState, info.fType, static_cast<std::uint32_t>(info.dwItemData), info.hSubMenu != nullptr});
      if (info.hSubMenu) collectRows(info.hSubMenu);
    }
    menus.push_back(items);
    return chooser ? chooser(items) : 0;
  }
  void collectRows(HMENU menu) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      MENUITEMINFOA info;
      info.fMask = MIIM_DATA | MIIM_SUBMENU | MIIM_FTYPE;
      GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info);
      if (info.fType & MF_OWNERDRAW) submenuRows.push_back(static_cast<std::uint32_t>(info.dwItemData));
      if (info.hSubMenu) collectRows(info.hSubMenu);
    }
  }
  std::chrono::milliseconds refreshFrame() const override { return frame; }
  void pause(int milliseconds) override { pauses.push_back(milliseconds); }
  int runProductionDialog(int col, int row) override {
    ++productionRuns;
    return KRVCMapWindow::runProductionDialog(col, row);
  }
};

class MapWindowGame : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::backend::installWindowSurfaces();
    platform::controls::registerAll();
    platform::setModuleFileNameForTesting(platform::storedPath(processProgramPath(KRV_BIN_DIR, "game")));
    world = std::make_unique<KRVCGame>(std::string(KRV_BIN_DIR) + "/", settings);
    ASSERT_TRUE(world->loadMapFile((std::string(KRV_BIN_DIR) + "/map/sample.krm").c_str()));
    for (int side = 0; side < KRVCGame::kCountries; ++side)
      if (world->getTroopCount(side) > 0) world->getCountry(side).m_control = side == 0 ? KRVCCountry::Human : KRVCCountry::Computer;
    installCombatRules(*world);
    world->startGame(false);
    world->setLocalCountry(0);
    world->updateViewerMasks();
    world->environment().StageNight = 0;
    context = std::make_unique<KRVCWindowContext>(*world->getGameTables(), &world->openDialogCounter());
    setWindowContext(context.get());
    registerSharedWindowTemplates();
    runner.reset(::new StepRunner);
    ASSERT_TRUE(runner->create());
    frame.reset(::new TestFrame);
    ASSERT_TRUE(frame->create());
    map.reset(::new TestMapWindow(frame.get(), *world, host, std::string(KRV_BIN_DIR) + "/"));
    ASSERT_TRUE(map->createWindow());
    SendMessageA(map->getHandle(), WM_MAP_DAY_NIGHT, 0, 0);
    SendMessageA(map->getHandle(), WM_MAP_START, 0, 0);
    std::filesystem::create_directories(KRV_PNG_DIR);
  }
  void TearDown() override {
    map.reset();
    frame.reset();
    runner.reset();
    pump();
    setWindowContext(nullptr);
    context.reset();
    world.reset();  // its settings go to this process's own file
    platform::setModuleFileNameForTesting("");
  }
  static void pump() {
    MSG msg;
    for (int i = 0; i < 2000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessageA(&msg);
  }
  void png(const std::string& name) {
    pump();
    EXPECT_TRUE(platform::backend::writeWindowPng(frame->getHandle(), std::string(KRV_PNG_DIR) + "/" + name));
  }
  void click(int col, int row) {
    const KRVCPoint p = map->hexToPixel(col, row);
    const int s = map->hexSize();
    SendMessageA(map->getHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x + s / 2, p.y + s / 2));
    pump();
  }
  // A hex two steps from start in a straight line that the troop being ordered can reach; none
  // gives (-1, -1).
  KRVCPoint reachableTwoStepsFrom(KRVCPoint start, int troop) const {
    for (int d = 0; d < 6; ++d) {
      const KRVCPoint a = stepHex(start.x, start.y, d), b = stepHex(a.x, a.y, d);
      if (map->orderEntry().isInMoveRange(b.x, b.y) && world->canMoveTo(0, troop, b.x, b.y)) return b;
    }
    return KRVCPoint{-1, -1};
  }
  // The first present troop of the local side standing on the map.
  int ownTroop() const {
    for (int i = 0; i < world->getTroopCount(0); ++i) {
      const KRVCTroop& t = world->getTroop(0, i);
      if (t.m_inUse && t.getAliveState() == 1 && !t.hasFlag(KRVCTroop::Carried | KRVCTroop::Stored)) return i;
    }
    return -1;
  }

  // The step runs once the next modal loop (or this thread's loop) takes its message.
  void whileModal(std::function<void()> step, std::function<bool()> until = nullptr) {
    runner->step = std::move(step);
    runner->until = std::move(until);
    runner->tries = 0;
    PostMessageA(runner->getHandle(), WM_APP, 0, 0);
  }

  KRVCSettingsStore settings;
  std::unique_ptr<KRVCGame> world;
  std::unique_ptr<KRVCWindowContext> context;
  std::unique_ptr<StepRunner> runner;
  TestHost host;
  std::unique_ptr<TestFrame> frame;
  std::unique_ptr<TestMapWindow> map;
};

TEST_F(MapWindowGame, DrawsTheSampleMapAtBothZoomsByDayAndNight) {
  EXPECT_EQ(map->getTileSet(), 0);
  png("map_day_32.png");
  world->setZoom(1);
  world->getRedrawMask()->setAll();
  SendMessageA(map->getHandle(), WM_MAP_REFRESH, 0, 0);
  EXPECT_EQ(map->hexSize(), 16);
  png("map_day_16.png");
  world->environment().StageNight = 1;
  world->getGameStatus().m_clock = 20 * 60;
  SendMessageA(map->getHandle(), WM_MAP_DAY_NIGHT, 1, 0);
  EXPECT_EQ(map->getTileSet(), 1);
  png("map_night_16.png");
  world->setZoom(0);
  world->getRedrawMask()->setAll();
  SendMessageA(map->getHandle(), WM_MAP_REFRESH, 0, 0);
  png("map_night_32.png");
  EXPECT_TRUE(map->getMissingPictures().empty() || map->getMissingPictures().front().rfind("unit picture", 0) == 0);
}

// The pictures come from the folder given, else from the program's own folder (the application
// object not needed for it); a folder without them still gives a map, each missing picture noted
// once and no error shown.
TEST_F(MapWindowGame, PicturesComeFromTheProgramFolderAndMissingOnesLeaveTheirLayerOut) {
  MessageBoxRecorder boxes;
  TempDir empty;
  struct Case {
    std::string folder;
    bool backgroundFound;
  } cases[] = {{"", true}, {empty.path(), false}};
  for (const Case& c : cases) {
    map.reset(::new TestMapWindow(frame.get(), *world, host, c.folder));
    ASSERT_TRUE(map->createWindow()) << c.folder;
    SendMessageA(map->getHandle(), WM_MAP_START, 0, 0);
    world->getRedrawMask()->setAll();
    SendMessageA(map->getHandle(), WM_MAP_REFRESH, 0, 0);
    pump();
    const auto& missing = map->getMissingPictures();
    EXPECT_EQ(std::count(missing.begin(), missing.end(), "bg.bmp"), c.backgroundFound ? 0 : 1) << c.folder;
  }
  EXPECT_TRUE(boxes.boxes().empty());
}

// The 32 x 32 pixels of a hex of the 32 px view.
std::vector<COLORREF> hexPixels(HWND map, KRVCPoint topLeft) {
  HDC dc = GetDC(map);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) pixels.push_back(GetPixel(dc, topLeft.x + x, topLeft.y + y));
  ReleaseDC(map, dc);
  return pixels;
}

// The outline colour that only the sides' unit picture sheets carry.
constexpr COLORREF kPictureOutline = RGB(24, 24, 24);

TEST_F(MapWindowGame, TroopsWearTheirSidesUnitPicturesAndAMissingSheetFallsBackToTheIconOnce) {
  const int troop = ownTroop();
  ASSERT_GE(troop, 0);
  const KRVCTroop& t = world->getTroop(0, troop);
  KRVCWeapon& weapon = world->getGameTables()->weapons[t.m_weapon];
  ASSERT_GE(weapon.unitIcon, 100);
  map->centreOnHex(t.m_col, t.m_row);
  auto draw = [&] {
    world->getRedrawMask()->setAll();
    SendMessageA(map->getHandle(), WM_MAP_REFRESH, 0, 0);
    pump();
    return hexPixels(map->getHandle(), map->hexToPixel(t.m_col, t.m_row));
  };
  auto redraw = [&] {
    const auto pixels = draw();
    return std::count(pixels.begin(), pixels.end(), kPictureOutline);
  };
  const auto picture = draw();
  EXPECT_GT(std::count(picture.begin(), picture.end(), kPictureOutline), 0) << "the side's unit picture";
  // A picture number naming no cell, and one in a sheet the data set lacks: the icon stands in.
  const std::uint16_t own = weapon.unitIcon;
  weapon.unitIcon = 200;
  EXPECT_EQ(redraw(), 0);
  weapon.unitIcon = 250;
  EXPECT_EQ(redraw(), 0);
  EXPECT_EQ(redraw(), 0);
  const auto& missing = map->getMissingPictures();
  EXPECT_EQ(std::count(missing.begin(), missing.end(), "unit02_1.bmp"), 1);
  // The setting off: the icon sheet at once. The picture of the weapon's own cell is its class's
  // icon with an outline: the picture number found the right cell.
  weapon.unitIcon = own;
  world->environment().ShowUnitIcon = 0;
  SendMessageA(map->getHandle(), WM_MAP_START, 0, 0);
  const auto icon = draw();
  EXPECT_EQ(std::count(icon.begin(), icon.end(), kPictureOutline), 0);
  int differing = 0;
  for (std::size_t i = 0; i < icon.size(); ++i) differing += picture[i] != icon[i] && picture[i] != kPictureOutline;
  EXPECT_EQ(differing, 0);
}

// The 8 x 9 pixels at (x, y) of the map window equal the cell of the digit sheet.
bool showsDigitCell(HWND map, int x, int y, int cell) {
  qkCBitmap sheet;
  sheet.loadFile((std::string(KRV_BIN_DIR) + "/bmp/exnum.bmp").c_str());
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, sheet.getHandle());
  HDC dc = GetDC(map);
  bool same = true;
  for (int j = 0; j < 9; ++j)
    for (int i = 0; i < 8; ++i) same = same && GetPixel(dc, x + i, y + j) == GetPixel(mem, 8 * cell - 8 + i, j);
  ReleaseDC(map, dc);
  SelectObject(mem, old);
  DeleteDC(mem);
  return same;
}

TEST_F(MapWindowGame, ATroopShowsItsUnitCountUpToTen) {
  const int troop = ownTroop();
  ASSERT_GE(troop, 0);
  KRVCTroop& t = world->getTroop(0, troop);
  const int per = world->getTables().getStrengthPerUnit(t.m_weapon);
  ASSERT_GT(world->getTables().getUnitsPerTroop(t.m_weapon), 1);
  map->centreOnHex(t.m_col, t.m_row);
  // A part of a unit counts as one.
  for (const int units : {1, 3, 10}) {
    t.m_strength = static_cast<std::uint8_t>(units * per - (per > 1 ? 1 : 0));
    world->getRedrawMask()->setAll();
    SendMessageA(map->getHandle(), WM_MAP_REFRESH, 0, 0);
    pump();
    const KRVCPoint p = map->hexToPixel(t.m_col, t.m_row);
    EXPECT_TRUE(showsDigitCell(map->getHandle(), p.x + 12, p.y + 1, units)) << units;
  }
}

TEST_F(MapWindowGame, DayAndNightSwitchExactlyAtSixAndEighteen) {
  world->environment().StageNight = 1;
  const struct { int minutes; bool night; } cases[] = {{5 * 60 + 59, true}, {6 * 60, false}, {17 * 60 + 59, false}, {18 * 60, true}};
  for (const auto& c : cases) {
    world->getGameStatus().m_clock = c.minutes;
    EXPECT_EQ(map->wantsNight(), c.night) << c.minutes;
  }
  world->environment().StageNight = 0;
  world->getGameStatus().m_clock = 20 * 60;
  EXPECT_FALSE(map->wantsNight());
}

// The fights of a minute ask for the whole map many times over, from the clock thread: one queued
// refresh draws them all, including a change made after it was queued, and a request after it has
// been handled queues the next picture.
// The picture the window shows of the view, as PNG bytes.
std::string viewPicture(KRVCMapWindow& map) {
  // One file per process: ctest runs the tests of this file side by side.
  const std::string path = std::string(KRV_PNG_DIR) + "/map_view_compare_" + std::to_string(getpid()) + ".png";
  if (!platform::backend::writeWindowPng(map.getHandle(), path)) return {};
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A redraw of the whole view composes again only where hexes changed, and shows only that: the
// window then holds exactly what a drawing of the view from nothing holds (here the minute's
// redraw after a hex mark came and went).
TEST_F(MapWindowGame, AChangedHexShowsAsAFullRedrawDrawsIt) {
  pump();
  const int troop = ownTroop();
  ASSERT_GE(troop, 0);
  const KRVCTroop& t = world->getTroop(0, troop);
  map->centreOnHex(t.m_col, t.m_row);
  const KRVCPoint hex{std::max(map->getOrigin().x, 0) + 3, std::max(map->getOrigin().y, 0) + 3};
  auto minuteRedraw = [&] {
    world->getRedrawMask()->setAll();
    SendMessageA(map->getHandle(), WM_MAP_REFRESH, 0, 0);
    return viewPicture(*map);
  };
  auto redrawFromNothing = [&] {
    // Another hex size leaves nothing of the picture to keep.
    world->setZoom(1);
    minuteRedraw();
    world->setZoom(0);
    return minuteRedraw();
  };
  const std::string start = redrawFromNothing();
  ASSERT_FALSE(start.empty());
  EXPECT_TRUE(minuteRedraw() == start) << "nothing changed, so the picture stays";
  world->setHexMark(hex.x, hex.y, 0x0100);
  const std::string marked = minuteRedraw();
  EXPECT_FALSE(marked == start) << "the mark shows";
  const KRVCPoint origin = map->getOrigin();
  EXPECT_TRUE(redrawFromNothing() == marked) << "the composed areas hold what a full drawing holds";
  EXPECT_EQ(map->getOrigin(), origin);
  world->clearHexMark(hex.x, hex.y, 0x0100);
  EXPECT_TRUE(minuteRedraw() == start) << "the hex is drawn again without its mark";

  // The troop's picture moves to the next hex of its row, over its neighbours' edges.
  const int next = t.m_col + 1 < world->getMapSize().width ? t.m_col + 1 : t.m_col - 1;
  KRVCHexOccupancy& from = world->getOccupancy(t.m_col, t.m_row);
  KRVCHexOccupancy& to = world->getOccupancy(next, t.m_row);
  auto swapTroops = [&] {
    std::swap(from.m_troopList, to.m_troopList);
    std::swap(from.m_troopIndex, to.m_troopIndex);
  };
  swapTroops();
  const std::string moved = minuteRedraw();
  EXPECT_FALSE(moved == start) << "the troop shows on its new hex";
  EXPECT_TRUE(redrawFromNothing() == moved) << "the composed areas hold what a full drawing holds";
  swapTroops();
  EXPECT_TRUE(minuteRedraw() == start) << "the troop is back";
}

// A label's text reaches over the hexes beside its own: a troop there is drawn over the text, in a
// drawing of the whole view and in a redraw of the troop's hex alone, while the label's own hex
// keeps its text.
TEST_F(MapWindowGame, ATroopBesideALabelIsDrawnOverItsText) {
  pump();
  const int troop = ownTroop();
  ASSERT_GE(troop, 0);
  const KRVCTroop& t = world->getTroop(0, troop);
  const KRVCPoint at{t.m_col, t.m_row};
  // The label stands on the hex right of the troop (left of it at the map's right edge).
  const int side = at.x + 1 < world->getMapSize().width ? 1 : -1;
  const KRVCPoint labelled{at.x + side, at.y};
  map->centreOnHex(at.x, at.y);
  KRVCEnvironment& env = world->environment();
  env.MapOnLabel = 1;
  env.MapOnLabelSize = 0;
  env.MapOnWinLabel = 0;
  const int slot = KRVCGame::kLabelSlots - 1;
  KRVCMapLabel& label = world->getLabel(slot);
  const std::string text = "●青の首都";
  std::memcpy(label.m_text, text.c_str(), text.size() + 1);
  label.m_col = static_cast<std::uint8_t>(labelled.x);
  label.m_row = static_cast<std::uint8_t>(labelled.y);
  label.m_kind = 0;
  world->getOccupancy(labelled.x, labelled.y).m_label = static_cast<std::uint16_t>(slot + 1);

  const int s = map->hexSize();
  const KRVCPoint troopCorner = map->hexToPixel(at.x, at.y), labelCorner = map->hexToPixel(labelled.x, labelled.y);
  // The pixels of the troop's hex and of the label's hex that the text's band crosses.
  auto band = [&](KRVCPoint corner) {
    std::vector<COLORREF> pixels;
    HDC dc = GetDC(map->getHandle());
    for (int y = corner.y + s / 2 - 8; y < corner.y + s / 2 + 8; ++y)
      for (int x = corner.x; x < corner.x + s; ++x) pixels.push_back(GetPixel(dc, x, y));
    ReleaseDC(map->getHandle(), dc);
    return pixels;
  };
  auto drawView = [&](bool labels) {
    env.MapOnLabel = labels ? 1 : 0;
    world->getRedrawMask()->setAll();
    SendMessageA(map->getHandle(), WM_MAP_REFRESH, 0, 0);
    pump();
  };
  drawView(false);
  const std::vector<COLORREF> troopAlone = band(troopCorner), labelHexAlone = band(labelCorner);
  // Where the troop's picture lies: what changes when the troop is gone.
  KRVCHexOccupancy& occupancy = world->getOccupancy(at.x, at.y);
  const KRVCHexOccupancy kept = occupancy;
  std::fill(std::begin(occupancy.m_troopList), std::end(occupancy.m_troopList), 0);
  std::fill(std::begin(occupancy.m_troopIndex), std::end(occupancy.m_troopIndex), 0);
  drawView(false);
  const std::vector<COLORREF> noTroop = band(troopCorner);
  occupancy = kept;

  drawView(true);
  const std::vector<COLORREF> withLabel = band(troopCorner);
  EXPECT_NE(band(labelCorner), labelHexAlone) << "the label shows over its own hex";
  const TroopPixelsUnderLabel under = troopPixelsUnderLabel(troopAlone, noTroop, withLabel);
  EXPECT_GT(under.troopPixels, 20) << "the troop's picture reaches into the text's band";
  EXPECT_EQ(under.covered, 0) << "troop pixels under the label's text";
  png("map_label_beside_troop.png");

  // The troop's hex drawn again alone (as a move draws it): the same.
  map->redrawHex(at.x, at.y);
  pump();
  EXPECT_EQ(band(troopCorner), withLabel);
}

// The game thread rebuilds the detection map every minute while the map is drawn: no frame shows it
// half made (cleared planes would show seen hexes dark).
TEST_F(MapWindowGame, FramesDrawnWhileTheDetectionMapIsRebuiltShowItWhole) {
  pump();
  world->setRuleValue(KRVCRuleSearch, 1);
  world->updateVisibility();
  const int troop = ownTroop();
  ASSERT_GE(troop, 0);
  map->centreOnHex(world->getTroop(0, troop).m_col, world->getTroop(0, troop).m_row);
  auto redraw = [&] {
    world->getRedrawMask()->setAll();
    SendMessageA(map->getHandle(), WM_MAP_REFRESH, 0, 0);
    return viewPicture(*map);
  };
  const std::string settled = redraw();
  ASSERT_FALSE(settled.empty());
  std::atomic<bool> stop{false};
  std::thread minutes([&] {
    while (!stop) {
      world->updateVisibility();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  int torn = 0;
  for (int i = 0; i < 40; ++i) torn += redraw() != settled ? 1 : 0;
  stop = true;
  minutes.join();
  EXPECT_EQ(torn, 0);
  EXPECT_TRUE(redraw() == settled);
}

TEST_F(MapWindowGame, ABurstOfRefreshRequestsIsDrawnOnceWithEveryChangeBeforeIt) {
  pump();
  KRVCHexMask& mask = *world->getRedrawMask();
  const KRVCPoint hex{std::max(map->getOrigin().x, 0) + 2, std::max(map->getOrigin().y, 0) + 2};
  auto drawQueuedRefreshes = [&] {
    int drawn = 0;
    MSG msg;
    while (PeekMessageA(&msg, map->getHandle(), WM_MAP_REFRESH, WM_MAP_REFRESH, PM_REMOVE)) {
      ++drawn;
      DispatchMessageA(&msg);
    }
    return drawn;
  };
  std::thread clock([&] {
    for (int i = 0; i < 100; ++i) map->postRefresh();
  });
  clock.join();
  world->setHexMark(hex.x, hex.y, 0x0100);
  map->postRefresh();
  EXPECT_TRUE(mask.testBit(hex.x, hex.y));
  EXPECT_EQ(drawQueuedRefreshes(), 1);
  EXPECT_FALSE(mask.testBit(hex.x, hex.y)) << "the queued refresh drew the mark set after it was queued";

  world->clearHexMark(hex.x, hex.y, 0x0100);
  map->postRefresh();
  map->postRefresh();
  EXPECT_EQ(drawQueuedRefreshes(), 1);
  EXPECT_FALSE(mask.testBit(hex.x, hex.y));
}

// While the clock works on a minute, a refresh asked for within a frame of the last picture waits
// for the frame's end and stands for every request until then; any other message to the map draws
// it first, so that an effect or the clock's release never meets an older picture.
TEST_F(MapWindowGame, RefreshesDuringAMinuteWaitForTheFrameAndAnyOtherMessageDrawsThemFirst) {
  pump();
  host.playingMinute = true;
  map->frame = std::chrono::milliseconds(60000);
  KRVCHexMask& mask = *world->getRedrawMask();
  const KRVCPoint hex{std::max(map->getOrigin().x, 0) + 3, std::max(map->getOrigin().y, 0) + 1};
  auto queuedRefresh = [&] {
    MSG msg;
    return PeekMessageA(&msg, map->getHandle(), WM_MAP_REFRESH, WM_MAP_REFRESH, PM_NOREMOVE) != 0;
  };
  SendMessageA(map->getHandle(), WM_MAP_REFRESH, 0, 0);
  world->setHexMark(hex.x, hex.y, 0x0100);
  SendMessageA(map->getHandle(), WM_MAP_REFRESH, 0, 0);
  EXPECT_TRUE(mask.testBit(hex.x, hex.y)) << "asked within the frame: not drawn yet";
  map->postRefresh();
  EXPECT_FALSE(queuedRefresh()) << "the waiting refresh stands for this one";
  SendMessageA(map->getHandle(), WM_MAP_RELEASE_THREAD, 0, 0);
  EXPECT_FALSE(mask.testBit(hex.x, hex.y)) << "drawn before the release";

  // Nothing else comes: the frame's end draws it.
  map->frame = std::chrono::milliseconds(300);
  SendMessageA(map->getHandle(), WM_MAP_REFRESH, 0, 0);
  world->clearHexMark(hex.x, hex.y, 0x0100);
  SendMessageA(map->getHandle(), WM_MAP_REFRESH, 0, 0);
  ASSERT_TRUE(mask.testBit(hex.x, hex.y));
  for (int i = 0; i < 5000 && mask.testBit(hex.x, hex.y); ++i) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(1);
  }
  EXPECT_FALSE(mask.testBit(hex.x, hex.y));

  // Between minutes every refresh draws at once.
  host.playingMinute = false;
  world->setHexMark(hex.x, hex.y, 0x0100);
  SendMessageA(map->getHandle(), WM_MAP_REFRESH, 0, 0);
  EXPECT_FALSE(mask.testBit(hex.x, hex.y));
  world->clearHexMark(hex.x, hex.y, 0x0100);
}

TEST_F(MapWindowGame, ScrollBarsClampAndPageByThreeQuarters) {
  const KRVCPoint v = map->getVisibleSize();
  SendMessageA(map->getHandle(), WM_HSCROLL, SB_PAGEDOWN, 0);
  const KRVCMapSize size = world->getMapSize();
  if (size.width > v.x) {
    EXPECT_EQ(map->getOrigin().x, std::min(v.x * 3 / 4, size.width - v.x));
  }
  map->setOrigin(1000, 1000);
  EXPECT_LE(map->getOrigin().x, std::max(size.width - v.x, 0));
  EXPECT_LE(map->getOrigin().y, std::max(size.height - v.y, 0));
}

TEST_F(MapWindowGame, MoveOrderByMouseReachesItsHex) {
  const int troop = ownTroop();
  ASSERT_GE(troop, 0);
  const KRVCTroop& t = world->getTroop(0, troop);
  const KRVCPoint start{t.m_col, t.m_row};
  map->centreOnHex(start.x, start.y);
  click(start.x, start.y);
  ASSERT_TRUE(map->isEntering()) << host.panelTroops.size() << " " << start.x << "," << start.y << " pixel "
                                 << map->hexToPixel(start.x, start.y).x << "," << map->hexToPixel(start.x, start.y).y
                                 << " rule36 " << world->isRuleOn(36);
  EXPECT_TRUE(world->getHexMark(start.x, start.y) & KRVCOrderEntry::MarkStart);
  const KRVCPoint target = reachableTwoStepsFrom(start, troop);
  ASSERT_GE(target.x, 0);
  click(target.x, target.y);
  ASSERT_EQ(map->orderEntry().getRouteSteps().size(), 1u);
  EXPECT_TRUE(world->getHexMark(target.x, target.y) & KRVCOrderEntry::MarkRouteEnd);
  for (const KRVCPoint& p : map->orderEntry().getPathPoints()) EXPECT_TRUE(world->getHexMark(p.x, p.y) & KRVCOrderEntry::MarkPath);
  png("map_route.png");
  click(target.x, target.y);  // the route's end opens the command window
  ASSERT_NE(map->getTroopCommandWindow(), nullptr);
  EXPECT_EQ(map->orderEntry().getCommandMode(), KRVCOrderEntry::ModeCommandWindow);
  png("troop_command_window.png");
  click(target.x, target.y);  // a second click on the end gives the move
  EXPECT_FALSE(map->isEntering());
  EXPECT_EQ(map->getTroopCommandWindow(), nullptr);
  EXPECT_EQ(world->getHexMark(start.x, start.y), 0);

  KRVCWorldMinuteServices services{*world};
  KRVCWorldTroopExecutor executor;
  for (int minute = 0; minute < 120; ++minute) {
    const KRVCTroop& now = world->getTroop(0, troop);
    if (now.m_col == target.x && now.m_row == target.y) break;
    ++world->getGameStatus().m_clock;
    world->getCommandQueue().flipSelector();
    world->getCommandQueue().applyOrders(*world, services, false);
    executor.runMinute(*world);
  }
  EXPECT_EQ(KRVCPoint(world->getTroop(0, troop).m_col, world->getTroop(0, troop).m_row), target);
}

// A game minute while the player enters a route: the main window then asks the map to check the
// entry again, which rebuilds its marks. The troop stays pictured at the route's end only, not on
// its own hex as well, and both hexes look as they did before the minute.
TEST_F(MapWindowGame, AMinuteDuringRouteEntryLeavesTheTroopPicturedAtTheRouteEndOnly) {
  const int troop = ownTroop();
  ASSERT_GE(troop, 0);
  const KRVCPoint start{world->getTroop(0, troop).m_col, world->getTroop(0, troop).m_row};
  map->centreOnHex(start.x, start.y);
  auto draw = [&](KRVCPoint hex) {
    world->getRedrawMask()->setAll();
    SendMessageA(map->getHandle(), WM_MAP_REFRESH, 0, 0);
    pump();
    return hexPixels(map->getHandle(), map->hexToPixel(hex.x, hex.y));
  };
  const std::vector<COLORREF> idle = draw(start);
  click(start.x, start.y);
  ASSERT_TRUE(map->isEntering());
  const KRVCPoint target = reachableTwoStepsFrom(start, troop);
  ASSERT_GE(target.x, 0);
  click(target.x, target.y);
  ASSERT_EQ(map->orderEntry().getRouteSteps().size(), 1u);
  const std::vector<COLORREF> startEntered = draw(start), endEntered = draw(target);
  ASSERT_NE(startEntered, idle) << "the troop has left its own hex for the route's end";

  KRVCWorldMinuteServices services{*world};
  KRVCWorldTroopExecutor executor;
  ++world->getGameStatus().m_clock;
  world->getCommandQueue().flipSelector();
  world->getCommandQueue().applyOrders(*world, services, false);
  executor.runMinute(*world);
  SendMessageA(map->getHandle(), WM_MAP_RECHECK_ORDER, 0, 0);
  ASSERT_TRUE(map->isEntering());
  ASSERT_EQ(KRVCPoint(world->getTroop(0, troop).m_col, world->getTroop(0, troop).m_row), start);
  EXPECT_EQ(draw(start), startEntered) << "the troop is pictured on its own hex as well";
  EXPECT_EQ(draw(target), endEntered);
  png("map_route_after_minute.png");
}

// Every effect runs its frames and leaves the view as it found it, at both hex sizes; one out of view
// with the view not following the fights plays nothing.
TEST_F(MapWindowGame, EffectsRunTheirFramesAndLeaveTheViewAsTheyFoundIt) {
  pump();
  const int troop = ownTroop();
  ASSERT_GE(troop, 0);
  const KRVCPoint hex{world->getTroop(0, troop).m_col, world->getTroop(0, troop).m_row};
  const KRVCPoint other = stepHex(hex.x, hex.y, 0);
  ASSERT_TRUE(world->isOnMap(other.x, other.y));
  const HWND window = map->getHandle();
  auto at = [](KRVCPoint h) { return static_cast<WPARAM>(h.x | h.y << 16); };
  auto shownAfterRefresh = [&] {
    SendMessageA(window, WM_MAP_REFRESH, 0, 0);
    return viewPicture(*map);
  };
  KRVCDamageNumber numbers[2];
  for (KRVCDamageNumber& n : numbers) {
    n.shown = 1;
    n.col = static_cast<std::int16_t>(hex.x);
    n.row = static_cast<std::int16_t>(hex.y);
  }
  numbers[0].before = 10, numbers[0].after = 7, numbers[0].orderKey = 1;
  numbers[1].before = 10, numbers[1].after = 2, numbers[1].orderKey = -1;
  struct Effect {
    const char* name;
    UINT message;
    WPARAM w;
    LPARAM l;
    std::vector<int> frames;
  };
  const std::vector<int> eight(8, 100);
  const std::vector<int> damage(14, 60);
  const std::vector<Effect> effects = {
      {"blink", WM_MAP_BLINK_HEX, at(hex), 0, {100, 100, 100}},
      {"explosion", WM_MAP_EXPLOSION, at(hex), 0, eight},
      {"explosion variant", WM_MAP_EXPLOSION, at(hex), 1 << 16, eight},
      {"double explosion, first hex absent", WM_MAP_DOUBLE_EXPLOSION, at(KRVCPoint{255, 0}), static_cast<LPARAM>(at(other)), eight},
      {"double explosion", WM_MAP_DOUBLE_EXPLOSION, at(hex), static_cast<LPARAM>(at(other)), eight},
      {"mega bomb", WM_MAP_MEGA_BOMB, at(hex), 0, eight},
      {"bomb", WM_MAP_BOMB, at(hex), static_cast<LPARAM>(troop) << 16, eight},
      {"damage numbers", WM_MAP_DAMAGE_NUMBERS, reinterpret_cast<WPARAM>(numbers), 0, damage},
      {"flash troop", WM_MAP_FLASH_TROOP, at(hex), static_cast<LPARAM>(troop) << 16, {200}},
  };
  for (int zoom : {0, 1}) {
    world->setZoom(zoom);
    world->getRedrawMask()->setAll();
    map->centreOnHex(hex.x, hex.y);
    const std::string before = shownAfterRefresh();
    ASSERT_FALSE(before.empty());
    for (const Effect& e : effects) {
      map->pauses.clear();
      SendMessageA(window, e.message, e.w, e.l);
      EXPECT_EQ(map->pauses, e.frames) << e.name << " at zoom " << zoom;
      EXPECT_TRUE(shownAfterRefresh() == before) << e.name << " at zoom " << zoom << " left a trace";
    }
  }
  world->setZoom(0);

  // Out of view, with the view not following the fights: nothing is played.
  world->environment().MovingFight = 0;
  const KRVCMapSize size = world->getMapSize();
  map->resize(KRVCGame::getPanelWidth() + 6 * 32, 6 * 24);
  SendMessageA(window, WM_MAP_SET_ORIGIN, 0, 0);
  const KRVCPoint far{size.width - 1, size.height - 1};
  ASSERT_FALSE(map->isHexVisible(far.x, far.y));
  for (UINT message : {WM_MAP_BOMB, WM_MAP_EXPLOSION, WM_MAP_MEGA_BOMB}) {
    map->pauses.clear();
    SendMessageA(window, message, at(far), 1);
    EXPECT_TRUE(map->pauses.empty()) << message;
    EXPECT_EQ(map->getOrigin(), (KRVCPoint{0, 0})) << message;
  }
}

// Resting the mouse on a troop's hex while the clock stands shows the hover list after a second,
// beside the hex, or left of it at the view's right edge; the list never takes the mouse from the map.
TEST_F(MapWindowGame, TheHoverListShowsOnlyWhileTheClockStandsAndBesideItsHex) {
  const int troop = ownTroop();
  ASSERT_GE(troop, 0);
  const KRVCPoint hex{world->getTroop(0, troop).m_col, world->getTroop(0, troop).m_row};
  KRVCQuickTroopWindow* quick = map->getQuickTroopWindow();
  ASSERT_NE(quick, nullptr);
  const HWND mapWindow = map->getHandle(), list = quick->getHandle();
  // Screen point of a client point of the map window.
  auto onScreen = [mapWindow](int x, int y) {
    POINT p{x, y};
    ClientToScreen(mapWindow, &p);
    return p;
  };
  auto hoverOn = [&](int col, int row) {
    const KRVCPoint p = map->hexToPixel(col, row);
    const int s = map->hexSize();
    const POINT at = onScreen(p.x + s / 2, p.y + s / 2);
    platform::ui::injectMouseMove(at.x, at.y);
    pump();
  };
  // The mouse rests until the list shows, or for the given time, well past the hover timer's second.
  auto rest = [list](std::chrono::milliseconds longest) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      pump();
      if (IsWindowVisible(list) || std::chrono::steady_clock::now() - start > longest) return;
      Sleep(10);
    }
  };
  auto listLeft = [&] {
    RECT r;
    GetWindowRect(list, &r);
    POINT p{r.left, r.top};
    ScreenToClient(mapWindow, &p);
    return KRVCPoint{p.x, p.y};
  };
  // A hex without a visible troop next to the given one.
  auto emptyNeighbour = [&](int col, int row) {
    for (int d = 0; d < 6; ++d) {
      const KRVCPoint n = stepHex(col, row, d);
      if (map->isHexVisible(n.x, n.y) && !quick->hasVisibleTroop(n.x, n.y)) return n;
    }
    return KRVCPoint{-1, -1};
  };

  map->centreOnHex(hex.x, hex.y);
  hoverOn(hex.x, hex.y);
  rest(std::chrono::milliseconds(2500));
  EXPECT_FALSE(IsWindowVisible(list)) << "shown while the clock runs";

  host.paused = true;
  const KRVCPoint away = emptyNeighbour(hex.x, hex.y);
  ASSERT_GE(away.x, 0);
  hoverOn(away.x, away.y);
  hoverOn(hex.x, hex.y);
  rest(std::chrono::seconds(5));
  ASSERT_TRUE(IsWindowVisible(list));
  const KRVCPoint p = map->hexToPixel(hex.x, hex.y);
  const int s = map->hexSize();
  EXPECT_EQ(quick->getShownCol(), hex.x);
  EXPECT_EQ(quick->getShownRow(), hex.y);
  EXPECT_EQ(listLeft(), (KRVCPoint{p.x + s + 4, p.y}));
  png("quick_troop_window.png");

  // The pointer over the list still moves over the map: a troop-less hex under it hides the list.
  POINT under{-1, -1};
  for (int x = p.x + s + 4 + 8; x < p.x + s + 4 + KRVCQuickTroopWindow::kWidth && under.x < 0; x += 8)
    for (int y = p.y + 8; y < p.y + KRVCQuickTroopWindow::kHeight && under.x < 0; y += 8) {
      const KRVCPoint h = map->pixelToHex(x, y);
      if (world->isOnMap(h.x, h.y) && !quick->hasVisibleTroop(h.x, h.y)) under = POINT{x, y};
    }
  ASSERT_GE(under.x, 0);
  const POINT at = onScreen(under.x, under.y);
  platform::ui::injectMouseMove(at.x, at.y);
  pump();
  EXPECT_FALSE(IsWindowVisible(list)) << "the list took the mouse";

  // A view narrowed until the troop's hex stands in its last column: no room on the right, so the
  // list goes left of the hex, or, where that leaves the view too, to the left edge below the hex.
  const int columns = std::min(hex.x + 1, 12);
  for (int width = KRVCGame::getPanelWidth() + 64; width < 1024; width += 4) {
    map->resize(width, 768);
    if (map->getVisibleSize().x == columns) break;
  }
  ASSERT_EQ(map->getVisibleSize().x, columns);
  SendMessageA(mapWindow, WM_MAP_SET_ORIGIN, static_cast<WPARAM>((hex.x - (columns - 1)) | (map->getOrigin().y & 0xFFFF) << 16), 0);
  const KRVCPoint last = map->hexToPixel(hex.x, hex.y);
  ASSERT_GT(last.x + s + 4 + KRVCQuickTroopWindow::kWidth, map->clientWidth());
  const KRVCPoint aside = emptyNeighbour(hex.x, hex.y);
  ASSERT_GE(aside.x, 0);
  hoverOn(aside.x, aside.y);
  hoverOn(hex.x, hex.y);
  rest(std::chrono::seconds(5));
  ASSERT_TRUE(IsWindowVisible(list));
  const KRVCPoint expected = last.x - 230 >= 0 ? KRVCPoint{last.x - 230, last.y} : KRVCPoint{0, last.y + s};
  EXPECT_EQ(listLeft(), expected) << "hex at " << last.x << "," << last.y;
  png("quick_troop_window_left.png");
}

// The hover list serves the player of any side: an alliance mask with the bit of side 3 or above
// (8 and up) still shows the troops it sees; only a viewer without a side gets none.
TEST_F(MapWindowGame, TheHoverListServesAViewerOfAnySide) {
  const int troop = ownTroop();
  ASSERT_GE(troop, 0);
  const KRVCTroop& t = world->getTroop(0, troop);
  const KRVCQuickTroopWindow* quick = map->getQuickTroopWindow();
  ASSERT_NE(quick, nullptr);
  struct Case {
    std::uint8_t mask;
    bool served;
  };
  for (const Case c : {Case{0x01, true}, Case{0x09, true}, Case{0x81, true}, Case{0xFF, false}}) {
    world->getGameStatus().m_viewerMask = c.mask;
    EXPECT_EQ(quick->hasVisibleTroop(t.m_col, t.m_row), c.served) << int(c.mask);
  }
}

TEST_F(MapWindowGame, RightClickStepsBackToIdle) {
  const int troop = ownTroop();
  ASSERT_GE(troop, 0);
  const KRVCTroop& t = world->getTroop(0, troop);
  map->centreOnHex(t.m_col, t.m_row);
  click(t.m_col, t.m_row);
  ASSERT_TRUE(map->isEntering());
  SendMessageA(map->getHandle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
  pump();
  EXPECT_FALSE(map->isEntering());
  EXPECT_FALSE(world->isRouteEntryActive());
}

TEST_F(MapWindowGame, DisplayHandOffAnswersAndAStopEndsTheWait) {
  // Not running: nothing is posted and the caller is told at once.
  world->setRunning(false);
  EXPECT_FALSE(world->showExplosion(1, 1, 0, 0));
  // Running without a map window to post to: answered at once.
  world->setRunning(true);
  EXPECT_TRUE(world->showMegaBomb(1, 1));
  world->setRunning(false);
}

TEST_F(MapWindowGame, AStackOpensTheUnitMenuAndItsChoiceStartsTheEntry) {
  // Two own troops on one hex, in two layers with stacking on.
  world->setRuleValue(KRVCGame::kRuleStacking, 1);
  const int first = ownTroop();
  ASSERT_GE(first, 0);
  KRVCTroop& a = world->getTroop(0, first);
  const int domain = world->getTables().getDomain(a.m_weapon);
  // A second troop of another layer joins it on its hex.
  const KRVCGameTables& data = *world->getGameTables();
  int weapon = 0;
  while (weapon < static_cast<int>(data.weapons.size()) && (data.weapons[weapon].domain == domain || data.weapons[weapon].domain > 4))
    ++weapon;
  ASSERT_LT(weapon, static_cast<int>(data.weapons.size()));
  const int second = world->allocateTroop(0);
  ASSERT_GE(second, 0);
  KRVCTroop& b = world->getTroop(0, second);
  std::strcpy(b.m_name, "second");
  b.m_weapon = static_cast<std::uint16_t>(weapon);
  b.m_strength = static_cast<std::uint8_t>(data.weapons[weapon].unitsPerTroop * data.weapons[weapon].strengthPerUnit);
  b.m_fuel = 100;
  b.m_col = a.m_col;
  b.m_row = a.m_row;
  // Hex slots hold country + 1 for a first-list troop.
  world->setHexTroop(a.m_col, a.m_row, data.weapons[weapon].domain, 1, second);
  ASSERT_EQ(b.getAliveState(), 1);
  world->getRedrawMask()->setAll();
  map->centreOnHex(a.m_col, a.m_row);
  map->chooser = [&](const std::vector<TestMapWindow::Item>& items) {
    for (const auto& item : items)
      if ((item.type & MF_OWNERDRAW) && item.data == (static_cast<std::uint32_t>(second) << 16)) return item.id;
    return 0u;
  };
  click(a.m_col, a.m_row);
  ASSERT_EQ(map->menus.size(), 1u);
  int troops = 0;
  for (const auto& item : map->menus[0]) troops += (item.type & MF_OWNERDRAW) && !item.submenu;
  EXPECT_EQ(troops, 2);
  ASSERT_TRUE(map->isEntering());
  EXPECT_EQ(map->orderEntry().getIndex(), second);
}

TEST_F(MapWindowGame, ProductionInAnOwnCityCreatesATroopAndTakesTheMoney) {
  world->setRuleValue(33, 1);
  world->setRuleValue(36, 1);
  // An own building where the side may produce and nothing stands.
  KRVCPoint site{-1, -1};
  for (const KRVCBuilding& b : world->getBuildings()) {
    if (b.m_owner != 1 || world->getProductionLayers(b.m_col, b.m_row, 0) == 0) continue;
    std::vector<KRVCTroopRef> there;
    world->listHexTroops(b.m_col, b.m_row, there);
    if (there.empty() && world->canProduceAnyAt(b.m_col, b.m_row, 1, 31)) {
      site = {b.m_col, b.m_row};
      break;
    }
  }
  ASSERT_GE(site.x, 0);
  MessageBoxRecorder boxes;
  const int moneyBefore = world->getCountry(0).m_money;
  const int troopsBefore = world->countLiveTroops(0);
  int produced = -1, price = 0;
  bool opened = false, storage = false;
  whileModal([&] {
    KRVCProductionDialog* dialog = findProductionDialog();
    if (!dialog) {
      ADD_FAILURE() << "no production dialog";
      SendMessageA(GetActiveWindow(), WM_CLOSE, 0, 0);
      return;
    }
    opened = true;
    // The first weapon the funds can pay for.
    const auto& weapons = dialog->getWeapons();
    for (std::size_t row = 0; row < weapons.size() && produced < 0; ++row) {
      const int w = weapons[SendMessageA(GetDlgItem(dialog->getHandle(), KRVCProductionDialog::kWeapons), LB_GETITEMDATA, row, 0)];
      price = world->getTables().getProductionPrice(w, 0);
      if (price > dialog->getFunds() || world->getTables().getLandMoveCost(world->getCell(site.x, site.y).m_land, world->getTables().getMoveType(w)) == 0)
        continue;
      produced = w;
      dialog->selectWeapon(static_cast<int>(row));
    }
    EXPECT_TRUE(hasTerrainPicture(dialog->getHandle(), KRVCProductionDialog::kTerrain));
    UpdateWindow(dialog->getHandle());
    EXPECT_TRUE(platform::backend::writeWindowPng(dialog->getHandle(), std::string(KRV_PNG_DIR) + "/production_dialog.png"));
    storage = GetDlgItem(dialog->getHandle(), KRVCProductionDialog::kStored) != nullptr;
    SendMessageA(dialog->getHandle(), WM_COMMAND, MAKEWPARAM(KRVCProductionDialog::kProduce, BN_CLICKED), 0);
    if (storage) {
      // Collected first: the funds shown fall before anything is bought; OK buys.
      EXPECT_EQ(dialog->getFunds(), moneyBefore - price);
      EXPECT_EQ(world->getCountry(0).m_money, moneyBefore);
      UpdateWindow(dialog->getHandle());
      EXPECT_TRUE(platform::backend::writeWindowPng(dialog->getHandle(), std::string(KRV_PNG_DIR) + "/production_dialog_storage.png"));
      SendMessageA(dialog->getHandle(), WM_COMMAND, MAKEWPARAM(KRVCProductionDialog::kOk, BN_CLICKED), 0);
    }
    // A refused production leaves the dialog open: close it so that the test can report.
    if (KRVCProductionDialog* still = findProductionDialog())
      SendMessageA(still->getHandle(), WM_COMMAND, MAKEWPARAM(KRVCProductionDialog::kCancel, BN_CLICKED), 0);
  });
  map->centreOnHex(site.x, site.y);
  const KRVCBuilding* building = world->findBuildingAt(site.x, site.y);
  int stationed = 0;
  for (int s = 0; s < KRVCBuilding::kSlots; ++s) stationed += building->m_slotList[s] != 0;
  // With a troop stationed there the unit menu offers production first; without, the dialog opens at once.
  map->chooser = [&](const std::vector<TestMapWindow::Item>& items) {
    for (const auto& item : items)
      if ((item.type & MF_OWNERDRAW) && (item.data & 0xFFFF) == kMenuProduction) return item.id;
    return 0u;
  };
  click(site.x, site.y);
  for (const RecordedBox& b : boxes.boxes()) ADD_FAILURE() << "message box: " << b.text;
  ASSERT_TRUE(opened);
  if (stationed > 0) {
    ASSERT_EQ(map->menus.size(), 1u);
    EXPECT_EQ(map->menus[0][0].data & 0xFFFF, static_cast<std::uint32_t>(kMenuProduction));
  }
  ASSERT_GE(produced, 0);
  // Only an order is given: the troop is made, and paid for, when the next minute applies it.
  EXPECT_EQ(world->getCountry(0).m_money, moneyBefore);
  EXPECT_EQ(world->countLiveTroops(0), troopsBefore);
  KRVCWorldMinuteServices services{*world};
  world->getCommandQueue().flipSelector();
  world->getCommandQueue().applyOrders(*world, services, false);
  EXPECT_EQ(world->getCountry(0).m_money, moneyBefore - price);
  EXPECT_EQ(world->countLiveTroops(0), troopsBefore + 1);
  if (storage) {
    int stored = 0;
    for (int s = 0; s < KRVCBuilding::kSlots; ++s) stored += building->m_slotList[s] != 0;
    EXPECT_EQ(stored, stationed + 1);
  } else {
    KRVCTroopRef ref;
    EXPECT_TRUE(world->getHexProducingTroop(site.x, site.y, world->getTables().getDomain(produced), ref));
  }
  png("map_production.png");
}

// Producing a weapon of several packs with the clock standing: the arms change window asks for the
// pack of the weapon before anything is made; the pack chosen goes with the production order to the
// troop that the minute makes.
TEST_F(MapWindowGame, ProductionOfAWeaponOfSeveralPacksAsksForThePackOfTheNewTroop) {
  world->setRuleValue(6, 0);  // produced at once, not collected for storage
  world->setRuleValue(33, 1);
  world->setRuleValue(36, 1);
  world->getCountry(0).m_money = 1000000;
  KRVCPoint site{-1, -1};
  for (const KRVCBuilding& b : world->getBuildings()) {
    std::vector<KRVCTroopRef> there;
    world->listHexTroops(b.m_col, b.m_row, there);
    if (b.m_owner == 1 && world->getProductionLayers(b.m_col, b.m_row, 0) != 0 && there.empty()) {
      site = {b.m_col, b.m_row};
      break;
    }
  }
  ASSERT_GE(site.x, 0);
  const auto& weapons = world->getGameTables()->weapons;
  const int troopsBefore = world->countLiveTroops(0);
  int weapon = -1, chosen = -1, troopsWhileAsked = -1;
  std::string title, expectedTitle;
  MessageBoxRecorder boxes;
  whileModal([&] {
    KRVCProductionDialog* dialog = findProductionDialog();
    if (!dialog) {
      ADD_FAILURE() << "no production dialog";
      return;
    }
    HWND list = GetDlgItem(dialog->getHandle(), KRVCProductionDialog::kWeapons);
    for (std::size_t row = 0; row < dialog->getWeapons().size() && weapon < 0; ++row) {
      const int w = dialog->getWeapons()[SendMessageA(list, LB_GETITEMDATA, row, 0)];
      if (!weapons[w].hasSeveralPacks() ||
          world->getTables().getLandMoveCost(world->getCell(site.x, site.y).m_land, world->getTables().getMoveType(w)) == 0)
        continue;
      weapon = w;
      dialog->selectWeapon(static_cast<int>(row));
    }
    if (weapon < 0) {
      SendMessageA(dialog->getHandle(), WM_COMMAND, MAKEWPARAM(KRVCProductionDialog::kCancel, BN_CLICKED), 0);
      return;
    }
    // Inside the arms change window: the troop already exists; another usable pack is confirmed.
    whileModal(
        [&] {
          auto* arms = dynamic_cast<KRVCArmChangeDialog*>(qkCWindow::fromHandle(GetActiveWindow()));
          if (!arms) {
            ADD_FAILURE() << "no arms change window";
            return;
          }
          char text[128] = {};
          GetWindowTextA(arms->getHandle(), text, sizeof text);
          title = text;
          troopsWhileAsked = world->countLiveTroops(0);
          for (int p = 0; p < 4 && chosen < 0; ++p)
            if (p != weapons[weapon].defaultPack && GetDlgItem(arms->getHandle(), KRVCArmChangeDialog::kPack0 + p)) chosen = p;
          SendMessageA(arms->getHandle(), WM_COMMAND, MAKEWPARAM(KRVCArmChangeDialog::kPack0 + chosen, BN_CLICKED), 0);
          SendMessageA(arms->getHandle(), WM_COMMAND, MAKEWPARAM(KRVCArmChangeDialog::kConfirm, BN_CLICKED), 0);
        },
        [] { return dynamic_cast<KRVCArmChangeDialog*>(qkCWindow::fromHandle(GetActiveWindow())) != nullptr; });
    SendMessageA(dialog->getHandle(), WM_COMMAND, MAKEWPARAM(KRVCProductionDialog::kProduce, BN_CLICKED), 0);
    if (KRVCProductionDialog* still = findProductionDialog())
      SendMessageA(still->getHandle(), WM_COMMAND, MAKEWPARAM(KRVCProductionDialog::kCancel, BN_CLICKED), 0);
  });
  map->centreOnHex(site.x, site.y);
  map->chooser = [&](const std::vector<TestMapWindow::Item>& items) {
    for (const auto& item : items)
      if ((item.type & MF_OWNERDRAW) && (item.data & 0xFFFF) == kMenuProduction) return item.id;
    return 0u;
  };
  click(site.x, site.y);
  for (const RecordedBox& b : boxes.boxes()) ADD_FAILURE() << "message box: " << b.text;
  ASSERT_GE(weapon, 0) << "no weapon of several packs to produce here";
  ASSERT_GE(chosen, 0);
  EXPECT_EQ(troopsWhileAsked, troopsBefore);
  EXPECT_EQ(title, "武装交換");
  ASSERT_EQ(world->getCommandQueue().getCount(KRVCCommandQueue::PlayerList), 1);
  const KRVCQueuedCommand queued = world->getCommandQueue().getEntry(KRVCCommandQueue::PlayerList, 0);
  EXPECT_EQ(queued.order.code, 24);
  EXPECT_EQ(unpackProductionArgument(queued.order.argument2).pack, chosen);
  EXPECT_FALSE(unpackProductionArgument(queued.order.argument2).computer);
  KRVCWorldMinuteServices services{*world};
  world->getCommandQueue().flipSelector();
  world->getCommandQueue().applyOrders(*world, services, false);
  KRVCTroopRef made;
  ASSERT_TRUE(world->getHexProducingTroop(site.x, site.y, world->getTables().getDomain(weapon), made));
  EXPECT_EQ(made.index, queued.troop);
  const KRVCTroop& t = world->getTroop(made.list, made.index);
  EXPECT_EQ(t.m_pack, chosen);
  EXPECT_TRUE(t.hasFlag(KRVCTroop::ManualControl));
}

// The pixels of a troop's row in a popup menu, drawn as the menu draws it.
std::vector<COLORREF> menuRowPixels(KRVCGame& world, KRVCOrderEntry& entry, int list, int index, int left = 244, int right = 258) {
  qkCFont font(14, 400);
  KRVCOrderMenuContext context;
  context.world = &world;
  context.entry = &entry;
  context.font = font;
  entry.clearMenuTroops();
  KRVCTargetMenu menu(context);
  menu.createSupplyMenu({menuItem(list, index)});
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, kMenuItemWidth, kMenuItemHeight);
  HGDIOBJ old = SelectObject(dc, bitmap);
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_MENU;
  item.hwndItem = reinterpret_cast<HWND>(menu.getHandle());
  item.hDC = dc;
  item.rcItem = {0, 0, kMenuItemWidth, kMenuItemHeight};
  item.itemData = menuItem(list, index);
  EXPECT_TRUE(menu.drawItem(item));
  std::vector<COLORREF> pixels;
  for (int y = 0; y < kMenuItemHeight; ++y)
    for (int x = left; x < right; ++x) pixels.push_back(GetPixel(dc, x, y));
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return pixels;
}

// The pixels of a text alone drawn where a row shows its status, as the row draws it.
std::vector<COLORREF> statusPixels(const char* text) {
  qkCFont font(14, 400);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, kMenuItemWidth, kMenuItemHeight);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HGDIOBJ oldFont = SelectObject(dc, static_cast<HFONT>(font));
  RECT all{0, 0, kMenuItemWidth, kMenuItemHeight};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, PALETTERGB(0, 0, 0));
  RECT box{265, 2, 337, 16};
  DrawTextA(dc, text, -1, &box, DT_NOPREFIX | DT_SINGLELINE);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < kMenuItemHeight; ++y)
    for (int x = 265; x < kMenuItemWidth; ++x) pixels.push_back(GetPixel(dc, x, y));
  SelectObject(dc, oldFont);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return pixels;
}

// A troop's row shows its unit count, as the map does: a part of a unit counts as one, and what is
// left of the last unit does not show.
// A passenger destroyed aboard keeps its link in the carrier until its record is taken again: a
// click on the carrier offers only the live passengers, and with none left goes straight to the
// carrier's orders.
TEST_F(MapWindowGame, APassengerLostAboardIsNotOfferedWithItsCarrier) {
  const int carrier = ownTroop();
  ASSERT_GE(carrier, 0);
  // Passengers are linked as boarding links them: the carrier's place, the passenger's carrier.
  auto aboard = [&](int place) {
    const int index = world->allocateTroop(0);
    KRVCTroop& p = world->getTroop(0, index);
    p = world->getTroop(0, carrier);
    std::fill(std::begin(p.m_cargo), std::end(p.m_cargo), 0);
    p.m_inUse = 1;
    p.m_flags = KRVCTroop::Carried;
    p.m_carrier = static_cast<std::uint16_t>(carrier + 1);
    world->getTroop(0, carrier).m_cargo[place] = static_cast<std::uint16_t>(index + 1);
    return index;
  };
  const int live = aboard(0), lost = aboard(1);
  world->getTroop(0, carrier).m_flags |= KRVCTroop::Carrying;
  world->destroyTroop(0, lost);
  const KRVCTroop& c = world->getTroop(0, carrier);
  world->getRedrawMask()->setAll();
  map->centreOnHex(c.m_col, c.m_row);
  click(c.m_col, c.m_row);
  ASSERT_EQ(map->menus.size(), 1u);
  const std::vector<std::uint32_t>& offered = map->submenuRows;
  EXPECT_NE(std::find(offered.begin(), offered.end(), menuItem(0, live)), offered.end());
  EXPECT_EQ(std::find(offered.begin(), offered.end(), menuItem(0, lost)), offered.end());

  // The live passenger lost too: the carrier alone stands there.
  world->destroyTroop(0, live);
  map->menus.clear();
  click(c.m_col, c.m_row);
  EXPECT_TRUE(map->menus.empty());
  ASSERT_TRUE(map->isEntering());
  EXPECT_EQ(map->orderEntry().getIndex(), carrier);
}

TEST_F(MapWindowGame, APopupTroopRowShowsTheUnitCount) {
  const int troop = ownTroop();
  ASSERT_GE(troop, 0);
  KRVCTroop& t = world->getTroop(0, troop);
  const int per = world->getTables().getStrengthPerUnit(t.m_weapon);
  ASSERT_GT(per, 2);
  ASSERT_GE(world->getTables().getUnitsPerTroop(t.m_weapon), 3);
  auto row = [&](int strength) {
    t.m_strength = static_cast<std::uint8_t>(strength);
    return menuRowPixels(*world, map->orderEntry(), 0, troop);
  };
  const auto full = row(3 * per), worn = row(3 * per - 1), fewer = row(2 * per);
  EXPECT_EQ(full, worn) << "three units either way";
  EXPECT_NE(full, fewer);
}

// A troop being serviced in a building says what is done to it: a weapon of one machine per troop
// is repaired, a troop of several machines replenished.
TEST_F(MapWindowGame, AStoredTroopInServiceShowsRepairOrReplenishment) {
  const int troop = ownTroop();
  ASSERT_GE(troop, 0);
  KRVCTroop& t = world->getTroop(0, troop);
  KRVCWeapon& weapon = world->getGameTables()->weapons[t.m_weapon];
  ASSERT_GE(weapon.unitsPerTroop, 3);
  t.m_flags = static_cast<std::uint16_t>(t.m_flags | KRVCTroop::Stored);
  t.m_actionState = 9;
  t.m_countdown = 12;
  const int maxStrength = weapon.unitsPerTroop * weapon.strengthPerUnit;
  t.m_strength = static_cast<std::uint8_t>(weapon.strengthPerUnit);  // one machine left of several
  // Each machine still missing adds a tenth of the full strength to the time left.
  const int more = ((maxStrength + 9) / 10) * (9 - t.getFineUnits());
  char expected[32];
  std::snprintf(expected, sizeof expected, "補充 %4dc", 12 + more);
  const auto replenished = menuRowPixels(*world, map->orderEntry(), 0, troop, 265, kMenuItemWidth);
  weapon.unitsPerTroop = 1;
  t.m_strength = weapon.strengthPerUnit;  // the one machine whole: nothing added
  const auto repaired = menuRowPixels(*world, map->orderEntry(), 0, troop, 265, kMenuItemWidth);
  EXPECT_EQ(replenished, statusPixels(expected));
  EXPECT_EQ(repaired, statusPixels("修理   12c"));
}

// The arms change window open among the top-level windows, or null.
KRVCArmChangeDialog* findArmChangeDialog() {
  auto dialogOf = [](HWND window) { return dynamic_cast<KRVCArmChangeDialog*>(qkCWindow::fromHandle(window)); };
  return dialogOf(platform::findTopLevelWindow([&](HWND window) { return dialogOf(window) != nullptr; }));
}

// An infantry troop of two packs in an own building, with supply trucks that could take it aboard
// stationed there: the arms change goes through the dialog alone, through the one partner, or
// through the board menu of the partners.
class ArmsChangeOnTheMap : public MapWindowGame {
 protected:
  void SetUp() override {
    MapWindowGame::SetUp();
    KRVCGameTables& data = *world->getGameTables();
    ASSERT_GT(data.weapons.size(), static_cast<std::size_t>(kTruck));
    KRVCWeapon& infantry = data.weapons[kInfantry];
    infantry.packs[1] = infantry.packs[infantry.defaultPack];
    infantry.packs[1].ammunition[0] = 1;
    ASSERT_TRUE(infantry.hasSeveralPacks());
    KRVCWeapon& truck = data.weapons[kTruck];
    truck.cargoSlotMasks[0] = infantry.carryClass;
    truck.transportClass = KRVCTransportVehicle;
    world->setRuleValue(KRVCGame::kRuleCarryLimit, 0);
    world->getCountry(0).m_troopLimit = 200;
    for (const KRVCBuilding& b : world->getBuildings()) {
      std::vector<KRVCTroopRef> there;
      if (b.m_owner == 1 && b.countStationed() == 0 && b.hasFreeSlot() && world->listHexTroops(b.m_col, b.m_row, there) == 0 &&
          world->getTables().getLandMoveCost(world->getCell(b.m_col, b.m_row).m_land, world->getTables().getMoveType(kInfantry)) != 0) {
        site = {b.m_col, b.m_row};
        break;
      }
    }
    ASSERT_GE(site.x, 0) << "no empty own building";
  }
  // Trucks stationed in the building, then the mover on its hex; its command window open there.
  void place(int trucks) {
    for (int i = 0; i < trucks; ++i) {
      ASSERT_TRUE(world->deployTroop(site.x, site.y, 0, kTruck));
      partners.push_back(world->getTroopCount(0) - 1);
      ASSERT_TRUE(world->stationTroop(0, partners.back()));
      ASSERT_TRUE(world->getTroop(0, partners.back()).hasSupplyAmmo());
    }
    ASSERT_TRUE(world->deployTroop(site.x, site.y, 0, kInfantry));
    mover = world->getTroopCount(0) - 1;
    map->centreOnHex(site.x, site.y);
    map->startOrderEntry(0, mover);
    ASSERT_TRUE(map->isEntering());
    click(site.x, site.y);  // the route's end is the troop's own hex
    ASSERT_NE(map->getTroopCommandWindow(), nullptr);
  }
  // Presses 武装交換; in the dialog chooses the pack (-1: keeps the present one) and confirms,
  // or cancels.
  void changeArms(int pack, bool confirm) {
    whileModal(
        [&, pack, confirm] {
          KRVCArmChangeDialog* dialog = findArmChangeDialog();
          dialogs += dialog != nullptr;
          if (!dialog) return;
          HWND d = dialog->getHandle();
          if (pack >= 0) SendMessageA(d, WM_COMMAND, MAKEWPARAM(KRVCArmChangeDialog::kPack0 + pack, BN_CLICKED), 0);
          SendMessageA(d, WM_COMMAND, MAKEWPARAM(confirm ? KRVCArmChangeDialog::kConfirm : KRVCArmChangeDialog::kCancel, BN_CLICKED), 0);
        },
        [] { return findArmChangeDialog() != nullptr; });
    map->onTroopCommand(13, false, false);
    pump();
  }
  const KRVCTroopCommand* queued() const { return world->getCommandQueue().findPlayerCommand(0, mover); }
  bool commandWindowShown() const {
    return map->getTroopCommandWindow() && IsWindowVisible(map->getTroopCommandWindow()->getHandle());
  }

  static constexpr int kInfantry = 0, kTruck = 10;
  KRVCPoint site{-1, -1};
  int mover = -1;
  std::vector<int> partners;
  int dialogs = 0;
};

TEST_F(ArmsChangeOnTheMap, WithoutAPartnerTheDialogAloneGivesTheOrderAndOnlyForAnotherPack) {
  place(0);
  changeArms(-1, true);  // the present pack confirmed: nothing to do
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(queued(), nullptr);
  EXPECT_TRUE(map->isEntering());
  EXPECT_TRUE(commandWindowShown());
  changeArms(1, false);  // another pack, then cancel
  EXPECT_EQ(dialogs, 2);
  EXPECT_EQ(queued(), nullptr);
  EXPECT_TRUE(commandWindowShown());
  changeArms(1, true);
  EXPECT_EQ(dialogs, 3);
  ASSERT_NE(queued(), nullptr);
  EXPECT_EQ(queued()->code, 13);
  EXPECT_EQ(queued()->argument1, 1);
  EXPECT_EQ(queued()->argument2, 0);
  EXPECT_FALSE(map->isEntering());
  EXPECT_TRUE(map->menus.empty());
}

TEST_F(ArmsChangeOnTheMap, TheOnePartnerIsTakenWithoutAMenu) {
  place(1);
  changeArms(1, true);
  EXPECT_TRUE(map->menus.empty());
  ASSERT_NE(queued(), nullptr);
  EXPECT_EQ(queued()->code, 13);
  EXPECT_EQ(queued()->argument1, 1);
  EXPECT_EQ(queued()->argument2, static_cast<int>(menuItem(0, partners[0]) + 1));
  // The minutes pass: the troop goes aboard the truck and changes its arms there.
  KRVCWorldMinuteServices services{*world};
  KRVCWorldTroopExecutor executor;
  for (int minute = 0; minute < 240 && world->getTroop(0, mover).m_pack != 1; ++minute) {
    ++world->getGameStatus().m_clock;
    world->getCommandQueue().flipSelector();
    world->getCommandQueue().applyOrders(*world, services, false);
    executor.runMinute(*world);
  }
  const KRVCTroop& changed = world->getTroop(0, mover);
  EXPECT_EQ(changed.m_pack, 1);
  EXPECT_TRUE(changed.hasFlag(KRVCTroop::Carried));
  EXPECT_EQ(changed.m_carrier, partners[0] + 1);
}

// Several partners: the board menu lists those that still hold supplies, each to be chosen; the
// chosen one takes the troop for the change.
TEST_F(ArmsChangeOnTheMap, SeveralPartnersAreOfferedInTheBoardMenu) {
  place(3);
  // The third truck has used up its supplies: no partner for a change of arms.
  for (std::uint8_t& ammo : world->getTroop(0, partners[2]).m_ammo) ammo = 0;
  std::vector<TestMapWindow::Item> offered;
  map->chooser = [&](const std::vector<TestMapWindow::Item>& items) {
    offered = items;
    for (const auto& item : items)
      if (item.data == menuItem(0, partners[1])) return item.id;
    return 0u;
  };
  changeArms(1, true);
  ASSERT_EQ(map->menus.size(), 1u);
  EXPECT_EQ(map->getPopupMode(), 4);
  std::vector<std::uint32_t> rows;
  for (const auto& item : offered) {
    if (!(item.type & MF_OWNERDRAW)) continue;
    rows.push_back(item.data);
    EXPECT_EQ(item.state & MFS_GRAYED, 0u) << std::hex << item.data;
  }
  EXPECT_EQ(rows, (std::vector<std::uint32_t>{menuItem(0, partners[0]), menuItem(0, partners[1])}));
  EXPECT_EQ(dialogs, 1);
  ASSERT_NE(queued(), nullptr);
  EXPECT_EQ(queued()->code, 13);
  EXPECT_EQ(queued()->argument2, static_cast<int>(menuItem(0, partners[1]) + 1));
}

// The 武装交換 button of the command window: only for a weapon of several packs, and only where a
// partner that still holds supplies could take the troop aboard (the building here serves nothing,
// being cut off from the supply lines).
struct ArmsButtonCase {
  const char* name;
  int trucks;
  bool spent, severalPacks, enabled;
};

class ArmsChangeButton : public ArmsChangeOnTheMap, public ::testing::WithParamInterface<ArmsButtonCase> {};

TEST_P(ArmsChangeButton, IsGreyedWhereTheTroopCannotChangeArms) {
  const ArmsButtonCase& c = GetParam();
  for (KRVCBuilding& b : world->getBuildings())
    if (b.m_col == site.x && b.m_row == site.y) b.m_flags &= static_cast<std::uint8_t>(~KRVCBuilding::SupplyLine);
  KRVCWeapon& infantry = world->getGameTables()->weapons[kInfantry];
  if (!c.severalPacks) infantry.packs[1] = KRVCPack{};
  ASSERT_EQ(infantry.hasSeveralPacks(), c.severalPacks);
  place(c.trucks);
  if (c.spent)
    for (const int truck : partners)
      for (std::uint8_t& ammo : world->getTroop(0, truck).m_ammo) ammo = 0;
  // The window is built again for the troop as it now stands.
  map->closeTroopCommandWindow();
  map->showTroopCommandWindow();
  ASSERT_NE(map->getTroopCommandWindow(), nullptr);
  EXPECT_EQ(IsWindowEnabled(GetDlgItem(map->getTroopCommandWindow()->getHandle(), 1010)) != FALSE, c.enabled);
}

INSTANTIATE_TEST_SUITE_P(Cases, ArmsChangeButton,
                         ::testing::Values(ArmsButtonCase{"PartnerWithSupplies", 1, false, true, true},
                                           ArmsButtonCase{"PartnerWithoutSupplies", 1, true, true, false},
                                           ArmsButtonCase{"OnePackOnly", 1, false, false, false},
                                           ArmsButtonCase{"NoPartner", 0, false, true, false}),
                         [](const ::testing::TestParamInfo<ArmsButtonCase>& info) { return std::string(info.param.name); });

}  // namespace

// --- The developer's deployment: Shift + right click with the switch on, a side from the popup,
// the deployment dialog on the hex under the cursor.
class DeveloperMapWindow : public MapWindowGame {
 protected:
  struct Site {
    int col = -1, row = -1, enterable = -1, blocked = -1;
  };
  // An empty hex with a weapon of side 0's production type that can enter it and one that cannot.
  Site findSite() {
    const KRVCProductType& type = world->getCountryProductType(0);
    const auto& tables = world->getTables();
    for (int row = 0; row < world->getMapSize().height; ++row)
      for (int col = 0; col < world->getMapSize().width; ++col) {
        std::vector<KRVCTroopRef> troops;
        world->listHexTroops(col, row, troops);
        if (!troops.empty() || !map->isHexVisible(col, row)) continue;
        Site s{col, row};
        const int land = world->getCell(col, row).m_land;
        for (int w = 0; w < tables.getWeaponCount(); ++w) {
          if (!type.hasWeapon(w)) continue;
          int& slot = tables.getLandMoveCost(land, tables.getMoveType(w)) != 0 ? s.enterable : s.blocked;
          if (slot < 0) slot = w;
        }
        if (s.enterable >= 0 && s.blocked >= 0) return s;
      }
    return {};
  }
  // Shift + right click on the hex with the cursor over it; the popup answers `choice`.
  void developerClick(int col, int row, UINT choice) {
    const KRVCPoint p = map->hexToPixel(col, row);
    const int s = map->hexSize();
    POINT screen{p.x + s / 2, p.y + s / 2};
    ClientToScreen(map->getHandle(), &screen);
    SetCursorPos(screen.x, screen.y);
    map->chooser = [choice](const std::vector<TestMapWindow::Item>&) { return choice; };
    platform::ui::injectKey(VK_SHIFT, true);
    SendMessageA(map->getHandle(), WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, MAKELPARAM(screen.x, screen.y));
    platform::ui::injectKey(VK_SHIFT, false);
    pump();
  }
  static HWND deployDialog() {
    HWND d = GetActiveWindow();
    return dynamic_cast<KRVCDeployDialog*>(qkCWindow::fromHandle(d)) ? d : nullptr;
  }
  static int rowOf(HWND dialog, int weapon) {
    auto* d = dynamic_cast<KRVCDeployDialog*>(qkCWindow::fromHandle(dialog));
    const auto& weapons = d->getWeapons();
    HWND list = GetDlgItem(dialog, KRVCDeployDialog::kWeapons);
    for (int row = 0; row < static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0)); ++row)
      if (weapons[SendMessageA(list, LB_GETITEMDATA, row, 0)] == weapon) return row;
    return -1;
  }
  static void press(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
};

TEST_F(DeveloperMapWindow, PopupDeploysTheChosenWeaponAfterWarningOfNoChoiceAndOfBlockedTerrain) {
  host.developer = true;
  const Site site = findSite();
  ASSERT_GE(site.col, 0);
  KRVCCountry& side = world->getCountry(0);
  side.m_troopLimit = std::max<int>(side.m_troopLimit, world->countLiveTroops(0) + 1);
  const int troopsBefore = world->countLiveTroops(0), moneyBefore = side.m_money;
  MessageBoxRecorder boxes;
  int listed = -1;
  std::string caption;
  whileModal([&] {
    HWND d = deployDialog();
    if (!d) {
      ADD_FAILURE() << "no deployment dialog";
      return;
    }
    char text[32] = {};
    GetWindowTextA(d, text, sizeof text);
    caption = text;
    listed = static_cast<int>(SendMessageA(GetDlgItem(d, KRVCDeployDialog::kWeapons), LB_GETCOUNT, 0, 0));
    EXPECT_TRUE(hasTerrainPicture(d, KRVCDeployDialog::kTerrain));
    press(d, KRVCDeployDialog::kOk);  // nothing chosen
    SendMessageA(GetDlgItem(d, KRVCDeployDialog::kWeapons), LB_SETCURSEL, rowOf(d, site.blocked), 0);
    UpdateWindow(d);
    EXPECT_TRUE(platform::backend::writeWindowPng(d, std::string(KRV_PNG_DIR) + "/deploy_dialog.png"));
    press(d, KRVCDeployDialog::kOk);  // the terrain refuses it
    EXPECT_EQ(deployDialog(), d);
    SendMessageA(GetDlgItem(d, KRVCDeployDialog::kWeapons), LB_SETCURSEL, rowOf(d, site.enterable), 0);
    // A double click in the list deploys as OK does.
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(KRVCDeployDialog::kWeapons, LBN_DBLCLK),
                 reinterpret_cast<LPARAM>(GetDlgItem(d, KRVCDeployDialog::kWeapons)));
  }, [] { return deployDialog() != nullptr; });
  developerClick(site.col, site.row, ID_DEV_DEPLOY_FIRST + 0);

  ASSERT_EQ(map->menus.size(), 1u);
  EXPECT_TRUE(map->menus[0][0].submenu);
  EXPECT_EQ(caption, "生 産");
  int typeWeapons = 0;
  for (int w = 0; w < world->getTables().getWeaponCount(); ++w) typeWeapons += world->getCountryProductType(0).hasWeapon(w);
  EXPECT_EQ(listed, typeWeapons);  // blocked weapons are listed too
  const auto shown = boxes.boxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "配置する兵器を選択してください。");
  EXPECT_EQ(shown[1].text, "この地点に兵器を配置することができませんでした。");
  for (const RecordedBox& b : shown) EXPECT_EQ(b.caption, "警告");
  EXPECT_EQ(world->countLiveTroops(0), troopsBefore + 1);
  EXPECT_EQ(side.m_money, moneyBefore);  // free
  std::vector<KRVCTroopRef> troops;
  world->listHexTroops(site.col, site.row, troops);
  ASSERT_EQ(troops.size(), 1u);
  EXPECT_EQ(world->findTroop(troops[0].list, troops[0].index)->m_weapon, site.enterable);
  EXPECT_EQ(host.panelRedraws, 1);
  EXPECT_EQ(world->getOpenDialogCount(), 0);
}

TEST_F(DeveloperMapWindow, EveryWayOutWithoutDeployingChangesNothing) {
  host.developer = true;
  const Site site = findSite();
  ASSERT_GE(site.col, 0);
  const struct {
    const char* name;
    std::function<void(HWND)> leave;
  } cases[] = {
      {"cancel", [](HWND d) { press(d, KRVCDeployDialog::kCancel); }},
      {"close box", [](HWND d) { SendMessageA(d, WM_CLOSE, 0, 0); }},
      {"right button", [](HWND d) { SendMessageA(d, WM_RBUTTONDOWN, MK_RBUTTON, 0); }},
  };
  const int troopsBefore = world->countLiveTroops(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool opened = false;
    whileModal([&] {
      HWND d = deployDialog();
      if (!d) return;
      opened = true;
      SendMessageA(GetDlgItem(d, KRVCDeployDialog::kWeapons), LB_SETCURSEL, rowOf(d, site.enterable), 0);
      c.leave(d);
    }, [] { return deployDialog() != nullptr; });
    developerClick(site.col, site.row, ID_DEV_DEPLOY_FIRST + 0);
    EXPECT_TRUE(opened);
    EXPECT_EQ(world->countLiveTroops(0), troopsBefore);
    EXPECT_EQ(host.panelRedraws, 0);
  }
  // Without the switch Shift + right click is the ordinary right button: no popup.
  host.developer = false;
  const std::size_t menus = map->menus.size();
  developerClick(site.col, site.row, ID_DEV_DEPLOY_FIRST + 0);
  EXPECT_EQ(map->menus.size(), menus);
  SendMessageA(map->getHandle(), WM_RBUTTONUP, 0, 0);
}

// Another thread (the clock's, saving the game) reads the view area from the copy the window keeps:
// it follows every way the view moves and the window's size, and reading it never waits on the
// window (this thread is blocked in the join meanwhile).
TEST_F(MapWindowGame, TheViewAreaReadOffTheWindowsThreadFollowsEveryMove) {
  struct Area {
    int col = -1, row = -1, width = -1, height = -1;
    bool operator==(const Area& o) const { return col == o.col && row == o.row && width == o.width && height == o.height; }
  };
  auto live = [this] {
    KRVCPoint origin, size;
    map->getViewArea(origin, size);
    return Area{origin.x, origin.y, size.x, size.y};
  };
  auto offThread = [this] {
    Area area;
    std::thread([&] { EXPECT_TRUE(map->readViewArea(area.col, area.row, area.width, area.height)); }).join();
    return area;
  };
  const HWND h = map->getHandle();
  const int s = map->hexSize();
  const std::pair<const char*, std::function<void()>> moves[] = {
      // Smaller than the sample map, so that the view can move at all.
      {"resize", [this] { map->resize(KRVCGame::getPanelWidth() + 420, 330); }},
      {"line right", [h] { SendMessageA(h, WM_HSCROLL, SB_LINEDOWN, 0); }},
      {"page down", [h] { SendMessageA(h, WM_VSCROLL, SB_PAGEDOWN, 0); }},
      {"right drag",
       [h, s] {
         SendMessageA(h, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(200, 100));
         SendMessageA(h, WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(200 - 2 * s, 100));
         SendMessageA(h, WM_RBUTTONUP, 0, MAKELPARAM(200 - 2 * s, 100));
       }},
      {"past the corner", [this] { map->setOrigin(1000, 1000); }},
      {"mini-map", [h] { SendMessageA(h, WM_MAP_SET_ORIGIN, 0, 0); }},
  };
  Area before = live();
  for (const auto& [name, move] : moves) {
    SCOPED_TRACE(name);
    move();
    pump();
    const Area now = live();
    EXPECT_FALSE(now == before) << "the move changed nothing";
    const Area read = offThread();
    EXPECT_TRUE(read == now) << read.col << "," << read.row << " " << read.width << "x" << read.height << " for " << now.col << ","
                             << now.row << " " << now.width << "x" << now.height;
    before = now;
  }
}
