// "tooltips_class32": a pop-up that shows a tool's text after the pointer rests on it. Tools are
// windows (TTF_IDISHWND) or rectangles of a window; the tooltip learns about the pointer from
// relayed mouse messages, sent by the owner (TTM_RELAYEVENT) or by the tool windows it subclasses
// (TTF_SUBCLASS).
#include <algorithm>
#include <vector>

#include "platform/controls/control_base.h"
#include "platform/controls/registration.h"
#include "platform/core/rect.h"
#include "platform/core/timer.h"
#include "platform/ui/desktop.h"

namespace platform::controls::detail {
namespace {

// Both properties are set on the tool's window, not on the tooltip. toolSubclassProc is a plain
// function without an object, so this is where it finds the tooltip and the procedure it replaced.
constexpr const char* kTipProperty = "krv.tooltip";
constexpr const char* kPreviousProcProperty = "krv.tooltip.proc";
// The first timer waits before showing, the second ends a tip that has been up long enough, and
// the third keeps checking that the pointer is still on the tool.
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr UINT_PTR kWatchTimer = 3;
constexpr UINT kDefaultInitial = 500;
constexpr UINT kDefaultAutoPop = 5000;

// With TTF_IDISHWND the id is the tool's window handle and the rectangle plays no part in finding
// the tool. Otherwise the rectangle is in client coordinates of hwnd. The pair of hwnd and id
// identifies a tool.
struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  std::string text;
};

LRESULT toolSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// relay() notes the tool under the pointer and starts the show timer, onTimer() shows the tip if
// the pointer is still there, and the pop and watch timers take it down again. m_current is the
// tool last entered and can be set while no tip is visible; m_shown says whether one is.
class ToolTip : public ControlBase {
 public:
  ToolTip(HWND window, const CREATESTRUCTA&) : ControlBase(window) {}

  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_NCCREATE:
        // Always a pop-up above everything, whatever style the creator gave.
        SetWindowLongPtrA(window(), GWL_STYLE, static_cast<LONG_PTR>((style() & 0xFFFF) | WS_POPUP | WS_BORDER));
        SetWindowLongPtrA(window(), GWL_EXSTYLE, WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
        return ControlBase::handle(message, wParam, lParam);
      case WM_DESTROY:
        // The tool windows may outlive the tooltip, so they get their own procedures back while
        // its window still exists.
        for (const Tool& tool : m_tools) unsubclass(subclassedWindow(tool));
        return 0;
      case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
      // Mouse messages pass through the tip to what lies beneath, so it does not get in the way of
      // the tool it describes.
      case WM_NCHITTEST: return HTTRANSPARENT;
      case TTM_ACTIVATE:
        m_active = wParam != 0;
        if (!m_active) hide();
        return 0;
      case TTM_SETDELAYTIME: {
        // The delay is read as a signed 16-bit number, so -1 comes out negative and restores the
        // default.
        int value = static_cast<int>(static_cast<short>(LOWORD(lParam)));
        if (wParam == TTDT_INITIAL) m_initial = value < 0 ? kDefaultInitial : static_cast<UINT>(value);
        else if (wParam == TTDT_AUTOPOP) m_autoPop = value < 0 ? kDefaultAutoPop : static_cast<UINT>(value);
        else if (wParam == TTDT_AUTOMATIC) {
          m_initial = value < 0 ? kDefaultInitial : static_cast<UINT>(value);
          // The automatic setting derives both times from one value, in the proportion of the
          // defaults: 300 gives a delay of 300 and a display time of 3000 milliseconds.
          m_autoPop = value < 0 ? kDefaultAutoPop : static_cast<UINT>(value) * 10;
        }
        return 0;
      }
      case TTM_ADDTOOLA: return addTool(reinterpret_cast<const TOOLINFOA*>(lParam));
      case TTM_DELTOOLA: deleteTool(reinterpret_cast<const TOOLINFOA*>(lParam)); return 0;
      case TTM_NEWTOOLRECTA:
        // A visible tip needs no extra step here: the watch timer tests the new rectangle on its
        // next tick and hides the tip if the pointer is now outside.
        if (Tool* tool = find(reinterpret_cast<const TOOLINFOA*>(lParam))) tool->rect = reinterpret_cast<const TOOLINFOA*>(lParam)->rect;
        return 0;
      case TTM_UPDATETIPTEXTA:
        if (Tool* tool = find(reinterpret_cast<const TOOLINFOA*>(lParam))) {
          const char* text = reinterpret_cast<const TOOLINFOA*>(lParam)->lpszText;
          tool->text = text ? text : "";
          if (m_shown) redraw();
        }
        return 0;
      case TTM_GETTOOLINFOA: {
        auto* info = reinterpret_cast<TOOLINFOA*>(lParam);
        Tool* tool = find(info);
        if (!tool) return FALSE;
        fill(*tool, *info);
        return TRUE;
      }
      case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(m_tools.size());
      case TTM_ENUMTOOLSA: {
        if (wParam >= m_tools.size()) return FALSE;
        if (lParam) fill(m_tools[wParam], *reinterpret_cast<TOOLINFOA*>(lParam));
        return TRUE;
      }
      case TTM_GETCURRENTTOOLA:
        // A tool that the pointer rests on does not count until its tip is up. With a null lParam
        // the call only answers whether there is one.
        if (!m_shown || m_current < 0) return FALSE;
        if (lParam) fill(m_tools[static_cast<std::size_t>(m_current)], *reinterpret_cast<TOOLINFOA*>(lParam));
        return TRUE;
      case TTM_POP: hide(); return 0;
      case TTM_RELAYEVENT:
        if (lParam) relay(*reinterpret_cast<const MSG*>(lParam));
        return 0;
      case WM_TIMER: onTimer(wParam); return 0;
      case WM_ERASEBKGND: return 1;
      default: return ControlBase::handle(message, wParam, lParam);
    }
  }

