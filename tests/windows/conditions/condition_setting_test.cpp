#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "framework/sound/sound_manager.h"
#include "platform/backend/compositor.h"
#include "platform/controls/controls.h"
#include "platform/ui/input.h"
#include "platform/win32.h"
#include "tests/support/check_box_labels.h"
#include "tests/support/control_overlap.h"
#include "tests/support/message_box_recorder.h"
#include "tests/windows/conditions/condition_fixture.h"
#include "windows/conditions/condition_setting_dialog.h"
#include "windows/conditions/side_entry.h"

namespace {

int allianceBox(int row, int column) { return KRVC_COND_ALLIANCE + 8 * row + column; }

}  // namespace

TEST_F(ConditionTest, SampleMapWithTwoComputersAndOnePersonStartsWithThoseConditions) {
  loadSampleMap();
  MessageBoxRecorder boxes(IDOK);
  KRVCConditionSettingDialog dialog(nullptr, *game, false, nullptr);
  std::string firstChoices, absentChoice, shot = picturePath("condition_dialog.png");
  bool absentDisabled = false, absentName = true;
  std::vector<std::string> overlaps, cutNames;
  script({[&] {
    HWND d = GetActiveWindow();
    // Every control stands in its own place: the drop-down lists one row high each, above the
    // alliance boxes.
    overlaps = overlappingControls(d);
    // Every side name shows whole in its alliance box, beside the 13-pixel box and its 4-pixel gap.
    for (int k = 0; k < 8; ++k) {
      HWND box = GetDlgItem(d, allianceBox(0, k));
      char name[16] = {};
      GetWindowTextA(box, name, sizeof name);
      RECT r{};
      GetClientRect(box, &r);
      HDC dc = GetDC(box);
      HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(box, WM_GETFONT, 0, 0)));
      SIZE text{};
      GetTextExtentPoint32A(dc, name, static_cast<int>(std::strlen(name)), &text);
      SelectObject(dc, old);
      ReleaseDC(box, dc);
      if (r.right - 17 < text.cx) cutNames.push_back(name);
    }
    for (int i = 0; i < listCount(d, KRVC_COND_PARTICIPATION); ++i) firstChoices += listText(d, KRVC_COND_PARTICIPATION, i) + "|";
    absentChoice = selectedText(d, KRVC_COND_PARTICIPATION + 3);
    absentDisabled = !isItemEnabled(d, KRVC_COND_PARTICIPATION + 3) && !isItemEnabled(d, KRVC_COND_TROOP_LIMIT + 3);
    absentName = isItemEnabled(d, KRVC_COND_NAME + 3);
    // BLUE stays the person; RED and GREEN are the computer already. GREEN gets another name and
    // more money, RED a lower troop limit, and the day limit is shortened.
    SetDlgItemTextA(d, KRVC_COND_NAME + 2, "緑の国");
    SetDlgItemTextA(d, KRVC_COND_FUNDS + 2, "45000");
    SetDlgItemTextA(d, KRVC_COND_TROOP_LIMIT + 1, "40");
    SetDlgItemTextA(d, KRVC_COND_DAY_LIMIT, "12");
    selectListEntry(d, KRVC_COND_STANCE + 1, 2);
    UpdateWindow(d);
    EXPECT_TRUE(platform::backend::writeWindowPng(d, shot));
    clickButton(d, KRVC_COND_OK);
  }});
  dialog.create();
  EXPECT_TRUE(boxes.boxes().empty());
  for (auto& o : overlaps) ADD_FAILURE() << o;
  for (auto& name : cutNames) ADD_FAILURE() << name << " is cut in its alliance box";
  EXPECT_EQ(firstChoices, "不参戦|USER|COMP|");
  EXPECT_EQ(absentChoice, "不参戦");
  EXPECT_TRUE(absentDisabled);
  EXPECT_FALSE(absentName);
  ASSERT_EQ(dialog.getResult(), 1);
  EXPECT_EQ(game->getCountry(0).m_control, KRVCCountry::Human);
  EXPECT_EQ(game->getCountry(1).m_control, KRVCCountry::Computer);
  EXPECT_EQ(game->getCountry(2).m_control, KRVCCountry::Computer);
  EXPECT_STREQ(game->getCountry(2).m_name, "緑の国");
  EXPECT_EQ(game->getCountry(2).m_money, 45000);
  EXPECT_EQ(game->getCountry(1).m_troopLimit, 40);
  EXPECT_EQ(game->getCountry(1).m_aiLevel, 2);
  EXPECT_EQ(game->getMapInfo().m_dayLimit, 12);
  // Sides absent from the map take the largest limit entered.
  EXPECT_EQ(game->getCountry(5).m_troopLimit, 60);
  for (int s = 0; s < 3; ++s) EXPECT_EQ(game->getCountry(s).m_alliance, 1u << s) << s;
  EXPECT_EQ(sideEntryStates()[0], SideEntryPerson);
  EXPECT_EQ(sideEntryStates()[2], SideEntryComputer);
}

