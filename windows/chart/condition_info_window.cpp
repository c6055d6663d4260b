/*
 * Draws five pages of bars and hour graphs into a canvas bitmap, from which paint messages are
 * answered. drawPage loads the page's picture and sets up what stays between refreshes;
 * drawPageValues then wipes the value area back to that picture and draws the current figures. The
 * order matters: buildingBars divides by the m_nScaleX that shareBar chose, and hourGraph by the
 * m_nScaleY chosen in drawPage, and both start at 0. Figures per building, troop and hour are
 * gathered through readLocked and drawn after it returns.
 */
#include "windows/chart/condition_info_window.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "framework/control/skin/skin_button.h"
#include "framework/gdi/dc.h"
#include "framework/gdi/font.h"
#include "platform/core/paint.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/window_manager.h"
#include "windows/common/moving_rect.h"
#include "windows/common/floating_windows.h"
#include "windows/common/picture_window.h"
#include "windows/common/text_cells.h"
#include "windows/common/window_context.h"
#include "world/data/land.h"
#include "world/data/names.h"
#include "world/model/game.h"
#include "windows/common/tool_frame.h"

namespace {

constexpr int kWidth = 254, kHeight = 258;

// The three hour graphs, pages 1, 3 and 4, share one picture.
const char* pagePicture(int page) { return page == 0 ? "condi1.bmp" : page == 2 ? "condi3.bmp" : "condi2.bmp"; }

// The building group of a terrain category on page 0 (-1 none): airports, factories, ports, bases
// and bridges, cities.
int buildingGroup(int category) {
  switch (category) {
    case KRVCLandAirport: return 0;
    case KRVCLandFactory: return 1;
    case KRVCLandPort: return 2;
    case KRVCLandBase:
    case KRVCLandBridge: return 3;
    // A range test: it relies on the city categories lying together in the enum, from the capital
    // to the small city.
    default: return category >= KRVCLandCapital && category <= KRVCLandSmallCity ? 4 : -1;
  }
}

// The troop kind on page 2: aircraft, helicopters, ground, infantry, ships, submarines.
int troopKind(const KRVCWeapon& w) {
  // The number returned is also the row in troopBars. Service group 3 is split by move group into
  // infantry and other ground troops; groups above it are naval, where move types 15 and 16 mark
  // submarines.
  const int service = w.getServiceGroup();
  if (service == 0 || service == 1) return 0;
  if (service == 2) return 1;
  if (service == 3) return w.getMoveGroup() == KRVCMoveGroupInfantry ? 3 : 2;
  return w.moveType == 15 || w.moveType == 16 ? 5 : 4;
}

// Made on first use and then shared by the painters, so a refresh creates no new font.
qkCFont& font10() {
  static qkCFont font(10, 400);
  return font;
}

// Keeps the canvas selected into a memory DC for its lifetime. A bitmap can be selected into one
// DC at a time, so two painters must not overlap: end one, by scope if need be, before calling a
// function that opens its own.
class CanvasPainter {
 public:
  explicit CanvasPainter(HBITMAP canvas) {
    m_old = SelectObject(m_dc, canvas);
    m_oldFont = SelectObject(m_dc, font10().getHandle());
    SetBkMode(m_dc, TRANSPARENT);
    SetTextColor(m_dc, KRVC_WHITE);
  }
  ~CanvasPainter() {
    // GDI objects must be out of the DC before it is deleted, and the canvas must be free for the
    // next painter. The body runs before m_dc is destroyed.
    SelectObject(m_dc, m_oldFont);
    SelectObject(m_dc, m_old);
  }
  qkCDC& dc() { return m_dc; }
  void text(const char* s, int l, int t, int r, int b, UINT align = DT_LEFT) { drawCellText(m_dc, s, l, t, r, b, align); }
  void number(const char* pattern, int value, int l, int t, int r, int b, UINT align) {
    char text[32];
    std::snprintf(text, sizeof text, pattern, value);
    drawCellText(m_dc, text, l, t, r, b, align);
  }
  // A bar of length n in the colour with its black shadow.
  void bar(int x, int y, int length, COLORREF colour) {
    // With its shadow line at y + 3 a bar takes four pixel rows, which is why the callers step
    // sides by 4.
    m_dc.fillRect(x, y, x + length - 1, y + 3, colour);
    m_dc.drawLine(x, y + 3, x + length, y + 3, RGB(0, 0, 0));
    m_dc.drawLine(x + length, y + 1, x + length, y + 3, RGB(0, 0, 0));
  }

