/*
 * Keeps the whole side panel as one off-screen picture, m_pBack, and paints the window by copying
 * it. The minimap is built in stages: cells go into a base bitmap, the base and the view's frame
 * into a composite, and the composite into m_pBack. Text areas are wiped with cut-outs of the
 * empty background before they are drawn again. Layer and view buttons only post requests to the
 * main window; refresh messages then set their pressed look from the world's switches. createPanel
 * must succeed before anything else is used, and WM_PANEL_RESET fills the panel for a game.
 */
#include "shell/panel/info_panel_window.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "framework/base/error.h"
#include "framework/control/skin/skin_button.h"
#include "framework/gdi/dc.h"
#include "platform/core/paint.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/window_manager.h"
#include "shell/main/main_window.h"
#include "shell/main/window_messages.h"
#include "shell/map/map_window.h"
#include "windows/common/text_cells.h"
#include "windows/common/window_context.h"
#include "world/data/data_path.h"
#include "world/model/game.h"
#include "world/model/sheet_tile.h"

namespace {

// One row lies between neighbouring areas: the clock ends before row 252 and the troop area starts
// at 253; that ends before 564 and the hex area starts at 565.
constexpr int kClockTop = 196, kClockHeight = 56;
constexpr int kTroopTop = 253, kTroopHeight = 311;
constexpr int kHexTop = 565, kHexHeight = 107;

// A picture of the bitmap folder, or null when it cannot be read.
std::shared_ptr<const qkCBitmap> loadSheet(const char* name) {
  // The framework throws its errors by pointer, so the handler has to delete the one it catches.
  // Users of a sheet must expect null; drawMiniMap, for one, paints black where no sheet can
  // serve.
  try {
    return qkCBitmap::loadShared(makeDataPath(name, KRVCDataFolderBitmap).c_str());
  } catch (qkCError* error) {
    delete error;
    return nullptr;
  }
}

// A picture the panel cannot do without: a failure leaves here as the framework's file error.
void loadRequired(qkCBitmap& bitmap, const char* name) { bitmap.loadFile(makeDataPath(name, KRVCDataFolderBitmap).c_str()); }

// A cut-out of rows [top, top + height) of a bitmap.
std::unique_ptr<qkCBitmap> cutRows(HBITMAP source, int width, int top, int height) {
  // The screen's DC supplies the colour format. A bitmap made compatible with a fresh memory DC
  // would be monochrome.
  qkCWindowDC screen(nullptr);
  auto cut = std::make_unique<qkCBitmap>();
  cut->createCompatible(screen, width, height);
  cut->copyFrom(0, 0, source, RECT{0, top, width, top + height});
  return cut;
}

// The view mask's bit as a button's pressed state.
bool bitOf(int mask, int bit) { return (mask >> bit & 1) != 0; }

}  // namespace

KRVCInfoPanelWindow::KRVCInfoPanelWindow(KRVCMainWindow& main, KRVCGame& world)
    : KRVCGamePanel(kClassName, &main, 0), m_main(main), m_world(world), m_nWidth(KRVCGame::getPanelWidth()) {
  m_pPanelSheet = loadSheet("panel_btn.bmp");
  m_pNumbers = loadSheet("exnum.bmp");
  m_pCategory = loadSheet("category.bmp");
  m_pLand16Base = loadSheet("land16_base.bmp");
  m_pLand16Build = loadSheet("land16_build.bmp");
  m_pLand32Base = loadSheet("land32_base.bmp");
  m_pLand32Build = loadSheet("land32_build.bmp");
  // Index 0 holds the cells of one pixel and index 1 those of two, so drawMiniMap picks a sheet
  // with m_nPixels - 1.
  m_pMiniTerrain[0] = loadSheet("hq1.bmp");
  m_pMiniTerrain[1] = loadSheet("hq2.bmp");
  m_pMiniSides[0] = loadSheet("hqc1.bmp");
  m_pMiniSides[1] = loadSheet("hqc2.bmp");
}

KRVCInfoPanelWindow::~KRVCInfoPanelWindow() = default;

