#include <gtest/gtest.h>

#include <cstring>

#include "editor/windows/map/troop_property_dialog.h"
#include "platform/ui/desktop.h"
#include "platform/ui/resources.h"
#include "tests/editor/document/document_fixture.h"
#include "tests/editor/windows/map/map_window_fixture.h"
#include "tests/support/step_runner.h"

namespace {

// Choosers for the menus the map window opens: the "ここに搭載" item of the placement tree, and the
// transform command of a troop's command menu.
UINT chooseEmbark(const MenuSnapshot& menu) {
  for (const MenuItemSnapshot& item : menu)
    for (const MenuItemSnapshot& sub : item.submenu)
      if (menuTargetCode(sub.data) == kMenuItemEmbark) return sub.id;
  return 0;
}

UINT chooseTransform(const MenuSnapshot& menu) { return menu.size() == 5 ? kCmdTroopTransform : 0; }

class MapMenus : public MapWindowTest {
 protected:
  void SetUp() override {
    MapWindowTest::SetUp();
    useSmallTables();
    choosePalette(Grass);
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 16; ++c) doc->paintTerrain(c, r);
    doc->clearHistory();
    doc->map().countries[0].control = 1;
    doc->map().countries[0].troopLimit = 50;
    makeWindow();
    doc->setEditMode(KRVMECEditTroop);
    doc->troopPaletteSide = 0;
  }
  int place(KRVCPoint c, int weapon) {
    doc->troopPaletteWeapon = weapon;
    doc->troopTool = KRVMECTroopPlace;
    click(c);
    KRVMECTroopRef ref;
    EXPECT_TRUE(doc->getCellTroop(c.x, c.y, doc->layerOf(weapon), ref));
    return ref.slot;
  }
};

// One troop that carries nothing: the command menu at once, with the pack and transform items grey
// when the weapon has neither.
TEST_F(MapMenus, RightClickOnOneTroopOpensTheCommandMenu) {
  place({4, 4}, Tank);
  rightClick({4, 4});
  ASSERT_EQ(map->menus.size(), 1u);
  const MenuSnapshot& m = map->menus[0];
  ASSERT_EQ(m.size(), 5u);
  const UINT ids[] = {kCmdTroopProperty, kCmdTroopInfo, kCmdTroopArms, kCmdTroopTransform, kCmdTroopDelete};
  const char* texts[] = {"プロパティ", "詳細", "武装交換", "変形", "削除"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(m[i].id, ids[i]);
    EXPECT_EQ(m[i].text, texts[i]);
  }
  EXPECT_TRUE(m[3].state & MFS_GRAYED) << "no transform target";
}

// A transport with two troops on board: the selection tree gives it a submenu that starts with the
// transport, a separator, then the cargo; choosing a cargo troop opens its command menu, and
// "削除" there dissolves it after the question.
TEST_F(MapMenus, SelectionTreeShowsCargoAndRunsTheChosenCommand) {
  const int truck = place({6, 6}, Truck);
  doc->troopPaletteWeapon = Tank;
  doc->troopTool = KRVMECTroopPlace;
  // Embark two tanks through the placement tree's "ここに搭載".
  for (int i = 0; i < 2; ++i) {
    map->chooser = chooseEmbark;
    click({6, 6});
  }
  const KRVCTroop& carrier = doc->troop(0, truck);
  ASSERT_NE(carrier.m_cargo[0], 0);
  ASSERT_NE(carrier.m_cargo[1], 0);
  const int firstCargo = carrier.m_cargo[0] - 1;

  map->menus.clear();
  map->chooser = [&](const MenuSnapshot& menu) -> UINT {
    if (menu.size() == 5) return kCmdTroopDelete;  // the command menu
    return menu[0].submenu[2].id;                  // the first cargo troop
  };
  boxes.setAnswer(IDYES);
  rightClick({6, 6});
  pump();
  ASSERT_EQ(map->menus.size(), 2u);
  const MenuItemSnapshot& transport = map->menus[0][0];
  ASSERT_EQ(transport.submenu.size(), 4u);
  EXPECT_EQ(transport.submenu[0].data, menuTarget(0, truck));
  EXPECT_TRUE(transport.submenu[1].isSeparator());
  EXPECT_EQ(transport.submenu[2].data, menuTarget(0, firstCargo));
  EXPECT_EQ(doc->troop(0, firstCargo).m_inUse, 0) << "the chosen cargo troop was dissolved";
  EXPECT_EQ(boxes.boxes().back().caption, "解散確認");
}