  // The tool windows this tooltip subclassed; their relayed messages come through here too.
  bool usesWindow(HWND window) const {
    // Several tools can share one window, so deleteTool() asks this before it gives the window its
    // procedure back.
    return std::any_of(m_tools.begin(), m_tools.end(), [&](const Tool& t) { return subclassedWindow(t) == window; });
  }
  // Called by toolSubclassProc while a tool window is being destroyed. It drops the tools that
  // subclass that window and also those that merely name it as owner.
  void forgetWindow(HWND gone) {
    std::erase_if(m_tools, [&](const Tool& t) { return subclassedWindow(t) == gone || t.hwnd == gone; });
    if (m_current >= static_cast<int>(m_tools.size())) hide();
  }

 private:
  // The window whose procedure is replaced for a tool: the tool itself with TTF_IDISHWND,
  // otherwise the window containing its rectangle. Null means the owner relays the messages, and
  // subclass() and unsubclass() accept that null.
  static HWND subclassedWindow(const Tool& tool) {
    if (!(tool.flags & TTF_SUBCLASS)) return nullptr;
    return (tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.hwnd;
  }

  static void fill(const Tool& tool, TOOLINFOA& info) {
    info.uFlags = tool.flags;
    info.hwnd = tool.hwnd;
    info.uId = tool.id;
    info.rect = tool.rect;
    // The text stays the tooltip's own; the caller gets a pointer to it only when it gave no buffer.
    if (info.lpszText) {
      std::copy(tool.text.begin(), tool.text.end(), info.lpszText);
      info.lpszText[tool.text.size()] = '\0';
    }
  }

  // The result points into the vector, so it holds only until a tool is added or removed.
  Tool* find(const TOOLINFOA* info) {
    if (!info) return nullptr;
    for (Tool& tool : m_tools)
      if (tool.hwnd == info->hwnd && tool.id == info->uId) return &tool;
    return nullptr;
  }

  LRESULT addTool(const TOOLINFOA* info) {
    // A smaller structure would not have all the fields read below.
    if (!info || info->cbSize < sizeof(TOOLINFOA)) return FALSE;
    Tool tool;
    tool.flags = info->uFlags;
    tool.hwnd = info->hwnd;
    tool.id = info->uId;
    tool.rect = info->rect;
    tool.text = info->lpszText ? info->lpszText : "";
    // Tested before anything is stored, so a refused tool leaves no entry and no subclassed window
    // behind.
    if ((tool.flags & TTF_IDISHWND) && !IsWindow(reinterpret_cast<HWND>(tool.id))) return FALSE;
    m_tools.push_back(tool);
    subclass(subclassedWindow(tool));
    return TRUE;
  }

  void deleteTool(const TOOLINFOA* info) {
    Tool* tool = find(info);
    if (!tool) return;
    HWND subclassed = subclassedWindow(*tool);
    // The index has to be worked out before the erase, which makes the pointer useless.
    int index = static_cast<int>(tool - m_tools.data());
    if (index == m_current) hide();
    m_tools.erase(m_tools.begin() + index);
    // Keeps the index on the same tool: removing tool 1 while tool 3 is current makes it 2.
    if (m_current > index) --m_current;
    if (subclassed && !usesWindow(subclassed)) unsubclass(subclassed);
  }

  void subclass(HWND tool) {
    // A window is subclassed once at most. A second tool on it shares the first hook; replacing
    // the procedure again would store toolSubclassProc as its own predecessor and make it call
    // itself without end.
    if (!tool || GetPropA(tool, kTipProperty)) return;
    SetPropA(tool, kTipProperty, window());
    LONG_PTR previous = SetWindowLongPtrA(tool, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&toolSubclassProc));
    SetPropA(tool, kPreviousProcProperty, reinterpret_cast<HANDLE>(previous));
  }

