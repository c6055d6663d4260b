// The menu loop: popup menus (TrackPopupMenu), the menu bar and the system menu. The loop runs on
// the calling thread with the mouse captured by a hidden menu window, so that every mouse and key
// message passes through it while other messages (timers, posted messages) are dispatched as usual.
// The chosen command is posted after the loop has ended and WM_EXITMENULOOP has been sent, so the
// owner sees it once TrackPopupMenu has returned.
#include <algorithm>
#include <mutex>
#include <optional>

#include "platform/core/paint.h"
#include "platform/core/rect.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/desktop.h"
#include "platform/ui/menu_internal.h"
#include "platform/ui/window_manager.h"

namespace platform::ui::menu_detail {

namespace {

constexpr const char* kMenuClassName = "#32768";

LRESULT menuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void registerMenuClass() {
  static const bool registered = [] {
    WNDCLASSA menuClass;
    menuClass.lpfnWndProc = menuWindowProc;
    menuClass.lpszClassName = kMenuClassName;
    menuClass.style = CS_SAVEBITS;
    platform::registerSystemClass(menuClass);
    return true;
  }();
  (void)registered;
}

class MenuTracker;
thread_local MenuTracker* t_tracker = nullptr;

// The menu loops open on any thread, so that a window becoming active elsewhere can end them.
struct OpenLoop {
  HWND ownerTop;  // the top-level window whose menu it is
  HWND holder;
};
std::mutex g_openLoopsLock;
std::vector<OpenLoop> g_openLoops;

void addOpenLoop(HWND owner, HWND holder) {
  HWND top = GetAncestor(owner, GA_ROOT);
  std::lock_guard guard(g_openLoopsLock);
  g_openLoops.push_back({top ? top : owner, holder});
}

void removeOpenLoop(HWND holder) {
  std::lock_guard guard(g_openLoopsLock);
  std::erase_if(g_openLoops, [holder](const OpenLoop& loop) { return loop.holder == holder; });
}

struct Level {
  HMENU menu = nullptr;
  HWND window = nullptr;
  std::vector<MenuItem> items;
  std::vector<RECT> boxes;
  SIZE size;
  int highlighted = -1;
};

int nextSelectable(const std::vector<MenuItem>& items, int from, int step) {
  int count = static_cast<int>(items.size());
  if (count == 0) return -1;
  int index = from;
  for (int tries = 0; tries < count; ++tries) {
    index = ((index + step) % count + count) % count;
    if (items[static_cast<std::size_t>(index)].selectable()) return index;
  }
  return -1;
}

class MenuTracker {
 public:
  MenuTracker(HWND owner, UINT flags) : m_owner(owner), m_flags(flags) {}

  // A popup menu at a screen point; opened from the keyboard, its first item is chosen.
  UINT runPopup(HMENU menu, POINT at, bool system, bool byKeyboard = false) {
    m_system = system;
    if (!begin(TRUE)) return 0;
    if (!openLevel(menu, at, -1, system ? 1 : 0)) {
      finish();
      return 0;
    }
    if (byKeyboard) highlight(0, nextSelectable(m_levels.back().items, -1, 1));
    GetCursorPos(&m_start);
    loop();
    return finish();
  }

  // The bar of the owner; startItem opens that item (mouse or access key) or selects the first
  // (keyboard).
  UINT runBar(int startItem, bool openPopup, bool byKeyboard) {
    m_bar = true;
    if (!begin(FALSE)) return 0;
    SendMessageA(m_owner, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(m_owner)), 0);
    auto items = itemsOf(GetMenu(m_owner));
    if (!items || items->empty()) {
      finish();
      return 0;
    }
    selectBarItem(startItem >= 0 ? startItem : nextSelectable(*items, -1, 1), openPopup, byKeyboard);
    GetCursorPos(&m_start);
    m_pressed = startItem >= 0 && !byKeyboard;  // the button that opened the bar is down
    loop();
    return finish();
  }

  bool resultIsSystem() const { return m_resultSystem; }
  bool holds(HWND holder) const { return holder == m_holder; }