 private:
  qkCMemoryDC m_dc;
  HGDIOBJ m_old, m_oldFont;
};

// Sides count from 0 here, country colours from 1.
COLORREF sideColour(int side) { return getCountryColor(side + 1).toColorRef(); }

// One x of an hour graph with the height of every side's line there.
struct GraphPoint {
  int x = 0;
  std::array<int, 8> heights{};
};

}  // namespace

// The list must be ascending and not empty: {40, 100, 200} with 41 gives 100. A value above the
// last scale still gets the last, so hourGraph clamps its heights.
int KRVCConditionInfoWindow::scaleFor(std::initializer_list<int> scales, long long value) {
  for (int s : scales)
    if (s >= value) return s;
  return *(scales.end() - 1);
}

KRVCConditionInfoWindow::KRVCConditionInfoWindow(qkCWindow* mainWindow, KRVCGame& world)
    : qkCWindow(kClassName, mainWindow, 0), m_world(world) {
  createChildren();
}

KRVCConditionInfoWindow::~KRVCConditionInfoWindow() = default;

void KRVCConditionInfoWindow::createChildren() {
  if (!createToolFrame(*this, "状況表", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU,
                       static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH))))
    return;
  // Caption and borders are added to the size, so that the client area comes out as kWidth by
  // kHeight, the size of the canvas.
  const SIZE frame = getFrameSize();
  moveInWorkArea(readPlacementValue(kClassName, "WindowPosLeft", 0), readPlacementValue(kClassName, "WindowPosTop", 0), kWidth + frame.cx,
                 kHeight + frame.cy, FALSE, 1);
  // The canvas is complete before the window is shown and first painted.
  drawPage();
  drawPageValues();
  // A button's id less kFirstPageButton is its page number. Page 0 starts latched to match
  // m_nPage; onCommand moves the latch afterwards.
  for (int i = 0; i < 5; ++i) {
    auto* button = new qkCSkinBtn48x20(this, 6 + i, kFirstPageButton + i, 8 + 48 * i, 232);
    button->m_bLatchEnabled = 0;
    button->m_bLatched = i == 0 ? 1 : 0;
  }
  SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
  ShowWindow(m_hWnd, SW_SHOW);
  UpdateWindow(m_hWnd);
}

// Figures that aren't publicOnly are shown for each side. The others need rule 32 or the side's
// bit in the viewer mask: side 2 is tested with bit 4.
bool KRVCConditionInfoWindow::isShown(int side, bool publicOnly) const {
  if (!publicOnly || m_world.isRuleOn(32)) return true;
  return (m_world.getGameStatus().m_viewerMask >> side & 1) != 0;
}

// Erases by copying the same rectangle of the page picture over the canvas. Call it before opening
// a CanvasPainter, as the canvas is the target here.
void KRVCConditionInfoWindow::restoreArea(int left, int top, int right, int bottom) {
  if (m_pCanvas && m_pPageBitmap) m_pCanvas->copyFrom(left, top, m_pPageBitmap->getHandle(), RECT{left, top, right, bottom});
}

