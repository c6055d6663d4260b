// The rule list, rule editor, rule information, production-type editor and weapon list driven as a
// player drives them: menus by their access keys, controls by presses and clicks of the mouse that
// go through the desktop's input.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/application.h"
#include "framework/control/skin/skin_button.h"
#include "platform/backend/compositor.h"
#include "platform/controls/controls.h"
#include "framework/base/ini_key.h"
#include "platform/core/paths.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/input.h"
#include "platform/ui/window_manager.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "tests/shell/panel/game_program.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/real_input.h"
#include "tests/support/step_runner.h"
#include "tests/support/temp_dir.h"
#include "windows/common/window_context.h"
#include "windows/products/product_edit_dialog.h"
#include "windows/products/product_list_dialog.h"
#include "windows/rules/rule_edit_dialog.h"
#include "windows/rules/rule_list_dialog.h"
#include "windows/rules/rule_panel.h"
#include "windows/rules/rule_setting_dialog.h"
#include "windows/conditions/condition_setting_dialog.h"
#include "windows/weapons/weapon_list_window.h"
#include "world/model/game.h"

namespace {

// Alt held with a letter: the menu bar opens the popup with that access key.
void altWith(char letter) {
  platform::ui::injectKey(VK_MENU, true);
  pressKey(letter);
  platform::ui::injectKey(VK_MENU, false);
}

POINT onScreen(HWND window, int x, int y) {
  POINT p{x, y};
  ClientToScreen(window, &p);
  return p;
}

// A click of the left button at a point of the window's client area.
void clickAt(HWND window, int x, int y) {
  const POINT p = onScreen(window, x, y);
  platform::ui::injectMouseMove(p.x, p.y);
  platform::ui::injectClick(platform::ui::MouseButton::Left, p.x, p.y);
}

// Two clicks at one point, quick enough to be a double click.
void doubleClickAt(HWND window, int x, int y) {
  clickAt(window, x, y);
  const POINT p = onScreen(window, x, y);
  platform::ui::injectClick(platform::ui::MouseButton::Left, p.x, p.y);
}

// The input's clock, moved on by the test: presses a second apart are never one double click.
std::atomic<DWORD> g_inputTime{1000};
DWORD inputTime() { return g_inputTime.load(); }
class InputClock {
 public:
  InputClock() { platform::ui::setInputTimeForTesting(&inputTime); }
  ~InputClock() { platform::ui::setInputTimeForTesting(nullptr); }
  void nextSecond() { g_inputTime += 1000; }
};

// The modal dialog of that class that has the focus of the program, or null.
template <class Dialog>
Dialog* activeDialog() {
  HWND active = GetActiveWindow();
  return active ? dynamic_cast<Dialog*>(qkCWindow::fromHandle(active)) : nullptr;
}

// A click in the middle of a control of the window.
void clickItem(HWND window, int id) { clickWindow(GetDlgItem(window, id)); }

bool enabled(HWND window, int id) { return IsWindowEnabled(GetDlgItem(window, id)) != FALSE; }
bool checked(HWND window, int id) { return SendDlgItemMessageA(window, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Files of the process's own data folder that a test writes (its program runs on that folder, so
// that tests side by side never read each other's rule sets or production types): their contents
// before it, put back afterwards for the next test of the same process.
class DataFilesGuard {
 public:
  explicit DataFilesGuard(std::vector<std::string> names) {
    for (std::string& name : names) {
      Saved saved{ownDataFolder() + "/" + name, false, {}};
      if (std::filesystem::exists(saved.path)) {
        saved.existed = true;
        std::ifstream in(saved.path, std::ios::binary);
        saved.bytes.assign(std::istreambuf_iterator<char>(in), {});
      }
      m_saved.push_back(std::move(saved));
    }
  }
  ~DataFilesGuard() {
    for (const Saved& saved : m_saved) {
      std::error_code ignored;
      // Removed first: a file of the folder may be a link to the build's, which stays untouched.
      std::filesystem::remove(saved.path, ignored);
      if (!saved.existed) continue;
      std::ofstream out(saved.path, std::ios::binary | std::ios::trunc);
      out.write(saved.bytes.data(), static_cast<std::streamsize>(saved.bytes.size()));
    }
  }

 private:
  struct Saved {
    std::string path;
    bool existed;
    std::string bytes;
  };
  std::vector<Saved> m_saved;
};

std::string today(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

}  // namespace

// A quick double click on a header is two presses of it, as two slower clicks are: the latched
// header's order turns round twice and stands as before; one more click turns it round. The filter
// picked from its dropped list keeps the weapons of that production type.
TEST(RealInputWindows, ADoubleClickOnAWeaponListHeaderIsTwoPresses) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  InputClock clock;
  std::vector<int> descending;
  int key = -1, filter = -1, filteredRows = -1;
  bool onlyTypeWeapons = false;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    startSampleGame(main);
    runInLoop([window] {
      if (window->isChildOpen(KRVCChildWeaponList)) SendMessageA(window->getHandle(), WM_COMMAND, ID_WEAPON_LIST, 0);
    });
    runInLoop([] { altWith('I'); });
    runInLoop([] { pressKey('W'); });
    runUntil([window] { return window->isChildOpen(KRVCChildWeaponList); });
    auto header = [window] { return GetDlgItem(window->getChild(KRVCChildWeaponList)->getHandle(), KRVCWeaponListWindow::kHeader0 + 1); };
    auto note = [&descending] { descending.push_back(getWindowContext().weaponList().descending); };
    runInLoop([header] { clickAt(header(), 20, 12); });
    runInLoop([&key, &clock, header, note] {
      note();
      key = getWindowContext().weaponList().key;
      clock.nextSecond();
      doubleClickAt(header(), 20, 12);
    });
    runInLoop([&clock, header, note] {
      note();
      clock.nextSecond();
      clickAt(header(), 20, 12);
    });
    runInLoop([&clock, window, note] {
      note();
      platform::backend::writeDesktopPng(testPicturePath("input_weapon_list_sorted.png"));
      clock.nextSecond();
      clickWindow(GetDlgItem(window->getChild(KRVCChildWeaponList)->getHandle(), KRVCWeaponListWindow::kFilter));
    });
    // The filter's second entry, the first production type: only its weapons are listed.
    runInLoop([&clock, window] {
      clock.nextSecond();
      clickDroppedItem(GetDlgItem(window->getChild(KRVCChildWeaponList)->getHandle(), KRVCWeaponListWindow::kFilter), 1);
    });
    runInLoop([&, window] {
      HWND list = window->getChild(KRVCChildWeaponList)->getHandle();
      filter = getWindowContext().weaponList().filter;
      const KRVCProductType* type = getWindowContext().filterType(filter);
      HWND rows = GetDlgItem(list, KRVCWeaponListWindow::kList);
      const int count = static_cast<int>(SendMessageA(rows, LB_GETCOUNT, 0, 0));
      filteredRows = count;
      onlyTypeWeapons = type != nullptr && count > 0;
      for (int i = 0; i < count && type; ++i)
        onlyTypeWeapons = onlyTypeWeapons && type->hasWeapon(static_cast<int>(SendMessageA(rows, LB_GETITEMDATA, i, 0)));
      platform::backend::writeDesktopPng(testPicturePath("input_weapon_list_filtered.png"));
    });
    closeGameProgram(main);
  });
  EXPECT_EQ(key, 1);
  EXPECT_EQ(descending, (std::vector<int>{0, 0, 1}));
  EXPECT_GT(filter, 0);
  EXPECT_GT(filteredRows, 0);
  EXPECT_TRUE(onlyTypeWeapons);
  for (const RecordedBox& box : boxes.boxes()) ADD_FAILURE() << box.text;
}

