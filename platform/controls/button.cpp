// "Button": push buttons, check boxes, radio buttons, group boxes and owner-drawn buttons. A press
// captures the mouse; the release inside clicks: automatic styles change their check first, then
// BN_CLICKED goes to the parent.
#include "platform/controls/registration.h"

#include "platform/controls/control_base.h"
#include "platform/core/rect.h"

#include <algorithm>

namespace platform::controls::detail {
namespace {

class Button : public ControlBase {
 public:
  Button(HWND window, const CREATESTRUCTA&) : ControlBase(window) {}

  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_GETDLGCODE: return dialogCode();
      case WM_NCHITTEST:
        // A group box only frames the controls inside it: the mouse goes through to them.
        if (type() == BS_GROUPBOX) return HTTRANSPARENT;
        return ControlBase::handle(message, wParam, lParam);
      case WM_ERASEBKGND: return 1;  // paint() covers the whole control
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        if (type() == BS_GROUPBOX) return 0;
        // A button that tells of double clicks takes the second press as that notice alone; the
        // others take it as one more press.
        if (message == WM_LBUTTONDBLCLK && (type() == BS_OWNERDRAW || isRadio() || (style() & BS_NOTIFY))) {
          command(BN_DOUBLECLICKED);
          return 0;
        }
        SetFocus(window());
        SetCapture(window());
        m_tracking = true;
        setPushed(true);
        return 0;
      case WM_MOUSEMOVE:
        if (m_tracking && GetCapture() == window()) setPushed(inside(lParam));
        return 0;
      case WM_LBUTTONUP: {
        if (!m_tracking) return 0;
        m_tracking = false;
        bool clicked = inside(lParam);
        setPushed(false);
        if (GetCapture() == window()) ReleaseCapture();
        if (clicked) click();
        return 0;
      }
      case WM_CAPTURECHANGED:
      case WM_CANCELMODE:
        if (m_tracking) {
          m_tracking = false;
          setPushed(false);
        }
        return DefWindowProcA(window(), message, wParam, lParam);
      case WM_KEYDOWN:
        if (wParam == static_cast<WPARAM>(VK_SPACE) && type() != BS_GROUPBOX) setPushed(true);
        return 0;
      case WM_KEYUP:
        if (wParam == static_cast<WPARAM>(VK_SPACE) && m_pushed) {
          setPushed(false);
          click();
        }
        return 0;
      case WM_CHAR: return 0;
      case BM_CLICK:
        // Through the window's current procedure, so that subclasses see the press and release.
        if (enabled()) {
          SendMessageA(window(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
          SendMessageA(window(), WM_LBUTTONUP, 0, 0);
        }
        return 0;
      case BM_GETCHECK: return static_cast<LRESULT>(m_check);
      case BM_SETCHECK:
        if (m_check != wParam) {
          m_check = wParam;
          redraw();
        }
        return 0;
      case BM_GETSTATE:
        return static_cast<LRESULT>(m_check) | (m_pushed ? BST_PUSHED : 0) | (focused() ? BST_FOCUS : 0);
      case BM_SETSTATE: setPushed(wParam != 0); return 0;
      case BM_SETSTYLE:
        SetWindowLongPtrA(window(), GWL_STYLE, static_cast<LONG_PTR>((style() & ~BS_TYPEMASK) | (wParam & BS_TYPEMASK)));
        if (lParam) redraw();
        return 0;
      case WM_SETFOCUS:
        redrawFocusChange();
        if (style() & BS_NOTIFY) command(BN_SETFOCUS);
        return 0;
      case WM_KILLFOCUS:
        if (m_pushed && !m_tracking) setPushed(false);
        redrawFocusChange();
        if (style() & BS_NOTIFY) command(BN_KILLFOCUS);
        return 0;
      default: return ControlBase::handle(message, wParam, lParam);
    }
  }