// Makes the window, its empty background and all its buttons. On false the object still exists and
// the caller must delete it, as makeInfoPanel does.
bool KRVCInfoPanelWindow::createPanel() {
  RECT client{};
  GetClientRect(m_main.getHandle(), &client);
  m_dwStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  m_x = 0;
  m_y = 0;
  m_nWidth = KRVCGame::getPanelWidth();
  // At least one row, so that a main window with an empty client area still gives a valid height.
  m_nHeight = std::max<int>(client.bottom - client.top, 1);
  // With a null brush Windows does not fill the window before painting, which would flicker;
  // WM_ERASEBKGND copies m_pBack instead.
  windowClass().hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  if (!create()) return false;
  buildBackground(false);
  struct Button {
    int id;
    qkCSkinButton* (*make)(qkCWindow*, int, UINT, int, int);
    int column, x, y;
  };
  // A constructor's address cannot be taken, so these lambdas give the button classes one common
  // signature for the table below. The picture column comes before the control id.
  auto mode = [](qkCWindow* p, int c, UINT id, int x, int y) -> qkCSkinButton* { return new qkCSkinPanelBtn64x20(p, c, id, x, y); };
  auto low = [](qkCWindow* p, int c, UINT id, int x, int y) -> qkCSkinButton* { return new qkCSkinPanelBtn32x20Low(p, c, id, x, y); };
  auto layer = [](qkCWindow* p, int c, UINT id, int x, int y) -> qkCSkinButton* { return new qkCSkinPanelBtn32x20(p, c, id, x, y); };
  auto pause = [](qkCWindow* p, int c, UINT id, int x, int y) -> qkCSkinButton* { return new qkCSkinPanelBtn56x18(p, c, id, x, y); };
  auto side = [](qkCWindow* p, int c, UINT id, int x, int y) -> qkCSkinButton* { return new qkCSkinPanelBtn24x12(p, c, id, x, y); };
  std::vector<Button> buttons;
  for (int i = 0; i < 3; ++i) buttons.push_back({kModeButton + i, mode, i, 144, 8 + 20 * i});
  // Jamming and interception buttons take alternate picture columns: the second row, i = 1, uses
  // column 2 here and column 3 for its neighbour.
  for (int i = 0; i < 3; ++i) buttons.push_back({kJammingButton + i, low, 2 * i, 144, 76 + 20 * i});
  for (int i = 0; i < 3; ++i) buttons.push_back({kInterceptButton + i, low, 2 * i + 1, 176, 76 + 20 * i});
  for (int i = 0; i < 5; ++i) buttons.push_back({kSearchLayerButton + i, layer, i, 48 + 32 * i, 144});
  for (int i = 0; i < 5; ++i) buttons.push_back({kTroopLayerButton + i, layer, i, 48 + 32 * i, 168});
  buttons.push_back({kPauseButton, pause, 0, 148, 195});
  for (int s = 0; s < 8; ++s) buttons.push_back({kSideButton + s, side, s, 12 + 24 * s, 236});
  for (const Button& b : buttons) {
    qkCSkinButton* button = b.make(this, b.column, static_cast<UINT>(b.id), b.x, b.y);
    // The pressed look is set by setPressed from the state of the game, so the button's own
    // latching is switched off.
    if (auto* toggle = dynamic_cast<qkCSkinToggleButton*>(button)) toggle->m_bLatchEnabled = 0;
    // Every button starts disabled, and the side buttons hidden as well, until resetForGame sets
    // them for the game at hand.
    EnableWindow(button->getHandle(), FALSE);
    if (b.id >= kSideButton && b.id < kSideButton + 8) ShowWindow(button->getHandle(), SW_HIDE);
  }
  ShowWindow(m_hWnd, SW_SHOW);
  UpdateWindow(m_hWnd);
  return true;
}

// A changed height brings WM_SIZE, which rebuilds m_pBack and keeps what was drawn on it. The
// width stays that of the panel.
void KRVCInfoPanelWindow::resize() {
  RECT client{};
  GetClientRect(m_main.getHandle(), &client);
  SetWindowPos(m_hWnd, nullptr, 0, 0, m_nWidth, std::max<int>(client.bottom - client.top, 1), SWP_NOMOVE | SWP_NOZORDER);
}

// With keep, the old picture is laid over the new one, so the minimap, clock and texts survive a
// change of height; without it the panel starts empty. Both files are loaded before any member
// changes, so a file error leaves the earlier picture in place.
void KRVCInfoPanelWindow::buildBackground(bool keep) {
  qkCBitmap background, under;
  loadRequired(background, "panel_bg.bmp");
  loadRequired(under, "panel_under.bmp");
  RECT client{};
  GetClientRect(m_hWnd, &client);
  const SIZE bgSize = background.getSize(), underSize = under.getSize();
  const int height = std::max<int>(client.bottom, bgSize.cy);
  qkCMemoryDC dc;
  auto back = std::make_unique<qkCBitmap>();
  back->createCompatible(qkCWindowDC(nullptr), m_nWidth, height);
  HGDIOBJ old = SelectObject(dc, back->getHandle());
  dc.drawBitmap(0, 0, background, RECT{0, 0, bgSize.cx, bgSize.cy});
  // Fills the rows below the background picture in strips two rows high. Five spare rows take
  // three strips, and the bitmap's edge clips the last.
  for (int y = bgSize.cy; y < client.bottom; y += 2)
    dc.stretchBitmap(RECT{0, y, underSize.cx, y + 2}, under, RECT{0, 0, underSize.cx, underSize.cy});
  if (keep && m_pBack) {
    const SIZE oldSize = m_pBack->getSize();
    dc.drawBitmap(0, 0, m_pBack->getHandle(), RECT{0, 0, oldSize.cx, oldSize.cy});
  }
  // GDI lets a bitmap be selected into only one DC at a time, so it is released here before
  // cutRows and later drawing use it.
  SelectObject(dc, old);
  // The cut-outs are taken once, on the first call from createPanel, while the picture is still
  // empty. Taken again after a call with keep, they would contain old text and could no longer
  // wipe it.
  if (!m_pClockBackground) m_pClockBackground = cutRows(*back, m_nWidth, kClockTop, kClockHeight);
  if (!m_pTroopBackground) m_pTroopBackground = cutRows(*back, m_nWidth, kTroopTop, kTroopHeight);
  if (!m_pHexBackground) m_pHexBackground = cutRows(*back, m_nWidth, kHexTop, kHexHeight);
  m_pBack = std::move(back);
}

