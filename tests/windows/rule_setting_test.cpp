/*
 * Checks the rule settings dialog and the rule info window against a small world with troops
 * placed by hand. The fixture finds one ground and one air weapon, and the tests put such troops
 * into the layers of a single hex, because troops on the map decide which rule changes are
 * refused, asked about or carried out. A scripted step works the dialog while create() blocks;
 * afterwards the tests read the chosen rules, the message boxes and the hex. The info window
 * doesn't block, so its test needs no script.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/controls/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window_manager.h"
#include "tests/support/counted_boxes.h"
#include "tests/support/message_box_recorder.h"
#include "tests/windows/world_window_fixture.h"
#include "windows/rules/rule_info_window.h"
#include "windows/rules/rule_panel.h"
#include "windows/rules/rule_setting_dialog.h"
#include "world/model/game.h"
#include "world/model/game_tables_view.h"

namespace {

// Option numbers index the values of a rule set. The stacking number also gives the ids of its two
// radios, the first meaning 0 (off) and the second 1 (on).
constexpr int kStacking = KRVCGame::kRuleStacking;
constexpr int kStorage = KRVCRuleStoring;

class RuleSetting : public WorldWindowTest {
 protected:
  void SetUp() override {
    WorldWindowTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so it has to be looked
    // for here before the world is used.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(game->setMapSize(10, 10));
    // The first included weapon of each kind is taken, domain 2 for ground and domain 0 for air,
    // and the search ends once both are found.
    for (std::size_t w = 0; w < tables->weapons.size() && (ground < 0 || air < 0); ++w) {
      if (!tables->weapons[w].isIncluded()) continue;
      if (tables->weapons[w].domain == 2 && ground < 0) ground = static_cast<int>(w);
      if (tables->weapons[w].domain == 0 && air < 0) air = static_cast<int>(w);
    }
    ASSERT_GE(ground, 0);
    ASSERT_GE(air, 0);
  }
  // The world writes its settings when it is deleted: before the test's program folder goes.
  // A troop of country 0 in the raw layer of hex (3, 4).
  int place(int weapon, int layer) {
    int index = game->allocateTroop(0);
    KRVCTroop& t = game->getTroop(0, index);
    t.m_weapon = static_cast<std::uint16_t>(weapon);
    t.m_col = 3;
    t.m_row = 4;
    KRVCHexOccupancy& hex = game->getOccupancy(3, 4);
    // The occupancy holds the country plus one, so that 0 can mean an empty layer, while the troop
    // index is stored as it is. The troop's own column and row must name the same hex.
    hex.m_troopList[layer] = 1;
    hex.m_troopIndex[layer] = static_cast<std::uint16_t>(index);
    return index;
  }
  KRVCRuleValues rulesWithSet(int number) const {
    KRVCRuleValues rules = tables->ruleSets[number].values;
    // The number is written into the copy so that it matches the table index it was taken from.
    rules.setNumber = static_cast<std::uint8_t>(number);
    return rules;
  }
  // A user set with this stacking value, or -1.
  int userSetWithStacking(int value) const {
    // The search starts after the three built-in sets, 0 to 2.
    for (int n = 3; n < KRVC_RULE_SET_COUNT; ++n)
      if (tables->ruleSets[n].values.get(kStacking) == value) return n;
    return -1;
  }

  int ground = -1, air = -1;
};

void click(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id))); }
bool checked(HWND dialog, int id) { return SendMessageA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
bool enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

void chooseListEntry(HWND dialog, int entry) {
  // CB_SETCURSEL sends no CBN_SELCHANGE by itself, so the notice a user's choice would cause is
  // sent by hand.
  SendDlgItemMessageA(dialog, KRVC_RULE_NAME_LIST, CB_SETCURSEL, entry, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(KRVC_RULE_NAME_LIST, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, KRVC_RULE_NAME_LIST)));
}

TEST_F(RuleSetting, StackingOffWithTroopsPlacedIsAskedThenCollapsesTheHex) {
  MessageBoxRecorder boxes(IDYES);
  // One past the last set number stands for a custom combination, and it is also that entry's
  // position in the name list.
  int custom = KRVC_RULE_SET_COUNT;
  KRVCRuleValues rules = rulesWithSet(0);
  rules.options[kStacking] = 1;
  rules.setNumber = static_cast<std::uint8_t>(custom);
  int lower = place(ground, 2);
  int upper = place(air, 4);
  // The dialog starts with stacking on, so only a set with stacking off makes the choice a change
  // to be refused.
  int otherSet = userSetWithStacking(0);
  ASSERT_GE(otherSet, 0);
  bool refusedShowsOld = false, lockedStacking = false;
  KRVCRuleSettingDialog dialog(nullptr, *game, rules, true);
  script({[&] {
    HWND d = GetActiveWindow();
    lockedStacking = !enabled(d, ruleFirstRadioId(kStacking));  // a troop stands on the map
    chooseListEntry(d, otherSet);
    refusedShowsOld = SendDlgItemMessageA(d, KRVC_RULE_NAME_LIST, CB_GETCURSEL, 0, 0) == custom;
    // The developer's form may still switch it through the radios.
    SendDlgItemMessageA(d, ruleFirstRadioId(kStacking), BM_SETCHECK, BST_CHECKED, 0);
    // BM_SETCHECK works on disabled radios too. Both are set because the message changes only the
    // button it is sent to.
    SendDlgItemMessageA(d, ruleSecondRadioId(kStacking), BM_SETCHECK, BST_UNCHECKED, 0);
    click(d, KRVC_RULE_OK);
  }});
  dialog.create();
  EXPECT_TRUE(lockedStacking);
  EXPECT_TRUE(refusedShowsOld);
  // The first box is the refusal of the listed set, the second the question asked on OK, which the
  // recorder answers with yes.
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[0].text, "部隊が配置されているために、スタックありなしの変更はできません。");
  EXPECT_EQ(boxes.boxes()[1].caption, "確認");
  EXPECT_EQ(dialog.getResult(), 1);
  EXPECT_EQ(dialog.m_rules.get(kStacking), 0);
  const KRVCHexOccupancy& hex = game->getOccupancy(3, 4);
  // The ground troop moves from layer 2 to layer 0, the only layer left in use, and the air troop
  // from layer 4 is released.
  EXPECT_EQ(hex.m_troopList[0], 1);
  EXPECT_EQ(hex.m_troopIndex[0], lower);
  for (int layer = 1; layer < KRVCHexOccupancy::kLayers; ++layer) EXPECT_EQ(hex.m_troopList[layer], 0);
  EXPECT_EQ(game->getTroop(0, lower).m_inUse, 1);
  EXPECT_EQ(game->getTroop(0, upper).m_inUse, 0);
}

// Each of the dialog's boxes, the two refusals of a set and the question before stacking is turned
// off, is counted as an open dialog while it is up, as every box of the game is.
TEST_F(RuleSetting, EachBoxIsCountedAsAnOpenDialogWhileItIsShown) {
  // The callback reads the counter at the moment each box is shown, since afterwards the count has
  // already gone back.
  CountedBoxes shown([&] { return openDialogs.load(); }, IDYES);
  int refused = -1;
  // A set lacking both storage and stacking is needed so that one choice from the list brings up
  // both refusals.
  for (int n = 0; n < KRVC_RULE_SET_COUNT && refused < 0; ++n)
    if (tables->ruleSets[n].values.get(kStorage) == 0 && tables->ruleSets[n].values.get(kStacking) == 0) refused = n;
  ASSERT_GE(refused, 0) << "no set without storage and stacking";
  KRVCRuleValues rules = rulesWithSet(0);
  rules.options[kStorage] = 1;
  rules.options[kStacking] = 1;
  rules.setNumber = KRVC_RULE_SET_COUNT;
  place(ground, 2);
  // The Stored flag on the air troop is what causes the storage refusal; the troops on the map
  // cause the stacking one.
  game->getTroop(0, place(air, 4)).m_flags |= KRVCTroop::Stored;
  int withTheDialogAlone = -1;
  KRVCRuleSettingDialog dialog(nullptr, *game, rules, true);
  script({[&] {
    HWND d = GetActiveWindow();
    // The starting count is measured rather than assumed, and each box must show exactly one more.
    withTheDialogAlone = openDialogs.load();
    chooseListEntry(d, refused);
    SendDlgItemMessageA(d, ruleFirstRadioId(kStacking), BM_SETCHECK, BST_CHECKED, 0);
    SendDlgItemMessageA(d, ruleSecondRadioId(kStacking), BM_SETCHECK, BST_UNCHECKED, 0);
    click(d, KRVC_RULE_OK);
  }});
  dialog.create();
  const std::vector<CountedBox> boxes = shown.boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, "収納部隊が配置されているために、収納なしに設定できません。");
  EXPECT_EQ(boxes[1].text, "部隊が配置されているために、スタックありなしの変更はできません。");
  for (const CountedBox& box : boxes) EXPECT_EQ(box.openDialogs, withTheDialogAlone + 1) << box.text;
  EXPECT_EQ(dialog.getResult(), 1);
  EXPECT_EQ(openDialogs.load(), withTheDialogAlone);  // each box gave its count back
}

TEST_F(RuleSetting, BuiltInSetsAreLockedAndStackingOnSpreadsTheLayers) {
  MessageBoxRecorder boxes(IDYES);
  const int userSet = 5;
  // The set is changed in memory so that choosing it turns stacking on, whatever the sample data
  // holds.
  tables->ruleSets[userSet].values.options[kStacking] = 1;
  KRVCRuleValues rules = rulesWithSet(0);
  rules.options[kStacking] = 0;
  bool builtInLocked = false, userEditable = false, stackingShownOn = false;
  KRVCRuleSettingDialog dialog(nullptr, *game, rules, true);
  script({[&] {
    HWND d = GetActiveWindow();
    // Option 12 serves as a sample: it is locked under built-in set 0 and opens up under user set
    // 5.
    builtInLocked = !enabled(d, ruleFirstRadioId(12)) && !enabled(d, ruleSecondRadioId(12));
    chooseListEntry(d, userSet);  // no troop placed yet: nothing refuses the change
    userEditable = enabled(d, ruleFirstRadioId(12));
    stackingShownOn = checked(d, ruleSecondRadioId(kStacking));
    // The troop is placed only after the set was chosen, as a troop already on the map would have
    // the stacking change refused.
    place(ground, 0);
    click(d, KRVC_RULE_OK);
  }});
  dialog.create();
  EXPECT_TRUE(builtInLocked);
  EXPECT_TRUE(userEditable);
  EXPECT_TRUE(stackingShownOn);
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_EQ(dialog.m_rules.setNumber, userSet);
  const KRVCHexOccupancy& hex = game->getOccupancy(3, 4);
  // Turning stacking on moves the ground troop from layer 0 to layer 2, and no question is asked.
  EXPECT_EQ(hex.m_troopList[0], 0);
  EXPECT_EQ(hex.m_troopList[2], 1);  // the ground layer
}

TEST_F(RuleSetting, InfoWindowNamesACustomCombinationAndEditsNothing) {
  KRVCRuleValues rules = rulesWithSet(0);
  // With 40 as its number the combination matches no named set, so the window shows the custom
  // name.
  rules.setNumber = 40;
  game->getRuleValues() = rules;
  KRVCRuleWindow window(nullptr, *game);
  ASSERT_TRUE(window.create());
  HWND w = window.getHandle();
  char name[32] = {};
  GetDlgItemTextA(w, KRVC_RULE_NAME_BOX, name, sizeof name);
  EXPECT_STREQ(name, "カスタム");
  EXPECT_FALSE(enabled(w, ruleFirstRadioId(3)));
  // The rules change under the open window, and refresh() must read them again from the game.
  game->getRuleValues().setNumber = 1;
  window.refresh();
  GetDlgItemTextA(w, KRVC_RULE_NAME_BOX, name, sizeof name);
  EXPECT_EQ(std::string(name), tables->ruleSets[1].name);
  window.destroy();
}

}  // namespace