  // Another window became active: the menu closes at once, with nothing chosen, and gives up the
  // mouse, even while a dialog opened from inside the loop runs its own; the loop ends as soon as
  // it runs again.
  void cancel() {
    closeLevelsFrom(0);
    if (m_bar) setBarHighlight(m_owner, -1);
    m_result = 0;
    m_passedOn.reset();
    m_done = true;
    if (GetCapture() == m_holder) ReleaseCapture();
  }

  void paint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    for (const Level& level : m_levels)
      if (level.window == window && dc) drawPopup(dc, level.menu, level.items, level.boxes, level.size, level.highlighted, m_owner);
    EndPaint(window, &paint);
  }

  bool itemRect(int levelIndex, int item, RECT* out) const {
    if (levelIndex < 0 || levelIndex >= static_cast<int>(m_levels.size())) return false;
    const Level& level = m_levels[static_cast<std::size_t>(levelIndex)];
    if (item < 0 || item >= static_cast<int>(level.boxes.size())) return false;
    *out = level.boxes[static_cast<std::size_t>(item)];
    POINT origin{0, 0};
    ClientToScreen(level.window, &origin);
    OffsetRect(out, origin.x, origin.y);
    return true;
  }

 private:
  bool notify() const { return !(m_flags & TPM_NONOTIFY); }

