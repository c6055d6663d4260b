// What the mouse does in the map window, by edit mode and tool. Every change goes through a document
// operation; a press that starts an edit empties the undo and redo lists first, so one
// press-drag-release is undone as one step.
#include <algorithm>
#include <deque>

#include "editor/windows/map/map_window.h"
#include "platform/core/message_box.h"
#include "platform/ui/menu.h"
#include "platform/ui/window_manager.h"

namespace {

// kPaint clears the mark and paints the cell. kCommit is known to lineAction alone, which either
// joins the cells as a road or river or hands kPaint on to cellAction.
enum CellMode { kMark = 0, kUnmark = 1, kPaint = 2, kCommit = 3 };

// Stands for "no cell". The tests look at x alone, so both coordinates are set together.
const KRVCPoint kNone{-1, -1};

// The cell posted to the tool window last; kept for the whole run.
KRVCPoint g_lastPostedCell{0, 0};

}  // namespace

int KRVMECMapWindow::showBox(const char* text, const char* caption, UINT type) {
  // The map window is the owner, so it takes no input while the box is open.
  return MessageBoxA(m_hWnd, text, caption, type);
}

// ---- Gestures --------------------------------------------------------------------------------------

void KRVMECMapWindow::onLButtonDown(int x, int y) {
  // Each document operation marks the map unsaved when it changes something; a press alone does not.
  if (!m_doc.map().present) return;
  const KRVCPoint c = geometry().pixelToHex(x, y);
  switch (m_doc.getEditMode()) {
    // Presses off the map are passed on too, because the tool captures the mouse before it looks
    // at the cell.
    case KRVMECEditTerrain: terrainButtonDown(c); break;
    case KRVMECEditLabel:
      if (onMap(c)) labelToolDown(c);
      break;
    case KRVMECEditTroop:
      if (!onMap(c)) break;
      if (m_doc.troopTool == KRVMECTroopPlace) placeToolDown(c);
      else if (m_doc.troopTool == KRVMECTroopMove) moveToolDown(c);
      else deleteToolDown(c);
      break;
  }
}

void KRVMECMapWindow::onMouseMove(int x, int y, WPARAM keys) {
  const KRVCPoint c = geometry().pixelToHex(x, y);
  // Posted in every edit mode and for cells off the map, but only when the cell changes, since
  // many mouse messages fall within one cell.
  if (!(c == g_lastPostedCell)) {
    g_lastPostedCell = c;
    m_host.postToolCoords(c.x, c.y);
  }
  if (!m_doc.map().present || m_doc.getEditMode() != KRVMECEditTerrain || !onMap(c)) return;
  // The ghost follows the mouse with no button held, so this comes before the button test.
  if (m_bPaste) {
    movePasteGhost(c);
    return;
  }
  if (!(keys & MK_LBUTTON)) return;
  int tool = m_doc.terrainTool;
  const bool linear = m_doc.isLinearTerrainSelected();
  // Roads and rivers are connections between cells, so the area tools act as the line tool for
  // them. The press and the release make the same substitution; all three must agree, or a stroke
  // begun as a line would end as something else.
  if (linear && (tool == KRVMECToolPen || tool == KRVMECToolBox || tool == KRVMECToolFill)) tool = KRVMECToolLine;
  switch (tool) {
    case KRVMECToolPen:
      // A cell is painted once per visit, however many messages arrive while the mouse stays in
      // it.
      if (!(c == m_lastDragCell)) penPaint(c);
      break;
    case KRVMECToolRoadDelete:
      if (!(c == m_lastDragCell)) deleteRoadAt(c);
      break;
    case KRVMECToolLine:
      if (m_bDrag && !(c == m_dragEnd)) {
        // The old line has to be unmarked while m_dragEnd still holds its end, because the marks
        // are found by computing the same line again. A new end can move cells all along the line.
        lineAction(m_dragEnd, kUnmark);
        m_dragEnd = c;
        lineAction(m_dragEnd, kMark);
        flushRedraw();
      }
      break;
    case KRVMECToolBox:
    case KRVMECToolCopy:
      // A start of -1 means that no box was begun, for example because the press fell outside the
      // map. m_bDrag cannot be used here, as it stays 0 for the copy tool.
      if (m_dragStart.x != -1 && !(c == m_dragEnd)) {
        boxAction(m_dragEnd, kUnmark);
        m_dragEnd = c;
        boxAction(m_dragEnd, kMark);
        flushRedraw();
      }
      break;
    default: break;
  }
}

