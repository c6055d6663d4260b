/*
 * Draws the rows of an event list as an owner-drawn list view. createList has to run first,
 * because it makes the memory bitmap that drawItem paints on. For each row, drawItem passes the
 * item data to the event source, turns the event into a layout of pieces with the current viewer
 * mask, paints the four cells on the shared bitmap and copies the result to the list. The layout
 * decides where pieces sit and which troops are hidden, while the helpers here only turn pieces
 * into icons and text.
 */
#include "windows/history/history_list_view.h"

#include "framework/gdi/font.h"
#include "platform/gfx/gdi.h"
#include "windows/common/text_cells.h"
#include "windows/common/window_context.h"

namespace {

constexpr const char* kColumnTitles[] = {"時刻", "座標", "出来事", "結果"};
constexpr COLORREF kLineGrey = PALETTERGB(180, 180, 180);
constexpr COLORREF kBlack = PALETTERGB(0, 0, 0);
constexpr COLORREF kWhite = PALETTERGB(255, 255, 255);

// Made on the first call and kept until the program ends, so the header can go on using the
// handle.
qkCFont& boldFont12() {
  static qkCFont font(12, 700);
  return font;
}

// LineTo leaves out its end point: a vertical line from 0 to 17 covers pixels 0 to 16 and leaves
// row 17 to the horizontal rule.
void line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

// The black box with a white question mark that stands for a troop the viewer could not see; the
// mark is drawn four times, a pixel apart, to make it bold.
void drawHiddenIcon(HDC dc, int x, int y) {
  RECT box{x, y, x + 16, y + 16};
  HBRUSH black = CreateSolidBrush(kBlack);
  FillRect(dc, &box, black);
  DeleteObject(black);
  SetTextColor(dc, kWhite);
  for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) drawCellText(dc, "？", x + 2 + dx, y + 1 + dy, x + 16, y + 16);
  // Back to black, because the name beside the box is drawn next with the colour the DC holds.
  SetTextColor(dc, kBlack);
}

// An index outside the land table draws nothing, so a bad value in an event leaves a gap instead
// of reading past the table.
void drawTerrainIcon(HDC dc, int land, int owner, int x, int y) {
  const auto& lands = getWindowContext().lands();
  if (land < 0 || land >= static_cast<int>(lands.size())) return;
  const KRVCLand& l = lands[static_cast<std::size_t>(land)];
  // Buildings are category 10 and above, one row of the sheet per owner.
  if (l.category >= 10) getWindowContext().terrainSheet16(true).copyPieceTransparent(dc, 16 * l.image, 16 * owner, 16, 16, x, y);
  else getWindowContext().terrainSheet16(false).copyPieceTransparent(dc, 16 * l.image, 0, 16, 16, x, y);
}

// Row 0 of the sheet is skipped: country 2 takes its icon from y = 48. Weapons outside the table
// and countries outside 0 to 7 draw nothing.
void drawWeaponIcon(HDC dc, int weapon, int country, int x, int y) {
  const auto& weapons = getWindowContext().weapons();
  if (weapon < 0 || weapon >= static_cast<int>(weapons.size()) || country < 0 || country > 7) return;
  const int icon = weapons[static_cast<std::size_t>(weapon)].getIconCode(weapons);
  getWindowContext().categorySheet().copyPiece(dc, 16 * icon, 16 * (country + 1), 16, 16, x, y);
}

}  // namespace

KRVCHistoryListView::KRVCHistoryListView(qkCWindow* parent, UINT id, EventSource source)
    : qkCListView(parent, id, LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_NOSORTHEADER | LVS_SINGLESEL), m_source(std::move(source)) {}

KRVCHistoryListView::~KRVCHistoryListView() {
  if (m_rowDC) {
    // The bitmap must leave the DC before it is deleted, since GDI does not delete a bitmap that
    // is still selected.
    SelectObject(m_rowDC, m_oldBitmap);
    DeleteDC(m_rowDC);
  }
  if (m_rowBitmap) DeleteObject(m_rowBitmap);
}

bool KRVCHistoryListView::createList(int x, int y, int width, int height, const int (&columnWidths)[4]) {
  if (!createInRectWithText("", x, y, width, height)) return false;
  SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(getWindowContext().font12()), 0);
  // A stored width below 10 is raised to 10, so a column that was dragged shut comes back visible.
  for (int k = 0; k < 4; ++k) insertColumn(k, kColumnTitles[k], columnWidths[k] < 10 ? 10 : columnWidths[k]);
  setHeaderFont(boldFont12().getHandle());
  if (HWND header = getHeader()) {
    RECT r;
    GetWindowRect(header, &r);
    m_headerHeight = r.bottom - r.top;
  }
  HDC screen = GetDC(m_hWnd);
  m_rowDC = CreateCompatibleDC(screen);
  // Made from the screen DC, not from m_rowDC: a new memory DC holds a monochrome bitmap, and one
  // compatible with it would lose the colours.
  m_rowBitmap = CreateCompatibleBitmap(screen, kRowWidth, kRowHeight);
  ReleaseDC(m_hWnd, screen);
  if (m_rowDC && m_rowBitmap) m_oldBitmap = SelectObject(m_rowDC, m_rowBitmap);
  return true;
}

