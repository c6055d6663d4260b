/*
 * Runs the game inside the test process and acts on its windows through messages. A test may first
 * call useSaveFolder, then runProgram, whose steps queue conditions and actions with runUntil and
 * runInLoop. The helpers below look up controls in whichever window is active at that moment, so a
 * step has to wait for its dialog before acting on it.
 */
#include "tests/shell/files/game_program_steps.h"

#include <filesystem>
#include <utility>

#include "framework/app/application.h"
#include "framework/base/ini_key.h"
#include "platform/controls/controls.h"
#include "platform/core/paths.h"
#include "platform/ui/file_dialog.h"
#include "platform/win32.h"
#include "shell/app/game_start.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "tests/support/game_script.h"
#include "tests/support/process_program.h"
#include "tests/support/process_settings.h"
#include "tests/support/temp_dir.h"
#include "windows/conditions/condition_setting_dialog.h"

// run() takes no arguments, so runProgram hands it the data folder and steps through this global.
KRVCGameStartOptions g_startOptions;
void qkCApplication::run() { runGame(g_startOptions); }

namespace {
// Each test binary keeps a settings file of its own beside the sample data.
std::string programOfThisTest() {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").filename().string();
  return processProgramPath(KRV_BIN_DIR, self);
}

void nameProgramAfterThisTest() { platform::setModuleFileNameForTesting(platform::storedPath(programOfThisTest())); }

const bool g_freshSettingsEachTest = startEachTestWithoutSettings(programOfThisTest());
}  // namespace

std::string useSaveFolder(const TempDir& folder) {
  // The folder's path ends in a separator, which is cut off here: "/tmp/a/" is stored as "/tmp/a".
  const std::string stored = platform::storedPath(folder.path().substr(0, folder.path().size() - 1));
  // Must precede the write below, so that the setting lands in this binary's own file.
  nameProgramAfterThisTest();
  qkCIniKey{"Environment", "SaveGamePath"}.writeString((stored + "\\").c_str());
  return stored;
}

void runProgram(std::function<void(KRVCMainWindow&)> steps) {
  nameProgramAfterThisTest();
  g_startOptions.dataFolder = KRV_BIN_DIR;
  g_startOptions.afterStart = std::move(steps);
  WinMain(nullptr, nullptr, const_cast<char*>(""), 0);
  // Drops the steps, whose captures refer to locals of the finished test.
  g_startOptions = {};
}

HWND active() { return GetActiveWindow(); }
HWND item(int id) { return GetDlgItem(active(), id); }
bool fileDialogUp() { return item(kFileDialogNameEdit) != nullptr; }
void press(int id) { SendMessageA(active(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(item(id))); }

void choose(int id, const char* text) {
  HWND list = item(id);
  const LRESULT at = SendMessageA(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
  SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  // CB_SETCURSEL sends no notification itself, so the dialog is told of the change here.
  SendMessageA(active(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

std::function<bool()> fileName(const std::string& name) {
  // The name is copied because the step runs after this function has returned.
  return [name] {
    if (!fileDialogUp()) return false;
    SetWindowTextA(item(kFileDialogNameEdit), name.c_str());
    press(IDOK);
    return true;
  };
}

void startSampleGameOfOnePersonAndTwoComputers(KRVCMainWindow* window) {
  // Posted, so this step returns without waiting for the dialogs that the next steps answer.
  runInLoop([window] { PostMessageA(window->getHandle(), WM_COMMAND, ID_NEW_GAME, 0); });
  runUntil(fileName("sample.krm"));
  runUntil([] {
    if (!item(KRVC_COND_OK)) return false;
    choose(KRVC_COND_PARTICIPATION + 0, "USER");
    choose(KRVC_COND_PARTICIPATION + 1, "COMP");
    choose(KRVC_COND_PARTICIPATION + 2, "COMP");
    press(KRVC_COND_OK);
    return true;
  });
}
