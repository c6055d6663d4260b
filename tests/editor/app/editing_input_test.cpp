// A map maker's session in the running editor, by real presses and clicks only: a pen stroke, two
// capitals and troops on the map window, undo and redo of a placement, the map grown from its
// centre, the map file saved from the file menu, opened again, and loaded by the game.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/app/main_window.h"
#include "editor/app/resources.h"
#include "editor/windows/map/map_window.h"
#include "framework/app/application.h"
#include "platform/backend/compositor.h"
#include "platform/controls/controls.h"
#include "platform/core/paths.h"
#include "platform/core/window.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/input.h"
#include "platform/ui/menu.h"
#include "tests/editor/app/editor_run.h"
#include "tests/editor/app/program_folder.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/real_input.h"
#include "tests/support/step_runner.h"
#include "tests/support/temp_dir.h"
#include "world/model/game.h"

namespace {

void withKey(int held, int key) {
  platform::ui::injectKey(held, true);
  pressKey(key);
  platform::ui::injectKey(held, false);
}

// The screen point in the middle of a hex of the map window.
POINT hexPoint(KRVMECMainWindow& main, int col, int row) {
  KRVMECMapWindow* map = main.getMapWindow();
  const KRVCPoint topLeft = map->geometry().hexToPixel(col, row);
  POINT p{topLeft.x + map->hexSize() / 2, topLeft.y + map->hexSize() / 2};
  ClientToScreen(map->getHandle(), &p);
  return p;
}

void clickHex(KRVMECMainWindow& main, int col, int row) {
  const POINT p = hexPoint(main, col, row);
  platform::ui::injectClick(platform::ui::MouseButton::Left, p.x, p.y);
}

// One pen stroke along a row: pressed on the first hex, moved over each, let go on the last; the
// program takes each move before the next, as it does a hand's.
void strokeRow(KRVMECMainWindow& main, int row, int firstCol, int lastCol) {
  KRVMECMainWindow* m = &main;
  runInLoop([=] {
    const POINT p = hexPoint(*m, firstCol, row);
    platform::ui::injectMouseMove(p.x, p.y);
    platform::ui::injectMouseButton(platform::ui::MouseButton::Left, true, p.x, p.y);
  });
  for (int c = firstCol + 1; c <= lastCol; ++c)
    runInLoop([=] {
      const POINT p = hexPoint(*m, c, row);
      platform::ui::injectMouseMove(p.x, p.y);
    });
  runInLoop([=] {
    const POINT p = hexPoint(*m, lastCol, row);
    platform::ui::injectMouseButton(platform::ui::MouseButton::Left, false, p.x, p.y);
  });
}

int landNamed(const KRVMECDocument& doc, const char* name) {
  const auto& lands = doc.tables().lands;
  for (int i = 0; i < static_cast<int>(lands.size()); ++i)
    if (std::strcmp(lands[i].name, name) == 0) return i;
  return -1;
}

void choosePen(KRVMECDocument& doc, int land, int owner) {
  doc.terrainChoice = {1, static_cast<std::uint16_t>(owner), static_cast<std::uint16_t>(land), doc.land(land).image};
}

// Two sides taking part on a patch of plain land with a capital each, at (3, 3) and (8, 5).
void paintTwoCapitals(KRVMECDocument& doc, int plain, int capital) {
  doc.map().countries[0].control = 1;
  doc.map().countries[1].control = 2;
  choosePen(doc, plain, 0);
  for (int row = 2; row <= 6; ++row)
    for (int col = 2; col <= 9; ++col) doc.paintTerrain(col, row);
  choosePen(doc, capital, 1);
  doc.paintTerrain(3, 3);
  choosePen(doc, capital, 2);
  doc.paintTerrain(8, 5);
}

TEST(EditingInput, AMapDrawnGrownAndSavedByHandOpensAgainAndPlays) {
  ProgramFolder folder;
  qkCApplication app;
  MessageBoxRecorder boxes;
  TempDir dir;
  const std::string path = platform::storedPath(dir.file("hand.krm"));
  int plain = -1, capital = -1, weapon = -1;
  KRVMECMainWindow* m = nullptr;
  bool finished = false;
  runEditor(m, finished, [&](KRVMECMainWindow&) {
    KRVMECDocument& doc = m->document();
    runInLoop([&] {
      plain = landNamed(doc, "平地");
      capital = landNamed(doc, "首都");
      ASSERT_GE(plain, 0);
      ASSERT_GE(capital, 0);
      const auto& weapons = doc.tables().weapons;
      for (int w = 0; w < static_cast<int>(weapons.size()) && weapon < 0; ++w)
        if (weapons[w].isIncluded() && weapons[w].domain == KRVCDomainGround && weapons[w].unitClass != 39 &&
            doc.land(plain).moveCost[weapons[w].moveType] > 0)
          weapon = w;
      ASSERT_GE(weapon, 0);
      // The sides taking part are the map settings' business, driven elsewhere.
      doc.map().countries[0].control = 1;
      doc.map().countries[1].control = 2;
      choosePen(doc, plain, 0);
    });
    for (int row = 2; row <= 6; ++row) strokeRow(*m, row, 2, 9);
    runInLoop([&] {
      for (int row = 2; row <= 6; ++row)
        for (int col = 2; col <= 9; ++col) ASSERT_EQ(doc.hex(col, row).land, plain) << col << "," << row;
      EXPECT_EQ(doc.hex(10, 4).land, doc.getSeaLand());
      choosePen(doc, capital, 1);
      clickHex(*m, 3, 3);
    });
    runInLoop([&] {
      choosePen(doc, capital, 2);
      clickHex(*m, 8, 5);
    });
    // Troop mode from the edit menu's access key; the palette's choice is placed by clicks.
    runInLoop([] { withKey(VK_MENU, 'E'); });
    runInLoop([] { pressKey('B'); });
    runInLoop([&] {
      EXPECT_EQ(doc.getEditMode(), KRVMECEditTroop);
      doc.troopPaletteWeapon = weapon;
      doc.troopPaletteSide = 0;
      clickHex(*m, 4, 3);
    });
    runInLoop([&] {
      doc.troopPaletteSide = 1;
      clickHex(*m, 7, 5);
    });
    runInLoop([&] {
      ASSERT_EQ(doc.getTroopCount(1), 1);
      EXPECT_EQ(doc.troop(1, 0).m_inUse, 1);
      withKey(VK_CONTROL, 'Z');
    });
    runInLoop([&] {
      EXPECT_EQ(doc.troop(1, 0).m_inUse, 0) << "the undone placement";
      KRVMECTroopRef ref;
      EXPECT_FALSE(doc.getCellTroop(7, 5, doc.layerOf(weapon), ref));
      withKey(VK_CONTROL, 'Y');
    });
    runInLoop([&] {
      EXPECT_EQ(doc.troop(1, 0).m_inUse, 1) << "the redone placement";
      KRVMECTroopRef ref;
      ASSERT_TRUE(doc.getCellTroop(7, 5, doc.layerOf(weapon), ref));
      EXPECT_EQ(ref.side, 1);
      EXPECT_EQ(ref.slot, 0);
      withKey(VK_MENU, 'E');
    });
    // The map grows to 128 x 128 from its centre: everything moves by (32, 32).
    runInLoop([] { pressKey('Z'); });
    runInLoop([] { clickWindow(GetDlgItem(findDialog("ﾏｯﾌﾟｻｲｽﾞの変更"), 1003)); });
    runInLoop([] { clickDroppedItem(GetDlgItem(findDialog("ﾏｯﾌﾟｻｲｽﾞの変更"), 1003), 2); });
    runInLoop([] { clickWindow(GetDlgItem(findDialog("ﾏｯﾌﾟｻｲｽﾞの変更"), 1005)); });
    runInLoop([] { clickDroppedItem(GetDlgItem(findDialog("ﾏｯﾌﾟｻｲｽﾞの変更"), 1005), 2); });
    runInLoop([] { clickWindow(GetDlgItem(findDialog("ﾏｯﾌﾟｻｲｽﾞの変更"), 1007 + 4)); });
    runInLoop([] {
      EXPECT_TRUE(platform::backend::writeDesktopPng(std::string(KRV_BIN_DIR) + "/../tests/editing_input_resize.png"));
      clickWindow(GetDlgItem(findDialog("ﾏｯﾌﾟｻｲｽﾞの変更"), 1000));
    });
    runInLoop([&] {
      EXPECT_EQ(findDialog("ﾏｯﾌﾟｻｲｽﾞの変更"), nullptr);
      EXPECT_EQ(doc.getWidth(), 128);
      EXPECT_EQ(doc.getHeight(), 128);
      EXPECT_EQ(doc.hex(35, 35).land, capital);
      EXPECT_EQ(doc.hex(35, 35).owner, 1);
      EXPECT_EQ(doc.hex(40, 37).owner, 2);
      EXPECT_EQ(doc.hex(3, 3).land, doc.getSeaLand());
      EXPECT_EQ(doc.troop(0, 0).m_col, 36);
      EXPECT_EQ(doc.troop(1, 0).m_row, 37);
      EXPECT_EQ(doc.saved, 0);
      // The undo list named the old hexes: after the resize there is nothing to undo.
      withKey(VK_CONTROL, 'Z');
    });
    runInLoop([&] {
      EXPECT_EQ(doc.troop(1, 0).m_inUse, 1);
      EXPECT_EQ(doc.hex(39, 37).land, plain);
      withKey(VK_MENU, 'F');
    });
    runInLoop([] { pressKey('W'); });
    runInLoop([] { clickWindow(GetDlgItem(findDialog("ﾏｯﾌﾟﾌｧｲﾙとして保存"), kFileDialogNameEdit)); });
    runInLoop([&] { platform::ui::injectText(path); });
    runInLoop([] { pressKey(VK_RETURN); });
    runInLoop([&] {
      EXPECT_EQ(findDialog("ﾏｯﾌﾟﾌｧｲﾙとして保存"), nullptr);
      EXPECT_EQ(findDialog("マップチェック"), nullptr) << "the map check found something";
      ASSERT_TRUE(std::filesystem::exists(dir.file("hand.krm")));
      EXPECT_TRUE(doc.getFileName().ends_with("hand.krm")) << doc.getFileName();
      // A new map, then the saved one opened again from Ctrl+O.
      doc.saved = 1;
      withKey(VK_CONTROL, 'N');
    });
    runInLoop([&] {
      EXPECT_EQ(doc.getWidth(), 64);
      withKey(VK_CONTROL, 'O');
    });
    runInLoop([] { clickWindow(GetDlgItem(findDialog("ﾏｯﾌﾟを開く"), kFileDialogNameEdit)); });
    runInLoop([&] { platform::ui::injectText(path); });
    runInLoop([] { pressKey(VK_RETURN); });
    runInLoop([&] {
      EXPECT_EQ(findDialog("ﾏｯﾌﾟを開く"), nullptr);
      EXPECT_EQ(doc.getWidth(), 128);
      EXPECT_EQ(doc.hex(35, 35).land, capital);
      EXPECT_EQ(doc.saved, 0) << "an opened map file counts as unsaved work";
      KRVMECTroopRef ref;
      ASSERT_TRUE(doc.getCellTroop(39, 37, doc.layerOf(weapon), ref));
      EXPECT_EQ(ref.side, 1);
      EXPECT_TRUE(platform::backend::writeWindowPng(m->getHandle(), std::string(KRV_BIN_DIR) + "/../tests/editing_input_opened.png"));
      closeEditor(m, finished);
    });
  });
  // The test's program folder holds no palette picture, which start-up reports; nothing else may be.
  for (const auto& box : boxes.boxes())
    if (!box.caption.ends_with("pal.bmp")) ADD_FAILURE() << box.caption << ": " << box.text;

  KRVCSettingsStore settings;
  KRVCGame world(std::string(KRV_BIN_DIR), settings);
  ASSERT_TRUE(world.loadMapFile(dir.file("hand.krm").c_str())) << world.getLastFileError();
  EXPECT_EQ(world.getMapSize().width, 128);
  ASSERT_NE(world.findBuildingAt(35, 35), nullptr);
  EXPECT_EQ(world.findBuildingAt(35, 35)->m_owner, 1);
  EXPECT_EQ(world.getTroop(0, 0).m_col, 36);
  KRVCTroopRef ref;
  EXPECT_TRUE(world.getHexTroop(39, 37, world.getTables().getDomain(weapon), ref));
}

// A troop stored in a capital through the place tool's menu, by the keyboard; the map check dialog
// finds the map sound; the map goes out as an intermediate file and comes back with the troop
// still stored and the hex marked; Ctrl+Z after the opening has nothing to undo.
// In troop mode a right click on the sample map's BLUE capital, which holds a stored fighter and
// nothing on its layers, opens the selection menu with one row: the building, no wider than its
// name and the arrow of the submenu that lists what it holds.
TEST(EditingInput, TheTroopMenusBuildingRowIsAsWideAsItsNameAndShowsItsArrow) {
  ProgramFolder folder;
  qkCApplication app;
  MessageBoxRecorder boxes;
  const std::string sample = platform::storedPath(std::string(KRV_BIN_DIR) + "/map/sample.krm");
  KRVMECMainWindow* m = nullptr;
  bool finished = false;
  int rows = 0, width = 0, arrowPixels = 0;
  runEditor(m, finished, [&](KRVMECMainWindow&) {
    KRVMECDocument& doc = m->document();
    runInLoop([&] {
      ASSERT_TRUE(doc.openMap(sample.c_str()));
      m->announceNewMap(false);
      ASSERT_TRUE(doc.hasStoredTroopMark(3, 3));
      SendMessageA(m->getHandle(), WM_COMMAND, ID_MODE_TROOP, 0);
    });
    runInLoop([&] {
      const POINT p = hexPoint(*m, 3, 3);
      platform::ui::injectMouseMove(p.x, p.y);
      platform::ui::injectMouseButton(platform::ui::MouseButton::Right, true, p.x, p.y);
    });
    int polls = 0;
    runUntil([&] {
      RECT r;
      if (!platform::ui::trackedMenuItemRect(0, 0, &r)) return ++polls > 300;
      for (RECT more; platform::ui::trackedMenuItemRect(0, rows, &more);) ++rows;
      width = r.right - r.left;
      platform::gfx::Surface desktop(1, 1, platform::gfx::PixelFormat::Xrgb32);
      platform::backend::composeDesktop(desktop);
      // The arrow: pixels of the row's last 16 columns unlike the row's ground beside them.
      const std::uint32_t ground = desktop.getRgb(r.right - 16, r.top + 1);
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.right - 16; x < r.right; ++x) arrowPixels += desktop.getRgb(x, y) != ground;
      EXPECT_TRUE(platform::backend::writeDesktopPng(std::string(KRV_BIN_DIR) + "/../tests/editing_input_building_menu.png"));
      pressKey(VK_ESCAPE);
      return true;
    });
    runInLoop([&] {
      const POINT p = hexPoint(*m, 3, 3);
      platform::ui::injectMouseButton(platform::ui::MouseButton::Right, false, p.x, p.y);
    });
    runInLoop([&] { closeEditor(m, finished); });
  });
  EXPECT_EQ(rows, 1);
  EXPECT_GT(width, 40);
  EXPECT_LT(width, 100) << "a row for two characters";
  EXPECT_GT(arrowPixels, 4) << "no submenu arrow";
  for (const auto& box : boxes.boxes())
    if (!box.caption.ends_with("pal.bmp")) ADD_FAILURE() << box.caption << ": " << box.text;
}

