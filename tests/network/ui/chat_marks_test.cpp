// The chat window as the game holds and goes on: twice a second each destination mark shows its
// participant's side holding the game (the normal look) or taking part (the pressed look). And a
// line too long for the window.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/app/application.h"
#include "framework/net/direct_play.h"
#include "network/dplay.h"
#include "network/net_thread.h"
#include "network/ui/chat_window.h"
#include "network/ui/net_connect_dialog.h"
#include "platform/backend/compositor.h"
#include "platform/controls/controls.h"
#include "platform/core/paint.h"
#include "platform/ui/window_manager.h"
#include "shell/main/main_window.h"
#include "tests/network/session_members.h"
#include "tests/network/ui/program_steps.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "world/model/game.h"

namespace {

KRVCChatWindow* chatWindow() { return dynamic_cast<KRVCChatWindow*>(qkCWindow::fromHandle(findWindowTitled("チャット"))); }

class NetChatMarks : public NetDialogs {};

bool markShown(int box) {
  KRVCChatWindow* chat = chatWindow();
  return chat && IsWindowVisible(GetDlgItem(chat->getHandle(), KRVCChatWindow::kFirstMark + box));
}

}  // namespace

TEST_F(NetChatMarks, AChatMarkShowsItsParticipantsSideHoldingTheGameAndGoingOn) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  KRVCNetPlayerTable clientTable;
  std::unique_ptr<DPlay> client;
  bool pressedBefore = false, ownWhileOtherHolds = true, otherWhileOtherHolds = false;
  std::string longNotice;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    openConnectionDialog(window);
    runInLoop([&, window] {
      HWND d = findWindowTitled("ネットワーク接続");
      openSessionAsHost(d, "卓", "親機");
      client = std::make_unique<DPlay>(clientTable);
      client->setWorld(&window->world());
      const KRVCNetPlayerBytes data = encodeNetPlayerData(window->world().getNetPlayerData());
      ASSERT_TRUE(joinTestSession(*client, clientTable, window->getNetwork()->getDirectPlay()->getPlay()->GetHostPort(), data, "子機"));
    });
    runUntil([] { return markShown(1); });
    runInLoop([&, window] {
      // The two participants have sides (the host 0, the other 3); side 3 holds the game.
      netPlayerTable().slotAt(0)->side = 0;
      netPlayerTable().slotAt(1)->side = 3;
      pressedBefore = !chatWindow()->showsHolding(1);
      window->world().holdNetSides(1 << 3);
    });
    runUntil([] { return chatWindow()->showsHolding(1); });
    runInLoop([&, window] {
      ownWhileOtherHolds = chatWindow()->showsHolding(0);
      otherWhileOtherHolds = chatWindow()->showsHolding(1);
      UpdateWindow(chatWindow()->getHandle());
      platform::backend::writeWindowPng(chatWindow()->getHandle(), picturePath("net_chat_holding.png"));
      window->world().releaseNetSides(1 << 3);
    });
    runUntil([] { return !chatWindow()->showsHolding(1); });
    runInLoop([&] {
      // A character that would straddle the 256th byte is left out whole.
      chatWindow()->addNotice(0, std::string(255, 'a') + "あ");
      longNotice = chatWindow()->lines().back().text;
    });
    runInLoop([] { PostMessageA(findWindowTitled("ネットワーク接続"), WM_CLOSE, 0, 0); });
    runUntil([window] { return window->getNetwork()->getThread() == nullptr; });
    runInLoop([&, window] {
      client->stop();
      client.reset();
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
    });
  });
  EXPECT_TRUE(pressedBefore);
  EXPECT_TRUE(otherWhileOtherHolds);
  EXPECT_FALSE(ownWhileOtherHolds);
  EXPECT_EQ(longNotice, std::string(255, 'a'));
}
