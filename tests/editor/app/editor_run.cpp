/*
 * Calls the program's WinMain inside the test and passes the steps in through the global start
 * options' afterStart hook.
 */
#include "tests/editor/app/editor_run.h"

#include <gtest/gtest.h>

#include "editor/app/application.h"
#include "editor/app/main_window.h"
#include "framework/app/application.h"
#include "platform/core/window.h"

extern KRVMECStartOptions g_startOptions;

void runEditor(KRVMECMainWindow*& main, const bool& finished, std::function<void(KRVMECMainWindow&)> steps) {
  g_startOptions.dataFolder = KRV_BIN_DIR;
  g_startOptions.afterStart = [&main, steps = std::move(steps)](KRVMECMainWindow& window) {
    main = &window;
    steps(window);
  };
  WinMain(nullptr, nullptr, const_cast<char*>(""), 0);
  // Drops the hook, whose reference to main must not outlive this run.
  g_startOptions = {};
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(finished);
}

void closeEditor(KRVMECMainWindow* main, bool& finished) {
  finished = true;
  main->document().saved = 1;
  // Posted, so the calling step returns before the close is handled.
  PostMessageA(main->getHandle(), WM_CLOSE, 0, 0);
}