// The rule list from the file menu's access keys: a click selects a slot, a double click edits that
// slot; the editor refuses an empty name, its radios carry their dependent rows, and its OK stamps
// and writes the set; its cancel changes nothing.
TEST(RealInputWindows, RuleListSlotsAndTheRuleEditorByClicks) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  // Slot 5 shows user rule set 8.
  DataFilesGuard files({"class8.rul"});
  struct Seen {
    int selectedAfterClick = -1, selectedAfterDoubleClick = -1;
    bool editorOpened = false, editorStayedOnEmptyName = false;
    bool dependentsOffWithSearchOff = false, dependentsBackWithSearchOn = false;
    bool editButtonTaken = false;
    std::string nameInEditorAgain;
    bool cancelledKeepsName = false;
  } seen;
  KRVCRuleSet stored;
  bool fileWritten = false;
  std::vector<std::string> boxesSeen;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    runUntil(skipOpening(window));  // the file menu offers the rule list outside a game
    runInLoop([] { altWith('F'); });
    runInLoop([] { pressKey('R'); });
    runUntil([] { return activeDialog<KRVCRuleListDialog>() != nullptr; });
    runInLoop([] {
      platform::backend::writeDesktopPng(testPicturePath("input_rule_list.png"));
      clickItem(GetActiveWindow(), KRVCRuleListDialog::kSlot0 + 2);
    });
    runInLoop([&] {
      auto* list = activeDialog<KRVCRuleListDialog>();
      seen.selectedAfterClick = list ? list->selectedSlot() : -1;
      HWND slot = GetDlgItem(GetActiveWindow(), KRVCRuleListDialog::kSlot0 + 5);
      RECT r;
      GetClientRect(slot, &r);
      doubleClickAt(slot, r.right / 2, r.bottom / 2);
    });
    runUntil([] { return activeDialog<KRVCRuleEditDialog>() != nullptr; });
    runInLoop([&] {
      seen.editorOpened = true;
      platform::backend::writeDesktopPng(testPicturePath("input_rule_edit.png"));
      clickItem(GetActiveWindow(), KRVC_RULE_OK);  // no name yet
    });
    runInLoop([&] {
      HWND edit = GetActiveWindow();
      seen.editorStayedOnEmptyName = activeDialog<KRVCRuleEditDialog>() != nullptr;
      clickItem(edit, KRVC_RULE_NAME_BOX);
    });
    // The text goes where the focus is once the click has been taken.
    runInLoop([] { platform::ui::injectText("演習ルール"); });
    runInLoop([] { clickItem(GetActiveWindow(), ruleFirstRadioId(3)); });  // search off
    runInLoop([&] {
      HWND edit = GetActiveWindow();
      seen.dependentsOffWithSearchOff = true;
      for (int option : {35, 4, 10})
        seen.dependentsOffWithSearchOff = seen.dependentsOffWithSearchOff && !enabled(edit, ruleFirstRadioId(option)) &&
                                          !enabled(edit, ruleSecondRadioId(option)) && checked(edit, ruleFirstRadioId(option));
      clickItem(edit, ruleSecondRadioId(3));  // search on again
    });
    runInLoop([&] {
      HWND edit = GetActiveWindow();
      seen.dependentsBackWithSearchOn = true;
      for (int option : {35, 4, 10})
        seen.dependentsBackWithSearchOn = seen.dependentsBackWithSearchOn && enabled(edit, ruleFirstRadioId(option)) &&
                                          enabled(edit, ruleSecondRadioId(option));
      clickItem(edit, ruleFirstRadioId(36));  // "停止": the clock stands while orders are given
    });
    runInLoop([] { clickItem(GetActiveWindow(), KRVC_RULE_OK); });
    runUntil([] { return activeDialog<KRVCRuleListDialog>() != nullptr; });
    runInLoop([&] {
      auto* list = activeDialog<KRVCRuleListDialog>();
      seen.selectedAfterDoubleClick = list->selectedSlot();
      stored = getWindowContext().ruleSets()[8];
      fileWritten = std::filesystem::exists(ownDataFolder() + "/class8.rul");
      platform::backend::writeDesktopPng(testPicturePath("input_rule_list_edited.png"));
      clickItem(GetActiveWindow(), KRVCRuleListDialog::kEdit);
    });
    auto tries = std::make_shared<int>(0);
    runUntil([tries] { return activeDialog<KRVCRuleEditDialog>() != nullptr || ++*tries > 100; });
    runInLoop([&] {
      seen.editButtonTaken = activeDialog<KRVCRuleEditDialog>() != nullptr;
      // A lost click: the test goes on with the editor opened the other way.
      if (!seen.editButtonTaken) PostMessageA(GetActiveWindow(), WM_COMMAND, KRVCRuleListDialog::kEdit, 0);
    });
    runUntil([] { return activeDialog<KRVCRuleEditDialog>() != nullptr; });
    runInLoop([&] {
      HWND edit = GetActiveWindow();
      char text[64] = {};
      GetDlgItemTextA(edit, KRVC_RULE_NAME_BOX, text, sizeof text);
      seen.nameInEditorAgain = text;
      clickItem(edit, KRVC_RULE_NAME_BOX);
    });
    runInLoop([] { platform::ui::injectText("二"); });
    runInLoop([] { clickItem(GetActiveWindow(), ruleFirstRadioId(32)); });
    runInLoop([] { clickItem(GetActiveWindow(), KRVC_RULE_CANCEL); });
    runUntil([] { return activeDialog<KRVCRuleListDialog>() != nullptr; });
    runInLoop([&] {
      const KRVCRuleSet& after = getWindowContext().ruleSets()[8];
      seen.cancelledKeepsName = after.name == stored.name && after.time == stored.time &&
                                std::memcmp(&after.values, &stored.values, sizeof stored.values) == 0;
      clickItem(GetActiveWindow(), KRVCRuleListDialog::kClose);
    });
    runUntil([window] { return GetActiveWindow() == window->getHandle(); });
    closeGameProgram(main);
  }, true);
  EXPECT_EQ(seen.selectedAfterClick, 2);
  EXPECT_TRUE(seen.editorOpened);
  EXPECT_TRUE(seen.editorStayedOnEmptyName);
  EXPECT_TRUE(seen.dependentsOffWithSearchOff);
  EXPECT_TRUE(seen.dependentsBackWithSearchOn);
  EXPECT_EQ(seen.selectedAfterDoubleClick, 5);
  EXPECT_EQ(stored.name, "演習ルール");
  EXPECT_EQ(stored.date, today("%Y/%m/%d"));
  EXPECT_EQ(stored.time.size(), 8u);
  EXPECT_EQ(stored.values.get(36), 1);
  EXPECT_EQ(stored.values.get(3), 1);
  EXPECT_TRUE(fileWritten);
  EXPECT_TRUE(seen.editButtonTaken) << "the click after the double click that edited went nowhere";
  EXPECT_EQ(seen.nameInEditorAgain, "演習ルール");
  EXPECT_TRUE(seen.cancelledKeepsName);
  std::vector<std::string> texts;
  for (const RecordedBox& box : boxes.boxes()) texts.push_back(box.text);
  EXPECT_EQ(texts, std::vector<std::string>{"ルール名を設定してください。"});
}

