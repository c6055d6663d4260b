// Layout and drawing of menu bars and popup menus. Owner-drawn items are measured and drawn by the
// owner window through WM_MEASUREITEM and WM_DRAWITEM.
#include <algorithm>
#include <map>
#include <mutex>

#include "platform/core/rect.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/desktop.h"
#include "platform/ui/frame_layout.h"
#include "platform/ui/menu_internal.h"
#include "platform/ui/window_manager.h"

namespace platform::ui::menu_detail {

namespace {

// Turns a list of menu items into rectangles and draws the items into them. Layout and drawing are
// separate steps that share only the font and the column widths, and the boxes run parallel to the
// items, with one for each separator too. For a popup the caller keeps the boxes and hands them to
// the drawing; for a bar they are worked out again at each drawing and each hit test, so both
// agree. The highlighted bar item is kept per window behind a lock of its own, because one thread
// sets it and another may draw.
constexpr int kCheckColumn = 18;
// Every text row of a popup gives up the check column on the left and this one on the right,
// marked or not, so the labels line up.
constexpr int kArrowColumn = 16;
constexpr int kShortcutGap = 16;
constexpr int kBarItemPadding = 6;

// Created once and shared by measuring and drawing, so that the measured widths fit the drawn
// text. Callers only select it and must not delete it.
HFONT menuFont() {
  static HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, 0, 0,
                                  FIXED_PITCH, "");
  return font;
}

// Splits at the first tab and leaves it out of both parts; without a tab the shortcut is empty.
// "&Open\tCtrl+O" gives "&Open" and "Ctrl+O".
std::pair<std::string, std::string> labelAndShortcut(const std::string& text) {
  std::size_t tab = text.find('\t');
  if (tab == std::string::npos) return {text, {}};
  return {text.substr(0, tab), text.substr(tab + 1)};
}

// Width and height of a text as DrawTextA lays it out, with the '&' marks taken out.
SIZE textSize(HDC dc, const std::string& text) {
  if (text.empty()) return SIZE{0, 0};
  RECT r{0, 0, 0, 0};
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_CALCRECT);
  return SIZE{rectWidth(r), rectHeight(r)};
}

// Owns a memory DC with the menu font for the length of one layout, so texts can be measured
// before there is a window to draw in. The former font goes back in before the DC is deleted,
// because the menu font must outlive it.
class MeasuringDC {
 public:
  MeasuringDC() : m_dc(CreateCompatibleDC(nullptr)) {
    if (m_dc) m_old = SelectObject(m_dc, menuFont());
  }
  ~MeasuringDC() {
    if (!m_dc) return;
    SelectObject(m_dc, m_old);
    DeleteDC(m_dc);
  }
  HDC get() const { return m_dc; }

 private:
  HDC m_dc;
  HGDIOBJ m_old = nullptr;
};

void fill(HDC dc, const RECT& r, int colourIndex) { FillRect(dc, &r, GetSysColorBrush(colourIndex)); }

