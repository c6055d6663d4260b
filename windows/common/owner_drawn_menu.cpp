/*
 * Paints one owner-drawn menu row, from set-up to clean-up. The constructor whitens the row and
 * saves the device context's state, the text and icon calls draw inside it, and the destructor
 * puts the state back. The row is held by reference, so it must outlive the painter.
 */
#include "windows/common/owner_drawn_menu.h"

KRVCMenuRowPainter::KRVCMenuRowPainter(const DRAWITEMSTRUCT& item, HFONT font, UINT textFlags)
    : m_item(item), m_textFlags(textFlags) {
  RECT all = item.rcItem;
  FillRect(item.hDC, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  m_savedMode = SetBkMode(item.hDC, TRANSPARENT);
  m_savedColour = SetTextColor(item.hDC, PALETTERGB(0, 0, 0));
  m_savedFont = font ? SelectObject(item.hDC, font) : nullptr;
}

KRVCMenuRowPainter::~KRVCMenuRowPainter() {
  HDC dc = m_item.hDC;
  if (m_savedFont) SelectObject(dc, m_savedFont);
  SetTextColor(dc, m_savedColour);
  SetBkMode(dc, m_savedMode);
  RECT all = m_item.rcItem;
  // Inverting comes last so that it flips background, text and icon together; a disabled row stays
  // as drawn.
  if ((m_item.itemState & ODS_SELECTED) && !(m_item.itemState & ODS_DISABLED)) InvertRect(dc, &all);
}

void KRVCMenuRowPainter::text(const char* s, int left, int right) const {
  const RECT& r = m_item.rcItem;
  RECT box{r.left + left, r.top + 2, r.left + right, r.top + 16};
  DrawTextA(m_item.hDC, s, -1, &box, m_textFlags);
}

void KRVCMenuRowPainter::icon(HBITMAP category, int icon, int side) const {
  const RECT& r = m_item.rcItem;
  HDC memory = CreateCompatibleDC(m_item.hDC);
  HGDIOBJ previous = SelectObject(memory, category);
  // Icon 3 of side 1 is copied from (48, 32); side -1 takes row 0.
  BitBlt(m_item.hDC, r.left, r.top + 1, 16, 16, memory, icon * 16, (side + 1) * 16, SRCCOPY);
  SelectObject(memory, previous);
  DeleteDC(memory);
}
