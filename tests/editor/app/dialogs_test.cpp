// The editor's dialogs: validation keeps them open with a "注意" box, OK writes the document.
#include <gtest/gtest.h>

#include "editor/dialogs/small_dialogs.h"
#include "framework/app/application.h"
#include "platform/backend/compositor.h"
#include "platform/controls/controls.h"
#include "platform/core/paint.h"
#include "platform/core/paths.h"
#include "platform/gfx/gdi.h"
#include "tests/support/real_input.h"
#include "tests/support/step_runner.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/process_program.h"

namespace {

// Drives each dialog through its real window and compares the outcome with the document and the
// recorded message boxes. A test builds a dialog, queues its steps with runInLoop and then calls
// create(), which runs those steps while the dialog is open and returns once one of them closes
// it. So the steps must be queued before create(), and the last must close the dialog. The fixture
// supplies a fresh application and document per test; the map check test needs no window and makes
// its own document.
class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dialogs' pictures come from the editor's own folder.
  platform::setModuleFileNameForTesting(platform::storedPath(processProgramPath(KRV_BIN_DIR, "mapeditor")));
    InitCommonControls();
    document = new KRVMECDocument(KRV_BIN_DIR);
    // The dialogs are constructed without a document argument; they work on the one registered
    // here, so this must come before any dialog is made.
    app.setProgramObject(document);
    document->newMap();
  }
  qkCApplication app;
  KRVMECDocument* document = nullptr;
};

// Where a dialog's picture is left, to be looked at.
std::string picture(const char* name) { return std::string(KRV_BIN_DIR) + "/../tests/" + name + ".png"; }

HWND dialogItem(const char* caption, int id) { return GetDlgItem(findDialog(caption), id); }
// SendMessageA returns only after the dialog has handled the button, so the next line of a step
// already sees the result: boxes answered, dialog closed or still open.
void command(const char* caption, int id) { SendMessageA(findDialog(caption), WM_COMMAND, static_cast<WPARAM>(id), 0); }

