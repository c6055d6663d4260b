// The connection dialog's OK: clicks made while a step runs do nothing, so two quick clicks take the
// player one step on, not two; a step that fails stays open to OK once the player has mended it.
#include <gtest/gtest.h>

#include "framework/app/application.h"
#include "network/ui/net_connect_dialog.h"
#include "platform/controls/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/window_manager.h"
#include "shell/main/main_window.h"
#include "tests/network/ui/program_steps.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"

namespace {

using C = KRVCNetConnectDialog;

class NetConnectOk : public NetDialogs {};

// Two clicks of the left button at the centre of the dialog's control, both queued at once.
void clickTwice(HWND dialog, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, id), &r);
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  for (int i = 0; i < 2; ++i) platform::ui::injectClick(platform::ui::MouseButton::Left, x, y);
}

}  // namespace

TEST_F(NetConnectOk, TwoQuickClicksOnOkTakeOneStep) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  std::string afterProtocol, afterRole;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    openConnectionDialog(window);
    // Step 1, the protocol: the clicks would otherwise also choose the role.
    runInLoop([] { clickTwice(findWindowTitled("ネットワーク接続"), C::kOk); });
    runInLoop([&] { afterProtocol = itemText(findWindowTitled("ネットワーク接続"), C::kDescription); });
    // Step 2, the host role: the clicks would otherwise also open the session.
    runInLoop([] { clickTwice(findWindowTitled("ネットワーク接続"), C::kOk); });
    runInLoop([&, window] {
      HWND d = findWindowTitled("ネットワーク接続");
      afterRole = itemText(d, C::kDescription);
      press(d, C::kCancel);
      press(d, C::kCancel);
      press(d, C::kCancel);
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
    });
  });
  EXPECT_EQ(afterProtocol, "ホスト側になるかクライアント側になるかを選択してください。");
  EXPECT_EQ(afterRole, "ホスト名、プレイヤー名を入力してください。");
  EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes().front().text;
}

// The host without a player name, and the client without a chosen host, are told so and stay in
// their step with OK open: the host types his name and goes on.
TEST_F(NetConnectOk, AStepThatFailsStaysWithOkOpenForTheMendedEntry) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  bool hostOkOpen = false, playerFieldFocused = false, clientOkOpen = false;
  std::string hostStays, hostGoesOn, clientStays;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    openConnectionDialog(window);
    runInLoop([&, window] {
      HWND d = findWindowTitled("ネットワーク接続");
      // Only spaces, half- and full-width: no name at all.
      openSessionAsHost(d, "卓", " 　");
      hostOkOpen = enabled(d, C::kOk);
      playerFieldFocused = GetFocus() == GetDlgItem(d, C::kPlayerName);
      hostStays = itemText(d, C::kDescription);
      SetDlgItemTextA(d, C::kPlayerName, "親機");
      press(d, C::kOk);
      hostGoesOn = itemText(d, C::kDescription);
      press(d, C::kCancel);  // back to the names
      press(d, C::kCancel);  // back to the role
      SendMessageA(GetDlgItem(d, C::kHostRole), BM_SETCHECK, BST_UNCHECKED, 0);
      SendMessageA(GetDlgItem(d, C::kClientRole), BM_SETCHECK, BST_CHECKED, 0);
      press(d, C::kOk);  // client: the host list
      SendMessageA(GetDlgItem(d, C::kHosts), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
      press(d, C::kOk);  // no host chosen
      clientOkOpen = enabled(d, C::kOk);
      clientStays = itemText(d, C::kDescription);
      press(d, C::kCancel);
      press(d, C::kCancel);
      press(d, C::kCancel);
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
    });
  });
  EXPECT_TRUE(recorded(boxes, "プレイヤー名がありません"));
  EXPECT_EQ(hostStays, "ホスト名、プレイヤー名を入力してください。");
  EXPECT_TRUE(hostOkOpen);
  EXPECT_TRUE(playerFieldFocused);
  EXPECT_EQ(hostGoesOn, "参加者が揃うまでしばらくお待ちください。");
  EXPECT_TRUE(recorded(boxes, "接続するホスト名を選択してください。"));
  EXPECT_EQ(clientStays, "ホストを選択し、プレイヤー名を入力してください。");
  EXPECT_TRUE(clientOkOpen);
}