TEST(EditingInput, ATroopStoredFromThePlaceMenuSurvivesTheIntermediateFile) {
  ProgramFolder folder;
  qkCApplication app;
  MessageBoxRecorder boxes;
  TempDir dir;
  const std::string path = platform::storedPath(dir.file("kept.krt"));
  int weapon = -1;
  std::string checkText;
  KRVMECMainWindow* m = nullptr;
  bool finished = false;
  runEditor(m, finished, [&](KRVMECMainWindow&) {
    KRVMECDocument& doc = m->document();
    runInLoop([&] {
      const int plain = landNamed(doc, "平地"), capital = landNamed(doc, "首都");
      ASSERT_GE(plain, 0);
      ASSERT_GE(capital, 0);
      const auto& weapons = doc.tables().weapons;
      for (int w = 0; w < static_cast<int>(weapons.size()) && weapon < 0; ++w)
        if (weapons[w].isIncluded() && weapons[w].domain == KRVCDomainGround && weapons[w].unitClass != 39 &&
            doc.land(plain).moveCost[weapons[w].moveType] > 0 &&
            weapons[w].getServiceGroup() == KRVCServiceGround)
          weapon = w;
      ASSERT_GE(weapon, 0);
      doc.map().rules.options[KRVCRuleStoring] = 1;
      paintTwoCapitals(doc, plain, capital);
      doc.clearHistory();
      ASSERT_TRUE(doc.canStoreInBuilding(3, 3, 0, weapon, true)) << "the capital takes the troop";
      withKey(VK_MENU, 'E');
    });
    runInLoop([] { pressKey('B'); });
    runInLoop([&] {
      doc.troopPaletteWeapon = weapon;
      doc.troopPaletteSide = 0;
      clickHex(*m, 3, 3);
    });
    runInLoop([] { pressKey(VK_DOWN); });
    runInLoop([] { pressKey(VK_DOWN); });
    // The building's row opens the rows of what it holds: its name, then ここに収納.
    runInLoop([] { pressKey(VK_RIGHT); });
    runInLoop([] { pressKey(VK_DOWN); });
    runInLoop([] {
      EXPECT_TRUE(platform::backend::writeDesktopPng(std::string(KRV_BIN_DIR) + "/../tests/editing_input_store_menu.png"));
      pressKey(VK_RETURN);
    });
    runInLoop([&] {
      ASSERT_EQ(doc.getTroopCount(0), 1);
      EXPECT_TRUE(doc.troop(0, 0).hasFlag(KRVCTroop::Stored));
      EXPECT_TRUE(doc.hasStoredTroopMark(3, 3));
      KRVMECTroopRef ref;
      EXPECT_FALSE(doc.getCellTroop(3, 3, doc.layerOf(weapon), ref)) << "a stored troop holds no layer";
      withKey(VK_CONTROL, 'Z');
    });
    runInLoop([&] {
      EXPECT_EQ(doc.troop(0, 0).m_inUse, 0);
      EXPECT_FALSE(doc.hasStoredTroopMark(3, 3));
      withKey(VK_CONTROL, 'Y');
    });
    runInLoop([&] {
      EXPECT_TRUE(doc.troop(0, 0).hasFlag(KRVCTroop::Stored));
      EXPECT_TRUE(doc.hasStoredTroopMark(3, 3));
      withKey(VK_MENU, 'E');
    });
    runInLoop([] { pressKey('H'); });
    runInLoop([&] {
      HWND d = findDialog("マップチェック");
      ASSERT_NE(d, nullptr);
      char text[1024] = {};
      GetWindowTextA(GetDlgItem(d, 1000), text, sizeof text);
      checkText = text;
      clickWindow(GetDlgItem(d, 1001));
    });
    runInLoop([] { withKey(VK_MENU, 'F'); });
    runInLoop([] { pressKey('A'); });
    runInLoop([] { clickWindow(GetDlgItem(findDialog("中間ﾌｧｲﾙで名前を付けて保存"), kFileDialogNameEdit)); });
    runInLoop([&] { platform::ui::injectText(path); });
    runInLoop([] { pressKey(VK_RETURN); });
    runInLoop([&] {
      EXPECT_EQ(doc.saved, 1);
      withKey(VK_CONTROL, 'N');
    });
    runInLoop([] { withKey(VK_CONTROL, 'O'); });
    runInLoop([] { clickWindow(GetDlgItem(findDialog("ﾏｯﾌﾟを開く"), kFileDialogNameEdit)); });
    runInLoop([&] { platform::ui::injectText(path); });
    runInLoop([] { pressKey(VK_RETURN); });
    runInLoop([&] {
      ASSERT_EQ(doc.getTroopCount(0), 1);
      EXPECT_TRUE(doc.troop(0, 0).hasFlag(KRVCTroop::Stored));
      EXPECT_EQ(doc.troop(0, 0).m_col, 3);
      EXPECT_TRUE(doc.hasStoredTroopMark(3, 3));
      EXPECT_EQ(doc.saved, 1);
      withKey(VK_CONTROL, 'Z');
    });
    runInLoop([&] {
      EXPECT_EQ(doc.troop(0, 0).m_inUse, 1) << "opening a map leaves nothing to undo";
      closeEditor(m, finished);
    });
  });
  EXPECT_EQ(checkText, "エラーは発見されませんでした。");
  for (const auto& box : boxes.boxes())
    if (!box.caption.ends_with("pal.bmp")) ADD_FAILURE() << box.caption << ": " << box.text;
}