TEST_F(MapMenus, EmbarkAtTheTroopLimitAddsNothingAndTransformAsks) {
  const int truck = place({6, 6}, Truck);
  doc->map().countries[0].troopLimit = 1;
  doc->troopPaletteWeapon = Tank;
  map->chooser = chooseEmbark;
  click({6, 6});
  EXPECT_EQ(boxes.boxes().back().text, "選択陣営の配置部隊数が最大に達しています。");
  EXPECT_EQ(doc->troop(0, truck).m_cargo[0], 0);

  doc->tables().weapons[Truck].transformWeapon = Tank + 1;
  map->chooser = chooseTransform;
  boxes.setAnswer(IDYES);
  rightClick({6, 6});
  pump();
  EXPECT_EQ(boxes.boxes().back().text, "変形を行います。\nよろしいですか？");
  EXPECT_EQ(doc->troop(0, truck).m_weapon, Tank);
}

// Under stacking a transformed troop takes its new weapon's layer, undone as one step; a transform
// into a taken layer is refused and changes nothing.
TEST_F(MapMenus, TransformTakesTheNewLayerInOneUndoStepOrIsRefused) {
  doc->map().rules.options[KRVCRuleStacking] = 1;
  doc->tables().weapons[Truck].transformWeapon = Fighter + 1;
  const int truck = place({6, 6}, Truck);
  map->chooser = chooseTransform;
  boxes.setAnswer(IDYES);
  doc->saved = 1;
  rightClick({6, 6});
  pump();
  KRVMECTroopRef ref;
  EXPECT_EQ(doc->troop(0, truck).m_weapon, Fighter);
  EXPECT_FALSE(doc->getCellTroop(6, 6, KRVCDomainGround, ref));
  ASSERT_TRUE(doc->getCellTroop(6, 6, KRVCDomainHighAir, ref));
  EXPECT_EQ(ref.slot, truck);
  EXPECT_EQ(doc->saved, 0);
  doc->undo();
  EXPECT_EQ(doc->troop(0, truck).m_weapon, Truck);
  ASSERT_TRUE(doc->getCellTroop(6, 6, KRVCDomainGround, ref));
  EXPECT_EQ(ref.slot, truck);
  EXPECT_FALSE(doc->getCellTroop(6, 6, KRVCDomainHighAir, ref));

  const int fighter = doc->placeTroop(8, 8, 0, Fighter, KRVMECPlaceOnMap);
  const int other = doc->placeTroop(8, 8, 0, Truck, KRVMECPlaceOnMap);
  ASSERT_GE(other, 0);
  EXPECT_FALSE(doc->transformTroop(0, other));
  EXPECT_EQ(doc->troop(0, other).m_weapon, Truck);
  ASSERT_TRUE(doc->getCellTroop(8, 8, KRVCDomainHighAir, ref));
  EXPECT_EQ(ref.slot, fighter);
  ASSERT_TRUE(doc->getCellTroop(8, 8, KRVCDomainGround, ref));
  EXPECT_EQ(ref.slot, other);
}

// Moving a carrier moves its cargo; one undo puts back both.
TEST_F(MapMenus, OneUndoPutsBackAMovedCarrierAndItsCargo) {
  const int truck = place({6, 6}, Truck);
  doc->troopPaletteWeapon = Tank;
  map->chooser = chooseEmbark;
  click({6, 6});
  const int cargo = doc->troop(0, truck).m_cargo[0] - 1;
  ASSERT_GE(cargo, 0);
  doc->troopTool = KRVMECTroopMove;
  click({6, 6});
  click({9, 9});
  EXPECT_EQ(doc->troop(0, cargo).m_col, 9);
  EXPECT_EQ(doc->troop(0, cargo).m_row, 9);
  doc->undo();
  for (int slot : {truck, cargo}) {
    EXPECT_EQ(doc->troop(0, slot).m_col, 6) << slot;
    EXPECT_EQ(doc->troop(0, slot).m_row, 6) << slot;
  }
}

