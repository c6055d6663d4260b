// The editor's menus, accelerators and dialogs driven by real input: key presses and clicks go
// through the desktop's input and the program's own loop, as a map maker's do.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/app/application.h"
#include "editor/app/main_window.h"
#include "editor/app/resources.h"
#include "editor/windows/map/map_display.h"
#include "editor/windows/map/map_window.h"
#include "framework/app/application.h"
#include "framework/base/ini_key.h"
#include "platform/backend/clipboard.h"
#include "platform/backend/compositor.h"
#include "platform/controls/controls.h"
#include "platform/core/paths.h"
#include "platform/core/window.h"
#include "platform/gfx/ddraw.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/desktop.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/input.h"
#include "tests/editor/app/editor_run.h"
#include "tests/editor/app/editor_steps.h"
#include "tests/editor/app/program_folder.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/plain_clipboard_bitmap.h"
#include "tests/support/real_input.h"
#include "tests/support/step_runner.h"
#include "tests/support/temp_dir.h"

namespace {

// Alt held with a letter: the menu bar opens the popup with that access key.
void altWith(char letter) {
  platform::ui::injectKey(VK_MENU, true);
  pressKey(letter);
  platform::ui::injectKey(VK_MENU, false);
}

// Control held with a letter: an accelerator.
void ctrlWith(char letter) {
  platform::ui::injectKey(VK_CONTROL, true);
  pressKey(letter);
  platform::ui::injectKey(VK_CONTROL, false);
}

// A pen click on a hex of the map window, which shows the map's top left corner.
void clickHex(KRVMECMainWindow& main, int col, int row) {
  KRVMECMapWindow* map = main.getMapWindow();
  const KRVCPoint topLeft = map->geometry().hexToPixel(col, row);
  POINT p{topLeft.x + map->hexSize() / 2, topLeft.y + map->hexSize() / 2};
  ClientToScreen(map->getHandle(), &p);
  platform::ui::injectClick(platform::ui::MouseButton::Left, p.x, p.y);
}

// The screen point in the middle of a hex of the map window.
POINT hexCentre(KRVMECMainWindow& main, int col, int row) {
  KRVMECMapWindow* map = main.getMapWindow();
  const KRVCPoint topLeft = map->geometry().hexToPixel(col, row);
  POINT p{topLeft.x + map->hexSize() / 2, topLeft.y + map->hexSize() / 2};
  ClientToScreen(map->getHandle(), &p);
  return p;
}

std::string textOf(HWND window) {
  char text[512] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// A click on a row of a list box.
void clickListRow(HWND list, int row) {
  RECT r{};
  SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(list, &p);
  platform::ui::injectClick(platform::ui::MouseButton::Left, p.x, p.y);
}

// Each dialog of the edit and help menus opens from its access keys, is written as a picture to be
// looked at, and closes by its own button; the map stays as it was.
TEST(EditorMenuInput, TheDialogsOpenFromTheirAccessKeysAndCloseByTheirButtons) {
  ProgramFolder folder;
  qkCApplication app;
  struct Opened {
    char menu, item;
    const char* caption;
    int closeButton;
    const char* picture;
  };
  static const Opened kDialogs[] = {
      {'E', 'Z', "ﾏｯﾌﾟｻｲｽﾞの変更", 1001, "editor_menu_map_size"},
      {'E', 'M', "マップ設定", 1202, "editor_menu_map_settings"},
      {'E', 'H', "マップチェック", 1001, "editor_menu_map_check"},
      {'H', 'A', "バージョン情報", 1003, "editor_menu_about"},
  };
  std::vector<std::string> opened;
  KRVMECMainWindow* m = nullptr;
  bool finished = false;
  runEditor(m, finished, [&](KRVMECMainWindow&) {
    for (const Opened& o : kDialogs) {
      runInLoop([&o] { altWith(o.menu); });
      runInLoop([&o] { pressKey(o.item); });
      runInLoop([&] {
        HWND d = findDialog(o.caption);
        if (!d) return;
        opened.push_back(o.caption);
        EXPECT_TRUE(platform::backend::writeDesktopPng(std::string(KRV_BIN_DIR) + "/../tests/" + o.picture + ".png"));
        clickWindow(GetDlgItem(d, o.closeButton));
      });
      runInLoop([&] { EXPECT_EQ(findDialog(o.caption), nullptr) << o.caption; });
    }
    runInLoop([&] {
      EXPECT_EQ(m->document().getWidth(), 64);
      EXPECT_EQ(m->document().saved, 1);
      closeEditor(m, finished);
    });
  });
  std::vector<std::string> expected;
  for (const Opened& o : kDialogs) expected.push_back(o.caption);
  EXPECT_EQ(opened, expected);
}

// A side's anthem that cannot be opened (the program folder here has no tunes) is reported when
// its BGM button is pressed; the map settings stay open with their edits, and OK keeps them.
TEST(EditorMenuInput, AnAnthemThatCannotBeOpenedIsReportedAndTheSettingsStayOpen) {
  ProgramFolder folder;
  qkCApplication app;
  MessageBoxRecorder boxes;
  bool stayedOpen = false;
  KRVMECMainWindow* m = nullptr;
  bool finished = false;
  runEditor(m, finished, [&](KRVMECMainWindow&) {
    runInLoop([] { altWith('E'); });
    runInLoop([] { pressKey('M'); });
    runInLoop([] { clickWindow(GetDlgItem(findDialog("マップ設定"), 1081)); });
    runInLoop([] { clickDroppedItem(GetDlgItem(findDialog("マップ設定"), 1081), 1); });  // BLUE: USER
    runInLoop([] { clickWindow(GetDlgItem(findDialog("マップ設定"), 1203)); });
    runInLoop([&] {
      HWND d = findDialog("マップ設定");
      stayedOpen = d != nullptr;
      ASSERT_NE(d, nullptr);
      clickWindow(GetDlgItem(d, 1201));
    });
    runInLoop([&] {
      EXPECT_EQ(findDialog("マップ設定"), nullptr);
      EXPECT_EQ(m->document().map().countries[0].control, 1);
      closeEditor(m, finished);
    });
  });
  EXPECT_TRUE(stayedOpen);
  int reported = 0;
  for (const RecordedBox& box : boxes.boxes()) reported += (box.caption + box.text).find("anthem1.wav") != std::string::npos;
  EXPECT_EQ(reported, 1);
}

// A sibling map chosen with the mouse in the dialog the file menu opens: the file type taken from
// the dropped list, the file's name and size previewed, the thumbnail switched to the buildings and
// back; 開く imports it as an unsaved map without a file name and keeps the file type for next time,
// which a cancelled dialog does not change.
TEST(EditorMenuInput, ASiblingMapIsChosenPreviewedAndImportedWithTheMouse) {
  ProgramFolder folder;
  qkCApplication app;
  TempDir dir;
  writeSouthIslandTextMap(dir);
  constexpr const char* kTitle = "蒼嵐記ｼﾘｰｽﾞﾏｯﾌﾟを開く";
  constexpr int kTextMaps = 4;  // the row of the text map type in the dropped list
  std::string name, size, nameAfterSwitch;
  int filterAfterImport = 0, filterAfterCancel = 0;
  KRVMECMainWindow* m = nullptr;
  bool finished = false;
  runEditor(m, finished, [&](KRVMECMainWindow&) {
    auto openDialog = [] {
      runInLoop([] { altWith('F'); });
      runInLoop([] { pressKey('E'); });
    };
    openDialog();
    runInLoop([&] { clickWindow(GetDlgItem(findDialog(kTitle), kFileDialogTypeList)); });
    runInLoop([&] { clickDroppedItem(GetDlgItem(findDialog(kTitle), kFileDialogTypeList), kTextMaps); });
    runInLoop([&] {
      HWND files = GetDlgItem(findDialog(kTitle), kFileDialogFileList);
      ASSERT_EQ(SendMessageA(files, LB_GETCOUNT, 0, 0), 1);
      clickListRow(files, 0);
    });
    runInLoop([&] {
      HWND d = findDialog(kTitle);
      name = textOf(descendant(d, 1000));
      size = textOf(descendant(d, 1008));
      clickWindow(descendant(d, 1003));
    });
    runInLoop([&] {
      EXPECT_TRUE(platform::backend::writeDesktopPng(std::string(KRV_BIN_DIR) + "/../tests/editor_sibling_map_buildings.png"));
      clickWindow(descendant(findDialog(kTitle), 1002));
    });
    runInLoop([&] {
      HWND d = findDialog(kTitle);
      nameAfterSwitch = textOf(descendant(d, 1000));
      EXPECT_EQ(SendMessageA(descendant(d, 1002), BM_GETCHECK, 0, 0), BST_CHECKED);
      clickWindow(GetDlgItem(d, IDOK));
    });
    runInLoop([&] {
      EXPECT_EQ(findDialog(kTitle), nullptr);
      filterAfterImport = qkCIniKey{"Environment", "FilterIndex"}.readInt(0);
      EXPECT_STREQ(m->document().map().info.m_name, "南の島");
      EXPECT_EQ(m->document().saved, 0);
      EXPECT_TRUE(m->document().getFileName().empty());
      m->document().saved = 1;  // no save question before the next dialog
    });
    openDialog();
    runInLoop([&] { clickWindow(GetDlgItem(findDialog(kTitle), kFileDialogTypeList)); });
    runInLoop([&] { clickDroppedItem(GetDlgItem(findDialog(kTitle), kFileDialogTypeList), 0); });
    runInLoop([&] { clickWindow(GetDlgItem(findDialog(kTitle), IDCANCEL)); });
    runInLoop([&] {
      EXPECT_EQ(findDialog(kTitle), nullptr);
      filterAfterCancel = qkCIniKey{"Environment", "FilterIndex"}.readInt(0);
      closeEditor(m, finished);
    });
  });
  EXPECT_EQ(name, "マップ名：南の島");
  EXPECT_EQ(size, "サイズ：3x2");
  EXPECT_EQ(nameAfterSwitch, name);
  EXPECT_EQ(filterAfterImport, kTextMaps + 1);
  EXPECT_EQ(filterAfterCancel, kTextMaps + 1);
}

// The accelerators act as their menu items do and only when those are enabled: Ctrl+S does nothing
// on a map never saved, Ctrl+Z and Ctrl+Y take back and redo a pen stroke, and after the map was
// saved as an intermediate file from the file menu Ctrl+S writes the new work under that name;
// Ctrl+N then replaces the saved map without a question and Ctrl+O opens the file again. Inside a
// modal dialog Ctrl+N does not reach the map.
TEST(EditorMenuInput, TheAcceleratorsFollowTheirMenuItems) {
  ProgramFolder folder;
  qkCApplication app;
  TempDir dir;
  const std::string work = platform::storedPath(dir.file("work"));
  const std::string written = dir.file("work.krt");
  const KRVCPoint hex{5, 7};
  int land = -1, before = -1;
  KRVMECMainWindow* m = nullptr;
  bool finished = false;
  runEditor(m, finished, [&](KRVMECMainWindow&) {
    KRVMECDocument& doc = m->document();
    runInLoop([&] {
      before = doc.hex(hex.x, hex.y).land;
      land = plainTerrainOtherThan(doc, before);
      ASSERT_GE(land, 0);
      ctrlWith('S');
    });
    runInLoop([&] {
      EXPECT_EQ(GetActiveWindow(), m->getHandle()) << "Ctrl+S opened a window on a map never saved";
      clickHex(*m, hex.x, hex.y);
    });
    runInLoop([&] {
      EXPECT_EQ(doc.hex(hex.x, hex.y).land, land);
      doc.saved = 1;
      ctrlWith('Z');
    });
    runInLoop([&] {
      EXPECT_EQ(doc.hex(hex.x, hex.y).land, before);
      EXPECT_EQ(doc.saved, 0);
      ctrlWith('Y');
    });
    runInLoop([&] {
      EXPECT_EQ(doc.hex(hex.x, hex.y).land, land);
      altWith('F');
    });
    runInLoop([] { pressKey('A'); });
    runInLoop([] { clickWindow(GetDlgItem(findDialog("中間ﾌｧｲﾙで名前を付けて保存"), kFileDialogNameEdit)); });
    runInLoop([&] { platform::ui::injectText(work); });
    runInLoop([] { pressKey(VK_RETURN); });
    runInLoop([&] {
      EXPECT_EQ(findDialog("中間ﾌｧｲﾙで名前を付けて保存"), nullptr);
      EXPECT_EQ(doc.saved, 1);
      EXPECT_NE(textOf(m->getHandle()).find("]  - "), std::string::npos) << textOf(m->getHandle());
      ASSERT_TRUE(std::filesystem::exists(written));
      // New work after the save: the hex painted back, then Ctrl+S over the same file.
      ctrlWith('Z');
    });
    runInLoop([&] {
      EXPECT_EQ(doc.saved, 0);
      ctrlWith('S');
    });
    runInLoop([&] {
      EXPECT_EQ(GetActiveWindow(), m->getHandle()) << "Ctrl+S asked about an intermediate file name";
      EXPECT_EQ(doc.saved, 1);
      KRVMECDocument reread(KRV_BIN_DIR);
      ASSERT_TRUE(reread.openMap(written.c_str()));
      EXPECT_EQ(reread.hex(hex.x, hex.y).land, before);
      ctrlWith('N');
    });
    runInLoop([&] {
      EXPECT_EQ(GetActiveWindow(), m->getHandle()) << "a saved map was not replaced without a question";
      EXPECT_TRUE(doc.getFileName().empty());
      EXPECT_EQ(doc.hex(hex.x, hex.y).land, before);
      doc.map().info.m_difficulty = 4;  // marks this map: a new one would have 0
      altWith('E');
    });
    runInLoop([] { pressKey('M'); });
    runInLoop([] { ctrlWith('N'); });
    runInLoop([&] {
      EXPECT_NE(findDialog("マップ設定"), nullptr);
      EXPECT_EQ(doc.map().info.m_difficulty, 4);
      clickWindow(GetDlgItem(findDialog("マップ設定"), 1202));
    });
    runInLoop([] { ctrlWith('O'); });
    runInLoop([] { clickWindow(GetDlgItem(findDialog("ﾏｯﾌﾟを開く"), kFileDialogNameEdit)); });
    runInLoop([&] { platform::ui::injectText(work + ".krt"); });
    runInLoop([] { pressKey(VK_RETURN); });
    runInLoop([&] {
      EXPECT_EQ(findDialog("ﾏｯﾌﾟを開く"), nullptr);
      EXPECT_EQ(doc.saved, 1);
      EXPECT_TRUE(doc.getFileName().ends_with("work.krt")) << doc.getFileName();
      EXPECT_EQ(doc.map().info.m_difficulty, 0) << "the map of the dialog stays";
      closeEditor(m, finished);
    });
  });
}

// Renumbering troops from the edit menu gives them the numbers the map file is written with: a map
// whose troops moved counts as changed (leaving asks to save), one already in order does not.
TEST(EditorMenuInput, RenumberingTroopsThatMoveMarksTheMapUnsaved) {
  ProgramFolder folder;
  qkCApplication app;
  KRVMECMainWindow* m = nullptr;
  bool finished = false;
  int first = -1, second = -1;
  runEditor(m, finished, [&](KRVMECMainWindow&) {
    KRVMECDocument& doc = m->document();
    runInLoop([&] {
      // Two weapons of different classes, the later class placed first and after a free slot.
      const auto& weapons = doc.tables().weapons;
      for (std::size_t w = 0; w < weapons.size(); ++w) {
        if (!weapons[w].isIncluded()) continue;
        if (first < 0) first = static_cast<int>(w);
        else if (weapons[w].unitClass != weapons[first].unitClass) second = static_cast<int>(w);
      }
      ASSERT_GE(second, 0);
      if (weapons[first].unitClass < weapons[second].unitClass) std::swap(first, second);
      doc.addTroop(0, first);
      doc.addTroop(0, first);
      doc.addTroop(0, second);
      doc.troop(0, 0) = KRVCTroop{};
      doc.saved = 1;
      altWith('E');
    });
    runInLoop([] { pressKey('Q'); });
    runInLoop([&] {
      EXPECT_EQ(doc.getTroopCount(0), 2);
      EXPECT_EQ(doc.troop(0, 0).m_weapon, second);
      EXPECT_EQ(doc.troop(0, 1).m_weapon, first);
      EXPECT_EQ(doc.saved, 0);
      doc.saved = 1;
      altWith('E');
    });
    runInLoop([] { pressKey('Q'); });
    runInLoop([&] {
      EXPECT_EQ(doc.troop(0, 0).m_weapon, second);
      EXPECT_EQ(doc.saved, 1);
      closeEditor(m, finished);
    });
  });
}

// A tool window inside the main window dragged by its caption up past the menu bar stops with its
// caption at the top of the client area, still there to be taken hold of; before, it slid under the
// menu bar with the caption out of reach.
TEST(EditorMenuInput, ToolWindowsDraggedUpKeepTheirCaptionBelowTheMenuBar) {
  ProgramFolder folder;
  qkCApplication app;
  KRVMECMainWindow* m = nullptr;
  bool finished = false;
  static const struct {
    const char* name;
    KRVMECChildWindow child;
  } kWindows[] = {{"HQ map", KRVMECChildHq},
                  {"building count", KRVMECChildBuildCnt},
                  {"tool window", KRVMECChildTool},
                  {"troop list", KRVMECChildTroopList}};
  POINT grip{};
  auto mainTop = [&m] {
    RECT main;
    GetWindowRect(m->getHandle(), &main);
    return static_cast<int>(main.top) + 2;
  };
  runEditor(m, finished, [&](KRVMECMainWindow&) {
    for (const auto& w : kWindows) {
      runInLoop([&] { m->showChild(w.child); });
      runInLoop([&] {
        ASSERT_NE(m->getChild(w.child), nullptr) << w.name;
        RECT r;
        GetWindowRect(m->getChild(w.child)->getHandle(), &r);
        grip = POINT{r.left + 30, r.top + GetSystemMetrics(SM_CYSMCAPTION) / 2 + 1};
        platform::ui::injectMouseMove(grip.x, grip.y);
        platform::ui::injectMouseButton(platform::ui::MouseButton::Left, true, grip.x, grip.y);
      });
      runInLoop([&] { platform::ui::injectMouseMove(grip.x + 40, mainTop()); });
      runInLoop([&] { platform::ui::injectMouseButton(platform::ui::MouseButton::Left, false, grip.x + 40, mainTop()); });
      runInLoop([&] {
        POINT clientTop{0, 0};
        ClientToScreen(m->getHandle(), &clientTop);
        RECT r;
        GetWindowRect(m->getChild(w.child)->getHandle(), &r);
        EXPECT_EQ(r.top, clientTop.y) << w.name;
        EXPECT_EQ(r.left, grip.x + 10) << w.name;  // the sideways part of the drag is kept
      });
    }
    runInLoop([&] { closeEditor(m, finished); });
  });
}

// Ctrl+Z pressed while a pen stroke is still being drawn does nothing: the stroke goes on to its
// release and stays one step, which one Ctrl+Z afterwards takes back whole. Before, the keys undid
// the first part in the middle of the stroke, and the rest became a step of its own.
TEST(EditorMenuInput, UndoWaitsForTheStrokeToEnd) {
  ProgramFolder folder;
  qkCApplication app;
  KRVMECMainWindow* m = nullptr;
  bool finished = false;
  const int row = 7, cols[3] = {5, 6, 7};
  int sea = -1, land = -1;
  runEditor(m, finished, [&](KRVMECMainWindow&) {
    KRVMECDocument& doc = m->document();
    runInLoop([&] {
      sea = doc.hex(cols[0], row).land;
      land = plainTerrainOtherThan(doc, sea);
      ASSERT_GE(land, 0);
      const POINT p = hexCentre(*m, cols[0], row);
      platform::ui::injectMouseMove(p.x, p.y);
      platform::ui::injectMouseButton(platform::ui::MouseButton::Left, true, p.x, p.y);
    });
    runInLoop([&] {
      const POINT p = hexCentre(*m, cols[1], row);
      platform::ui::injectMouseMove(p.x, p.y);
    });
    runInLoop([&] {
      EXPECT_EQ(doc.hex(cols[1], row).land, land);
      ctrlWith('Z');
    });
    runInLoop([&] {
      const POINT p = hexCentre(*m, cols[2], row);
      platform::ui::injectMouseMove(p.x, p.y);
    });
    runInLoop([&] {
      const POINT p = hexCentre(*m, cols[2], row);
      platform::ui::injectMouseButton(platform::ui::MouseButton::Left, false, p.x, p.y);
    });
    runInLoop([&] {
      for (int c : cols) EXPECT_EQ(doc.hex(c, row).land, land) << c;
      ctrlWith('Z');
    });
    runInLoop([&] {
      for (int c : cols) EXPECT_EQ(doc.hex(c, row).land, sea) << c;
      EXPECT_FALSE(doc.canUndo());
      closeEditor(m, finished);
    });
  });
}

// 下絵を貼り付ける chosen in the file menu with a picture whose surface cannot be made: the box says
// why, and the underlay pasted before stays on the screen.
TEST(EditorMenuInput, APasteWhoseSurfaceCannotBeMadeKeepsTheUnderlayAndSaysSo) {
  ProgramFolder folder;
  qkCApplication app;
  MessageBoxRecorder boxes;
  const platform::gfx::DirectDrawSetup setup = platform::gfx::directDrawSetup();
  auto shownRed = [](KRVMECMainWindow& main) {
    HWND map = main.getMapWindow()->getHandle();
    POINT p = hexCentre(main, 2, 2);
    ScreenToClient(map, &p);
    HDC dc = GetDC(map);
    const COLORREF c = GetPixel(dc, p.x, p.y);
    ReleaseDC(map, dc);
    return GetRValue(c);
  };
  KRVMECMainWindow* m = nullptr;
  bool finished = false;
  int redBefore = -1, redAfter = -1;
  runEditor(m, finished, [&](KRVMECMainWindow&) {
    runInLoop([&] {
      SendMessageA(m->getHandle(), WM_COMMAND, ID_DRAW_UNDERLAY, 0);
      putPlainBitmapOnClipboard(0x00D02010);
      altWith('F');
    });
    runInLoop([] { pressKey('U'); });
    runInLoop([&] {
      ASSERT_TRUE(m->getMapWindow()->getDisplay()->hasUnderlay());
      redBefore = shownRed(*m);
      putPlainBitmapOnClipboard(0x001030C0);
      platform::gfx::DirectDrawSetup refusing = setup;
      refusing.refuseSurfaceCreations = 2;  // both attempts of one surface
      platform::gfx::setDirectDrawSetup(refusing);
      altWith('F');
    });
    runInLoop([] { pressKey('U'); });
    runInLoop([&] {
      platform::gfx::setDirectDrawSetup(setup);
      redAfter = shownRed(*m);
      ASSERT_TRUE(OpenClipboard(nullptr));
      EmptyClipboard();
      CloseClipboard();
      closeEditor(m, finished);
    });
  });
  platform::gfx::setDirectDrawSetup(setup);
  EXPECT_NEAR(redBefore, 0xD0, 1);
  EXPECT_NEAR(redAfter, 0xD0, 1) << "the underlay pasted before stays";
  std::vector<std::string> texts;
  for (const RecordedBox& box : boxes.boxes()) texts.push_back(box.caption + "|" + box.text);
  EXPECT_EQ(std::count(texts.begin(), texts.end(),
                       "注意|クリップボードの画像を下絵にできません。\n描画用のサーフェスを作成できませんでした。"),
            1);
}

}  // namespace
