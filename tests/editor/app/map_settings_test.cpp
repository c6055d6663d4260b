// The map settings dialog: its checks keep it open, OK writes the document, Cancel puts back the
// participation, alliances form groups that never take in every side, and the rule settings it
// leads to rearrange the hex layers of the document.
#include <gtest/gtest.h>

#include "editor/app/shared_windows.h"
#include "editor/dialogs/map_settings_dialog.h"
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/app/application.h"
#include "platform/backend/compositor.h"
#include "platform/controls/controls.h"
#include "platform/core/paint.h"
#include "platform/core/rect.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/input.h"
#include "tests/support/check_box_labels.h"
#include "tests/support/control_overlap.h"
#include "tests/support/real_input.h"
#include "tests/support/step_runner.h"
#include "tests/support/message_box_recorder.h"
#include "windows/common/window_templates.h"
#include "windows/rules/rule_panel.h"

namespace {

constexpr const char* kCaption = "マップ設定";

class MapSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCommonControls();
    document = new KRVMECDocument(KRV_BIN_DIR);
    app.setProgramObject(document);
    document->newMap();
    context = startSharedWindows(*document);
  }
  qkCApplication app;
  KRVMECDocument* document = nullptr;
  std::unique_ptr<KRVMECWindowContext> context;
};

HWND item(int id) { return GetDlgItem(findDialog(kCaption), id); }
void command(int id, int code = BN_CLICKED) {
  SendMessageA(findDialog(kCaption), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(item(id)));
}
void setText(int id, const char* text) { SetWindowTextA(item(id), text); }
void takePart(int side, int row) {
  SendMessageA(item(1081 + side), CB_SETCURSEL, static_cast<WPARAM>(row), 0);
  command(1081 + side, CBN_SELCHANGE);
}
bool checked(int row, int partner) { return SendMessageA(item(1137 + 8 * row + partner), BM_GETCHECK, 0, 0) == BST_CHECKED; }
void clickAlliance(int row, int partner) {
  SendMessageA(item(1137 + 8 * row + partner), BM_SETCHECK, checked(row, partner) ? BST_UNCHECKED : BST_CHECKED, 0);
  command(1137 + 8 * row + partner);
}

TEST_F(MapSettingsTest, LimitsAreCheckedAndOkWritesTheMapAndItsSides) {
  MessageBoxRecorder boxes;
  struct Case {
    const char* days;
    const char* troopLimit;  // of side 0, which takes part
    const char* message;     // the box shown, or empty when OK is taken
  } cases[] = {
      {"", "100", "日数制限に０が設定されています。"},
      {"0", "100", "日数制限に０が設定されています。"},
      {"30", "", "部隊数制限には1～999までを指定してください。"},
      {"30", "0", "部隊数制限には1～999までを指定してください。"},
      {"99", "999", ""},
  };
  std::vector<std::string> expected;
  KRVMECMapSettingsDialog dialog(nullptr);
  runInLoop([&] {
    setText(1001, "北の島");
    takePart(0, 1);
    takePart(1, 2);
    setText(1089, "青軍");
    setText(1105, "50000");
    setText(1113 + 1, "200");
    setText(1113 + 2, "0");  // a side that does not take part may keep 0
    SendMessageA(item(1003), CB_SETCURSEL, 3, 0);
    for (const Case& c : cases) {
      setText(1005, c.days);
      setText(1113, c.troopLimit);
      if (c.message[0]) expected.push_back(c.message);
      command(1201);
    }
  });
  dialog.create();
  std::vector<std::string> shown;
  for (const RecordedBox& box : boxes.boxes()) shown.push_back(box.text);
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(dialog.getResult(), 1);
  const KRVMECMapState& map = document->map();
  EXPECT_STREQ(map.info.m_name, "北の島");
  EXPECT_EQ(map.info.m_dayLimit, 99);
  EXPECT_EQ(map.info.m_difficulty, 3);
  EXPECT_EQ(map.countries[0].control, 1);
  EXPECT_EQ(map.countries[1].control, 2);
  EXPECT_EQ(map.countries[2].control, 0);
  EXPECT_STREQ(map.countries[0].name, "青軍");
  EXPECT_EQ(map.countries[0].money, 50000);
  EXPECT_EQ(map.countries[0].troopLimit, 999);
  EXPECT_EQ(map.countries[1].troopLimit, 200);
  EXPECT_FALSE(document->isAllied(0, 1));
}