// The rule information from the information menu's access keys shows the game's rule set by name,
// with every radio read-only; its OK button closes it.
TEST(RealInputWindows, RuleInformationShowsTheRulesInForceReadOnly) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  std::string shownName, setName;
  bool opened = false, anyRadioEnabled = true, valuesShown = true, closedByOk = false;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    runInLoop([window] {
      if (window->isChildOpen(KRVCChildRuleInfo)) SendMessageA(window->getHandle(), WM_COMMAND, ID_RULE_INFO, 0);
    });
    runInLoop([] { altWith('I'); });
    runInLoop([] { pressKey('R'); });
    runUntil([window] { return window->isChildOpen(KRVCChildRuleInfo); });
    runInLoop([&, window, game] {
      opened = true;
      HWND info = window->getChild(KRVCChildRuleInfo)->getHandle();
      char text[64] = {};
      GetDlgItemTextA(info, KRVC_RULE_NAME_BOX, text, sizeof text);
      shownName = text;
      const KRVCRuleValues& rules = game->getRuleValues();
      setName = rules.setNumber < KRVC_RULE_SET_COUNT ? getWindowContext().ruleSets()[rules.setNumber].name : "カスタム";
      anyRadioEnabled = false;
      for (int option = 0; option < KRVC_RULE_OPTION_COUNT; ++option) {
        if (!hasRuleOptionButtons(option)) continue;
        anyRadioEnabled = anyRadioEnabled || enabled(info, ruleFirstRadioId(option)) || enabled(info, ruleSecondRadioId(option));
        const bool first = checked(info, ruleFirstRadioId(option)), second = checked(info, ruleSecondRadioId(option));
        // Option 36's first radio stands for 1.
        valuesShown = valuesShown && first != second && (option == 36 ? first : second) == (rules.get(option) == 1);
      }
      platform::backend::writeDesktopPng(testPicturePath("input_rule_info.png"));
      clickItem(info, KRVC_RULE_OK);
    });
    runInLoop([&, window] { closedByOk = !window->isChildOpen(KRVCChildRuleInfo); });
    closeGameProgram(main);
  });
  EXPECT_TRUE(opened);
  EXPECT_FALSE(shownName.empty());
  EXPECT_EQ(shownName, setName);
  EXPECT_FALSE(anyRadioEnabled);
  EXPECT_TRUE(valuesShown);
  EXPECT_TRUE(closedByOk);
  for (const RecordedBox& box : boxes.boxes()) ADD_FAILURE() << box.text;
}