// Centres the map in the 128 x 128 square that starts at (8, 8). A 64 x 64 map gets two pixels a
// hex and the origin (8, 8); a 100 x 80 map gets one pixel and the origin (22, 32).
void KRVCInfoPanelWindow::miniMapLayout(int mapWidth, int mapHeight, int& pixels, int& originX, int& originY) {
  pixels = mapWidth <= 64 && mapHeight <= 64 ? 2 : 1;
  originX = (128 - pixels * mapWidth) / 2 + 8;
  originY = (128 - pixels * mapHeight) / 2 + 8;
}

// The cell records describe what m_pMiniBase holds and must go with it. If they outlived it,
// drawMiniMap would take the cells of a new bitmap for already drawn.
void KRVCInfoPanelWindow::freeMiniMap() {
  m_pMiniBase.reset();
  m_pMiniComposite.reset();
  m_miniCells.clear();
}

void KRVCInfoPanelWindow::setUpMiniMap() {
  freeMiniMap();
  const KRVCMapSize size = m_world.getMapSize();
  miniMapLayout(size.width, size.height, m_nPixels, m_nMiniX, m_nMiniY);
  m_nMiniWidth = m_nPixels * size.width;
  m_nMiniHeight = m_nPixels * size.height;
  // A world without a map leaves the bitmaps null, which the drawing methods and the mouse test
  // check for.
  if (m_nMiniWidth <= 0 || m_nMiniHeight <= 0) return;
  qkCWindowDC screen(nullptr);
  m_pMiniBase = std::make_unique<qkCBitmap>();
  m_pMiniBase->createCompatible(screen, m_nMiniWidth, m_nMiniHeight);
  m_pMiniComposite = std::make_unique<qkCBitmap>();
  m_pMiniComposite->createCompatible(screen, m_nMiniWidth, m_nMiniHeight);
  drawMiniMap();
  drawViewFrame();
  // The full square is repainted, not just the map's part, because the map shown before may have
  // been larger.
  invalidate(8, 8, 136, 136);
}