void KRVMECMapWindow::onLButtonUp(int, int) {
  // Cleared before the mode is looked at, so undo and redo are freed even if the edit mode changed
  // during the press.
  m_doc.busyFlags = 0;
  if (m_doc.getEditMode() != KRVMECEditTerrain) return;
  ReleaseCapture();
  if (m_bPaste) {
    // While a ghost is shown, the press only captured the mouse; the release is what pastes.
    endPaste(true);
  } else if (m_dragStart.x != -1) {
    int tool = m_doc.terrainTool;
    if (m_doc.isLinearTerrainSelected() && (tool == KRVMECToolPen || tool == KRVMECToolBox || tool == KRVMECToolFill))
      tool = KRVMECToolLine;
    if (tool == KRVMECToolLine) {
      lineAction(m_dragEnd, kCommit);
      flushRedraw();
    } else if (tool == KRVMECToolBox) {
      boxAction(m_dragEnd, kPaint);
      flushRedraw();
    } else if (tool == KRVMECToolCopy) {
      // The selection waits to be pasted; its marks give way to the ghost.
      boxAction(m_dragEnd, kUnmark);
      // The drag may run in any direction, so the corners are sorted: from (7, 3) to (4, 9) gives
      // (4, 3) and (7, 9).
      m_copyMin = {std::min(m_dragStart.x, m_dragEnd.x), std::min(m_dragStart.y, m_dragEnd.y)};
      m_copyMax = {std::max(m_dragStart.x, m_dragEnd.x), std::max(m_dragStart.y, m_dragEnd.y)};
      flushRedraw();
      m_bPaste = 1;
      // From here on m_dragStart is the ghost's top-left cell. The early return below keeps the
      // common reset from wiping it.
      m_dragStart = m_copyMin;
      m_doc.pasteFlag = 1;
      m_host.refreshToolButtons();
      m_lastDragCell = kNone;
      m_bDrag = 0;
      return;
    }
    m_bDrag = 0;
    m_dragStart = kNone;
  }
  m_lastDragCell = kNone;
}

void KRVMECMapWindow::onRButtonDown(int x, int y, WPARAM) {
  if (m_pTroopMenu || m_hCommandMenu || m_hLabelMenu) return;
  // With a pick pending, the right button only cancels it; the menus come with the next press.
  if (m_movePick.x != -1) {
    cancelPick();
    return;
  }
  if (!m_doc.map().present) return;
  const KRVCPoint c = geometry().pixelToHex(x, y);
  if (!onMap(c)) return;
  switch (m_doc.getEditMode()) {
    case KRVMECEditTerrain: eyedropper(c); break;
    case KRVMECEditTroop: openSelectionMenu(c); break;
    case KRVMECEditLabel:
      if (m_doc.getCellLabel(c.x, c.y)) {
        // Kept because the menu command carries no cell of its own.
        m_labelMenuCell = c;
        m_hLabelMenu = CreatePopupMenu();
        AppendMenuA(m_hLabelMenu, MF_STRING, kCmdLabelProperty, "プロパティ");
        AppendMenuA(m_hLabelMenu, MF_STRING, kCmdLabelDelete, "削除");
        runMenuAt(m_hLabelMenu, c);
      }
      break;
  }
}