void KRVCConditionInfoWindow::drawPage() {
  m_pPageBitmap = loadWindowPicture(pagePicture(m_nPage));
  // Created once and kept over page changes, since the pages have the same size; the copy below
  // covers the last page entirely.
  if (!m_pCanvas) {
    m_pCanvas = std::make_unique<qkCBitmap>();
    m_pCanvas->createCompatible(qkCWindowDC(nullptr), kWidth, kHeight);
  }
  restoreArea(0, 0, kWidth, kHeight);
  if (m_nPage == 0) {
    shareBar();
  } else if (m_nPage == 1 || m_nPage == 3 || m_nPage == 4) {
    if (m_nPage == 1) {
      long long total = 0;
      const KRVCGameTables* tables = m_world.getGameTables();
      const KRVCMapSize size = m_world.getMapSize();
      for (int j = 0; j < size.height && tables; ++j)
        for (int i = 0; i < size.width; ++i) {
          const int land = m_world.getCell(i, j).m_land;
          if (land < static_cast<int>(tables->lands.size())) total += tables->lands[land].income;
        }
      // The income of the whole map sets the height, not that of the leading side, so the scale
      // doesn't depend on who holds what. A total of 9000 gives 10000.
      m_nScaleY = scaleFor({4000, 8000, 10000, 20000, 40000, 80000, 100000}, total);
    } else {
      const long long largest = m_world.readLocked([this] {
        long long most = 0;
        // Kills and losses are searched together, so pages 3 and 4 get the same scale and their
        // heights can be compared. A largest figure of 350 gives 400.
        for (const KRVCHourStats& stats : m_world.getHourStatsList())
          for (const auto& block : stats.m_country) most = std::max<long long>({most, block.kills, block.losses});
        return most;
      });
      m_nScaleY = scaleFor({100, 200, 400, 800, 1000, 2000, 10000, 20000}, largest);
    }
    verticalLabels();
    CanvasPainter p(m_pCanvas->getHandle());
    p.text(m_nPage == 1 ? "(収入)" : "(機数)", 216, 199, 246, 209);
  }
}

void KRVCConditionInfoWindow::drawPageValues() {
  // The canvas is made by drawPage, which also sets the scales divided by below.
  if (!m_pCanvas) return;
  switch (m_nPage) {
    case 0: buildingBars(); break;
    case 1: hourGraph(1); break;
    case 2: troopBars(); break;
    case 3: hourGraph(2); break;
    case 4: hourGraph(3); break;
  }
}

// Counts the map's cells by building group, whoever owns them, for the strip along the top, and
// chooses the scale that buildingBars uses until the page is drawn again.
void KRVCConditionInfoWindow::shareBar() {
  const KRVCGameTables* tables = m_world.getGameTables();
  int counts[5] = {};
  const KRVCMapSize size = m_world.getMapSize();
  for (int j = 0; j < size.height && tables; ++j)
    for (int i = 0; i < size.width; ++i) {
      const int land = m_world.getCell(i, j).m_land;
      if (land >= static_cast<int>(tables->lands.size())) continue;
      const int group = buildingGroup(tables->lands[land].category);
      if (group >= 0) ++counts[group];
    }
  const int total = counts[0] + counts[1] + counts[2] + counts[3] + counts[4];
  // The largest group sets the scale for the five rows. With nothing on the map it is still 40, so
  // the division in buildingBars holds.
  m_nScaleX = scaleFor({40, 100, 200, 400, 1000, 2000, 4000, 10000, 20000}, *std::max_element(counts, counts + 5));
  static const COLORREF kGroupColours[5] = {PALETTERGB(255, 80, 80), PALETTERGB(80, 200, 80), PALETTERGB(80, 128, 255),
                                            PALETTERGB(192, 80, 240), PALETTERGB(255, 200, 96)};
  {
    CanvasPainter p(m_pCanvas->getHandle());
    int x = 4;
    for (int g = 0; g < 5 && total > 0; ++g) {
      // Widths are rounded down and a group present gets at least one pixel; the last group takes
      // the rest up to x 244. With counts 1, 1, 1, 0, 4 the first three get 240 / 7 = 34 pixels,
      // the fourth none and the last 244 - 106 = 138.
      int width = g == 4 ? 244 - x : counts[g] > 0 ? std::max(1, counts[g] * 240 / total) : 0;
      width = std::min(width, 244 - x);
      if (width > 0) p.dc().fillRect(x, 5, x + width, 19, kGroupColours[g]);
      x += width;
    }
  }
  horizontalLabels(43, 207, true);
}

