#include "tests/support/game_script.h"

#include <memory>

#include "engine/clock/game_thread.h"
#include "engine/clock/think_thread.h"
#include "shell/main/main_window.h"
#include "shell/opening/opening_window.h"
#include "world/model/game.h"

#include "platform/core/message_queue.h"
#include "platform/controls/controls.h"
#include "platform/core/window.h"
#include "platform/ui/input.h"
#include "platform/ui/window_manager.h"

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
      PostMessageA(movie, WM_LBUTTONUP, 0, 0);
    }
    return false;
  };
}

std::function<bool()> skipOpening(KRVCMainWindow* window) {
  auto seen = std::make_shared<bool>(false);
  return [seen, skip = skipOpening(window, *seen)] { return skip(); };
}

bool windowUpOverMain(KRVCMainWindow* window) {
  HWND active = GetActiveWindow();
  return active && active != window->getHandle() && IsWindowVisible(active);
}

void clickMiddleOf(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  platform::ui::injectClick(platform::ui::MouseButton::Left, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void clickDroppedItem(HWND combo, int item) {
  RECT r;
  GetWindowRect(combo, &r);
  const int height = static_cast<int>(SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0));
  platform::ui::injectClick(platform::ui::MouseButton::Left, r.left + 20, r.bottom + 1 + height * item + height / 2);
}

bool computerPlayersRest(KRVCMainWindow* window) {
  KRVCGameThread* thread = window->world().getGameThread();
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
