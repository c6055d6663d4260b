/*
 * Checks the small overview map: how its layout follows the map size, how a pressed point becomes
 * the map window's origin, when a drag takes effect, and which colours the composed image gets.
 * Tests that need a map window put a recording one and a view into host before the overview opens,
 * then drive the overview with sent messages. Results come from its own state, the recorded
 * messages, and pixels compared with the bitmap sheets.
 */
#include "editor/windows/tools/hq_window.h"

#include "editor/document/messages.h"
#include "framework/gdi/dc.h"
#include "platform/win32.h"
#include "world/data/data_path.h"
#include "tests/editor/document/document_fixture.h"
#include "tests/editor/windows/tools/tool_fixture.h"

namespace {

TEST(HqLayout, ScaleContentAndImagePlaceFollowTheMapSize) {
  struct Case {
    int w, h, scale, contentWidth, contentHeight, imageLeft;
  };
  // The numbers fit scale 2 up to 64 hexes a side, else 1; width is the scaled map plus 8 but at
  // least 108, height the scaled map plus 32, with the image centred. For 65x40: 73 is raised to
  // 108, 40 + 32 = 72, and (108 - 65) / 2 gives 21.
  const Case cases[] = {{64, 64, 2, 136, 160, 4}, {65, 40, 1, 108, 72, 21}, {20, 20, 2, 108, 72, 34}, {64, 65, 1, 108, 97, 22}};
  for (const Case& c : cases) {
    KRVMECHqLayout l = KRVMECHqLayout::of(c.w, c.h);
    EXPECT_EQ(l.scale, c.scale) << c.w << "x" << c.h;
    EXPECT_EQ(l.contentWidth, c.contentWidth) << c.w << "x" << c.h;
    EXPECT_EQ(l.contentHeight, c.contentHeight) << c.w << "x" << c.h;
    EXPECT_EQ(l.imageLeft, c.imageLeft) << c.w << "x" << c.h;
  }
}

class HqWindow : public ToolWindowTest {
 protected:
  KRVMECHqWindow* open() {
    auto* w = new KRVMECHqWindow(doc, host);
    pump();
    return w;
  }
  void openMapWindow(KRVMECViewArea view) {
    host.map = new RecordingWindow("HqTestMap");
    // A failed ASSERT_TRUE leaves only this helper, so the calling test would run on without
    // host.view being set.
    ASSERT_TRUE(host.map->create());
    host.view = view;
  }
  COLORREF composedPixel(KRVMECHqWindow* w, int x, int y) {
    qkCMemoryDC dc;
    HGDIOBJ previous = SelectObject(dc, w->composedImage()->getHandle());
    COLORREF c = GetPixel(dc, x, y);
    // A bitmap can be selected into only one DC at a time, so the window's image must be released
    // here.
    SelectObject(dc, previous);
    return c;
  }
  static COLORREF sheetPixel(const char* sheet, int x, int y) {
    qkCBitmap bitmap;
    bitmap.loadFile(makeDataPath(sheet, KRVCDataFolderBitmap).c_str());
    qkCMemoryDC dc;
    HGDIOBJ previous = SelectObject(dc, bitmap.getHandle());
    COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, previous);
    return c;
  }
};

TEST_F(HqWindow, TheButtonsSitUnderTheOverview) {
  doc.resizeMap(20, 20, 0);
  KRVMECHqWindow* w = open();
  RECT b0, b1;
  GetWindowRect(w->colourButton(0)->getHandle(), &b0);
  GetWindowRect(w->colourButton(1)->getHandle(), &b1);
  POINT p0{b0.left, b0.top}, p1{b1.left, b1.top};
  ScreenToClient(w->getHandle(), &p0);
  ScreenToClient(w->getHandle(), &p1);
  EXPECT_EQ(p0.x, 4);
  EXPECT_EQ(p1.x, 56);
  EXPECT_EQ(p0.y, 48);
  RECT client;
  GetClientRect(w->getHandle(), &client);
  EXPECT_EQ(client.right, 108);
  EXPECT_EQ(client.bottom, 72);
}

TEST_F(HqWindow, PressedPointBecomesTheViewCentreKeptInsideTheMap) {
  doc.resizeMap(100, 100, 0);
  openMapWindow({10, 10, 20, 15});
  KRVMECHqWindow* w = open();
  const int left = w->layout().imageLeft, top = KRVMECHqWindow::kImageTop;
  struct Case {
    int px, py, col, row;
  };
  // Half the 20 by 15 view, 10 columns and 7 rows, comes off the point, and the result is held to
  // 0..80 and 0..85. So 50,40 gives 40,33, while 99,99 gives 89,92, cut to 80,85.
  const Case cases[] = {{left, top, 0, 0}, {left + 99, top + 99, 80, 85}, {left + 50, top + 40, 40, 33}};
  for (const Case& c : cases) {
    int col, row;
    w->originOfPoint(c.px, c.py, col, row);
    EXPECT_EQ(col, c.col) << c.px;
    EXPECT_EQ(row, c.row) << c.py;
  }
}

