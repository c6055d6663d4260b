#include "tests/windows/window_fixture.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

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
// are most of the folder's size). Other tests run programs in that folder meanwhile: their settings
// files, saved games and autosave folders come and go. An entry gone by the time it is reached is
// passed over and the copy goes on with the rest; any other failure is named in failures, since a
// data file missing from the copy would fail the test later for no reason it could tell.
void copyProgramFolder(const std::filesystem::path& from, const std::filesystem::path& to, std::vector<std::string>& failures) {
  namespace fs = std::filesystem;
  const auto gone = [](const std::error_code& error) { return error == std::errc::no_such_file_or_directory; };
  std::error_code error;
  fs::create_directories(to, error);
  if (error) {
    failures.push_back(to.string() + ": " + error.message());
    return;
  }
  fs::directory_iterator it(from, error);
  for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
    const fs::path source = it->path();
    std::error_code entryError;
    const fs::file_status status = fs::status(source, entryError);
    if (entryError) {
      if (!gone(entryError)) failures.push_back(source.string() + ": " + entryError.message());
      continue;
    }
    const bool executable = (status.permissions() & fs::perms::owner_exec) != fs::perms::none;
    if (fs::is_directory(status)) {
      copyProgramFolder(source, to / source.filename(), failures);
    } else if (source.extension() != ".ini" && !executable) {
      fs::copy_file(source, to / source.filename(), fs::copy_options::overwrite_existing, entryError);
      if (entryError && !gone(entryError)) failures.push_back(source.string() + ": " + entryError.message());
    }
  }
  if (error && !gone(error)) failures.push_back(from.string() + ": " + error.message());
}

}  // namespace

void WindowTest::SetUp() {
  platform::backend::installWindowSurfaces();
  platform::controls::registerAll();
  folder = std::make_unique<TempDir>();
  std::vector<std::string> failures;
  copyProgramFolder(KRV_TEST_BIN_DIR, folder->file(""), failures);
  for (const std::string& failure : failures) ADD_FAILURE() << "copying the program folder: " << failure;
  ASSERT_TRUE(failures.empty());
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

int inkIn(HWND window, int left, int top, int right, int bottom) {
  HDC dc = GetDC(window);
  int ink = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      if (GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) > 200) ++ink;
    }
  ReleaseDC(window, dc);
  return ink;
}
