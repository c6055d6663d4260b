// The chat window as a player types into it: a click into the input field, the line typed, Enter.
// Enter sends the line as the send button does; on an empty field it sends nothing.
#include <gtest/gtest.h>

#include <string>

#include "framework/app/application.h"
#include "network/dplay.h"
#include "network/ui/chat_window.h"
#include "network/ui/net_connect_dialog.h"
#include "platform/ui/input.h"
#include "shell/main/main_window.h"
#include "tests/network/ui/program_steps.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"

namespace {

// Drives the chat window through injected mouse, text and key input inside a hosted session. The
// steps are queued and run later, in order, passing what they see to the closing checks through
// the test's locals. Input injected in one step is judged in a later one, so the message loop can
// handle it in between.
class NetChatKeys : public NetDialogs {};

// Looked up afresh at each use and null until the window exists, so steps that dereference it must
// follow the wait for a visible window.
KRVCChatWindow* chatWindow() { return dynamic_cast<KRVCChatWindow*>(qkCWindow::fromHandle(findWindowTitled("チャット"))); }

void pressKey(int key) {
  platform::ui::injectKey(key, true);
  platform::ui::injectKey(key, false);
}

}  // namespace

TEST_F(NetChatKeys, EnterInTheInputFieldSendsTheTypedLineAndNothingWhenItIsEmpty) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  std::string lastLine, fieldAfterEnter;
  std::size_t linesAfterEnter = 0, linesAfterEmptyEnter = 0;
  bool inputFocused = false;
  runProgram([&](KRVCMainWindow& main) {
    // Steps run after this lambda has returned, so those that need the window copy this pointer.
    KRVCMainWindow* window = &main;
    openConnectionDialog(window);
    runInLoop([] {
      HWND d = findWindowTitled("ネットワーク接続");
      openSessionAsHost(d, "卓", "親機");
    });
    runUntil([] { return chatWindow() != nullptr && IsWindowVisible(chatWindow()->getHandle()); });
    runInLoop([&] {
      RECT field{};
      GetWindowRect(GetDlgItem(chatWindow()->getHandle(), KRVCChatWindow::kInput), &field);
      // The centre in screen coordinates: edges at 100 and 180 give 140.
      platform::ui::injectClick(platform::ui::MouseButton::Left, (field.left + field.right) / 2, (field.top + field.bottom) / 2);
    });
    runInLoop([&] {
      inputFocused = GetFocus() == GetDlgItem(chatWindow()->getHandle(), KRVCChatWindow::kInput);
      platform::ui::injectText("よろしく");
    });
    runInLoop([] { pressKey(VK_RETURN); });
    runInLoop([&] {
      KRVCChatWindow* chat = chatWindow();
      // The baseline is taken before the second Enter below, whose effect shows only in the next
      // step.
      linesAfterEnter = chat->lines().size();
      lastLine = chat->lines().empty() ? "" : chat->lines().back().text;
      fieldAfterEnter = itemText(chat->getHandle(), KRVCChatWindow::kInput);
      pressKey(VK_RETURN);
    });
    runInLoop([&] {
      linesAfterEmptyEnter = chatWindow()->lines().size();
      PostMessageA(findWindowTitled("ネットワーク接続"), WM_CLOSE, 0, 0);
    });
    // The main window is closed only once the session's thread has gone.
    runUntil([window] { return window->getNetwork()->getThread() == nullptr; });
    runInLoop([window] { PostMessageA(window->getHandle(), WM_CLOSE, 0, 0); });
  });
  EXPECT_TRUE(inputFocused);
  EXPECT_EQ(lastLine, ">:よろしく");
  EXPECT_EQ(fieldAfterEnter, "");
  EXPECT_EQ(linesAfterEmptyEnter, linesAfterEnter);
}
