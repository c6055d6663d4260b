// "ComboBox" in its drop-down list form: a face showing the chosen item and a list that drops below
// it. The items live in a pop-up list box; while the list is down the combo box holds the capture
// and tracks the pointer over it.
#include <algorithm>

#include "platform/controls/control_base.h"
#include "platform/controls/list_box.h"
#include "platform/controls/registration.h"
#include "platform/controls/scroll_bars.h"
#include "platform/controls/scroll_model.h"
#include "platform/core/rect.h"
#include "platform/ui/desktop.h"

namespace platform::controls::detail {
namespace {

// The chosen item is m_selection, kept apart from the list box's own selection, which while the
// list is down only marks a row. choose() turns the marked row into the choice, and closeUp(false)
// leaves m_selection as it was. Item messages pass to the list box, so m_selection has to be
// adjusted here when items are inserted or deleted.
class ComboBox : public ControlBase {
 public:
  // The creation height is saved here because create() soon shrinks the window to the height of
  // the face.
  ComboBox(HWND window, const CREATESTRUCTA& create) : ControlBase(window), m_droppedHeight(create.cy) {}

  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_NCCREATE:
        // The scroll-bar styles are the drop-down list's; the face itself has no scroll bar. The face
        // draws its own sunken edge, so a border or client edge would only frame it twice and make
        // it taller than the one row a dialog gives it.
        SetWindowLongPtrA(window(), GWL_STYLE, static_cast<LONG_PTR>(style() & ~(WS_VSCROLL | WS_HSCROLL | WS_BORDER)));
        SetWindowLongPtrA(window(), GWL_EXSTYLE, GetWindowLongPtrA(window(), GWL_EXSTYLE) & ~static_cast<LONG_PTR>(WS_EX_CLIENTEDGE));
        return ControlBase::handle(message, wParam, lParam);
      case WM_CREATE: return create();
      case WM_DESTROY:
        if (m_list) DestroyWindow(m_list);
        // With the handle cleared, listMessage() answers CB_ERR from here on.
        m_list = nullptr;
        return 0;
      // paint() fills the whole client area, so erasing it first would only add flicker.
      case WM_ERASEBKGND: return 1;
      // While the list is down, Enter and Escape must reach onKey() instead of pressing the
      // dialog's default or cancel button.
      case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (m_dropped ? DLGC_WANTALLKEYS : 0);
      case WM_SETFONT: {
        if (m_list) SendMessageA(m_list, WM_SETFONT, wParam, lParam);
        // The base stores the font first, because fitToFont() measures the line height with it. An
        // owner-drawn box keeps the height settled at creation.
        LRESULT result = ControlBase::handle(message, wParam, lParam);
        // The face and the items follow the new font's height, as at creation.
        if (m_list && !ownerDrawn()) fitToFont();
        return result;
      }
      case WM_DRAWITEM: return relayDrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
      case WM_COMMAND: return 0;  // the list's own notices: the combo box tracks the list itself
      // The list's colour request goes on to the combo box's parent, with the combo box's handle
      // in place of the list's.
      case WM_CTLCOLORLISTBOX:
        return parent() ? SendMessageA(parent(), message, wParam, reinterpret_cast<LPARAM>(window())) : 0;
      case CB_ADDSTRING: return listMessage(LB_ADDSTRING, wParam, lParam);
      case CB_INSERTSTRING: {
        LRESULT at = listMessage(LB_INSERTSTRING, wParam, lParam);
        // An insertion at or before the chosen item pushes it down: with item 2 chosen, inserting
        // at 2 leaves the same item chosen as number 3.
        if (at >= 0 && m_selection >= at) ++m_selection;
        return at;
      }
      case CB_DELETESTRING: {
        LRESULT left = listMessage(LB_DELETESTRING, wParam, lParam);
        int at = static_cast<int>(wParam);
        // Deleting an earlier item moves the choice up, so a chosen item 3 becomes 2 when item 1
        // goes. A negative answer means nothing was deleted, and the index stays.
        if (left >= 0) {
          if (m_selection == at) m_selection = -1;
          else if (m_selection > at) --m_selection;
          redraw();
        }
        return left;
      }
      case CB_RESETCONTENT:
        listMessage(LB_RESETCONTENT, 0, 0);
        m_selection = -1;
        redraw();
        return CB_OKAY;
      case CB_GETCOUNT: return listMessage(LB_GETCOUNT, 0, 0);
      case CB_GETLBTEXT: return listMessage(LB_GETTEXT, wParam, lParam);
      case CB_GETLBTEXTLEN: return listMessage(LB_GETTEXTLEN, wParam, lParam);
      case CB_GETITEMDATA: return listMessage(LB_GETITEMDATA, wParam, lParam);
      case CB_SETITEMDATA: return listMessage(LB_SETITEMDATA, wParam, lParam);
      case CB_FINDSTRING: return listMessage(LB_FINDSTRING, wParam, lParam);
      case CB_FINDSTRINGEXACT: return listMessage(LB_FINDSTRINGEXACT, wParam, lParam);
      case CB_GETCURSEL: return m_selection;
      case CB_SETCURSEL: {
        // An index outside 0 to count - 1, such as -1, clears the choice and answers CB_ERR. No
        // CBN_SELCHANGE follows, since that notice is kept for changes made by the user.
        INT_PTR at = static_cast<INT_PTR>(wParam);
        bool valid = at >= 0 && at < count();
        m_selection = valid ? static_cast<int>(at) : -1;
        redraw();
        return valid ? m_selection : CB_ERR;
      }
      case CB_SETITEMHEIGHT:
        // Index -1 means the face, not the rows. The 6 extra pixels are the 3 that paint() leaves
        // above and below the text, so a height of 14 gives a face of 20.
        if (static_cast<INT_PTR>(wParam) == -1) {
          m_faceHeight = std::max<int>(1, static_cast<int>(lParam)) + 6;
          resizeToFace();
          return CB_OKAY;
        }
        return listMessage(LB_SETITEMHEIGHT, 0, lParam);
      case CB_GETITEMHEIGHT:
        return static_cast<INT_PTR>(wParam) == -1 ? m_faceHeight - 6 : listMessage(LB_GETITEMHEIGHT, 0, 0);
      case CB_SHOWDROPDOWN:
        if (wParam) drop();
        else closeUp(false);
        return TRUE;
      case CB_GETDROPPEDSTATE: return m_dropped ? TRUE : FALSE;
      // The list may be wider than the box, never narrower.
      case CB_SETDROPPEDWIDTH:
        m_droppedWidth = std::max(0, static_cast<int>(wParam));
        return droppedWidth();
      case CB_GETDROPPEDWIDTH: return droppedWidth();
      case CB_GETDROPPEDCONTROLRECT: {
        if (!lParam) return CB_ERR;
        RECT r;
        GetWindowRect(window(), &r);
        r.right = r.left + droppedWidth();
        // The rectangle covers face and list together at the height given at creation, even where
        // drop() shows fewer rows or opens the list upward.
        r.bottom = r.top + std::max(m_droppedHeight, m_faceHeight);
        *reinterpret_cast<RECT*>(lParam) = r;
        return CB_OKAY;
      }
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK: {
        if (!m_dropped) {
          SetFocus(window());
          // SetFocus() runs message handlers that may destroy this window or move the focus on, so
          // both are checked before the list drops.
          if (IsWindow(window()) && focused()) drop();
          return 0;
        }
        // The scroll bar is tested first, because listItemAt() counts it as outside the list and
        // the press would close it.
        if (pressListScrollBar(lParam)) return 0;
        // A press on a row does nothing yet; the choice is made when the button is released.
        int item = listItemAt(lParam);
        if (item == kOutside) closeUp(false);
        else if (item == kOnFace) closeUp(false);
        return 0;
      }
      case WM_MOUSEMOVE:
        if (m_dropped) {
          int item = listItemAt(lParam);
          // kOutside and kOnFace are negative, so off the rows the last marked row stays marked.
          if (item >= 0) SendMessageA(m_list, LB_SETCURSEL, static_cast<WPARAM>(item), 0);
        }
        return 0;
      case WM_LBUTTONUP:
        if (m_dropped) {
          // The release of the click that opened the list falls on the face and chooses nothing.
          // Dragging from the face to a row and letting go there chooses it in one movement.
          int item = listItemAt(lParam);
          if (item >= 0) choose(item);
        }
        return 0;
      case WM_MOUSEWHEEL:
        if (m_dropped) SendMessageA(m_list, WM_MOUSEWHEEL, wParam, lParam);
        return 0;
      case WM_CAPTURECHANGED:
        // Losing the mouse to another window closes the list without a choice. The list's own
        // scroll bar also takes the mouse, and m_trackingScrollBar keeps that from closing it.
        if (m_dropped && !m_trackingScrollBar && reinterpret_cast<HWND>(lParam) != window()) closeUp(false);
        return 0;
      case WM_KEYDOWN: onKey(static_cast<int>(wParam)); return 0;
      case WM_SYSKEYDOWN:
        if (wParam == static_cast<WPARAM>(VK_DOWN) || wParam == static_cast<WPARAM>(VK_UP)) {
          // Alt with an arrow opens the list, or closes it and accepts the marked row.
          m_dropped ? choose(listCaret()) : drop();
          return 0;
        }
        return ControlBase::handle(message, wParam, lParam);
      case WM_SETFOCUS:
        redraw();
        command(CBN_SETFOCUS);
        return 0;
      case WM_KILLFOCUS:
        if (m_dropped) closeUp(false);
        redraw();
        if (IsWindow(window())) command(CBN_KILLFOCUS);
        return 0;
      case WM_ENABLE:
        // A disabled box must not keep its list open and the mouse captured.
        if (!wParam && m_dropped) closeUp(false);
        return ControlBase::handle(message, wParam, lParam);
      default: return ControlBase::handle(message, wParam, lParam);
    }
  }

