// The chat window's message list as lines are sent: each line keeps the height of its own rows,
// and the list shows the newest line whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/app/application.h"
#include "network/dplay.h"
#include "network/ui/chat_window.h"
#include "shell/main/main_window.h"
#include "platform/controls/controls.h"
#include "platform/ui/dialog.h"
#include "tests/network/ui/program_steps.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"

namespace {

class NetChatLog : public NetDialogs {};

HWND chatHandle() {
  HWND chat = findWindowTitled("チャット");
  return chat && IsWindowVisible(chat) ? chat : nullptr;
}

RECT itemRect(HWND list, int index) {
  RECT r{};
  SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  return r;
}

}  // namespace

TEST_F(NetChatLog, EachLineKeepsItsRowsAndTheNewestIsSeenWhole) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  // Lines of 1, 2, 1, 3 and 1 rows (64 bytes a row, the name and prefix counted), twice: more
  // than the list shows at once, so it scrolls.
  const std::vector<std::string> once{"short", std::string(80, 'x'), "after", std::string(150, 'y'), "last"};
  std::vector<std::string> typed = once;
  typed.insert(typed.end(), once.begin(), once.end());
  std::vector<int> heights;
  RECT newest{}, client{};
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    openConnectionDialog(window);
    runInLoop([] { openSessionAsHost(findWindowTitled("ネットワーク接続"), "卓", "親機"); });
    runUntil([] { return chatHandle() != nullptr; });
    for (const std::string& text : typed) {
      runInLoop([text] {
        SetDlgItemTextA(chatHandle(), KRVCChatWindow::kInput, text.c_str());
        press(chatHandle(), KRVCChatWindow::kSend);
      });
    }
    runInLoop([&] {
      HWND list = GetDlgItem(chatHandle(), KRVCChatWindow::kLog);
      const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
      // Scrolled to the top, every line's rectangle is its own height.
      SendMessageA(list, LB_SETTOPINDEX, 0, 0);
      for (int i = 0; i < count; ++i) {
        const RECT r = itemRect(list, i);
        heights.push_back(static_cast<int>(r.bottom - r.top));
      }
      SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(count - 1), 0);
      newest = itemRect(list, count - 1);
      GetClientRect(list, &client);
      PostMessageA(findWindowTitled("ネットワーク接続"), WM_CLOSE, 0, 0);
    });
    runUntil([window] { return window->getNetwork()->getThread() == nullptr; });
    runInLoop([window] { PostMessageA(window->getHandle(), WM_CLOSE, 0, 0); });
  });
  EXPECT_EQ(heights, (std::vector<int>{12, 24, 12, 36, 12, 12, 24, 12, 36, 12}));
  EXPECT_GE(newest.top, 0);
  EXPECT_LE(newest.bottom, client.bottom);
}