TEST_F(MapMenus, LabelMenuDeletesAfterTheQuestion) {
  doc->setLabel(3, 3, "橋", 0);
  doc->setEditMode(KRVMECEditLabel);
  map->chooser = [](const MenuSnapshot& menu) -> UINT { return menu[1].id; };
  boxes.setAnswer(IDYES);
  rightClick({3, 3});
  pump();
  ASSERT_EQ(map->menus.size(), 1u);
  EXPECT_EQ(map->menus[0][0].text, "プロパティ");
  EXPECT_EQ(doc->getCellLabel(3, 3), 0);
  EXPECT_EQ(boxes.boxes().back().caption, "削除確認");
  EXPECT_EQ(host.count("labelList"), 1);
}

// "プロパティ" of the command menu renames the troop: an all-space name is refused and the dialog
// stays; a trailing full-width space is dropped; one undo brings the old name back. The dialog
// dragged far off the screen stays within reach.
TEST_F(MapMenus, PropertiesRenameTheTroopAsOneUndoStep) {
  platform::ui::registerDialogTemplate(MAKEINTRESOURCEA(kTroopPropertyTemplate), troopPropertyDialogTemplate());
  const int tank = place({4, 4}, Tank);
  std::strcpy(doc->troop(0, tank).m_name, "first");
  doc->clearHistory();
  host.calls.clear();
  bool seen = false;
  runInLoop([&] {
    HWND d = findDialog("部隊ﾌﾟﾛﾊﾟﾃｨ");
    ASSERT_NE(d, nullptr);
    seen = true;
    char text[64] = {};
    GetDlgItemTextA(d, KRVMECTroopPropertyDialog::kWeaponName, text, sizeof text);
    EXPECT_STREQ(text, doc->tables().weapons[Tank].name);
    GetDlgItemTextA(d, KRVMECTroopPropertyDialog::kNameEdit, text, sizeof text);
    EXPECT_STREQ(text, "first");

    RECT dragged{5000, 5000, 5320, 5100};
    SendMessageA(d, WM_MOVING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&dragged));
    EXPECT_LT(dragged.top, GetSystemMetrics(SM_CYSCREEN)) << "dragged off the screen";
    EXPECT_LT(dragged.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(dragged.right - dragged.left, 320);

    SetDlgItemTextA(d, KRVMECTroopPropertyDialog::kNameEdit, "　　");
    SendMessageA(d, WM_COMMAND, KRVMECTroopPropertyDialog::kOk, 0);
    const std::vector<RecordedBox> shown = boxes.boxes();
    EXPECT_EQ(shown.size(), 1u);
    if (!shown.empty()) {
      EXPECT_EQ(shown[0].text, "部隊名を入力してください。");
      EXPECT_EQ(shown[0].caption, "注意");
    }
    EXPECT_TRUE(IsWindow(d)) << "the refused name leaves the dialog open";
    EXPECT_STREQ(doc->troop(0, tank).m_name, "first");

    SetDlgItemTextA(d, KRVMECTroopPropertyDialog::kNameEdit, "二号　");
    SendMessageA(d, WM_COMMAND, KRVMECTroopPropertyDialog::kOk, 0);
  });
  map->chooser = [](const MenuSnapshot& menu) -> UINT { return menu.size() == 5 ? kCmdTroopProperty : 0; };
  rightClick({4, 4});
  pump();
  ASSERT_TRUE(seen);
  EXPECT_STREQ(doc->troop(0, tank).m_name, "二号");
  EXPECT_EQ(host.count("troopList"), 1);
  EXPECT_EQ(host.count("toolCoords"), 1);
  doc->undo();
  EXPECT_STREQ(doc->troop(0, tank).m_name, "first");
}

}  // namespace
