// "Static": labels, pictures, rectangles, frames and owner-drawn areas.
#include "platform/controls/control_base.h"
#include "platform/controls/registration.h"
#include "platform/core/rect.h"

namespace platform::controls::detail {
namespace {

// The type bits of the style pick the one branch that paints. The only state added to the base
// class is the bitmap handle.
class Static : public ControlBase {
 public:
  Static(HWND window, const CREATESTRUCTA&) : ControlBase(window) {}

  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      // Says the erase is done, so nothing is filled ahead of paint(). A branch there that needs a
      // background lays it down itself; one that fills nothing leaves what was already on the
      // surface.
      case WM_ERASEBKGND: return 1;
      case WM_GETDLGCODE: return DLGC_STATIC;
      // A label lets the mouse through to what lies beneath it (a button or list placed over a
      // bar, say), unless it asked to hear of clicks.
      case WM_NCHITTEST: return (style() & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
      case STM_SETIMAGE: {
        if (wParam != IMAGE_BITMAP) return 0;
        // The previous handle goes back to the sender and is not deleted here, so freeing it stays
        // the sender's job. A null lParam clears the picture, and paintBitmap() then draws only
        // the background.
        HBITMAP old = m_bitmap;
        m_bitmap = reinterpret_cast<HBITMAP>(lParam);
        redraw();
        return reinterpret_cast<LRESULT>(old);
      }
      case STM_GETIMAGE: return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(m_bitmap) : 0;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        if (style() & SS_NOTIFY) command(message == WM_LBUTTONDOWN ? STN_CLICKED : STN_DBLCLK);
        return 0;
      default: return ControlBase::handle(message, wParam, lParam);
    }
  }

 private:
  // The types are values within the mask, not flags, so they are compared for equality. SS_NOTIFY,
  // SS_SUNKEN and SS_CENTERIMAGE lie outside the mask and are tested as single bits.
  DWORD type() const { return style() & SS_TYPEMASK; }
  bool transparent() const { return (GetWindowLongPtrA(window(), GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0; }

  void paint(HDC dc) override {
    RECT r = client();
    switch (type()) {
      case SS_OWNERDRAW: {
        DRAWITEMSTRUCT item;
        item.CtlType = ODT_STATIC;
        item.CtlID = static_cast<UINT>(id());
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = enabled() ? 0 : ODS_DISABLED;
        item.hwndItem = window();
        item.hDC = dc;
        item.rcItem = r;
        // SendMessageA returns only after the parent has drawn, so a structure on the stack and
        // the current DC are enough. Without a parent nothing is drawn.
        if (HWND p = parent()) SendMessageA(p, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
        return;
      }
      case SS_BLACKRECT: fillRect(dc, r, GetSysColor(COLOR_WINDOWFRAME)); return;
      case SS_GRAYRECT: fillRect(dc, r, GetSysColor(COLOR_BTNSHADOW)); return;
      case SS_WHITERECT: fillRect(dc, r, GetSysColor(COLOR_WINDOW)); return;
      case SS_BLACKFRAME:
      case SS_GRAYFRAME:
      case SS_WHITEFRAME: {
        if (!transparent()) FillRect(dc, &r, colourBrush(dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE));
        int colour = type() == SS_BLACKFRAME ? COLOR_WINDOWFRAME : type() == SS_GRAYFRAME ? COLOR_BTNSHADOW : COLOR_WINDOW;
        frameRect(dc, r, GetSysColor(colour));
        return;
      }
      case SS_ETCHEDHORZ: {
        // An etched line is two pixels thick, so the rectangle is cut to that and only its top
        // side drawn. The line sits at the top of the control however tall the window is.
        RECT line{r.left, r.top, r.right, r.top + 2};
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        return;
      }
      case SS_ETCHEDVERT: {
        RECT line{r.left, r.top, r.left + 2, r.bottom};
        DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
        return;
      }
      case SS_ETCHEDFRAME: DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT); return;
      case SS_BITMAP: paintBitmap(dc, r); return;
      default: paintText(dc, r); return;
    }
  }

  void paintBitmap(HDC dc, const RECT& r) {
    FillRect(dc, &r, colourBrush(dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE));
    BITMAP info;
    // The background is already down, so a control without a usable bitmap shows as a blank area.
    if (!m_bitmap || !GetObjectA(m_bitmap, sizeof(info), &info)) return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, m_bitmap);
    int x = 0, y = 0;
    if (style() & SS_CENTERIMAGE) {
      // The client area starts at 0,0, so right and bottom are its size. A bitmap 40 wide in a
      // control 100 wide starts at 30; in a control 20 wide it starts at -10, which crops both
      // sides alike.
      x = (r.right - info.bmWidth) / 2;
      y = (r.bottom - info.bmHeight) / 2;
    }
    BitBlt(dc, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    // The bitmap has to leave the memory DC before its owner can delete it or select it elsewhere.
    SelectObject(memory, old);
    DeleteDC(memory);
  }

  void paintText(HDC dc, RECT r) {
    HBRUSH brush = colourBrush(dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE);
    if (!transparent()) FillRect(dc, &r, brush);
    if (style() & SS_SUNKEN) {
      RECT edge = r;
      DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
      InflateRect(&r, -1, -1);
    }
    // Set after colourBrush(), so the grey of a disabled label wins over a text colour put into
    // the DC during that call.
    if (!enabled()) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    UINT format = DT_NOPREFIX;
    switch (type()) {
      case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
      case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
      case SS_SIMPLE:
      case SS_LEFTNOWORDWRAP: format |= DT_LEFT | DT_SINGLELINE; break;
      default: format |= DT_LEFT | DT_WORDBREAK; break;
    }
    // DrawText centres vertically only with DT_SINGLELINE, so word breaking has to go. A centred
    // label with this style keeps DT_CENTER but no longer wraps.
    if (style() & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    drawText(dc, text(), r, format);
  }

  HBITMAP m_bitmap = nullptr;
};

}  // namespace

void registerStatic() { registerControlClass(WC_STATICA, &controlProc<Static>); }

}  // namespace platform::controls::detail
