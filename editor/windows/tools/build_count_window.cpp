/*
 * Keeps a table of building counts and incomes by owner and kind, and prints it into a bitmap from
 * which the window is painted. The constructor gives every land a kind, loads the picture, places
 * the window and counts the whole map. After that the add and remove messages change single cells
 * through addBuilding, while WM_ED_CHILD_REFRESH counts anew. Both ways use add, which keeps the
 * totals in step, and drawRow, which prints the numbers and invalidates their fields.
 */
#include "editor/windows/tools/first_placement.h"
#include "editor/windows/tools/build_count_window.h"

#include <cstdio>
#include <string>

#include "editor/document/document.h"
#include "editor/document/messages.h"
#include "editor/windows/tools/editor_pictures.h"
#include "framework/base/error.h"
#include "framework/base/ini_key.h"
#include "framework/gdi/dc.h"
#include "platform/win32.h"
#include "world/data/data_path.h"

namespace {

constexpr const char* kClassName = "KRVMEC_BUILDCNTWINDOW_CNAME";
// The kind of the n-th building terrain of the table.
constexpr int kKindSequence[] = {0, 1, 2, 3, 4, 5, 8, 9, 6, 7, 10, 11, 11, 11, 11, 11, 11, 11, 11};
constexpr int kUnowned = 8;
constexpr int kTotal = 9;

}  // namespace

KRVMECBuildCntWindow::KRVMECBuildCntWindow(KRVMECDocument& document, KRVMECToolHost& host)
    : qkCWindow(kClassName, qkCWindow::fromHandle(host.getMainHandle()), 0), m_document(document), m_host(host) {
  int buildings = 0;
  for (const KRVCLand& land : m_document.tables().lands) {
    // A table with more building terrains than the sequence leaves the extra ones uncounted.
    const bool counted = land.category > KRVCLandStructure && buildings < static_cast<int>(std::size(kKindSequence));
    // One entry is pushed for every land, counted or not, so that a land number indexes the vector
    // directly. The seventh building terrain, for example, finds buildings at 6 and gets kind 8.
    m_kindOfLand.push_back(counted ? kKindSequence[buildings] : -1);
    if (land.category > KRVCLandStructure) ++buildings;
  }

  if (!createToolFrame(*this, "建物数情報", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU,
                       static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH))))
    return;
  try {
    auto picture = std::make_unique<qkCBitmap>();
    picture->loadFile(makeDataPath("buildcnt.bmp", KRVCDataFolderBitmap).c_str());
    // Handed over only after loading, so a failed load leaves m_pPicture null, which the drawing
    // and painting code tests for.
    m_pPicture = std::move(picture);
  } catch (qkCError* error) {
    error->report(m_hWnd, nullptr);
    // The error is thrown as a pointer, so the handler has to delete it.
    delete error;
  }
  const SIZE outer = outerSizeFor(m_hWnd, kClientWidth, kClientHeight);
  const int outerWidth = outer.cx, outerHeight = outer.cy;
  const POINT at = readToolPlacement(kClassName, m_host, m_hWnd, KRVMECCorner::BottomLeft, outerWidth, outerHeight);
  moveInWorkArea(at.x, at.y, outerWidth, outerHeight, TRUE, 1);
  recount();
  ShowWindow(m_hWnd, SW_SHOW);
  SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
  UpdateWindow(m_hWnd);
}

KRVMECBuildCntWindow::~KRVMECBuildCntWindow() = default;

int KRVMECBuildCntWindow::kindOf(int land) const {
  return land >= 0 && land < static_cast<int>(m_kindOfLand.size()) ? m_kindOfLand[land] : -1;
}

// One call changes four cells: add(2, 5, 1, 100) raises [2][5], [2][12], [9][5] and [9][12]. The
// row must be below 9 and the kind below 12, or a total would be counted twice.
void KRVMECBuildCntWindow::add(int row, int kind, int count, int income) {
  for (int r : {row, kTotal})
    for (int k : {kind, kColumns - 1}) {
      m_counts[r][k] += count;
      m_income[r][k] += income;
    }
}

void KRVMECBuildCntWindow::recount() {
  // add only accumulates, so the table has to start from zero.
  for (int r = 0; r < kRows; ++r)
    for (int k = 0; k < kColumns; ++k) m_counts[r][k] = m_income[r][k] = 0;
  for (int y = 0; y < m_document.getHeight(); ++y)
    for (int x = 0; x < m_document.getWidth(); ++x) {
      const KRVCMapHex& hex = m_document.hex(x, y);
      const int kind = kindOf(hex.land);
      if (kind < 0) continue;
      add(hex.owner >= 1 && hex.owner <= 8 ? hex.owner - 1 : kUnowned, kind, 1, m_document.land(hex.land).income);
    }
  // Without a picture the counts are still kept; only the printing is left out.
  if (!m_pPicture) return;
  qkCMemoryDC dc;
  HGDIOBJ previous = SelectObject(dc, m_pPicture->getHandle());
  for (int r = 0; r < kRows; ++r) drawRow(dc, r);
  // A bitmap can be selected into only one device context at a time, so it is released here for
  // the next drawing.
  SelectObject(dc, previous);
}