void KRVMECMapWindow::onRButtonUp(int, int) {
  // In paste mode the right button gives the paste up: the ghost goes and no cell is copied.
  if (m_doc.getEditMode() == KRVMECEditTerrain && m_bPaste && m_dragStart.x != -1) endPaste(false);
}

// ---- Terrain tools ---------------------------------------------------------------------------------

void KRVMECMapWindow::terrainButtonDown(KRVCPoint c) {
  // Captured so that the release arrives even when it happens outside the window. This and the
  // busy flag come before the early return, since onLButtonUp undoes both in any case.
  SetCapture(m_hWnd);
  // Undo and redo wait for the release: a stroke is one step and its records are still coming.
  m_doc.busyFlags = 1;
  if (m_bPaste || !onMap(c)) return;
  // Comes after the map test, so a press beside the map keeps the undo list.
  m_doc.clearHistory();
  int tool = m_doc.terrainTool;
  if (m_doc.isLinearTerrainSelected() && (tool == KRVMECToolPen || tool == KRVMECToolBox || tool == KRVMECToolFill))
    tool = KRVMECToolLine;
  switch (tool) {
    case KRVMECToolPen: penPaint(c); break;
    case KRVMECToolLine:
      m_redrawQueue.clear();
      m_dragStart = m_dragEnd = c;
      lineAction(c, kMark);
      m_bDrag = 1;
      flushRedraw();
      break;
    case KRVMECToolBox:
    case KRVMECToolCopy:
      m_redrawQueue.clear();
      m_dragStart = m_dragEnd = c;
      boxAction(c, kMark);
      m_bDrag = tool == KRVMECToolBox;
      flushRedraw();
      break;
    case KRVMECToolRoadDelete: deleteRoadAt(c); break;
    case KRVMECToolFill: fillAt(c); break;
    default: break;
  }
}

void KRVMECMapWindow::paintCell(KRVCPoint c) {
  if (m_doc.paintTerrain(c.x, c.y)) queueRow(c.y);
}

void KRVMECMapWindow::penPaint(KRVCPoint c) {
  // The queue starts empty at each step, so flushRedraw draws what this step changed.
  m_redrawQueue.clear();
  paintCell(c);
  queueCell(c);
  // onMouseMove compares with this cell to avoid painting it again.
  m_lastDragCell = c;
  if (m_doc.penSize == KRVMECPenSingle) {
    // The neighbours' boxes overlap the cell's.
    queueNeighbours(c);
  } else {
    // The larger pen covers the cell and its six neighbours. At the map's edge some of them do not
    // exist and are skipped, and each painted one has its own neighbours redrawn.
    for (int d = 0; d < kHexDirections; ++d) {
      const KRVCPoint n = stepHex(c.x, c.y, d);
      if (!onMap(n)) continue;
      paintCell(n);
      queueCell(n);
      queueNeighbours(n);
    }
  }
  flushRedraw();
}

// The one place where boxes and ordinary lines touch a cell. Cells off the map are ignored, so
// callers may pass whole shapes without checking them.
void KRVMECMapWindow::cellAction(KRVCPoint c, int mode) {
  if (!onMap(c)) return;
  auto act = [&](KRVCPoint p) {
    // Bit 0 is the selection mark. The other bits are kept, among them value 2, which moveToolDown
    // sets on the picked cell.
    std::uint16_t& m = marks(p);
    if (mode == kMark) {
      m = static_cast<std::uint16_t>(m | 1);
    } else {
      m = static_cast<std::uint16_t>(m & ~1);
      if (mode == kPaint) {
        paintCell(p);
        queueNeighbours(p);
      }
    }
    queueCell(p);
  };
  act(c);
  // With the large pen, cells of a shape share neighbours and are visited several times. Setting
  // or clearing a mark again does no harm. Linear terrain stays one cell wide whatever the pen.
  if (!m_doc.isLinearTerrainSelected() && m_doc.penSize == KRVMECPenMega)
    for (int d = 0; d < kHexDirections; ++d) {
      const KRVCPoint n = stepHex(c.x, c.y, d);
      if (onMap(n)) act(n);
    }
}

