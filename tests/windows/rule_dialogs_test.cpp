/*
 * Drives the rule list dialog and the edit dialog it opens, then checks the dialog's result, the
 * tables in memory and the rule file. Each test queues its steps with script() before the blocking
 * create() call, and the steps run while a dialog is up. A step that opens the edit dialog stays
 * inside its own SendMessageA until that dialog closes, so the next step, which works the edit
 * dialog, runs in the middle of it. What the steps gather in local variables is mostly checked
 * after create() returns.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/backend/compositor.h"
#include "platform/controls/controls.h"
#include "platform/core/paint.h"
#include "platform/ui/window_manager.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"
#include "tests/windows/window_fixture.h"
#include "windows/rules/rule_list_dialog.h"
#include "windows/rules/rule_panel.h"

namespace {

using RuleDialogs = WindowTest;

void click(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id))); }

// A slot double-clicked: the notice its button sends.
void doubleClickSlot(HWND list, HWND button, int slot) {
  // The notice goes straight to the list as its parent would receive it, with no mouse input, so
  // the result doesn't depend on timing or cursor position.
  SendMessageA(list, WM_COMMAND, MAKEWPARAM(KRVCRuleListDialog::kSlot0 + slot, BN_DOUBLECLICKED), reinterpret_cast<LPARAM>(button));
}

TEST_F(RuleDialogs, EditedSetIsStampedAndWrittenToItsRuleFile) {
  MessageBoxRecorder boxes;
  const int slot = 2;  // rule set 5
  HWND list = nullptr;
  bool dependentsFollowed = false, refusedEmpty = false;
  KRVCRuleListDialog dialog(nullptr);
  script({
      [&] {
        list = GetActiveWindow();
        UpdateWindow(list);
        EXPECT_TRUE(platform::backend::writeWindowPng(list, picturePath("rule_list.png")));
        HWND button = GetDlgItem(list, KRVCRuleListDialog::kSlot0 + slot);
        doubleClickSlot(list, button, slot);
        click(list, KRVCRuleListDialog::kClose);
      },
      [&] {
        HWND edit = GetActiveWindow();
        // If the edit dialog had not opened, the active window would still be the list and the
        // name would go to the wrong window.
        ASSERT_NE(edit, list);
        UpdateWindow(edit);
        EXPECT_TRUE(platform::backend::writeWindowPng(edit, picturePath("rule_edit.png")));
        SetDlgItemTextA(edit, KRVC_RULE_NAME_BOX, "　 ");
        click(edit, KRVC_RULE_OK);
        // A name made only of blanks, one wide and one narrow, must leave the dialog open after
        // exactly one message. This is read now because the second OK closes the window.
        refusedEmpty = IsWindow(edit) && boxes.boxes().size() == 1;
        // Search is off in an unnamed set, so its dependent rows start disabled.
        dependentsFollowed = !IsWindowEnabled(GetDlgItem(edit, ruleSecondRadioId(35)));
        // The two trailing spaces must be gone from the name read back below.
        SetDlgItemTextA(edit, KRVC_RULE_NAME_BOX, "テスト  ");
        click(edit, KRVC_RULE_OK);
      },
  });
  dialog.create();
  EXPECT_EQ(dialog.getResult(), 1);
  EXPECT_EQ(dialog.selectedSlot(), slot);
  EXPECT_TRUE(refusedEmpty);
  ASSERT_FALSE(boxes.boxes().empty());
  EXPECT_EQ(boxes.boxes()[0].text, "ルール名を設定してください。");
  EXPECT_EQ(boxes.boxes()[0].caption, "注意");
  EXPECT_TRUE(dependentsFollowed);

  // A second copy is loaded from the folder, so these checks see what reached the disk and not the
  // tables in memory. Slots count from the first user set: slot 2 is set 2 + 3 = 5. Only the
  // lengths of date and time are checked, since their values depend on the clock.
  KRVCRuleSets reread;
  reread.loadRuleSets(tables->getFolder());
  const KRVCRuleSet& set = reread[slot + KRVC_BUILTIN_RULE_SETS];
  EXPECT_EQ(set.name, "テスト");
  EXPECT_EQ(set.date.size(), 10u);
  EXPECT_EQ(set.time.size(), 8u);
  EXPECT_EQ(set.values.get(3), 0);
  EXPECT_EQ(set.values.get(35), 0);
  EXPECT_EQ(set.values.setNumber, slot + KRVC_BUILTIN_RULE_SETS);
}

TEST_F(RuleDialogs, CancelledEditLeavesSetAndFileAlone) {
  const int slot = 0;
  const std::string before = tables->ruleSets[slot + 3].format();
  const std::string file = folder->file("class3.rul");
  // The file may be absent at the start. The cancelled edit must then not create it, and there is
  // no content to compare.
  const bool existed = std::filesystem::exists(file);
  const std::string fileBefore = existed ? TempDir::readFile(file) : std::string();
  KRVCRuleListDialog dialog(nullptr);
  script({
      [&] {
        HWND list = GetActiveWindow();
        // Selecting the slot and pressing the edit button is the other way in, besides the double
        // click.
        click(list, KRVCRuleListDialog::kSlot0 + slot);
        click(list, KRVCRuleListDialog::kEdit);
        SendMessageA(list, WM_CLOSE, 0, 0);
      },
      [&] {
        HWND edit = GetActiveWindow();
        SetDlgItemTextA(edit, KRVC_RULE_NAME_BOX, "捨てる");
        click(edit, KRVC_RULE_CANCEL);
      },
  });
  dialog.create();
  EXPECT_EQ(dialog.getResult(), 0);
  EXPECT_EQ(tables->ruleSets[slot + 3].format(), before);
  // The rule file is neither written nor made.
  EXPECT_EQ(std::filesystem::exists(file), existed);
  if (existed) { EXPECT_EQ(TempDir::readFile(file), fileBefore); }
}

// The slot just edited shows its new name once the edit dialog over the list has closed, not the
// list's background that the list paints where the edit dialog stood.
TEST_F(RuleDialogs, TheEditedSlotShowsItsNameWhenTheEditDialogCloses) {
  const int slot = 1;
  int inkBefore = -1, inkAfter = -1;
  // The light pixels of the text in the name column of the slot's row.
  auto nameInk = [](HWND list) {
    // slot is usable here without a capture only because it is a const int with a constant
    // initialiser.
    HWND button = GetDlgItem(list, KRVCRuleListDialog::kSlot0 + slot);
    HDC dc = GetDC(button);
    int ink = 0;
    for (int y = 4; y < 16; ++y)
      for (int x = 8; x < 80; ++x) {
        const COLORREF c = GetPixel(dc, x, y);
        // The three channels are summed before the comparison: white gives 765 and counts, pure
        // yellow gives 510 and doesn't.
        ink += GetRValue(c) + GetGValue(c) + GetBValue(c) > 600 ? 1 : 0;
      }
    ReleaseDC(button, dc);
    return ink;
  };
  KRVCRuleListDialog dialog(nullptr);
  script({
      [&] {
        HWND list = GetActiveWindow();
        UpdateWindow(list);
        // The slot button is a window of its own, so it is painted separately before its pixels
        // are read.
        UpdateWindow(GetDlgItem(list, KRVCRuleListDialog::kSlot0 + slot));
        inkBefore = nameInk(list);
        HWND button = GetDlgItem(list, KRVCRuleListDialog::kSlot0 + slot);
        doubleClickSlot(list, button, slot);
      },
      [&] {
        HWND edit = GetActiveWindow();
        SetDlgItemTextA(edit, KRVC_RULE_NAME_BOX, "新ルール");
        click(edit, KRVC_RULE_OK);
      },
      [&] {
        HWND list = GetActiveWindow();
        UpdateWindow(list);
        inkAfter = nameInk(list);
        EXPECT_TRUE(platform::backend::writeWindowPng(list, picturePath("rule_list_edited.png")));
        click(list, KRVCRuleListDialog::kClose);
      },
  });
  dialog.create();
  // "--------" before; the new name's four characters after.
  EXPECT_GT(inkBefore, 0);
  // Twice the ink is required, not just more: with 40 light pixels before, at least 81 are needed
  // after.
  EXPECT_GT(inkAfter, 2 * inkBefore) << inkBefore;
}

}  // namespace
