// The editor's menus, accelerators and dialogs driven by real input: key presses and clicks go
// through the desktop's input and the program's own loop, as a map maker's do.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor/app/application.h"
#include "editor/app/main_window.h"
#include "editor/app/resources.h"
#include "editor/windows/map/map_window.h"
#include "framework/app/application.h"
#include "platform/backend/compositor.h"
#include "platform/controls/controls.h"
#include "platform/core/paint.h"
#include "platform/core/paths.h"
#include "platform/core/window.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/input.h"
#include "platform/ui/menu.h"
#include "tests/editor/app/editor_run.h"
#include "tests/editor/app/program_folder.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/real_input.h"
#include "tests/support/step_runner.h"
#include "tests/support/temp_dir.h"

namespace {

// Alt held with a letter: the menu bar opens the popup with that access key.
void altWith(char letter) {
  platform::ui::injectKey(VK_MENU, true);
  pressKey(letter);
  platform::ui::injectKey(VK_MENU, false);
}

// A side's anthem that cannot be opened (the program folder here has no tunes) is reported when
// its BGM button is pressed; the map settings stay open with their edits, and OK keeps them.
TEST(EditorMenuInput, AnAnthemThatCannotBeOpenedIsReportedAndTheSettingsStayOpen) {
  ProgramFolder folder;
  qkCApplication app;
  MessageBoxRecorder boxes;
  bool stayedOpen = false;
  KRVMECMainWindow* m = nullptr;
  bool finished = false;
  runEditor(m, finished, [&](KRVMECMainWindow&) {
    runInLoop([] { altWith('E'); });
    runInLoop([] { pressKey('M'); });
    runInLoop([] { clickWindow(GetDlgItem(findDialog("マップ設定"), 1081)); });
    runInLoop([] { clickDroppedItem(GetDlgItem(findDialog("マップ設定"), 1081), 1); });  // BLUE: USER
    runInLoop([] { clickWindow(GetDlgItem(findDialog("マップ設定"), 1203)); });
    runInLoop([&] {
      HWND d = findDialog("マップ設定");
      stayedOpen = d != nullptr;
      ASSERT_NE(d, nullptr);
      clickWindow(GetDlgItem(d, 1201));
    });
    runInLoop([&] {
      EXPECT_EQ(findDialog("マップ設定"), nullptr);
      EXPECT_EQ(m->document().map().countries[0].control, 1);
      closeEditor(m, finished);
    });
  });
  EXPECT_TRUE(stayedOpen);
  int reported = 0;
  for (const RecordedBox& box : boxes.boxes()) reported += (box.caption + box.text).find("anthem1.wav") != std::string::npos;
  EXPECT_EQ(reported, 1);
}

}  // namespace