// Both corners are included and may lie in any order: (4, 2) and (2, 1) give three columns and two
// rows, six cells.
void KRVMECMapWindow::boxAction(KRVCPoint target, int mode) {
  for (int r = std::min(m_dragStart.y, target.y); r <= std::max(m_dragStart.y, target.y); ++r)
    for (int c = std::min(m_dragStart.x, target.x); c <= std::max(m_dragStart.x, target.x); ++c) cellAction({c, r}, mode);
}

void KRVMECMapWindow::lineAction(KRVCPoint target, int mode) {
  const std::vector<KRVCPoint> line = hexLine(m_dragStart, target);
  // Linear terrain is stored as directions between neighbouring cells, so its commit needs the
  // line in order and not just a set of cells.
  if (mode == kCommit && m_doc.isLinearTerrainSelected()) {
    const int category = m_doc.landCategory(m_doc.terrainChoice.land);
    if (category == KRVCLandRoad) commitRoadLine(line);
    else commitRiverLine(line);
    return;
  }
  for (const KRVCPoint c : line) cellAction(c, mode == kCommit ? kPaint : mode);
}

void KRVMECMapWindow::commitRoadLine(const std::vector<KRVCPoint>& line) {
  KRVCPoint p = kNone;
  for (const KRVCPoint c : line) {
    // A line that starts at the map's edge may step off it; the connection breaks there.
    if (!onMap(c)) {
      p = kNone;
      continue;
    }
    // A joint needs two neighbouring cells of the line, and both must be ordinary terrain. A line
    // of a single cell therefore adds no road and only loses its mark.
    if (p.x != -1 && m_doc.isOrdinaryTerrainCell(p.x, p.y)) {
      const int d = lineDirection(c, p);
      if (m_doc.isOrdinaryTerrainCell(c.x, c.y)) {
        // Each joint is written twice, as bit d in this cell and as the opposite direction's bit
        // in the previous one, so that the two halves meet.
        m_doc.addRoadBits(c.x, c.y, 1 << d);
        m_doc.addRoadBits(p.x, p.y, 1 << oppositeDirection(d));
      }
    }
    // The commit does not go through cellAction, so the mark is cleared here, also for cells that
    // got no road.
    marks(c) = static_cast<std::uint16_t>(marks(c) & ~1);
    queueCell(c);
    p = c;
  }
}

void KRVMECMapWindow::commitRiverLine(const std::vector<KRVCPoint>& line) {
  KRVCPoint p = kNone;
  for (const KRVCPoint c : line) {
    if (!onMap(c)) {
      p = kNone;
      continue;
    }
    if (p.x != -1) {
      const int d = lineDirection(c, p);
      // Unlike roads, the two ends are judged separately: a cell for which isPlainLandCell holds
      // is left alone, while the other one still gets its half of the joint.
      if (!m_doc.isPlainLandCell(c.x, c.y) && m_doc.paintLinearTerrain(c.x, c.y, 1 << d)) queueRow(c.y);
      if (!m_doc.isPlainLandCell(p.x, p.y) && m_doc.paintLinearTerrain(p.x, p.y, 1 << oppositeDirection(d)))
        queueRow(p.y);
    }
    marks(c) = static_cast<std::uint16_t>(marks(c) & ~1);
    queueCell(c);
    p = c;
  }
}

void KRVMECMapWindow::deleteRoadAt(KRVCPoint c) {
  m_redrawQueue.clear();
  // Noted before the deletion, so a cell without a road is not tried again while the mouse stays
  // in it.
  m_lastDragCell = c;
  const bool mega = m_doc.penSize == KRVMECPenMega;
  // The deletion is tried first whatever the pen. With the large pen the neighbours are still
  // handled when the middle cell had no road.
  if (!m_doc.deleteRoad(c.x, c.y) && !mega) {
    flushRedraw();
    return;
  }
  queueCell(c);
  queueNeighbours(c);
  if (mega)
    for (int d = 0; d < kHexDirections; ++d) {
      const KRVCPoint n = stepHex(c.x, c.y, d);
      if (onMap(n) && m_doc.deleteRoad(n.x, n.y)) queueNeighbours(n);
    }
  flushRedraw();
}

