/*
 * Runs the child window that shows the hex map: it keeps the scroll origin, draws into an
 * off-screen back buffer and copies changed rectangles to the screen. Requests arrive as window
 * messages, and onMessage turns them into scrolling, drawing, effects and order entry on the
 * window's own thread. createWindow comes first, since it records that thread and builds the
 * surfaces; WM_MAP_START then opens the view for a game and WM_MAP_END closes it. A change of view
 * goes through updateScrollBars, which corrects the origin, then render, then present. The origin
 * is also published under a lock, so that other threads can ask for the view area.
 */
#include "shell/map/map_window.h"
#include "engine/clock/minute_timing.h"

#include <algorithm>
#include <cstdio>

#include "framework/app/application.h"
#include "framework/base/error.h"
#include "framework/gdi/dc.h"
#include "platform/controls/controls.h"
#include "platform/core/kernel.h"
#include "platform/core/message_queue.h"
#include "platform/core/paint.h"
#include "platform/core/timer.h"
#include "platform/core/files.h"
#include "platform/ui/menu.h"
#include "framework/base/thread.h"
#include "platform/ui/desktop.h"
#include "shell/main/developer_mode.h"
#include "shell/map/quick_troop_window.h"
#include "windows/command/troop_command_window.h"
#include "world/data/data_path.h"
#include "world/model/game.h"

namespace {

// Gives an unsigned half: 0xFFFF becomes 65535, not -1. Where a coordinate may be negative, the
// handlers below cast to short instead.
int lowWord(LPARAM l) { return static_cast<int>(l & 0xFFFF); }
int highWord(LPARAM l) { return static_cast<int>((l >> 16) & 0xFFFF); }
// The message's own 32-bit value of an lParam whose high half may carry a hand-off's number.
int lowLong(LPARAM l) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(l & 0xFFFFFFFF)); }
// The sides' unit picture sheets live with the other unit pictures, apart from the tile sheets.
constexpr const char* kUnitSheetFolder = "munit\\";
// WM_TIMER brings these ids back in its wParam, so they must differ from each other within this
// window.
constexpr UINT kTimerCommandWindow = 1;
constexpr UINT kTimerHover = 2;
constexpr UINT kTimerRefresh = 3;

}  // namespace

// Prepares just the folder and the fonts; the window and its surfaces come with createWindow.
KRVCMapWindow::KRVCMapWindow(qkCWindow* parent, KRVCGame& world, KRVCMapWindowHost& host, const std::string& programFolder)
    : KRVCGameMap(kClassName, parent, 0), m_world(world), m_host(host), m_programFolder(programFolder), m_entry(world, *this) {
  // File names are appended to this folder directly, so it has to end with a separator.
  if (m_programFolder.empty()) m_programFolder = makeDataPath("", KRVCDataFolderProgram);
  m_labelFont14.create(14, FW_BOLD, "ＭＳ ゴシック");
  m_labelFont12.create(12, FW_BOLD, "ＭＳ ゴシック");
  m_font14.create(14, FW_NORMAL, "ＭＳ ゴシック");
  m_font12.create(12, FW_NORMAL, "ＭＳ ゴシック");
  m_font16.create(16, FW_NORMAL, "ＭＳ ゴシック");
}

// The explicit resets fix the order: the two helper windows go before the display.
KRVCMapWindow::~KRVCMapWindow() {
  if (m_hDeveloperMenu) DestroyMenu(m_hDeveloperMenu);
  m_pCommandWindow.reset();
  m_pQuickTroop.reset();
  m_pDisplay.reset();
}