  bool begin(BOOL popupLoop) {
    registerMenuClass();
    m_holder = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kMenuClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr,
                               nullptr, nullptr, nullptr);
    if (!m_holder) return false;
    t_tracker = this;
    addOpenLoop(m_owner, m_holder);
    if (notify()) SendMessageA(m_owner, WM_ENTERMENULOOP, popupLoop, 0);
    m_popupLoop = popupLoop;
    SetCapture(m_holder);
    return true;
  }

  UINT finish() {
    closeLevelsFrom(0);
    if (m_bar) setBarHighlight(m_owner, -1);
    removeOpenLoop(m_holder);
    t_tracker = nullptr;
    if (GetCapture() == m_holder) ReleaseCapture();
    DestroyWindow(m_holder);
    if (notify() && IsWindow(m_owner)) SendMessageA(m_owner, WM_EXITMENULOOP, m_popupLoop, 0);
    if (m_passedOn) {
      HWND target = IsWindow(m_passedOn->hwnd) ? m_passedOn->hwnd : m_owner;
      if (IsWindow(target)) PostMessageA(target, m_passedOn->message, m_passedOn->wParam, m_passedOn->lParam);
    }
    return m_result;
  }

  void loop() {
    MSG msg;
    while (!m_done) {
      if (GetCapture() != m_holder || !IsWindow(m_owner)) break;  // someone took the mouse: the menu closes
      BOOL got = GetMessageA(&msg, nullptr, 0, 0);
      if (got == 0) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      if (got < 0) continue;
      if ((msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) ||
          (msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCMBUTTONDBLCLK)) {
        mouse(msg);
      } else if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
        key(msg);
      } else {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    }
  }

  // Opening and closing -------------------------------------------------------------------------

  bool openLevel(HMENU menu, POINT at, int alignRight, int positionInParent) {
    if (notify())
      SendMessageA(m_owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                   MAKELPARAM(positionInParent, isSystemMenu(menu) ? 1 : 0));
    auto items = itemsOf(menu);
    if (!items || items->empty()) return false;
    Level level;
    level.menu = menu;
    level.items = std::move(*items);
    level.boxes = layoutPopup(level.items, m_owner, level.size);
    RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    int x = at.x, y = at.y;
    if (m_levels.empty() && !m_bar) {
      if (m_flags & TPM_RIGHTALIGN) x -= level.size.cx;
      else if (m_flags & TPM_CENTERALIGN) x -= level.size.cx / 2;
      if (m_flags & TPM_BOTTOMALIGN) y -= level.size.cy;
      else if (m_flags & TPM_VCENTERALIGN) y -= level.size.cy / 2;
    }
    // A submenu that does not fit on the right opens on the left of its parent.
    if (x + level.size.cx > screen.right && alignRight >= 0) x = alignRight - level.size.cx;
    x = std::clamp(x, 0, std::max(0, static_cast<int>(screen.right - level.size.cx)));
    y = std::clamp(y, 0, std::max(0, static_cast<int>(screen.bottom - level.size.cy)));
    level.window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kMenuClassName, "", WS_POPUP, x, y,
                                   level.size.cx, level.size.cy, nullptr, nullptr, nullptr, nullptr);
    if (!level.window) return false;
    m_levels.push_back(std::move(level));
    ShowWindow(m_levels.back().window, SW_SHOWNOACTIVATE);
    UpdateWindow(m_levels.back().window);
    return true;
  }

  void closeLevelsFrom(std::size_t first) {
    while (m_levels.size() > first) {
      HWND window = m_levels.back().window;
      m_levels.pop_back();
      DestroyWindow(window);
    }
  }

  void highlight(std::size_t levelIndex, int item) {
    Level& level = m_levels[levelIndex];
    if (level.highlighted == item) return;
    level.highlighted = item;
    InvalidateRect(level.window, nullptr, FALSE);
  }

  // Opens the popup of the highlighted item of a level (when it has one and is enabled).
  bool openSubmenu(std::size_t levelIndex, bool selectFirst) {
    Level& level = m_levels[levelIndex];
    if (level.highlighted < 0) return false;
    const MenuItem& item = level.items[static_cast<std::size_t>(level.highlighted)];
    if (!item.popup || item.inactive()) return false;
    RECT box;
    itemRect(static_cast<int>(levelIndex), level.highlighted, &box);
    HMENU popup = item.popup;
    int position = level.highlighted;
    closeLevelsFrom(levelIndex + 1);
    if (!openLevel(popup, POINT{box.right, box.top - kPopupBorder}, box.left, position)) return false;
    if (selectFirst) highlight(m_levels.size() - 1, nextSelectable(m_levels.back().items, -1, 1));
    return true;
  }

  void selectBarItem(int index, bool openPopup, bool selectFirst) {
    closeLevelsFrom(0);
    m_barItem = index;
    m_barItemByHover = false;
    setBarHighlight(m_owner, index);
    if (!openPopup || index < 0) return;
    auto items = itemsOf(GetMenu(m_owner));
    if (!items || index >= static_cast<int>(items->size())) return;
    const MenuItem& item = (*items)[static_cast<std::size_t>(index)];
    if (!item.popup || item.inactive()) return;
    RECT box = layoutBar(*items, barAreaOf(m_owner))[static_cast<std::size_t>(index)];
    if (openLevel(item.popup, POINT{box.left, box.bottom}, -1, index) && selectFirst)
      highlight(0, nextSelectable(m_levels.back().items, -1, 1));
  }

  void choose(std::size_t levelIndex, int index, bool byKeyboard) {
    const MenuItem& item = m_levels[levelIndex].items[static_cast<std::size_t>(index)];
    if (item.separator() || item.inactive()) return;
    if (item.popup) {
      highlight(levelIndex, index);
      openSubmenu(levelIndex, byKeyboard);
      return;
    }
    m_result = item.id;
    m_resultSystem = isSystemMenu(m_levels[levelIndex].menu);
    m_done = true;
  }

  // Mouse ---------------------------------------------------------------------------------------

  // The deepest open level under a screen point, and the item there (-1 over a border).
  bool levelAt(POINT p, std::size_t& levelIndex, int& item) const {
    for (std::size_t i = m_levels.size(); i-- > 0;) {
      RECT r;
      GetWindowRect(m_levels[i].window, &r);
      if (!PtInRect(&r, p)) continue;
      levelIndex = i;
      item = -1;
      POINT local{p.x - r.left, p.y - r.top};
      for (std::size_t k = 0; k < m_levels[i].boxes.size(); ++k)
        if (PtInRect(&m_levels[i].boxes[k], local)) item = static_cast<int>(k);
      return true;
    }
    return false;
  }

  void mouse(const MSG& msg) {
    POINT p = msg.pt;
    UINT message = msg.message;
    if (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK) message = message - WM_NCMOUSEMOVE + WM_MOUSEMOVE;
    bool down = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
                message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK;
    bool up = message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP;
    bool choosingButton = message == WM_LBUTTONUP || (message == WM_RBUTTONUP && (m_flags & TPM_RIGHTBUTTON));
    if (message == WM_MOUSEMOVE && (p.x != m_start.x || p.y != m_start.y)) m_moved = true;

    std::size_t levelIndex;
    int item;
    if (levelAt(p, levelIndex, item)) {
      if (down) m_pressed = true;
      if (message == WM_MOUSEMOVE && !m_moved) return;
      Level& level = m_levels[levelIndex];
      bool usable = item >= 0 && level.items[static_cast<std::size_t>(item)].selectable();
      if (level.highlighted != (usable ? item : -1)) {
        closeLevelsFrom(levelIndex + 1);
        highlight(levelIndex, usable ? item : -1);
        if (usable) openSubmenu(levelIndex, false);
      }
      if (up && choosingButton && usable && (m_pressed || m_moved)) choose(levelIndex, item, false);
      return;
    }
    int barItem = m_bar ? barItemAt(m_owner, p) : -1;
    if (barItem >= 0) {
      if (down && barItem == m_barItem && !m_levels.empty()) {
        // A title the pointer switched to is clicked to open it, as it would be with the menu
        // closed; a further click on the open title closes the menu.
        if (m_barItemByHover) m_barItemByHover = false;
        else m_done = true;
      } else if (down || (barItem != m_barItem && !m_levels.empty())) {
        selectBarItem(barItem, true, false);
        m_barItemByHover = !down;
      }
      return;
    }
    if (down) m_done = true;  // a click anywhere else dismisses the menu
  }

  // Keyboard ------------------------------------------------------------------------------------

  void moveBar(int step) {
    auto items = itemsOf(GetMenu(m_owner));
    if (!items) return;
    bool wasOpen = !m_levels.empty();
    selectBarItem(nextSelectable(*items, m_barItem, step), wasOpen, wasOpen);
  }

  void key(const MSG& msg) {
    if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
      accessKey(static_cast<char>(msg.wParam));
      return;
    }
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return;
    int vk = static_cast<int>(msg.wParam);
    // The character messages of letters are made here, since the loop does not translate keys.
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
      accessKey(static_cast<char>(vk));
      return;
    }
    Level* deepest = m_levels.empty() ? nullptr : &m_levels.back();
    std::size_t depth = m_levels.size();
    switch (vk) {
      case VK_UP:
      case VK_DOWN:
        if (deepest) {
          highlight(depth - 1, nextSelectable(deepest->items, deepest->highlighted < 0 && vk == VK_UP ? 0 : deepest->highlighted,
                                              vk == VK_DOWN ? 1 : -1));
        } else if (m_bar) {
          selectBarItem(m_barItem, true, true);
        }
        break;
      case VK_RIGHT:
        if (deepest && openSubmenu(depth - 1, true)) break;
        if (m_bar) moveBar(1);
        break;
      case VK_LEFT:
        if (depth > 1) {
          closeLevelsFrom(depth - 1);
        } else if (m_bar) {
          moveBar(-1);
        }
        break;
      case VK_RETURN:
        if (deepest && deepest->highlighted >= 0) {
          choose(depth - 1, deepest->highlighted, true);
        } else if (m_bar && !deepest) {
          selectBarItem(m_barItem, true, true);
        }
        break;
      case VK_ESCAPE:
        if (depth > 1 || (depth == 1 && m_bar)) {
          closeLevelsFrom(depth - 1);
        } else {
          m_done = true;
        }
        break;
      case VK_MENU:
      case VK_F10:
        m_done = true;
        break;
      default:
        // A function key the menu has no use for ends it and goes on to the program, so that its
        // accelerator works as it does with the menu closed.
        if (vk >= VK_F1 && vk <= VK_F12) {
          m_passedOn = msg;
          m_done = true;
        }
        break;
    }
  }

  void accessKey(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!m_levels.empty()) {
      Level& level = m_levels.back();
      for (std::size_t i = 0; i < level.items.size(); ++i) {
        if (level.items[i].selectable() && accessKeyOf(level.items[i].text) == c) {
          highlight(m_levels.size() - 1, static_cast<int>(i));
          choose(m_levels.size() - 1, static_cast<int>(i), true);
          return;
        }
      }
      return;
    }
    if (!m_bar) return;
    auto items = itemsOf(GetMenu(m_owner));
    for (std::size_t i = 0; items && i < items->size(); ++i)
      if ((*items)[i].selectable() && accessKeyOf((*items)[i].text) == c) {
        selectBarItem(static_cast<int>(i), true, true);
        return;
      }
  }

  HWND m_owner;
  UINT m_flags;
  HWND m_holder = nullptr;
  BOOL m_popupLoop = FALSE;
  bool m_bar = false;
  bool m_system = false;
  int m_barItem = -1;
  bool m_barItemByHover = false;  // the open title was reached by pointing, not clicked yet
  std::vector<Level> m_levels;
  POINT m_start;
  bool m_moved = false;
  bool m_pressed = false;
  bool m_done = false;
  UINT m_result = 0;
  bool m_resultSystem = false;
  std::optional<MSG> m_passedOn;
};