void drawCheck(HDC dc, const RECT& item, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  int x = item.left + 5, y = item.top + rectHeight(item) / 2;
  // The same stroke is drawn twice, one pixel lower the second time, to make the mark two pixels
  // thick.
  for (int i = 0; i < 2; ++i) {
    MoveToEx(dc, x, y - 1 + i, nullptr);
    LineTo(dc, x + 3, y + 2 + i);
    LineTo(dc, x + 9, y - 4 + i);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

void drawArrow(HDC dc, const RECT& item, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  int x = item.right - 10, y = item.top + rectHeight(item) / 2;
  // Draws four upright lines from left to right. LineTo leaves out its end point, so they are 7,
  // 5, 3 and 1 pixels high and form a triangle pointing right.
  for (int i = 0; i < 4; ++i) {
    MoveToEx(dc, x + i, y - 3 + i, nullptr);
    LineTo(dc, x + i, y + 4 - i);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

UINT ownerDrawState(const MenuItem& item, bool selected) {
  UINT state = selected ? ODS_SELECTED : 0;
  if (item.state & MF_GRAYED) state |= ODS_GRAYED;
  if (item.state & MF_DISABLED) state |= ODS_DISABLED;
  if (item.state & MF_CHECKED) state |= ODS_CHECKED;
  return state;
}

// An item that opens a popup has no command id, so the popup's handle stands in. Measuring and
// drawing both use this function, so the owner sees the same id in both messages.
UINT ownerDrawId(const MenuItem& item) {
  return item.popup ? static_cast<UINT>(reinterpret_cast<std::uintptr_t>(item.popup)) : item.id;
}

void drawOwnerItem(HDC dc, HMENU menu, const MenuItem& item, const RECT& box, bool selected, HWND owner) {
  DRAWITEMSTRUCT draw;
  draw.CtlType = ODT_MENU;
  draw.itemID = ownerDrawId(item);
  draw.itemAction = ODA_DRAWENTIRE;
  draw.itemState = ownerDrawState(item, selected);
  // For a menu item this field carries the menu's handle in place of a window's.
  draw.hwndItem = reinterpret_cast<HWND>(menu);
  draw.hDC = dc;
  draw.rcItem = box;
  draw.itemData = item.data;
  // The owner may change the font, colours or clipping of the DC; saving and restoring keeps that
  // from reaching the next item. The message is sent, not posted, so the structure on the stack
  // lives until the owner has drawn.
  int saved = SaveDC(dc);
  SendMessageA(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw));
  RestoreDC(dc, saved);
}

// Grey wins over the highlight, so a greyed item keeps its grey text on the highlighted
// background. An item that is disabled but not greyed looks like an active one.
COLORREF itemTextColour(const MenuItem& item, bool selected) {
  return GetSysColor(item.inactive() && (item.state & MF_GRAYED) ? COLOR_GRAYTEXT
                     : selected                                  ? COLOR_HIGHLIGHTTEXT
                                                                 : COLOR_MENUTEXT);
}

void drawTextItem(HDC dc, const MenuItem& item, const RECT& box, bool selected, bool inPopup) {
  fill(dc, box, selected ? COLOR_HIGHLIGHT : COLOR_MENU);
  COLORREF colour = itemTextColour(item, selected);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  auto [label, shortcut] = labelAndShortcut(item.text);
  // Label and shortcut share this rectangle, one aligned to the left and the other to the right.
  // In a popup it is narrowed by the two columns: a box from 3 to 153 leaves 21 to 137 for the
  // text.
  RECT text = box;
  if (inPopup) {
    text.left += kCheckColumn;
    text.right -= kArrowColumn;
    if (item.state & MF_CHECKED) drawCheck(dc, box, colour);
    if (item.popup) drawArrow(dc, box, colour);
  }
  UINT format = DT_SINGLELINE | DT_VCENTER | (inPopup ? DT_LEFT : DT_CENTER);
  DrawTextA(dc, label.c_str(), static_cast<int>(label.size()), &text, format);
  if (!shortcut.empty()) DrawTextA(dc, shortcut.c_str(), static_cast<int>(shortcut.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
}

std::mutex g_highlightLock;
std::map<HWND, int> g_barHighlights;

}  // namespace

// Finds the widest label and the widest shortcut separately, so that all rows share the same
// columns, then stacks the rows at one common width. Labels up to 60 and shortcuts up to 40 wide
// give 18 + 60 + 16 + 40 + 16 = 150. A text item, a separator and a text item then lie at 3 to 21,
// 21 to 29 and 29 to 47, and the popup measures 156 by 50.
std::vector<RECT> layoutPopup(const std::vector<MenuItem>& items, HWND owner, SIZE& size) {
  MeasuringDC measure;
  std::vector<RECT> boxes;
  int labelWidth = 0, shortcutWidth = 0, ownerWidth = 0;
  std::vector<int> heights;
  for (const MenuItem& item : items) {
    int height = kTextItemHeight;
    if (item.separator()) {
      height = kSeparatorHeight;
    } else if (item.ownerDrawn()) {
      MEASUREITEMSTRUCT m;
      m.CtlType = ODT_MENU;
      m.itemID = ownerDrawId(item);
      m.itemData = item.data;
      SendMessageA(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&m));
      // The owner's answer is unsigned and may be huge; it is capped before the cast so that the
      // sums below cannot overflow.
      height = static_cast<int>(std::min<UINT>(m.itemHeight, 1000));
      // An item that opens a submenu gets room for the arrow drawn beside the owner's drawing.
      ownerWidth = std::max(ownerWidth, static_cast<int>(std::min<UINT>(m.itemWidth, 2000)) + (item.popup ? kArrowColumn : 0));
    } else {
      auto [label, shortcut] = labelAndShortcut(item.text);
      labelWidth = std::max(labelWidth, static_cast<int>(textSize(measure.get(), label).cx));
      if (!shortcut.empty()) shortcutWidth = std::max(shortcutWidth, static_cast<int>(textSize(measure.get(), shortcut).cx));
    }
    heights.push_back(height);
  }
  int textWidth = kCheckColumn + labelWidth + (shortcutWidth ? kShortcutGap + shortcutWidth : 0) + kArrowColumn;
  // The lower limit also gives an empty menu a visible width.
  int width = std::max({textWidth, ownerWidth, 40});
  int y = kPopupBorder;
  for (int height : heights) {
    boxes.push_back(RECT{kPopupBorder, y, kPopupBorder + width, y + height});
    y += height;
  }
  size = SIZE{width + 2 * kPopupBorder, y + kPopupBorder};
  return boxes;
}

// Places the items side by side without gaps, starting 2 pixels in. With the area at 100 and a
// label 30 wide, the first box runs from 102 to 102 + 30 + 12 = 144, and the next begins at 144.
// Separators only take up 4 pixels.
std::vector<RECT> layoutBar(const std::vector<MenuItem>& items, const RECT& barArea) {
  MeasuringDC measure;
  std::vector<RECT> boxes;
  int x = barArea.left + 2;
  for (const MenuItem& item : items) {
    int width = item.separator() ? 4 : static_cast<int>(textSize(measure.get(), labelAndShortcut(item.text).first).cx) + 2 * kBarItemPadding;
    boxes.push_back(RECT{x, barArea.top + 1, x + width, barArea.bottom - 1});
    x += width;
  }
  return boxes;
}

void drawPopup(HDC dc, HMENU menu, const std::vector<MenuItem>& items, const std::vector<RECT>& boxes, const SIZE& size,
               int highlighted, HWND owner) {
  RECT all{0, 0, size.cx, size.cy};
  fill(dc, all, COLOR_MENU);
  RECT edge = all;
  DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
  HGDIOBJ oldFont = SelectObject(dc, menuFont());
  // Both lengths are checked, because the items and boxes come in separately and may differ in
  // number.
  for (std::size_t i = 0; i < items.size() && i < boxes.size(); ++i) {
    const MenuItem& item = items[i];
    const RECT& box = boxes[i];
    bool selected = static_cast<int>(i) == highlighted && !item.separator();
    if (item.separator()) {
      RECT line{box.left + 1, box.top + kSeparatorHeight / 2 - 1, box.right - 1, box.top + kSeparatorHeight / 2 + 1};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    } else if (item.ownerDrawn()) {
      drawOwnerItem(dc, menu, item, box, selected, owner);
      // The owner draws the item; the arrow of a submenu is the menu's own, drawn over it in the
      // colour a text item's arrow would have.
      if (item.popup) drawArrow(dc, box, itemTextColour(item, selected));
    } else {
      drawTextItem(dc, item, box, selected, true);
    }
  }
  SelectObject(dc, oldFont);
}

RECT barAreaOf(HWND window) {
  FrameLayout layout;
  // A window without a frame layout gives an empty rectangle, in which PtInRect finds no point.
  return frameLayoutOf(window, layout) ? layout.menuBar : RECT{0, 0, 0, 0};
}

// Uses the same layout as drawBar, so a click meets the item that is seen there. PtInRect leaves
// out the right edge, so a point on the border of two items belongs to the right one only.
int barItemAt(HWND window, POINT point) {
  auto items = itemsOf(GetMenu(window));
  if (!items) return -1;
  RECT area = barAreaOf(window);
  if (!PtInRect(&area, point)) return -1;
  std::vector<RECT> boxes = layoutBar(*items, area);
  for (std::size_t i = 0; i < boxes.size(); ++i)
    if (!(*items)[i].separator() && PtInRect(&boxes[i], point)) return static_cast<int>(i);
  return -1;
}

void drawBar(HDC dc, HWND window, const RECT& area) {
  auto items = itemsOf(GetMenu(window));
  if (!items) return;
  fill(dc, area, COLOR_MENU);
  HGDIOBJ oldFont = SelectObject(dc, menuFont());
  std::vector<RECT> boxes = layoutBar(*items, area);
  int highlighted = barHighlightOf(window);
  for (std::size_t i = 0; i < items->size(); ++i) {
    const MenuItem& item = (*items)[i];
    if (item.separator()) continue;
    bool selected = static_cast<int>(i) == highlighted;
    // The bar is drawn by the compositor, which never waits on a program thread: owner-drawn bar
    // items show as plain space.
    if (!item.ownerDrawn()) drawTextItem(dc, item, boxes[i], selected, false);
  }
  SelectObject(dc, oldFont);
}

// Works on the highlight lock alone and returns a copy of the index, so the drawing never holds
// this lock while it paints.
int barHighlightOf(HWND window) {
  std::lock_guard guard(g_highlightLock);
  auto it = g_barHighlights.find(window);
  return it == g_barHighlights.end() ? -1 : it->second;
}

void setBarHighlight(HWND window, int index) {
  {
    std::lock_guard guard(g_highlightLock);
    // Any negative index removes the entry, so the map holds only windows that have a highlighted
    // item.
    if (index < 0) {
      g_barHighlights.erase(window);
    } else {
      g_barHighlights[window] = index;
    }
  }
  // Called after the lock is released, so that a drawing thread asking for the highlight does not
  // wait for the redraw request.
  DrawMenuBar(window);
}

}  // namespace platform::ui::menu_detail
