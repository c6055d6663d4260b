/*
 * Steps that a runner calls again and again until they answer true: each looks at the program's
 * present state, does at most one small thing and returns, so the loop can handle the result
 * before the next call. The closing step builds on the saving step, which in turn waits for the
 * computer players.
 */
#include "tests/support/game_script.h"

#include <memory>

#include "engine/clock/game_thread.h"
#include "engine/clock/think_thread.h"
#include "shell/main/main_window.h"
#include "shell/opening/opening_window.h"
#include "world/model/game.h"

#include "platform/core/message_queue.h"
#include "platform/core/window.h"
#include "platform/ui/window_manager.h"

// The step keeps a reference to seen, which must outlive it.
std::function<bool()> skipOpening(KRVCMainWindow* window, bool& seen) {
  return [window, &seen] {
    if (window->hasGameLayout()) return true;
    auto* opening = dynamic_cast<KRVCOpeningWindow*>(window->getOpeningWindow());
    if (!opening) return false;
    seen = true;
    if (opening->m_bLogoPlaying && opening->m_pLogo) {
      SendMessageA(opening->m_pLogo->getHandle(), WM_LBUTTONDOWN, 0, 0);
    } else if (opening->m_pTitle) {
      SendMessageA(opening->getHandle(), WM_LBUTTONDOWN, 0, 0);
    } else if (HWND movie = GetActiveWindow(); movie && movie != opening->getHandle() && movie != window->getHandle()) {
      // The movie is taken to be the active window that is neither the opening nor the main
      // window.
      PostMessageA(movie, WM_LBUTTONUP, 0, 0);
    }
    return false;
  };
}

std::function<bool()> skipOpening(KRVCMainWindow* window) {
  // The returned step owns the flag that the inner step refers to, so the flag lives as long as
  // the step.
  auto seen = std::make_shared<bool>(false);
  return [seen, skip = skipOpening(window, *seen)] { return skip(); };
}

bool windowUpOverMain(KRVCMainWindow* window) {
  HWND active = GetActiveWindow();
  return active && active != window->getHandle() && IsWindowVisible(active);
}

bool computerPlayersRest(KRVCMainWindow* window) {
  KRVCGameThread* thread = window->world().getGameThread();
  // Without a game thread nobody is thinking, which counts as rest.
  return thread == nullptr || thread->thinkThread().isIdle();
}

bool markSavedOnceComputerPlayersRest(KRVCMainWindow* window) {
  if (!computerPlayersRest(window)) return false;
  window->world().setSaved(true);
  return true;
}

bool closeOnceComputerPlayersRest(KRVCMainWindow* window) {
  if (!markSavedOnceComputerPlayersRest(window)) return false;
  PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
  return true;
}

void showNoNoticesOfTheRun(KRVCGame* game) {
  KRVCEnvironment& env = game->environment();
  env.ShowFight = 0;
  env.ShowIncome = 0;
  env.ShowBuildDialog = 0;
  env.MapOnBombAnim = 0;
  env.MovingFight = 0;
}
