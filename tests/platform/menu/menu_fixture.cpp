/*
 * Gives menu tests an owner window whose procedure logs messages, and a way to act while a menu
 * loop holds the thread. inLoop stores a function and starts a timer; whichever loop is running
 * dispatches WM_TIMER to recordingProc, which runs the function once the wanted popup is open. The
 * procedure reaches the fixture through the static current pointer, so that must be set for as
 * long as a window of this class exists.
 */
#include "tests/platform/menu/menu_fixture.h"

#include "platform/backend/window_surfaces.h"
#include "platform/core/rect.h"
#include "platform/core/timer.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/input.h"

MenuFixture* MenuFixture::current = nullptr;

namespace {

LRESULT recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MenuFixture* f = MenuFixture::current;
  switch (message) {
    case WM_TIMER: {
      if (wParam != MenuFixture::kScript) break;
      RECT probe;
      // The script waits until the loop has opened the popup level it needs. A timer comes after
      // input and painting, so what was injected before has been handled by then.
      if (!platform::ui::trackedMenuItemRect(f->scriptLevel, 0, &probe) && ++f->scriptTries < 1000) return 0;
      // The timer stops before the script runs, because a script may call inLoop again under the
      // same timer id, and a later KillTimer would cancel that new one. The 1000th failed try also
      // gets here, so a popup that never opens cannot stall the script for good.
      KillTimer(window, MenuFixture::kScript);
      // Moved into a local first: a nested inLoop assigns to scripted, which would otherwise
      // replace the function while it is running.
      if (auto script = std::move(f->scripted)) script();
      return 0;
    }
    case WM_INITMENUPOPUP:
      if (f->onInitMenuPopup) f->onInitMenuPopup(reinterpret_cast<HMENU>(wParam));
      break;
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      measure->itemWidth = MenuFixture::kOwnerItemWidth;
      measure->itemHeight = MenuFixture::kOwnerItemHeight;
      break;
    }
    case WM_DRAWITEM: {
      auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      FillRect(draw->hDC, &draw->rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      // Keeps the record of the draw rather than the pointer, which dies with the message.
      f->log.push_back({message, draw->itemState, static_cast<LPARAM>(draw->itemData)});
      // A second entry under WM_NULL carries the geometry: an item 24 high drawn with a device
      // context is logged as {WM_NULL, 24, 1}.
      f->log.push_back({WM_NULL, static_cast<WPARAM>(rectHeight(draw->rcItem)), draw->hDC != nullptr});
      return TRUE;
    }
    default: break;
  }
  if (message != WM_DRAWITEM && message != WM_TIMER) f->log.push_back({message, wParam, lParam});
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

void MenuFixture::SetUp() {
  // Must come before CreateWindowExA, which already sends messages to recordingProc.
  current = this;
  platform::backend::installWindowSurfaces();
  WNDCLASSA wc;
  wc.lpfnWndProc = recordingProc;
  wc.lpszClassName = "MenuTestOwner";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  RegisterClassA(&wc);
  window = CreateWindowExA(0, "MenuTestOwner", "メニュー", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                           nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  pump();
  log.clear();
}

void MenuFixture::TearDown() {
  // A test may have closed the window itself. The pointer is cleared afterwards, since destroying
  // the window still sends messages that get logged.
  if (IsWindow(window)) DestroyWindow(window);
  current = nullptr;
}

void MenuFixture::pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// Returns at once and f runs later, so what f captures by reference must outlive the loop. There
// is one slot: a second call before the timer fires replaces the first script.
void MenuFixture::inLoop(std::function<void()> f, int waitForLevel) {
  scripted = std::move(f);
  scriptLevel = waitForLevel;
  scriptTries = 0;
  SetTimer(window, kScript, 1, nullptr);
}

void MenuFixture::clickItemInLoop(int level, int item) {
  inLoop([level, item] {
    RECT r;
    // The rectangle is looked up when the script runs, as the popup has no place on screen before
    // then.
    ASSERT_TRUE(platform::ui::trackedMenuItemRect(level, item, &r));
    platform::ui::injectMouseMove(r.left + 5, r.top + rectHeight(r) / 2);
    platform::ui::injectClick(platform::ui::MouseButton::Left, r.left + 5, r.top + rectHeight(r) / 2);
  });
}

std::vector<Recorded> MenuFixture::recorded(UINT message) const {
  std::vector<Recorded> out;
  for (const Recorded& r : log)
    if (r.message == message) out.push_back(r);
  return out;
}

// The low word holds the command id; the high word tells menu from accelerator and is ignored, so
// both count.
bool MenuFixture::sawCommand(UINT id) const {
  for (const Recorded& r : recorded(WM_COMMAND))
    if (LOWORD(r.wParam) == id) return true;
  return false;
}

void MenuFixture::hoverItem(int level, int item) {
  RECT r;
  ASSERT_TRUE(platform::ui::trackedMenuItemRect(level, item, &r));
  platform::ui::injectMouseMove(r.left + 5, r.top + rectHeight(r) / 2);
}