 private:
  DWORD type() const { return style() & BS_TYPEMASK; }
  bool isRadio() const { return type() == BS_RADIOBUTTON || type() == BS_AUTORADIOBUTTON; }
  bool isCheck() const {
    DWORD t = type();
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
  }
  bool pushLike() const { return (style() & BS_PUSHLIKE) && (isCheck() || isRadio()); }

  LRESULT dialogCode() const {
    switch (type()) {
      case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      case BS_PUSHBUTTON:
      case BS_OWNERDRAW: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
      case BS_GROUPBOX: return DLGC_STATIC;
      default: return DLGC_BUTTON;
    }
  }

  bool inside(LPARAM lParam) const {
    RECT r = client();
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    return PtInRect(&r, p) != 0;
  }

  // A check box or radio button on a see-through background (a hollow brush from its parent) would
  // draw its new look over its old focus frame: the parent's picture under it is painted first.
  void redrawFocusChange() {
    HWND p = parent();
    if (p && (isCheck() || isRadio()) && !pushLike()) {
      HDC dc = GetDC(window());
      HBRUSH brush = dc ? colourBrush(dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE) : nullptr;
      if (dc) ReleaseDC(window(), dc);
      if (brush && brush == static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))) {
        RECT r;
        GetWindowRect(window(), &r);
        MapWindowPoints(nullptr, p, reinterpret_cast<POINT*>(&r), 2);
        InvalidateRect(p, &r, TRUE);
      }
    }
    redraw();
  }

  void setPushed(bool pushed) {
    if (m_pushed == pushed) return;
    m_pushed = pushed;
    redraw();
  }

  void click() {
    switch (type()) {
      case BS_AUTOCHECKBOX: SendMessageA(window(), BM_SETCHECK, m_check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0); break;
      case BS_AUTO3STATE: SendMessageA(window(), BM_SETCHECK, (m_check + 1) % 3, 0); break;
      case BS_AUTORADIOBUTTON: checkRadioInGroup(); break;
      default: break;
    }
    command(BN_CLICKED);
  }

