/*
 * Exercises the settings dialog by running it modally and working its controls from inside its own
 * message loop. Each dialog test writes known values into the game's environment, hands `script` a
 * step that reads and changes the controls, then calls `create()`, which returns once that step
 * has pressed OK or cancel. What the step saw travels out in locals captured by reference, and the
 * environment is compared afterwards. The script must be set before `create()`, because nothing
 * after that call runs while the dialog is open.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "platform/backend/compositor.h"
#include "platform/controls/controls.h"
#include "platform/win32.h"
#include "tests/support/message_box_recorder.h"
#include "tests/windows/conditions/condition_fixture.h"
#include "windows/environment/environment_dialog.h"

namespace {

using Environment = ConditionTest;

bool checkedIn(HWND d, int id) { return SendDlgItemMessageA(d, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }
void setCheck(HWND d, int id, bool on) { SendDlgItemMessageA(d, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }
// Passes the control's handle in lParam as a real button click does; SendMessageA returns only
// after the dialog has handled it, so the next line can check the effect.
void command(HWND d, int id) { SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, id))); }

}  // namespace

TEST(EnvironmentVolume, SliderEndsAreSilentAndLoudest) {
  EXPECT_EQ(KRVCEnvironmentDialog::volumeOfPosition(0), -10000);
  EXPECT_EQ(KRVCEnvironmentDialog::volumeOfPosition(3000), 0);
  // Position 0 is a special case: from 1 up the volume is the position minus 3000, so 1 gives
  // -2999, while 0 drops straight to -10000.
  EXPECT_EQ(KRVCEnvironmentDialog::volumeOfPosition(1), -2999);
  EXPECT_EQ(KRVCEnvironmentDialog::positionOfVolume(-10000), 0);
  EXPECT_EQ(KRVCEnvironmentDialog::positionOfVolume(-500), 2500);
}

TEST_F(Environment, ShowsTheSettingsAndOkStoresWhatTheControlsShow) {
  KRVCEnvironment& env = game->environment();
  env.PlayChime = 0;
  env.IntervalChime = 7;  // none of the radios
  env.WaveVolume = -10000;
  env.FightOnSkirmex = 5;
  env.SelArmsKind = 1;
  env.MoneyAlarm = 1234;
  env.HEL = 0;
  MessageBoxRecorder boxes(IDOK);
  KRVCEnvironmentDialog dialog(nullptr, *game, nullptr);
  // Each of these starts as the opposite of what is expected below, so a script that never ran
  // fails the test.
  bool anyInterval = true, intervalEnabled = true, simpleShown = false, attackerShown = false;
  // The face, then the shadow bands' dots and gaps (a checkerboard), and the corners beside them.
  struct ShapePoint {
    int x, y;
    bool inside;
  };
  // Among the band points, those inside have an even x + y: (448, 16) sums to 464 and belongs to
  // the window, (449, 16) sums to 465 and does not.
  const ShapePoint shapePoints[] = {{0, 0, true},      {447, 487, true},  {448, 16, true},  {449, 16, false},
                                    {449, 17, true},   {448, 17, false},  {455, 487, true}, {8, 488, true},
                                    {9, 488, false},   {9, 489, true},    {455, 495, true}, {448, 15, false},
                                    {455, 0, false},   {0, 495, false},   {7, 488, false}};
  std::vector<bool> shapeSeen;
  int sliderAtStart = -1;
  std::string shot = picturePath("environment_dialog.png");
  script({[&] {
    HWND d = GetActiveWindow();
    anyInterval = checkedIn(d, 1028) || checkedIn(d, 1029) || checkedIn(d, 1030);
    intervalEnabled = IsWindowEnabled(GetDlgItem(d, 1028)) != FALSE;
    simpleShown = checkedIn(d, 1004);
    attackerShown = checkedIn(d, 1034);
    sliderAtStart = static_cast<int>(SendDlgItemMessageA(d, 1024, TBM_GETPOS, 0, 0));
    // GetWindowRgn copies into a region that must already exist, and the copy stays the caller's
    // to delete.
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    GetWindowRgn(d, shape);
    for (const ShapePoint& p : shapePoints) shapeSeen.push_back(PtInRegion(shape, p.x, p.y) != FALSE);
    DeleteObject(shape);
    UpdateWindow(d);
    EXPECT_TRUE(platform::backend::writeWindowPng(d, shot));
    setCheck(d, 1049, true);  // the display method changes: a restart is needed
    // TBM_SETPOS sends the dialog no scroll message, so the -10000 expected in SeVolume has to
    // come from the slider's position when OK is pressed.
    SendDlgItemMessageA(d, 1025, TBM_SETPOS, TRUE, 0);
    SetDlgItemTextA(d, 1038, "777");
    command(d, 1000);
  }});
  dialog.create();
  EXPECT_FALSE(anyInterval);
  EXPECT_FALSE(intervalEnabled);
  EXPECT_TRUE(simpleShown);
  EXPECT_TRUE(attackerShown);
  EXPECT_EQ(sliderAtStart, 0);
  ASSERT_EQ(shapeSeen.size(), std::size(shapePoints));
  for (std::size_t i = 0; i < shapeSeen.size(); ++i)
    EXPECT_EQ(shapeSeen[i], shapePoints[i].inside) << shapePoints[i].x << "," << shapePoints[i].y;
  EXPECT_EQ(dialog.getResult(), 1);
  // With none of the three radios checked, OK stores 24 in place of the 7 set above.
  EXPECT_EQ(env.IntervalChime, 24);
  EXPECT_EQ(env.FightOnSkirmex, 0);
  EXPECT_EQ(env.SelArmsKind, 1);
  EXPECT_EQ(env.WaveVolume, -10000);
  EXPECT_EQ(env.SeVolume, -10000);
  EXPECT_EQ(env.MoneyAlarm, 777);
  EXPECT_EQ(env.HEL, 1);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].caption, "注意");
  EXPECT_NE(boxes.boxes()[0].text.find("表示方法の変更"), std::string::npos);
}

TEST_F(Environment, CancelKeepsEverySettingAndDependentControlsFollowTheirBox) {
  KRVCEnvironment& env = game->environment();
  env.ShowFight = 1;
  env.WaveVolume = -500;
  const KRVCEnvironment before = env;
  KRVCEnvironmentDialog dialog(nullptr, *game, nullptr);
  bool fightChildrenOff = false, chimeChildrenOn = false;
  script({[&] {
    HWND d = GetActiveWindow();
    // BM_SETCHECK changes the mark without notifying the parent, so the click is sent separately
    // to make the dialog update the dependent controls.
    setCheck(d, 1002, false);
    command(d, 1002);
    fightChildrenOff = !IsWindowEnabled(GetDlgItem(d, 1003)) && !IsWindowEnabled(GetDlgItem(d, 1006));
    setCheck(d, 1014, true);
    command(d, 1014);
    chimeChildrenOn = IsWindowEnabled(GetDlgItem(d, 1029)) != FALSE;
    SendDlgItemMessageA(d, 1024, TBM_SETPOS, TRUE, 3000);
    // Imitates dragging the slider to its loud end; after the cancel WaveVolume must still be
    // -500, not the 0 that position 3000 stands for.
    SendMessageA(d, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 3000), reinterpret_cast<LPARAM>(GetDlgItem(d, 1024)));
    command(d, 1001);
  }});
  dialog.create();
  EXPECT_TRUE(fightChildrenOff);
  EXPECT_TRUE(chimeChildrenOn);
  EXPECT_EQ(dialog.getResult(), 0);
  EXPECT_EQ(env.ShowFight, before.ShowFight);
  EXPECT_EQ(env.WaveVolume, -500);
  EXPECT_EQ(env.PlayChime, before.PlayChime);
}
