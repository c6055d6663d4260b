// The layer's common file dialog, driven by keyboard and mouse like a person would.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/app/application.h"
#include "platform/backend/compositor.h"
#include "platform/controls/controls.h"
#include "platform/core/paint.h"
#include "platform/gfx/gdi.h"
#include "platform/core/paths.h"
#include "platform/ui/desktop.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/input.h"
#include "tests/support/real_input.h"
#include "tests/support/step_runner.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"

namespace {

// Drives the common open dialog over a small temporary folder and checks what it lists, returns
// and refuses. A test queues its steps with runInLoop before it calls GetOpenFileNameA, because
// that call returns only once the dialog closes; the steps act while it is open. They find the
// dialog by its title, so the title set in DialogRun and the one item searches for must stay
// equal. The last step has to close the dialog, or the call would not come back. Results are then
// read from the OPENFILENAMEA and its buffer. Pattern matching is tested directly, without a
// dialog.
constexpr const char* kFilter = "マップ(*.krm)\0*.krm\0テキスト(*.txt)\0*.txt\0";

// With names out of order and in mixed case, a list left unsorted or unfiltered fails the tests.
// The stored path loses its last character, the separator, because the tests append "\\"
// themselves.
struct Folder {
  TempDir dir;
  std::string stored;
  Folder() {
    for (const char* name : {"b.krm", "C.krm", "a.krm", "note.txt"}) TempDir::writeFile(dir.file(name), "x");
    std::filesystem::create_directories(dir.file("sub"));
    TempDir::writeFile(dir.file("sub/c.krm"), "x");
    stored = platform::storedPath(dir.path().substr(0, dir.path().size() - 1));
  }
};

// The structure points into this object's own buffer and at the caller's folder string. The folder
// must therefore outlive the dialog call, and a copied DialogRun would still point at the first
// one's buffer.
struct DialogRun {
  char file[MAX_PATH] = {};
  OPENFILENAMEA ofn;
  explicit DialogRun(const std::string& folder) {
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder.c_str();
    ofn.lpstrTitle = "開くテスト";
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
  }
  std::string name() const { return std::string(file + ofn.nFileOffset); }
};

HWND item(int id) { return GetDlgItem(findDialog("開くテスト"), id); }

// The item rectangle is relative to the list and the window rectangle to the screen, so their sum
// is a screen position. The extra 10 and 5 pixels land inside the row: a row top of 16 is clicked
// 21 below the list's top.
void clickListItem(int id, int index) {
  RECT itemRect, list;
  SendMessageA(item(id), LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&itemRect));
  GetWindowRect(item(id), &list);
  platform::ui::injectClick(platform::ui::MouseButton::Left, list.left + itemRect.left + 10, list.top + itemRect.top + 5);
}