// The production-type list from the file menu's access keys in its edit mode: a double click on a
// slot opens the editor on that slot; in the editor the name is typed, weapons are moved by the add
// button and by a double click, a domain toggle pressed twice in a double click leaves the filter
// as it was, the price header pressed twice puts the dearest weapon first, and the save button
// stores the type; back in the list, its next click is taken.
TEST(RealInputWindows, ProductTypeEditorFromTheListByClicks) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  DataFilesGuard files({"productutype.dat"});
  InputClock clock;
  struct Seen {
    bool editorOpened = false, saveOffAtOpening = false, saveOnAfterTyping = false;
    std::size_t leftAtOpening = 0, leftAfterAdd = 0, leftAfterDoubleClick = 0;
    int filterAfterDoubleClick = -1, filterAfterOneClick = -1;
    bool groundHiddenWithFilterOff = false, summaryCountsHidden = false, togglesFollowFilter = false;
    bool dearestFirst = false;
    bool savedAndClean = false;
    bool closeButtonTaken = false;
  } seen;
  KRVCProductType stored{};
  bool fileWritten = false;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    runUntil(skipOpening(window));  // the file menu offers the production types outside a game
    runInLoop([] { altWith('F'); });
    runInLoop([] { pressKey('P'); });
    runInLoop([] { pressKey('E'); });
    runUntil([] { return activeDialog<KRVCProductListDialog>() != nullptr; });
    runInLoop([] {
      platform::backend::writeDesktopPng(testPicturePath("input_product_list.png"));
      HWND slot = GetDlgItem(GetActiveWindow(), KRVCProductListDialog::kSlot0 + 3);
      doubleClickAt(slot, 100, 10);
    });
    runUntil([] { return activeDialog<KRVCProductEditDialog>() != nullptr; });
    runInLoop([&] {
      HWND edit = GetActiveWindow();
      auto* editor = activeDialog<KRVCProductEditDialog>();
      seen.editorOpened = true;
      seen.saveOffAtOpening = !enabled(edit, KRVCProductEditDialog::kSave);
      seen.leftAtOpening = editor->listedWeapons(0).size();
      platform::backend::writeDesktopPng(testPicturePath("input_product_editor.png"));
      clock.nextSecond();
      clickItem(edit, KRVCProductEditDialog::kName);
    });
    runInLoop([] { platform::ui::injectText("試験型"); });
    runInLoop([&] {
      HWND edit = GetActiveWindow();
      seen.saveOnAfterTyping = enabled(edit, KRVCProductEditDialog::kSave);
      clock.nextSecond();
      clickAt(GetDlgItem(edit, KRVCProductEditDialog::kRightList), 150, 9);  // the first row
    });
    runInLoop([&] {
      clock.nextSecond();
      clickItem(GetActiveWindow(), KRVCProductEditDialog::kAdd);
    });
    runInLoop([&] {
      seen.leftAfterAdd = activeDialog<KRVCProductEditDialog>()->listedWeapons(0).size();
      clock.nextSecond();
      doubleClickAt(GetDlgItem(GetActiveWindow(), KRVCProductEditDialog::kRightList), 150, 9);
    });
    runInLoop([&] {
      seen.leftAfterDoubleClick = activeDialog<KRVCProductEditDialog>()->listedWeapons(0).size();
      clock.nextSecond();
      RECT r;
      GetClientRect(GetDlgItem(GetActiveWindow(), KRVCProductEditDialog::kDomain0 + 2), &r);
      doubleClickAt(GetDlgItem(GetActiveWindow(), KRVCProductEditDialog::kDomain0 + 2), r.right / 2, r.bottom / 2);
    });
    runInLoop([&] {
      seen.filterAfterDoubleClick = activeDialog<KRVCProductEditDialog>()->domainFilter();
      clock.nextSecond();
      clickItem(GetActiveWindow(), KRVCProductEditDialog::kDomain0 + 2);  // ground weapons hidden
    });
    runInLoop([&] {
      auto* editor = activeDialog<KRVCProductEditDialog>();
      seen.filterAfterOneClick = editor->domainFilter();
      const auto& weapons = getWindowContext().weapons();
      seen.groundHiddenWithFilterOff = true;
      for (int side : {0, 1})
        for (int w : editor->listedWeapons(side)) seen.groundHiddenWithFilterOff = seen.groundHiddenWithFilterOff && weapons[w].domain != 2;
      int counts[6], prices[6];
      editor->summarize(counts, prices);
      seen.summaryCountsHidden = counts[0] == 2;
      seen.togglesFollowFilter = true;
      for (int d = 0; d < 5; ++d) {
        auto* toggle = dynamic_cast<qkCSkinButton*>(qkCWindow::fromHandle(GetDlgItem(GetActiveWindow(), KRVCProductEditDialog::kDomain0 + d)));
        seen.togglesFollowFilter = seen.togglesFollowFilter && toggle && toggle->m_bLatched == (d == 2 ? 0 : 1);
      }
      platform::backend::writeDesktopPng(testPicturePath("input_product_editor_no_ground.png"));
      clock.nextSecond();
      clickItem(GetActiveWindow(), KRVCProductEditDialog::kDomain0 + 2);  // back on
    });
    for (int press = 0; press < 2; ++press)
      runInLoop([&] {
        clock.nextSecond();
        clickItem(GetActiveWindow(), KRVCProductEditDialog::kRightHeader0 + 2);  // price
      });
    runInLoop([&] {
      const auto& weapons = getWindowContext().weapons();
      const std::vector<int> right = activeDialog<KRVCProductEditDialog>()->listedWeapons(1);
      seen.dearestFirst = !right.empty();
      for (int w : right) seen.dearestFirst = seen.dearestFirst && weapons[right.front()].price >= weapons[w].price;
      platform::backend::writeDesktopPng(testPicturePath("input_product_editor_edited.png"));
      clock.nextSecond();
      clickItem(GetActiveWindow(), KRVCProductEditDialog::kSave);
    });
    runInLoop([&] {
      auto* editor = activeDialog<KRVCProductEditDialog>();
      seen.savedAndClean = !editor->isModified() && !enabled(GetActiveWindow(), KRVCProductEditDialog::kSave);
      stored = getWindowContext().products().getProductType(KRVC_USER_PRODUCT_ID_BASE + 3);
      fileWritten = std::filesystem::exists(ownDataFolder() + "/productutype.dat");
      clock.nextSecond();
      clickItem(GetActiveWindow(), KRVCProductEditDialog::kClose);
    });
    runUntil([] { return activeDialog<KRVCProductListDialog>() != nullptr; });
    runInLoop([&] {
      platform::backend::writeDesktopPng(testPicturePath("input_product_list_edited.png"));
      clock.nextSecond();
      clickItem(GetActiveWindow(), KRVCProductListDialog::kClose);
    });
    auto tries = std::make_shared<int>(0);
    runUntil([window, tries] { return GetActiveWindow() == window->getHandle() || ++*tries > 100; });
    runInLoop([&, window] {
      seen.closeButtonTaken = GetActiveWindow() == window->getHandle();
      // A lost click: the test goes on with the list closed the other way.
      if (!seen.closeButtonTaken) PostMessageA(GetActiveWindow(), WM_COMMAND, KRVCProductListDialog::kClose, 0);
    });
    runUntil([window] { return GetActiveWindow() == window->getHandle(); });
    closeGameProgram(main);
  }, true);
  EXPECT_TRUE(seen.editorOpened);
  EXPECT_TRUE(seen.saveOffAtOpening);
  EXPECT_TRUE(seen.saveOnAfterTyping);
  EXPECT_EQ(seen.leftAtOpening, 0u);
  EXPECT_EQ(seen.leftAfterAdd, 1u);
  EXPECT_EQ(seen.leftAfterDoubleClick, 2u);
  EXPECT_EQ(seen.filterAfterDoubleClick, 255) << "a double click on a domain toggle is two presses";
  EXPECT_EQ(seen.filterAfterOneClick, 255 & ~4);
  EXPECT_TRUE(seen.groundHiddenWithFilterOff);
  EXPECT_TRUE(seen.summaryCountsHidden);
  EXPECT_TRUE(seen.togglesFollowFilter);
  EXPECT_TRUE(seen.dearestFirst);
  EXPECT_TRUE(seen.savedAndClean);
  EXPECT_STREQ(stored.name, "試験型");
  int weaponsStored = 0;
  for (int w = 0; w < KRVC_MAX_WEAPONS; ++w) weaponsStored += stored.hasWeapon(w) ? 1 : 0;
  EXPECT_EQ(weaponsStored, 2);
  EXPECT_TRUE(fileWritten);
  EXPECT_TRUE(seen.closeButtonTaken) << "the click after the double click that opened the editor went nowhere";
  for (const RecordedBox& box : boxes.boxes()) ADD_FAILURE() << box.text;
}