void KRVMECMapWindow::fillAt(KRVCPoint c) {
  const int width = m_doc.getWidth(), height = m_doc.getHeight();
  const KRVCMapHex& seed = m_doc.hex(c.x, c.y);
  const int t = seed.land, o = seed.owner, k = m_doc.landCategory(t);
  // kOutside remembers cells that were looked at and rejected, so each cell is examined at most
  // once.
  enum : std::uint8_t { kUnvisited = 0, kOutside = 1, kInside = 2 };
  std::vector<std::uint8_t> state(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kUnvisited);
  auto at = [&](int x, int y) -> std::uint8_t& { return state[static_cast<std::size_t>(x + y * width)]; };
  m_redrawQueue.clear();
  std::deque<KRVCPoint> open{c};
  // Cells are marked when they are queued, not when they are taken out, so none enters the queue
  // twice.
  at(c.x, c.y) = kInside;
  while (!open.empty()) {
    const KRVCPoint p = open.front();
    open.pop_front();
    // Odd rows are shifted half a cell to the right. The neighbours above (5, 3) are therefore at
    // x 5 and 6, those above (5, 4) at x 4 and 5.
    const int shift = p.y & 1;
    const KRVCPoint next[6] = {{p.x - 1, p.y},         {p.x + 1, p.y},         {p.x - 1 + shift, p.y - 1},
                               {p.x - 1 + shift, p.y + 1}, {p.x + shift, p.y - 1}, {p.x + shift, p.y + 1}};
    for (const KRVCPoint n : next) {
      if (!onMap(n) || at(n.x, n.y) != kUnvisited) continue;
      const KRVCMapHex& h = m_doc.hex(n.x, n.y);
      // Buildings of one kind but different owners are different regions.
      if (h.land == t && (k <= KRVCLandStructure || h.owner == o)) {
        at(n.x, n.y) = kInside;
        open.push_back(n);
      } else {
        at(n.x, n.y) = kOutside;
      }
    }
  }
  // Painting waits until the region is complete, because it changes the land values the search
  // compares.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (at(x, y) == kInside) {
        paintCell({x, y});
        queueCell({x, y});
      }
  flushRedraw();
}

void KRVMECMapWindow::pasteGhostAction(KRVCPoint anchor, int mode) {
  // These are distances, one less than the number of cells, hence the inclusive loops: columns 4
  // to 7 give w = 3 and four cells.
  const int w = m_copyMax.x - m_copyMin.x, h = m_copyMax.y - m_copyMin.y;
  for (int k = 0; k <= h; ++k) {
    const int row = anchor.y + k;
    // The start is worked out for each row and need not equal the anchor's column, so every cell
    // is tested against the map below.
    const int start = pasteRowStart(anchor.x, anchor.y, m_copyMin.y, k);
    for (int col = start; col <= start + w; ++col) {
      const KRVCPoint p{col, row};
      if (!onMap(p)) continue;
      marks(p) = static_cast<std::uint16_t>(mode == kMark ? (marks(p) | 1) : (marks(p) & ~1));
      queueCell(p);
    }
  }
}

void KRVMECMapWindow::movePasteGhost(KRVCPoint cursor) {
  const int w = m_copyMax.x - m_copyMin.x, h = m_copyMax.y - m_copyMin.y;
  // The old ghost is found through m_dragStart, so it must go before the anchor moves.
  pasteGhostAction(m_dragStart, kUnmark);
  // Puts the cursor in the middle of the block, then pushes the block back inside the map. On a
  // map 50 wide with w = 3, a cursor at 49 gives 48, which is corrected to 46, so the block covers
  // 46 to 49.
  KRVCPoint anchor{std::max(cursor.x - w / 2, 0), std::max(cursor.y - h / 2, 0)};
  if (anchor.x + w >= m_doc.getWidth()) anchor.x = m_doc.getWidth() - w - 1;
  if (anchor.y + h >= m_doc.getHeight()) anchor.y = m_doc.getHeight() - h - 1;
  m_dragStart = anchor;
  pasteGhostAction(m_dragStart, kMark);
  flushRedraw();
}