// When create fails, the owner thread is still unset, so readViewArea goes on answering false.
bool KRVCMapWindow::createWindow() {
  // Without a brush Windows does not wipe the window before painting; the copied back buffer
  // covers it.
  m_windowClass.hbrBackground = nullptr;
  m_dwStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_HSCROLL | WS_VSCROLL;
  const int panel = KRVCGame::getPanelWidth();
  if (m_pParent) {
    RECT r{};
    GetClientRect(m_pParent->getHandle(), &r);
    m_x = panel;
    m_y = 0;
    // The map takes what the panel leaves. With a parent 1024 wide and a panel of 200, it starts
    // at x 200 and is 824 wide; a very narrow parent still gives 64.
    m_nWidth = std::max<int>(r.right - r.left - panel, 64);
    m_nHeight = std::max<int>(r.bottom - r.top, 64);
  }
  if (!create()) return false;
  // A nonzero value lets readViewArea answer, and tells it whether its caller may read the live
  // fields.
  m_ownerThread = GetCurrentThreadId();
  // The surfaces get the size of the whole screen, so a later resize can move the display without
  // building them again.
  buildSurfaces(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  clearScrollBars();
  publishView();
  ShowWindow(m_hWnd, SW_SHOW);
  UpdateWindow(m_hWnd);
  // Held by the map window, not deleting itself with its window (global new).
  m_pQuickTroop.reset(::new KRVCQuickTroopWindow(this, m_world, m_programFolder));
  m_pQuickTroop->createWindow();
  return true;
}

// A set zoom means the small hexes of 16 pixels.
int KRVCMapWindow::hexSize() const { return m_world.getZoom() ? 16 : 32; }

// ---- Geometry and scrolling -------------------------------------------------------------------------

bool KRVCMapWindow::isHexVisible(int col, int row) const {
  // The far edge is exclusive: with origin 10 and 20 visible columns, columns 10 to 29 count as
  // visible.
  const KRVCPoint v = getVisibleSize();
  return m_origin.x <= col && col < m_origin.x + v.x && m_origin.y <= row && row < m_origin.y + v.y;
}

void KRVCMapWindow::getViewArea(KRVCPoint& origin, KRVCPoint& size) const {
  origin = m_origin;
  size = getVisibleSize();
}

// Answers from two sources: the window's own thread reads the live fields, while other threads get
// the copy last stored by publishView, under its lock. Returns false and leaves the outputs alone
// until the window exists.
bool KRVCMapWindow::readViewArea(int& col, int& row, int& width, int& height) const {
  if (m_ownerThread.load() == 0) return false;
  KRVCPoint origin{}, size{};
  if (GetCurrentThreadId() == m_ownerThread.load()) {
    getViewArea(origin, size);
    // Until the window shows the game, the origin to report is the one the game will open at (a
    // game loaded and saved again before it starts keeps its own).
    if (!m_bViewActive) origin = m_world.getViewOrigin();
  } else {
    const std::lock_guard<std::mutex> lock(m_viewLock);
    origin = m_publishedOrigin;
    size = m_publishedSize;
  }
  col = origin.x, row = origin.y, width = size.x, height = size.y;
  return true;
}

// Has to follow a change of m_origin or of the window's size, or other threads go on reading the
// old area. updateScrollBars calls it for its own callers.
void KRVCMapWindow::publishView() {
  const KRVCPoint size = getVisibleSize();
  const std::lock_guard<std::mutex> lock(m_viewLock);
  m_publishedOrigin = m_origin;
  m_publishedSize = size;
}

void KRVCMapWindow::centreOnHex(int col, int row) {
  hideQuickTroop();
  const KRVCPoint v = getVisibleSize();
  // With 20 by 15 hexes visible, hex (50, 40) gives origin (40, 33). Near the map's edge the
  // result may lie outside the range, and updateScrollBars brings it back.
  m_origin = {col - v.x / 2, row - v.y / 2};
  updateScrollBars();
  render();
  present();
}

// Takes positions outside the map as well, since updateScrollBars corrects them before the
// drawing.
void KRVCMapWindow::setOrigin(int col, int row) {
  hideQuickTroop();
  m_origin = {col, row};
  updateScrollBars();
  render();
  present();
}

// Besides setting the bars, this corrects m_origin itself, so it has to run before render.
void KRVCMapWindow::updateScrollBars() {
  const KRVCPoint v = getVisibleSize();
  const KRVCMapSize size = m_world.getMapSize();
  // For 100 columns with 30 visible, an origin of 85 becomes 70, the last position that fills the
  // view. For 20 columns with 30 visible the origin becomes -5, leaving five empty columns at the
  // left.
  auto fit = [](std::int32_t& origin, int n, int visible, SCROLLINFO& si) {
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    si.nMin = 0;
    if (n < visible) {
      // A map smaller than the view is centred in it and its bar cannot move.
      origin = -((visible - n) / 2);
      si.nMax = 1;
      si.nPage = 2;
      si.nPos = 0;
      return;
    }
    // The map is at least as large as the view here, so the upper bound is not negative, as clamp
    // requires.
    origin = std::clamp<std::int32_t>(origin, 0, n - visible);
    si.nMax = n - 1;
    si.nPage = static_cast<UINT>(visible);
    si.nPos = origin;
  };
  SCROLLINFO vertical{}, horizontal{};
  fit(m_origin.y, size.height, v.y, vertical);
  fit(m_origin.x, size.width, v.x, horizontal);
  if (m_hWnd) {
    SetScrollInfo(m_hWnd, SB_VERT, &vertical, TRUE);
    SetScrollInfo(m_hWnd, SB_HORZ, &horizontal, TRUE);
  }
  publishView();
}

void KRVCMapWindow::clearScrollBars() {
  if (!m_hWnd) return;
  // The world keeps the last map's size after its game ended; the empty window has nothing to scroll.
  SCROLLINFO none{};
  // A page of 2 covers the whole range 0 to 1, and SIF_DISABLENOSCROLL then greys the bar instead
  // of removing it, so the client area keeps its size.
  none.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  none.nMin = 0;
  none.nMax = 1;
  none.nPage = 2;
  none.nPos = 0;
  SetScrollInfo(m_hWnd, SB_VERT, &none, TRUE);
  SetScrollInfo(m_hWnd, SB_HORZ, &none, TRUE);
}

// Starts from the bar's own position rather than from m_origin; the two differ when a small map is
// centred, as its bar stands at 0 while the origin is negative.
void KRVCMapWindow::scrollBar(bool horizontal, int request, int thumb) {
  if (!m_bViewActive) return;
  const int bar = horizontal ? SB_HORZ : SB_VERT;
  SCROLLINFO si{};
  si.fMask = SIF_ALL;
  if (!GetScrollInfo(m_hWnd, bar, &si)) return;
  const int page = static_cast<int>(si.nPage);
  int pos = si.nPos;
  switch (request) {
    case SB_LINEUP: pos -= 1; break;
    case SB_LINEDOWN: pos += 1; break;
    // A page step leaves about a quarter of the old view in sight: a page of 30 moves by 22.
    case SB_PAGEUP: pos -= page * 3 / 4; break;
    case SB_PAGEDOWN: pos += page * 3 / 4; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = thumb; break;
    default: break;
  }
  // The last position is nMax - page + 1, for example 99 - 30 + 1 = 70. On a greyed bar it is 1 -
  // 2 + 1 = 0, so the position stays 0 and the next line keeps the centred origin untouched.
  pos = std::max(si.nMin, std::min(pos, si.nMax - page + 1));
  if (pos == si.nPos) return;
  (horizontal ? m_origin.x : m_origin.y) = pos;
  // Published directly, because the position is already in range and updateScrollBars is not run
  // here.
  publishView();
  hideQuickTroop();
  SetScrollPos(m_hWnd, bar, pos, TRUE);
  render();
  present();
}

// Stores the origin and the pointer at the press; dragTo measures from these, so rounding does not
// add up over many moves. The capture keeps the moves and the release coming when the pointer
// leaves the window.
void KRVCMapWindow::startDrag(int x, int y) {
  m_bDragging = 1;
  hideQuickTroop();
  m_dragStartOrigin = m_origin;
  m_dragStart = POINT{x & 0xFFFF, y & 0xFFFF};
  if (qkCApplication* app = qkCApplication::get()) m_hSavedCursor = app->setCursor(LoadCursorA(nullptr, IDC_SIZEALL));
  SetCapture(m_hWnd);
}

// The map follows the pointer, so the origin moves the other way. With 32 pixel hexes, a drag of
// 70 pixels right and 50 down takes 70 / 32 = 2 columns and 50 / 24 = 2 rows off the starting
// origin.
void KRVCMapWindow::dragTo(int x, int y) {
  // Rows overlap: they lie three quarters of a hex apart, 24 pixels for large hexes and 12 for
  // small ones.
  const int s = hexSize(), pitch = 3 * s / 4;
  const KRVCPoint v = getVisibleSize();
  const KRVCMapSize size = m_world.getMapSize();
  // For a map smaller than the view, n - visible is negative and the result has no meaning of its
  // own; updateScrollBars replaces it with the centred origin.
  auto limit = [](int value, int n, int visible) { return value < 0 ? 0 : std::min(value, n - visible); };
  const int col = limit(m_dragStartOrigin.x - (x - m_dragStart.x) / s, size.width, v.x);
  const int row = limit(m_dragStartOrigin.y - (y - m_dragStart.y) / pitch, size.height, v.y);
  // Moves that stay within the same hex step cost no drawing.
  if (col == m_origin.x && row == m_origin.y) return;
  m_origin = {col, row};
  updateScrollBars();
  render();
  present();
}

// Also reached from a mouse move that arrives without the right button held, when the release
// itself was not seen.
void KRVCMapWindow::endDrag() {
  ReleaseCapture();
  m_bDragging = 0;
  if (qkCApplication* app = qkCApplication::get()) app->setCursor(m_hSavedCursor);
}

// ---- Display ------------------------------------------------------------------------------------------

bool KRVCMapWindow::loadPicture(int id, const char* file, const char* folder) {
  backBufferTouched();
  try {
    // Black is the key colour, so black pixels of a sheet are left out when it is drawn with its
    // key.
    m_pDisplay->loadSurfaceKeyed((m_programFolder + folder + file).c_str(), id, RGB(0, 0, 0));
    return true;
  } catch (qkCError* error) {
    // The error is thrown as a pointer, so the handler that catches it has to delete it.
    delete error;
    // A missing picture leaves its layer out; it is reported once, never fatal.
    noteMissingPicture(file);
    return false;
  }
}

// Remembers the names already reported, so that reloading the tile sheets at dawn and dusk does
// not repeat the message.
void KRVCMapWindow::noteMissingPicture(const std::string& file) {
  if (std::find(m_missing.begin(), m_missing.end(), file) != m_missing.end()) return;
  m_missing.push_back(file);
  std::fprintf(stderr, "map window: cannot load picture %s\n", file.c_str());
}

// Covers the entire back buffer, not just the client area, by repeating one picture; a plain dark
// fill stands in when that picture cannot be loaded.
void KRVCMapWindow::fillBackground() {
  if (!m_pDisplay) return;
  backBufferTouched();
  int w = 0, h = 0;
  SIZE size{};
  m_pDisplay->getDisplaySize(0, &size);
  w = size.cx;
  h = size.cy;
  constexpr int kBackground = 39;
  if (loadPicture(kBackground, "bg.bmp")) {
    int bw = 0, bh = 0;
    m_pDisplay->getSurfaceSize(kBackground, &bw, &bh);
    // The size tests also keep the loops finite: a step of 0 would not advance x or y.
    for (int y = 0; bw > 0 && bh > 0 && y < h; y += bh)
      for (int x = 0; x < w; x += bw) m_pDisplay->drawSurface(0, POINT{x, y}, kBackground, RECT{0, 0, bw, bh}, DDBLTFAST_NOCOLORKEY | DDBLTFAST_WAIT);
    m_pDisplay->releaseSurface(kBackground);
  } else if (HDC dc = m_pDisplay->getBackBufferDCRaw(0)) {
    qkCDC(dc).fillRect(0, 0, w - 1, h - 1, RGB(40, 40, 48));
    m_pDisplay->releaseBackBufferDC(0, dc);
  }
}

// Builds the display and its surfaces anew. The window must exist already, as its client and frame
// sizes are measured here.
void KRVCMapWindow::buildSurfaces(int width, int height) {
  m_pDisplay.reset();
  RECT window{};
  GetClientRect(m_hWnd, &m_clientRect);
  GetWindowRect(m_hWnd, &window);
  // The frame includes the scroll bars: a window 824 wide with a client area of 807 has a frame of
  // 17. resize uses this to work out the client size ahead of the move.
  m_nFrameWidth = (window.right - window.left) - clientWidth();
  m_nFrameHeight = (window.bottom - window.top) - clientHeight();
  m_pDisplay = std::make_unique<qkCDirectDraw>(this, false, m_world.environment().HEL != 0);
  m_pDisplay->createDisplay(this, 0, width, height);
  moveDisplay();
  fillBackground();
  // -1 matches neither day (0) nor night (1), so the call below cannot be skipped as already
  // loaded.
  m_nTileSet = -1;
  loadTileSet(1);  // a new window starts with the night tiles until the clock asks otherwise
  // After a rebuild the flags of the sides would still speak of sheets in the old display; this
  // clears them.
  loadUnitPictures(false);
  static const char* const kFixed[] = {"exnum.bmp", "exnum_c.bmp", "effect_16.bmp", "effect_32.bmp", "unit16.bmp",
                                       "unit16_e.bmp", "unit32.bmp", "bomb.bmp", "megabomb_16.bmp", "megabomb_32.bmp",
                                       "ecmint32.bmp", "ecmint16.bmp", "HOKYUBIG.BMP", "HOKYUMDL.BMP",
                                       "actionmark.bmp", "seisan.bmp"};
  // The place in the list decides the surface id: bomb.bmp, at index 7, becomes kMapDigits + 7. A
  // name put in the middle would shift the ids after it.
  for (int i = 0; i < 16; ++i) loadPicture(kMapDigits + i, kFixed[i]);
  loadPicture(kMapLayerMarks, "maplayer.bmp");
  m_pDisplay->createSurface(kMapSaveHex, 32, 32);
  m_pDisplay->createSurface(kMapSaveTwo, 64, 64);
  m_pDisplay->createSurface(kMapSaveSeven, 224, 32);
  m_pDisplay->createSurfaceKeyed(kMapDamageText, 32, 40, RGB(0, 0, 0));
  m_previousOrigin = {-1, -1};
}

// Swaps the 18 tile sheets under the same ids 0 to 17, so drawing code need not know the time of
// day. The night file has an n before its extension: land16_base.bmp becomes land16_basen.bmp. The
// argument must be 0 or 1, as it is compared with what wantsNight asks for.
void KRVCMapWindow::loadTileSet(int night) {
  if (night == m_nTileSet || !m_pDisplay) return;
  backBufferTouched();
  static const char* const kDay[18] = {"land16_base", "land32_base", "land16_build", "land32_build", "bridge16",
                                       "bridge32", "land16_base_d", "land32_base_d", "land16_build_d", "land32_build_d",
                                       "bridge16_d", "bridge32_d", "road_16", "road_32", "beach16", "beach32",
                                       "beach16_d", "beach32_d"};
  for (int id = 0; id < 18; ++id) m_pDisplay->releaseSurface(id);
  // Recorded even if some sheet then fails to load; otherwise the day and night check would ask
  // for the same set again and again.
  m_nTileSet = night;
  for (int id = 0; id < 18; ++id) loadPicture(id, (std::string(kDay[id]) + (night ? "n.bmp" : ".bmp")).c_str());
}

// Loads or frees 56 sheets a side, at id kMapUnitPictures + 56 * side + k, so side 2 with sheet 3
// lies 115 after the first. Flags kept for each side let a repeated call load just the sides still
// lacking.
void KRVCMapWindow::loadUnitPictures(bool on) {
  if (!m_pDisplay) return;
  backBufferTouched();
  if (!on) {
    for (int side = 0; side < 8; ++side) {
      if (!m_unitSheetsLoaded[side]) continue;
      for (int k = 0; k < 56; ++k) m_pDisplay->releaseSurface(kMapUnitPictures + 56 * side + k);
      m_unitSheetsLoaded[side] = 0;
    }
    m_bUnitPictures = 0;
    return;
  }
  for (int side = 0; side < 8; ++side) {
    const KRVCCountry& c = m_world.getCountry(side);
    if (!m_world.takesPart(side) || c.m_playState != KRVCCountry::InPlay || m_unitSheetsLoaded[side]) continue;
    for (int k = 0; k < 56; ++k) {
      const std::string name = unitSheetName(side, k);
      // A data set draws only the sheets its weapons use: the others are skipped here, and one a
      // troop asks for is reported when it is drawn.
      if (GetFileAttributesA((m_programFolder + kUnitSheetFolder + name).c_str()) == INVALID_FILE_ATTRIBUTES) continue;
      loadPicture(kMapUnitPictures + 56 * side + k, name.c_str(), kUnitSheetFolder);
    }
    m_unitSheetsLoaded[side] = 1;
  }
  m_bUnitPictures = 1;
}

// Sheets 0 to 54 are numbered 01 to 55, and the last one breaks the sequence: for side 0, sheet 54
// is unit55_1.bmp and sheet 55 is unit64_1.bmp.
std::string KRVCMapWindow::unitSheetName(int side, int sheet) {
  char name[32];
  std::snprintf(name, sizeof name, "unit%02d_%d.bmp", sheet < 55 ? sheet + 1 : 64, side + 1);
  return name;
}

// Ties the display to the client area's place on the screen. The screen may hold nothing useful at
// the new place, so the next present copies the whole client area.
void KRVCMapWindow::moveDisplay() {
  if (!m_pDisplay || !m_hWnd) return;
  m_bPresentAll = true;
  POINT origin{0, 0};
  ClientToScreen(m_hWnd, &origin);
  m_pDisplay->setDisplayOrigin(origin.x, origin.y);
  m_pDisplay->setDisplaySize(clientWidth(), clientHeight());
}

// Takes the size of the parent's client area, panel included. With 1024 wide, a panel of 200 and a
// frame of 17, the map's client width is 807.
void KRVCMapWindow::resize(int width, int height) {
  const int panel = KRVCGame::getPanelWidth();
  // A forecast for messages handled inside SetWindowPos; the real size is read back right after
  // it.
  m_clientRect = RECT{0, 0, width - m_nFrameWidth - panel, height - m_nFrameHeight};
  SetWindowPos(m_hWnd, nullptr, 0, 0, width - panel, height, SWP_NOMOVE | SWP_NOZORDER);
  GetClientRect(m_hWnd, &m_clientRect);
  moveDisplay();
  // Needed even without a game in view, when updateScrollBars is not called.
  publishView();
  if (m_bViewActive) {
    updateScrollBars();
    render();
    present();
  }
  hideQuickTroop();
}

void KRVCMapWindow::present() {
  // Leaving here keeps the collected rectangles, so they are shown by a later present.
  if (!m_pDisplay || !m_host.isMainWindowShown()) return;
  KRVCMinuteTimer timer(m_world.getGameStatus().m_clock, KRVCMinutePhase::MapDraw);
  // Only what changed since the last present is shown again; the rest of the window holds it.
  try {
    if (clientWidth() > 0 && clientHeight() > 0) {
      qkCDisplay* display = m_pDisplay->getDisplay();
      if (m_bPresentAll || display == nullptr) {
        m_pDisplay->presentRect(0, m_clientRect);
      } else {
        // The rectangles are in client coordinates, and the target needs screen ones: with the
        // display at x 300, a left edge of 32 is copied to 332.
        const RECT& screen = display->getDisplayRect();
        for (const RECT& r : m_presentRects)
          display->present(RECT{screen.left + r.left, screen.top + r.top, screen.left + r.right, screen.top + r.bottom}, r);
      }
    }
    // Reached only if the copying did not throw. After an error the flag and the rectangles stay,
    // and the next present tries them again.
    m_bPresentAll = false;
    m_presentRects.clear();
  } catch (qkCError* error) {
    delete error;
    // A lost surface only costs a frame.
  }
}

bool KRVCMapWindow::wantsNight() const {
  if (!m_world.environment().StageNight) return false;
  // The clock counts minutes: 1500 / 60 = 25, and 25 % 24 gives hour 1, which is night. Day runs
  // from 6:00 to 17:59.
  const int hour = (m_world.getGameStatus().m_clock / 60) % 24;
  return hour < 6 || hour >= 18;
}

// Posts the change instead of making it, so the sheets are swapped when the window handles the
// message. With redrawNow false the tiles change but no picture is drawn for it.
void KRVCMapWindow::checkDayNight(bool redrawNow) {
  if ((wantsNight() ? 1 : 0) != m_nTileSet) PostMessageA(m_hWnd, WM_MAP_DAY_NIGHT, redrawNow ? 1 : 0, 0);
}

void KRVCMapWindow::startView() {
  if (!m_pDisplay) {
    // Nothing to set up: the clock need not wait for this window.
    if (qkCEvent* event = takeMapSetupEvent()) event->set();
    return;
  }
  // Holds back the present in WM_PAINT while the sheets are loading.
  m_bPaintAllowed = 0;
  loadUnitPictures(m_world.environment().ShowUnitIcon != 0);
  m_bPaintAllowed = 1;
  m_bDragging = 0;
  dropOrderEntry();
  const KRVCPoint saved = m_world.getViewOrigin();
  m_origin = saved;
  m_previousOrigin = {-1, -1};
  // Matches neither 16 nor 32, so the first render cannot take the last game's picture for its
  // own; the full redraw mask serves the same end.
  m_nPreviousHexSize = -1;
  if (KRVCHexMask* mask = m_world.getRedrawMask()) mask->setAll();
  updateScrollBars();
  render();
  present();
  // Set after the first picture. Until then readViewArea reports the game's saved origin instead
  // of m_origin.
  m_bViewActive = 1;
  // Comes last, so whoever waits for the setup goes on with the map already drawn.
  if (qkCEvent* event = takeMapSetupEvent()) event->set();
}

void KRVCMapWindow::endView() {
  // An order the player was still giving ends with the game: one waiting for its target outlives
  // the game's cancel of the route, and its hold would keep the next game's clock from pausing.
  dropOrderEntry();
  fillBackground();
  clearScrollBars();
  present();
  m_bViewActive = 0;
  hideQuickTroop();
}

// Ticket 0 marks a request without a waiting sender, which is drawn in any case. A numbered one is
// drawn only while its sender still waits for it.
bool KRVCMapWindow::isDisplayWanted(std::uint32_t ticket) const { return ticket == 0 || m_world.isDisplayAwaited(ticket); }

void KRVCMapWindow::signalDisplayDone(std::uint32_t ticket) {
  if (ticket != 0) m_world.signalDisplayDone(ticket);
}

void KRVCMapWindow::refreshMap() { postRefresh(); }

// While the clock plays a minute, pictures are kept at least refreshFrame apart. If that were 50
// ms and the last picture 20 ms old, the timer would be set for 30 ms. Otherwise the refresh is
// drawn at once.
void KRVCMapWindow::onRefresh() {
  const auto since = std::chrono::steady_clock::now() - m_lastRefresh;
  if (!m_host.isClockPlayingMinute() || since >= refreshFrame()) {
    drawRefresh();
    return;
  }
  // The deferred picture stands for every refresh asked for until it is drawn.
  m_bRefreshQueued = true;
  // A running timer is left alone; restarting it would let a steady stream of requests push the
  // picture back without end.
  if (m_bRefreshDeferred) return;
  m_bRefreshDeferred = true;
  const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(refreshFrame() - since).count();
  // Cutting to whole milliseconds can give 0, hence the minimum of 1.
  SetTimer(m_hWnd, kTimerRefresh, static_cast<UINT>(std::max<long long>(wait, 1)), nullptr);
}

void KRVCMapWindow::drawRefresh() {
  if (m_bRefreshDeferred) {
    KillTimer(m_hWnd, kTimerRefresh);
    m_bRefreshDeferred = false;
  }
  m_bRefreshQueued = false;
  if (!m_bViewActive) return;
  updateScrollBars();
  render();
  present();
  // Taken after the drawing, so the pause is counted from the finished picture and slow drawing
  // does not use it up.
  m_lastRefresh = std::chrono::steady_clock::now();
}

void KRVCMapWindow::postRefresh() {
  // The atomic exchange lets one of several callers post; the others rely on the message already
  // under way.
  if (m_hWnd == nullptr || m_bRefreshQueued.exchange(true)) return;
  // If posting fails, the flag has to go back, or later refreshes would be dropped as already
  // queued.
  if (!PostMessageA(m_hWnd, WM_MAP_REFRESH, 0, 0)) m_bRefreshQueued = false;
}

void KRVCMapWindow::entryEnded() {
  m_host.refreshAllViews();
  m_host.showPanelTerrainDefence(1);
}

std::uint32_t KRVCMapWindow::now() { return timeGetTime(); }

void KRVCMapWindow::pause(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

// TPM_RETURNCMD makes the call return the chosen item's id, or 0 if the menu is dismissed.
UINT KRVCMapWindow::trackPopupMenu(HMENU menu, POINT screen) {
  return static_cast<UINT>(TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RETURNCMD, screen.x, screen.y, 0, m_hWnd, nullptr));
}

// The world counts the dialog as open for as long as the box stands. MessageBoxA runs its own
// message loop, so this window goes on handling messages meanwhile.
int KRVCMapWindow::ask(const char* text, const char* caption) {
  m_world.addOpenDialog(1);
  const int answer = MessageBoxA(m_pParent ? m_pParent->getHandle() : m_hWnd, text, caption, MB_YESNO);
  m_world.addOpenDialog(-1);
  return answer;
}

void KRVCMapWindow::hideQuickTroop() {
  // Sent, not posted, so the list has handled the request before the caller draws the map.
  if (m_pQuickTroop && m_pQuickTroop->getHandle() && IsWindowVisible(m_pQuickTroop->getHandle()))
    SendMessageA(m_pQuickTroop->getHandle(), WM_QUICKTROOP_HIDE, 0, 0);
}

// Acts when the pointer enters another hex: the old wait is dropped, the list is placed while
// hidden, and a one-second timer starts. The WM_TIMER handler then asks the list to show the hex
// kept in m_hover.
void KRVCMapWindow::trackHover(int x, int y) {
  const KRVCPoint hex = pixelToHex(x, y);
  if (hex == m_hover) return;
  if (m_bHoverTimer) {
    KillTimer(m_hWnd, kTimerHover);
    m_bHoverTimer = 0;
  }
  if (m_pQuickTroop && m_pQuickTroop->hasVisibleTroop(hex.x, hex.y)) {
    const int s = hexSize();
    KRVCPoint p = hexToPixel(hex.x, hex.y);
    p.x = std::max(p.x, 0);
    p.y = std::max(p.y, 0);
    const int w = KRVCQuickTroopWindow::kWidth, h = KRVCQuickTroopWindow::kHeight;
    // The first choice is right of the hex, 4 pixels clear of it. For a 32 pixel hex at x 600 that
    // is 636; if the list does not fit there, it goes left to 600 - 230 = 370. A hex at x 200
    // would give -30, so the list moves to x 0 below the hex.
    int left = p.x + s + 4, top = p.y;
    bool below = false;
    if (left + w > clientWidth()) {
      left = p.x - 230;
      if (left < 0) {
        left = 0;
        top = p.y + s;
        below = true;
      }
    }
    bool shown = true;
    if (top + h > clientHeight()) {
      // A list below the hex cannot slide up without covering it, so it jumps above, and is not
      // shown if there is no room there either. A list beside the hex just slides up to the
      // window's lower edge.
      if (below) {
        top = p.y - h;
        if (top < 0) shown = false;
      } else {
        top = clientHeight() - h;
      }
    }
    if (shown) {
      ShowWindow(m_pQuickTroop->getHandle(), SW_HIDE);
      SetWindowPos(m_pQuickTroop->getHandle(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      SetTimer(m_hWnd, kTimerHover, 1000, nullptr);
      m_bHoverTimer = 1;
    }
  } else if (m_pQuickTroop) {
    SendMessageA(m_pQuickTroop->getHandle(), WM_QUICKTROOP_HIDE, 0, 0);
  }
  m_hover = hex;
}

// ---- Messages -------------------------------------------------------------------------------------------

int KRVCMapWindow::onMessage(qkCMessage& msg) {
  // Returns 1 for messages dealt with here and 0 for the rest; msg.result carries the answer where
  // Windows expects one. Hex requests pack the column in the low half of wParam and the row in the
  // high half.
  const WPARAM w = msg.wParam;
  const LPARAM l = msg.lParam;
  // The number of the display hand-off that a game-thread request carries; read by those only.
  const std::uint32_t ticket = displayTicketOf(l);
  // Whatever the window does next (an effect, the clock's release, a click) sees the picture that
  // the deferred refresh stands for.
  if (m_bRefreshDeferred && msg.message != WM_MAP_REFRESH && !(msg.message == WM_TIMER && w == kTimerRefresh)) drawRefresh();
  switch (msg.message) {
    case WM_MAP_START: startView(); return 1;
    case WM_MAP_REFRESH:
      // Cleared before drawing: a change made from here on asks for a picture of its own.
      m_bRefreshQueued = false;
      if (m_bViewActive) onRefresh();
      return 1;
    case WM_MAP_TROOP_COMMAND:
      // Two flags share lParam, in its lowest byte and in the byte at bit 16: 0x00010000 means the
      // first is false and the second true.
      onTroopCommand(static_cast<int>(w), (l & 0xFF) != 0, ((l >> 16) & 0xFF) != 0);
      return 1;
    case WM_MAP_BLINK_HEX:
      // The next-troop and next-building commands ask for it, and they wait for nothing: its end
      // must not answer a fight that waits for its own picture meanwhile.
      blinkHex(lowWord(static_cast<LPARAM>(w)), highWord(static_cast<LPARAM>(w)));
      return 1;
    // The halves are read with their sign, since a centred small map has a negative origin: 0xFFFB
    // means -5.
    case WM_MAP_SET_ORIGIN: setOrigin(static_cast<short>(w & 0xFFFF), static_cast<short>((w >> 16) & 0xFFFF)); return 1;
    case WM_MAP_SELECT_TROOP: selectTroop(static_cast<int>(w), static_cast<int>(l)); return 1;
    case WM_MAP_BOMB:
      if (isDisplayWanted(ticket))
        showBomb(lowWord(static_cast<LPARAM>(w)), highWord(static_cast<LPARAM>(w)), lowWord(l), highWord(l));
      // Stands outside the test above, so the ticket is answered whether or not the effect was
      // drawn.
      signalDisplayDone(ticket);
      return 1;
    case WM_MAP_EXPLOSION:
      if (isDisplayWanted(ticket))
        showExplosion(lowWord(static_cast<LPARAM>(w)), highWord(static_cast<LPARAM>(w)), static_cast<int>(l & 0xFF),
                      static_cast<int>((l >> 16) & 0xFF));
      signalDisplayDone(ticket);
      return 1;
    case WM_MAP_DOUBLE_EXPLOSION:
      if (isDisplayWanted(ticket))
        showDoubleExplosion(lowWord(static_cast<LPARAM>(w)), highWord(static_cast<LPARAM>(w)), lowWord(l), highWord(l));
      signalDisplayDone(ticket);
      return 1;
    case WM_MAP_MEGA_BOMB:
      if (isDisplayWanted(ticket)) showMegaBomb(lowWord(static_cast<LPARAM>(w)), highWord(static_cast<LPARAM>(w)));
      signalDisplayDone(ticket);
      return 1;
    case WM_MAP_REDRAW_HEX:
      if (isDisplayWanted(ticket)) redrawHex(static_cast<int>(w), lowLong(l));
      signalDisplayDone(ticket);
      return 1;
    case WM_MAP_END: endView(); return 1;
    case WM_MAP_CENTRE_HEX:
      // Asked by nobody who waits, as the blink.
      centreOnHex(static_cast<int>(w), static_cast<int>(l));
      return 1;
    case WM_MAP_RELEASE_THREAD: m_host.releaseGameThread(); return 1;
    case WM_MAP_RECHECK_ORDER:
      // When the entry can no longer be refreshed, the window's flag, the world's flag and the
      // command window are ended together, so they do not disagree.
      if (m_world.isRouteEntryActive() && !m_entry.refreshTroopCommand()) {
        m_bEntering = 0;
        m_world.setRouteEntryActive(false);
        closeTroopCommandWindow();
      }
      if (m_bViewActive) {
        updateScrollBars();
        render();
        present();
      }
      return 1;
    case WM_MAP_DAMAGE_NUMBERS: {
      // A hand-off's numbers are the copy its request keeps, read while the fight still waits for
      // them; the fight's own record may be gone once its wait has ended. A message without a
      // request's number names a record its sender holds until the message is handled.
      KRVCDamageNumber numbers[2];
      if (ticket != 0 && m_world.copyDisplayDamageNumbers(ticket, numbers))
        showDamageNumbers(reinterpret_cast<const std::uint8_t*>(numbers));
      else if (ticket == 0)
        showDamageNumbers(reinterpret_cast<const std::uint8_t*>(w));
      signalDisplayDone(ticket);
      return 1;
    }
    case WM_MAP_DAY_NIGHT: {
      // Asked with 1 each game minute: the clock runs, and the hover list, offered only while it
      // stands, would name troops where they no longer are.
      if (w == 1) hideQuickTroop();
      const int wanted = wantsNight() ? 1 : 0;
      if (wanted == m_nTileSet) return 1;  // asked every minute: only a change redraws
      loadTileSet(wanted);
      // New tiles change the look of the entire map, so the full mask is set before drawing. With
      // 0 the caller gets the sheets but no picture.
      if (w == 1) {
        if (KRVCHexMask* mask = m_world.getRedrawMask()) mask->setAll();
        updateScrollBars();
        render();
        present();
      }
      return 1;
    }
    case WM_MAP_CANCEL_ROUTE:
      if (m_bEntering) {
        m_entry.clearRoute();
        cancelOrderStep();
        refreshMap();
      }
      return 1;
    case WM_MAP_AUTO_MOVE: issueAutoMove(static_cast<int>(w)); return 1;
    case WM_MAP_BUILDING_COMMAND: onBuildingCommand(static_cast<int>(w), static_cast<int>(l)); return 1;
    case WM_MAP_FLASH_TROOP:
      if (isDisplayWanted(ticket))
        flashTroop(lowWord(static_cast<LPARAM>(w)), highWord(static_cast<LPARAM>(w)), lowWord(l), highWord(l));
      signalDisplayDone(ticket);
      return 1;
    case WM_MOUSEWHEEL: return 1;  // no wheel scrolling
    case WM_MEASUREITEM:
      // Sizes the owner-drawn menu items; without a menu object the message is left unhandled.
      if (auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(l); m && m_pMenu) {
        m->itemWidth = kMenuItemWidth;
        m->itemHeight = kMenuItemHeight;
        msg.result = TRUE;
        return 1;
      }
      return 0;
    case WM_DRAWITEM:
      if (auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(l); d && m_pMenu && m_pMenu->drawItem(*d)) {
        msg.result = TRUE;
        return 1;
      }
      return 0;
    // The picture is copied by present, not through a paint DC. The DC opened afterwards serves to
    // validate the window, without which Windows would keep sending WM_PAINT.
    case WM_PAINT: {
      m_bPresentAll = true;
      if (m_pDisplay && m_bPaintAllowed) present();
      { qkCPaintDC validated(m_hWnd); }
      return 1;
    }
    // Tells Windows that the erasing is done, which avoids a flash before the picture is copied.
    case WM_ERASEBKGND: msg.result = 1; return 1;
    case WM_WINDOWPOSCHANGING:
      // Keeps the map below its sibling windows whenever its position changes.
      if (auto* pos = reinterpret_cast<WINDOWPOS*>(l)) pos->hwndInsertAfter = HWND_BOTTOM;
      return 1;
    case WM_TIMER:
      if (w == kTimerRefresh) {
        // A tick may already be in the queue when the timer is killed; the flag makes such a late
        // one harmless.
        if (m_bRefreshDeferred) drawRefresh();
      } else if (w == kTimerCommandWindow) {
        KillTimer(m_hWnd, kTimerCommandWindow);
        showTroopCommandWindow();
      } else if (w == kTimerHover) {
        KillTimer(m_hWnd, kTimerHover);
        m_bHoverTimer = 0;
        // A second has passed since the hover began, so the conditions are checked again before
        // the list is shown.
        if (m_world.isRunning() && m_host.isClockPaused() && !m_bPopupOpen && m_pQuickTroop &&
            m_pQuickTroop->hasVisibleTroop(m_hover.x, m_hover.y))
          PostMessageA(m_pQuickTroop->getHandle(), WM_QUICKTROOP_SHOW_HEX, static_cast<WPARAM>(m_hover.x), m_hover.y);
      }
      return 1;
    // The high half is the thumb position, which this message carries in 16 bits.
    case WM_HSCROLL: scrollBar(true, static_cast<int>(w & 0xFFFF), static_cast<int>((w >> 16) & 0xFFFF)); return 1;
    case WM_VSCROLL: scrollBar(false, static_cast<int>(w & 0xFFFF), static_cast<int>((w >> 16) & 0xFFFF)); return 1;
    case WM_LBUTTONDOWN:
      if (m_bViewActive) {
        hideQuickTroop();
        onLeftClick(static_cast<short>(l & 0xFFFF), static_cast<short>((l >> 16) & 0xFFFF));
      }
      return 1;
    case WM_RBUTTONDOWN:
      if (m_bViewActive && !m_bPopupOpen && !m_bEntering && m_host.isDeveloperMode() && isShiftDown() && !m_world.isNetworkGame()) {
        openDeveloperMenu();
        return 1;
      }
      if (m_bViewActive && !m_bPopupOpen) {
        // While an order is being entered the right button takes back a step; otherwise it starts
        // dragging the map.
        if (m_bEntering) {
          cancelOrderStep();
        } else {
          startDrag(static_cast<int>(l & 0xFFFF), static_cast<int>((l >> 16) & 0xFFFF));
        }
        if (m_pQuickTroop && IsWindowVisible(m_pQuickTroop->getHandle())) {
          if (m_bDragging) SendMessageA(m_pQuickTroop->getHandle(), WM_QUICKTROOP_HIDE, 0, 0);
          else SendMessageA(m_pQuickTroop->getHandle(), WM_QUICKTROOP_REFRESH, 1, 0);
        }
      }
      return 1;
    case WM_MOUSEMOVE:
      if (m_bDragging) {
        // The capture lets coordinates go below zero here, so they are read with their sign.
        if (w & MK_RBUTTON) dragTo(static_cast<short>(l & 0xFFFF), static_cast<short>((l >> 16) & 0xFFFF));
        else endDrag();
      } else if (m_bViewActive) {
        trackHover(static_cast<short>(l & 0xFFFF), static_cast<short>((l >> 16) & 0xFFFF));
      }
      return 1;
    case WM_RBUTTONUP:
      if (m_bDragging) endDrag();
      return 1;
    default: break;
  }
  return 0;
}

int KRVCMapWindow::onCommand(qkCMessage& msg, UINT id, UINT code) {
  // Eight ids in a row stand for the numbers 0 to 7: ID_DEV_DEPLOY_FIRST + 3 calls
  // deployAtClick(3).
  if (id >= ID_DEV_DEPLOY_FIRST && id < ID_DEV_DEPLOY_FIRST + 8) {
    deployAtClick(static_cast<int>(id - ID_DEV_DEPLOY_FIRST));
    return 1;
  }
  switch (id) {
    case ID_DEV_FUEL: addFuelAtClick(); return 1;
    case ID_DEV_STRENGTH: setStrengthAtClick(); return 1;
    case ID_DEV_DAMAGE_BUILDING: damageBuildingAtClick(); return 1;
    default: return qkCWindow::onCommand(msg, id, code);
  }
}

// Fits the map to its parent's present client area; without a parent there is nothing to measure
// and the size stays.
void KRVCMapWindow::resize() {
  if (!m_pParent) return;
  RECT r{};
  GetClientRect(m_pParent->getHandle(), &r);
  resize(r.right - r.left, r.bottom - r.top);
}