// Brings m_pMiniBase up to date with the world; drawViewFrame must follow for the change to reach
// m_pBack. In modes 0 and 1 a building colours its hex by owner. In mode 2 a visible troop colours
// it by country, and a building without one gets column 8.
void KRVCInfoPanelWindow::drawMiniMap() {
  if (!m_pMiniBase) return;
  const int p = m_nPixels;
  const qkCBitmap* terrainSheet = m_pMiniTerrain[p - 1].get();
  const qkCBitmap* sidesSheet = m_pMiniSides[p - 1].get();
  const SIZE terrainSize = terrainSheet ? terrainSheet->getSize() : SIZE{0, 0};
  const SIZE sidesSize = sidesSheet ? sidesSheet->getSize() : SIZE{0, 0};
  const KRVCSheetGrid terrainGrid = KRVCSheetGrid::of(p, terrainSize.cx, terrainSize.cy);
  const KRVCSheetGrid sidesGrid = KRVCSheetGrid::of(p, sidesSize.cx, sidesSize.cy);
  const int terrainRow = m_nMode == 0 ? 0 : 1;
  const KRVCMapSize size = m_world.getMapSize();
  const std::vector<KRVCLand>* lands = m_world.getGameTables() ? &m_world.getGameTables()->lands : nullptr;
  // The owners of the buildings, read under the world's lock: a bridge built meanwhile moves the list.
  const std::vector<std::uint8_t> owners = m_world.readLocked([this] {
    std::vector<std::uint8_t> out;
    out.reserve(m_world.getBuildings().size());
    for (const KRVCBuilding& b : m_world.getBuildings()) out.push_back(b.m_owner);
    return out;
  });
  const int viewer = m_world.getGameStatus().m_viewerMask;
  std::vector<KRVCTroopRef> troops;
  // resize fills only the entries it adds. After freeMiniMap all cells are therefore unknown and
  // get drawn, while on later calls they keep their records.
  m_miniCells.resize(static_cast<std::size_t>(size.width) * size.height, kMiniCellUnknown);
  // Each cell is copied only when its source differs from the one it holds: between two minutes
  // few hexes change, and a copied cell is the same picture whichever way it came.
  qkCMemoryDC dc, terrainDC, sidesDC;
  HGDIOBJ old = SelectObject(dc, m_pMiniBase->getHandle());
  HGDIOBJ oldTerrain = terrainSheet ? SelectObject(terrainDC, terrainSheet->getHandle()) : nullptr;
  HGDIOBJ oldSides = sidesSheet ? SelectObject(sidesDC, sidesSheet->getHandle()) : nullptr;
  for (int j = 0; j < size.height; ++j)
    for (int i = 0; i < size.width; ++i) {
      const KRVCMapCell& cell = m_world.getCell(i, j);
      // Without game tables, or with a land number beyond them, the hex counts as category 0 and
      // picture 0.
      const KRVCLand* land = lands && cell.m_land < lands->size() ? &(*lands)[cell.m_land] : nullptr;
      const int category = land ? land->category : 0;
      const int b = m_world.getOccupancy(i, j).m_building;
      // Building numbers start at 1, and 0 means none. The upper bound is that of the copied
      // owners: a building added since the copy is passed over until the next drawing.
      const bool building = category > KRVCLandStructure && b != 0 && b <= static_cast<int>(owners.size());
      int sideColumn = -1;
      if (m_nMode == 2) {
        // The vector is reused from hex to hex to spare allocations, so it must be emptied first.
        // The first troop the viewer can see decides the colour; a hex whose troops are all hidden
        // is treated like one without troops, which keeps them secret.
        troops.clear();
        m_world.listHexTroops(i, j, troops);
        for (const KRVCTroopRef& t : troops)
          if (m_world.isTroopVisibleLocked(viewer, t.list, t.index)) {
            sideColumn = KRVCGame::countryOfList(t.list);
            break;
          }
        if (sideColumn < 0 && building) sideColumn = 8;
      } else if (building) {
        const int owner = owners[b - 1];
        // Owners 1 to 8 map to columns 0 to 7, so owner 3 takes column 2. Any other value takes
        // column 8.
        sideColumn = owner >= 1 && owner <= 8 ? owner - 1 : 8;
      }
      const bool fromSides = sideColumn >= 0;
      // A map may name a picture beyond the strip: the hex then shows its terrain's own picture, as
      // on the map window. A cell no sheet can fill is painted black, so nothing drawn before stays.
      std::optional<KRVCPoint> tile;
      if (!fromSides) tile = terrainGrid.terrainTile(cell.m_image, land ? land->image : 0, terrainRow);
      else if (sidesGrid.holds(sideColumn, 0)) tile = KRVCPoint{sideColumn, 0};
      const std::uint32_t source = tile ? miniCellSource(fromSides, tile->x, tile->y) : kMiniCellBlank;
      std::uint32_t& held = m_miniCells[static_cast<std::size_t>(j) * size.width + i];
      if (held == source) continue;
      held = source;
      // Tile numbers are scaled to pixels: at two pixels a hex, tile (3, 1) is copied from (6, 2).
      if (tile) BitBlt(dc, i * p, j * p, p, p, fromSides ? sidesDC : terrainDC, p * tile->x, p * tile->y, SRCCOPY);
      else PatBlt(dc, i * p, j * p, p, p, BLACKNESS);
    }
  // The sheets come from loadShared and may have other users, so they must not stay selected in
  // these DCs.
  if (terrainSheet) SelectObject(terrainDC, oldTerrain);
  if (sidesSheet) SelectObject(sidesDC, oldSides);
  SelectObject(dc, old);
}

// The outputs are zeroed first, as callers here ignore the result: without a map window they work
// with a view of 0 x 0, for which drawViewFrame draws no outline.
bool KRVCInfoPanelWindow::getViewArea(int& col, int& row, int& width, int& height) const {
  col = row = width = height = 0;
  auto* map = dynamic_cast<KRVCMapWindow*>(m_main.getMapWindow());
  if (map == nullptr) return false;
  KRVCPoint origin{}, size{};
  map->getViewArea(origin, size);
  col = origin.x, row = origin.y, width = size.x, height = size.y;
  return true;
}

// Starts from a clean copy of the base each time, which removes the previous outline without
// drawing the terrain again. It only invalidates; callers that want the change at once call
// UpdateWindow.
void KRVCInfoPanelWindow::drawViewFrame() {
  if (!m_pBack || !m_pMiniBase || !m_pMiniComposite) return;
  int col, row, w, h;
  getViewArea(col, row, w, h);
  const KRVCMapSize size = m_world.getMapSize();
  const int p = m_nPixels;
  qkCMemoryDC dc;
  HGDIOBJ old = SelectObject(dc, m_pMiniComposite->getHandle());
  dc.drawBitmap(0, 0, m_pMiniBase->getHandle(), RECT{0, 0, m_nMiniWidth, m_nMiniHeight});
  // No outline is drawn when the view takes in the whole map.
  if (w < size.width || h < size.height) {
    // During a drag the outline stands at the proposed origin, while the map window itself has not
    // moved yet.
    int left = std::max(0, p * (m_bDragging ? m_nDragCol : col));
    int top = std::max(0, p * (m_bDragging ? m_nDragRow : row));
    // Cuts the outline at the map's edge. With two pixels a hex, a 64-wide map and a 20-wide view
    // at column 50, left is 100 and the width shrinks from 40 to 28.
    int width = std::min(p * w, m_nMiniWidth - left), height = std::min(p * h, m_nMiniHeight - top);
    // frameRect includes its right and bottom edges: the outline covers exactly the view's hexes.
    if (width > 0 && height > 0) dc.frameRect(left, top, left + width - 1, top + height - 1, PALETTERGB(255, 255, 255));
  }
  SelectObject(dc, old);
  m_pBack->copyFrom(m_nMiniX, m_nMiniY, m_pMiniComposite->getHandle(), RECT{0, 0, m_nMiniWidth, m_nMiniHeight});
  invalidate(m_nMiniX, m_nMiniY, m_nMiniX + m_nMiniWidth, m_nMiniY + m_nMiniHeight);
}