void KRVMECMapWindow::endPaste(bool paste) {
  // The copy and the removal of the ghost both need the anchor, so it is reset only after them.
  if (paste) m_doc.copyCells(m_copyMin, m_copyMax, m_dragStart);
  pasteGhostAction(m_dragStart, kUnmark);
  flushRedraw();
  m_bPaste = 0;
  m_dragStart = kNone;
  m_lastDragCell = kNone;
  m_doc.pasteFlag = 0;
  m_host.refreshToolButtons();
}

void KRVMECMapWindow::eyedropper(KRVCPoint c) {
  const KRVCMapHex& h = m_doc.hex(c.x, c.y);
  m_doc.terrainChoice.set = 1;
  m_doc.terrainChoice.owner = h.owner;
  m_doc.terrainChoice.land = h.land;
  m_doc.terrainChoice.image = h.image;
  m_host.refreshToolTerrain();
  m_host.refreshLandPalette();
  if (m_doc.landCategory(h.land) == 22) {
    m_terrainMenuCell = c;
    m_hTerrainMenu = CreatePopupMenu();
    AppendMenuA(m_hTerrainMenu, MF_STRING, kCmdTerrainProperty, "プロパティ");
    runMenuAt(m_hTerrainMenu, c);
  }
}

// ---- Troop tools -----------------------------------------------------------------------------------

std::vector<KRVMECTroopRef> KRVMECMapWindow::layerTroops(KRVCPoint c) const {
  std::vector<KRVMECTroopRef> out;
  // Without stacking only layer 0 is read.
  for (int layer = 0; layer < (m_doc.isStacking() ? kEditorLayers : 1); ++layer) {
    KRVMECTroopRef ref;
    // Entries with a side or slot out of range are left out, so callers can use the results as
    // indexes without checking.
    if (m_doc.getCellTroop(c.x, c.y, layer, ref) && ref.side >= 0 && ref.side < kEditorSides && ref.slot >= 0 &&
        ref.slot < KRVMECDocument::kTroopSlots)
      out.push_back(ref);
  }
  return out;
}

bool KRVMECMapWindow::isLayerTaken(KRVCPoint c, int layer) const {
  KRVMECTroopRef ref;
  return m_doc.getCellTroop(c.x, c.y, layer, ref);
}

void KRVMECMapWindow::placeToolDown(KRVCPoint c) {
  std::vector<std::uint32_t> items;
  // The cell itself is offered if the chosen weapon could be stored there, or if troops are stored
  // there already.
  if (m_doc.getRuleValue(KRVCRuleStoring) &&
      (m_doc.canStoreInBuilding(c.x, c.y, m_doc.troopPaletteSide, m_doc.troopPaletteWeapon, false) ||
       !m_doc.collectStoredTroops(c.x, c.y).empty()))
    items.push_back(menuTarget(kMenuItemCell, cellItemIndex(c.x, c.y)));
  for (const KRVMECTroopRef& r : layerTroops(c)) items.push_back(menuTarget(r.side, r.slot));
  // With nothing on the cell to choose from, the troop is placed at once without a menu.
  if (items.empty()) {
    placeTroopAt(c, false);
    return;
  }
  std::vector<std::uint32_t> leading;
  if (m_doc.canPlaceWeapon(c.x, c.y, m_doc.troopPaletteWeapon)) leading.push_back(menuTarget(kMenuItemPlaceHere, 0));
  openTroopMenu(c, KRVMECTroopMenuPlace, leading, items);
}

