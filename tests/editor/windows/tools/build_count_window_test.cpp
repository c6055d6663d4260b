#include "editor/windows/tools/build_count_window.h"

#include "editor/document/messages.h"
#include "platform/win32.h"
#include "tests/editor/document/document_fixture.h"
#include "tests/editor/windows/tools/tool_fixture.h"

namespace {

class BuildCount : public ToolWindowTest {
 protected:
  BuildCount() {
    for (int s = 0; s < 8; ++s) doc.map().countries[s].control = s == 5 ? 0 : 1;  // side 5 sits out
    doc.tables().lands[Airport].income = 30;
    doc.tables().lands[City].income = 7;
  }
  KRVMECBuildCntWindow* open() {
    auto* w = new KRVMECBuildCntWindow(doc, host);
    pump();
    return w;
  }
  void put(int col, int row, int land, int owner) {
    doc.hex(col, row).land = static_cast<std::uint8_t>(land);
    doc.hex(col, row).owner = static_cast<std::uint8_t>(owner);
  }
};

TEST_F(BuildCount, BuildingTerrainsTakeKindsInTableOrder) {
  KRVMECBuildCntWindow* w = open();
  // Capital, city, airport, missile base, bridge, then the factories 25, 26, 27, 28, 30, 33, 34, base 36, 37.
  const int lands[] = {Capital, City, Airport, MissileBase, Bridge, 25, 26, 27, 28, 30, 33, 34, Base, 37};
  const int kinds[] = {0, 1, 2, 3, 4, 5, 8, 9, 6, 7, 10, 11, 11, 11};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(w->kindOf(lands[i]), kinds[i]) << lands[i];
  EXPECT_EQ(w->kindOf(Plain), -1);
  EXPECT_EQ(w->kindOf(Road), -1);
}

TEST_F(BuildCount, RecountsTheMapByOwnerAndFollowsSingleChanges) {
  put(1, 1, Airport, 4);  // side 3
  put(2, 1, Airport, 0);  // unowned: row 8
  put(3, 1, City, 6);     // side 5, not taking part
  KRVMECBuildCntWindow* w = open();
  EXPECT_EQ(w->count(3, 2), 1);
  EXPECT_EQ(w->income(3, 2), 30);
  EXPECT_EQ(w->count(3, 12), 1);
  EXPECT_EQ(w->count(8, 2), 1);
  EXPECT_EQ(w->count(5, 1), 1);
  EXPECT_EQ(w->count(9, 2), 2);
  EXPECT_EQ(w->income(9, 12), 67);
  EXPECT_EQ(w->count(9, 12), 3);

  // Painting a city over side 3's airport: the airport goes, the city comes.
  SendMessageA(w->getHandle(), WM_ED_BUILDCNT_REMOVE, Airport, 4);
  SendMessageA(w->getHandle(), WM_ED_BUILDCNT_ADD, City, 4);
  SendMessageA(w->getHandle(), WM_ED_BUILDCNT_ADD, Plain, 4);  // not a building: nothing
  EXPECT_EQ(w->count(3, 2), 0);
  EXPECT_EQ(w->income(3, 2), 0);
  EXPECT_EQ(w->count(3, 1), 1);
  EXPECT_EQ(w->income(3, 12), 7);
  EXPECT_EQ(w->count(9, 12), 3);
  EXPECT_EQ(w->income(9, 12), 44);

  // A refresh counts afresh from the map, which still holds the airport.
  SendMessageA(w->getHandle(), WM_ED_CHILD_REFRESH, 0, 0);
  EXPECT_EQ(w->count(3, 2), 1);
  EXPECT_EQ(w->count(3, 1), 0);
}

TEST_F(BuildCount, NumbersAreGreyWhenZeroAndForSidesSittingOut) {
  put(3, 1, City, 6);  // side 5 owns one city but does not take part
  KRVMECBuildCntWindow* w = open();
  EXPECT_EQ(w->fieldColour(5, w->count(5, 1)), PALETTERGB(200, 200, 200));
  EXPECT_EQ(w->fieldColour(5, w->count(5, 0)), PALETTERGB(160, 160, 160));
  EXPECT_EQ(w->fieldColour(0, 0), PALETTERGB(200, 200, 200));
  EXPECT_EQ(w->fieldColour(8, 0), PALETTERGB(200, 200, 200));
  EXPECT_EQ(w->fieldColour(9, 1), PALETTERGB(255, 255, 255));
  // The fields sit where the picture's grid has them.
  EXPECT_EQ(KRVMECBuildCntWindow::countField(8, 3).left, 530);
  EXPECT_EQ(KRVMECBuildCntWindow::countField(9, 3).left, 590);
  EXPECT_EQ(KRVMECBuildCntWindow::countField(0, 3).top, 110);
  EXPECT_EQ(KRVMECBuildCntWindow::countField(0, 11).top, 236);
  EXPECT_EQ(KRVMECBuildCntWindow::countField(0, 12).top, 251);
  // The printed count of side 5's cities is in the sitting-out grey.
  ASSERT_NE(w->picture(), nullptr);
  HDC screen = GetDC(w->getHandle());
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ previous = SelectObject(dc, w->picture()->getHandle());
  const RECT f = KRVMECBuildCntWindow::countField(5, 1);
  bool grey = false, white = false;
  for (int y = f.top; y < f.bottom; ++y)
    for (int x = f.left; x < f.right; ++x) {
      const COLORREF c = GetPixel(dc, x, y) & 0xFFFFFF;
      grey = grey || c == RGB(200, 200, 200);
      white = white || c == RGB(255, 255, 255);
    }
  SelectObject(dc, previous);
  DeleteDC(dc);
  ReleaseDC(w->getHandle(), screen);
  EXPECT_TRUE(grey);
  EXPECT_FALSE(white);
}

TEST_F(BuildCount, EveryColumnHeadIsLabelledOrColoured) {
  KRVMECBuildCntWindow* w = open();
  ASSERT_NE(w->picture(), nullptr);
  HDC screen = GetDC(w->getHandle());
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ previous = SelectObject(dc, w->picture()->getHandle());
  // The two grey heads (buildings without an owner, and the total) carry dark text.
  for (int row : {8, 9}) {
    const RECT f = KRVMECBuildCntWindow::countField(row, 0);
    int ink = 0;
    for (int y = 3; y < 17; ++y)
      for (int x = f.left; x < f.right; ++x) {
        const COLORREF c = GetPixel(dc, x, y);
        ink += (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) < 3 * 100;
      }
    EXPECT_GE(ink, 20) << "column " << row;
  }
  SelectObject(dc, previous);
  DeleteDC(dc);
  ReleaseDC(w->getHandle(), screen);
}

TEST_F(BuildCount, RightClickAsksTheMainWindowToCloseIt) {
  KRVMECBuildCntWindow* w = open();
  SendMessageA(w->getHandle(), WM_RBUTTONDOWN, 0, 0);
  pump();
  ASSERT_EQ(host.main->of(WM_ED_MAIN_CLOSE_BUILDCNT).size(), 1u);
  EXPECT_EQ(host.main->of(WM_ED_MAIN_CLOSE_BUILDCNT)[0].wParam, 1u);
  EXPECT_NE(IsWindow(w->getHandle()), FALSE);
  writePng(w->getHandle(), "build_count_fixture.png");
}

}  // namespace