// A troop embarked on a carrier from the place tool's menu, by the keyboard: one undo step takes
// the newcomer out of its slot and the carrier's cargo, redo puts both back, and the map check is
// content with the carried troop.
TEST(EditingInput, ATroopEmbarkedFromThePlaceMenuIsOneUndoStep) {
  ProgramFolder folder;
  qkCApplication app;
  MessageBoxRecorder boxes;
  int carrier = -1, rider = -1;
  std::vector<KRVMECMapCheckItem> items;
  KRVMECMainWindow* m = nullptr;
  bool finished = false;
  runEditor(m, finished, [&](KRVMECMainWindow&) {
    KRVMECDocument& doc = m->document();
    runInLoop([&] {
      const int plain = landNamed(doc, "平地"), capital = landNamed(doc, "首都");
      ASSERT_GE(plain, 0);
      ASSERT_GE(capital, 0);
      const auto& weapons = doc.tables().weapons;
      auto usable = [&](int w) {
        return weapons[w].isIncluded() && weapons[w].domain == KRVCDomainGround && weapons[w].unitClass != 39 &&
               doc.land(plain).moveCost[weapons[w].moveType] > 0;
      };
      for (int w = 0; w < static_cast<int>(weapons.size()) && carrier < 0; ++w) {
        if (!usable(w)) continue;
        KRVCTroop probe;
        probe.m_inUse = 1;
        probe.m_weapon = static_cast<std::uint16_t>(w);
        for (int o = 0; o < static_cast<int>(weapons.size()) && carrier < 0; ++o)
          if (o != w && usable(o) && doc.canCarryWeapon(probe, 0, o)) {
            carrier = w;
            rider = o;
          }
      }
      ASSERT_GE(carrier, 0);
      paintTwoCapitals(doc, plain, capital);
      ASSERT_EQ(doc.placeTroop(5, 4, 0, carrier, KRVMECPlaceOnMap), 0);
      withKey(VK_MENU, 'E');
    });
    runInLoop([] { pressKey('B'); });
    runInLoop([&] {
      doc.troopPaletteWeapon = rider;
      doc.troopPaletteSide = 0;
      clickHex(*m, 5, 4);
    });
    // The carrier's row opens its own row, then the row that embarks the palette's troop.
    runInLoop([] { pressKey(VK_DOWN); });
    runInLoop([] { pressKey(VK_RIGHT); });
    runInLoop([] { pressKey(VK_DOWN); });
    runInLoop([] {
      EXPECT_TRUE(platform::backend::writeDesktopPng(std::string(KRV_BIN_DIR) + "/../tests/editing_input_embark_menu.png"));
      pressKey(VK_RETURN);
    });
    runInLoop([&] {
      ASSERT_EQ(doc.getTroopCount(0), 2);
      const KRVCTroop& aboard = doc.troop(0, 1);
      EXPECT_EQ(aboard.m_weapon, rider);
      EXPECT_TRUE(aboard.hasFlag(KRVCTroop::Carried));
      EXPECT_EQ(aboard.m_carrier, 1);
      EXPECT_EQ(aboard.m_col, 5);
      EXPECT_TRUE(doc.troop(0, 0).hasFlag(KRVCTroop::Carrying));
      doc.checkMap(items);
      withKey(VK_CONTROL, 'Z');
    });
    runInLoop([&] {
      EXPECT_EQ(doc.troop(0, 1).m_inUse, 0);
      EXPECT_FALSE(doc.troop(0, 0).hasFlag(KRVCTroop::Carrying));
      for (std::uint16_t cargo : doc.troop(0, 0).m_cargo) EXPECT_EQ(cargo, 0);
      withKey(VK_CONTROL, 'Y');
    });
    runInLoop([&] {
      EXPECT_EQ(doc.troop(0, 1).m_carrier, 1);
      EXPECT_TRUE(doc.troop(0, 0).hasFlag(KRVCTroop::Carrying));
      closeEditor(m, finished);
    });
  });
  EXPECT_TRUE(items.empty()) << items.front().code;
  for (const auto& box : boxes.boxes())
    if (!box.caption.ends_with("pal.bmp")) ADD_FAILURE() << box.caption << ": " << box.text;
}

}  // namespace
