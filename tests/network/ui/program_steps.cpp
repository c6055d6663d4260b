/*
 * Runs the whole game program inside the test process and drives it through window messages.
 * runProgram leaves the test's steps in a global, which the application's run hands to runGame.
 * The dialog helpers address controls by id and are meant to run inside those steps, while the
 * program's windows exist. The fixture changes the session settings around each test and puts them
 * back.
 */
#include "tests/network/ui/program_steps.h"

#include <string>

#include "framework/app/application.h"
#include "network/ui/net_connect_dialog.h"
#include "platform/controls/controls.h"
#include "platform/core/paths.h"
#include "platform/ui/dialog.h"
#include "shell/app/game_start.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/process_program.h"
#include "windows/conditions/condition_setting_dialog.h"

KRVCGameStartOptions g_startOptions;
// run takes no arguments, so the options reach it through the global, which must be filled before
// WinMain is called.
void qkCApplication::run() { runGame(g_startOptions); }

void runProgram(std::function<void(KRVCMainWindow&)> steps) {
  // Each test process is a machine of its own with its own program folder and settings file: tests
  // and the machines they start run side by side and must not read each other's player names.
  platform::setModuleFileNameForTesting(platform::storedPath(processProgramPath(KRV_BIN_DIR, "network_ui_tests")));
  g_startOptions.dataFolder = KRV_BIN_DIR;
  g_startOptions.afterStart = std::move(steps);
  WinMain(nullptr, nullptr, const_cast<char*>(""), 0);
  // Drops the steps, whose captures may refer to locals of the test that has just finished.
  g_startOptions = {};
}

std::string picturePath(const char* name) { return std::string(KRV_BIN_DIR) + "/../tests/" + name; }
std::string sampleMap() { return platform::storedPath(std::string(KRV_BIN_DIR) + "/map/sample.krm"); }

std::string itemText(HWND dialog, int id) {
  // Zeroed, so the result is empty if nothing is written; longer texts are cut to 511 bytes.
  char text[512] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}
int listCount(HWND dialog, int id) { return static_cast<int>(SendMessageA(GetDlgItem(dialog, id), LB_GETCOUNT, 0, 0)); }
bool enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
// Sent, not posted: the dialog has handled the command when this returns, so presses can follow
// one another directly.
void press(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(id), 0); }

bool recorded(const MessageBoxRecorder& boxes, const std::string& text) {
  for (const RecordedBox& box : boxes.boxes())
    if (box.text == text) return true;
  return false;
}

// An empty result can also mean a box without a caption; recorded tells the two apart.
std::string captionOf(const MessageBoxRecorder& boxes, const std::string& text) {
  for (const RecordedBox& box : boxes.boxes())
    if (box.text == text) return box.caption;
  return "";
}

void openConnectionDialog(KRVCMainWindow* window) {
  runUntil(skipOpening(window));
  // Posted so that this step returns even if the command runs a dialog loop; the next step waits
  // for the title.
  runInLoop([window] { PostMessageA(window->getHandle(), WM_COMMAND, ID_NETWORK_GAME, 0); });
  runUntil([] { return findWindowTitled("ネットワーク接続") != nullptr; });
}

void openSessionAsHost(HWND dialog, const char* session, const char* player) {
  using C = KRVCNetConnectDialog;
  press(dialog, C::kOk);  // protocol
  press(dialog, C::kOk);  // host role
  SetDlgItemTextA(dialog, C::kHostName, session);
  SetDlgItemTextA(dialog, C::kPlayerName, player);
  press(dialog, C::kOk);
}

void chooseParticipation(HWND dialog, int side, int code) {
  HWND list = GetDlgItem(dialog, KRVC_COND_PARTICIPATION + side);
  const auto count = static_cast<int>(SendMessageA(list, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    if (static_cast<int>(SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) != code) continue;
    SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    // CB_SETCURSEL does not notify the parent, so the selection change is sent by hand. For side 2
    // the low word is KRVC_COND_PARTICIPATION + 2.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(KRVC_COND_PARTICIPATION + side, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  }
}

void NetDialogs::SetUp() {
  // Saved before the change, so TearDown restores the port too.
  m_saved = platform::net::sessionSettings();
  platform::net::SessionSettings s = m_saved;
  s.basePort = 0;
  platform::net::setSessionSettings(s);
}

void NetDialogs::TearDown() { platform::net::setSessionSettings(m_saved); }
