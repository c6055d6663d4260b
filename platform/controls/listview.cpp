// "SysListView32" in report view with its "SysHeader32" child: columns, rows of sub-item texts,
// selection, owner-drawn rows, and columns the user widens by dragging a header divider.
#include <algorithm>
#include <vector>

#include "platform/controls/control_base.h"
#include "platform/controls/registration.h"
#include "platform/core/rect.h"

namespace platform::controls::detail {
namespace {

// Runs a report list as two windows: a header that owns the columns and a list view that owns the
// rows. The list view creates the header as its child and stores no widths or formats itself; it
// forwards column messages and asks the header object for column rectangles when it paints. Drags
// and clicks in the header come back as WM_NOTIFY, on which the list view repaints and passes
// column clicks to its own owner. Once a row is inserted, its state changes through setState,
// which reports real changes; mouse and keys get there by way of select.
void copyText(const std::string& text, LPSTR out, int size) {
  if (!out || size <= 0) return;
  // One byte is kept for the terminator, so "header" copied into 5 bytes becomes "head".
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::copy_n(text.data(), n, out);
  out[n] = '\0';
}

// Columns lie side by side without gaps in vector order, so a column's position is never stored
// but summed from the widths before it. During a drag m_dragging holds the column's index,
// otherwise -1.
class Header : public ControlBase {
 public:
  Header(HWND window, const CREATESTRUCTA&) : ControlBase(window) {}

  struct Column {
    std::string text;
    int width = 0;
    int format = HDF_LEFT;
    LPARAM data = 0;
  };

  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_ERASEBKGND: return 1;
      case HDM_GETITEMCOUNT: return static_cast<LRESULT>(m_columns.size());
      case HDM_INSERTITEMA: {
        auto* item = reinterpret_cast<const HDITEMA*>(lParam);
        if (!item) return -1;
        // An index past the end appends. The cast to an unsigned type makes -1 a huge number, so
        // it appends too.
        std::size_t at = std::min(static_cast<std::size_t>(wParam), m_columns.size());
        m_columns.insert(m_columns.begin() + static_cast<std::ptrdiff_t>(at), Column{});
        // The new column starts from the defaults, so fields left out of the mask become width 0,
        // left-aligned and an empty title.
        apply(m_columns[at], *item);
        redraw();
        return static_cast<LRESULT>(at);
      }
      case HDM_DELETEITEM:
        if (wParam >= m_columns.size()) return FALSE;
        m_columns.erase(m_columns.begin() + static_cast<std::ptrdiff_t>(wParam));
        redraw();
        return TRUE;
      case HDM_GETITEMA: {
        auto* item = reinterpret_cast<HDITEMA*>(lParam);
        if (!item || wParam >= m_columns.size()) return FALSE;
        const Column& c = m_columns[wParam];
        // The mask says which fields the caller wants, and the others are left untouched. The
        // title is copied into the caller's own buffer and cut to cchTextMax.
        if (item->mask & HDI_WIDTH) item->cxy = c.width;
        if (item->mask & HDI_FORMAT) item->fmt = c.format;
        if (item->mask & HDI_LPARAM) item->lParam = c.data;
        if (item->mask & HDI_TEXT) copyText(c.text, item->pszText, item->cchTextMax);
        return TRUE;
      }
      case HDM_SETITEMA: {
        auto* item = reinterpret_cast<const HDITEMA*>(lParam);
        if (!item || wParam >= m_columns.size()) return FALSE;
        apply(m_columns[wParam], *item);
        redraw();
        return TRUE;
      }
      case HDM_GETITEMRECT: {
        if (wParam >= m_columns.size() || !lParam) return FALSE;
        *reinterpret_cast<RECT*>(lParam) = columnRect(static_cast<int>(wParam));
        return TRUE;
      }
      case WM_LBUTTONDOWN: {
        int x = GET_X_LPARAM(lParam);
        // Dividers are tested before columns because their grab zone reaches into the columns on
        // both sides; in the other order a press near an edge would count as a click on the
        // column.
        m_dragging = dividerAt(x);
        if (m_dragging >= 0) {
          // Keeps the distance between pointer and width so the divider does not jump. Pressed at
          // x = 152 on a column 100 wide, the origin is 52, and moving to 172 gives a width of
          // 120.
          m_dragOrigin = x - m_columns[static_cast<std::size_t>(m_dragging)].width;
          SetCapture(window());
        } else if (int column = columnAt(x); column >= 0) {
          NMHEADERA header;
          header.hdr.code = HDN_ITEMCLICKA;
          header.iItem = column;
          notify(header.hdr);
        }
        return 0;
      }
      case WM_MOUSEMOVE:
        // If another window has taken the capture, pointer moves no longer change the width.
        if (m_dragging >= 0 && GetCapture() == window()) {
          // Dragging left past the column's start stops at width 0.
          m_columns[static_cast<std::size_t>(m_dragging)].width = std::max(0, GET_X_LPARAM(lParam) - m_dragOrigin);
          redraw();
          // Sent for every move, not only at the end, so the list view repaints its cells while
          // the drag goes on.
          changed(HDN_ITEMCHANGEDA, m_dragging);
        }
        return 0;
      case WM_LBUTTONUP:
        if (m_dragging >= 0) {
          // The index is saved first because m_dragging is reset before the final width is
          // reported.
          int column = m_dragging;
          m_dragging = -1;
          if (GetCapture() == window()) ReleaseCapture();
          changed(HDN_ENDTRACKA, column);
        }
        return 0;
      default: return ControlBase::handle(message, wParam, lParam);
    }
  }

