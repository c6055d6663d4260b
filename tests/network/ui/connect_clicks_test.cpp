// Clicks on the connection dialog's OK made while a step runs do nothing: two quick clicks take
// the player one step on, not two.
#include <gtest/gtest.h>

#include "framework/app/application.h"
#include "network/ui/net_connect_dialog.h"
#include "platform/ui/input.h"
#include "platform/ui/window_manager.h"
#include "shell/main/main_window.h"
#include "tests/network/ui/program_steps.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"

namespace {

using C = KRVCNetConnectDialog;

class NetConnectClicks : public NetDialogs {};

// Two clicks of the left button at the centre of the dialog's control, both queued at once.
void clickTwice(HWND dialog, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, id), &r);
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  for (int i = 0; i < 2; ++i) platform::ui::injectClick(platform::ui::MouseButton::Left, x, y);
}

}  // namespace

TEST_F(NetConnectClicks, TwoQuickClicksOnOkTakeOneStep) {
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