void KRVCConditionInfoWindow::buildingBars() {
  // The axis labels below y 207 lie outside this area and stay as shareBar drew them.
  restoreArea(43, 42, 248, 207);
  const KRVCGameTables* tables = m_world.getGameTables();
  int counts[8][5] = {};
  m_world.readLocked([&] {
    for (const KRVCBuilding& b : m_world.getBuildings()) {
      // Owners 1 to 8 become rows 0 to 7 of counts; other owners would index outside the array,
      // and a land number beyond the table has no category.
      if (b.m_owner < 1 || b.m_owner > 8 || !tables || b.m_land >= tables->lands.size()) continue;
      const int group = buildingGroup(tables->lands[b.m_land].category);
      if (group >= 0) ++counts[b.m_owner - 1][group];
    }
  });
  CanvasPainter p(m_pCanvas->getHandle());
  static constexpr int kRows[5] = {42, 75, 108, 141, 174};
  for (int g = 0; g < 5; ++g) {
    int slot = 0;
    for (int s = 0; s < KRVCGame::kCountries; ++s) {
      if (!isShown(s, true)) continue;  // every shown side keeps its slot, buildings or not
      // Hidden sides take no slot, so those shown close up: if side 1 is hidden, side 2 moves to
      // slot 1.
      const int y = kRows[g] + 4 * slot++;
      const int n = counts[s][g];
      // 200 pixels stand for the full scale: 15 buildings on a scale of 40 give a bar of 75. A
      // small count still gets length 1.
      if (n > 0) p.bar(43, y, std::max(1, n * 200 / m_nScaleX), sideColour(s));
    }
  }
}

void KRVCConditionInfoWindow::troopBars() {
  restoreArea(43, 7, 248, 222);
  const KRVCGameTables* tables = m_world.getGameTables();
  // The side with the most live troops of all kinds together sets the scale. Unlike page 0, this
  // page chooses it anew on each refresh, so its labels lie inside the restored area and are drawn
  // again too.
  int largest = 1;
  for (int s = 0; s < KRVCGame::kCountries; ++s)
    if (m_world.takesPart(s)) largest = std::max(largest, m_world.countLiveTroops(s));
  m_nScaleX = scaleFor({40, 100, 200, 400, 800, 1000, 10000}, largest);
  horizontalLabels(43, 205, true);
  const int viewer = m_world.getGameStatus().m_viewerMask;
  int counts[8][6] = {};
  // Sight is the detection map's, which the game thread rebuilds under the lock.
  m_world.readLocked([&] {
    for (int s = 0; s < KRVCGame::kCountries && tables; ++s) {
      // Alliance is a bit mask like the viewer's; one common bit makes the side allied.
      const bool allied = (m_world.getCountry(s).m_alliance & viewer) != 0;
      for (int i = 0; i < m_world.getTroopCount(s); ++i) {
        const KRVCTroop& t = m_world.getTroop(s, i);
        if (!t.m_inUse || t.m_weapon >= tables->weapons.size()) continue;
        const bool aboard = t.hasFlag(KRVCTroop::Carried) || t.hasFlag(KRVCTroop::Stored);
        // Allied troops count even while carried or stored. Others count when they are not aboard
        // and the viewer's side can see them, so the bars give away no hidden troops.
        if (allied || (!aboard && m_world.isTroopVisibleToMask(viewer, s, i))) ++counts[s][troopKind(tables->weapons[t.m_weapon])];
      }
    }
  });
  CanvasPainter p(m_pCanvas->getHandle());
  static constexpr int kRows[6] = {7, 40, 73, 106, 139, 172};
  for (int k = 0; k < 6; ++k)
    for (int s = 0; s < KRVCGame::kCountries; ++s) {
      const int n = counts[s][k];
      // Here each side keeps the line of its own number, whether it has troops or not.
      if (n > 0) p.bar(43, kRows[k] + 4 * s, std::max(1, n * 200 / m_nScaleX), sideColour(s));
    }
}