  int columnCount() const { return static_cast<int>(m_columns.size()); }
  // The index must be that of an existing column; it is not checked here. With widths 50, 80 and
  // 30, column 2 runs from 130 to 160.
  RECT columnRect(int index) const {
    int x = 0;
    for (int i = 0; i < index; ++i) x += m_columns[static_cast<std::size_t>(i)].width;
    return RECT{x, 0, x + m_columns[static_cast<std::size_t>(index)].width, client().bottom};
  }
  int columnFormat(int index) const { return m_columns[static_cast<std::size_t>(index)].format; }

 private:
  // Copies only the fields named in the mask, which lets insertion and later changes share it. A
  // negative width is stored as 0, so a column's right edge never lies left of its left edge.
  static void apply(Column& c, const HDITEMA& item) {
    if (item.mask & HDI_WIDTH) c.width = std::max(0, item.cxy);
    if (item.mask & HDI_FORMAT) c.format = item.fmt;
    if (item.mask & HDI_LPARAM) c.data = item.lParam;
    if (item.mask & HDI_TEXT) c.text = item.pszText ? item.pszText : "";
  }

  int columnAt(int x) const {
    for (int i = 0; i < columnCount(); ++i) {
      RECT r = columnRect(i);
      // The left edge is included and the right one is not, so a shared edge belongs to the column
      // on its right, and a column of width 0 is never hit.
      if (x >= r.left && x < r.right) return i;
    }
    return -1;
  }
  // The column whose right edge is within a few pixels of x.
  int dividerAt(int x) const {
    // Runs from the right so that a column of width 0 can be pulled open again: with widths 50 and
    // 0 both right edges are at 50, and the second column is the one found.
    for (int i = columnCount() - 1; i >= 0; --i)
      if (std::abs(columnRect(i).right - x) <= 3) return i;
    return -1;
  }

  void changed(UINT code, int column) {
    HDITEMA item;
    // Only the width is filled in, and the mask tells the receiver so. The item is a local
    // variable, so the pointer in the notification is good only until this method returns.
    item.mask = HDI_WIDTH;
    item.cxy = m_columns[static_cast<std::size_t>(column)].width;
    NMHEADERA header;
    header.hdr.code = code;
    header.iItem = column;
    header.pitem = &item;
    notify(header.hdr);
  }

