#include "tests/windows/window_fixture.h"

#include <filesystem>

#include "platform/backend/window_surfaces.h"
#include "platform/controls/controls.h"
#include "platform/core/paths.h"
#include "platform/core/message_queue.h"
#include "platform/core/window.h"
#include "platform/ui/window_manager.h"
#include "windows/common/window_templates.h"

namespace {

std::deque<std::function<void()>>* g_steps = nullptr;
HWND g_runner = nullptr;

LRESULT runnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP && g_steps && !g_steps->empty()) {
    auto step = std::move(g_steps->front());
    g_steps->pop_front();
    PostMessageA(window, WM_APP, 0, 0);  // the next step runs once this one is waiting or done
    step();
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// A copy of the program folder without the settings earlier runs left there (they are not this
// test's) and without the programs themselves (the windows run in this process; the two programs
// are most of the folder's size). Other tests run programs in that folder meanwhile, so a file
// that comes or goes during the copy is passed over instead of failing the test.
void copyProgramFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
  namespace fs = std::filesystem;
  std::error_code error;
  for (fs::recursive_directory_iterator it(from, error), end; !error && it != end; it.increment(error)) {
    const fs::path target = to / fs::relative(it->path(), from, error);
    const bool executable = (it->status(error).permissions() & fs::perms::owner_exec) != fs::perms::none;
    if (it->is_directory(error)) {
      fs::create_directories(target, error);
    } else if (it->path().extension() != ".ini" && !executable) {
      fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, error);
    }
    error.clear();
  }
}

}  // namespace

void WindowTest::SetUp() {
  platform::backend::installWindowSurfaces();
  platform::controls::registerAll();
  folder = std::make_unique<TempDir>();
  copyProgramFolder(KRV_TEST_BIN_DIR, folder->file(""));
  platform::setModuleFileNameForTesting(platform::storedPath(folder->file("game.exe")));
  tables = std::make_unique<KRVCGameTables>();
  tables->loadAll(platform::storedPath(folder->file("")));
  context = std::make_unique<KRVCWindowContext>(*tables, &openDialogs);
  setWindowContext(context.get());
  registerSharedWindowTemplates();
  static bool registered = false;
  if (!registered) {
    registered = true;
    WNDCLASSA c{};
    c.lpfnWndProc = &runnerProc;
    c.lpszClassName = "WindowTestRunner";
    RegisterClassA(&c);
  }
}

void WindowTest::TearDown() {
  if (g_runner) DestroyWindow(g_runner);
  g_runner = nullptr;
  setWindowContext(nullptr);
  context.reset();
  tables.reset();
  platform::setModuleFileNameForTesting("");
  folder.reset();
}

void WindowTest::script(std::deque<std::function<void()>> steps) {
  static std::deque<std::function<void()>> held;
  held = std::move(steps);
  g_steps = &held;
  if (!g_runner) g_runner = CreateWindowExA(0, "WindowTestRunner", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  PostMessageA(g_runner, WM_APP, 0, 0);
}

void WindowTest::pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// Beside the tests (their working folder), not in the /tmp every test run on the machine shares.
std::string WindowTest::picturePath(const char* name) const {
  std::filesystem::create_directories("png");
  return std::filesystem::absolute(std::string("png/") + name).string();
}