TEST_F(DialogsTest, MapSizeRefusesAMissingSizeAndAsksBeforeShrinking) {
  MessageBoxRecorder boxes(IDNO);
  KRVMECMapSizeDialog dialog(nullptr);
  runInLoop([&] {
    const char* caption = "ﾏｯﾌﾟｻｲｽﾞの変更";
    EXPECT_EQ(SendMessageA(dialogItem(caption, 1003), CB_GETCURSEL, 0, 0), 1);  // "64" on a new map
    // Index -1 clears the selection, so OK has no width to read and reports the range instead of
    // closing.
    SendMessageA(dialogItem(caption, 1003), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    command(caption, 1000);
    SendMessageA(dialogItem(caption, 1003), CB_SETCURSEL, 0, 0);  // 48: smaller, the answer is No
    command(caption, 1000);
    EXPECT_NE(findDialog(caption), nullptr);
    SendMessageA(dialogItem(caption, 1003), CB_SETCURSEL, 2, 0);  // 128: no question
    UpdateWindow(findDialog(caption));
    EXPECT_TRUE(platform::backend::writeWindowPng(findDialog(caption), picture("editor_map_size_dialog")));
    command(caption, 1000);
  });
  dialog.create();
  EXPECT_EQ(dialog.getResult(), 1);
  EXPECT_EQ(document->getWidth(), 128);
  auto shown = boxes.boxes();
  // Three presses of OK but two boxes: the missing width and the question for 48. Growing from 64
  // to 128 adds none.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "マップの横幅が範囲外です。(1～128)");
  EXPECT_EQ(shown[0].caption, "注意");
  EXPECT_EQ(shown[1].caption, "確認");
}

TEST_F(DialogsTest, MissileValuesAreCheckedInOrderBeforeAnythingIsStored) {
  int warhead = -1;
  auto& weapons = document->tables().weapons;
  for (std::size_t w = 0; w < weapons.size() && warhead < 0; ++w)
    if (weapons[w].isIncluded() && weapons[w].unitClass == 34) warhead = static_cast<int>(w);
  ASSERT_GE(warhead, 0) << "the sample data has a warhead";
  // A warhead far down a long table: its index does not fit in a byte.
  while (weapons.size() < 300) weapons.push_back(KRVCWeapon{});
  // The copy lands at index 300 or later. At 300 the stored kind is 301, which a byte would cut to
  // 45, so the check on missileKind catches a narrowed index.
  weapons.push_back(weapons[static_cast<std::size_t>(warhead)]);
  const int farWarhead = static_cast<int>(weapons.size()) - 1;
  struct Case {
    const char* count;
    const char* interval;
    std::vector<std::string> messages;
    // Zero also marks a refused entry, since an accepted count is at least 1.
    int storedCount;
  } cases[] = {
      {"11", "5", {"ミサイル数は1～10の値を設定してください。"}, 0},
      {"3", "-1", {"ミサイル発射間隔は0～255の値を設定してください。"}, 0},
      {"0", "300", {"ミサイル数は1～10の値を設定してください。", "ミサイル発射間隔は0～255の値を設定してください。"}, 0},
      {"10", "255", {}, 10},
  };
  for (const Case& c : cases) {
    // The hex is emptied and the map marked saved for each case, so a value stored by an earlier
    // case cannot hide a wrong result.
    document->hex(1, 1) = KRVCMapHex{};
    document->saved = 1;
    MessageBoxRecorder boxes;
    KRVMECMissileDialog dialog(nullptr, 1, 1);
    runInLoop([&] {
      const char* caption = "弾道ミサイル設定";
      HWND list = dialogItem(caption, 1008);
      // The row is found by its item data, the weapon index plus one, because the list need not
      // show weapons in table order. The same number ends up in missileKind, where 0 means no
      // missile.
      for (int row = 0; row < SendMessageA(list, CB_GETCOUNT, 0, 0); ++row)
        if (SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(row), 0) == farWarhead + 1)
          SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
      SetWindowTextA(dialogItem(caption, 1009), c.count);
      SetWindowTextA(dialogItem(caption, 1010), c.interval);
      UpdateWindow(findDialog(caption));
      EXPECT_TRUE(platform::backend::writeWindowPng(findDialog(caption), picture("editor_missile_dialog")));
      command(caption, 1006);
      // A refused entry leaves the dialog open, and create() would not return; Cancel ends it.
      // After an accepted entry the dialog is gone and this is skipped.
      if (findDialog(caption)) command(caption, 1007);
    });
    dialog.create();
    std::vector<std::string> texts;
    for (const RecordedBox& box : boxes.boxes()) texts.push_back(box.text);
    // Comparing whole lists checks the order too: "0" with "300" must report the count first, then
    // the interval.
    EXPECT_EQ(texts, c.messages) << c.count << " " << c.interval;
    EXPECT_EQ(document->hex(1, 1).missileCount, c.storedCount);
    // A refused entry stores nothing; a taken one keeps the whole index and marks the map unsaved.
    const bool taken = c.storedCount != 0;
    EXPECT_EQ(document->hex(1, 1).missileKind, taken ? farWarhead + 1 : 0) << c.count;
    EXPECT_EQ(document->saved, taken ? 0 : 1) << c.count;
  }
}

TEST_F(DialogsTest, LabelNameOfSpacesRemovesTheLabelAndCancelKeepsIt) {
  document->setLabel(2, 3, "橋", 0);
  struct Case {
    const char* text;
    int button;
    bool labelled;
  } cases[] = {{"北の橋", 1007, true}, {"　 ", 1006, false}};
  // The order of the cases matters: Cancel comes first and must leave the label in place for the
  // second case to delete. That second text is one full-width and one ordinary space, so both
  // kinds count as blank.
  for (const Case& c : cases) {
    document->saved = 1;
    KRVMECLabelDialog dialog(nullptr, 2, 3);
    runInLoop([&] {
      SetWindowTextA(dialogItem("ラベル", 1004), c.text);
      UpdateWindow(findDialog("ラベル"));
      EXPECT_TRUE(platform::backend::writeWindowPng(findDialog("ラベル"), picture("editor_label_dialog")));
      command("ラベル", c.button);
    });
    dialog.create();
    EXPECT_EQ(document->findLabel(2, 3) >= 0, c.labelled) << c.text;
    // Deleting the label is a change; Cancel is not.
    EXPECT_EQ(document->saved, c.button == 1006 ? 0 : 1) << c.text;
  }
}