  void paint(HDC dc) override {
    RECT c = client();
    fillRect(dc, c, GetSysColor(COLOR_BTNFACE));
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    for (int i = 0; i < columnCount(); ++i) {
      RECT r = columnRect(i);
      RECT edge = r;
      DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
      RECT textRect{r.left + 4, r.top, r.right - 4, r.bottom};
      int format = columnFormat(i);
      UINT align = format == HDF_RIGHT ? DT_RIGHT : format == HDF_CENTER ? DT_CENTER : DT_LEFT;
      // The clip region keeps a long title inside its own column. SelectClipRgn works on a copy,
      // so the region can be deleted here, and the null region lifts the clip before the next edge
      // is drawn.
      HRGN clip = CreateRectRgn(r.left, r.top, r.right, r.bottom);
      SelectClipRgn(dc, clip);
      drawText(dc, m_columns[static_cast<std::size_t>(i)].text, textRect, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      SelectClipRgn(dc, nullptr);
      DeleteObject(clip);
    }
  }

  std::vector<Column> m_columns;
  int m_dragging = -1;
  int m_dragOrigin = 0;
};

// The first text is the item's own and text n belongs to sub-item n. A row may hold fewer texts
// than there are columns; the missing ones read as empty.
struct Row {
  std::vector<std::string> texts;
  LPARAM data = 0;
  UINT state = 0;
};

// All rows share one height, and m_top is the index of the first row below the header. Focus and
// selection are bits in each row's state rather than separate indexes, so finding the focused row
// means searching.
class ListView : public ControlBase {
 public:
  ListView(HWND window, const CREATESTRUCTA&) : ControlBase(window) {}

  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_CREATE: {
        // The default height comes first because it is offered to the owner of an owner-drawn list
        // and kept if the answer is 0. Row positions are divided by it, so it must not be 0.
        m_rowHeight = lineHeight() + 2;
        if (style() & LVS_OWNERDRAWFIXED) {
          MEASUREITEMSTRUCT measure;
          measure.CtlType = ODT_LISTVIEW;
          measure.CtlID = static_cast<UINT>(id());
          measure.itemHeight = static_cast<UINT>(m_rowHeight);
          if (HWND p = parent()) SendMessageA(p, WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
          if (measure.itemHeight > 0) m_rowHeight = static_cast<int>(measure.itemHeight);
        }
        RECT c = client();
        // The header is created even with LVS_NOCOLUMNHEADER, only not visible, because it is
        // where the columns are stored.
        m_header = CreateWindowExA(0, WC_HEADERA, "", WS_CHILD | ((style() & LVS_NOCOLUMNHEADER) ? 0 : WS_VISIBLE), 0, 0,
                                   c.right, lineHeight() + 6, window(), nullptr, nullptr, nullptr);
        // Answering -1 to WM_CREATE makes the creation of the list view itself fail, so no list
        // goes on without a header.
        return m_header ? 0 : -1;
      }
      case WM_ERASEBKGND: return 1;
      case WM_GETDLGCODE: return DLGC_WANTARROWS;
      case WM_SETFONT:
        // The header is a window of its own and has to be given the font separately.
        if (m_header) SendMessageA(m_header, WM_SETFONT, wParam, lParam);
        return ControlBase::handle(message, wParam, lParam);
      case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header && header->hwndFrom == m_header) {
          // Any notification from the header may mean a changed width, and the cells take their
          // places from the header, so the rows are repainted.
          redraw();
          if (header->code == HDN_ITEMCLICKA) {
            NMLISTVIEW note;
            note.hdr.code = LVN_COLUMNCLICK;
            // The header's column index becomes the sub-item of the list view's own
            // LVN_COLUMNCLICK, so the owner deals only with the list view.
            note.iSubItem = reinterpret_cast<NMHEADERA*>(lParam)->iItem;
            notify(note.hdr);
          }
        }
        return 0;
      }
      case LVM_GETHEADER: return reinterpret_cast<LRESULT>(m_header);
      case LVM_INSERTCOLUMNA: {
        auto* column = reinterpret_cast<const LVCOLUMNA*>(lParam);
        if (!column) return -1;
        HDITEMA item;
        // All three fields are always sent, with defaults for those the caller left out:
        // left-aligned, 50 wide and no title. The LVCFMT alignment values equal the HDF ones and
        // pass through unchanged.
        item.mask = HDI_FORMAT | HDI_WIDTH | HDI_TEXT;
        item.fmt = (column->mask & LVCF_FMT) ? column->fmt : LVCFMT_LEFT;
        item.cxy = (column->mask & LVCF_WIDTH) ? column->cx : 50;
        item.pszText = (column->mask & LVCF_TEXT) ? column->pszText : nullptr;
        LRESULT at = SendMessageA(m_header, HDM_INSERTITEMA, wParam, reinterpret_cast<LPARAM>(&item));
        // Every row gets an empty text at the same index, so later texts stay under their columns.
        // Rows too short to reach that index need no change.
        if (at >= 0)
          for (Row& row : m_rows)
            if (static_cast<std::size_t>(at) <= row.texts.size()) row.texts.insert(row.texts.begin() + at, std::string());
        redraw();
        return at;
      }
      case LVM_DELETECOLUMN: {
        BOOL ok = static_cast<BOOL>(SendMessageA(m_header, HDM_DELETEITEM, wParam, 0));
        // The rows lose their text only after the header has really dropped the column; otherwise
        // texts and columns would get out of step.
        if (ok)
          for (Row& row : m_rows)
            if (wParam < row.texts.size()) row.texts.erase(row.texts.begin() + static_cast<std::ptrdiff_t>(wParam));
        redraw();
        return ok;
      }
      case LVM_GETCOLUMNWIDTH: {
        HDITEMA item;
        item.mask = HDI_WIDTH;
        // A column that does not exist has width 0.
        return SendMessageA(m_header, HDM_GETITEMA, wParam, reinterpret_cast<LPARAM>(&item)) ? item.cxy : 0;
      }
      case LVM_SETCOLUMNWIDTH: {
        HDITEMA item;
        item.mask = HDI_WIDTH;
        item.cxy = static_cast<int>(LOWORD(lParam));
        redraw();
        return SendMessageA(m_header, HDM_SETITEMA, wParam, reinterpret_cast<LPARAM>(&item));
      }
      case LVM_GETCOLUMNA:
      case LVM_SETCOLUMNA: {
        auto* column = reinterpret_cast<LVCOLUMNA*>(lParam);
        if (!column) return FALSE;
        HDITEMA item;
        item.mask = ((column->mask & LVCF_FMT) ? HDI_FORMAT : 0) | ((column->mask & LVCF_WIDTH) ? HDI_WIDTH : 0) |
                    ((column->mask & LVCF_TEXT) ? HDI_TEXT : 0);
        // The fields are loaded from the caller's structure for reading as well, so that format
        // and width, which are copied back below without looking at the mask, return unchanged
        // when they were not asked for.
        item.fmt = column->fmt;
        item.cxy = column->cx;
        item.pszText = column->pszText;
        item.cchTextMax = column->cchTextMax;
        UINT forward = message == LVM_GETCOLUMNA ? HDM_GETITEMA : HDM_SETITEMA;
        LRESULT ok = SendMessageA(m_header, forward, wParam, reinterpret_cast<LPARAM>(&item));
        if (message == LVM_GETCOLUMNA) {
          column->fmt = item.fmt;
          column->cx = item.cxy;
        }
        redraw();
        return ok;
      }
      case LVM_GETITEMCOUNT: return static_cast<LRESULT>(m_rows.size());
      case LVM_INSERTITEMA: {
        auto* item = reinterpret_cast<const LVITEMA*>(lParam);
        if (!item || item->iSubItem != 0) return -1;
        // A negative index inserts at the front and one past the end appends: index 9 in a list of
        // four rows becomes 4.
        std::size_t at = std::min(static_cast<std::size_t>(std::max(item->iItem, 0)), m_rows.size());
        Row row;
        // There is at least one text even before a column exists, because the item's own text is
        // written to index 0 just below.
        row.texts.resize(static_cast<std::size_t>(std::max(columnCount(), 1)));
        if (item->mask & LVIF_TEXT) row.texts[0] = item->pszText ? item->pszText : "";
        if (item->mask & LVIF_PARAM) row.data = item->lParam;
        // The first state is stored directly, without setState, so inserting a selected row sends
        // no LVN_ITEMCHANGED.
        if (item->mask & LVIF_STATE) row.state = item->state & item->stateMask;
        m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(at), row);
        redraw();
        return static_cast<LRESULT>(at);
      }
      case LVM_SETITEMA:
      case LVM_GETITEMA: {
        auto* item = reinterpret_cast<LVITEMA*>(lParam);
        if (!item || !validRow(item->iItem) || item->iSubItem < 0) return FALSE;
        Row& row = m_rows[static_cast<std::size_t>(item->iItem)];
        std::size_t sub = static_cast<std::size_t>(item->iSubItem);
        if (message == LVM_SETITEMA) {
          // Writing to a sub-item beyond the row's texts grows the row with empty ones: a row with
          // one text that is given sub-item 3 ends up with four.
          if ((item->mask & LVIF_TEXT) && sub >= row.texts.size()) row.texts.resize(sub + 1);
          if (item->mask & LVIF_TEXT) row.texts[sub] = item->pszText ? item->pszText : "";
          // The data value belongs to the whole row, so it is taken only with sub-item 0.
          if ((item->mask & LVIF_PARAM) && sub == 0) row.data = item->lParam;
          if (item->mask & LVIF_STATE) setState(item->iItem, item->state, item->stateMask);
          redraw();
          return TRUE;
        }
        if (item->mask & LVIF_TEXT) copyText(sub < row.texts.size() ? row.texts[sub] : std::string(), item->pszText, item->cchTextMax);
        if (item->mask & LVIF_PARAM) item->lParam = row.data;
        if (item->mask & LVIF_STATE) item->state = row.state & item->stateMask;
        return TRUE;
      }
      case LVM_SETITEMTEXTA:
      case LVM_GETITEMTEXTA: {
        auto* item = reinterpret_cast<LVITEMA*>(lParam);
        if (!item) return FALSE;
        item->iItem = static_cast<int>(wParam);
        // The row index and the mask are written into the caller's structure, and the message is
        // then sent again as the general item message, so both ways share the same checks.
        item->mask = LVIF_TEXT;
        return SendMessageA(window(), message == LVM_SETITEMTEXTA ? LVM_SETITEMA : LVM_GETITEMA, 0, lParam);
      }
      case LVM_DELETEITEM:
        if (!validRow(static_cast<int>(wParam))) return FALSE;
        m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(wParam));
        redraw();
        return TRUE;
      case LVM_DELETEALLITEMS:
        m_rows.clear();
        m_top = 0;
        redraw();
        return TRUE;
      case LVM_SETITEMSTATE: {
        auto* item = reinterpret_cast<const LVITEMA*>(lParam);
        if (!item) return FALSE;
        int index = static_cast<int>(static_cast<INT_PTR>(wParam));
        // Index -1 means all rows; each row that really changes sends its own notification.
        if (index == -1) {
          for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) setState(i, item->state, item->stateMask);
        } else if (validRow(index)) {
          setState(index, item->state, item->stateMask);
        } else {
          return FALSE;
        }
        redraw();
        return TRUE;
      }
      case LVM_GETITEMSTATE:
        return validRow(static_cast<int>(wParam)) ? static_cast<LRESULT>(m_rows[wParam].state & static_cast<UINT>(lParam)) : 0;
      case LVM_GETNEXTITEM: {
        // The search begins after the given row, so -1 starts at row 0. When both flags are asked
        // for a row must have both, and with neither the next row matches at once.
        int start = static_cast<int>(static_cast<INT_PTR>(wParam));
        for (int i = start + 1; i < static_cast<int>(m_rows.size()); ++i) {
          UINT wanted = static_cast<UINT>(lParam) & (LVNI_FOCUSED | LVNI_SELECTED);
          if ((m_rows[static_cast<std::size_t>(i)].state & wanted) == wanted) return i;
        }
        return -1;
      }
      case LVM_GETSELECTEDCOUNT:
        return std::count_if(m_rows.begin(), m_rows.end(), [](const Row& r) { return (r.state & LVIS_SELECTED) != 0; });
      case LVM_GETTOPINDEX: return m_top;
      case LVM_GETCOUNTPERPAGE: return rowsPerPage();
      case LVM_ENSUREVISIBLE: ensureVisible(static_cast<int>(wParam)); return TRUE;
      case LVM_GETITEMRECT:
      case LVM_GETSUBITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r || !validRow(static_cast<int>(wParam))) return FALSE;
        // On entry the top field carries the sub-item's index, so it has to be read before the
        // rectangle is overwritten.
        int sub = message == LVM_GETSUBITEMRECT ? r->top : 0;
        *r = rowRect(static_cast<int>(wParam));
        if (message == LVM_GETSUBITEMRECT && sub > 0) {
          if (sub >= columnCount()) return FALSE;
          RECT column = columnRect(sub);
          r->left = column.left;
          r->right = column.right;
        } else if (message == LVM_GETSUBITEMRECT && columnCount() > 0) {
          // Sub-item 0 is narrowed to the first column, where LVM_GETITEMRECT gives the full width
          // of the row.
          r->right = columnRect(0).right;
        }
        return TRUE;
      }
      case LVM_HITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!info) return -1;
        // Only the height of the point counts, so the whole width of a row is a hit.
        info->iItem = rowAt(info->pt.y);
        info->flags = info->iItem >= 0 ? LVHT_ONITEM : LVHT_NOWHERE;
        return info->iItem;
      }
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK: {
        SetFocus(window());
        int row = rowAt(GET_Y_LPARAM(lParam));
        if (row >= 0) select(row, (wParam & MK_CONTROL) != 0);
        NMLISTVIEW note;
        note.hdr.code = message == WM_LBUTTONDOWN ? NM_CLICK : NM_DBLCLK;
        // A click on no row is reported with index -1 and leaves the selection alone. The
        // selection is changed before the click is reported, so the owner's handler sees the new
        // state.
        note.iItem = row;
        note.ptAction = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (IsWindow(window())) notify(note.hdr);
        return 0;
      }
      case WM_KEYDOWN: {
        // With no focused row this is -1, from which both the up and the down key lead to row 0.
        // Keys not handled below leave the target equal to it, and nothing happens.
        int focusRow = static_cast<int>(SendMessageA(window(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
        int count = static_cast<int>(m_rows.size());
        if (count == 0) return 0;
        int target = focusRow;
        if (wParam == static_cast<WPARAM>(VK_UP)) target = std::max(0, focusRow - 1);
        else if (wParam == static_cast<WPARAM>(VK_DOWN)) target = std::min(count - 1, focusRow + 1);
        else if (wParam == static_cast<WPARAM>(VK_HOME)) target = 0;
        else if (wParam == static_cast<WPARAM>(VK_END)) target = count - 1;
        if (target >= 0 && target != focusRow) select(target, false);
        return 0;
      }
      case WM_MOUSEWHEEL:
        // Stops when the last page is full: with 20 rows and 8 to a page the top goes no further
        // than 12.
        m_top = std::clamp(m_top + (GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? -3 : 3), 0, std::max(0, static_cast<int>(m_rows.size()) - rowsPerPage()));
        redraw();
        return 0;
      case WM_SETFOCUS:
      case WM_KILLFOCUS: redraw(); return 0;
      default: return ControlBase::handle(message, wParam, lParam);
    }
  }

 private:
  // May be null when the window yields no Header. In that case columnCount gives 0, so loops
  // bounded by it never reach columnRect, which does not check.
  Header* header() const { return controlOf<Header>(m_header); }
  int columnCount() const { return header() ? header()->columnCount() : 0; }
  RECT columnRect(int index) const { return header()->columnRect(index); }
  int headerHeight() const {
    // A header that is not shown takes no room, and the rows then start at 0.
    if (!m_header || !IsWindowVisible(m_header)) return 0;
    RECT r;
    GetWindowRect(m_header, &r);
    return r.bottom - r.top;
  }
  bool validRow(int index) const { return index >= 0 && index < static_cast<int>(m_rows.size()); }
  // At least one, so a window lower than a row still pages. With a client height of 200, a header
  // of 20 and rows of 18 it is 10.
  int rowsPerPage() const { return std::max(1, (static_cast<int>(client().bottom) - headerHeight()) / m_rowHeight); }
  RECT rowRect(int index) const {
    int y = headerHeight() + (index - m_top) * m_rowHeight;
    int width = 0;
    for (int i = 0; i < columnCount(); ++i) width += columnRect(i).right - columnRect(i).left;
    // A row is at least as wide as the client area, so the highlight also covers the space right
    // of the last column.
    return RECT{0, y, std::max<LONG>(width, client().right), y + m_rowHeight};
  }
  int rowAt(int y) const {
    // Must be checked before dividing: a point a few pixels above the rows would round towards
    // zero and count as the top row.
    if (y < headerHeight()) return -1;
    int row = m_top + (y - headerHeight()) / m_rowHeight;
    return validRow(row) ? row : -1;
  }
  void ensureVisible(int row) {
    // Moves no further than needed. With 8 rows to a page and top 0, asking for row 10 sets the
    // top to 3, which puts row 10 last.
    if (row < m_top) m_top = row;
    else if (row >= m_top + rowsPerPage()) m_top = row - rowsPerPage() + 1;
    redraw();
  }

  void setState(int index, UINT state, UINT mask) {
    Row& row = m_rows[static_cast<std::size_t>(index)];
    UINT old = row.state;
    // Only the bits in the mask change. A row both focused and selected (1 + 2) given state 0 with
    // the selected bit as mask keeps 1, the focus.
    row.state = (row.state & ~mask) | (state & mask);
    // An unchanged state sends nothing, so select can clear all other rows and only those that had
    // a bit set are reported.
    if (old == row.state) return;
    NMLISTVIEW note;
    note.hdr.code = LVN_ITEMCHANGED;
    note.iItem = index;
    note.uOldState = old;
    note.uNewState = row.state;
    note.uChanged = LVIF_STATE;
    note.lParam = row.data;
    notify(note.hdr);
  }

  void select(int row, bool toggle) {
    // With LVS_SINGLESEL the control key is ignored. The other rows are cleared first, so the
    // owner hears of the rows that lost the selection before the one that gains it.
    if (!toggle || (style() & LVS_SINGLESEL)) {
      for (int i = 0; i < static_cast<int>(m_rows.size()); ++i)
        if (i != row) setState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
      setState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    } else {
      // Toggling flips the selection of this row and leaves that of the other rows as it was.
      UINT selected = m_rows[static_cast<std::size_t>(row)].state & LVIS_SELECTED;
      setState(row, (selected ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    ensureVisible(row);
  }

  void paint(HDC dc) override {
    RECT c = client();
    fillRect(dc, c, GetSysColor(COLOR_WINDOW));
    // One row more than fits whole is drawn, so that the part-seen row at the bottom is not left
    // blank.
    int last = std::min(static_cast<int>(m_rows.size()), m_top + rowsPerPage() + 1);
    for (int i = m_top; i < last; ++i) {
      const Row& row = m_rows[static_cast<std::size_t>(i)];
      RECT r = rowRect(i);
      // Without the focus the highlight is hidden unless LVS_SHOWSELALWAYS is set; the state
      // itself stays. An owner that draws the rows is told of the selection either way.
      bool selected = (row.state & LVIS_SELECTED) && (focused() || (style() & LVS_SHOWSELALWAYS));
      if (style() & LVS_OWNERDRAWFIXED) {
        DRAWITEMSTRUCT item;
        item.CtlType = ODT_LISTVIEW;
        item.CtlID = static_cast<UINT>(id());
        item.itemID = static_cast<UINT>(i);
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = ((row.state & LVIS_SELECTED) ? ODS_SELECTED : 0) | ((row.state & LVIS_FOCUSED) && focused() ? ODS_FOCUS : 0);
        item.hwndItem = window();
        item.hDC = dc;
        item.rcItem = r;
        item.itemData = static_cast<DWORD_PTR>(row.data);
        if (HWND p = parent()) SendMessageA(p, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
        continue;
      }
      if (selected) fillRect(dc, r, GetSysColor(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      for (int column = 0; column < columnCount(); ++column) {
        RECT cell = columnRect(column);
        RECT textRect{cell.left + 4, r.top, cell.right - 2, r.bottom};
        int format = header()->columnFormat(column);
        UINT align = format == LVCFMT_RIGHT ? DT_RIGHT : format == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
        std::size_t sub = static_cast<std::size_t>(column);
        // Rows may hold fewer texts than there are columns, and those cells stay empty.
        if (sub < row.texts.size()) drawText(dc, row.texts[sub], textRect, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      }
    }
  }

  HWND m_header = nullptr;
  std::vector<Row> m_rows;
  int m_rowHeight = 16;
  int m_top = 0;
};

}  // namespace

// Registered without CS_DBLCLKS, so the second press of a quick pair reaches the header as another
// WM_LBUTTONDOWN and can start a drag or count as a click again.
void registerHeader() { registerControlClass(WC_HEADERA, &controlProc<Header>); }
void registerListView() { registerControlClass(WC_LISTVIEWA, &controlProc<ListView>, CS_DBLCLKS); }

}  // namespace platform::controls::detail