  // Checks this button and clears the other automatic radio buttons of its group: the siblings
  // from the last WS_GROUP before it up to the next WS_GROUP.
  void checkRadioInGroup() {
    HWND first = window();
    while (!(GetWindowLongPtrA(first, GWL_STYLE) & WS_GROUP)) {
      HWND previous = GetWindow(first, GW_HWNDPREV);
      if (!previous) break;
      first = previous;
    }
    for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
      if (w != first && (GetWindowLongPtrA(w, GWL_STYLE) & WS_GROUP)) break;
      if (w == window()) continue;
      if (controlOf<Button>(w) && (GetWindowLongPtrA(w, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
        SendMessageA(w, BM_SETCHECK, BST_UNCHECKED, 0);
    }
    SendMessageA(window(), BM_SETCHECK, BST_CHECKED, 0);
  }

  void paint(HDC dc) override {
    RECT r = client();
    if (type() == BS_OWNERDRAW) {
      DRAWITEMSTRUCT item;
      item.CtlType = ODT_BUTTON;
      item.CtlID = static_cast<UINT>(id());
      item.itemAction = ODA_DRAWENTIRE;
      item.itemState = (m_pushed ? ODS_SELECTED : 0) | (enabled() ? 0 : ODS_DISABLED) | (focused() ? ODS_FOCUS : 0);
      item.hwndItem = window();
      item.hDC = dc;
      item.rcItem = r;
      if (HWND p = parent()) SendMessageA(p, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
      return;
    }
    if (type() == BS_GROUPBOX) return paintGroupBox(dc, r);
    if (pushLike() || type() == BS_PUSHBUTTON || type() == BS_DEFPUSHBUTTON) return paintPushButton(dc, r);
    paintCheckOrRadio(dc, r);
  }

  void paintPushButton(HDC dc, RECT r) {
    colourBrush(dc, WM_CTLCOLORBTN, COLOR_BTNFACE);
    fillRect(dc, r, GetSysColor(COLOR_BTNFACE));
    bool down = m_pushed || (pushLike() && m_check == BST_CHECKED);
    if (type() == BS_DEFPUSHBUTTON || (focused() && !pushLike())) {
      frameRect(dc, r, GetSysColor(COLOR_WINDOWFRAME));
      InflateRect(&r, -1, -1);
    }
    RECT edge = r;
    DrawEdge(dc, &edge, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    RECT textRect = r;
    if (down) OffsetRect(&textRect, 1, 1);
    SetTextColor(dc, GetSysColor(enabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    drawText(dc, text(), textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (focused()) {
      RECT focus = r;
      InflateRect(&focus, -4, -4);
      drawFocusFrame(dc, focus);
    }
  }

  // A filled circle drawn row by row, since the layer has no ellipse primitive.
  void fillDisc(HDC dc, int cx, int cy, int radius, COLORREF colour) {
    for (int dy = -radius; dy <= radius; ++dy) {
      int half = 0;
      while ((half + 1) * (half + 1) + dy * dy <= radius * radius + radius) ++half;
      RECT row{cx - half, cy + dy, cx + half + 1, cy + dy + 1};
      fillRect(dc, row, colour);
    }
  }

  void paintCheckOrRadio(HDC dc, RECT r) {
    HBRUSH brush = colourBrush(dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE);
    FillRect(dc, &r, brush);
    constexpr int kBox = 13;
    int top = (r.bottom - kBox) / 2;
    bool left = !(style() & BS_LEFTTEXT);
    RECT box{left ? 0 : r.right - kBox, top, left ? kBox : r.right, top + kBox};
    COLORREF well = GetSysColor(m_pushed || !enabled() ? COLOR_BTNFACE : COLOR_WINDOW);
    COLORREF mark = GetSysColor(enabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    if (isRadio()) {
      // A round well: a shadowed ring around the window colour, and a dot when checked.
      int cx = box.left + kBox / 2, cy = box.top + kBox / 2;
      fillDisc(dc, cx, cy, kBox / 2, GetSysColor(COLOR_BTNSHADOW));
      fillDisc(dc, cx, cy, kBox / 2 - 1, well);
      if (m_check != BST_UNCHECKED) fillDisc(dc, cx, cy, 2, mark);
    } else {
      fillRect(dc, box, well);
      RECT edge = box;
      DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    }
    if (m_check != BST_UNCHECKED) {
      if (!isRadio()) {
        // A tick of three short strokes.
        for (int i = 0; i < 7; ++i) {
          int x = box.left + 3 + i;
          int y = i < 3 ? box.top + 6 + i : box.top + 10 - (i - 2);
          RECT stroke{x, y - 1, x + 1, y + 2};
          fillRect(dc, stroke, m_check == BST_INDETERMINATE ? GetSysColor(COLOR_GRAYTEXT) : mark);
        }
      }
    }
    RECT textRect{left ? kBox + 4 : 0, 0, left ? r.right : r.right - kBox - 4, r.bottom};
    drawText(dc, text(), textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    // The frame goes round the text: a box without text shows none (it fell beside the box).
    if (focused() && !text().empty()) {
      RECT focus = textRect;
      focus.left -= 1;
      focus.right = std::min<LONG>(textRect.left + textWidth(dc, text()) + 2, r.right);
      drawFocusFrame(dc, focus);
    }
  }

  void paintGroupBox(HDC dc, RECT r) {
    HBRUSH brush = colourBrush(dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE);
    FillRect(dc, &r, brush);
    int half = lineHeight() / 2;
    RECT frame{r.left, r.top + half, r.right, r.bottom};
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    std::string caption = text();
    if (caption.empty()) return;
    RECT label{r.left + 8, r.top, r.left + 12 + textWidth(dc, caption), r.top + 2 * half};
    FillRect(dc, &label, brush);
    label.left += 2;
    drawText(dc, caption, label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }

  WPARAM m_check = BST_UNCHECKED;
  bool m_pushed = false;
  bool m_tracking = false;
};

}  // namespace

void registerButton() { registerControlClass(WC_BUTTONA, &controlProc<Button>, CS_DBLCLKS); }

}  // namespace platform::controls::detail
