// The map editor built as its program is (one global application object, the backend's start),
// with a scripted user who leaves it one way, named by the first argument: "menu" (the exit
// command), "closebox" (a click on the main window's close box) or "sigterm". With an unsaved
// map (the sample map opened through File -> Open, not yet saved as an intermediate file):
// "unsaved-sigterm" (SIGTERM at once), "unsaved-question" (SIGTERM while the save question the
// close box brought up waits) or "unsaved-box" (SIGTERM while the map size dialog asks, in a
// yes/no box, whether to cut the map). The exit code is the program's; 3 when the question or box
// never came, 4 when a save question came up after the signal (answered "no" here, so the run
// ends), 5 when the yes/no box was answered yes (the map cut without the user's word).
// "early-sigterm": SIGTERM while the editor starts, before it has made any window (6 when the signal
// never reached the program). "saved-map-menu": the sample map changed, saved as a map file through
// its dialog, then left by the exit command (7 when the save question came, answered "no" here).
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "editor/app/application.h"
#include "editor/app/main_window.h"
#include "editor/app/resources.h"
#include "framework/app/application.h"
#include "platform/backend/program.h"
#include "platform/core/message_box.h"
#include "platform/core/paths.h"
#include "platform/controls/controls.h"
#include "platform/ui/file_dialog.h"
#include "platform/win32.h"
#include "platform/ui/frame_layout.h"
#include "platform/ui/input.h"
#include "tests/support/real_input.h"
#include "tests/support/step_runner.h"
#include "tests/support/process_program.h"

qkCApplication g_application;

namespace {

std::string g_way;
bool g_askedAfterSignal = false;
bool g_questionSeen = false;
HWND g_questionAtSignal = nullptr;
bool g_boxAnsweredYes = false;
bool g_askedAfterMapSave = false;

// The save question of an unsaved map, when it is up.
HWND saveQuestion() {
  HWND dialog = GetActiveWindow();
  return dialog && GetDlgItem(dialog, IDYES) && GetDlgItem(dialog, IDNO) && GetDlgItem(dialog, IDCANCEL) ? dialog : nullptr;
}

void signalNow() {
  g_questionAtSignal = saveQuestion();
  kill(getpid(), SIGTERM);  // to the process, as from outside
  // Until the program has ended: a question after the signal is noted and answered "no".
  runUntil([] {
    HWND question = saveQuestion();
    if (question && question != g_questionAtSignal) {
      g_askedAfterSignal = true;
      SendMessageA(question, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(question, IDNO)));
    }
    return false;
  });
}

void clickCloseBox(HWND main) {
  platform::ui::FrameLayout frame;
  platform::ui::frameLayoutOf(main, frame);
  platform::ui::injectClick(platform::ui::MouseButton::Left, (frame.closeBox.left + frame.closeBox.right) / 2,
                            (frame.closeBox.top + frame.closeBox.bottom) / 2);
}

// The file dialog the step before opened, once it is up, confirmed with the path.
void chooseFile(const std::string& path) {
  runUntil([path] {
    HWND files = GetActiveWindow();
    HWND name = GetDlgItem(files, kFileDialogNameEdit);
    if (!name) return false;
    SetWindowTextA(name, path.c_str());
    SendMessageA(files, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(files, IDOK)));
    return true;
  });
}

// The sample map opened through File -> Open, then changed: its first hex painted with another
// plain terrain.
void openSampleMapUnsaved(KRVMECMainWindow* main) {
  runInLoop([main] { PostMessageA(main->getHandle(), WM_COMMAND, ID_FILE_OPEN, 0); });
  const std::string sample = platform::storedPath(std::string(KRV_BIN_DIR) + "/map/sample.krm");
  chooseFile(sample);
  runUntil([main, sample] {
    KRVMECDocument& doc = main->document();
    if (!doc.map().present || doc.getFileName() != toStoredSeparators(sample)) return false;
    for (int t = 0; t < static_cast<int>(doc.tables().lands.size()); ++t) {
      if (t == doc.hex(0, 0).land || !doc.isOrdinaryTerrain(t)) continue;
      doc.terrainChoice = {1, 0, static_cast<std::uint16_t>(t), doc.land(t).image};
      if (doc.isLinearTerrainSelected()) continue;  // roads and rivers are laid, not painted
      doc.paintTerrain(0, 0);
      break;
    }
    return true;
  });
  runUntil([main] { return main->document().map().present && !main->document().saved; });
}