// Every side's alliance boxes show the colour names whole, apart from the next box on their line and
// inside the side's frame, in every one of the eight frames.
TEST_F(ConditionTest, EveryAllianceNameIsReadWholeAndApartInsideItsFrame) {
  loadSampleMap();
  KRVCConditionSettingDialog dialog(nullptr, *game, false, nullptr);
  std::vector<std::string> faults;
  script({[&] {
    HWND d = GetActiveWindow();
    for (int s = 0; s < 8; ++s) {
      std::vector<int> ids;
      for (int k = 0; k < 8; ++k) ids.push_back(allianceBox(s, k));
      for (const std::string& fault : checkBoxLabelFaults(d, GetDlgItem(d, KRVC_COND_SIDE_FRAME + s), ids))
        faults.push_back("side " + std::to_string(s) + ": " + fault);
    }
    clickButton(d, KRVC_COND_CANCEL);
  }});
  dialog.create();
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

TEST_F(ConditionTest, AlliedSideCannotWithdrawAndCancelRestoresEveryControl) {
  loadSampleMap();
  MessageBoxRecorder boxes(IDOK);
  KRVCConditionSettingDialog dialog(nullptr, *game, false, nullptr);
  std::string shownAfterRefusal;
  bool joined = false, redOutAfterUncheck = false;
  script({[&] {
    HWND d = GetActiveWindow();
    clickButton(d, allianceBox(0, 1));  // BLUE and RED ally
    joined = isButtonChecked(d, allianceBox(1, 0));
    selectListEntry(d, KRVC_COND_PARTICIPATION + 1, 0);  // RED out: refused
    shownAfterRefusal = selectedText(d, KRVC_COND_PARTICIPATION + 1);
    clickButton(d, allianceBox(0, 1));  // the alliance ends
    selectListEntry(d, KRVC_COND_PARTICIPATION + 1, 0);
    redOutAfterUncheck = game->getCountry(1).m_control == KRVCCountry::NotTakingPart;
    selectListEntry(d, KRVC_COND_PARTICIPATION + 0, 2);  // BLUE to the computer
    clickButton(d, KRVC_COND_CANCEL);
  }});
  dialog.create();
  EXPECT_TRUE(joined);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "同盟を結んでいる陣営は不参戦に設定できません。");
  EXPECT_EQ(boxes.boxes()[0].caption, "注意");
  EXPECT_EQ(shownAfterRefusal, "COMP");
  EXPECT_TRUE(redOutAfterUncheck);
  EXPECT_EQ(dialog.getResult(), 0);
  EXPECT_EQ(game->getCountry(0).m_control, KRVCCountry::Human);
  EXPECT_EQ(game->getCountry(1).m_control, KRVCCountry::Computer);
  EXPECT_EQ(game->getCountry(2).m_control, KRVCCountry::Computer);
}

TEST_F(ConditionTest, TwoSidesOfferNoWithdrawalAndNoAlliance) {
  loadMapWithSides({1, 2});
  KRVCConditionSettingDialog dialog(nullptr, *game, false, nullptr);
  int choices = 0;
  bool anyBoxEnabled = false;
  script({[&] {
    HWND d = GetActiveWindow();
    choices = listCount(d, KRVC_COND_PARTICIPATION);
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 8; ++j) anyBoxEnabled = anyBoxEnabled || isItemEnabled(d, allianceBox(i, j));
    clickButton(d, KRVC_COND_CANCEL);
  }});
  dialog.create();
  EXPECT_EQ(choices, 2);
  EXPECT_FALSE(anyBoxEnabled);
}

TEST_F(ConditionTest, RefusedEntriesKeepTheDialogOpenAndTheWorldUnchanged) {
  loadSampleMap();
  struct Case {
    const char* dayLimit;
    int side;
    const char* troopLimit;
    const char* message;
  } cases[] = {
      {"", 0, "60", "日数制限には1～99までを指定してください。"},
      {"10", 0, "0", "部隊数制限には1～999までを指定してください。"},
      {"10", 1, "", "部隊数制限には1～999までを指定してください。"},
      {"10", 1, "3", "REDは初期部隊、増援部隊で6部隊保有しています。6以上の部隊数を設定してください。"},
  };
  for (const Case& c : cases) {
    MessageBoxRecorder boxes(IDOK);
    KRVCConditionSettingDialog dialog(nullptr, *game, false, nullptr);
    script({[&] {
      HWND d = GetActiveWindow();
      SetDlgItemTextA(d, KRVC_COND_DAY_LIMIT, c.dayLimit);
      SetDlgItemTextA(d, KRVC_COND_TROOP_LIMIT + c.side, c.troopLimit);
      clickButton(d, KRVC_COND_OK);
      EXPECT_TRUE(IsWindow(d)) << c.message;
      clickButton(d, KRVC_COND_CANCEL);
    }});
    dialog.create();
    ASSERT_EQ(boxes.boxes().size(), 1u) << c.message;
    EXPECT_EQ(boxes.boxes()[0].text, c.message);
    EXPECT_EQ(dialog.getResult(), 0);
    EXPECT_EQ(game->getMapInfo().m_dayLimit, 30);
    EXPECT_EQ(game->getCountry(1).m_troopLimit, 60);
  }
}