void KRVMECBuildCntWindow::addBuilding(int land, int owner, int delta) {
  const int kind = kindOf(land);
  if (kind < 0) return;
  const int row = owner >= 1 && owner <= 8 ? owner - 1 : kUnowned;
  // A removal must name the land and owner the building was counted under, or the table stays
  // wrong until the next recount.
  add(row, kind, delta, m_document.land(land).income * delta);
  if (m_pPicture) {
    qkCMemoryDC dc;
    HGDIOBJ previous = SelectObject(dc, m_pPicture->getHandle());
    // add touches only this row and the total row, so no others need printing.
    drawRow(dc, row);
    drawRow(dc, kTotal);
    SelectObject(dc, previous);
  }
  UpdateWindow(m_hWnd);
}

RECT KRVMECBuildCntWindow::countField(int row, int kind) {
  // Row 3 starts at x = 58 + 177 = 235. Kinds 0 to 3 are 28 apart to leave room for an income
  // line; kind 4 follows at 82 + 56 = 138 and the later ones are 14 apart.
  const int x = row < kTotal ? 58 + 59 * row : 590;
  const int y = kind < 4 ? 26 + 28 * kind : kind < 12 ? 82 + 14 * kind : 251;
  return RECT{x, y, x + 53, y + 12};
}

COLORREF KRVMECBuildCntWindow::fieldColour(int row, int c) const {
  // Only rows 0 to 7 are sides, so takesPart is not asked about the unowned and total rows.
  if (row < 8 && !m_document.takesPart(row)) return c > 0 ? PALETTERGB(200, 200, 200) : PALETTERGB(160, 160, 160);
  return c != 0 ? PALETTERGB(255, 255, 255) : PALETTERGB(200, 200, 200);
}

void KRVMECBuildCntWindow::drawRow(HDC dc, int row) {
  HGDIOBJ previousFont = SelectObject(dc, editorFont(KRVMECFont::Regular12));
  const int previousMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF previousColour = GetTextColor(dc);
  auto field = [&](RECT r, int value) {
    // The text is drawn with a transparent background, so the old number must be painted over
    // first.
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    DrawTextA(dc, text, -1, &r, DT_RIGHT | DT_NOPREFIX);
    // The picture is painted at (0, 0), so its coordinates are also client coordinates. The test
    // matters because InvalidateRect with a null window would invalidate every window.
    if (m_hWnd) InvalidateRect(m_hWnd, &r, FALSE);
  };
  for (int k = 0; k < kColumns; ++k) {
    const int c = m_counts[row][k];
    SetTextColor(dc, fieldColour(row, c));
    RECT r = countField(row, k);
    field(r, c);
    if (k < 4 || k == kColumns - 1) field(RECT{r.left, r.top + 14, r.right, r.top + 26}, m_income[row][k]);
  }
  SetTextColor(dc, previousColour);
  SetBkMode(dc, previousMode);
  SelectObject(dc, previousFont);
}

int KRVMECBuildCntWindow::onMessage(qkCMessage& msg) {
  switch (msg.message) {
    case WM_DESTROY: savePlacement(kClassName); return 0;
    case WM_MOVING: keepCaptionInParent(m_hWnd, *reinterpret_cast<RECT*>(msg.lParam)); return 0;
    case WM_PAINT: {
      if (!m_pPicture) return 0;
      qkCPaintDC(m_hWnd).drawBitmap(0, 0, m_pPicture->getHandle(), RECT{0, 0, kClientWidth, kClientHeight});
      return 1;
    }
    case WM_ERASEBKGND: {
      RECT update;
      if (!m_pPicture || !GetUpdateRect(m_hWnd, &update, FALSE)) return 0;
      qkCDC(reinterpret_cast<HDC>(msg.wParam)).drawBitmap(update.left, update.top, m_pPicture->getHandle(), update);
      InvalidateRect(m_hWnd, &update, FALSE);
      msg.result = 1;
      return 1;
    }
    case WM_CLOSE:
    // Posted rather than sent, so this handler has returned before the main window acts on the
    // request.
    case WM_RBUTTONDOWN: PostMessageA(m_host.getMainHandle(), WM_ED_MAIN_CLOSE_BUILDCNT, 1, 0); return 1;
    default: break;
  }
  if (msg.message == WM_ED_CHILD_REFRESH) {
    recount();
    InvalidateRect(m_hWnd, nullptr, FALSE);
    UpdateWindow(m_hWnd);
    return 1;
  }
  if (msg.message == WM_ED_BUILDCNT_REMOVE || msg.message == WM_ED_BUILDCNT_ADD) {
    addBuilding(static_cast<int>(msg.wParam), static_cast<int>(msg.lParam), msg.message == WM_ED_BUILDCNT_ADD ? 1 : -1);
    return 1;
  }
  return 0;
}