  void unsubclass(HWND tool) {
    // A window that carries another tooltip's property is left alone.
    if (!tool || !IsWindow(tool) || GetPropA(tool, kTipProperty) != window()) return;
    auto previous = reinterpret_cast<LONG_PTR>(GetPropA(tool, kPreviousProcProperty));
    // Only when nothing subclassed it after us; otherwise the chain would lose that procedure.
    if (GetWindowLongPtrA(tool, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&toolSubclassProc)) {
      // The properties go only together with the procedure. If another subclass sits on top, they
      // stay, because toolSubclassProc still needs them to pass messages on.
      SetWindowLongPtrA(tool, GWLP_WNDPROC, previous);
      RemovePropA(tool, kPreviousProcProperty);
      RemovePropA(tool, kTipProperty);
    }
  }

  // The tool under a relayed message's point, or -1.
  int toolAt(const MSG& msg) const {
    // The point is in client coordinates of the message's window, the same as the rectangles of
    // its tools. Where rectangles overlap, the tool added first wins.
    POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    for (std::size_t i = 0; i < m_tools.size(); ++i) {
      const Tool& tool = m_tools[i];
      if (tool.flags & TTF_IDISHWND) {
        if (reinterpret_cast<HWND>(tool.id) == msg.hwnd) return static_cast<int>(i);
      } else if (tool.hwnd == msg.hwnd && PtInRect(&tool.rect, p)) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }

  void relay(const MSG& msg) {
    if (msg.message < WM_MOUSEFIRST || msg.message > WM_MOUSELAST) return;
    int tool = toolAt(msg);
    if (msg.message != WM_MOUSEMOVE) {
      // A click hides the tip; it comes back only after the pointer has left the tool.
      hide();
      m_current = tool;
      m_clicked = true;
      return;
    }
    // Moves within one tool change nothing, so the delay runs from entering it and is not
    // restarted by each move. This is also what keeps the tip away after a click, since the
    // clicked tool has become the current one.
    if (tool == m_current) return;
    // Also cancels a show timer still running for the previous tool.
    hide();
    m_clicked = false;
    m_current = tool;
    if (tool < 0 || !m_active) return;
    if (m_initial == 0) show();
    else SetTimer(window(), kShowTimer, m_initial, nullptr);
  }

  void onTimer(WPARAM timer) {
    if (timer == kShowTimer) {
      // A window timer repeats until it is killed, and this one is meant to fire once.
      KillTimer(window(), kShowTimer);
      // The pointer may have left without a relayed message, so its real position is checked.
      // Resetting to -1 lets the next move over the tool start the delay again.
      if (m_current >= 0 && !m_clicked && pointerOnTool(m_tools[static_cast<std::size_t>(m_current)])) show();
      else m_current = -1;
    } else if (timer == kPopTimer) {
      // m_current is kept, so further moves on the same tool do not bring the tip straight back.
      hide();
    } else if (timer == kWatchTimer) {
      // Nothing here is told when the pointer leaves a tool for a window that relays no messages,
      // so the position is polled.
      if (m_current < 0 || !pointerOnTool(m_tools[static_cast<std::size_t>(m_current)])) {
        hide();
        m_current = -1;
      }
    }
  }

  static bool pointerOnTool(const Tool& tool) {
    POINT p;
    GetCursorPos(&p);
    if (tool.flags & TTF_IDISHWND) {
      HWND tw = reinterpret_cast<HWND>(tool.id);
      HWND under = WindowFromPoint(p);
      // A child window inside the tool counts as the tool.
      return under == tw || IsChild(tw, under);
    }
    if (!IsWindow(tool.hwnd)) return false;
    ScreenToClient(tool.hwnd, &p);
    return PtInRect(&tool.rect, p) != 0;
  }

  void show() {
    if (m_current < 0) return;
    const Tool& tool = m_tools[static_cast<std::size_t>(m_current)];
    // A tool without text shows nothing and sends no TTN_SHOW.
    if (tool.text.empty()) return;
    // paint() draws this copy, so it does not depend on the tool still being in the list.
    m_text = tool.text;
    HDC dc = GetDC(window());
    SIZE size{0, 0};
    {
      FontScope scope(dc, font());
      GetTextExtentPoint32A(dc, m_text.c_str(), static_cast<int>(m_text.size()), &size);
    }
    ReleaseDC(window(), dc);
    int width = size.cx + 8, height = size.cy + 6;
    POINT p;
    GetCursorPos(&p);
    // The tip is pushed left to stay on the screen: 200 wide on a screen of 1024, it starts at 824
    // at most. The inner max keeps the clamp limits in order when the tip is wider than the
    // screen.
    int x = std::clamp<int>(p.x, 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - width));
    int y = p.y + 20;
    // Below the pointer if it fits, otherwise above. With a height of 20 on a screen of 768 and
    // the pointer at 760, 780 + 20 is too far, so y becomes 736.
    if (y + height > GetSystemMetrics(SM_CYSCREEN)) y = p.y - height - 4;
    SetWindowPos(window(), HWND_TOPMOST, x, y, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    m_shown = true;
    redraw();
    SetTimer(window(), kPopTimer, m_autoPop, nullptr);
    SetTimer(window(), kWatchTimer, 100, nullptr);
    NMHDR header;
    header.code = TTN_SHOW;
    notify(header);
  }

  void hide() {
    // The timers go before the test for a visible tip, so a tip that is still waiting to appear is
    // cancelled too. TTN_POP is sent only if one was up.
    KillTimer(window(), kShowTimer);
    KillTimer(window(), kPopTimer);
    KillTimer(window(), kWatchTimer);
    if (!m_shown) return;
    // Cleared before the parent hears of it, so a hide() caused by its answer ends early and sends
    // no second TTN_POP.
    m_shown = false;
    ShowWindow(window(), SW_HIDE);
    NMHDR header;
    header.code = TTN_POP;
    notify(header);
  }

  void paint(HDC dc) override {
    RECT r = client();
    fillRect(dc, r, GetSysColor(COLOR_INFOBK));
    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    // Without TTS_NOPREFIX an ampersand in the text is taken as a prefix mark and not drawn as
    // such.
    drawText(dc, m_text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | ((style() & TTS_NOPREFIX) ? DT_NOPREFIX : 0));
  }

  std::vector<Tool> m_tools;
  std::string m_text;
  int m_current = -1;
  UINT m_initial = kDefaultInitial;
  UINT m_autoPop = kDefaultAutoPop;
  bool m_active = true;
  bool m_shown = false;
  bool m_clicked = false;
};

// The relay comes first and never swallows a message: the window's former procedure still gets it.
// Both properties are read at the start because the WM_NCDESTROY branch removes them, and the
// forwarding at the end still needs the old procedure.
LRESULT toolSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto tip = static_cast<HWND>(GetPropA(window, kTipProperty));
  auto previous = reinterpret_cast<WNDPROC>(GetPropA(window, kPreviousProcProperty));
  if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && IsWindow(tip)) {
    MSG msg;
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = static_cast<DWORD>(GetMessageTime());
    GetCursorPos(&msg.pt);
    SendMessageA(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
  }
  // This is the last message a window receives, so the tooltip must drop its handle now.
  if (message == WM_NCDESTROY) {
    if (auto* owner = IsWindow(tip) ? controlOf<ToolTip>(tip) : nullptr) owner->forgetWindow(window);
    RemovePropA(window, kTipProperty);
    RemovePropA(window, kPreviousProcProperty);
  }
  return previous ? CallWindowProcA(previous, window, message, wParam, lParam) : DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

// CS_SAVEBITS keeps the pixels under the tip, so hiding it need not make the windows beneath
// repaint.
void registerToolTip() { registerControlClass(TOOLTIPS_CLASSA, &controlProc<ToolTip>, CS_SAVEBITS); }

}  // namespace platform::controls::detail