// The changed map saved as a map file of this driver's own, through its dialog.
void saveAsMapFile(KRVMECMainWindow* main) {
  const std::string file = processProgramPath(KRV_BIN_DIR, "editor_exit_driver") + ".krm";
  std::remove(file.c_str());  // no overwrite question
  const std::string path = platform::storedPath(file);
  runInLoop([main] { PostMessageA(main->getHandle(), WM_COMMAND, ID_SAVE_MAP_AS, 0); });
  chooseFile(path);
  runUntil([main, path] { return main->document().getFileName() == toStoredSeparators(path); });
}

void leave(HWND main) {
  if (g_way == "menu" || g_way == "saved-map-menu") {
    platform::ui::FrameLayout frame;
    platform::ui::frameLayoutOf(main, frame);
    platform::ui::injectClick(platform::ui::MouseButton::Left, frame.menuBar.left + 12,
                              (frame.menuBar.top + frame.menuBar.bottom) / 2);
    // The file menu is open now: its exit item by its mnemonic.
    runInLoop([] { pressKey('X'); });
    if (g_way == "saved-map-menu")
      // A save question would come from the exit command: noted and answered "no", so the run ends.
      runUntil([] {
        if (HWND question = saveQuestion()) {
          g_askedAfterMapSave = true;
          SendMessageA(question, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(question, IDNO)));
        }
        return false;
      });
  } else if (g_way == "closebox") {
    clickCloseBox(main);
  } else if (g_way == "sigterm" || g_way == "unsaved-sigterm") {
    signalNow();
  } else if (g_way == "unsaved-box") {
    // The map grows to the largest size, then is made the smallest: the box asks about cutting it.
    for (int row : {2, 0}) {
      runInLoop([main] { PostMessageA(main, WM_COMMAND, ID_MAP_SIZE, 0); });
      runUntil([row] {
        HWND size = GetActiveWindow();
        if (!GetDlgItem(size, 1003)) return false;
        for (int list : {1003, 1005}) SendDlgItemMessageA(size, list, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
        PostMessageA(size, WM_COMMAND, MAKEWPARAM(1000, BN_CLICKED), 0);
        return true;
      });
    }
    runUntil([] {
      HWND box = findWindowTitled("確認");
      if (!box || GetWindow(box, GW_CHILD)) return false;
      g_questionSeen = true;
      signalNow();
      return true;
    });
  } else if (g_way == "unsaved-question") {
    clickCloseBox(main);
    runUntil([] {
      if (!saveQuestion()) return false;
      g_questionSeen = true;
      signalNow();
      return true;
    });
  } else {
    std::fprintf(stderr, "unknown way out: %s\n", g_way.c_str());
  }
}

}  // namespace

void qkCApplication::run() {
  if (g_way == "early-sigterm") {
    kill(getpid(), SIGTERM);
    // The signal's own thread takes it: wait until it has, so that it surely came before any window.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!platform::backend::programEndRequested() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!platform::backend::programEndRequested()) std::exit(6);
  }
  // The boxes are shown as always; the answer of a yes/no one is noted.
  platform::MessageBoxHandler show = platform::setMessageBoxHandler({});
  platform::setMessageBoxHandler([show](HWND owner, const char* text, const char* caption, UINT type) {
    const int answer = show(owner, text, caption, type);
    if ((type & 0xF) == MB_YESNO && answer == IDYES) g_boxAnsweredYes = true;
    return answer;
  });
  KRVMECStartOptions options;
  options.dataFolder = KRV_BIN_DIR;
  options.afterStart = [](KRVMECMainWindow& main) {
    HWND window = main.getHandle();
    if (g_way == "early-sigterm") return;
    if (g_way.rfind("unsaved-", 0) == 0 || g_way == "saved-map-menu") openSampleMapUnsaved(&main);
    if (g_way == "saved-map-menu") saveAsMapFile(&main);
    runInLoop([window] { leave(window); });
  };
  runEditor(options);
}

int main(int argc, char** argv) {
  if (argc > 1) g_way = argv[1];
  // The program folder is the sample data's, as for the installed editor; the settings file is this
  // driver's own, as the exit tests run side by side.
  platform::setModuleFileNameForTesting(platform::storedPath(processProgramPath(KRV_BIN_DIR, "editor_exit_driver")));
  const int status = platform::backend::runProgram(argc, argv, qkCMain);
  if ((g_way == "unsaved-question" || g_way == "unsaved-box") && !g_questionSeen) return 3;
  if (g_askedAfterSignal) return 4;
  if (g_askedAfterMapSave) return 7;
  return g_boxAnsweredYes ? 5 : status;
}