TEST_F(ConditionTest, NoEnemyLeftIsRefusedAndWithdrawingBreaksAFullAlliance) {
  loadSampleMap();
  for (int s = 0; s < 3; ++s) game->getCountry(s).m_alliance = 0b111;  // the map allies everyone
  MessageBoxRecorder boxes(IDOK);
  KRVCConditionSettingDialog dialog(nullptr, *game, false, nullptr);
  bool brokenWhenGreenLeft = false;
  script({[&] {
    HWND d = GetActiveWindow();
    clickButton(d, KRVC_COND_OK);
    clickButton(d, allianceBox(2, 0));
    clickButton(d, allianceBox(2, 1));  // everyone alone
    clickButton(d, allianceBox(0, 1));
    const bool allied = isButtonChecked(d, allianceBox(1, 0));
    EXPECT_TRUE(allied);
    selectListEntry(d, KRVC_COND_PARTICIPATION + 2, 0);
    // BLUE was allied with every side left, so that alliance is broken.
    brokenWhenGreenLeft = !isButtonChecked(d, allianceBox(0, 1)) && !isButtonChecked(d, allianceBox(1, 0));
    clickButton(d, KRVC_COND_OK);
  }});
  dialog.create();
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "敵対国が存在していません。");
  EXPECT_TRUE(brokenWhenGreenLeft);
  ASSERT_EQ(dialog.getResult(), 1);
  EXPECT_EQ(game->getCountry(2).m_control, KRVCCountry::NotTakingPart);
  EXPECT_EQ(game->getCountry(2).m_name[0], 0);  // a new game clears a side that left
  EXPECT_EQ(game->getCountry(0).m_alliance, 0b001);
}

TEST_F(ConditionTest, AnthemPreviewStopsTheMusicOnceAndCancelRestartsIt) {
  loadSampleMap();
  // The side's anthem file is missing from this copy of the program folder.
  for (int i = 1; i <= 8; ++i) std::filesystem::remove(folder->file("bgm/Anthem" + std::to_string(i) + ".wav"));
  qkCSoundManager sounds(nullptr);
  int stopped = 0, restarted = 0;
  KRVCSoundAccess access;
  access.sounds = &sounds;
  access.stopMusic = [&] { ++stopped; };
  access.restartMusic = [&] { ++restarted; };
  KRVCConditionSettingDialog dialog(nullptr, *game, false, &access);
  bool sequencerPlays = false, silentWhenMissing = false;
  script({[&] {
    HWND d = GetActiveWindow();
    clickButton(d, KRVC_COND_ANTHEM_PLAY + 1);  // the list names a file the folder lacks
    silentWhenMissing = !sounds.isPlaying(1) && !dialog.m_pPreviewSequencer;
    // A MIDI tune of the user's music folder plays through the sequencer on this engine.
    const LRESULT at = SendDlgItemMessageA(d, KRVC_COND_ANTHEM, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>("march.mid"));
    SendDlgItemMessageA(d, KRVC_COND_ANTHEM, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    clickButton(d, KRVC_COND_ANTHEM_PLAY + 0);
    sequencerPlays = dialog.m_pPreviewSequencer != nullptr;
    clickButton(d, KRVC_COND_CANCEL);
  }});
  dialog.create();
  EXPECT_EQ(stopped, 1);
  EXPECT_TRUE(silentWhenMissing);
  EXPECT_TRUE(sequencerPlays);
  EXPECT_EQ(dialog.m_pPreviewSequencer, nullptr);  // the preview ends with the dialog
  EXPECT_EQ(restarted, 1);
}

// Enter in a side's name box and Escape change nothing: the conditions are written and the game
// starts only from the OK button, and the dialog is given up only from Cancel or its close box.
TEST_F(ConditionTest, EnterAndEscapeNeitherStartNorCancel) {
  loadSampleMap();
  MessageBoxRecorder boxes(IDOK);
  const std::string name = game->getCountry(0).m_name;
  KRVCConditionSettingDialog dialog(nullptr, *game, false, nullptr);
  script({[&] {
    HWND d = GetActiveWindow();
    SetDlgItemTextA(d, KRVC_COND_NAME + 0, "青の国");
    SetFocus(GetDlgItem(d, KRVC_COND_NAME + 0));
    // The keys go through the dialog's own key handling, as in its message loop.
    for (int key : {VK_RETURN, VK_ESCAPE}) {
      platform::ui::injectKey(key, true);
      platform::ui::injectKey(key, false);
    }
    MSG msg;
    while (IsWindow(d) && PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
      if (!IsDialogMessageA(d, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    if (IsWindow(d)) clickButton(d, KRVC_COND_CANCEL);
  }});
  dialog.create();
  EXPECT_EQ(dialog.getResult(), 0);
  EXPECT_EQ(std::string(game->getCountry(0).m_name), name);
  EXPECT_TRUE(boxes.boxes().empty());
}
