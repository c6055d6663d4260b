/*
 * Shows a modal message box in a window of its own and returns the id of the chosen button.
 * showMessageBoxWindow fills a Box on its stack, sizes it with layOut, creates the window, stores
 * the Box pointer in the window's user data and runs a ModalLoop. boxProcedure turns keys, mouse
 * clicks, WM_CLOSE and the posted decline message into a call of answer, which records the id and
 * ends the loop. Destructors then undo the set-up in reverse order, so the window is gone before
 * its fonts and the Box are.
 */
#include "platform/ui/message_box_window.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/core/kernel.h"
#include "platform/core/paint.h"
#include "platform/core/rect.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/desktop.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/window_manager.h"

namespace platform::ui {

namespace {

constexpr const char* kClassName = "KRV_MessageBox";
// Posted by declineMessageBox: the box answers it on its own thread.
constexpr UINT kDeclineMessage = WM_USER + 0x100;
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
constexpr int kButtonGap = 8;
constexpr int kFontHeight = 14;

// Lives on the stack of showMessageBoxWindow; the window only borrows a pointer to it. The entries
// of buttonRects match those of buttons index by index, and focus and pressed index both. An
// answer of 0 means that nothing has been chosen yet.
struct Box {
  std::string text;
  std::string caption;
  UINT type = 0;
  std::vector<int> buttons;
  int focus = 0;     // index of the button with the focus frame
  int pressed = -1;  // index of the button held down by the mouse
  int answer = 0;
  // Null until the window is set up and again once it is being torn down; answer() then records
  // the id without ending a loop.
  ModalLoop* loop = nullptr;
  HFONT font = nullptr;
  HFONT iconFont = nullptr;
  RECT textRect;
  std::vector<RECT> buttonRects;
};

Box* boxOf(HWND window) { return reinterpret_cast<Box*>(GetWindowLongPtrA(window, GWLP_USERDATA)); }

// Zero means a box without an icon, which also moves the text to the left margin in layOut.
UINT iconOf(UINT type) { return type & MB_ICONMASK; }

// The first answer wins, and an id of 0 is ignored. That is how Escape does nothing in a Yes/No
// box, where messageBoxEscapeAnswer returns 0.
void answer(HWND window, Box& box, int id) {
  if (!id || box.answer) return;
  box.answer = id;
  if (box.loop) box.loop->end(id);
}

int buttonAt(const Box& box, POINT p) {
  // Right and bottom edges are exclusive: a button from x = 12 to 92 is hit at 91 but not at 92,
  // and the gap between two buttons gives -1.
  for (std::size_t i = 0; i < box.buttonRects.size(); ++i) {
    const RECT& r = box.buttonRects[i];
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return static_cast<int>(i);
  }
  return -1;
}

// A filled disc with a glyph, in the colours of the icon kind.
void drawIcon(HDC dc, const Box& box, int x, int y) {
  UINT icon = iconOf(box.type);
  COLORREF fill = RGB(30, 90, 200);
  COLORREF ink = RGB(255, 255, 255);
  const char* glyph = "i";
  if (icon == MB_ICONHAND) {
    fill = RGB(200, 30, 30);
    glyph = "×";
  } else if (icon == MB_ICONQUESTION) {
    glyph = "?";
  } else if (icon == MB_ICONEXCLAMATION) {
    fill = RGB(240, 200, 20);
    ink = RGB(0, 0, 0);
    glyph = "!";
  }
  HBRUSH brush = CreateSolidBrush(fill);
  int r = kIconSize / 2;
  for (int row = 0; row < kIconSize; ++row) {
    // Works in half pixels, so that the disc is centred between the two middle rows and the radius
    // is kIconSize. Row 0 has dy = -31, which leaves 1024 - 961 = 63; half stops at 3, as 6 * 6
    // fits and 8 * 8 does not, so the row is 6 pixels wide. Row 15 has dy = -1 and is 30 wide.
    int dy = 2 * row + 1 - kIconSize;
    int half = 0;
    while ((2 * half + 2) * (2 * half + 2) + dy * dy <= kIconSize * kIconSize) ++half;
    RECT line{x + r - half, y + row, x + r + half, y + row + 1};
    FillRect(dc, &line, brush);
  }
  DeleteObject(brush);
  HGDIOBJ old = SelectObject(dc, box.iconFont);
  SetTextColor(dc, ink);
  RECT area{x, y, x + kIconSize, y + kIconSize};
  DrawTextA(dc, glyph, -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
}

void paint(HWND window, Box& box) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  if (dc) {
    RECT client;
    GetClientRect(window, &client);
    // Covers the whole client area, because WM_ERASEBKGND is answered without erasing anything.
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    SetBkMode(dc, TRANSPARENT);
    if (iconOf(box.type)) drawIcon(dc, box, kMargin, kMargin);
    HGDIOBJ old = SelectObject(dc, box.font);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    RECT textRect = box.textRect;
    DrawTextA(dc, box.text.c_str(), -1, &textRect, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    for (std::size_t i = 0; i < box.buttons.size(); ++i) {
      RECT r = box.buttonRects[i];
      bool down = box.pressed == static_cast<int>(i);
      FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
      if (box.focus == static_cast<int>(i)) {
        // The focused button is the one Enter presses: a dark outline around its edge.
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        // The outline takes the outermost pixel, so the raised or sunken edge moves inside it
        // instead of painting over it.
        InflateRect(&r, -1, -1);
      }
      RECT edge = r;
      DrawEdge(dc, &edge, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
      RECT label = r;
      if (down) OffsetRect(&label, 1, 1);
      DrawTextA(dc, messageBoxButtonLabel(box.buttons[i]), -1, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    // The font must be out of the DC before showMessageBoxWindow deletes it.
    SelectObject(dc, old);
  }
  EndPaint(window, &ps);
}

void moveFocus(HWND window, Box& box, int step) {
  int n = static_cast<int>(box.buttons.size());
  // Adding n keeps the left operand from going negative: with three buttons, a step of -1 from 0
  // gives (0 - 1 + 3) % 3 = 2. There must be at least one button, since n is the divisor.
  box.focus = (box.focus + step + n) % n;
  InvalidateRect(window, nullptr, FALSE);
}

LRESULT boxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Box* box = boxOf(window);
  // Messages sent while CreateWindowExA runs, and those sent during destruction, find no Box and
  // get the default handling.
  if (!box) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_PAINT: paint(window, *box); return 0;
    case WM_ERASEBKGND: return TRUE;
    case WM_KEYDOWN:
      switch (static_cast<int>(wParam)) {
        case VK_LEFT:
        case VK_UP: moveFocus(window, *box, -1); return 0;
        case VK_RIGHT:
        case VK_DOWN: moveFocus(window, *box, 1); return 0;
        case VK_TAB: moveFocus(window, *box, (GetKeyState(VK_SHIFT) & 0x8000) ? -1 : 1); return 0;
        case VK_RETURN:
        case VK_SPACE: answer(window, *box, box->buttons[static_cast<std::size_t>(box->focus)]); return 0;
        case VK_ESCAPE: answer(window, *box, messageBoxEscapeAnswer(box->type)); return 0;
        default: return 0;
      }
    case WM_LBUTTONDOWN: {
      int hit = buttonAt(*box, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (hit >= 0) {
        box->pressed = box->focus = hit;
        // With the capture the button release arrives here even when the pointer has left the
        // window.
        SetCapture(window);
        InvalidateRect(window, nullptr, FALSE);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      // Read before it is reset: the click counts only if the release is over the button that was
      // pressed, so dragging off a button takes the press back.
      int held = box->pressed;
      box->pressed = -1;
      if (GetCapture() == window) ReleaseCapture();
      InvalidateRect(window, nullptr, FALSE);
      if (held >= 0 && buttonAt(*box, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) == held)
        answer(window, *box, box->buttons[static_cast<std::size_t>(held)]);
      return 0;
    }
    // Not passed on to DefWindowProcA, which would destroy the window; it stays until WindowGuard
    // removes it, and stays open if there is no escape answer.
    case WM_CLOSE: answer(window, *box, messageBoxEscapeAnswer(box->type)); return 0;
    case kDeclineMessage: {
      // No is preferred even when Cancel is there too, so a Yes/No/Cancel box is declined with
      // IDNO. With neither of them, and more than one button, the box stays open.
      const bool hasNo = std::find(box->buttons.begin(), box->buttons.end(), IDNO) != box->buttons.end();
      answer(window, *box, hasNo ? IDNO : messageBoxEscapeAnswer(box->type));
      return 0;
    }
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

void registerBoxClass() {
  static std::once_flag once;
  // Boxes can be opened on several threads, and the class must be registered only once.
  std::call_once(once, [] {
    WNDCLASSA boxClass;
    boxClass.style = CS_SAVEBITS;
    boxClass.lpfnWndProc = &boxProcedure;
    boxClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    boxClass.lpszClassName = kClassName;
    platform::registerSystemClass(boxClass);
  });
}

// Sizes the text and the buttons; returns the client size.
SIZE layOut(Box& box) {
  // The window does not exist yet, so the text is measured in a memory DC with the same font that
  // paint uses.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, box.font);
  int textLeft = kMargin + (iconOf(box.type) ? kIconSize + kMargin : 0);
  // Text wraps at two thirds of the screen width, less the space beside it: on a 1024 pixel screen
  // with an icon, 682 - 56 - 12 = 614. It never gets less than 200.
  int maxWidth = std::max(200, GetSystemMetrics(SM_CXSCREEN) * 2 / 3 - textLeft - kMargin);
  RECT measured{0, 0, maxWidth, 0};
  DrawTextA(dc, box.text.c_str(), -1, &measured, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  SIZE captionSize{};
  GetTextExtentPoint32A(dc, box.caption.c_str(), static_cast<int>(box.caption.size()), &captionSize);
  SelectObject(dc, old);
  DeleteDC(dc);

  int textWidth = measured.right - measured.left;
  // An empty text still takes the height of one line.
  int textHeight = std::max<int>(measured.bottom - measured.top, kFontHeight);
  int contentHeight = std::max(textHeight, iconOf(box.type) ? kIconSize : 0);
  // The text is centred against the icon when it is the lower of the two: one line of 14 beside an
  // icon of 32 starts at 12 + 18 / 2 = 21.
  int textTop = kMargin + (contentHeight - textHeight) / 2;
  box.textRect = RECT{textLeft, textTop, textLeft + textWidth, textTop + textHeight};

  int n = static_cast<int>(box.buttons.size());
  int rowWidth = n * kButtonWidth + (n - 1) * kButtonGap;
  // The widest of text, button row and caption decides. Three buttons need 3 * 80 + 2 * 8 = 256,
  // or 280 with both margins; the caption also leaves room for a title bar button.
  int width = std::max({textLeft + textWidth + kMargin, rowWidth + 2 * kMargin,
                        static_cast<int>(captionSize.cx) + 3 * kMargin + GetSystemMetrics(SM_CXSIZE)});
  int buttonTop = kMargin + contentHeight + kMargin + 4;
  int x = (width - rowWidth) / 2;
  box.buttonRects.clear();
  for (int i = 0; i < n; ++i, x += kButtonWidth + kButtonGap)
    box.buttonRects.push_back(RECT{x, buttonTop, x + kButtonWidth, buttonTop + kButtonHeight});
  return SIZE{width, buttonTop + kButtonHeight + kMargin};
}

// A task-modal box without an owner disables every top-level window of its thread meanwhile.
class ThreadWindowsDisabled {
 public:
  ThreadWindowsDisabled() {
    EnumWindows(
        [](HWND window, LPARAM self) -> BOOL {
          // Windows that are already disabled are not recorded, so the destructor does not enable
          // them by mistake.
          if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId() && IsWindowEnabled(window)) {
            reinterpret_cast<ThreadWindowsDisabled*>(self)->m_windows.push_back(window);
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(this));
    for (HWND w : m_windows) EnableWindow(w, FALSE);
  }
  ~ThreadWindowsDisabled() {
    // A window may have been destroyed while the box was open, so each handle is checked again.
    for (HWND w : m_windows)
      if (IsWindow(w)) EnableWindow(w, TRUE);
  }

 private:
  std::vector<HWND> m_windows;
};

}  // namespace


const char* messageBoxButtonLabel(int id) {
  switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "キャンセル";
    case IDABORT: return "中止";
    case IDRETRY: return "再試行";
    case IDIGNORE: return "無視";
    case IDYES: return "はい";
    case IDNO: return "いいえ";
    // An unknown id gives an empty string rather than null, so paint can hand the result straight
    // to DrawTextA.
    default: return "";
  }
}

// Cancel if the box has it, else the only button, such as OK. Returns 0 when there are several
// buttons and no Cancel, meaning that the box cannot be dismissed without a choice.
int messageBoxEscapeAnswer(UINT type) {
  auto buttons = messageBoxButtons(type);
  if (std::find(buttons.begin(), buttons.end(), IDCANCEL) != buttons.end()) return IDCANCEL;
  return buttons.size() == 1 ? buttons[0] : 0;
}

// The class name tells these boxes from other windows. True means that the window is such a box,
// not that it has answered: the request is only posted.
bool declineMessageBox(HWND window) {
  char className[32] = {};
  if (!GetClassNameA(window, className, sizeof className) || std::strcmp(className, kClassName) != 0) return false;
  PostMessageA(window, kDeclineMessage, 0, 0);
  return true;
}

int showMessageBoxWindow(HWND owner, const char* text, const char* caption, UINT type) {
  registerBoxClass();
  if (owner && !IsWindow(owner)) owner = nullptr;
  HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;

  Box box;
  box.text = text ? text : "";
  box.caption = caption ? caption : "";
  box.type = type;
  box.buttons = messageBoxButtons(type);
  // The default button is stored in bits 8 to 11: MB_DEFBUTTON2 is 0x100 and gives index 1. An
  // index past the last button, such as MB_DEFBUTTON3 with two buttons, falls back to the first.
  int defaultIndex = static_cast<int>((type & MB_DEFMASK) >> 8);
  box.focus = defaultIndex < static_cast<int>(box.buttons.size()) ? defaultIndex : 0;
  box.font = CreateFontA(-kFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, 0, 0,
                         FIXED_PITCH, nullptr);
  box.iconFont = CreateFontA(-22, 0, 0, 0, FW_BOLD, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, 0, 0,
                             FIXED_PITCH, nullptr);
  struct FontRelease {
    Box& box;
    ~FontRelease() {
      if (box.font) DeleteObject(box.font);
      if (box.iconFont) DeleteObject(box.iconFont);
    }
  } fontRelease{box};

  SIZE client = layOut(box);
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  DWORD exStyle = WS_EX_DLGMODALFRAME;
  if (type & (MB_SYSTEMMODAL | MB_TOPMOST)) exStyle |= WS_EX_TOPMOST;
  RECT frame{0, 0, client.cx, client.cy};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  int width = frame.right - frame.left;
  int height = frame.bottom - frame.top;
  RECT area;
  if (root) {
    GetWindowRect(root, &area);
  } else {
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  }
  // Centred on the owner's top-level window, or on the work area without one. The lower bound of 0
  // keeps the title bar reachable when the owner is smaller than the box and near the screen's
  // edge.
  int x = std::max(0, area.left + (area.right - area.left - width) / 2);
  int y = std::max(0, area.top + (area.bottom - area.top - height) / 2);

  std::unique_ptr<ThreadWindowsDisabled> taskModal;
  // Must come before the box's window is created, or the enumeration would find the box and
  // disable it as well.
  if (!root && (type & MB_TASKMODAL)) taskModal = std::make_unique<ThreadWindowsDisabled>();
  ModalLoop loop(root);
  HWND window = CreateWindowExA(exStyle, kClassName, box.caption.c_str(), style, x, y, width, height, root, nullptr,
                                nullptr, nullptr);
  if (!window) return 0;
  struct WindowGuard {
    HWND window;
    Box& box;
    ModalLoop& loop;
    ~WindowGuard() {
      // The owner is restored before the box is destroyed, since a window that is still disabled
      // could not take over the activation. Clearing the user data keeps the messages of the
      // destruction away from the Box.
      box.loop = nullptr;
      loop.restoreOwner();
      if (IsWindow(window)) {
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
      }
    }
  } guard{window, box, loop};
  // From here on boxProcedure handles the messages itself, so everything it reads from the Box,
  // the layout included, has to be ready.
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&box));
  box.loop = &loop;
  ShowWindow(window, SW_SHOWNORMAL);
  SetActiveWindow(window);
  SetFocus(window);
  loop.run();
  if (box.answer) return box.answer;
  // The loop ended without a choice (WM_QUIT): the box answers as if closed.
  int escape = messageBoxEscapeAnswer(type);
  // Several buttons without Cancel give no escape answer, so the focused button's id is returned
  // instead of 0, which stands for failure.
  return escape ? escape : box.buttons[static_cast<std::size_t>(box.focus)];
}

// The handler is a plain function pointer, so the signature of showMessageBoxWindow has to stay
// the one setMessageBoxHandler expects.
void installMessageBox() { platform::setMessageBoxHandler(&showMessageBoxWindow); }

}  // namespace platform::ui