// A production type written to a file through the file menu's export list and its save dialog, then
// read into another slot through the import list and its open dialog, which starts in the folder
// the export remembered: a file that is no production type is refused with the warning and leaves
// the slot as it was; the written file reads back as the same type.
TEST(RealInputWindows, ProductTypeFileWrittenAndReadThroughTheFileDialogs) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  DataFilesGuard files({"productutype.dat"});
  InputClock clock;
  TempDir temp;
  // A folder whose name has a double-byte character ending in the byte of a backslash. Host paths
  // are UTF-8 ("ソフト").
  const std::string folder = temp.file("\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88/");
  std::filesystem::create_directory(folder);
  TempDir::writeFile(folder + "bad.upd", "NOT A PRODUCT TYPE FILE");
  KRVCProductType type{};
  std::strcpy(type.name, "交換型");
  KRVCProductType kept{};
  std::strcpy(kept.name, "残す型");
  struct Seen {
    bool unnamedExportOff = false, namedExportOn = false;
    std::string saveTitle, openTitle, rememberedFolder, openFolder;
    bool badKept = false;
  } seen;
  KRVCProductType imported{};
  std::vector<std::string> texts;
  // Steps that open the production-type list of the file menu's popup by its access key.
  auto openList = [](char key) {
    runInLoop([] { altWith('F'); });
    runInLoop([] { pressKey('P'); });
    runInLoop([key] { pressKey(key); });
    runUntil([] { return activeDialog<KRVCProductListDialog>() != nullptr; });
  };
  // Steps that type a name into the open file dialog and press Enter.
  auto chooseFile = [&clock](const char* title, std::string* shownTitle, std::string* shownFolder, std::string name) {
    runUntil([title] { return findDialog(title) != nullptr; });
    runInLoop([&clock, title, shownTitle, shownFolder] {
      HWND dialog = findDialog(title);
      char text[300] = {};
      GetWindowTextA(dialog, text, sizeof text);
      *shownTitle = text;
      GetDlgItemTextA(dialog, kFileDialogFolderText, text, sizeof text);
      *shownFolder = text;
      clock.nextSecond();
      clickItem(dialog, kFileDialogNameEdit);
    });
    runInLoop([name] { platform::ui::injectText(name); });
    runInLoop([] { pressKey(VK_RETURN); });
  };
  std::string unusedFolder;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    runUntil(skipOpening(window));
    runInLoop([&] {
      const auto& weapons = getWindowContext().weapons();
      for (std::size_t w = 0; w < weapons.size(); ++w)
        if (isOfferedProductWeapon(weapons[w]) && w % 4 == 0) type.setWeapon(static_cast<int>(w), true);
      getWindowContext().products().setUserProductType(0, type);
      getWindowContext().products().setUserProductType(2, kept);
    });
    openList('W');
    runInLoop([&] {
      clock.nextSecond();
      clickItem(GetActiveWindow(), KRVCProductListDialog::kSlot0 + 1);
    });
    runInLoop([&] {
      seen.unnamedExportOff = !enabled(GetActiveWindow(), KRVCProductListDialog::kAction);
      clock.nextSecond();
      clickItem(GetActiveWindow(), KRVCProductListDialog::kSlot0);
    });
    runInLoop([&] {
      seen.namedExportOn = enabled(GetActiveWindow(), KRVCProductListDialog::kAction);
      clock.nextSecond();
      clickItem(GetActiveWindow(), KRVCProductListDialog::kAction);
    });
    // Typed as the dialog shows paths, with slashes, and without an extension: the dialog adds it.
    chooseFile("ユーザ定義生産タイプ書出", &seen.saveTitle, &unusedFolder, platform::storedPath(folder + "shared"));
    runUntil([] { return activeDialog<KRVCProductListDialog>() != nullptr; });
    runInLoop([&] {
      std::string remembered;
      qkCIniKey{"Environment", "UserProductPath"}.readString(remembered);
      seen.rememberedFolder = remembered;
      clock.nextSecond();
      clickItem(GetActiveWindow(), KRVCProductListDialog::kClose);
    });
    runUntil([window] { return GetActiveWindow() == window->getHandle(); });
    openList('R');
    runInLoop([&] {
      clock.nextSecond();
      clickItem(GetActiveWindow(), KRVCProductListDialog::kSlot0 + 2);
    });
    runInLoop([&] {
      clock.nextSecond();
      clickItem(GetActiveWindow(), KRVCProductListDialog::kAction);  // asks first: the slot has a type
    });
    chooseFile("ユーザ定義生産タイプ読込", &seen.openTitle, &seen.openFolder, "bad.upd");
    runUntil([] { return activeDialog<KRVCProductListDialog>() != nullptr; });
    runInLoop([&] {
      seen.badKept = std::memcmp(&getWindowContext().products().getProductType(KRVC_USER_PRODUCT_ID_BASE + 2), &kept, sizeof kept) == 0;
      clock.nextSecond();
      clickItem(GetActiveWindow(), KRVCProductListDialog::kAction);
    });
    chooseFile("ユーザ定義生産タイプ読込", &seen.openTitle, &unusedFolder, "shared.upd");
    runUntil([] { return activeDialog<KRVCProductListDialog>() != nullptr; });
    runInLoop([&] {
      imported = getWindowContext().products().getProductType(KRVC_USER_PRODUCT_ID_BASE + 2);
      platform::backend::writeDesktopPng(testPicturePath("input_product_imported.png"));
      clock.nextSecond();
      clickItem(GetActiveWindow(), KRVCProductListDialog::kClose);
    });
    runUntil([window] { return GetActiveWindow() == window->getHandle(); });
    closeGameProgram(main);
  }, true);
  EXPECT_TRUE(seen.unnamedExportOff);
  EXPECT_TRUE(seen.namedExportOn);
  EXPECT_EQ(seen.saveTitle, "ユーザ定義生産タイプ書出");
  EXPECT_EQ(seen.openTitle, "ユーザ定義生産タイプ読込");
  const std::string written = TempDir::readFile(folder + "shared.upd");
  ASSERT_EQ(written.size(), 16u + 4u + KRVC_PRODUCT_TYPE_SIZE);
  EXPECT_EQ(written.substr(0, 16), "KRVREALUSEPD0000");
  EXPECT_EQ(seen.rememberedFolder, platform::storedPath(folder));
  EXPECT_EQ(seen.openFolder, platform::shownPath(platform::storedPath(folder.substr(0, folder.size() - 1))));
  EXPECT_TRUE(seen.badKept);
  EXPECT_EQ(std::memcmp(&imported, &type, sizeof type), 0);
  for (const RecordedBox& box : boxes.boxes()) texts.push_back(box.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"既存の生産タイプに上書きしますか？", "選択されたファイルはユーザ定義生産タイプデータではありません。",
                                            "既存の生産タイプに上書きしますか？"}));
}

