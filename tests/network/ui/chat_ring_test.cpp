// The chat's ring: a received line rings only while "着信音" is checked and the chat window is
// hidden or not the active window; a player looking at the chat is not rung at.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "framework/app/application.h"
#include "network/dplay.h"
#include "network/net_player_table.h"
#include "network/ui/chat_line_record.h"
#include "network/ui/chat_window.h"
#include "platform/controls/controls.h"
#include "shell/main/main_window.h"
#include "shell/main/window_messages.h"
#include "tests/network/ui/program_steps.h"
#include "tests/support/game_script.h"

namespace {

// Posts a line to a chat window in four states and counts calls of its ring callback. Each state
// takes two queued steps: one prepares it and posts, the next reads the counter once the posted
// message has been handled.
class NetChatRing : public NetDialogs {};

// The record is read after this returns, so it must outlive the call.
void postLine(HWND chat, const char* text) {
  PostMessageA(chat, WM_CHAT_ADD_LINE, 7, reinterpret_cast<LPARAM>(KRVCChatLineRecord::make(text, 0)));
}

}  // namespace

TEST_F(NetChatRing, AReceivedLineRingsOnlyWhenAskedForAndTheChatIsNotLookedAt) {
  qkCApplication app;
  KRVCNetPlayerTable table;
  DPlay session(table);
  KRVCChatWindow* chat = nullptr;
  int rings = 0;
  // "hidden" differs from the first row only in beep, and the last row from "looked at" only in
  // active; each pair turns 0 rings into 1.
  const struct {
    const char* what;
    bool beep, shown, active;
    int rings;
  } cases[] = {
      {"no ring asked for, hidden", false, false, false, 0},
      {"looked at", true, true, true, 0},
      {"hidden", true, false, false, 1},
      {"shown behind the main window", true, true, false, 1},
  };
  // Starting at -1, a step that never ran cannot pass for a silent 0.
  int heard[4] = {-1, -1, -1, -1};
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    runInLoop([&, window] { chat = new KRVCChatWindow(window, session, [&rings] { ++rings; }); });
    for (int i = 0; i < 4; ++i) {
      // The index is copied because the loop has ended when the step runs.
      runInLoop([&, window, i] {
        const auto& c = cases[i];
        SendMessageA(GetDlgItem(chat->getHandle(), KRVCChatWindow::kBeep), BM_SETCHECK, c.beep ? BST_CHECKED : BST_UNCHECKED, 0);
        chat->show(c.shown ? SW_SHOW : SW_HIDE);
        // Comes after show, since SW_SHOW activates the chat and would spoil the last case.
        SetActiveWindow(c.active ? chat->getHandle() : window->getHandle());
        rings = 0;
        postLine(chat->getHandle(), "よろしく");
      });
      runInLoop([&, i] { heard[i] = rings; });
    }
    runInLoop([&, window] {
      chat->destroy();
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
    });
  });
  for (int i = 0; i < 4; ++i) EXPECT_EQ(heard[i], cases[i].rings) << cases[i].what;
}
