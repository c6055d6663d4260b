// The end of a network game whose session is already gone: the host was lost while the end report
// was up, so the session ended, and the game's run ends after it, asking the main window for a
// further game of the same participants as every finished network game does.
#include <gtest/gtest.h>

#include <memory>

#include "framework/app/application.h"
#include "network/ui/net_wait_dialog.h"
#include "platform/core/window.h"
#include "shell/main/main_window.h"
#include "shell/main/window_messages.h"
#include "tests/network/ui/program_steps.h"
#include "tests/support/game_script.h"

TEST_F(NetDialogs, AFurtherGameAskedForAfterTheSessionEndedWaitsForNobody) {
  qkCApplication app;
  bool waitingShown = false;
  runProgram([&waitingShown](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    runUntil(skipOpening(window));
    // What the game thread posts when its run ends after the end report of a network game.
    runInLoop([window] {
      PostMessageA(window->getHandle(), WM_MAIN_END_GAME, 0, 0);
      PostMessageA(window->getHandle(), WM_MAIN_NETWORK_GAME, 1, 0);
    });
    // The waiting dialog would wait for a host that is gone; a player could only cancel it.
    auto polls = std::make_shared<int>(0);
    runUntil([&waitingShown, polls] {
      if (HWND waiting = findDialog("マップ選択待ち")) {
        waitingShown = true;
        press(waiting, KRVCNetMapWaitDialog::kCancel);
        return true;
      }
      return ++*polls > 20;
    });
    runUntil([window] { return GetActiveWindow() == window->getHandle(); });
    runInLoop([window] { PostMessageA(window->getHandle(), WM_CLOSE, 0, 0); });
  });
  EXPECT_FALSE(waitingShown);
}