// Centres the view on the hex under the mouse, then pushes it back inside the map. With origin 8,
// two pixels a hex, a 20-wide view and a 64-wide map, x = 72 is hex 32 and gives column 22, while
// x = 130 gives 51, cut to 44.
void KRVCInfoPanelWindow::proposeOrigin(int x, int y, int originX, int originY, int pixels, int viewWidth, int viewHeight,
                                        int mapWidth, int mapHeight, int& col, int& row) {
  col = (x - originX) / pixels - viewWidth / 2;
  row = (y - originY) / pixels - viewHeight / 2;
  if (col + viewWidth > mapWidth) col = mapWidth - viewWidth;
  if (row + viewHeight > mapHeight) row = mapHeight - viewHeight;
  // The lower limit has to come last: a view larger than the map makes the step above negative,
  // and this brings it to 0.
  col = std::max(col, 0);
  row = std::max(row, 0);
}

void KRVCInfoPanelWindow::onLeftDown(int x, int y) {
  if (!m_world.isRunning()) return;
  if (m_pMiniBase && x >= m_nMiniX && x < m_nMiniX + m_nMiniWidth && y >= m_nMiniY && y < m_nMiniY + m_nMiniHeight) {
    // The capture keeps the moves and the release coming to the panel when the mouse leaves it
    // during the drag.
    SetCapture(m_hWnd);
    int col, row, w, h;
    getViewArea(col, row, w, h);
    const KRVCMapSize size = m_world.getMapSize();
    proposeOrigin(x, y, m_nMiniX, m_nMiniY, m_nPixels, w, h, size.width, size.height, m_nDragCol, m_nDragRow);
    // Must be set before drawViewFrame, which otherwise takes the map window's origin instead of
    // the proposed one.
    m_bDragging = 1;
    drawViewFrame();
    InvalidateRect(m_hWnd, nullptr, FALSE);
    UpdateWindow(m_hWnd);
    return;
  }
  // The troop picture opens the troop's detail window, pausing the clock meanwhile.
  if (x >= 8 && x <= 39 && y >= 296 && y <= 327 && m_noCountry != -1 && m_noCountry < 8) {
    const KRVCTroop* troop = m_world.findTroop(m_noCountry, m_noTroop);
    if (troop == nullptr || troop->m_inUse == 0) return;
    // Becomes true only when the clock was not already paused, and travels as lParam, so the main
    // window can tell a pause made for this window from an earlier one.
    bool paused = false;
    if (!m_world.isCommandPaused()) {
      if (KRVCGameThread* thread = m_world.getGameThread()) thread->pauseClock(true);
      paused = true;
    }
    // The country goes in the low word and the troop in the high word: country 2, troop 5 is
    // 0x00050002.
    PostMessageA(m_main.getHandle(), WM_MAIN_SHOW_TROOP_INFO, static_cast<WPARAM>((m_noCountry & 0xFFFF) | (m_noTroop & 0xFFFF) << 16),
                 paused ? 1 : 0);
  }
}

// Only the outline follows the mouse; the map moves on release. UpdateWindow paints at once, so
// the outline does not lag behind.
void KRVCInfoPanelWindow::onMouseMove(int x, int y) {
  if (!m_bDragging) return;
  int col, row, w, h;
  getViewArea(col, row, w, h);
  const KRVCMapSize size = m_world.getMapSize();
  proposeOrigin(x, y, m_nMiniX, m_nMiniY, m_nPixels, w, h, size.width, size.height, m_nDragCol, m_nDragRow);
  drawViewFrame();
  UpdateWindow(m_hWnd);
}

// Sends the last proposed origin to the map, column in the low word and row in the high word. A
// release without a drag is ignored.
void KRVCInfoPanelWindow::onLeftUp() {
  if (!m_bDragging) return;
  m_bDragging = 0;
  m_main.postToMap(WM_MAP_SET_ORIGIN, static_cast<WPARAM>((m_nDragCol & 0xFFFF) | (m_nDragRow & 0xFFFF) << 16), 0);
  ReleaseCapture();
}

void KRVCInfoPanelWindow::invalidate(int left, int top, int right, int bottom) {
  RECT r{left, top, right, bottom};
  InvalidateRect(m_hWnd, &r, FALSE);
}

void KRVCInfoPanelWindow::copyCutOut(const qkCBitmap* cutOut, int y) {
  if (!m_pBack || !cutOut) return;
  const SIZE size = cutOut->getSize();
  m_pBack->copyFrom(0, y, cutOut->getHandle(), RECT{0, 0, size.cx, size.cy});
}

