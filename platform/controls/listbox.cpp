// "ListBox": lists of strings or of owner-drawn items, one or several columns, with single, multiple
// or extended selection. The combo box keeps its items in a list box of this class.
#include <algorithm>
#include <vector>

#include "platform/controls/control_base.h"
#include "platform/controls/list_box.h"
#include "platform/controls/registration.h"
#include "platform/core/rect.h"

namespace platform::controls::detail {
namespace {

// Keeps the items of a list box in one vector and answers the LB_ messages, mouse, keyboard and
// scroll bar from it. Clicks and selecting keys meet in clickItem, which updates the selection,
// scrolls, repaints and then notifies the owner. The selection lives in m_current for a
// single-selection list and in the items' own flags for the others, while m_caret is where keys
// move from. Messages that add, remove or resize items end in changedLayout, because positions are
// worked out afresh from m_top and the heights.
struct Item {
  std::string text;
  DWORD_PTR data = 0;
  bool selected = false;
  int height = 0;  // a variable-height list's own height of the item
};

// Item indexes count from 0, and -1 in m_current, m_caret or m_anchor means no item. The style
// bits are read on each use, so the kind of list is not cached here.
class ListBox : public ControlBase {
 public:
  ListBox(HWND window, const CREATESTRUCTA& create) : ControlBase(window) {}

  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_CREATE: {
        // Set before the owner is asked, because it is the height offered to the owner and the one
        // kept if the owner answers 0. The height is a divisor in rowsPerColumn and itemAt, so 0
        // must not get in.
        m_itemHeight = lineHeight() + 1;
        if (ownerDrawn()) {
          MEASUREITEMSTRUCT measure;
          measure.CtlType = ODT_LISTBOX;
          measure.CtlID = static_cast<UINT>(id());
          measure.itemHeight = static_cast<UINT>(m_itemHeight);
          if (HWND p = parent()) SendMessageA(p, WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
          if (measure.itemHeight > 0) m_itemHeight = static_cast<int>(measure.itemHeight);
        }
        updateScrollBar();
        return 0;
      }
      // The paint method fills the whole client area itself, so erasing first would only add
      // flicker.
      case WM_ERASEBKGND: return 1;
      // Inside a dialog this brings arrow keys and characters to the list instead of letting them
      // move between controls.
      case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
      case WM_SIZE: updateScrollBar(); return ControlBase::handle(message, wParam, lParam);
      case LB_ADDSTRING:
      case LB_INSERTSTRING: {
        Item item;
        // With strings lParam points to the text and the data stays 0 until LB_SETITEMDATA;
        // without strings lParam is itself the item's data.
        if (hasStrings()) item.text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
        else item.data = static_cast<DWORD_PTR>(lParam);
        std::size_t at = m_items.size();
        // LB_INSERTSTRING ignores LBS_SORT, appends for -1 and cuts an index past the end: 7 in a
        // list of three becomes 3. A sorted LB_ADDSTRING places an equal text after those already
        // there, so adding "b" to a, b, c gives index 2.
        if (message == LB_INSERTSTRING && static_cast<INT_PTR>(wParam) >= 0) at = std::min(at, static_cast<std::size_t>(wParam));
        else if (message == LB_ADDSTRING && (style() & LBS_SORT) && hasStrings())
          at = static_cast<std::size_t>(std::upper_bound(m_items.begin(), m_items.end(), item.text,
                                                         [](const std::string& t, const Item& i) { return t < i.text; }) -
                                        m_items.begin());
        // The owner is asked before the item is in the vector, with the index the item is about to
        // get. In a list with strings the data passed along is still 0.
        if (variableHeight()) item.height = measure(at, item.data);
        m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), item);
        // Items from the new one on move down by one, so selection and caret move along with their
        // items. A value of -1 is below every possible index and stays as it is.
        if (m_current >= static_cast<int>(at)) ++m_current;
        if (m_caret >= static_cast<int>(at)) ++m_caret;
        changedLayout();
        return static_cast<LRESULT>(at);
      }
      case LB_DELETESTRING: {
        if (!valid(wParam)) return LB_ERR;
        int at = static_cast<int>(wParam);
        m_items.erase(m_items.begin() + at);
        // Deleting the selected item leaves nothing selected; deleting one before it shifts the
        // index, so with item 4 selected, deleting item 2 makes it 3.
        if (m_current == at) m_current = -1;
        else if (m_current > at) --m_current;
        if (m_caret >= static_cast<int>(m_items.size())) m_caret = static_cast<int>(m_items.size()) - 1;
        changedLayout();
        return static_cast<LRESULT>(m_items.size());
      }
      case LB_RESETCONTENT:
        m_items.clear();
        m_current = m_caret = m_anchor = -1;
        m_top = 0;
        changedLayout();
        return 0;
      case LB_GETCOUNT: return static_cast<LRESULT>(m_items.size());
      case LB_GETTEXT:
        if (!valid(wParam) || !lParam) return LB_ERR;
        if (!hasStrings()) {
          *reinterpret_cast<DWORD_PTR*>(lParam) = m_items[wParam].data;
          return static_cast<LRESULT>(sizeof(DWORD_PTR));
        }
        // No size is passed with this message, so the caller's buffer must hold the LB_GETTEXTLEN
        // count plus one byte for the terminator.
        std::copy(m_items[wParam].text.begin(), m_items[wParam].text.end(), reinterpret_cast<char*>(lParam));
        reinterpret_cast<char*>(lParam)[m_items[wParam].text.size()] = '\0';
        return static_cast<LRESULT>(m_items[wParam].text.size());
      case LB_GETTEXTLEN:
        if (!valid(wParam)) return LB_ERR;
        return hasStrings() ? static_cast<LRESULT>(m_items[wParam].text.size()) : static_cast<LRESULT>(sizeof(DWORD_PTR));
      case LB_GETITEMDATA: return valid(wParam) ? static_cast<LRESULT>(m_items[wParam].data) : LB_ERR;
      case LB_SETITEMDATA:
        if (!valid(wParam)) return LB_ERR;
        m_items[wParam].data = static_cast<DWORD_PTR>(lParam);
        return LB_OKAY;
      // A multiple-selection list has no single current item, so it reports the caret instead.
      case LB_GETCURSEL: return multiSelect() ? m_caret : m_current;
      case LB_SETCURSEL: {
        if (multiSelect()) return LB_ERR;
        INT_PTR at = static_cast<INT_PTR>(wParam);
        // An index out of range clears the selection just as -1 does, and the answer is -1 in both
        // cases because LB_ERR has that value.
        m_current = valid(wParam) ? static_cast<int>(at) : -1;
        m_caret = m_current;
        if (m_current >= 0) ensureVisible(m_current);
        redraw();
        return m_current >= 0 || at == -1 ? m_current : LB_ERR;
      }
      case LB_GETSEL:
        if (!valid(wParam)) return LB_ERR;
        return multiSelect() ? m_items[wParam].selected : static_cast<int>(wParam) == m_current;
      case LB_SETSEL: {
        if (!multiSelect()) return LB_ERR;
        // Here lParam is the index and wParam the new state. Index -1 sets or clears every item
        // and leaves the caret where it is.
        INT_PTR at = static_cast<INT_PTR>(lParam);
        if (at == -1) {
          for (Item& item : m_items) item.selected = wParam != 0;
        } else if (valid(static_cast<WPARAM>(at))) {
          m_items[static_cast<std::size_t>(at)].selected = wParam != 0;
          m_caret = static_cast<int>(at);
        } else {
          return LB_ERR;
        }
        redraw();
        return LB_OKAY;
      }
      case LB_GETSELCOUNT: {
        if (!multiSelect()) return LB_ERR;
        return std::count_if(m_items.begin(), m_items.end(), [](const Item& i) { return i.selected; });
      }
      case LB_GETSELITEMS: {
        if (!multiSelect() || !lParam) return LB_ERR;
        auto* out = reinterpret_cast<int*>(lParam);
        int n = 0;
        // The wParam value is the number of ints the caller's array holds; the loop stops when it
        // is full, and the indexes come out in ascending order.
        for (std::size_t i = 0; i < m_items.size() && n < static_cast<int>(wParam); ++i)
          if (m_items[i].selected) out[n++] = static_cast<int>(i);
        return n;
      }
      case LB_GETTOPINDEX: return m_top;
      case LB_SETTOPINDEX:
        // Index 0 is accepted even in an empty list, where setTop simply stays at 0.
        if (!valid(wParam) && wParam != 0) return LB_ERR;
        setTop(static_cast<int>(wParam));
        return LB_OKAY;
      case LB_GETCARETINDEX: return m_caret;
      case LB_SETCARETINDEX:
        if (!valid(wParam)) return LB_ERR;
        m_caret = static_cast<int>(wParam);
        ensureVisible(m_caret);
        redraw();
        return LB_OKAY;
      case LB_SETITEMHEIGHT:
        // Only heights from 1 to 255 are taken. Zero would break the divisions by m_itemHeight.
        if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return LB_ERR;
        // Each item of a variable-height list keeps its own height; other lists share one.
        if (variableHeight()) {
          if (!valid(wParam)) return LB_ERR;
          m_items[wParam].height = LOWORD(lParam);
        } else {
          m_itemHeight = LOWORD(lParam);
        }
        changedLayout();
        return LB_OKAY;
      case LB_GETITEMHEIGHT: return variableHeight() && valid(wParam) ? heightOf(static_cast<int>(wParam)) : m_itemHeight;
      case LB_SETCOLUMNWIDTH:
        // At least 1, because pageSize and itemAt divide by the column width.
        m_columnWidth = std::max<int>(1, static_cast<int>(wParam));
        changedLayout();
        return 0;
      case LB_SETTABSTOPS: {
        m_tabStops.clear();
        auto* stops = reinterpret_cast<const int*>(lParam);
        for (WPARAM i = 0; stops && i < wParam; ++i) m_tabStops.push_back(stops[i]);
        // A single stop is a distance to repeat, not a position, so it moves to m_tabStep and the
        // list of stops is emptied.
        if (wParam == 1 && stops) m_tabStep = stops[0], m_tabStops.clear();
        return TRUE;
      }
      case LB_GETITEMRECT: {
        if (!valid(wParam) || !lParam) return LB_ERR;
        *reinterpret_cast<RECT*>(lParam) = itemRect(static_cast<int>(wParam));
        return LB_OKAY;
      }
      case LB_ITEMFROMPOINT: {
        int item = itemAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        bool outside = item < 0;
        // A point on no item gives the last index in the low word and 1 in the high word: below
        // five items that is 4 and 1. An empty list gives index 0 with the same mark.
        if (outside) item = m_items.empty() ? 0 : static_cast<int>(m_items.size()) - 1;
        return MAKELONG(item, outside ? 1 : 0);
      }
      case LB_FINDSTRING:
      case LB_FINDSTRINGEXACT: return find(static_cast<INT_PTR>(wParam), reinterpret_cast<LPCSTR>(lParam), message == LB_FINDSTRINGEXACT);
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK: {
        // The list of a combo box must leave the focus where it is.
        if (!m_listOnly) SetFocus(window());
        int item = itemAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (item >= 0) {
          // This runs for the second press of a double click too, so with LBS_NOTIFY the owner
          // gets LBN_SELCHANGE before LBN_DBLCLK, unless LBS_NOSEL stops the selection.
          clickItem(item, (wParam & MK_SHIFT) != 0, (wParam & MK_CONTROL) != 0);
          if (message == WM_LBUTTONDBLCLK && (style() & LBS_NOTIFY) && IsWindow(window())) command(LBN_DBLCLK);
        }
        return 0;
      }
      case WM_KEYDOWN: onKey(static_cast<int>(wParam)); return 0;
      case WM_VSCROLL:
      case WM_HSCROLL: onScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam))); return 0;
      // One notch moves three items, or three whole columns in a multi-column list; setTop clamps
      // the result at both ends.
      case WM_MOUSEWHEEL: setTop(m_top + (GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? -3 : 3) * (multiColumn() ? rowsPerColumn() : 1)); return 0;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        redraw();
        if (style() & LBS_NOTIFY) command(message == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
        return 0;
      default: return ControlBase::handle(message, wParam, lParam);
    }
  }

  // Used by the combo box: the list takes no focus and tracks the pointer.
  void setListOnly() { m_listOnly = true; }

 private:
  // Strings are missing only from an owner-drawn list without LBS_HASSTRINGS.
  bool hasStrings() const {
    return !(style() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (style() & LBS_HASSTRINGS);
  }
  bool ownerDrawn() const { return (style() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
  bool multiSelect() const { return (style() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
  bool multiColumn() const { return (style() & LBS_MULTICOLUMN) != 0; }
  // Takes the raw WPARAM, so -1 and huge values are refused before a caller narrows the index to
  // int.
  bool valid(WPARAM index) const { return static_cast<INT_PTR>(index) >= 0 && index < m_items.size(); }
  // Multi-column lists place items on a regular grid, so they use the shared height even with
  // LBS_OWNERDRAWVARIABLE.
  bool variableHeight() const { return (style() & LBS_OWNERDRAWVARIABLE) && !multiColumn(); }
  int heightOf(int index) const {
    const int own = variableHeight() && index >= 0 && index < static_cast<int>(m_items.size()) ? m_items[static_cast<std::size_t>(index)].height : 0;
    // An item whose own height is 0 or less takes the shared height.
    return own > 0 ? own : m_itemHeight;
  }
  // The height the owner gives a new item of a variable-height list.
  int measure(std::size_t index, DWORD_PTR data) {
    MEASUREITEMSTRUCT m{};
    m.CtlType = ODT_LISTBOX;
    m.CtlID = static_cast<UINT>(id());
    m.itemID = static_cast<UINT>(index);
    // The shared height is offered as the default, so an owner that leaves the field alone gets it
    // back.
    m.itemHeight = static_cast<UINT>(m_itemHeight);
    m.itemData = data;
    if (HWND p = parent()) SendMessageA(p, WM_MEASUREITEM, m.CtlID, reinterpret_cast<LPARAM>(&m));
    return static_cast<int>(m.itemHeight);
  }
  // The items from first on that fit wholly below each other (at least one).
  int itemsFitting(int first) const {
    // With heights 20, 30 and 40 in a client area 60 high, the sum runs 20, 50, 90 and the loop
    // stops with n at 2. An item taller than the window still counts as one, so paging always
    // moves.
    int used = 0, n = 0;
    for (int i = first; i < static_cast<int>(m_items.size()); ++i, ++n) {
      used += heightOf(i);
      if (used > client().bottom) break;
    }
    return std::max(1, n);
  }
  // The first item of the last page: the items from it to the end fit.
  int lastPageTop() const { return m_items.empty() ? 0 : firstTopShowing(static_cast<int>(m_items.size()) - 1); }

  // At least one row even in a window lower than an item, since other methods divide by this
  // number.
  int rowsPerColumn() const { return std::max(1, static_cast<int>(client().bottom) / m_itemHeight); }
  // Items a page shows: whole rows only (a partly seen last row does not count).
  int pageSize() const {
    if (variableHeight()) return itemsFitting(m_top);
    // For a client area of 200 by 85 with items 16 high and columns 64 wide, this is 5 rows times
    // 3 columns, 15 items.
    return multiColumn() ? rowsPerColumn() * std::max(1, static_cast<int>(client().right) / m_columnWidth) : rowsPerColumn();
  }

  RECT itemRect(int index) const {
    RECT c = client();
    if (multiColumn()) {
      int rows = rowsPerColumn();
      int column = (index - m_top) / rows;
      // Integer division rounds towards zero, so columns left of the top need rounding away from
      // it. With 5 rows and top 10, item 9 gives -((1 + 4) / 5), column -1, where the plain
      // division would give 0.
      if (index < m_top) column = -((m_top - index + rows - 1) / rows);
      // The row depends on the index alone, which holds because setTop starts the view at a
      // multiple of the row count.
      int row = ((index % rows) + rows) % rows;
      return RECT{column * m_columnWidth, row * m_itemHeight, (column + 1) * m_columnWidth, (row + 1) * m_itemHeight};
    }
    if (variableHeight()) {
      int y = 0;
      for (int i = m_top; i < index; ++i) y += heightOf(i);
      // Items above the top get negative positions, measured back from the top item.
      for (int i = index; i < m_top; ++i) y -= heightOf(i);
      return RECT{0, y, c.right, y + heightOf(index)};
    }
    int y = (index - m_top) * m_itemHeight;
    return RECT{0, y, c.right, y + m_itemHeight};
  }

  int itemAt(int x, int y) const {
    RECT c = client();
    if (x < 0 || y < 0 || x >= c.right || y >= c.bottom) return -1;
    if (variableHeight()) {
      for (int i = m_top, top = 0; i < static_cast<int>(m_items.size()); top += heightOf(i++))
        if (y < top + heightOf(i)) return i;
      return -1;
    }
    int index = multiColumn() ? m_top + (x / m_columnWidth) * rowsPerColumn() + y / m_itemHeight : m_top + y / m_itemHeight;
    // The strip below the last whole row belongs to no item. With 5 rows of height 16, y = 82
    // gives row 5, which would otherwise be taken for the first item of the next column.
    if (multiColumn() && y / m_itemHeight >= rowsPerColumn()) return -1;
    return index < static_cast<int>(m_items.size()) ? index : -1;
  }

  void setTop(int top) {
    int count = static_cast<int>(m_items.size());
    int maxTop = variableHeight() ? lastPageTop() : std::max(0, count - pageSize());
    if (multiColumn()) {
      int rows = rowsPerColumn();
      // The limit is rounded up and the request down to a whole column. With 23 items, 5 rows and
      // 10 to a page, the limit 13 becomes 15, so the last, partly filled column can be reached.
      maxTop = (maxTop + rows - 1) / rows * rows;
      top = top / rows * rows;
    }
    top = std::clamp(top, 0, maxTop);
    // Nothing is refreshed when the top stays the same; a caller that changed the items needs
    // changedLayout instead.
    if (top == m_top) return;
    m_top = top;
    updateScrollBar();
    redraw();
  }

  void ensureVisible(int index) {
    // Scrolls no further than needed: an item above becomes the top, an item below comes in at the
    // end. With 5 to a page, item 9 gives top 5; with two columns of 5, item 12 gives 7, which
    // setTop rounds down to 5.
    if (index < m_top) setTop(index);
    else if (index >= m_top + pageSize()) setTop(variableHeight() ? firstTopShowing(index) : index - pageSize() + (multiColumn() ? rowsPerColumn() : 1));
  }

  // The first top from which index is seen whole, counting up from it.
  int firstTopShowing(int index) const {
    // With heights 20, 30 and 40 and a client height of 75, starting at item 2 the sum grows from
    // 40 to 70 and stops before 90, so the top is 1.
    int top = index, used = heightOf(index);
    while (top > 0 && used + heightOf(top - 1) <= client().bottom) used += heightOf(--top);
    return top;
  }

  void changedLayout() {
    // Clamps the old top to the new limits. The two calls after it are still needed, because
    // setTop returns early when the top does not move although the item count may have changed.
    setTop(m_top);
    updateScrollBar();
    redraw();
  }

  void updateScrollBar() {
    bool horizontal = multiColumn();
    if (!(style() & (horizontal ? WS_HSCROLL : WS_VSCROLL))) return;
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | ((style() & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0);
    int count = static_cast<int>(m_items.size());
    if (horizontal) {
      int rows = rowsPerColumn();
      // The horizontal bar counts columns, not items: 23 items in rows of 5 fill five columns, so
      // the range ends at 4.
      info.nMax = std::max(0, (count + rows - 1) / rows - 1);
      info.nPage = static_cast<UINT>(std::max(1, static_cast<int>(client().right) / m_columnWidth));
      info.nPos = m_top / rows;
    } else {
      info.nMax = std::max(0, count - 1);
      info.nPage = static_cast<UINT>(pageSize());
      info.nPos = m_top;
    }
    SetScrollInfo(window(), horizontal ? SB_HORZ : SB_VERT, &info, TRUE);
  }

  void onScroll(WORD code, short thumb) {
    int unit = multiColumn() ? rowsPerColumn() : 1;
    // A single-column page keeps one row of the previous page in view; a multi-column page moves
    // by all its columns.
    int page = multiColumn() ? pageSize() : std::max(1, pageSize() - 1);
    switch (code) {
      case SB_LINEUP: setTop(m_top - unit); break;
      case SB_LINEDOWN: setTop(m_top + unit); break;
      case SB_PAGEUP: setTop(m_top - page); break;
      case SB_PAGEDOWN: setTop(m_top + page); break;
      case SB_THUMBTRACK:
      // The thumb position is in the bar's units, so in a multi-column list with 5 rows position 3
      // means item 15.
      case SB_THUMBPOSITION: setTop(thumb * unit); break;
      case SB_TOP: setTop(0); break;
      // The item count is past the last valid top on purpose; setTop cuts it to the limit.
      case SB_BOTTOM: setTop(static_cast<int>(m_items.size())); break;
      default: break;
    }
  }

  void selectOnly(int index) {
    // An index that matches no item, such as -1, clears the whole selection.
    for (std::size_t i = 0; i < m_items.size(); ++i) m_items[i].selected = static_cast<int>(i) == index;
  }

  void clickItem(int index, bool shift, bool control) {
    if (style() & LBS_NOSEL) return;
    if (style() & LBS_EXTENDEDSEL) {
      // Shift selects from the anchor to the clicked item and leaves the anchor in place: with
      // anchor 2, shift-clicking 5 and then 1 selects 2 to 5 and then 1 to 2. Control held as well
      // keeps what was selected before.
      if (shift && m_anchor >= 0) {
        if (!control) selectOnly(-1);
        for (int i = std::min(m_anchor, index); i <= std::max(m_anchor, index); ++i) m_items[static_cast<std::size_t>(i)].selected = true;
      } else if (control) {
        m_items[static_cast<std::size_t>(index)].selected = !m_items[static_cast<std::size_t>(index)].selected;
        m_anchor = index;
      } else {
        selectOnly(index);
        m_anchor = index;
      }
    } else if (style() & LBS_MULTIPLESEL) {
      m_items[static_cast<std::size_t>(index)].selected = !m_items[static_cast<std::size_t>(index)].selected;
    } else {
      m_current = index;
    }
    m_caret = index;
    ensureVisible(index);
    redraw();
    // Sent last, so an owner that queries the list from its handler sees the new selection, caret
    // and scroll position. It is sent even when the same item is clicked again.
    if (style() & LBS_NOTIFY) command(LBN_SELCHANGE);
  }

  void onKey(int key) {
    if (m_items.empty()) return;
    int count = static_cast<int>(m_items.size());
    int at = m_caret < 0 ? 0 : m_caret;
    int rows = multiColumn() ? rowsPerColumn() : 1;
    switch (key) {
      case VK_UP: at -= 1; break;
      case VK_DOWN: at += 1; break;
      case VK_LEFT: at -= rows; break;
      case VK_RIGHT: at += rows; break;
      case VK_PRIOR: at -= pageSize(); break;
      case VK_NEXT: at += pageSize(); break;
      case VK_HOME: at = 0; break;
      case VK_END: at = count - 1; break;
      case VK_SPACE:
        // Only an LBS_MULTIPLESEL list toggles with the space bar; in the others the key does
        // nothing.
        if (style() & LBS_MULTIPLESEL) clickItem(at, false, false);
        return;
      default: return;
    }
    at = std::clamp(at, 0, count - 1);
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    // In such a list moving and selecting are separate: the keys here move only the caret, and no
    // LBN_SELCHANGE is sent.
    if (style() & LBS_MULTIPLESEL) {
      m_caret = at;
      ensureVisible(at);
      redraw();
      return;
    }
    clickItem(at, shift, false);
  }

  LRESULT find(INT_PTR after, LPCSTR text, bool exact) const {
    if (!text || !hasStrings() || m_items.empty()) return LB_ERR;
    std::string wanted(text);
    auto lower = [](std::string s) {
      // Only the letters A to Z are folded; other bytes must match exactly.
      for (char& c : s) c = static_cast<char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
      return s;
    };
    wanted = lower(wanted);
    std::size_t count = m_items.size();
    // The search starts after the given item and wraps, so that item is looked at last: after 2 in
    // a list of five the order is 3, 4, 0, 1, 2. With -1 or an index out of range it starts at 0.
    std::size_t start = after < 0 || static_cast<std::size_t>(after) >= count ? 0 : static_cast<std::size_t>(after) + 1;
    for (std::size_t step = 0; step < count; ++step) {
      std::size_t i = (start + step) % count;
      std::string item = lower(m_items[i].text);
      if (exact ? item == wanted : item.compare(0, wanted.size(), wanted) == 0) return static_cast<LRESULT>(i);
    }
    return LB_ERR;
  }

  void paint(HDC dc) override {
    RECT c = client();
    // Must come before the text colour is read, because the handler of WM_CTLCOLORLISTBOX may set
    // that colour in the device context.
    HBRUSH brush = colourBrush(dc, WM_CTLCOLORLISTBOX, COLOR_WINDOW);
    FillRect(dc, &c, brush);
    COLORREF textColour = GetTextColor(dc);
    // One row or column more than a full page is drawn, to cover the part-seen one at the edge.
    int last = std::min(static_cast<int>(m_items.size()), m_top + pageSize() + (multiColumn() ? rowsPerColumn() : 1));
    for (int i = m_top; i < last; ++i) {
      RECT r = itemRect(i);
      if (r.top >= c.bottom || r.left >= c.right) continue;
      const Item& item = m_items[static_cast<std::size_t>(i)];
      bool selected = multiSelect() ? item.selected : i == m_current;
      bool hasFocus = (focused() || m_listOnly) && i == m_caret;
      if (ownerDrawn()) {
        DRAWITEMSTRUCT draw;
        draw.CtlType = ODT_LISTBOX;
        draw.CtlID = static_cast<UINT>(id());
        draw.itemID = static_cast<UINT>(i);
        draw.itemAction = ODA_DRAWENTIRE;
        draw.itemState = (selected ? ODS_SELECTED : 0) | (hasFocus && focused() ? ODS_FOCUS : 0) | (enabled() ? 0 : ODS_DISABLED);
        draw.hwndItem = window();
        draw.hDC = dc;
        draw.rcItem = r;
        draw.itemData = item.data;
        if (HWND p = parent()) SendMessageA(p, WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
        continue;
      }
      if (selected) fillRect(dc, r, GetSysColor(COLOR_HIGHLIGHT));
      SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColour);
      RECT textRect{r.left + 2, r.top, r.right, r.bottom};
      if (style() & LBS_USETABSTOPS) {
        std::vector<int> stops;
        int unit = averageCharWidth(dc);
        // Tab stops are in quarters of the average character width: a stop of 32 with characters 6
        // pixels wide lies at 48 pixels.
        for (int s : m_tabStops) stops.push_back(s * unit / 4);
        drawTabbedText(dc, item.text, textRect, stops.data(), static_cast<int>(stops.size()), m_tabStep * unit / 4);
      } else {
        drawText(dc, item.text, textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      }
      if (hasFocus && focused()) drawFocusFrame(dc, r);
    }
  }

  static int averageCharWidth(HDC dc) {
    TEXTMETRICA tm;
    return GetTextMetricsA(dc, &tm) && tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 6;
  }

  std::vector<Item> m_items;
  int m_current = -1;  // the selection of a single-selection list
  int m_caret = -1;    // the item with the focus frame
  int m_anchor = -1;   // where a shift-click range starts
  int m_top = 0;
  int m_itemHeight = 16;
  int m_columnWidth = 64;
  std::vector<int> m_tabStops;
  int m_tabStep = 32;  // dialog units, as the default tab stops
  bool m_listOnly = false;
};

}  // namespace

// Does nothing when the handle does not lead to a ListBox object.
void makeComboList(HWND list, HWND combo) {
  if (auto* box = controlOf<ListBox>(list)) {
    box->setListOnly();
    box->setNotifyTarget(combo);
  }
}

// Without CS_DBLCLKS Windows would send no WM_LBUTTONDBLCLK, and the list could not report
// LBN_DBLCLK.
void registerListBox() { registerControlClass(WC_LISTBOXA, &controlProc<ListBox>, CS_DBLCLKS); }

}  // namespace platform::controls::detail