 private:
  // Both are below zero, so a test for item >= 0 is enough to recognise a row, and both differ
  // from -1, which means no item.
  static constexpr int kOutside = -2;
  static constexpr int kOnFace = -3;

  bool ownerDrawn() const { return (style() & CBS_OWNERDRAWFIXED) != 0; }
  int count() const { return static_cast<int>(SendMessageA(m_list, LB_GETCOUNT, 0, 0)); }
  int listCaret() const { return static_cast<int>(SendMessageA(m_list, LB_GETCURSEL, 0, 0)); }
  LRESULT listMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_list ? SendMessageA(m_list, message, wParam, lParam) : CB_ERR;
  }

  // Makes the hidden list box, then fixes the row height, from which the height of the face
  // follows. The 10 by 10 size is a placeholder that drop() replaces.
  LRESULT create() {
    DWORD listStyle = WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY;
    // The styles are translated one by one because the CBS_ and LBS_ flags for sorting and strings
    // are different bits.
    if (ownerDrawn()) listStyle |= LBS_OWNERDRAWFIXED | (style() & CBS_HASSTRINGS ? LBS_HASSTRINGS : 0);
    if (style() & CBS_SORT) listStyle |= LBS_SORT;
    m_list = CreateWindowExA(WS_EX_TOOLWINDOW, WC_LISTBOXA, "", listStyle, 0, 0, 10, 10, window(), nullptr, nullptr, nullptr);
    // An answer of -1 to WM_CREATE makes the creation of the combo box fail.
    if (!m_list) return -1;
    makeComboList(m_list, window());
    int itemHeight = lineHeight() + 1;
    if (ownerDrawn()) {
      MEASUREITEMSTRUCT measure;
      measure.CtlType = ODT_COMBOBOX;
      measure.CtlID = static_cast<UINT>(id());
      // The default height goes in first, so a parent that leaves the field alone keeps it. An
      // answer of zero is ignored too.
      measure.itemHeight = static_cast<UINT>(itemHeight);
      if (HWND p = parent()) SendMessageA(p, WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
      if (measure.itemHeight > 0) itemHeight = static_cast<int>(measure.itemHeight);
    }
    setItemHeight(itemHeight);
    return 0;
  }

  // With a 16-pixel line the rows become 17 pixels high and the face 23.
  void fitToFont() { setItemHeight(lineHeight() + 1); }

  void setItemHeight(int itemHeight) {
    SendMessageA(m_list, LB_SETITEMHEIGHT, 0, itemHeight);
    // The window given is the dropped-down size; the face is one line high.
    m_faceHeight = itemHeight + 6;
    resizeToFace();
  }

  // The client area is the face: a border or client edge makes the window taller, not the face lower.
  void resizeToFace() {
    RECT outer;
    GetWindowRect(window(), &outer);
    RECT inner = client();
    // The frame is whatever the window adds around its client area. Adding it back keeps the
    // present width and makes the client area exactly m_faceHeight high.
    const int frameWidth = (outer.right - outer.left) - inner.right;
    const int frameHeight = (outer.bottom - outer.top) - inner.bottom;
    SetWindowPos(window(), nullptr, 0, 0, inner.right + frameWidth, m_faceHeight + frameHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // The list item under a point of the combo box's client area, or kOutside / kOnFace.
  int listItemAt(LPARAM lParam) const {
    // The coordinates are read as signed numbers: with the mouse captured, a point above or left
    // of the box is negative.
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    RECT face = client();
    if (PtInRect(&face, p)) return kOnFace;
    MapWindowPoints(window(), m_list, &p, 1);
    RECT listClient;
    GetClientRect(m_list, &listClient);
    if (!PtInRect(&listClient, p)) return kOutside;
    LRESULT hit = SendMessageA(m_list, LB_ITEMFROMPOINT, 0, MAKELPARAM(p.x, p.y));
    // A nonzero high word means the point lies beyond the last item; otherwise the low word is the
    // index.
    return HIWORD(hit) ? kOutside : LOWORD(hit);
  }

  // A press on the dropped list's scroll bar scrolls the list, which stays down: the scroll bar
  // holds the mouse until the button is released, then the combo box takes it back.
  bool pressListScrollBar(LPARAM lParam) {
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(window(), &p);
    RECT bar = windowScrollBarRect(m_list, true);
    if (!PtInRect(&bar, p)) return false;
    m_trackingScrollBar = true;
    trackWindowScrollBar(m_list, true, p);
    m_trackingScrollBar = false;
    // Other code runs while the button is held, so the window or the dropped list may be gone by
    // now. The press still counts as handled.
    if (!IsWindow(window()) || !m_dropped) return true;
    if (GetCapture() == nullptr) SetCapture(window());
    else if (GetCapture() != window()) closeUp(false);  // someone else took the mouse meanwhile
    return true;
  }

  // The list's outer height: whole rows only, as many as the dropped height leaves below the face
  // (at least one, no more than the items), and the list's own border around them.
  int droppedListHeight(const RECT& face) const {
    RECT outer, inside;
    GetWindowRect(m_list, &outer);
    GetClientRect(m_list, &inside);
    const int border = (outer.bottom - outer.top) - inside.bottom;
    const int row = std::max(1, static_cast<int>(SendMessageA(m_list, LB_GETITEMHEIGHT, 0, 0)));
    // With a dropped height of 120, a face of 23, a border of 2 and rows of 17, the room is 95 and
    // holds 5 rows, which makes the list 87 high. With only 3 items it is 53. Room below one row
    // still gives one row.
    const int room = face.top + m_droppedHeight - face.bottom - border;
    const int rows = std::clamp(room / row, 1, std::max(1, count()));
    return rows * row + border;
  }

  void drop() {
    if (m_dropped || !m_list) return;
    // The parent hears of the drop before anything is measured, so items it adds in answer to this
    // notice count towards the list's height.
    command(CBN_DROPDOWN);
    if (!IsWindow(window())) return;
    RECT r;
    GetWindowRect(window(), &r);
    const int height = droppedListHeight(r);
    int top = r.bottom;
    // A list that would pass the bottom of the screen opens above the face. On a screen 600 high,
    // a face from 560 to 583 and a list of 87 put its top at 473.
    if (top + height > GetSystemMetrics(SM_CYSCREEN)) top = r.top - height;
    // A scroll bar only when some items lie beyond the rows shown.
    RECT listOuter, listInside;
    GetWindowRect(m_list, &listOuter);
    GetClientRect(m_list, &listInside);
    // The border comes off again to get the rows: (87 - 2) / 17 is 5, so a sixth item brings the
    // scroll bar.
    const int rowsShown = (height - ((listOuter.bottom - listOuter.top) - listInside.bottom)) /
                          std::max(1, static_cast<int>(SendMessageA(m_list, LB_GETITEMHEIGHT, 0, 0)));
    ShowScrollBar(m_list, SB_VERT, count() > rowsShown);
    const int width = droppedWidth();
    // The list moves left until its right edge fits: at 700 with a width of 150 on a screen of
    // 800, it starts at 650. A list wider than the screen starts at 0.
    const int left = std::max(0, std::min(static_cast<int>(r.left), GetSystemMetrics(SM_CXSCREEN) - width));
    // Showing the list without activating it leaves the focus on the combo box; losing the focus
    // would close the list again.
    SetWindowPos(m_list, HWND_TOPMOST, left, top, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // Scrolled at its dropped size: from the first item, as far as the chosen one needs.
    SendMessageA(m_list, LB_SETTOPINDEX, 0, 0);
    // With nothing chosen this passes -1, which leaves no row marked.
    SendMessageA(m_list, LB_SETCURSEL, static_cast<WPARAM>(m_selection), 0);
    m_dropped = true;
    // The capture brings presses anywhere else to this window, which is how a click outside closes
    // the list.
    SetCapture(window());
    redraw();
  }

  void closeUp(bool accepted) {
    if (!m_dropped) return;
    // Cleared before the capture is released, because ReleaseCapture() sends WM_CAPTURECHANGED,
    // whose handler would otherwise call closeUp() again.
    m_dropped = false;
    ShowWindow(m_list, SW_HIDE);
    if (GetCapture() == window()) ReleaseCapture();
    redraw();
    command(accepted ? CBN_SELENDOK : CBN_SELENDCANCEL);
    // The parent's handler for the first notice may have destroyed the window.
    if (IsWindow(window())) command(CBN_CLOSEUP);
  }

  // The new index is stored before closeUp() sends its notices, so a parent that asks for the
  // selection while handling them gets the new one. CBN_SELCHANGE comes last and only for a real
  // change; with no row marked, item is -1 and the old choice stays.
  void choose(int item) {
    bool changed = item >= 0 && item != m_selection;
    if (item >= 0) m_selection = item;
    closeUp(true);
    if (changed && IsWindow(window())) command(CBN_SELCHANGE);
  }

  void onKey(int key) {
    if (m_dropped) {
      switch (key) {
        case VK_RETURN: choose(listCaret()); return;
        case VK_ESCAPE: closeUp(false); return;
        case VK_F4: choose(listCaret()); return;
        // Other keys move only the mark in the list; m_selection waits until the row is accepted.
        default: SendMessageA(m_list, WM_KEYDOWN, static_cast<WPARAM>(key), 0); return;
      }
    }
    int n = count();
    // This comes before the test for an empty list, so F4 opens the box even when the parent fills
    // it only on CBN_DROPDOWN.
    if (key == VK_F4) return drop();
    if (n == 0) return;
    int at = m_selection;
    switch (key) {
      // With nothing chosen the index is -1, and both directions lead to item 0.
      case VK_UP:
      case VK_LEFT: at = std::max(0, at - 1); break;
      case VK_DOWN:
      case VK_RIGHT: at = std::min(n - 1, at + 1); break;
      case VK_HOME: at = 0; break;
      case VK_END: at = n - 1; break;
      default: return;
    }
    // At either end the index stays the same and the parent gets no notice.
    if (at == m_selection) return;
    m_selection = at;
    redraw();
    command(CBN_SELCHANGE);
  }

  // The list's drawing request is rewritten to name the combo box as the sender. The item, state,
  // rectangle and device context stay as the list filled them in.
  LRESULT relayDrawItem(DRAWITEMSTRUCT* item) {
    if (!item) return FALSE;
    item->CtlType = ODT_COMBOBOX;
    item->CtlID = static_cast<UINT>(id());
    item->hwndItem = window();
    HWND p = parent();
    return p ? SendMessageA(p, WM_DRAWITEM, item->CtlID, reinterpret_cast<LPARAM>(item)) : FALSE;
  }

  void paint(HDC dc) override {
    RECT r = client();
    // Besides returning the brush, this sets the text colour that the item text below is drawn
    // with.
    HBRUSH brush = colourBrush(dc, WM_CTLCOLOREDIT, COLOR_WINDOW);
    FillRect(dc, &r, brush);
    RECT edge = r;
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    int button = GetSystemMetrics(SM_CXVSCROLL);
    RECT arrow{r.right - 2 - button, 2, r.right - 2, r.bottom - 2};
    fillRect(dc, arrow, GetSysColor(COLOR_BTNFACE));
    RECT arrowEdge = arrow;
    DrawEdge(dc, &arrowEdge, m_dropped ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    int cx = (arrow.left + arrow.right) / 2, cy = (arrow.top + arrow.bottom) / 2 - 1;
    COLORREF mark = GetSysColor(enabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    // The four rows are 7, 5, 3 and 1 pixels wide, which gives a triangle pointing down.
    for (int row = 0; row < 4; ++row) fillRect(dc, RECT{cx - 3 + row, cy + row, cx + 4 - row, cy + row + 1}, mark);

    RECT face{3, 3, arrow.left - 1, r.bottom - 3};
    // While the list is down the highlight belongs to its marked row, so the face is drawn plain.
    bool highlight = focused() && !m_dropped;
    if (ownerDrawn()) {
      DRAWITEMSTRUCT item;
      item.CtlType = ODT_COMBOBOX;
      item.CtlID = static_cast<UINT>(id());
      // With nothing chosen, -1 becomes the largest UINT, the usual owner-draw sign for no item,
      // and itemData is 0.
      item.itemID = static_cast<UINT>(m_selection);
      item.itemAction = ODA_DRAWENTIRE;
      item.itemState = ODS_COMBOBOXEDIT | (highlight ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled() ? 0 : ODS_DISABLED);
      item.hwndItem = window();
      item.hDC = dc;
      item.rcItem = face;
      item.itemData = m_selection >= 0 ? static_cast<DWORD_PTR>(listMessage(LB_GETITEMDATA, static_cast<WPARAM>(m_selection), 0)) : 0;
      if (HWND p = parent()) SendMessageA(p, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
      return;
    }
    if (highlight) fillRect(dc, face, GetSysColor(COLOR_HIGHLIGHT));
    if (highlight) SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    if (m_selection >= 0) {
      LRESULT length = listMessage(LB_GETTEXTLEN, static_cast<WPARAM>(m_selection), 0);
      if (length >= 0) {
        // The extra byte takes the terminating zero that LB_GETTEXT writes; the resize below drops
        // it again.
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        listMessage(LB_GETTEXT, static_cast<WPARAM>(m_selection), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(length));
        RECT textRect{face.left + 2, face.top, face.right, face.bottom};
        drawText(dc, text, textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      }
    }
    if (highlight) drawFocusFrame(dc, face);
  }

  // A stored width of 0 means none was set. A box 120 wide drops a list of 200 if that was asked
  // for, but 80 still gives 120.
  int droppedWidth() const {
    RECT r;
    GetWindowRect(window(), &r);
    return std::max(static_cast<int>(r.right - r.left), m_droppedWidth);
  }

  // Created in create() and destroyed in WM_DESTROY.
  HWND m_list = nullptr;
  // Measured from the top of the face to the bottom of the list.
  int m_droppedHeight;
  int m_droppedWidth = 0;
  int m_faceHeight = 20;
  int m_selection = -1;
  bool m_dropped = false;
  // True only while pressListScrollBar() waits for the scroll bar to finish.
  bool m_trackingScrollBar = false;
};

}  // namespace

// CS_DBLCLKS turns the second press of a quick pair into WM_LBUTTONDBLCLK, which handle() treats
// like a single press.
void registerComboBox() { registerControlClass(WC_COMBOBOXA, &controlProc<ComboBox>, CS_DBLCLKS); }

}  // namespace platform::controls::detail
