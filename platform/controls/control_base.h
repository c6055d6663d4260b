// What every system control shares: its state object kept in the window's extra bytes, its font,
// notifications to the parent, the colours the parent chooses, and painting with the control's font.
#pragma once

#include <string>

#include "platform/controls/controls.h"
#include "platform/core/paint.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/window_manager.h"

namespace platform::controls::detail {

class ControlBase {
 public:
  explicit ControlBase(HWND window) : m_window(window) {}
  virtual ~ControlBase() = default;
  ControlBase(const ControlBase&) = delete;
  ControlBase& operator=(const ControlBase&) = delete;

  // The control's own handling; the base answers the font messages, paints through paint() and
  // passes the rest to DefWindowProcA.
  virtual LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  void setNotifyTarget(HWND target) { m_notifyTarget = target; }

 protected:
  virtual void paint(HDC dc) {}

  HWND window() const { return m_window; }
  DWORD style() const { return static_cast<DWORD>(GetWindowLongPtrA(m_window, GWL_STYLE)); }
  int id() const { return GetDlgCtrlID(m_window); }
  // Where notifications, colour requests and item drawing go: the parent, unless another window
  // stands in for it (the combo box for its drop-down list).
  HWND parent() const { return m_notifyTarget ? m_notifyTarget : GetParent(m_window); }
  RECT client() const;
  bool enabled() const { return IsWindowEnabled(m_window) != 0; }
  bool focused() const { return GetFocus() == m_window; }
  HFONT font() const;
  std::string text() const;
  void redraw() { InvalidateRect(m_window, nullptr, TRUE); }

  // WM_COMMAND with the control's id and the code to the parent.
  void command(WORD code);
  // WM_NOTIFY to the parent with the header filled in; the parent's answer.
  LRESULT notify(NMHDR& header);
  // Asks the parent for the brush of this control (WM_CTLCOLOR*), falling back to a system colour.
  HBRUSH colourBrush(HDC dc, UINT ctlColorMessage, int fallbackSysColour);
  // The height of a line of text in the control's font.
  int lineHeight() const;

 private:
  HWND m_window;
  HFONT m_font = nullptr;
  HWND m_notifyTarget = nullptr;
};

// The window procedure of a control class: T is made at WM_NCCREATE and deleted at WM_NCDESTROY.
template <class T>
LRESULT controlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* control = reinterpret_cast<ControlBase*>(GetWindowLongPtrA(window, 0));
  if (message == WM_NCCREATE && !control) {
    control = new T(window, *reinterpret_cast<const CREATESTRUCTA*>(lParam));
    SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(control));
  }
  if (!control) return DefWindowProcA(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(window, 0, 0);
    delete control;
    return DefWindowProcA(window, message, wParam, lParam);
  }
  return control->handle(message, wParam, lParam);
}

// The control object of a window of class T, or null.
template <class T>
T* controlOf(HWND window) {
  return dynamic_cast<T*>(reinterpret_cast<ControlBase*>(GetWindowLongPtrA(window, 0)));
}

void registerControlClass(const char* name, WNDPROC procedure, UINT classStyle = 0, HBRUSH background = nullptr);

// Drawing helpers shared by the controls.
void fillRect(HDC dc, const RECT& r, COLORREF colour);
void frameRect(HDC dc, const RECT& r, COLORREF colour);
void drawFocusFrame(HDC dc, const RECT& r);
// Text in a rectangle with the DT_ flags, the current font and colour, transparent.
void drawText(HDC dc, const std::string& text, RECT r, UINT format);
int textWidth(HDC dc, const std::string& text);
// Text with tab stops (pixel positions from the left edge; beyond the list every `step` pixels).
void drawTabbedText(HDC dc, const std::string& text, const RECT& r, const int* stops, int stopCount, int step);

// Selects the font for its lifetime.
class FontScope {
 public:
  FontScope(HDC dc, HFONT font) : m_dc(dc), m_old(font ? SelectObject(dc, font) : nullptr) {}
  ~FontScope() {
    if (m_old) SelectObject(m_dc, m_old);
  }
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;

 private:
  HDC m_dc;
  HGDIOBJ m_old;
};

}  // namespace platform::controls::detail
