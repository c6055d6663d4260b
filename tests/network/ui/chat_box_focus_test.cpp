// A destination box of the chat window clicked by the player takes the focus; the box has no text,
// so no focus frame is drawn, and nothing falls on the mark beside it.
#include <gtest/gtest.h>

#include <memory>

#include "framework/app/application.h"
#include "framework/net/direct_play.h"
#include "network/dplay.h"
#include "network/net_thread.h"
#include "network/ui/chat_window.h"
#include "platform/controls/controls.h"
#include "platform/core/paint.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/input.h"
#include "shell/main/main_window.h"
#include "tests/network/session_members.h"
#include "tests/network/ui/program_steps.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "world/model/game.h"

namespace {

class NetChatBoxFocus : public NetDialogs {};

HWND chatHandle() { return findWindowTitled("チャット"); }

}  // namespace

// The steps handed to runProgram host a session, join a second client to it, click a destination
// box, measure what it painted and shut everything down. The results land in locals declared
// outside the lambda, so the expectations can read them once runProgram has returned.
TEST_F(NetChatBoxFocus, AFocusedDestinationBoxDrawsNothingBesideItsBox) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  KRVCNetPlayerTable clientTable;
  std::unique_ptr<DPlay> client;
  bool focused = false;
  // A count of pixels can't be negative, so -1 fails the last expectation if the measuring step is
  // never reached.
  int darkPixels = -1;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    openConnectionDialog(window);
    runInLoop([&, window] {
      openSessionAsHost(findWindowTitled("ネットワーク接続"), "卓", "親機");
      client = std::make_unique<DPlay>(clientTable);
      client->setWorld(&window->world());
      const KRVCNetPlayerBytes data = encodeNetPlayerData(window->world().getNetPlayerData());
      // A failed ASSERT_TRUE returns from this lambda only; the steps after it are still queued by
      // the outer one.
      ASSERT_TRUE(joinTestSession(*client, clientTable, window->getNetwork()->getDirectPlay()->getPlay()->GetHostPort(), data, "子機"));
    });
    runUntil([] { return chatHandle() && IsWindowVisible(GetDlgItem(chatHandle(), KRVCChatWindow::kFirstBox + 1)); });
    runInLoop([] {
      RECT r{};
      GetWindowRect(GetDlgItem(chatHandle(), KRVCChatWindow::kFirstBox + 1), &r);
      // GetWindowRect gives screen coordinates; a box from top 100 to bottom 113 is clicked at y
      // 106, six pixels in from its left edge.
      platform::ui::injectClick(platform::ui::MouseButton::Left, r.left + 6, (r.top + r.bottom) / 2);
    });
    runInLoop([&] {
      HWND box = GetDlgItem(chatHandle(), KRVCChatWindow::kFirstBox + 1);
      focused = GetFocus() == box;
      // UpdateWindow paints the invalidated box at once, so the pixels read below show it in its
      // present focus state.
      InvalidateRect(box, nullptr, TRUE);
      UpdateWindow(box);
      // The column right of the 13-pixel box, where the mark's edge begins.
      RECT client{};
      GetClientRect(box, &client);
      HDC dc = GetDC(box);
      darkPixels = 0;
      // Columns count from 0, so the box fills 0 to 12 and x = 13 is the first one past it; only
      // pure black adds to the count.
      for (int y = 0; y < client.bottom; ++y) darkPixels += GetPixel(dc, 13, y) == RGB(0, 0, 0) ? 1 : 0;
      ReleaseDC(box, dc);
      PostMessageA(findWindowTitled("ネットワーク接続"), WM_CLOSE, 0, 0);
    });
    runUntil([window] { return window->getNetwork()->getThread() == nullptr; });
    runInLoop([&, window] {
      // The client was given the main window's world, so it is stopped and destroyed before that
      // window is told to close.
      client->stop();
      client.reset();
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
    });
  });
  EXPECT_TRUE(focused);
  EXPECT_EQ(darkPixels, 0);
}
