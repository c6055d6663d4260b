// Composing the visible map in the back buffer: hex by hex from the tile surfaces, only hexes whose
// redraw bit is set, then the labels in three passes over everything. A render of a wholly marked
// view composes again only where the picture changed since the last one.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "shell/map/map_window.h"
#include "world/model/locked_buildings.h"
#include "engine/clock/minute_timing.h"
#include "framework/base/error.h"
#include "platform/gfx/gdi.h"
#include "world/data/names.h"
#include "world/model/game.h"
#include "world/model/label_cover.h"
#include "world/model/sheet_tile.h"
#include "world/rules/detection_map.h"
#include "world/rules/side_maps.h"

namespace {

// Right and bottom are exclusive, as GDI rectangles are: cell (8, 2) at size 32 gives {256, 64,
// 288, 96}.
RECT tile(int col, int row, int s) { return RECT{col * s, row * s, (col + 1) * s, (row + 1) * s}; }
constexpr int kRuleDetection = 3;
constexpr int kRuleStacking = 17;
constexpr int kRuleInterception = 31;
constexpr COLORREF kOutline = PALETTERGB(32, 16, 32);
constexpr COLORREF kWhite = PALETTERGB(255, 255, 255);

}  // namespace

// A land number at or past the end of the table counts as category 0 instead of being looked up.
int KRVCMapWindow::landKind(int land) const {
  return land < m_world.getTables().getLandCount() ? m_world.getTables().getLandCategory(land) : 0;
}

// With the detection rule off nothing is dark. With it on, a viewer mask of 0 makes every hex
// dark, and otherwise a hex is dark when none of the viewer's bits passes the test on the layers
// switched on in the view.
bool KRVCMapWindow::isDark(int col, int row) const {
  if (!m_world.isRuleOn(kRuleDetection)) return false;
  const int viewer = m_world.getGameStatus().m_viewerMask;
  if (viewer == 0) return true;
  // The game thread rebuilds the detection map under this lock: read it whole, never half made.
  const std::lock_guard<std::mutex> lock(m_world.getCriticalSection());
  return !m_world.getDetectionMap().testMaskOnLayers(viewer, col, row, m_world.getViewSwitch(KRVCGame::ViewDetectionLayers));
}

// Has two modes. While recordView collects, the copy is only noted down, unclipped and with the
// tolerance flag current at that moment, and no pixel changes. Otherwise it is cut to the active
// clip, or to the client area when none is set, and drawn into the back buffer.
void KRVCMapWindow::blit(int x, int y, int surface, const RECT& source) {
  if (!m_pDisplay) return;
  if (m_pRecording) {
    m_pRecording->push_back(KRVCTileCopy{x, y, surface, source, m_bTolerantCopy});
    return;
  }
  // A copy made outside a composition changes pixels the recorded picture knows nothing of, so
  // that record must be dropped.
  if (!m_bComposing) backBufferTouched();
  const RECT clip = m_pClip ? *m_pClip : RECT{0, 0, clientWidth(), clientHeight()};
  RECT s = source;
  // Cutting at the left or top moves the source along with the target: x = -8 with a source
  // starting at 64 becomes x = 0 and 72. This comes before the right and bottom cuts, which
  // measure from the moved corner.
  if (x < clip.left) s.left += clip.left - x, x = clip.left;
  if (y < clip.top) s.top += clip.top - y, y = clip.top;
  if (x + (s.right - s.left) > clip.right) s.right = s.left + clip.right - x;
  if (y + (s.bottom - s.top) > clip.bottom) s.bottom = s.top + clip.bottom - y;
  if (s.right <= s.left || s.bottom <= s.top) return;
  // The save surfaces hold finished pixels and are copied whole. The other surfaces leave out
  // pixels of the key colour, which lets the layers beneath show through.
  const bool plain = surface == kMapSaveHex || surface == kMapSaveTwo || surface == kMapSaveSeven;
  m_pDisplay->drawSurface(0, POINT{x, y}, surface, s, (plain ? DDBLTFAST_NOCOLORKEY : DDBLTFAST_SRCCOLORKEY) | DDBLTFAST_WAIT);
}

// The surface is asked for its real size first, so a column or row computed from map data draws
// nothing when isTileOnSheet rejects it.
void KRVCMapWindow::blitSheetTile(int x, int y, int surface, int col, int row) {
  if (!m_pDisplay) return;
  const int s = hexSize();
  int width = 0, height = 0;
  m_pDisplay->getSurfaceSize(surface, &width, &height);
  if (isTileOnSheet(col, row, s, width, height)) blit(x, y, surface, tile(col, row, s));
}

// Gives the cell in the sheet, not pixels, so that drawTroopIcon can work out its bridge cover
// from the same answer drawTerrain drew. There is no answer without a display.
std::optional<KRVCPoint> KRVCMapWindow::terrainSheetTile(int surface, int col, int row, int sheetRow) const {
  if (!m_pDisplay) return std::nullopt;
  const KRVCMapCell& cell = m_world.getCell(col, row);
  const KRVCWorldTables& tables = m_world.getTables();
  const int kind = landKind(cell.m_land);
  // Rivers are drawn over the plain land tile by their connection tiles.
  int picture = cell.m_image;
  if (kind == KRVCLandRiver || kind == KRVCLandDeepRiver) picture = 1;
  else if (kind == KRVCLandFrozenRiver) {
    // A frozen river borrows the snowfield's picture. Without the game tables the cell keeps its
    // own image number.
    if (const KRVCGameTables* data = m_world.getGameTables()) picture = data->lands[data->specialLands.snowfield].image;
  }
  const int own = cell.m_land < tables.getLandCount() ? tables.getLandImage(cell.m_land) : 0;
  int width = 0, height = 0;
  m_pDisplay->getSurfaceSize(surface, &width, &height);
  return terrainTile(picture, own, sheetRow, hexSize(), width, height);
}

// Must follow a change to the back buffer that composeChangedAreas did not make: the next
// composition then replays every hex instead of trusting its record, and the next showing covers
// the whole window.
void KRVCMapWindow::backBufferTouched() {
  m_composed.valid = false;
  m_bPresentAll = true;
}