TEST_F(MapSettingsTest, AlliancesFormGroupsThatNeverHoldEverySide) {
  bool twoSidesDisabled = false, threeSidesEnabled = false, droppedSideDisabled = false;
  std::vector<bool> afterFirst, afterSecond, afterDrop;
  KRVMECMapSettingsDialog dialog(nullptr);
  runInLoop([&] {
    takePart(0, 1);
    takePart(1, 2);
    twoSidesDisabled = !IsWindowEnabled(item(1137 + 1));
    takePart(2, 2);
    threeSidesEnabled = IsWindowEnabled(item(1137 + 1)) && !IsWindowEnabled(item(1137 + 0));
    clickAlliance(0, 1);
    afterFirst = {checked(0, 1), checked(1, 0), checked(0, 2), checked(2, 0)};
    clickAlliance(1, 2);  // would ally all three: side 0 leaves the group
    afterSecond = {checked(0, 1), checked(1, 0), checked(1, 2), checked(2, 1), checked(0, 0)};
    takePart(3, 1);
    clickAlliance(3, 2);  // 1, 2 and 3 allied; 0 alone
    takePart(2, 0);       // side 2 leaves: its boxes and the others' boxes for it are cleared
    afterDrop = {checked(2, 1), checked(1, 2), checked(3, 2), checked(1, 3)};
    droppedSideDisabled = !IsWindowEnabled(item(1089 + 2)) && !IsWindowEnabled(item(1097 + 2)) &&
                          !IsWindowEnabled(item(1105 + 2)) && !IsWindowEnabled(item(1113 + 2)) &&
                          !IsWindowEnabled(item(1121 + 2)) && !IsWindowEnabled(item(1203 + 2)) &&
                          !IsWindowEnabled(item(1129 + 2));
    if (const char* shot = std::getenv("KRV_SHOT_DIR")) platform::backend::writeWindowPng(findDialog(kCaption), std::string(shot) + "/map_settings.png");
    setText(1005, "30");
    for (int s : {0, 1, 3}) setText(1113 + s, "100");
    command(1201);
  });
  dialog.create();
  EXPECT_TRUE(twoSidesDisabled);
  EXPECT_TRUE(threeSidesEnabled);
  EXPECT_EQ(afterFirst, (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(afterSecond, (std::vector<bool>{false, false, true, true, true}));
  EXPECT_EQ(afterDrop, (std::vector<bool>{false, false, false, true}));
  EXPECT_TRUE(droppedSideDisabled);
  EXPECT_TRUE(document->isAllied(1, 3));
  EXPECT_TRUE(document->isAllied(3, 1));
  EXPECT_FALSE(document->isAllied(0, 1));
  EXPECT_EQ(document->map().countries[2].alliance, 0);
}

TEST_F(MapSettingsTest, CancelPutsBackTheParticipationAndDropsTheEdits) {
  document->map().countries[4].control = 1;
  const std::string name = document->map().info.m_name;
  for (UINT how : {UINT{1202}, UINT{WM_CLOSE}}) {
    KRVMECMapSettingsDialog dialog(nullptr);
    runInLoop([&] {
      takePart(4, 2);
      takePart(5, 1);
      setText(1001, "消える名前");
      if (how == WM_CLOSE) SendMessageA(findDialog(kCaption), WM_CLOSE, 0, 0);
      else command(static_cast<int>(how));
    });
    dialog.create();
    EXPECT_EQ(dialog.getResult(), 0);
    EXPECT_EQ(document->map().countries[4].control, 1);
    EXPECT_EQ(document->map().countries[5].control, 0);
    EXPECT_EQ(document->map().info.m_name, name);
  }
}

TEST_F(MapSettingsTest, ConfirmedRulesStayAfterCancelAndStackingOffCollapsesTheLayers) {
  MessageBoxRecorder boxes(IDYES);
  document->map().rules.options[KRVCRuleStacking] = 1;
  document->map().rules.setNumber = KRVC_RULE_SET_COUNT;  // a custom combination can be edited
  document->map().countries[0].control = 1;
  // A ground and an air troop on one hex.
  int ground = -1, air = -1;
  const auto& weapons = document->tables().weapons;
  for (int w = 0; w < static_cast<int>(weapons.size()); ++w) {
    if (!weapons[static_cast<std::size_t>(w)].isIncluded()) continue;
    if (weapons[static_cast<std::size_t>(w)].domain == 2 && ground < 0 && document->canPlaceWeapon(5, 5, w)) ground = w;
    if (weapons[static_cast<std::size_t>(w)].domain == 1 && air < 0 && document->canPlaceWeapon(5, 5, w)) air = w;
  }
  ASSERT_GE(ground, 0);
  ASSERT_GE(air, 0);
  const int lower = document->placeTroop(5, 5, 0, air, KRVMECPlaceOnMap);
  const int upper = document->placeTroop(5, 5, 0, ground, KRVMECPlaceOnMap);
  ASSERT_GE(lower, 0);
  ASSERT_GE(upper, 0);
  document->saved = 1;
  KRVMECMapSettingsDialog dialog(nullptr);
  runInLoop([&] { PostMessageA(findDialog(kCaption), WM_COMMAND, MAKEWPARAM(1211, BN_CLICKED), 0); });
  runInLoop([&] {
    HWND rules = GetActiveWindow();
    SendDlgItemMessageA(rules, ruleFirstRadioId(KRVCRuleStacking), BM_SETCHECK, BST_CHECKED, 0);
    SendDlgItemMessageA(rules, ruleSecondRadioId(KRVCRuleStacking), BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageA(rules, WM_COMMAND, MAKEWPARAM(KRVC_RULE_OK, BN_CLICKED), 0);
  });
  runInLoop([&] { command(1202); });
  dialog.create();
  EXPECT_EQ(dialog.getResult(), 0);
  EXPECT_EQ(document->map().rules.options[KRVCRuleStacking], 0);
  EXPECT_EQ(document->saved, 0);
  KRVMECTroopRef ref;
  ASSERT_TRUE(document->getCellTroop(5, 5, 0, ref));
  EXPECT_EQ(ref.slot, lower);
  EXPECT_EQ(document->troop(0, lower).m_inUse, 1);
  EXPECT_EQ(document->troop(0, upper).m_inUse, 0);
  for (int layer = 1; layer < kEditorLayers; ++layer) EXPECT_EQ(document->cell(5, 5).layerList[layer], 0);
}

}  // namespace

namespace {

// The side groups' frames lie over their controls: a click must reach the control under it.
TEST_F(MapSettingsTest, ClicksReachTheControlsInsideTheSideGroups) {
  bool dropped = false, nameFocused = false;
  KRVMECMapSettingsDialog dialog(nullptr);
  runInLoop([&] { clickWindow(item(1081 + 5)); });
  runInLoop([&] {
    dropped = SendMessageA(item(1081 + 5), CB_GETDROPPEDSTATE, 0, 0) != 0;
    pressKey(VK_ESCAPE);
  });
  runInLoop([&] {
    takePart(5, 1);  // its name field is enabled only while it takes part
    clickWindow(item(1089 + 5));
  });
  runInLoop([&] {
    nameFocused = GetFocus() == item(1089 + 5);
    command(1202);
  });
  dialog.create();
  EXPECT_TRUE(dropped);
  EXPECT_TRUE(nameFocused);
}

// A side's funds typed over the old amount, as on every desktop: Ctrl+A and the new number, or a
// double click on the number and the new one. "50000" typed after Ctrl+A in "30000" gave "50030000".
TEST_F(MapSettingsTest, FundsAreTypedOverAfterCtrlAOrADoubleClick) {
  document->map().countries[0].control = 1;
  document->map().countries[0].money = 30000;
  document->map().countries[1].control = 2;
  document->map().countries[1].money = 30000;
  auto type = [](const char* digits) {
    for (const char* p = digits; *p; ++p) pressKey(*p);
  };
  KRVMECMapSettingsDialog dialog(nullptr);
  runInLoop([&] { clickWindow(item(1105)); });
  runInLoop([&] {
    platform::ui::injectKey(VK_CONTROL, true);
    pressKey('A');
    platform::ui::injectKey(VK_CONTROL, false);
    type("50000");
  });
  runInLoop([&] {
    // Two clicks in a row on the second side's funds: a double click.
    clickWindow(item(1106));
    clickWindow(item(1106));
  });
  runInLoop([&] { type("70000"); });
  runInLoop([&] { command(1201); });
  dialog.create();
  EXPECT_EQ(dialog.getResult(), 1);
  EXPECT_EQ(document->map().countries[0].money, 50000);
  EXPECT_EQ(document->map().countries[1].money, 70000);
}

// A side whose user production type was renamed since the map was made is offered the map's own
// definition first, and OK keeps it; a type chosen with the mouse replaces the id and the map's copy.
TEST_F(MapSettingsTest, TheMapsOwnProductionTypeLeadsTheListAndOkKeepsIt) {
  KRVCProductType renamed = document->getProductType(0);
  std::strcpy(renamed.name, "新しい名");
  document->tables().products.setUserProductType(0, renamed);
  KRVCProductType stored = renamed;
  std::strcpy(stored.name, "古い名");
  for (int side : {0, 1}) {
    document->map().countries[side].control = 1;
    document->map().countries[side].productTypeId = KRVC_USER_PRODUCT_ID_BASE;
    document->setMapProductType(side, side == 0 ? stored : renamed);
  }
  LPARAM firstData = -1, sideOneData = -1, sideZeroRow = -1;
  char firstText[64] = {};
  KRVMECMapSettingsDialog dialog(nullptr);
  runInLoop([&] {
    firstData = SendMessageA(item(1097), CB_GETITEMDATA, 0, 0);
    SendMessageA(item(1097), CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(firstText));
    sideZeroRow = SendMessageA(item(1097), CB_GETCURSEL, 0, 0);
    sideOneData = SendMessageA(item(1098), CB_GETITEMDATA, static_cast<WPARAM>(SendMessageA(item(1098), CB_GETCURSEL, 0, 0)), 0);
    clickWindow(item(1098));
  });
  runInLoop([&] { clickDroppedItem(item(1098), 0); });  // the first built-in type
  runInLoop([&] { clickWindow(item(1201)); });
  dialog.create();
  EXPECT_EQ(firstData, 65535);
  EXPECT_STREQ(firstText, "古い名");
  EXPECT_EQ(sideZeroRow, 0);
  EXPECT_EQ(sideOneData, KRVC_USER_PRODUCT_ID_BASE);
  ASSERT_EQ(dialog.getResult(), 1);
  EXPECT_EQ(document->map().countries[0].productTypeId, KRVC_USER_PRODUCT_ID_BASE);
  EXPECT_STREQ(document->getMapProductType(0).name, "古い名");
  EXPECT_EQ(document->map().countries[1].productTypeId, 0);
  EXPECT_STREQ(document->getMapProductType(1).name, document->getProductType(0).name);
}

}  // namespace

namespace {

// Every alliance box shows its side's whole colour name beside the box, apart from the next box on
// its line and inside its side's frame, and no control of the dialog covers another.
TEST_F(MapSettingsTest, EveryAllianceNameIsReadWholeAndApart) {
  std::vector<std::string> faults, overlaps;
  KRVMECMapSettingsDialog dialog(nullptr);
  runInLoop([&] {
    HWND d = findDialog(kCaption);
    for (int row = 0; row < 8; ++row) {
      std::vector<int> ids;
      for (int partner = 0; partner < 8; ++partner) ids.push_back(1137 + 8 * row + partner);
      for (const std::string& fault : checkBoxLabelFaults(d, item(1009 + row), ids)) faults.push_back("side " + std::to_string(row) + ": " + fault);
    }
    overlaps = overlappingControls(d);
    UpdateWindow(d);
    EXPECT_TRUE(platform::backend::writeWindowPng(d, std::string(KRV_BIN_DIR) + "/../tests/editor_map_settings.png"));
    command(1202);
  });
  dialog.create();
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
  for (const std::string& overlap : overlaps) ADD_FAILURE() << overlap;
}

}  // namespace
