/*
 * Drives the product type list and its editor as a player would, then compares three places: the
 * types held in memory, the library file reread from disk and the summaries the list shows. Each
 * test hands steps to script() before calling create(), which runs the dialog until a step closes
 * it. A step that opens a second dialog waits inside its own message while the next step works on
 * that dialog. Results needed later are carried out of the steps through captured variables. The
 * message box recorder supplies the answer to each question, so its number and order of boxes are
 * part of what is checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "framework/base/ini_key.h"
#include "platform/backend/compositor.h"
#include "platform/controls/controls.h"
#include "platform/core/paint.h"
#include "platform/core/paths.h"
#include "platform/ui/window_manager.h"
#include "tests/support/message_box_recorder.h"
#include "tests/windows/window_fixture.h"
#include "windows/products/product_edit_dialog.h"
#include "windows/products/product_list_dialog.h"
#include "windows/products/user_product_files.h"

namespace {

// Gives each test an unnamed user slot to work in, so that no named type in the tables is
// overwritten.
class ProductDialogs : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (HasFatalFailure()) return;
    // Stops at the first slot without a name; a slot counts as free when its name begins with a
    // zero byte. If all are named, emptySlot stays -1 and the assertion below fails.
    for (int i = 0; i < KRVC_USER_PRODUCT_SLOTS && emptySlot < 0; ++i)
      if (userType(i).name[0] == '\0') emptySlot = i;
    ASSERT_GE(emptySlot, 0);
  }
  void TearDown() override {
    // The chooser set by a test outlives the fixture object, so it is taken out again before the
    // next test runs.
    setProductFileChooserForTesting(nullptr);
    WindowTest::TearDown();
  }
  // The type as held in memory. Slots count from 0 while product types are looked up by id, hence
  // the added base.
  const KRVCProductType& userType(int slot) const { return tables->products.getProductType(KRVC_USER_PRODUCT_ID_BASE + slot); }
  // The library file as stored on disk now.
  KRVCProductType storedType(int slot) const {
    // A fresh library is loaded on each call, so the answer comes from the file and not from
    // memory. It is returned by value because the library ends with this function.
    KRVCProductLibrary reread;
    reread.loadUserProductTypes(platform::storedPath(folder->file("productutype.dat")).c_str());
    return reread.user()[slot];
  }
  int emptySlot = -1;
};

// Builds the notice a control sends to its parent: id in the low word, notification code in the
// high word, the control's handle in lParam. It is sent, so the dialog has finished handling it on
// return.
void command(HWND dialog, int id, int code = BN_CLICKED) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// A slot double-clicked: the notice its button sends.
void doubleClickSlot(HWND dialog, int slot) { command(dialog, KRVCProductListDialog::kSlot0 + slot, BN_DOUBLECLICKED); }

bool enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

// LB_SETSEL changes the selection without notifying the parent, so the selection notice is sent by
// hand once all rows are marked.
void selectRows(HWND dialog, int listId, std::initializer_list<int> rows) {
  HWND list = GetDlgItem(dialog, listId);
  for (int row : rows) SendMessageA(list, LB_SETSEL, TRUE, row);
  command(dialog, listId, LBN_SELCHANGE);
}

TEST_F(ProductDialogs, EditedTypeIsSavedToTheLibraryFileAndSummarised) {
  MessageBoxRecorder boxes(IDYES);
  const int slot = emptySlot;
  std::vector<int> moved;
  bool saveOffAtOpen = false, spacesRefused = false, domainHidden = false, dearestFirst = false;
  int countsBeforeFilter[6] = {}, countsAfterFilter[6] = {};
  KRVCProductListDialog list(nullptr, KRVCProductListDialog::kEditMode);
  // Two steps for two dialogs: the first works on the list, the second on the editor that the
  // double click opens.
  script({
      [&] {
        HWND dialog = GetActiveWindow();
        EXPECT_FALSE(enabled(dialog, KRVCProductListDialog::kDelete));  // an unnamed slot offers no delete
        // Returns only when the editor has closed again, the second step having run meanwhile. The
        // slot is named by then, which is why delete is offered on the next line.
        doubleClickSlot(dialog, slot);
        EXPECT_TRUE(enabled(dialog, KRVCProductListDialog::kDelete));
        UpdateWindow(dialog);
        EXPECT_TRUE(platform::backend::writeWindowPng(dialog, picturePath("product_list.png")));
        command(dialog, KRVCProductListDialog::kClose);
      },
      [&] {
        HWND edit = GetActiveWindow();
        auto* editor = dynamic_cast<KRVCProductEditDialog*>(qkCWindow::fromHandle(edit));
        ASSERT_NE(editor, nullptr);
        // List 0 holds the weapons chosen for the type and list 1 those still on offer. A new type
        // has none chosen and nothing to save.
        saveOffAtOpen = !enabled(edit, KRVCProductEditDialog::kSave) && editor->listedWeapons(0).empty();
        // Price twice: descending, so the dearest weapon leads.
        command(edit, KRVCProductEditDialog::kRightHeader0 + 2);
        command(edit, KRVCProductEditDialog::kRightHeader0 + 2);
        // Taken before anything is moved: the row numbers selected below refer to this order, and
        // the list changes with the move.
        std::vector<int> right = editor->listedWeapons(1);
        ASSERT_GE(right.size(), 5u);
        dearestFirst = std::all_of(right.begin(), right.end(), [&](int w) { return tables->weapons[w].price <= tables->weapons[right[0]].price; });
        // A double click moves every selected weapon of its list.
        moved = {right[0], right[2], right[4]};
        selectRows(edit, KRVCProductEditDialog::kRightList, {0, 2, 4});
        command(edit, KRVCProductEditDialog::kRightList, LBN_DBLCLK);
        int prices[6];
        editor->summarize(countsBeforeFilter, prices);
        // Hiding the first moved weapon's domain hides it but leaves it counted.
        int domain = tables->weapons[moved[0]].domain;
        // The domain button switches that domain's rows off; the same command further down
        // switches them on again, so the picture shows the full lists.
        command(edit, KRVCProductEditDialog::kDomain0 + domain);
        std::vector<int> left = editor->listedWeapons(0);
        domainHidden = std::find(left.begin(), left.end(), moved[0]) == left.end();
        editor->summarize(countsAfterFilter, prices);
        command(edit, KRVCProductEditDialog::kDomain0 + domain);
        UpdateWindow(edit);
        EXPECT_TRUE(platform::backend::writeWindowPng(edit, picturePath("product_edit.png")));

        SetDlgItemTextA(edit, KRVCProductEditDialog::kName, " 　 ");
        command(edit, KRVCProductEditDialog::kSave);
        // A name of one half-width and one full-width space counts as no name: one box appears,
        // Save stays available and the slot is still unnamed.
        spacesRefused = boxes.boxes().size() == 1 && enabled(edit, KRVCProductEditDialog::kSave) && userType(slot).name[0] == '\0';
        SetDlgItemTextA(edit, KRVCProductEditDialog::kName, "機甲型  ");
        command(edit, KRVCProductEditDialog::kSave);
        // Save goes off once everything is stored, and for that reason the close below asks
        // nothing.
        EXPECT_FALSE(enabled(edit, KRVCProductEditDialog::kSave));
        command(edit, KRVCProductEditDialog::kClose);
      },
  });
  // Runs the whole script; the checks after it see the state once both dialogs have closed.
  list.create();
  EXPECT_TRUE(saveOffAtOpen);
  EXPECT_TRUE(dearestFirst);
  EXPECT_TRUE(domainHidden);
  // Entry 0 counts all three moved weapons.
  EXPECT_EQ(countsBeforeFilter[0], 3);
  EXPECT_EQ(std::vector<int>(countsAfterFilter, countsAfterFilter + 6), std::vector<int>(countsBeforeFilter, countsBeforeFilter + 6));
  EXPECT_TRUE(spacesRefused);
  ASSERT_FALSE(boxes.boxes().empty());
  EXPECT_EQ(boxes.boxes()[0].text, "生産タイプ名を入力してください。");
  EXPECT_EQ(boxes.boxes()[0].caption, "注意");
  EXPECT_EQ(boxes.boxes().size(), 1u);  // saved, so closing asked nothing

  KRVCProductType stored = storedType(slot);
  // The trailing spaces typed after the name are not stored.
  EXPECT_STREQ(stored.name, "機甲型");
  // Checked in both directions: the moved weapons are in the record and no other weapon is.
  for (std::size_t w = 0; w < tables->weapons.size(); ++w)
    EXPECT_EQ(stored.hasWeapon(static_cast<int>(w)), std::find(moved.begin(), moved.end(), static_cast<int>(w)) != moved.end()) << w;
  EXPECT_STREQ(list.summary(slot).name, "機甲型");
  EXPECT_EQ(list.summary(slot).counts[0], 3);
  int total = 0;
  // The summary shows ten times the sum of the prices: weapons priced 5, 3 and 2 would give 100.
  for (int w : moved) total += tables->weapons[w].price * 10;
  EXPECT_EQ(list.summary(slot).total, total);
}

// Saving writes the file at once, but the list takes over the new summary only when the editor is
// closed by its own button. WM_CLOSE skips that, so the file says "途中" while the summary still has
// no name.
TEST_F(ProductDialogs, EditorClosedByTheWindowLeavesTheSummaryAsItWas) {
  MessageBoxRecorder boxes(IDNO);
  const int slot = emptySlot;
  KRVCProductListDialog list(nullptr, KRVCProductListDialog::kEditMode);
  bool closeAsked = false;
  script({
      [&] {
        HWND dialog = GetActiveWindow();
        doubleClickSlot(dialog, slot);
        command(dialog, KRVCProductListDialog::kClose);
      },
      [&] {
        HWND edit = GetActiveWindow();
        SetDlgItemTextA(edit, KRVCProductEditDialog::kName, "途中");
        command(edit, KRVCProductEditDialog::kSave);
        SetDlgItemTextA(edit, KRVCProductEditDialog::kName, "途中2");
        command(edit, KRVCProductEditDialog::kClose);  // unsaved: asked, answered No, stays open
        // The box list is tested for being empty before its last entry is read.
        closeAsked = IsWindow(edit) && !boxes.boxes().empty() && boxes.boxes().back().caption == "確認";
        SendMessageA(edit, WM_CLOSE, 0, 0);
      },
  });
  list.create();
  EXPECT_TRUE(closeAsked);
  EXPECT_STREQ(storedType(slot).name, "途中");
  EXPECT_EQ(list.summary(slot).name[0], '\0');
}

// Global because the chooser is a plain function pointer and cannot carry a captured path.
std::string g_chosenPath;
// Stands in for the file dialog and reports a file as chosen. The first argument is ignored, so
// export and import get the same path; the copy is cut to the buffer's size and stays terminated.
bool chooseFixedPath(bool, char* path, int size) {
  std::snprintf(path, static_cast<std::size_t>(size), "%s", g_chosenPath.c_str());
  return true;
}

TEST_F(ProductDialogs, ExportedTypeImportsIntoAnotherSlotUnchanged) {
  MessageBoxRecorder boxes(IDYES);
  // The modulo wraps the target round to slot 0 when the empty slot is the last one.
  const int from = emptySlot, to = (emptySlot + 1) % KRVC_USER_PRODUCT_SLOTS;
  // Zeroed first, since the comparisons at the end cover every byte of the record, including those
  // after the name.
  KRVCProductType type{};
  std::strcpy(type.name, "交換用");
  // Takes offered weapons whose number is a multiple of three, which gives a scattered pattern
  // that a shifted or shortened record would not match.
  for (std::size_t w = 0; w < tables->weapons.size(); ++w)
    if (isOfferedProductWeapon(tables->weapons[w]) && w % 3 == 0) type.setWeapon(static_cast<int>(w), true);
  tables->products.setUserProductType(from, type);
  // A folder whose name has a double-byte character ending in the byte of a backslash: the export
  // remembers that folder, not a cut inside the character. Host paths are UTF-8 ("ソフト").
  const std::string soft = "\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88";
  const std::string shared = folder->file(soft + "/shared.upd");
  // The folder has to exist before the export writes into it.
  std::filesystem::create_directory(folder->file(soft));
  g_chosenPath = platform::storedPath(shared);
  setProductFileChooserForTesting(&chooseFixedPath);

  bool unnamedRefused = false;
  KRVCProductListDialog exporter(nullptr, KRVCProductListDialog::kExportMode);
  script({[&] {
    HWND dialog = GetActiveWindow();
    command(dialog, KRVCProductListDialog::kSlot0 + to);
    unnamedRefused = !enabled(dialog, KRVCProductListDialog::kAction) || userType(to).name[0] != '\0';
    // The file is looked for after this double click and before the one on the named slot; the
    // other way round its absence would prove nothing.
    doubleClickSlot(dialog, to);  // exports nothing
    unnamedRefused = unnamedRefused && !std::filesystem::exists(shared);
    doubleClickSlot(dialog, from);
    command(dialog, KRVCProductListDialog::kClose);
  }});
  exporter.create();
  EXPECT_TRUE(unnamedRefused);
  ASSERT_TRUE(std::filesystem::exists(shared));
  std::string remembered;
  qkCIniKey{"Environment", "UserProductPath"}.readString(remembered);
  EXPECT_EQ(remembered, platform::storedPath(folder->file(soft + "/")));
  // The import is measured by how many boxes are added to this number.
  std::size_t boxesAfterExport = boxes.boxes().size();

  KRVCProductListDialog importer(nullptr, KRVCProductListDialog::kImportMode);
  script({[&] {
    HWND dialog = GetActiveWindow();
    doubleClickSlot(dialog, to);  // unnamed: no question
    EXPECT_EQ(boxes.boxes().size(), boxesAfterExport);
    doubleClickSlot(dialog, to);  // named now: asked first
    EXPECT_EQ(boxes.boxes().size(), boxesAfterExport + 1);
    command(dialog, KRVCProductListDialog::kClose);
  }});
  importer.create();
  // Compared byte for byte twice, first in memory and then in the library file, so an import that
  // skipped saving would fail the second check.
  EXPECT_EQ(std::memcmp(&userType(to), &type, sizeof type), 0);
  KRVCProductType stored = storedType(to);
  EXPECT_EQ(std::memcmp(&stored, &type, sizeof type), 0);
  EXPECT_STREQ(importer.summary(to).name, "交換用");
}

TEST_F(ProductDialogs, ImportOfAForeignFileWarnsAndKeepsTheSlot) {
  MessageBoxRecorder boxes(IDYES);
  KRVCProductType kept{};
  // The slot is named on purpose: importing over a named type brings the overwrite question before
  // the file is read.
  std::strcpy(kept.name, "残す型");
  kept.setWeapon(0, true);
  tables->products.setUserProductType(emptySlot, kept);
  // Writes a number as four bytes, lowest first: 300 is 0x12C and becomes 2C 01 00 00. The braces
  // keep zero bytes that a C string would lose.
  auto le32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
  };
  // No product file, one without a record (what a missing built-in type exports) and one whose
  // record is larger than ours: each is refused with the warning, and the named slot keeps its type.
  const std::string files[] = {"NOTAPRODUCTFILE!", "KRVREALUSEPD0000" + le32(0),
                               "KRVREALUSEPD0000" + le32(300) + std::string(300, '\0')};
  std::filesystem::path bogus = folder->file("bogus.upd");
  g_chosenPath = platform::storedPath(bogus.string());
  setProductFileChooserForTesting(&chooseFixedPath);
  for (const std::string& bytes : files) {
    { FILE* f = std::fopen(bogus.string().c_str(), "wb"); std::fwrite(bytes.data(), 1, bytes.size(), f); std::fclose(f); }
    // The recorder keeps collecting through all three files, so each pass checks its own two boxes
    // against this count.
    const std::size_t before = boxes.boxes().size();
    KRVCProductListDialog importer(nullptr, KRVCProductListDialog::kImportMode);
    script({[&] {
      HWND dialog = GetActiveWindow();
      doubleClickSlot(dialog, emptySlot);
      command(dialog, KRVCProductListDialog::kClose);
    }});
    importer.create();
    const auto shown = boxes.boxes();
    ASSERT_EQ(shown.size(), before + 2) << bytes.size();  // the overwrite question, then the warning
    EXPECT_EQ(shown.back().text, "選択されたファイルはユーザ定義生産タイプデータではありません。");
    EXPECT_EQ(shown.back().caption, "警告");
    EXPECT_EQ(std::memcmp(&userType(emptySlot), &kept, sizeof kept), 0) << bytes.size();
    EXPECT_STREQ(importer.summary(emptySlot).name, "残す型");
  }
}

// A single click selects the slot, the delete button asks, and the recorder's Yes lets it go on.
// The type must then be empty both in memory and in the reread file.
TEST_F(ProductDialogs, DeleteClearsTheTypeAndItsStoredRecord) {
  MessageBoxRecorder boxes(IDYES);
  KRVCProductType type{};
  std::strcpy(type.name, "消す型");
  type.setWeapon(1, true);
  tables->products.setUserProductType(emptySlot, type);
  KRVCProductListDialog list(nullptr, KRVCProductListDialog::kEditMode);
  script({[&] {
    HWND dialog = GetActiveWindow();
    command(dialog, KRVCProductListDialog::kSlot0 + emptySlot);
    command(dialog, KRVCProductListDialog::kDelete);
    // The slot has lost its name, so there is nothing left to delete and the button goes off at
    // once.
    EXPECT_FALSE(enabled(dialog, KRVCProductListDialog::kDelete));
    command(dialog, KRVCProductListDialog::kClose);
  }});
  list.create();
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "生産タイプ[ 消す型 ]を削除しますか？");
  EXPECT_TRUE(userType(emptySlot).isEmpty());
  EXPECT_TRUE(storedType(emptySlot).isEmpty());
  EXPECT_EQ(list.summary(emptySlot).counts[0], 0);
}

}  // namespace