// The target point moves by as much as is trimmed from the left and top: an area starting at -5
// and saved to x = 0 lands at 5, so the saved pixels keep their place within the area.
void KRVCMapWindow::grab(int x, int y, int surface, const RECT& area) {
  if (!m_pDisplay) return;
  RECT a = area;
  a.left = std::max<LONG>(a.left, 0);
  a.top = std::max<LONG>(a.top, 0);
  a.right = std::min<LONG>(a.right, clientWidth());
  a.bottom = std::min<LONG>(a.bottom, clientHeight());
  if (a.right <= a.left || a.bottom <= a.top) return;
  m_pDisplay->grabBackBuffer(0, POINT{x + (a.left - area.left), y + (a.top - area.top)}, surface, a, DDBLTFAST_NOCOLORKEY | DDBLTFAST_WAIT);
}

// The order matters: shift what stays visible, mark hexes out of view, draw the hexes while their
// marks are still set, update the marks, and write the labels last, since text may reach across
// neighbouring hexes.
void KRVCMapWindow::render() {
  KRVCHexMask* mask = m_world.getRedrawMask();
  if (!m_pDisplay || !mask) return;
  const int minute = m_world.getGameStatus().m_clock;
  if (KRVCMinuteRecorder* recorder = minuteRecorder()) recorder->record(minute, KRVCMinutePhase::MapDrawCount, 1);
  KRVCMinuteTimer timer(minute, KRVCMinutePhase::MapDraw);
  // Rows are three quarters of a hex apart and odd map rows start half a hex to the right: at size
  // 32 the pitch is 24 and the shift 16.
  const int s = hexSize(), p = 3 * s / 4, half = s / 2;
  const int W = clientWidth(), H = clientHeight();
  // Both counts round up, so a partly visible last column or row is included: 810 pixels at size
  // 32 give 26 columns. The loops start at -1 for hexes reaching in from the left or top.
  const int n = (W + s - 1) / s, m = (H + p - 1) / p;
  const KRVCMapSize size = m_world.getMapSize();
  // An x of -1 means there is no earlier view to move. A changed hex size rules the move out as
  // well, since the old pixels have another scale.
  if (m_previousOrigin.x != -1 && m_nPreviousHexSize == s && !(m_previousOrigin == m_origin)) {
    const int dx = (m_origin.x - m_previousOrigin.x) * s, dy = (m_origin.y - m_previousOrigin.y) * p;
    const int keepW = W - std::abs(dx), keepH = H - std::abs(dy);
    if (keepW > 0 && keepH >= 0) {
      backBufferTouched();
      // The part that stays visible moves through one temporary surface instead of being drawn again.
      m_pDisplay->createSurface(kMapScrollCopy, keepW, std::max(keepH, 1));
      // Moving the origin two columns right at size 32 gives dx = 64: the source starts at x = 64
      // and is pasted at 0. A negative dx swaps the roles. Because the half-hex shift follows the
      // map row, not the screen row, moved rows still fit.
      const RECT source{std::max(dx, 0), std::max(dy, 0), std::max(dx, 0) + keepW, std::max(dy, 0) + keepH};
      if (keepH > 0) {
        m_pDisplay->grabBackBuffer(0, POINT{0, 0}, kMapScrollCopy, source, DDBLTFAST_NOCOLORKEY | DDBLTFAST_WAIT);
        m_pDisplay->drawSurface(0, POINT{std::max(-dx, 0), std::max(-dy, 0)}, kMapScrollCopy, RECT{0, 0, keepW, keepH},
                                DDBLTFAST_NOCOLORKEY | DDBLTFAST_WAIT);
      }
      m_pDisplay->releaseSurface(kMapScrollCopy);
    }
  }
  // Rows above the drawn range keep no picture in the buffer, so they are marked and will be drawn
  // when scrolled into view. With origin row 5, rows 0 to 3 are marked here, while row 4 is
  // handled by the loop below as i = -1.
  for (int r = 0; r <= m_origin.y - 2 && r < size.height; ++r)
    for (int c = 0; c < size.width; ++c) mask->setBit(c, r);
  // Must run before the loop below clears marks, because it takes over only when every hex in the
  // view is marked. If it declines, each hex is drawn directly.
  const bool composed = composeChangedAreas(n, m);
  if (!composed) backBufferTouched();
  for (int i = -1; i < m; ++i) {
    const int row = m_origin.y + i, y = i * p;
    for (int j = -1; j < n; ++j) {
      const int col = m_origin.x + j, x = j * s + half * (row & 1);
      if (!composed) drawHex(x, y, col, row);
      // A hex cut by the window's edge stays marked even though it was just drawn: after a scroll
      // only its visible part would be moved, so it has to be drawn in full again.
      if (x >= 0 && x + s <= W && y >= 0 && y + s <= H) mask->clearBit(col, row);
      else mask->setBit(col, row);
    }
    if (row < 0 || row >= size.height) continue;
    for (int c = 0; c <= m_origin.x - 2 && c < size.width; ++c) mask->setBit(c, row);
    for (int c = std::max(m_origin.x + n, 0); c < size.width; ++c) mask->setBit(c, row);
  }
  for (int r = std::max(m_origin.y + m, 0); r < size.height; ++r)
    for (int c = 0; c < size.width; ++c) mask->setBit(c, r);
  // Labels are written on every render, whatever the marks. The three passes go over the whole
  // view in turn, so a label of a later pass lies on top of one from an earlier pass, even from
  // another row.
  beginText();
  for (int pass = 0; pass < 3; ++pass)
    for (int i = -1; i < m; ++i) {
      const int row = m_origin.y + i;
      for (int j = -1; j < n; ++j) {
        const int col = m_origin.x + j;
        drawLabels(j * s + half * (row & 1), i * p, col, row, pass);
      }
    }
  endText();
  // Compared before the two fields are updated; afterwards the test could never find a difference.
  if (!(m_origin == m_previousOrigin) || s != m_nPreviousHexSize) m_host.redrawPanelViewFrame();
  m_previousOrigin = m_origin;
  m_nPreviousHexSize = s;
}

