// The boxes of the connection flow that tell the host of nobody to refuse and of a participant who
// left while he chooses the game.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/app/application.h"
#include "framework/net/direct_play.h"
#include "network/dplay.h"
#include "network/net_thread.h"
#include "network/ui/net_connect_dialog.h"
#include "platform/controls/controls.h"
#include "shell/main/main_window.h"
#include "tests/network/session_members.h"
#include "tests/network/ui/program_steps.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "world/model/game.h"

namespace {

using C = KRVCNetConnectDialog;

class NetConnectBoxes : public NetDialogs {};

}  // namespace

TEST_F(NetConnectBoxes, RefusingBeforeAnyoneGathersSaysNobodyIsSelectedAndALeaverIsReportedAsALineCut) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  KRVCNetPlayerTable clientTable;
  std::unique_ptr<DPlay> client;
  bool refuseAtStep1 = false, gameSelectShown = false;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    openConnectionDialog(window);
    runInLoop([&, window] {
      HWND d = findWindowTitled("ネットワーク接続");
      refuseAtStep1 = enabled(d, C::kRefuse);
      press(d, C::kRefuse);  // nobody to refuse yet
      press(d, C::kOk);      // protocol
      press(d, C::kOk);      // host role
      SetDlgItemTextA(d, C::kHostName, "卓");
      SetDlgItemTextA(d, C::kPlayerName, "親機");
      press(d, C::kOk);  // session and player
      client = std::make_unique<DPlay>(clientTable);
      client->setWorld(&window->world());
      const KRVCNetPlayerBytes data = encodeNetPlayerData(window->world().getNetPlayerData());
      ASSERT_TRUE(joinTestSession(*client, clientTable, window->getNetwork()->getDirectPlay()->getPlay()->GetHostPort(), data, "子機"));
    });
    runUntil([] { return listCount(findWindowTitled("ネットワーク接続"), C::kParticipants) == 2; });
    runInLoop([] { press(findWindowTitled("ネットワーク接続"), C::kOk); });  // entry closed
    runUntil([] { return findWindowTitled("ゲーム選択") != nullptr; });
    runInLoop([&] {
      gameSelectShown = true;
      client->stop();  // the participant leaves while the host chooses
    });
    runUntil([window] { return window->getNetwork()->getThread() == nullptr; });
    runInLoop([&, window] {
      client.reset();
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
    });
  });
  EXPECT_TRUE(refuseAtStep1);
  EXPECT_TRUE(recorded(boxes, "参加拒否するプレイヤーが選択されていません。"));
  EXPECT_TRUE(gameSelectShown);
  // The participant's going is reported, as every line cut is, in a box captioned "報告".
  EXPECT_EQ(captionOf(boxes, "①子機さんの回線が切断されました。対戦を終了します。"), "報告");
}