void KRVMECMapWindow::placeTroopAt(KRVCPoint c, bool storing) {
  // A troop to be stored is not held up by one standing on the cell in the same layer.
  if (!storing && isLayerTaken(c, m_doc.layerOf(m_doc.troopPaletteWeapon))) {
    showBox("この地点はすでに部隊が配置されています。", "警告", MB_OK);
    return;
  }
  // The placement clears the undo list itself, once it is made: a refused one keeps it.
  const int result = m_doc.placePaletteTroop(c.x, c.y, storing ? KRVMECPlaceStored : KRVMECPlaceOnMap);
  if (result == kPlaceImpassable) {
    showBox("この地点に兵器を配置することができません。", "警告", MB_OK);
    return;
  }
  if (result == kPlaceOverLimit) {
    showBox("選択陣営の配置部隊数が最大に達しています。", "警告", MB_OK);
    return;
  }
  m_redrawQueue.clear();
  queueCell(c);
  flushRedraw();
  // onMouseMove posts only when the cell changes, so a change under a resting mouse is posted
  // here.
  m_host.postToolCoords(c.x, c.y);
  m_host.refreshTroopList();
}

void KRVMECMapWindow::moveToolDown(KRVCPoint c) {
  // The first press picks a cell and the second names the destination; m_movePick tells them
  // apart.
  if (m_movePick.x == -1) {
    // Stored troops alone cannot be picked.
    if (layerTroops(c).empty()) return;
    m_doc.pickFlag = 1;
    m_movePick = c;
    // Value 2 is the pick mark, separate from the selection mark in bit 0.
    marks(c) = static_cast<std::uint16_t>(marks(c) | 2);
    if (KRVCHexMask* mask = m_doc.getRedrawMask()) mask->setBit(c.x, c.y);
    SendMessageA(m_hWnd, WM_ED_CHILD_REFRESH, 0, 0);
    m_host.refreshToolAndTroopListButtons();
    return;
  }
  // Pressing the picked cell again leaves the pick in place.
  if (c == m_movePick) return;
  movePickedTroops(c);
}

void KRVMECMapWindow::movePickedTroops(KRVCPoint c) {
  const KRVCPoint from = m_movePick;
  // Taken as a copy before anything moves, because the loop rewrites the cells it was read from.
  const std::vector<KRVMECTroopRef> troops = layerTroops(from);
  const int n = static_cast<int>(troops.size());
  int moved = 0, refused = 0;
  // Emptied once before the loop, so all troops moved by this press are undone together.
  m_doc.clearRedo();
  m_doc.clearUndo();
  for (const KRVMECTroopRef& r : troops) {
    KRVCTroop& t = m_doc.troop(r.side, r.slot);
    const int layer = m_doc.layerOf(t.m_weapon);
    // A troop whose layer is taken counts neither as moved nor as refused. The messages below find
    // such troops from what is missing: with n = 3, one moved and one refused, 1 + 1 < 3 shows
    // that a layer was taken.
    if (isLayerTaken(c, layer)) continue;
    if (!m_doc.canPlaceWeapon(c.x, c.y, t.m_weapon)) {
      ++refused;
      continue;
    }
    // The undo records are made while the troop and the cell still hold their old state.
    m_doc.pushTroopUndo(t.m_col, t.m_row, r.side, r.slot);
    m_doc.pushCellUndo(c.x, c.y);
    t.m_col = static_cast<std::uint8_t>(c.x);
    t.m_row = static_cast<std::uint8_t>(c.y);
    m_doc.moveCarriedWith(t, r.side, true);
    m_doc.setCellTroop(from.x, from.y, layer, 0, 0);
    // Cells store the side plus one, so that 0 can mean empty, as in the line above: side 0 is
    // written as 1.
    m_doc.setCellTroop(c.x, c.y, layer, r.side + 1, r.slot);
    ++moved;
  }
  if (moved == 0) {
    showBox(refused == n ? "移動不可能地形のため部隊を移動できません。" : "既に部隊が配置されているため、部隊を移動できません。",
            "注意", MB_OK);
  } else {
    m_doc.saved = 0;
    markAllDirty();
    redrawRow(from.y);
    redrawRow(c.y);
    m_host.postToolCoords(c.x, c.y);
    m_host.refreshTroopList();
    if (moved + refused < n) showBox("既に部隊が配置されている階層があるため、一部の部隊を移動できません。", "注意", MB_OK);
  }
  if (refused > 0 && refused < n) showBox("移動不可能地形のため、一部の部隊を移動できません。", "注意", MB_OK);
  // The pick ends whatever the outcome, even when no troop could move.
  cancelPick();
}

