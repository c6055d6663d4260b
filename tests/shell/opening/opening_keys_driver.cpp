// The game built as its program is, with the player pressing one key (or clicking) at every stage of
// its start-up: on the logo, on the opening movie, just as the movie ends, on the title and as the
// game layout is made. The opening must still hand over to the game layout, whose window must then
// be shown; SIGTERM then ends the run as from outside. With altf4, Alt+F4 is pressed on the title
// only, and the program must end by itself.
// Argument: escape, enter, space, click or altf4. Exit code: the program's; 3 when no layout came
// within the time, 4 when the layout came but its window was not shown, 5 when a stage never came,
// 6 when Alt+F4 did not end the program.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/app/application.h"
#include "platform/backend/program.h"
#include "platform/ui/input.h"
#include "platform/win32.h"
#include "shell/app/game_start.h"
#include "shell/main/main_window.h"
#include "shell/opening/opening_window.h"
#include "tests/support/process_program.h"
#include "tests/support/real_input.h"
#include "tests/support/step_runner.h"

qkCApplication g_application;

namespace {

enum class Stage { Logo, Movie, Title, Layout, Closing, Done };

int g_key = 0;  // 0: a left click
bool g_altF4 = false;
int g_failure = 0;
Stage g_stage = Stage::Logo;
HWND g_opening = nullptr;

// What the player does, given where it goes.
void act(HWND target) {
  if (g_altF4) {
    platform::ui::injectKey(VK_MENU, true);
    pressKey(VK_F4);
    platform::ui::injectKey(VK_MENU, false);
    return;
  }
  if (g_key) {
    pressKey(g_key);
    return;
  }
  RECT r{};
  GetWindowRect(target, &r);
  platform::ui::injectClick(platform::ui::MouseButton::Left, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The opening, read only while its window is there (a window that went by itself is freed).
KRVCOpeningWindow* opening(KRVCMainWindow& main) {
  if (!g_opening) {
    if (qkCWindow* window = main.getOpeningWindow()) g_opening = window->getHandle();
  }
  if (!g_opening || !IsWindow(g_opening)) return nullptr;
  return dynamic_cast<KRVCOpeningWindow*>(main.getOpeningWindow());
}

// The movie's dialog once it plays: a shown top-level window of some size other than the main
// window and the opening (it waits at size 0 until its movie is open).
HWND movieDialog(HWND main) {
  for (HWND window : visibleTopLevelWindows()) {
    RECT r{};
    GetWindowRect(window, &r);
    if (window != main && window != g_opening && r.right > r.left) return window;
  }
  return nullptr;
}

void end(int failure, const char* what) {
  if (failure) std::fprintf(stderr, "opening_keys_driver: %s\n", what);
  g_failure = failure;
  g_stage = Stage::Done;
  kill(getpid(), SIGTERM);  // to the process, as from outside
}

}  // namespace

void qkCApplication::run() {
  KRVCGameStartOptions options;
  options.dataFolder = KRV_BIN_DIR;
  options.afterStart = [](KRVCMainWindow&) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    auto layoutSeenAt = deadline;
    runUntil([deadline, layoutSeenAt]() mutable {
      const auto now = std::chrono::steady_clock::now();
      // Looked up each time: once the program closes, the main window is gone.
      KRVCMainWindow* window = KRVCMainWindow::get();
      if (g_stage == Stage::Done || !window) return true;
      if (now >= deadline) {
        end(window->hasGameLayout() ? 5 : 3, "the start-up stalled");
        return true;
      }
      KRVCOpeningWindow* open = opening(*window);
      if (g_stage == Stage::Closing) {
        // The program ends by itself; the layout or the time running out means the close was lost.
        if (window->hasGameLayout() || now - layoutSeenAt > std::chrono::seconds(15)) end(6, "Alt+F4 did not end the program");
        return g_stage == Stage::Done;
      }
      if (window->hasGameLayout() && g_stage != Stage::Layout) {
        // Any stage not yet met was skipped past, which proves nothing about it.
        if (g_stage != Stage::Title) {
          end(5, "the layout came before the title was met");
          return true;
        }
        g_stage = Stage::Layout;
        layoutSeenAt = now;
        act(window->getHandle());
        return false;
      }
      switch (g_stage) {
        case Stage::Logo:
          if (open && open->m_bLogoPlaying && IsWindowVisible(g_opening)) {
            if (!g_altF4) act(g_opening);
            g_stage = Stage::Movie;
          }
          break;
        case Stage::Movie:
          if (HWND movie = movieDialog(window->getHandle())) {
            // The second press lands as the movie ends, before the title is up.
            if (!g_altF4) {
              act(movie);
              act(movie);
            }
            g_stage = Stage::Title;
          }
          break;
        case Stage::Title:
          if (open && open->m_pTitle && IsWindowVisible(g_opening)) {
            act(g_opening);
            if (g_altF4) {
              g_stage = Stage::Closing;
              layoutSeenAt = now;  // from here, the time the close has
            }
          }
          break;
        case Stage::Layout:
          if (now - layoutSeenAt < std::chrono::seconds(2)) break;
          if (!IsWindowVisible(window->getHandle()) || !window->hasGameLayout()) end(4, "the layout is not shown");
          else end(0, "");
          return true;
        case Stage::Closing:
        case Stage::Done: return true;
      }
      // Gone before handing over: nothing will come after it.
      if (g_opening && !IsWindow(g_opening) && !window->hasGameLayout()) {
        end(3, "the opening went without handing over");
        return true;
      }
      return false;
    }, 50);
  };
  runGame(options);
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string key = argv[1];
  if (key == "escape") g_key = VK_ESCAPE;
  else if (key == "enter") g_key = VK_RETURN;
  else if (key == "space") g_key = VK_SPACE;
  else if (key == "altf4") g_altF4 = true;
  else if (key != "click") return 2;
  platform::setModuleFileNameForTesting(
      platform::storedPath(processProgramPath(KRV_BIN_DIR, "opening_keys_driver_" + key)));
  // The game itself sees the other arguments only.
  std::vector<char*> arguments{argv[0]};
  for (int i = 2; i <= argc; ++i) arguments.push_back(argv[i]);
  const int status = platform::backend::runProgram(argc - 1, arguments.data(), qkCMain);
  if (g_failure) return g_failure;
  // Ended otherwise than the driver meant (before its stages were met): that proves nothing.
  if (g_stage != (g_altF4 ? Stage::Closing : Stage::Done)) return 5;
  return status;
}