// The label dialog shows the picture of the hex it labels: sea and a capital look different, and
// neither is the dialog's plain face.
TEST_F(DialogsTest, TheLabelDialogShowsTheTerrainOfItsHex) {
  int capital = -1;
  const auto& lands = document->tables().lands;
  for (std::size_t t = 0; t < lands.size() && capital < 0; ++t)
    if (lands[t].category == KRVCLandCapital) capital = static_cast<int>(t);
  ASSERT_GE(capital, 0) << "the sample data has a capital";
  std::vector<COLORREF> centres;
  for (int land : {document->getSeaLand(), capital}) {
    document->hex(2, 3).land = static_cast<std::uint8_t>(land);
    document->hex(2, 3).owner = 1;
    document->hex(2, 3).image = lands[static_cast<std::size_t>(land)].image;
    KRVMECLabelDialog dialog(nullptr, 2, 3);
    runInLoop([&] {
      HWND d = findDialog("ラベル");
      ASSERT_NE(d, nullptr);
      HWND preview = GetDlgItem(d, 1000);
      ASSERT_NE(preview, nullptr);
      // Forces a complete repaint now, so the pixels read below come from finished drawing.
      InvalidateRect(d, nullptr, TRUE);
      UpdateWindow(d);
      HDC dc = GetDC(d);
      RECT r;
      GetWindowRect(preview, &r);
      POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      // GetWindowRect answers in screen coordinates, while the DC counts from the dialog's client
      // corner, so the centre is converted before the pixel is read.
      ScreenToClient(d, &centre);
      centres.push_back(GetPixel(dc, centre.x, centre.y));
      EXPECT_NE(centres.back(), GetPixel(dc, 150, 30)) << "the picture stands out from the dialog's face";
      ReleaseDC(d, dc);
      EXPECT_TRUE(platform::backend::writeWindowPng(d, picture("editor_label_dialog_terrain")));
      // Closes with Cancel, so only the hex's terrain differs between the two rounds.
      command("ラベル", 1007);
    });
    dialog.create();
  }
  ASSERT_EQ(centres.size(), 2u);
  EXPECT_NE(centres[0], centres[1]);
}

// The version box shows the program's icon in its top-left corner.
TEST_F(DialogsTest, TheVersionBoxShowsTheProgramIcon) {
  KRVMECAboutDialog dialog(nullptr);
  // Both start equal, so the final comparison fails if the step stops before reading the pixels.
  COLORREF corner = 0, face = 0;
  runInLoop([&] {
    HWND d = findDialog("バージョン情報");
    ASSERT_NE(d, nullptr);
    InvalidateRect(d, nullptr, TRUE);
    UpdateWindow(d);
    HDC dc = GetDC(d);
    // Both samples lie in column 12, at rows 24 and 48. A 32-pixel icon starting at row 8 ends at
    // row 39, so the second falls on the bare face below it.
    corner = GetPixel(dc, 8 + 4, 8 + 16);
    face = GetPixel(dc, 8 + 4, 8 + 40);
    ReleaseDC(d, dc);
    EXPECT_TRUE(platform::backend::writeWindowPng(d, picture("editor_about_box")));
    command("バージョン情報", 1003);
  });
  dialog.create();
  EXPECT_NE(corner, face) << "the icon stands out from the dialog's face";
}

TEST(MapCheckText, LinesJoinWithCrLfAndNameTheTroop) {
  KRVMECDocument document(KRV_BIN_DIR);
  document.newMap();
  document.troop(1, 0).m_col = 5;
  document.troop(1, 0).m_row = 7;
  EXPECT_EQ(formatMapCheckText(document, {}), "エラーは発見されませんでした。");
  EXPECT_EQ(formatMapCheckText(document, {{5, 0, 0}}), "参戦陣営がありません。");
  // Each item is a code and two numbers. For code 12 these are side and slot: side 1 is RED, slot
  // 0 prints as No.1, and (5,7) comes from that troop's position.
  EXPECT_EQ(formatMapCheckText(document, {{24, 0, 0}, {12, 1, 0}}),
            "BLUE の首都が存在しません。\r\n移動不可能な地形に部隊がいます。RED No.1 (5,7)");
  // The second number depends on the code: for 27 it is the day count itself, printed as -1, while
  // for 28 it is the side, 2 giving GREEN.
  EXPECT_EQ(formatMapCheckText(document, {{27, -1, 0}, {28, 2, 0}}),
            "日数制限には1～99日を指定してください(-1日)。\r\nGREEN の生産タイプが設定されていません。");
}

}  // namespace