namespace {

// Rectangles that do not meet give an inverted result, so callers must test it with isEmpty before
// using it.
RECT intersection(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}
bool isEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
// Rounds down for negative values too, given a positive divisor: floorDiv(-1, 24) is -1, where
// plain division gives 0. Rows and columns left of or above the view need this.
int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

// Runs the ordinary drawing code with its output diverted, so the record cannot differ from what a
// drawing would do. Slot k is the k-th hex in view order, and its copies lie from starts[k] up to,
// not including, starts[k + 1].
void KRVCMapWindow::recordView(int n, int m, std::vector<int>& starts, std::vector<KRVCTileCopy>& copies,
                               std::vector<RECT>& labelRects) {
  const int s = hexSize(), p = 3 * s / 4, half = s / 2;
  m_pRecording = &copies;
  for (int i = -1; i < m; ++i) {
    const int row = m_origin.y + i;
    for (int j = -1; j < n; ++j) {
      starts.push_back(static_cast<int>(copies.size()));
      drawHex(j * s + half * (row & 1), i * p, m_origin.x + j, row);
    }
  }
  // The closing entry lets the last slot's range be read like the others, so starts holds one more
  // entry than there are slots.
  starts.push_back(static_cast<int>(copies.size()));
  // Recording must end here, or later copies would be added to the list instead of being drawn.
  // Labels are measured through their own pointer, which also lets drawLabels run without a text
  // context.
  m_pRecording = nullptr;
  m_pLabelRecording = &labelRects;
  for (int pass = 0; pass < 3; ++pass)
    for (int i = -1; i < m; ++i) {
      const int row = m_origin.y + i;
      for (int j = -1; j < n; ++j) drawLabels(j * s + half * (row & 1), i * p, m_origin.x + j, row, pass);
    }
  m_pLabelRecording = nullptr;
}

// With every hex of the view marked, the hexes are drawn in view order as always; but when the
// back buffer holds the recorded picture of the same view, only the areas of hexes whose copies
// changed and the areas under the labels (old and new) are composed again, from every hex that
// reaches into them, in the same order. A pixel's colour depends only on the copies over it, so
// the picture is the one a full drawing makes. Between two minutes few hexes change.
bool KRVCMapWindow::composeChangedAreas(int n, int m) {
  KRVCHexMask* mask = m_world.getRedrawMask();
  // One unmarked hex is enough to decline, and nothing has been changed by then, so render can
  // fall back to direct drawing.
  for (int i = -1; i < m; ++i)
    for (int j = -1; j < n; ++j)
      if (!mask->testBit(m_origin.x + j, m_origin.y + i)) return false;
  const int s = hexSize(), p = 3 * s / 4, half = s / 2;
  const int W = clientWidth(), H = clientHeight();
  const RECT view{0, 0, W, H};
  std::vector<int> starts;
  std::vector<KRVCTileCopy> copies;
  std::vector<RECT> labelRects;
  recordView(n, m, starts, copies, labelRects);
  // The extra column and row are those at -1. With n = 25 and m = 25 there are 676 slots, and the
  // limit for composing in parts is 169 areas.
  const int slots = (n + 1) * (m + 1);
  // Turns a slot number back into its place: with n = 25, slot 27 is i = 0, j = 0, because each
  // row holds 26 slots. Slot 0 is the hex at -1, -1.
  auto slotRect = [&](int k) {
    const int i = k / (n + 1) - 1, j = k % (n + 1) - 1;
    const int x = j * s + half * ((m_origin.y + i) & 1), y = i * p;
    return RECT{x, y, x + s, y + s};
  };
  // Honours the tolerance noted at recording time: a failing troop picture is skipped and the rest
  // of the hex goes on, while an error from another copy passes to the caller.
  auto replay = [&](int k) {
    for (int c = starts[k]; c < starts[k + 1]; ++c) {
      const KRVCTileCopy& copy = copies[c];
      if (!copy.tolerant) {
        blit(copy.x, copy.y, copy.surface, copy.source);
        continue;
      }
      try {
        blit(copy.x, copy.y, copy.surface, copy.source);
      } catch (qkCError* error) {
        delete error;
        // As when drawn directly: the troop picture is left out this time.
      }
    }
  };
  // The stored slots can be compared by number only if origin, hex size and window size all agree;
  // otherwise the same number would mean another hex or another place.
  const bool sameView = m_composed.valid && m_composed.origin == m_origin && m_composed.hexSize == s &&
                        m_composed.width == W && m_composed.height == H &&
                        static_cast<int>(m_composed.starts.size()) == slots + 1;
  std::vector<RECT> areas;
  if (sameView) {
    // Counting stops once more than a quarter of the slots have changed, since everything is then
    // replayed and further comparing gains nothing.
    for (int k = 0; k < slots && static_cast<int>(areas.size()) <= slots / 4; ++k) {
      // The counts are compared first, so that std::equal does not run past the slot's range in
      // the stored list.
      const bool same = starts[k + 1] - starts[k] == m_composed.starts[k + 1] - m_composed.starts[k] &&
                        std::equal(copies.begin() + starts[k], copies.begin() + starts[k + 1],
                                   m_composed.copies.begin() + m_composed.starts[k]);
      if (same) continue;
      const RECT area = intersection(slotRect(k), view);
      if (!isEmpty(area)) areas.push_back(area);
    }
    // The old rectangles are needed to wipe text that may have moved or gone. The new ones are
    // needed because render writes the text again, and it must land on a fresh ground.
    for (const std::vector<RECT>* list : {&m_composed.labelRects, &labelRects})
      for (const RECT& r : *list) {
        const RECT area = intersection(r, view);
        if (!isEmpty(area)) areas.push_back(area);
      }
  }
  // Keeps blit from calling backBufferTouched, which would ask for the whole window to be shown
  // even when only a few areas change.
  m_bComposing = true;
  if (!sameView || static_cast<int>(areas.size()) > slots / 4) {
    for (int k = 0; k < slots; ++k) replay(k);
    m_bPresentAll = true;
  } else {
    // (slot, area) pairs in view order: each area is composed from the hexes that reach into it.
    std::vector<std::pair<int, int>> work;
    for (int a = 0; a < static_cast<int>(areas.size()); ++a) {
      const RECT& area = areas[a];
      // The lower bound may take in one row too many, never one too few. At size 32 an area from
      // 48 to 80 gives rows 0 to 3; row 0 ends at 32 and is thrown out by the overlap test below.
      const int firstRow = std::max(-1, floorDiv(area.top - s + 1, p)), lastRow = std::min(m - 1, floorDiv(area.bottom - 1, p));
      for (int i = firstRow; i <= lastRow; ++i) {
        const int shift = half * ((m_origin.y + i) & 1);
        const int firstCol = std::max(-1, floorDiv(area.left - shift - s + 1, s));
        const int lastCol = std::min(n - 1, floorDiv(area.right - 1 - shift, s));
        for (int j = firstCol; j <= lastCol; ++j) {
          const int k = (i + 1) * (n + 1) + (j + 1);
          if (!isEmpty(intersection(slotRect(k), area))) work.emplace_back(k, a);
        }
      }
    }
    // Hexes overlap the row above, so the later slot must be painted later. Sorting by slot first
    // keeps that order, also where several areas overlap.
    std::sort(work.begin(), work.end());
    for (const auto& [k, a] : work) {
      // The clip points into the local list of areas, so it has to be reset before this method
      // returns.
      m_pClip = &areas[a];
      replay(k);
    }
    m_pClip = nullptr;
    // Areas are added rather than replaced, because those of earlier renders may still be waiting
    // to be shown.
    m_presentRects.insert(m_presentRects.end(), areas.begin(), areas.end());
    // Unshown renders (the main window minimised) pile up: past a screenful of areas, show all.
    if (m_presentRects.size() > kMostPresentRects) {
      m_bPresentAll = true;
      m_presentRects.clear();
    }
  }
  m_bComposing = false;
  // The record describes the hexes without text. Labels written afterwards stay covered, because
  // their rectangles are stored here and count as changed in the next comparison.
  m_composed.valid = true;
  m_composed.origin = m_origin;
  m_composed.hexSize = s;
  m_composed.width = W;
  m_composed.height = H;
  m_composed.starts = std::move(starts);
  m_composed.copies = std::move(copies);
  m_composed.labelRects = std::move(labelRects);
  return true;
}

// The hex must be marked beforehand, since drawHex skips an unmarked hex on the map. Its row's
// labels are written again because the hex may have painted over them. Nothing is shown until the
// caller presents.
void KRVCMapWindow::redrawHexNow(int col, int row) {
  KRVCHexMask* mask = m_world.getRedrawMask();
  if (!m_pDisplay || !mask || !m_world.isOnMap(col, row)) return;
  const KRVCPoint p = hexToPixel(col, row);
  drawHex(p.x, p.y, col, row);
  drawNextRowOver(col, row);
  const int s = hexSize();
  // Cleared only when the hex lies wholly inside the window, the same rule render follows.
  if (p.x >= 0 && p.y >= 0 && p.x + s <= clientWidth() && p.y + s <= clientHeight()) mask->clearBit(col, row);
  drawRowLabels(row);
}

// The lowest quarter of a hex's tile lies under the next row's hexes, which a drawing of the view
// paints after it (over the foot of a troop's picture, for one): they are painted again there, so
// that a hex drawn alone looks as it does in the whole view.
void KRVCMapWindow::drawNextRowOver(int col, int row) {
  KRVCHexMask* mask = m_world.getRedrawMask();
  const int s = hexSize(), pitch = 3 * s / 4;
  const KRVCPoint p = hexToPixel(col, row);
  // At size 32 the band is the lowest 8 pixel rows of the tile, cut to the window.
  const RECT band = intersection(RECT{p.x, p.y + pitch, p.x + s, p.y + s}, RECT{0, 0, clientWidth(), clientHeight()});
  if (!mask || isEmpty(band)) return;
  const RECT* previousClip = m_pClip;
  m_pClip = &band;
  // Three columns are tried because the neighbours below depend on the row's parity. At size 32 a
  // hex at x = 64 in an even row has odd-row neighbours at 48 and 80; the third, at 112, misses
  // the band and is skipped.
  for (int c = col - 1; c <= col + 1; ++c) {
    const KRVCPoint q = hexToPixel(c, row + 1);
    if (q.x >= band.right || q.x + s <= band.left) continue;
    // Drawn whatever its mark: only the band changes, and it changes to what the view holds.
    const bool onMap = m_world.isOnMap(c, row + 1);
    const bool marked = onMap && mask->testBit(c, row + 1);
    // drawHex would pass over an unmarked hex, so the mark is lent for the call and then taken
    // back. A hex already marked stays so, since only its band was repainted here.
    if (onMap) mask->setBit(c, row + 1);
    drawHex(q.x, q.y, c, row + 1);
    if (onMap && !marked) mask->clearBit(c, row + 1);
  }
  m_pClip = previousClip;
}

// The whole row is written, not just one hex's label, because text from a neighbour may reach into
// the hex that was redrawn.
void KRVCMapWindow::drawRowLabels(int row) {
  const int s = hexSize(), p = 3 * s / 4;
  const int n = (clientWidth() + s - 1) / s;
  const int i = row - m_origin.y;
  // Text goes straight through the device context and not through blit, so the record has to be
  // dropped by hand.
  backBufferTouched();
  beginText();
  for (int pass = 0; pass < 3; ++pass)
    for (int j = -1; j < n; ++j) drawLabels(j * s + (s / 2) * (row & 1), i * p, m_origin.x + j, row, pass);
  endText();
}

void KRVCMapWindow::redrawHex(int col, int row) {
  redrawHexNow(col, row);
  present();
}

// Shows the result once after all hexes are drawn, not once per hex.
void KRVCMapWindow::redrawHexes(const std::vector<KRVCPoint>& hexes) {
  for (const KRVCPoint& h : hexes) redrawHexNow(h.x, h.y);
  present();
}

// Paints from the bottom up: terrain, overlay, roads, supply lines, building marks, ranges, troops
// and hex marks. Changing the order changes what covers what.
void KRVCMapWindow::drawHex(int x, int y, int col, int row) {
  KRVCHexMask* mask = m_world.getRedrawMask();
  // A position off the map has no mark to rely on, so it is painted regardless, as long as there
  // is a mask.
  if (!mask || !mask->testBit(col, row)) {
    if (m_world.isOnMap(col, row) || !mask) return;
  }
  const int s = hexSize();
  const bool big = s == 32;
  if (!m_world.isOnMap(col, row)) {
    blit(x, y, big ? kMapEffect32 : kMapEffect16, tile(8, 2, s));
    return;
  }
  const bool dark = isDark(col, row);
  drawTerrain(x, y, col, row, dark);
  const KRVCMapCell& cell = m_world.getCell(col, row);
  const KRVCHexOccupancy& occ = m_world.getOccupancy(col, row);
  const int kind = landKind(cell.m_land);
  const int F = m_world.getViewSwitch(KRVCGame::ViewHexFrame) ? 1 : 0;
  const int road = big ? kMapRoad32 : kMapRoad16;
  // The overlay bytes come from the map file as they are: a value the sheet has no tile for draws none.
  if (cell.m_mapByte != 0) {
    // The sheet has groups of four rows: row 0 of a group holds roads and rows 1 to 3 this overlay
    // for ordinary land, deep river and frozen river. The frame adds 4 and darkness 8, so a dark
    // deep river with a frame takes 1 + 4 + 1 + 8 = row 14.
    int r = 1 + 4 * F + (kind == KRVCLandDeepRiver ? 1 : kind == KRVCLandFrozenRiver ? 2 : 0) + (dark ? 8 : 0);
    blitSheetTile(x, y, road, cell.m_mapByte, r);
  }
  const bool building = occ.m_building != 0;
  const int pillbox = m_world.getTables().getSpecialLand(KRVCWorldTables::PillboxLand);
  if (cell.m_roads != 0 && !building && cell.m_land != pillbox) blitSheetTile(x, y, road, cell.m_roads, 4 * F + (dark ? 8 : 0));
  if (m_world.getViewSwitch(KRVCGame::ViewSupplyLines) && occ.m_supplyLine != 0 && !building && cell.m_land != pillbox)
    blitSheetTile(x, y, big ? kMapSupplyBig : kMapSupplySmall, occ.m_supplyLine, 0);
  if (building) {
    // Works on a copy, which may be absent even though the hex names a building; the marks are
    // then left out.
    const std::optional<KRVCBuilding> b = copyBuildingAt(m_world, col, row);
    if (b) {
      bool stationed = false;
      for (int i = 0; i < KRVCBuilding::kSlots; ++i) stationed |= b->m_slotList[i] != 0;
      // A dark hex does not give away that the building has something stationed in it. The
      // destroyed mark below is shown either way.
      if (big && stationed && !dark) blit(x + 11, y, kMapDigitsCarrier, RECT{0, 0, 10, 10});
      if (b->m_destroyed == 1) blit(x, y, big ? kMapEffect32 : kMapEffect16, tile(5, 0, s));
    }
  }
  drawRanges(x, y, col, row);
  drawTroops(x, y, col, row, dark);
  drawHexMarks(x, y, col, row);
}

void KRVCMapWindow::drawTerrain(int x, int y, int col, int row, bool dark) {
  const int s = hexSize();
  const bool big = s == 32;
  const int kind = landKind(m_world.getCell(col, row).m_land);
  const int F = m_world.getViewSwitch(KRVCGame::ViewHexFrame) ? 1 : 0;
  const std::optional<KRVCBuilding> b = m_world.getOccupancy(col, row).m_building ? copyBuildingAt(m_world, col, row) : std::nullopt;
  // A building picture needs both the copied building and a land category of 10 or more; otherwise
  // the plain land sheet is used.
  const bool building = b && kind >= 10;
  int sheet = dark ? (big ? kMapLandDark32 : kMapLandDark16) : (big ? kMapLand32 : kMapLand16);
  int sheetRow = F;
  if (building) {
    sheet = dark ? (big ? kMapBuildDark32 : kMapBuildDark16) : (big ? kMapBuild32 : kMapBuild16);
    // The building sheets have one row per owner and repeat them nine rows lower for destroyed
    // ones: owner 3 is row 3, or row 12 when destroyed.
    sheetRow = b->m_owner + (b->m_destroyed == 1 ? 9 : 0);
  }
  // A picture no sheet holds would leave the hex showing what was drawn there before: with not even
  // the terrain's own picture at hand, the hex shows as off the map.
  if (const std::optional<KRVCPoint> t = terrainSheetTile(sheet, col, row, sheetRow)) blit(x, y, sheet, tile(t->x, t->y, s));
  else blit(x, y, big ? kMapEffect32 : kMapEffect16, tile(8, 2, s));
  // Each of the six low bits adds its own edge tile over the terrain, so several edges can show on
  // one hex.
  const int edges = m_world.getOccupancy(col, row).m_shoreMask;
  for (int i = 0; i < 6; ++i)
    if (edges & (1 << i)) blit(x, y, dark ? (big ? kMapBeachDark32 : kMapBeachDark16) : (big ? kMapBeach32 : kMapBeach16), tile(i, F, s));
}

void KRVCMapWindow::drawRanges(int x, int y, int col, int row) {
  const int s = hexSize();
  const bool big = s == 32;
  const int sheet = big ? kMapRanges32 : kMapRanges16;
  const int A = m_world.getGameStatus().m_viewerMask;
  const int o = m_world.getGameStatus().m_viewerBit;
  // J selects whose ranges show: 1 the viewer's own bit, 2 the other bits of the viewer's mask, 4
  // bits outside it. With A = 6, o = 2 and sideBits = 12, bit 8 is outside and reads plane 2, and
  // bit 4 is inside and reads plane 1.
  auto drawMap = [&](int J, int sideBits, int baseRow, auto kindBits) {
    if (J == 0 || sideBits == 0 || A == 0) return;
    if ((J & 4) && (sideBits & ~A)) {
      const std::uint32_t word = kindBits(2);
      for (int i = 0; i < 28; ++i)
        if (word & (1u << i)) blit(x, y, sheet, tile(i, baseRow + 1, s));
    }
    if (J & 3) {
      int allowed = 0;
      if (J & 2) allowed |= A & ~o;
      if (J & 1) allowed |= o;
      // Planes 0 and 1 are merged before drawing, so a kind present in both is painted once. Bit i
      // of the word selects column i of the sheet.
      std::uint32_t word = 0;
      if ((J & 2) && (sideBits & A & ~o)) word |= kindBits(1);
      if ((J & 1) && (sideBits & o)) word |= kindBits(0);
      if (sideBits & allowed)
        for (int i = 0; i < 28; ++i)
          if (word & (1u << i)) blit(x, y, sheet, tile(i, baseRow, s));
    }
  };
  const KRVCJammingMap& jam = m_world.getJammingMap();
  // Jamming uses sheet rows 0 and 1, interception rows 2 and 3; the second row of each pair is for
  // bits outside the viewer's mask.
  drawMap(m_world.getViewSwitch(KRVCGame::ViewJamming), jam.getConfirmedBits(col, row), 0,
          [&](int plane) { return jam.getKindBits(col, row, plane); });
  if (m_world.isRuleOn(kRuleInterception)) {
    const KRVCInterceptMap& icp = m_world.getInterceptMap();
    drawMap(m_world.getViewSwitch(KRVCGame::ViewInterception), icp.getLayerBits(col, row), 2,
            [&](int plane) { return icp.getKindBits(col, row, plane); });
  }
  if (m_world.getHexMark(col, row) & 0x0004) blit(x, y, big ? kMapEffect32 : kMapEffect16, tile(8, 0, s));
}

// Draws one troop picture at most, however many troops are in the hex. The others show only as
// small layer marks, and those only at 32 pixels.
void KRVCMapWindow::drawTroops(int x, int y, int col, int row, bool dark) {
  const int s = hexSize();
  const bool stacking = m_world.isRuleOn(kRuleStacking);
  const bool detection = m_world.isRuleOn(kRuleDetection);
  const int viewer = m_world.getGameStatus().m_viewerMask;
  const int layerMask = m_world.getViewSwitch(KRVCGame::ViewTroopLayers);
  const std::uint16_t marks = m_world.getHexMark(col, row);
  const KRVCWorldTables& tables = m_world.getTables();
  bool layerMarked[5] = {};
  int chosenList = -1, chosenIndex = -1;
  const bool animating = (marks & 0x0080) != 0;
  auto isAnimated = [&](int list, int index) {
    return animating && m_world.getMovingMarkList() == list && m_world.getMovingMarkIndex() == index;
  };
  // With detection on and no viewer, no troop passes this test.
  auto visible = [&](const KRVCTroopRef& ref) { return !detection || (viewer != 0 && m_world.isTroopVisibleLocked(viewer, ref.list, ref.index)); };
  // A troop in production is looked for only when the layer holds no ordinary one.
  auto hexTroop = [&](int layer, KRVCTroopRef& ref) {
    return m_world.getHexTroop(col, row, layer, ref) || m_world.getHexProducingTroop(col, row, layer, ref);
  };
  if ((marks & 0x0060) && m_entry.isActive()) {
    // Mark 0x0040 points to the companion list 100 higher: list 3 becomes 103. The remainder keeps
    // a list already above 100 from being raised twice.
    const int list = (marks & 0x0040) ? m_entry.getList() % 100 + 100 : m_entry.getList();
    const int index = m_entry.getIndex();
    if (stacking) {
      for (int j = 0; j < 5; ++j) {
        KRVCTroopRef ref;
        if (!(layerMask & (1 << j)) || !hexTroop(j, ref)) continue;
        // The entry's own troop is skipped here because it is marked below by its weapon's domain.
        if (ref.list == list && ref.index == index) continue;
        if (visible(ref)) layerMarked[j] = true;
      }
    }
    // The entry's troop is chosen without the visibility and layer tests the other troops go
    // through. While it is animated it is left out, and the hex then gets neither picture nor
    // layer marks.
    if (!isAnimated(list, index) && m_world.findTroop(list, index)) {
      chosenList = list;
      chosenIndex = index;
      layerMarked[std::min(tables.getDomain(m_world.getTroop(list, index).m_weapon), 4)] = true;
    }
  } else {
    // Mark 0x0010 hides the troop being entered from this hex and lets the next suitable one take
    // its place.
    const bool skipEntry = (marks & 0x0010) != 0 && m_entry.isActive();
    for (int i = 0; i < (stacking ? 5 : 1); ++i) {
      KRVCTroopRef ref;
      if (!hexTroop(i, ref)) continue;
      if (skipEntry && ref.list == m_entry.getList() && ref.index == m_entry.getIndex()) continue;
      if (!visible(ref) || isAnimated(ref.list, ref.index)) continue;
      const KRVCTroop* t = m_world.findTroop(ref.list, ref.index);
      if (!t) continue;
      const int domain = std::min(tables.getDomain(t->m_weapon), 4);
      if (!(layerMask & (1 << domain))) continue;
      // The first troop that passes all tests supplies the picture; later ones only add marks.
      if (chosenList < 0) {
        chosenList = ref.list;
        chosenIndex = ref.index;
      }
      // With stacking the mark follows the layer searched; without it only layer 0 is searched, so
      // the troop's domain decides.
      layerMarked[stacking ? i : domain] = true;
    }
  }
  if (chosenList < 0) return;
  drawTroopIcon(x, y, col, row, chosenList, chosenIndex, dark);
  if (s == 32)
    for (int j = 0; j < 5; ++j)
      if (layerMarked[j]) blit(x + 25, y + 6 + 4 * j, kMapLayerMarks, RECT{4 * j, 0, 4 * j + 4, 4});
}

// The weapon's cell in its side's unit picture sheet (32 px only): icon number q names sheet q / 100
// (above 55 the last one) and, counted from 1, cell q mod 100. False when the icon sheet must stand
// in: the setting is off, the number names no cell, or the sheet is missing (reported once).
bool KRVCMapWindow::drawUnitPicture(int x, int y, int side, int q) {
  // The lower limit also keeps the sheet number from becoming negative: anything under 100 would
  // give -1.
  if (!m_bUnitPictures || !m_unitSheetsLoaded[side] || q < 100 || q % 100 == 0) return false;
  const int sheet = std::min(q / 100, 56) - 1;
  // Each side owns 56 consecutive surfaces. Icon 305 is sheet index 2, cell 5, so pixels 128 to
  // 160; icon 5712 is held to the last sheet, index 55.
  const int surface = kMapUnitPictures + 56 * side + sheet;
  int width = 0, height = 0;
  if (m_pDisplay->findSurface(surface) < 0) {
    noteMissingPicture(unitSheetName(side, sheet));
    return false;
  }
  m_pDisplay->getSurfaceSize(surface, &width, &height);
  const int cell = q % 100;
  if (cell * 32 > width || height < 32) {
    noteMissingPicture(unitSheetName(side, sheet) + " cell " + std::to_string(cell));
    return false;
  }
  blit(x, y, surface, RECT{(cell - 1) * 32, 0, cell * 32, 32});
  return true;
}

void KRVCMapWindow::drawTroopIcon(int x, int y, int col, int row, int list, int index, bool dark) {
  const KRVCTroop* t = m_world.findTroop(list, index);
  if (!t) return;
  const int s = hexSize();
  const bool big = s == 32;
  // Lists 3 and 103 both belong to side 3, so the remainder gives the side for either kind.
  const int side = list % 100;
  const KRVCGameTables* data = m_world.getGameTables();
  const KRVCWeapon* w = data && t->m_weapon < data->weapons.size() ? &data->weapons[t->m_weapon] : nullptr;
  if (!w) return;
  try {
    // The flag also travels with recorded copies, so a failure during replay is forgiven as it is
    // here. It is reset after the catch, on both paths.
    m_bTolerantCopy = true;
    if (!big || !drawUnitPicture(x, y, side, w->unitIcon)) {
      const int c = big ? w->unitPicture : w->smallUnitPicture;
      // Each side has four columns of sixteen pictures: side 2 with picture 37 takes column 8 + 2
      // and row 5.
      blit(x, y, big ? kMapUnit32 : kMapUnit16, tile(4 * side + c / 16, c % 16, s));
    }
  } catch (qkCError* error) {
    delete error;
    // A picture that cannot be drawn leaves the hex without its troop picture this time.
  }
  m_bTolerantCopy = false;
  if (big) {
    const int units = t->getFineUnits();
    const bool carrying = t->hasFlag(KRVCTroop::Carrying);
    if (m_world.environment().MapOnTroopNum) {
      if (units >= 1) {
        // Digits are 8 pixels wide and stop at the tenth cell: 7 units use pixels 48 to 56, and 14
        // units show the cell for 10. A carrying troop takes the second row.
        const int nDigit = std::min(units, 10), top = carrying ? 9 : 0;
        blit(x + 12, y + 1, kMapDigits, RECT{8 * nDigit - 8, top, 8 * nDigit, top + 9});
      }
    } else if (carrying) {
      blit(x + 12, y + 1, kMapDigits, RECT{80, 0, 88, 9});
    }
  }
  const KRVCMapCell& cell = m_world.getCell(col, row);
  const int domain = m_world.getTables().getDomain(t->m_weapon);
  // Troops of domains 3 and 4 on a bridge are drawn beneath it: the bridge cover goes over the
  // picture just painted.
  if ((domain == 3 || domain == 4) && landKind(cell.m_land) == KRVCLandBridge && m_world.getOccupancy(col, row).m_building) {
    if (const std::optional<KRVCBuilding> b = copyBuildingAt(m_world, col, row)) {
      // The tables are known to be there, since the weapon was found in them above.
      const int bridgeImage = data->lands[data->specialLands.bridge].image;
      const int r = b->m_owner + (b->m_destroyed == 1 ? 9 : 0);
      // The cover matches the bridge picture the terrain layer drew.
      const int ground = dark ? (big ? kMapBuildDark32 : kMapBuildDark16) : (big ? kMapBuild32 : kMapBuild16);
      const std::optional<KRVCPoint> shown = terrainSheetTile(ground, col, row, r);
      const int picture = shown ? shown->x : cell.m_image;
      blitSheetTile(x, y, dark ? (big ? kMapBridgeDark32 : kMapBridgeDark16) : (big ? kMapBridge32 : kMapBridge16),
                    picture - bridgeImage, r);
      // The cover hides the range marks painted before the troops, so they are painted again.
      drawRanges(x, y, col, row);
    }
  }
  if (!big) return;
  // A troop with this state gets a mark that alternates between two pictures on even and odd
  // minutes, and no action mark.
  if (t->getAliveState() == 0) {
    const bool odd = (m_world.getGameStatus().m_clock & 1) != 0;
    blit(x + 10, y + 18, kMapProductionMark, odd ? RECT{0, 0, 12, 12} : RECT{12, 0, 24, 12});
    return;
  }
  // Turns the command code into a column of the mark sheet: 4 to 21 become 1 to 18, 28 becomes 8,
  // and 0 and 1 share column 0. The other codes up to 31 take 20, or 21 for fast movement. Higher
  // codes leave -1 and draw nothing.
  const int k = t->m_command.code;
  int m = -1;
  if (k == 0) m = 0;
  else if (k >= 4 && k <= 21) {
    m = k - 3;
    if (k == 17 && t->hasFlag(KRVCTroop::Stored) && (t->m_actionState == 8 || t->m_actionState == 9)) m = t->m_actionState;
  } else if (k == 28) m = 8;
  else if (k <= 31) {
    m = k == 1 ? 0 : (t->m_command.flags & KRVCTroopCommand::FastMove) ? 21 : 20;
  }
  if (m >= 0) blit(x + 11, y + 20, kMapActionMarks, RECT{10 * m, 0, 10 * m + 10, 10});
}

// Within each else-if chain the first matching bit wins, while the groups add up: 0x0203 draws the
// pictures for 0x0001 and 0x0200, and 0x0002 stays hidden.
void KRVCMapWindow::drawHexMarks(int x, int y, int col, int row) {
  const int s = hexSize();
  const int sheet = s == 32 ? kMapEffect32 : kMapEffect16;
  const std::uint16_t m = m_world.getHexMark(col, row);
  if (m & 0x0001) blit(x, y, sheet, tile(0, 0, s));
  else if (m & 0x0002) blit(x, y, sheet, tile(6, 0, s));
  else if (m & 0x2000) blit(x, y, sheet, tile(0, 4, s));
  else if (m & 0x0400) blit(x, y, sheet, tile(1, 4, s));
  if (m & 0x0100) blit(x, y, sheet, tile(4, 0, s));
  if (m & 0x0200) blit(x, y, sheet, tile(3, 0, s));
  else if (m & 0x4000) blit(x, y, sheet, tile(7, 3, s));
  else if (m & 0x8000) blit(x, y, sheet, tile(6, 3, s));
  else if (m & 0x0800) blit(x, y, sheet, tile(7, 4, s));
  else if (m & 0x1000) blit(x, y, sheet, tile(6, 4, s));
  if (m & 0x0008) blit(x, y, sheet, tile(2, 0, s));
}

// Calls may nest; only the outermost takes the device context. The depth rises even when no
// context is obtained, so each call needs its endText.
void KRVCMapWindow::beginText() {
  if (m_nTextDepth++ > 0 || !m_pDisplay) return;
  m_hTextDC = m_pDisplay->getBackBufferDCRaw(0);
  if (!m_hTextDC) return;
  const bool small = m_world.environment().MapOnLabelSize == 1;
  m_hSavedFont = SelectObject(m_hTextDC, (small ? m_labelFont12 : m_labelFont14).getHandle());
  m_nSavedBkMode = SetBkMode(m_hTextDC, TRANSPARENT);
}

void KRVCMapWindow::endText() {
  if (m_nTextDepth == 0 || --m_nTextDepth > 0) return;
  if (!m_hTextDC || !m_pDisplay) return;
  // The earlier font and background mode go back into the context before it is released, so the
  // label font is no longer selected in it.
  SelectObject(m_hTextDC, m_hSavedFont);
  SetBkMode(m_hTextDC, m_nSavedBkMode);
  m_pDisplay->releaseBackBufferDC(0, m_hTextDC);
  m_hTextDC = nullptr;
  // Drawn once the back buffer's text context is given back: the pictures go through the display.
  drawTroopsOverLabels();
}

void KRVCMapWindow::drawTroopsOverLabels() {
  std::vector<DrawnLabel> labels;
  // Taking the list over leaves the member empty, so labels are not handled again at the end of
  // the next text block.
  labels.swap(m_drawnLabels);
  const int s = hexSize();
  const RECT view{0, 0, clientWidth(), clientHeight()};
  const RECT* previousClip = m_pClip;
  const bool wasComposing = m_bComposing;
  // Inside the labels' rectangles, which the caller shows already.
  m_bComposing = true;
  for (const DrawnLabel& label : labels)
    for (const KRVCLabelCover& cover : hexesUnderLabel(label.text, label.x, label.y, s)) {
      const int col = label.col + cover.offset;
      if (!m_world.isOnMap(col, label.row)) continue;
      const RECT area = intersection(cover.area, view);
      if (isEmpty(area)) continue;
      // Limits the repainting to the part of the hex the label covers; elsewhere the troop picture
      // is already in place. The pointer refers to a local of this loop and is put back after it.
      m_pClip = &area;
      const int x = label.x + cover.offset * s;
      drawTroops(x, label.y, col, label.row, isDark(col, label.row));
      drawHexMarks(x, label.y, col, label.row);
    }
  m_pClip = previousClip;
  m_bComposing = wasComposing;
}

// Serves two callers: with a label recording set it only notes rectangles and needs no device
// context; otherwise it writes the text. Both take the same path, so the measured areas match what
// is drawn.
void KRVCMapWindow::drawLabels(int x, int y, int col, int row, int pass) {
  const KRVCEnvironment& env = m_world.environment();
  const bool measuring = m_pLabelRecording != nullptr;
  if ((!m_hTextDC && !measuring) || (!env.MapOnLabel && !env.MapOnWinLabel) || !m_world.isOnMap(col, row)) return;
  const int s = hexSize(), half = s / 2;
  // The pixel edges of the whole map row, worked out from this hex, and not the window's edges:
  // labels are kept on the map, not necessarily in view.
  const int rowLeft = x - s * col, rowRight = x + (m_world.getMapSize().width - col) * s;
  HDC dc = m_hTextDC;
  RECT drawn{0, 0, 0, 0};  // all the label's text covers
  auto drawAt = [&](const std::string& text, int left, int top, int w, int h, COLORREF colour) {
    RECT r{left, top, left + w, top + h};
    if (measuring) {
      m_pLabelRecording->push_back(r);
      return;
    }
    // Grows to enclose the outline copies as well as the text itself, so the troops are restored
    // under all of it.
    drawn = isEmpty(drawn) ? r : RECT{std::min(drawn.left, r.left), std::min(drawn.top, r.top),
                                      std::max(drawn.right, r.right), std::max(drawn.bottom, r.bottom)};
    SetTextColor(dc, colour);
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_NOPREFIX | DT_SINGLELINE);
  };
  // The troops beside the label are drawn over it once the text is done.
  auto noteDrawn = [&] {
    if (!measuring && !isEmpty(drawn)) m_drawnLabels.push_back(DrawnLabel{drawn, x, y, col, row});
  };
  // Centres the text on the hex and then pushes it inside the row: at the first column with x = 0
  // and size 32, a width of 84 would start at -26 and is moved to 0. Text wider than the row
  // starts at the left edge.
  auto clampLeft = [&](int w) { return std::max(rowLeft, std::min(x + half - w / 2, rowRight - w)); };
  const std::optional<KRVCBuilding> b = m_world.getOccupancy(col, row).m_building ? copyBuildingAt(m_world, col, row) : std::nullopt;
  if (pass == 2 && env.MapOnWinLabel && b && landKind(m_world.getCell(col, row).m_land) == KRVCLandCapital) {
    if (b->m_owner == 0) return;  // no side, no name
    const int z = env.MapOnWinLabelSize != 1 ? 1 : 0;
    const KRVCCountry& owner = m_world.getCountry(b->m_owner - 1);
    // The length is bounded by the array, so a name that fills it without a closing zero is still
    // read correctly.
    const std::string name(owner.m_name, strnlen(owner.m_name, sizeof owner.m_name));
    const int w = static_cast<int>(name.size()) * (7 + z);
    const int left = clampLeft(w), top = y + half - z - 6, h = 12 + 2 * z;
    HGDIOBJ old = measuring ? nullptr : SelectObject(dc, (z ? m_font14 : m_font12).getHandle());
    // Two dark copies, one pixel down-right and one up-left, form the outline and must come before
    // the coloured text.
    drawAt(name, left + 1, top + 1, w, h, kOutline);
    drawAt(name, left - 1, top - 1, w, h, kOutline);
    drawAt(name, left, top, w, h, getCountryColor(b->m_owner).toColorRef());
    if (!measuring) SelectObject(dc, old);
    noteDrawn();
    return;
  }
  // The owner's name stands in for any label on such a building.
  if (env.MapOnWinLabel && b && landKind(m_world.getCell(col, row).m_land) == KRVCLandCapital) return;
  // The map stores the slot number plus one, so 0 means no label and becomes -1 here.
  const int slot = m_world.getLabelAt(col, row) - 1;
  if (slot < 0 || slot >= KRVCGame::kLabelSlots || !m_world.isLabelSlotUsed(slot)) return;
  const KRVCMapLabel& label = m_world.getLabel(slot);
  // The label's kind is the pass it belongs to, so each label is written in one pass only.
  if (label.m_kind != pass) return;
  const bool victory = label.m_kind == KRVCMapLabel::VictoryCondition;
  if (!(victory ? env.MapOnWinLabel : env.MapOnLabel)) return;
  const bool small = (victory ? env.MapOnWinLabelSize : env.MapOnLabelSize) == 1;
  const int cw = small ? 6 : 7;
  const std::string name(label.m_text, strnlen(label.m_text, sizeof label.m_text));
  // The wide spaces take the place of the stars in the coloured version, so the name falls on the
  // same pixels in both.
  const std::string white = victory ? "　" + name + "　" : name;
  const int w = static_cast<int>(white.size()) * cw;
  const int left = clampLeft(w), top = y + half - cw, h = small ? 12 : 14;
  HGDIOBJ old = measuring ? nullptr : SelectObject(dc, (small ? m_font12 : m_font14).getHandle());
  drawAt(white, left + 1, top + 1, w, h, kOutline);
  drawAt(white, left - 1, top - 1, w, h, kOutline);
  // Written before the white text, which then covers the name and leaves only the stars in the
  // owner's colour. Owners above 9 use colour 9.
  if (victory && b) drawAt("★" + name + "★", left, top, w, h, getCountryColor(std::min<int>(b->m_owner, 9)).toColorRef());
  drawAt(white, left, top, w, h, kWhite);
  if (!measuring) SelectObject(dc, old);
  noteDrawn();
}