// Wipes the area first, so with no game running it is left empty.
void KRVCInfoPanelWindow::drawClock() {
  if (!m_pBack || !m_pClockBackground) return;
  copyCutOut(m_pClockBackground.get(), kClockTop);
  if (m_world.isRunning()) {
    qkCMemoryDC dc;
    HGDIOBJ old = SelectObject(dc, m_pBack->getHandle());
    HGDIOBJ oldFont = SelectObject(dc, getWindowContext().font12());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, KRVC_WHITE);
    const int limit = m_world.getMapInfo().m_dayLimit * 1440;
    int m = m_world.getGameStatus().m_clock;
    // At the day limit the last minute is shown instead of a day too many: with a limit of 3 days,
    // minute 4320 becomes 4319, day 3 at 23:59.
    if (limit > 0 && m >= limit) m = limit - 1;
    char text[32];
    // The clock counts minutes from 0 and days are shown from 1, so minute 1500 reads day 2,
    // 01:00.
    std::snprintf(text, sizeof text, "%2d", m / 1440 + 1);
    drawCellText(dc, text, 48, 196, 60, 208, DT_RIGHT);
    std::snprintf(text, sizeof text, "%02d:%02d", m / 60 % 24, m % 60);
    drawCellText(dc, text, 96, 196, 126, 208, DT_RIGHT);
    const int local = m_world.getLocalCountry();
    // Money and market index belong to one country, so without a local one only the time is drawn.
    if (local >= 0 && local < 8) {
      const KRVCCountry& side = m_world.getCountry(local);
      const KRVCEnvironment& env = m_world.environment();
      const bool alarm = env.PlayMoneyAlarm == 1 && static_cast<std::uint32_t>(side.m_money) < static_cast<std::uint32_t>(env.MoneyAlarm);
      SetTextColor(dc, alarm ? KRVC_RED : KRVC_WHITE);
      std::snprintf(text, sizeof text, "%d", side.m_money);
      drawCellText(dc, text, 52, 216, 112, 228, DT_RIGHT);
      SetTextColor(dc, KRVC_WHITE);
      if (m_world.isRuleOn(9)) std::snprintf(text, sizeof text, "%d%%", side.m_marketIndex);
      else std::snprintf(text, sizeof text, "--");
      drawCellText(dc, text, 162, 216, 202, 228, DT_RIGHT);
    }
    SelectObject(dc, oldFont);
    SelectObject(dc, old);
  }
  invalidate(0, kClockTop, m_nWidth, kClockTop + kClockHeight);
}

// An id with no skin button behind it is passed over. Setting the field does not repaint the
// button, hence the InvalidateRect.
void KRVCInfoPanelWindow::setPressed(int id, bool pressed) {
  HWND item = GetDlgItem(m_hWnd, id);
  if (auto* button = dynamic_cast<qkCSkinButton*>(qkCWindow::fromHandle(item))) {
    button->m_bLatched = pressed ? 1 : 0;
    InvalidateRect(item, nullptr, FALSE);
  }
}

void KRVCInfoPanelWindow::setButton(int id, bool pressed, bool enabled) {
  setPressed(id, pressed);
  EnableWindow(GetDlgItem(m_hWnd, id), enabled ? TRUE : FALSE);
}

// Living countries have a visible button, those commanded here an enabled one, and the local
// country a pressed one.
void KRVCInfoPanelWindow::refreshSideButtons() {
  const int local = m_world.getLocalCountry();
  for (int s = 0; s < 8; ++s) {
    HWND button = GetDlgItem(m_hWnd, kSideButton + s);
    const bool shown = m_world.isCountryAlive(s);
    ShowWindow(button, shown ? SW_SHOW : SW_HIDE);
    const bool mine = shown && m_world.isCommandedHere(s);
    setButton(kSideButton + s, mine && s == local, mine);
  }
  if (m_world.isNetworkGame() && (local < 0 || local >= 8 || !m_world.isCountryAlive(local)))
    EnableWindow(GetDlgItem(m_hWnd, kPauseButton), FALSE);
}

void KRVCInfoPanelWindow::changeSide(int s) {
  const int local = m_world.getLocalCountry();
  if (m_world.isRouteEntryActive()) {
    // The side cannot change during route entry, so the clicked button is released again, unless
    // it is the current side's.
    if (s != local) setPressed(kSideButton + s, false);
    return;
  }
  if (!m_world.isCountryAlive(s) || !m_world.isCommandedHere(s) || s == local) return;
  // Comes before the refreshes, which read the local country to choose the pressed button and the
  // money shown.
  m_world.setLocalCountry(s);
  refreshSideButtons();
  drawClock();
  UpdateWindow(m_hWnd);
  PostMessageA(m_main.getHandle(), WM_MAIN_SIDE_CHANGED, 0, 0);
}

