// Where the chat window opens: the first time at the top right of the main window's client area,
// clear of its caption and menu bar, of the map's vertical scroll bar and of the connection dialog
// it opens with; once the player has moved it, where it was left.
#include <gtest/gtest.h>

#include "framework/app/application.h"
#include "network/dplay.h"
#include "network/ui/chat_window.h"
#include "platform/core/rect.h"
#include "platform/ui/desktop.h"
#include "shell/main/main_window.h"
#include "tests/network/ui/program_steps.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"

namespace {

class NetChatPlace : public NetDialogs {};

HWND chatHandle() {
  HWND chat = findWindowTitled("チャット");
  return chat && IsWindowVisible(chat) ? chat : nullptr;
}

// Hosts a session from the network game command; the chat window opens with it.
void hostSession(KRVCMainWindow* window) {
  openConnectionDialog(window);
  runInLoop([] { openSessionAsHost(findWindowTitled("ネットワーク接続"), "卓", "親機"); });
  runUntil([] { return chatHandle() != nullptr; });
}

// Cancels the connection dialog: the session ends and the chat window goes with it.
void endSession(KRVCMainWindow* window) {
  runInLoop([] { PostMessageA(findWindowTitled("ネットワーク接続"), WM_CLOSE, 0, 0); });
  runUntil([window] { return window->getNetwork()->getThread() == nullptr && findWindowTitled("チャット") == nullptr; });
}

}  // namespace

TEST_F(NetChatPlace, OpensBelowTheMenuBarBesideTheConnectionDialogAndLaterWhereThePlayerLeftIt) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  RECT mainFrame{}, mainClient{}, map{}, connection{}, firstChat{}, laterChat{}, overlap{};
  POINT client{0, 0};
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    hostSession(window);
    runInLoop([&, window] {
      GetWindowRect(window->getHandle(), &mainFrame);
      ClientToScreen(window->getHandle(), &client);
      GetClientRect(window->getHandle(), &mainClient);
      GetWindowRect(window->getMapWindow()->getHandle(), &map);
      GetWindowRect(findWindowTitled("ネットワーク接続"), &connection);
      GetWindowRect(chatHandle(), &firstChat);
      // The player drags it elsewhere; the place is kept when the window goes with the session.
      SetWindowPos(chatHandle(), nullptr, 300, 420, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    });
    endSession(window);
    hostSession(window);
    runInLoop([&] { GetWindowRect(chatHandle(), &laterChat); });
    endSession(window);
    runInLoop([window] { PostMessageA(window->getHandle(), WM_CLOSE, 0, 0); });
  });
  // The caption and menu bar lie between the frame's top and the client area's.
  ASSERT_GT(client.y, mainFrame.top);
  // The map reaches the client area's right edge; its vertical scroll bar stays uncovered.
  ASSERT_EQ(map.right, client.x + mainClient.right);
  const RECT scrollBar{map.right - GetSystemMetrics(SM_CXVSCROLL), map.top, map.right, map.bottom};
  EXPECT_FALSE(IntersectRect(&overlap, &firstChat, &scrollBar));
  EXPECT_EQ(firstChat.right, scrollBar.left);
  EXPECT_EQ(firstChat.top, client.y);
  EXPECT_FALSE(IntersectRect(&overlap, &firstChat, &connection));
  EXPECT_EQ(laterChat.left, 300);
  EXPECT_EQ(laterChat.top, 420);
}