// The column selects income (1), kills (2) or losses (otherwise); it is not the page number. The
// time scale follows the clock on each refresh, while the value scale stays as drawPage left it.
void KRVCConditionInfoWindow::hourGraph(int column) {
  restoreArea(3, 7, 204, 226);
  // The clock divided by 60 gives hours: 1440 gives 24 and the one-day scale, 1500 gives 25 and
  // the scale of 192.
  m_nScaleX = scaleFor({24, 192, 480, 960, 2400}, m_world.getGameStatus().m_clock / 60);
  auto value = [column](const KRVCHourStats& stats, int s) {
    const auto& b = stats.m_country[s];
    return static_cast<std::uint32_t>(column == 1 ? b.income : column == 2 ? b.kills : b.losses);
  };
  // The graph's points (each x with every side's height, the figures between two x averaged), worked
  // out under the lock: the game thread adds an hour's figures meanwhile.
  const std::vector<GraphPoint> points = m_world.readLocked([&] {
    std::vector<GraphPoint> out;
    const auto& records = m_world.getHourStatsList();
    if (records.empty()) return out;
    GraphPoint first{};
    // 200LL makes the product 64 bits wide, as a large 32-bit figure times 200 would wrap. The cap
    // keeps a figure above the scale inside the graph.
    for (int s = 0; s < 8; ++s) first.heights[s] = static_cast<int>(std::min<long long>(200, value(records[0], s) * 200LL / m_nScaleY));
    out.push_back(first);
    long long sums[8] = {};
    int count = 0;
    for (std::size_t i = 1; i < records.size(); ++i) {
      const int x = static_cast<int>(i * 200 / static_cast<std::size_t>(m_nScaleX));
      for (int s = 0; s < 8; ++s) sums[s] += value(records[i], s);
      ++count;
      // On long scales several hours fall on one x and are summed until x moves on. At scale 480,
      // records 1 and 2 give x 0 and record 3 gives 600 / 480 = 1, so that point averages the
      // three. Hours after the last step wait for a later refresh.
      if (x == out.back().x) continue;
      GraphPoint next{x, {}};
      for (int s = 0; s < 8; ++s) {
        next.heights[s] = static_cast<int>(std::min<long long>(200, sums[s] / count * 200 / m_nScaleY));
        sums[s] = 0;
      }
      out.push_back(next);
      // The sums were cleared above; the count must restart with them or the next average would be
      // too low.
      count = 0;
    }
    return out;
  });
  if (!points.empty()) {
    CanvasPainter p(m_pCanvas->getHandle());
    for (std::size_t k = 1; k < points.size(); ++k)
      for (int s = 0; s < 8; ++s) {
        const int from = points[k - 1].heights[s], to = points[k].heights[s];
        // Income is subject to isShown, kills and losses are not. A stretch at zero on both ends
        // is left out, so idle sides don't paint over the base line.
        if (isShown(s, column == 1) && (from > 0 || to > 0))
          p.dc().drawLine(3 + points[k - 1].x, 209 - from, 3 + points[k].x, 209 - to, sideColour(s));
      }
  }
  horizontalLabels(3, 209, false);
}