// The rule settings from the rule button of a new game's condition settings: the map's built-in set
// is shown locked; a built-in set with the stacking of the troops on the map is taken, one with the
// other stacking is refused with the notice; a user set opens its radios, whose dependent rows
// follow a click; OK puts the chosen rules into the game being set up.
TEST(RealInputWindows, RuleSettingsOfANewGameByClicks) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  InputClock clock;
  struct Seen {
    bool opened = false, builtInLocked = false, userSetOpen = false, dependentsOff = false;
    int setAfterFirstChoice = -1;
  } seen;
  KRVCRuleValues mapRules{}, chosen{};
  std::vector<std::string> expectedBoxes;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    runUntil(skipOpening(window));
    runInLoop([] { altWith('F'); });
    runInLoop([] { pressKey('N'); });
    runUntil([] { return GetDlgItem(GetActiveWindow(), kFileDialogNameEdit) != nullptr; });
    runInLoop([] { clickItem(GetActiveWindow(), kFileDialogNameEdit); });
    runInLoop([] { platform::ui::injectText("sample.krm"); });
    runInLoop([] { pressKey(VK_RETURN); });
    runUntil([] { return GetDlgItem(GetActiveWindow(), KRVC_COND_RULES) != nullptr; });
    runInLoop([&, game] {
      mapRules = game->getRuleValues();
      clock.nextSecond();
      clickItem(GetActiveWindow(), KRVC_COND_RULES);
    });
    runUntil([] { return activeDialog<KRVCRuleSettingDialog>() != nullptr; });
    runInLoop([&] {
      HWND dialog = GetActiveWindow();
      seen.opened = true;
      seen.builtInLocked = mapRules.setNumber <= 2 && enabled(dialog, KRVC_RULE_NAME_LIST);
      for (int option = 1; option < KRVC_RULE_OPTION_COUNT; ++option)
        if (hasRuleOptionButtons(option)) seen.builtInLocked = seen.builtInLocked && !enabled(dialog, ruleSecondRadioId(option));
      platform::backend::writeDesktopPng(testPicturePath("input_rule_settings.png"));
      clock.nextSecond();
      clickItem(dialog, KRVC_RULE_NAME_LIST);
    });
    // The other built-in set with the first other rules: refused when its stacking differs, since
    // the map's troops stand on it.
    const int other = mapRules.setNumber == 1 ? 2 : 1;
    runInLoop([&, other] {
      const KRVCRuleValues& set = getWindowContext().ruleSets()[other].values;
      if (set.get(KRVCGame::kRuleStacking) != mapRules.get(KRVCGame::kRuleStacking))
        expectedBoxes.push_back("部隊が配置されているために、スタックありなしの変更はできません。");
      clock.nextSecond();
      clickDroppedItem(GetDlgItem(GetActiveWindow(), KRVC_RULE_NAME_LIST), other);
    });
    runInLoop([&] {
      seen.setAfterFirstChoice = static_cast<int>(SendDlgItemMessageA(GetActiveWindow(), KRVC_RULE_NAME_LIST, CB_GETCURSEL, 0, 0));
      clock.nextSecond();
      clickItem(GetActiveWindow(), KRVC_RULE_NAME_LIST);
    });
    runInLoop([&] {
      // User set 3 takes over the map's stacking so that the troops allow it.
      KRVCRuleValues& user = getWindowContext().ruleSets()[3].values;
      user.options[KRVCGame::kRuleStacking] = mapRules.get(KRVCGame::kRuleStacking);
      user.options[6] = mapRules.get(6);
      clock.nextSecond();
      clickDroppedItem(GetDlgItem(GetActiveWindow(), KRVC_RULE_NAME_LIST), 3);
    });
    runInLoop([&] {
      HWND dialog = GetActiveWindow();
      seen.userSetOpen = enabled(dialog, ruleFirstRadioId(3)) && enabled(dialog, ruleFirstRadioId(32));
      clock.nextSecond();
      clickItem(dialog, ruleSecondRadioId(3));  // search on
    });
    runInLoop([&] {
      clock.nextSecond();
      clickItem(GetActiveWindow(), ruleFirstRadioId(3));  // search off
    });
    runInLoop([&] {
      HWND dialog = GetActiveWindow();
      seen.dependentsOff = true;
      for (int option : {35, 4, 10}) seen.dependentsOff = seen.dependentsOff && !enabled(dialog, ruleSecondRadioId(option));
      clock.nextSecond();
      clickItem(dialog, KRVC_RULE_OK);
    });
    runUntil([] { return GetDlgItem(GetActiveWindow(), KRVC_COND_RULES) != nullptr; });
    runInLoop([&, game] {
      chosen = game->getRuleValues();
      clock.nextSecond();
      clickItem(GetActiveWindow(), KRVC_COND_CANCEL);
    });
    runUntil([window] { return GetActiveWindow() == window->getHandle(); });
    closeGameProgram(main);
  });
  EXPECT_TRUE(seen.opened);
  EXPECT_TRUE(seen.builtInLocked);
  EXPECT_EQ(seen.setAfterFirstChoice, expectedBoxes.empty() ? (mapRules.setNumber == 1 ? 2 : 1) : mapRules.setNumber);
  EXPECT_TRUE(seen.userSetOpen);
  EXPECT_TRUE(seen.dependentsOff);
  EXPECT_EQ(chosen.setNumber, 3);
  EXPECT_EQ(chosen.get(3), 0);
  EXPECT_EQ(chosen.get(35), 0);
  std::vector<std::string> texts;
  for (const RecordedBox& box : boxes.boxes()) texts.push_back(box.text);
  EXPECT_EQ(texts, expectedBoxes);
}