void KRVMECMapWindow::cancelPick() {
  // Calling this with nothing picked is harmless.
  if (m_movePick.x == -1) return;
  const KRVCPoint c = m_movePick;
  if (onMap(c)) {
    marks(c) = static_cast<std::uint16_t>(marks(c) & ~2);
    if (KRVCHexMask* mask = m_doc.getRedrawMask()) mask->setBit(c.x, c.y);
  }
  // SendMessage runs the refresh before it returns, so the pick has to be gone by then.
  m_doc.pickFlag = 0;
  m_movePick = kNone;
  SendMessageA(m_hWnd, WM_ED_CHILD_REFRESH, 0, 0);
  m_host.refreshToolAndTroopListButtons();
}

void KRVMECMapWindow::deleteToolDown(KRVCPoint c) {
  std::vector<std::uint32_t> items;
  // Stays true while no stored or carried troops are involved. One such troop needs only the
  // confirmation; otherwise the menu lets the user choose which one is meant.
  bool simple = true;
  if (m_doc.getRuleValue(KRVCRuleStoring) && !m_doc.collectStoredTroops(c.x, c.y).empty()) {
    items.push_back(menuTarget(kMenuItemCell, cellItemIndex(c.x, c.y)));
    simple = false;
  }
  for (const KRVMECTroopRef& r : layerTroops(c)) {
    items.push_back(menuTarget(r.side, r.slot));
    if (m_doc.troop(r.side, r.slot).hasFlag(KRVCTroop::Carrying)) simple = false;
  }
  if (items.empty()) return;
  if (items.size() == 1 && simple) {
    confirmDeleteTroop(menuTargetCode(items[0]), menuTargetIndex(items[0]));
    return;
  }
  openTroopMenu(c, KRVMECTroopMenuDelete, {}, items);
}

void KRVMECMapWindow::confirmDeleteTroop(int side, int troop) {
  if (side < 0 || side >= kEditorSides || troop < 0 || troop >= KRVMECDocument::kTroopSlots) return;
  if (showBox("部隊を解散します。\nよろしいですか？", "解散確認", MB_YESNO) != IDYES) return;
  const KRVCTroop& t = m_doc.troop(side, troop);
  // The position is copied first, since t refers to the slot that is about to be deleted and the
  // redraw still needs the row.
  const KRVCPoint cell{t.m_col, t.m_row};
  m_doc.deleteTroop(side, troop, true, false);
  markAllDirty();
  redrawRow(cell.y);
  m_host.postToolCoords(cell.x, cell.y);
  m_host.refreshTroopList();
}

void KRVMECMapWindow::labelToolDown(KRVCPoint c) {
  // When all labels are used up, a cell that already has one can still be opened, as that adds
  // none.
  if (m_doc.getLabelCount() >= KRVMECDocument::kLabelSlots && !m_doc.getCellLabel(c.x, c.y)) {
    showBox("これ以上地形ラベルを貼ることはできません。\n地形ラベルは５００までです。", "注意", MB_OK);
    return;
  }
  if (m_host.runLabelDialog(m_hWnd, c.x, c.y)) {
    redrawRow(c.y);
    m_host.refreshLabelList();
  }
}