int KRVCHistoryListView::getColumnWidth(int column) const {
  return static_cast<int>(SendMessageA(m_hWnd, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

void KRVCHistoryListView::drawColumn(HDC dc, const KRVCHistoryColumn& column, const RECT& cell) {
  // The saved state bounds the clipping to this cell; without the restore, the next column would
  // be clipped to the overlap of both cells.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, cell.left, cell.top, cell.right, cell.bottom);
  const int l = cell.left + 1;
  for (const KRVCHistoryPiece& p : column.pieces) {
    const int x = l + p.x;
    switch (p.kind) {
      case KRVCHistoryPiece::Text: drawCellText(dc, p.text.c_str(), x, 4, cell.right, 16, DT_LEFT | DT_END_ELLIPSIS); break;
      case KRVCHistoryPiece::Party:
        drawWeaponIcon(dc, p.weapon, p.country, x, 1);
        if (!p.text.empty()) drawCellText(dc, p.text.c_str(), x + 17, 4, cell.right, 16, DT_LEFT | DT_END_ELLIPSIS);
        break;
      case KRVCHistoryPiece::HiddenParty:
        drawHiddenIcon(dc, x, 1);
        if (!p.text.empty()) drawCellText(dc, p.text.c_str(), x + 17, 4, cell.right, 16, DT_LEFT | DT_END_ELLIPSIS);
        break;
      case KRVCHistoryPiece::Terrain: drawTerrainIcon(dc, p.land, p.owner, x, 1); break;
    }
  }
  RestoreDC(dc, saved);
}

void KRVCHistoryListView::drawItem(DRAWITEMSTRUCT* item) {
  KRVCHistoryEvent event;
  // When the source has no event for the entry, the row is left unpainted.
  if (!m_rowDC || !item || !m_source || !m_source(static_cast<int>(item->itemData), event)) return;
  const KRVCHistoryRowLayout row = historyRowLayout(event, m_viewerMask);
  HDC dc = m_rowDC;
  RECT white{0, 0, 1024, kRowHeight};
  HBRUSH brush = CreateSolidBrush(kWhite);
  FillRect(dc, &white, brush);
  DeleteObject(brush);
  HGDIOBJ oldFont = SelectObject(dc, getWindowContext().font12());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kBlack);
  HPEN pen = CreatePen(PS_SOLID, 1, kLineGrey);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  RECT cells[4];
  for (int k = 0; k < 4; ++k) {
    RECT r{};
    r.top = k;
    // For subitem 0, LVIR_BOUNDS would give the whole row, so the label rectangle is asked for
    // instead.
    r.left = k == 0 ? LVIR_LABEL : LVIR_BOUNDS;
    SendMessageA(m_hWnd, LVM_GETSUBITEMRECT, item->itemID, reinterpret_cast<LPARAM>(&r));
    // Left and right stay in list coordinates, but top and bottom are those of the row bitmap,
    // where each row starts at 0.
    cells[k] = RECT{r.left, 0, r.right, kRowHeight};
  }
  const std::string* texts[2] = {&row.time, &row.position};
  for (int k = 0; k < 2; ++k) {
    drawCellText(dc, texts[k]->c_str(), cells[k].left + 1, 3, cells[k].right, 15, DT_LEFT | DT_END_ELLIPSIS);
    line(dc, cells[k].right - 1, 0, cells[k].right - 1, 17);
  }
  drawColumn(dc, row.event, RECT{cells[2].left, 1, cells[2].right, kRowHeight});
  line(dc, cells[2].right - 1, 0, cells[2].right - 1, 17);
  drawColumn(dc, row.result, RECT{cells[3].left, 1, cells[3].right, kRowHeight});
  line(dc, cells[3].right - 1, 0, cells[3].right - 1, 17);
  line(dc, item->rcItem.left, 17, item->rcItem.right - 1, 17);
  // The old pen goes back first, because a selected pen must not be deleted.
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  SelectObject(dc, oldFont);
  const int left = item->rcItem.left;
  // Source and target use the same x, since the cells were painted at their list coordinates; only
  // y is shifted to the row's place.
  BitBlt(item->hDC, left, item->rcItem.top, kRowWidth - left, kRowHeight, dc, left, 0, SRCCOPY);
}