TEST(FileDialog, KeyboardChoosesTheFirstFileOfTheFilterInNameOrder) {
  qkCApplication app;
  InitCommonControls();
  Folder folder;
  DialogRun run(folder.stored);
  std::vector<std::string> listed;
  runInLoop([&listed] {
    HWND files = item(kFileDialogFileList);
    for (LRESULT i = 0; i < SendMessageA(files, LB_GETCOUNT, 0, 0); ++i) {
      char name[MAX_PATH] = {};
      SendMessageA(files, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
      listed.push_back(name);
    }
    pressKey(VK_HOME);  // the file list has the focus: its first entry
    pressKey(VK_RETURN);
  });
  ASSERT_TRUE(GetOpenFileNameA(&run.ofn));
  // Plain byte order would put "C.krm" first, since 'C' (0x43) is below 'a' (0x61). The filter
  // keeps note.txt out.
  EXPECT_EQ(listed, (std::vector<std::string>{"a.krm", "b.krm", "C.krm"}));  // without regard to case
  EXPECT_EQ(run.name(), "a.krm");
  EXPECT_EQ(std::string(run.file, run.ofn.nFileOffset), folder.stored + "\\");
  EXPECT_EQ(run.ofn.nFilterIndex, 1u);
}

// Given no folder, the dialog starts in the program's folder: it returns it in the form of the paths
// it builds and shows it as every path is shown.
TEST(FileDialog, WithoutAFolderItStartsInTheProgramFolder) {
  qkCApplication app;
  InitCommonControls();
  DialogRun run("");
  // The constructor stored a pointer into a temporary string that is already gone, so it must be
  // replaced before the dialog opens.
  run.ofn.lpstrInitialDir = nullptr;
  std::string shown;
  runInLoop([&] {
    char text[MAX_PATH] = {};
    GetWindowTextA(item(kFileDialogFolderText), text, sizeof text);
    shown = text;
    SendMessageA(findDialog("開くテスト"), WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_FALSE(GetOpenFileNameA(&run.ofn));
  std::string program = platform::moduleFileName();
  program = program.substr(0, program.find_last_of("/\\"));
  EXPECT_EQ(shown, program);

  DialogRun chosen("");
  chosen.ofn.lpstrInitialDir = nullptr;
  // Without OFN_FILEMUSTEXIST the dialog accepts new.krm, which need not exist.
  chosen.ofn.Flags = 0;
  runInLoop([] {
    SetWindowTextA(item(kFileDialogNameEdit), "new.krm");
    clickWindow(item(IDOK));
  });
  ASSERT_TRUE(GetOpenFileNameA(&chosen.ofn));
  // The folder text was compared as it stood, but the returned path is expected with backslashes.
  std::replace(program.begin(), program.end(), '/', '\\');
  EXPECT_EQ(std::string(chosen.file), program + "\\new.krm");
}

TEST(FileDialog, MouseChangesTheTypeEntersAFolderAndPicksAFile) {
  qkCApplication app;
  InitCommonControls();
  Folder folder;
  DialogRun run(folder.stored);
  runInLoop([] {
    SendMessageA(item(kFileDialogTypeList), CB_SETCURSEL, 1, 0);
    // CB_SETCURSEL does not notify the parent, so the step sends CBN_SELCHANGE itself; otherwise
    // the file list would keep the old filter.
    SendMessageA(findDialog("開くテスト"), WM_COMMAND, MAKEWPARAM(kFileDialogTypeList, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(item(kFileDialogTypeList)));
    EXPECT_EQ(SendMessageA(item(kFileDialogFileList), LB_GETCOUNT, 0, 0), 1);  // note.txt only
    clickListItem(kFileDialogFileList, 0);
    clickWindow(item(IDOK));
  });
  ASSERT_TRUE(GetOpenFileNameA(&run.ofn));
  EXPECT_EQ(run.name(), "note.txt");
  // The combo box counts from 0 and nFilterIndex from 1, so entry 1 comes back as 2.
  EXPECT_EQ(run.ofn.nFilterIndex, 2u);

  DialogRun nested(folder.stored);
  runInLoop([] {
    // The folder list holds ".." and "sub": a double click on "sub" goes in.
    clickListItem(kFileDialogFolderList, 1);
    clickListItem(kFileDialogFolderList, 1);  // a double click goes in
  });
  runInLoop([] {
    clickListItem(kFileDialogFileList, 0);
    clickWindow(item(IDOK));
  });
  ASSERT_TRUE(GetOpenFileNameA(&nested.ofn));
  EXPECT_EQ(std::string(nested.file), folder.stored + "\\sub\\c.krm");
}

TEST(FileDialog, AMissingFileIsRefusedAndCancelReturnsFalse) {
  qkCApplication app;
  InitCommonControls();
  MessageBoxRecorder boxes;
  Folder folder;
  DialogRun run(folder.stored);
  runInLoop([] {
    SetWindowTextA(item(kFileDialogNameEdit), "missing.krm");
    clickWindow(item(IDOK));
    EXPECT_NE(findDialog("開くテスト"), nullptr);  // still open
    clickWindow(item(IDCANCEL));
  });
  EXPECT_FALSE(GetOpenFileNameA(&run.ofn));
  // Exactly one box: the refusal reports the missing file, and cancelling adds no second one.
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_NE(boxes.boxes()[0].text.find("ファイルが見つかりません。"), std::string::npos);
  EXPECT_EQ(boxes.boxes()[0].caption, "開くテスト");
}

// The width a text takes in a control's font.
int textWidth(HWND control, const std::string& text) {
  HDC dc = GetDC(control);
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
  // A control without a font of its own returns null here; the text is then measured in the DC's
  // default font and there is nothing to restore.
  HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  if (previous) SelectObject(dc, previous);
  ReleaseDC(control, dc);
  return size.cx;
}

// A type name longer than the box is read whole in the dropped list, which is wider than the box.
TEST(FileDialog, TheDroppedTypeListShowsLongNamesWhole) {
  qkCApplication app;
  InitCommonControls();
  Folder folder;
  DialogRun run(folder.stored);
  const std::string longName = "ﾘｱﾙﾀｲﾑ版蒼嵐記ｳﾞｪﾙﾐﾅﾈｯﾄﾜｰｸ保存ﾃﾞｰﾀ・中間ﾃﾞｰﾀ・旧形式ﾏｯﾌﾟ(*.krm;*.krt)";
  // The separators are added as counted strings because a "\0" literal would append nothing. Two
  // nulls end the list, and the string must live until the dialog closes.
  const std::string filter = "マップ(*.krm)" + std::string(1, '\0') + "*.krm" + std::string(1, '\0') + longName +
                             std::string(1, '\0') + "*.krm;*.krt" + std::string(2, '\0');
  run.ofn.lpstrFilter = filter.c_str();
  int boxWidth = 0, listWidth = 0, needed = 0;
  bool dropped = false;
  runInLoop([&] {
    HWND types = item(kFileDialogTypeList);
    RECT box;
    GetWindowRect(types, &box);
    boxWidth = box.right - box.left;
    needed = textWidth(types, longName);
    clickWindow(types);
  });
  // The list is measured in a step after the click that drops it, and closed again before the last
  // step clicks Cancel.
  runInLoop([&] {
    HWND types = item(kFileDialogTypeList);
    dropped = SendMessageA(types, CB_GETDROPPEDSTATE, 0, 0) != 0;
    RECT list{};
    SendMessageA(types, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&list));
    listWidth = list.right - list.left;
    UpdateWindow(findDialog("開くテスト"));
    EXPECT_TRUE(platform::backend::writeDesktopPng(std::string(KRV_BIN_DIR) + "/../tests/file_dialog_type_list.png"));
    SendMessageA(types, CB_SHOWDROPDOWN, FALSE, 0);
  });
  runInLoop([] { clickWindow(item(IDCANCEL)); });
  EXPECT_FALSE(GetOpenFileNameA(&run.ofn));
  EXPECT_TRUE(dropped);
  EXPECT_GT(needed, boxWidth) << "the name must not fit the box for this test";
  // The scroll bar takes its width from the rows: a 400 pixel name beside a 16 pixel bar needs a
  // list of at least 416.
  EXPECT_GE(listWidth, needed + GetSystemMetrics(SM_CXVSCROLL));
}

TEST(FileDialog, PatternsMatchWithoutCase) {
  struct Case {
    const char* name;
    const char* patterns;
    // "x.jpeg" fails the first pattern and passes the second, "*.*" also takes a name without a
    // dot, and "?" does not stretch over the two letters of "ab".
    bool matches;
  } cases[] = {{"A.KRM", "*.krm", true}, {"a.krt", "*.krm", false}, {"x.jpeg", "*.jpg;*.jpeg", true},
               {"map", "*.*", true},     {"ab.krm", "?.krm", false}};
  for (const Case& c : cases) EXPECT_EQ(platform::ui::fileNameMatches(c.name, c.patterns), c.matches) << c.name;
}

}  // namespace