TEST_F(HqWindow, DraggingTheFrameScrollsTheMapWindowOnRelease) {
  doc.resizeMap(100, 100, 0);
  openMapWindow({0, 0, 20, 10});
  KRVMECHqWindow* w = open();
  ASSERT_TRUE(w->isFrameShown());
  const int left = w->layout().imageLeft, top = KRVMECHqWindow::kImageTop;
  SendMessageA(w->getHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(left + 30, top + 30));
  EXPECT_TRUE(w->isDragging());
  SendMessageA(w->getHandle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(left + 60, top + 50));
  EXPECT_EQ(w->getDragCol(), 50);
  EXPECT_EQ(w->getDragRow(), 45);
  EXPECT_TRUE(host.map->of(WM_ED_MAP_SET_ORIGIN).empty());
  SendMessageA(w->getHandle(), WM_LBUTTONUP, 0, MAKELPARAM(left + 60, top + 50));
  pump();
  ASSERT_EQ(host.map->of(WM_ED_MAP_SET_ORIGIN).size(), 1u);
  // The point 60,50 less half the 20 by 10 view is 50,45, packed with the column in the low word
  // and the row in the high word.
  EXPECT_EQ(host.map->of(WM_ED_MAP_SET_ORIGIN)[0].wParam, static_cast<WPARAM>(50 | 45 << 16));
  EXPECT_FALSE(w->isDragging());
}

TEST_F(HqWindow, WholeMapInViewShowsNoFrameAndIgnoresPresses) {
  doc.resizeMap(30, 30, 0);
  openMapWindow({0, 0, 30, 30});
  KRVMECHqWindow* w = open();
  EXPECT_FALSE(w->isFrameShown());
  SendMessageA(w->getHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(w->layout().imageLeft + 5, 10));
  EXPECT_FALSE(w->isDragging());
}

TEST_F(HqWindow, BuildingsTakeTheOwnerColourAndOnlyTerrainFollowsTheColourMode) {
  doc.resizeMap(20, 20, 0);
  doc.hex(1, 1).land = City;
  doc.hex(1, 1).owner = 0;
  doc.hex(2, 1).land = City;
  doc.hex(2, 1).owner = 3;
  doc.hex(3, 1).land = Grass;
  doc.hex(3, 1).owner = 5;  // ignored on plain terrain
  KRVMECHqWindow* w = open();
  SendMessageA(w->getHandle(), WM_ED_CHILD_REFRESH, 0, 0);
  const int kind = doc.land(Grass).pictureKind;
  for (int mode : {0, 1}) {
    SendMessageA(w->getHandle(), WM_COMMAND, mode == 0 ? 1000 : 1001, 0);
    EXPECT_EQ(w->colourButton(mode)->m_bLatched, 1);
    EXPECT_EQ(w->colourButton(1 - mode)->m_bLatched, 0);
    // At scale 2, hex 1,1 starts at pixel 2,2. Owners count from 1, so owner 3 reads sheet x 2 *
    // (3 - 1) = 4, and unowned reads 16, behind the eight sides. Only the terrain sheet is read at
    // a y that changes with the mode.
    EXPECT_EQ(composedPixel(w, 2, 2) & 0xFFFFFF, sheetPixel("hqc2.bmp", 16, 0) & 0xFFFFFF);
    EXPECT_EQ(composedPixel(w, 4, 2) & 0xFFFFFF, sheetPixel("hqc2.bmp", 4, 0) & 0xFFFFFF);
    EXPECT_EQ(composedPixel(w, 6, 2) & 0xFFFFFF, sheetPixel("hq2.bmp", 2 * kind, 2 * mode) & 0xFFFFFF);
  }
  SendMessageA(w->getHandle(), WM_COMMAND, 1000, 0);
}

TEST_F(HqWindow, PictureOfTheSampleMap) {
  KRVMECDocument sample{std::string(KRV_BIN_DIR)};
  ASSERT_TRUE(sample.openMap((std::string(KRV_BIN_DIR) + "/map/sample.krm").c_str()));
  openMapWindow({3, 4, 20, 14});
  auto* w = new KRVMECHqWindow(sample, host);
  pump();
  EXPECT_TRUE(w->isFrameShown());
  writePng(w->getHandle(), "hq_map_sample.png");
  // The window was built on this test's local document, so it goes before the document does.
  DestroyWindow(w->getHandle());
}

}  // namespace