void KRVCConditionInfoWindow::horizontalLabels(int a, int y, bool bars) {
  CanvasPainter p(m_pCanvas->getHandle());
  const int top = y + 6, bottom = y + 16;
  const int s = m_nScaleX;
  // Bars are labelled in plain numbers, graphs longer than a day in days. Scale 192 has unit 24
  // and reads 0d, 2d, 4d, 6d, 8d; scale 24 goes to the hour labels below.
  if (bars || s > 24) {
    const char* pattern = bars ? "%d" : "%dd";
    const int unit = bars ? 1 : 24;
    p.text(bars ? "0" : "0d", a, top, a + 10, bottom);
    p.number(pattern, s / unit, a + 166, top, a + 201, bottom, DT_RIGHT);
    p.number(pattern, s / 2 / unit, a + 83, top, a + 118, bottom, DT_CENTER);
    p.number(pattern, s / 4 / unit, a + 33, top, a + 68, bottom, DT_CENTER);
    p.number(pattern, 3 * s / 4 / unit, a + 133, top, a + 168, bottom, DT_CENTER);
  } else {
    p.text("0h", a, top, a + 10, bottom);
    p.number("%dh", 24, a + 166, top, a + 201, bottom, DT_RIGHT);
    p.number("%dh", 12, a + 83, top, a + 118, bottom, DT_CENTER);
    p.number("%dh", 6, a + 33, top, a + 68, bottom, DT_CENTER);
    p.number("%dh", 18, a + 133, top, a + 168, bottom, DT_CENTER);
  }
}

void KRVCConditionInfoWindow::verticalLabels() {
  CanvasPainter p(m_pCanvas->getHandle());
  p.text("0", 209, 199, 219, 209);
  p.number("%d", m_nScaleY, 209, 9, 244, 19, DT_LEFT);
  // A full scale is 200 pixels above the base line at y 209, so three quarters lie at y 59 and
  // this label is set around it.
  p.number("%d", 3 * m_nScaleY / 4, 209, 55, 244, 65, DT_LEFT);
  p.number("%d", m_nScaleY / 2, 209, 105, 244, 115, DT_LEFT);
  p.number("%d", m_nScaleY / 4, 209, 155, 244, 165, DT_LEFT);
}

int KRVCConditionInfoWindow::onCommand(qkCMessage& msg, UINT id, UINT code) {
  if (id < kFirstPageButton || id >= kFirstPageButton + 5) return 0;
  const int page = static_cast<int>(id - kFirstPageButton);
  if (page == m_nPage) return 1;
  // The latch moves by hand from the old button to the new one, so this must run while m_nPage
  // still holds the old page.
  for (int i : {m_nPage, page})
    if (auto* b = dynamic_cast<qkCSkinButton*>(qkCWindow::fromHandle(GetDlgItem(m_hWnd, static_cast<int>(kFirstPageButton) + i)))) {
      b->m_bLatched = i == page ? 1 : 0;
      InvalidateRect(b->getHandle(), nullptr, FALSE);
      UpdateWindow(b->getHandle());
    }
  m_nPage = page;
  drawPage();
  drawPageValues();
  // The strip below y 232 holds the page buttons and needs no repaint.
  RECT area{0, 0, kWidth, 232};
  InvalidateRect(m_hWnd, &area, FALSE);
  UpdateWindow(m_hWnd);
  return 1;
}

int KRVCConditionInfoWindow::onMessage(qkCMessage& msg) {
  if (answerPicturePaint(m_hWnd, msg, canvas(), true)) return 1;
  switch (msg.message) {
    case WM_LBUTTONDOWN: SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE); return 1;
    case WM_CLOSE:
    case WM_RBUTTONDOWN:
      // The main window is asked to close the chart; it isn't destroyed here.
      getWindowContext().askMain(KRVCMainRequest::CloseConditionInfo);
      return 1;
    case WM_MOVING: clampMovingRect(*reinterpret_cast<RECT*>(msg.lParam)); return 0;
    case WM_ACTIVATEAPP: return 1;
    // A reload renews the picture and the scales kept by drawPage, then goes on to the values; a
    // refresh does the values alone.
    case WM_CHILD_RELOAD: drawPage(); [[fallthrough]];
    case WM_CHILD_REFRESH: {
      drawPageValues();
      RECT area{0, 0, kWidth, 232};
      InvalidateRect(m_hWnd, &area, FALSE);
      UpdateWindow(m_hWnd);
      return 1;
    }
    // Saved under the key that createChildren reads the next time.
    case WM_DESTROY: savePlacement(kClassName); return 0;
  }
  return qkCWindow::onMessage(msg);
}