void KRVCInfoPanelWindow::onPauseButton() {
  // The button works with no dialog open, or with dialogs open if rule 36 is on, but not during
  // route entry.
  if (!(m_world.isRuleOn(36) || m_world.getOpenDialogCount() <= 0) || m_world.isRouteEntryActive()) return;
  KRVCGameThread* thread = m_world.getGameThread();
  if (m_world.isCommandPaused()) {
    // The pause stays while an alliance request of this side waits for its answer, as for the
    // menu's 再開 and the pause key.
    if (!m_main.allianceRequestHoldsClock() && thread) thread->resumeClock();
    return;
  }
  setPressed(kPauseButton, true);
  if (thread) thread->pauseClock(true);
}

void KRVCInfoPanelWindow::resetForGame() {
  m_bDragging = 0;
  // The background comes first: setUpMiniMap draws into m_pBack, and a later rebuild without keep
  // would erase the map.
  buildBackground(false);
  setUpMiniMap();
  for (int i = 0; i < 3; ++i) setButton(kModeButton + i, m_nMode == i, true);
  const int jamming = m_world.getViewSwitch(KRVCGame::ViewJamming);
  const int intercept = m_world.getViewSwitch(KRVCGame::ViewInterception);
  const int search = m_world.getViewSwitch(KRVCGame::ViewDetectionLayers);
  const int troops = m_world.getViewSwitch(KRVCGame::ViewTroopLayers);
  for (int i = 0; i < 3; ++i) setButton(kJammingButton + i, bitOf(jamming, i), true);
  const bool interception = m_world.isRuleOn(31);
  // With rule 31 off these buttons are both released and disabled, whatever the switch holds.
  for (int i = 0; i < 3; ++i) setButton(kInterceptButton + i, interception && bitOf(intercept, i), interception);
  const bool searchOn = m_world.isRuleOn(3), layered = m_world.isRuleOn(4);
  // With both rules on, the buttons follow the switch. With only rule 3 on, all five look pressed
  // but are disabled, and with rule 3 off all are released and disabled.
  for (int i = 0; i < 5; ++i)
    setButton(kSearchLayerButton + i, searchOn && layered ? bitOf(search, i) : searchOn, searchOn && layered);
  for (int i = 0; i < 5; ++i) setButton(kTroopLayerButton + i, bitOf(troops, i), true);
  refreshSideButtons();
  setButton(kPauseButton, m_main.showsGamePaused(), true);
  showTroop(-1, -1);
  showHex(-1, -1);
  drawClock();
  InvalidateRect(m_hWnd, nullptr, FALSE);
  UpdateWindow(m_hWnd);
}

void KRVCInfoPanelWindow::clearForNoGame() {
  m_bDragging = 0;
  buildBackground(false);
  freeMiniMap();
  // Relies on the button ids lying between kModeButton and kPauseButton; a button given an id
  // outside that range would stay enabled.
  for (int id = kModeButton; id <= kPauseButton; ++id) {
    if (id == 1003) continue;
    if (id >= kSideButton && id < kSideButton + 8) {
      setButton(id, false, false);
      ShowWindow(GetDlgItem(m_hWnd, id), SW_HIDE);
    } else {
      setButton(id, false, false);
    }
  }
  // With these at -1 the refresh messages have no troop or hex to bring back, and a click on the
  // troop picture does nothing.
  m_noCountry = -1, m_noTroop = -1;
  m_nShownCol = -1, m_nShownRow = -1;
  InvalidateRect(m_hWnd, nullptr, FALSE);
  UpdateWindow(m_hWnd);
}

// Returns 1 for the panel's own buttons and 0 for any other id.
int KRVCInfoPanelWindow::onCommand(qkCMessage& msg, UINT id, UINT code) {
  const HWND main = m_main.getHandle();
  if (id >= kModeButton && id <= kModeButton + 2) {
    const int mode = static_cast<int>(id) - kModeButton;
    // The mode is the panel's own state, so it is changed and redrawn right here, without asking
    // the main window.
    if (mode != m_nMode) {
      m_nMode = mode;
      for (int i = 0; i < 3; ++i) setPressed(kModeButton + i, i == mode);
      drawMiniMap();
      drawViewFrame();
      UpdateWindow(m_hWnd);
    }
  } else if (id >= kSearchLayerButton && id < kSearchLayerButton + 5) {
    // The layer switches are kept in the world, so nothing is changed here; the button's look
    // follows when WM_PANEL_REFRESH_SEARCH_LAYERS arrives.
    PostMessageA(main, WM_MAIN_TOGGLE_SEARCH_LAYER, id - kSearchLayerButton, 0);
  } else if (id >= kTroopLayerButton && id < kTroopLayerButton + 5) {
    PostMessageA(main, WM_MAIN_TOGGLE_TROOP_LAYER, id - kTroopLayerButton, 0);
  } else if (id >= kJammingButton && id < kJammingButton + 3) {
    PostMessageA(main, WM_MAIN_TOGGLE_JAMMING_VIEW, id - kJammingButton, 0);
  } else if (id >= kInterceptButton && id < kInterceptButton + 3) {
    PostMessageA(main, WM_MAIN_TOGGLE_INTERCEPT_VIEW, id - kInterceptButton, 0);
  } else if (id >= kSideButton && id < kSideButton + 8) {
    changeSide(static_cast<int>(id) - kSideButton);
  } else if (id == kPauseButton) {
    onPauseButton();
  } else {
    return 0;
  }
  return 1;
}