LRESULT menuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      if (t_tracker) {
        t_tracker->paint(window);
        return 0;
      }
      break;
    case WM_CANCELMODE:
      if (t_tracker && t_tracker->holds(window)) t_tracker->cancel();
      return 0;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_ERASEBKGND: return TRUE;
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Delivers the choice once the loop is over: a posted command, or the id itself with TPM_RETURNCMD.
BOOL deliver(HWND owner, UINT flags, UINT chosen, bool system) {
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (!chosen) return FALSE;
  if (system) return PostMessageA(owner, WM_SYSCOMMAND, chosen, 0);
  return PostMessageA(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
}

}  // namespace

void cancelMenusOnActivation(HWND active) {
  std::vector<HWND> holders;
  {
    std::lock_guard guard(g_openLoopsLock);
    for (const OpenLoop& loop : g_openLoops)
      if (loop.ownerTop != active) holders.push_back(loop.holder);
  }
  // Posted: the loop may run on another thread, and a loop waiting for input wakes up to it.
  for (HWND holder : holders) PostMessageA(holder, WM_CANCELMODE, 0, 0);
}

void trackBar(HWND window, int startItem, bool openPopup, bool system, bool byKeyboard) {
  if (t_tracker || !IsWindow(window)) return;
  MenuTracker tracker(window, 0);
  UINT chosen;
  if (system) {
    HMENU menu = GetSystemMenu(window, FALSE);
    RECT rect;
    GetWindowRect(window, &rect);
    RECT insets{0, 0, 0, 0};
    DWORD style = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE));
    AdjustWindowRectEx(&insets, style, FALSE, static_cast<DWORD>(GetWindowLongPtrA(window, GWL_EXSTYLE)));
    chosen = tracker.runPopup(menu, POINT{rect.left - insets.left, rect.top - insets.top}, true, byKeyboard);
  } else {
    chosen = tracker.runBar(startItem, openPopup, byKeyboard);
  }
  deliver(window, 0, chosen, tracker.resultIsSystem());
}

}  // namespace platform::ui::menu_detail

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  using namespace platform::ui::menu_detail;
  if (!IsMenu(menu) || !IsWindow(owner) || t_tracker) return FALSE;
  MenuTracker tracker(owner, flags);
  UINT chosen = tracker.runPopup(menu, POINT{x, y}, false);
  return deliver(owner, flags, chosen, tracker.resultIsSystem());
}

namespace platform::ui {

bool trackedMenuItemRect(int level, int item, RECT* screenRect) {
  using namespace menu_detail;
  return t_tracker && screenRect && t_tracker->itemRect(level, item, screenRect);
}

}  // namespace platform::ui