int KRVCInfoPanelWindow::onMessage(qkCMessage& msg) {
  switch (msg.message) {
    case WM_PANEL_REDRAW: drawMiniMap(); drawViewFrame(); UpdateWindow(m_hWnd); return 1;
    case WM_PANEL_REDRAW_VIEW_FRAME: drawViewFrame(); UpdateWindow(m_hWnd); return 1;
    case WM_PANEL_RESET: resetForGame(); return 1;
    case WM_PANEL_SHOW_TROOP: showTroop(static_cast<int>(msg.wParam), static_cast<int>(msg.lParam)); UpdateWindow(m_hWnd); return 1;
    // Shows the remembered troop again, so its current values are read without the sender having
    // to know which one is displayed.
    case WM_PANEL_REFRESH_TROOP: showTroop(m_noCountry, m_noTroop); UpdateWindow(m_hWnd); return 1;
    case WM_PANEL_SHOW_HEX: showHex(static_cast<int>(msg.wParam), static_cast<int>(msg.lParam)); UpdateWindow(m_hWnd); return 1;
    case WM_PANEL_REFRESH_HEX: showHex(m_nShownCol, m_nShownRow); UpdateWindow(m_hWnd); return 1;
    case WM_PANEL_CLEAR: clearForNoGame(); return 1;
    case WM_PANEL_REFRESH_SEARCH_LAYERS:
      for (int i = 0; i < 5; ++i) setPressed(kSearchLayerButton + i, bitOf(m_world.getViewSwitch(KRVCGame::ViewDetectionLayers), i));
      return 1;
    case WM_PANEL_REFRESH_TROOP_LAYERS:
      for (int i = 0; i < 5; ++i) setPressed(kTroopLayerButton + i, bitOf(m_world.getViewSwitch(KRVCGame::ViewTroopLayers), i));
      return 1;
    case WM_PANEL_REFRESH_CLOCK: drawClock(); return 1;
    case WM_PANEL_REFRESH_JAMMING_VIEW:
      for (int i = 0; i < 3; ++i) setPressed(kJammingButton + i, bitOf(m_world.getViewSwitch(KRVCGame::ViewJamming), i));
      return 1;
    case WM_PANEL_REFRESH_INTERCEPT_VIEW:
      for (int i = 0; i < 3; ++i) setPressed(kInterceptButton + i, bitOf(m_world.getViewSwitch(KRVCGame::ViewInterception), i));
      return 1;
    case WM_PANEL_REFRESH_SIDES: refreshSideButtons(); return 1;
    case WM_PANEL_REFRESH_PAUSE: setPressed(kPauseButton, m_main.showsGamePaused()); return 1;
    case WM_PANEL_SHOW_DEFENCE: showDefence(msg.wParam != 0); UpdateWindow(m_hWnd); return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint and EndPaint run even without a picture: they validate the window, and without
      // them Windows would keep sending WM_PAINT.
      HDC dc = BeginPaint(m_hWnd, &ps);
      if (m_pBack) {
        const SIZE size = m_pBack->getSize();
        qkCDC(dc).drawBitmap(0, 0, m_pBack->getHandle(), RECT{0, 0, size.cx, size.cy});
      }
      EndPaint(m_hWnd, &ps);
      return 1;
    }
    case WM_ERASEBKGND: {
      RECT update{};
      if (!m_pBack || !GetUpdateRect(m_hWnd, &update, FALSE)) return 0;
      // Picture and client area share their origin, so the update rectangle serves as both source
      // and target.
      qkCDC(reinterpret_cast<HDC>(msg.wParam)).drawBitmap(update.left, update.top, m_pBack->getHandle(), update);
      InvalidateRect(m_hWnd, &update, FALSE);
      msg.result = 1;
      return 1;
    }
    // A size message can arrive while the window is being created, before createPanel has built
    // the first picture; there is nothing to keep then.
    case WM_SIZE: if (m_pBack) buildBackground(true); return 0;
    case WM_CTLCOLORBTN: msg.result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH)); return 1;
    case WM_LBUTTONDOWN: onLeftDown(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))); return 1;
    // The casts keep the sign: with the mouse captured, a position left of the panel arrives as
    // 65535 and must be read as -1.
    case WM_MOUSEMOVE: onMouseMove(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))); return 1;
    case WM_LBUTTONUP: onLeftUp(); return 1;
  }
  return KRVCGamePanel::onMessage(msg);
}

namespace {

// The caller owns the returned panel; null means that the window could not be created.
KRVCGamePanel* makeInfoPanel(KRVCMainWindow& main) {
  auto* panel = new KRVCInfoPanelWindow(main, main.world());
  if (!panel->createPanel()) {
    delete panel;
    return nullptr;
  }
  return panel;
}

}  // namespace

// Hands over the factory only; no window is made by this call.
void registerInfoPanel() { registerPanelFactory(makeInfoPanel); }
