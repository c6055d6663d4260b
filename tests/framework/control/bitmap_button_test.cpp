/*
 * Checks how bitmap buttons paint and how toggle buttons latch. The drawing tests call drawItem
 * directly on a memory DC and read single pixels back, so no window painting is involved. The
 * latch tests inject mouse input and pump messages, noting the latch state at the moment the
 * parent receives a command. Both fixtures run ControlTest::SetUp first, since it creates the
 * parent window that their buttons need.
 */
#include "framework/control/bitmap_button.h"
#include "framework/control/skin/skin_button.h"
#include "platform/ui/input.h"
#include "tests/framework/control/control_fixture.h"
#include "tests/framework/gdi/bmp_builder.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr std::uint32_t kRed = 0xC00000;
constexpr std::uint32_t kBlue = 0x0000C0;
constexpr COLORREF kBackground = RGB(0, 160, 0);

// A 20 x 10 picture, red with one blue pixel at (5, 5).
std::string markedPicture() {
  testbmp::Picture p{20, 10, std::vector<std::uint32_t>(200, kRed)};
  // Row 5 of a 20-pixel-wide picture plus column 5 is index 105. The marker lies on the diagonal,
  // so a single number can give its place in both directions.
  p.rgb[5 * 20 + 5] = kBlue;
  return testbmp::build(p, {});
}

class BitmapButtonDrawing : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    TempDir::writeFile(dir.file("b.bmp"), markedPicture());
    button = new qkCBitmapButton(parent, 10, BS_OWNERDRAW);
    ASSERT_TRUE(button->createInRect(10, 10, 40, 30));
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    // Made from the screen DC: a new memory DC holds a monochrome bitmap, and a bitmap compatible
    // with that would lose the colours compared here.
    bitmap = CreateCompatibleBitmap(screen, 40, 30);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bitmap);
  }
  void TearDown() override {
    // A bitmap cannot be deleted while it is selected into a DC, so the old object goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ControlTest::TearDown();
  }
  void draw(UINT state) {
    RECT all{0, 0, 40, 30};
    HBRUSH brush = CreateSolidBrush(kBackground);
    // Repainting the background each time keeps an edge drawn for one case from showing up in the
    // next.
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_BUTTON;
    item.itemState = state;
    item.hDC = dc;
    item.rcItem = all;
    button->drawItem(&item);
  }
  // The corner pixels an edge of that kind leaves on the background.
  std::pair<COLORREF, COLORREF> edgeCorners(UINT edge) {
    RECT all{0, 0, 40, 30};
    HBRUSH brush = CreateSolidBrush(kBackground);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    // The expected corners come from DrawEdge itself, so the test does not depend on the system
    // colours.
    DrawEdge(dc, &all, edge, BF_RECT);
    return {GetPixel(dc, 0, 0), GetPixel(dc, 39, 29)};
  }

  TempDir dir;
  qkCBitmapButton* button = nullptr;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
};

TEST_F(BitmapButtonDrawing, OneImageShowsEdgesAndTheShiftOfItsState) {
  button->setImage(dir.file("b.bmp").c_str());
  ASSERT_NE(button->m_pNormal, nullptr);
  auto raised = edgeCorners(EDGE_RAISED);
  auto sunken = edgeCorners(EDGE_SUNKEN);
  struct Case {
    const char* name;
    UINT state;
    BYTE latched;
    int markerAt;  // where the blue pixel lands
    int edge;      // 0 none, 1 raised, 2 sunken
  };
  // Pressed and latched look alike: the picture moves one pixel right and down, taking the marker
  // from (5, 5) to (6, 6), inside a sunken edge. Disabled keeps the picture at (5, 5) and draws no
  // edge.
  const Case cases[] = {
      {"idle", 0, 0, 5, 1},
      {"pressed", ODS_SELECTED, 0, 6, 2},
      {"latched", 0, 1, 6, 2},
      {"disabled", ODS_DISABLED, 0, 5, 0},
  };
  for (const Case& c : cases) {
    button->m_bLatched = c.latched;
    draw(c.state);
    EXPECT_EQ(GetPixel(dc, c.markerAt, c.markerAt), RGB(0, 0, 0xC0)) << c.name;
    std::pair<COLORREF, COLORREF> corners{GetPixel(dc, 0, 0), GetPixel(dc, 39, 29)};
    if (c.edge == 1) { EXPECT_EQ(corners, raised) << c.name; }
    if (c.edge == 2) { EXPECT_EQ(corners, sunken) << c.name; }
    // Without an edge the image still covers the top-left corner; the far corner stays untouched.
    if (c.edge == 0) { EXPECT_EQ(corners.second, kBackground) << c.name; }
  }
}

TEST_F(BitmapButtonDrawing, AnUnreadableImageIsReportedAndTheOldOneKept) {
  MessageBoxRecorder boxes;
  button->setImage(dir.file("b.bmp").c_str());
  qkCBitmap* before = button->m_pNormal;
  TempDir::writeFile(dir.file("bad.bmp"), "BM not a picture");
  button->setImage(dir.file("bad.bmp").c_str());
  button->setImages(dir.file("missing.bmp").c_str(), RECT{0, 0, 4, 4}, RECT{0, 0, 4, 4}, RECT{0, 0, 4, 4});
  EXPECT_EQ(button->m_pNormal, before);
  EXPECT_EQ(button->m_pPressed, nullptr);
  // One box for the bad file and one for the missing file, although setImages asks for three parts
  // of it.
  EXPECT_EQ(boxes.boxes().size(), 2u);
}

class ToggleLatch : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    toggle = new qkCSkinToggleButton(parent, 20, 10, 10, 40, 20);
    other = new qkCButton(parent, 21, 0);
    other->createInRect(100, 10, 40, 20);
    // Reading the latch inside the command callback shows its value during the click; a check
    // after the pump could not prove the order.
    parent->onAnyCommand = [this] { latchedAtClick.push_back(toggle->m_bLatched); };
    POINT origin{0, 0};
    // Injected mouse positions are screen coordinates, so the tests add their offsets to the
    // button's client origin.
    ClientToScreen(toggle->getHandle(), &origin);
    x = origin.x;
    y = origin.y;
  }
  void button(bool down, int dx, int dy) {
    platform::ui::injectMouseButton(platform::ui::MouseButton::Left, down, x + dx, y + dy);
    pump();
  }
  qkCSkinToggleButton* toggle = nullptr;
  qkCButton* other = nullptr;
  std::vector<BYTE> latchedAtClick;
  int x = 0, y = 0;
};

TEST_F(ToggleLatch, AReleaseInsideTheFocusedButtonLatchesBeforeTheClick) {
  button(true, 5, 5);
  button(false, 6, 6);
  EXPECT_EQ(toggle->m_bLatched, 1);
  ASSERT_EQ(latchedAtClick.size(), 1u);
  EXPECT_EQ(latchedAtClick[0], 1);
}

TEST_F(ToggleLatch, DraggingOffOrLosingTheFocusDoesNotLatch) {
  button(true, 5, 5);
  // 200 is well past the button's width of 40. The move is handled by the pump that follows the
  // release.
  platform::ui::injectMouseMove(x + 200, y + 5);
  button(false, 200, 5);
  EXPECT_EQ(toggle->m_bLatched, 0);
  EXPECT_TRUE(latchedAtClick.empty());

  button(true, 5, 5);
  // The release is at the same spot inside the button, so only the lost focus can keep it from
  // latching.
  SetFocus(other->getHandle());
  button(false, 5, 5);
  EXPECT_EQ(toggle->m_bLatched, 0);
}

TEST_F(ToggleLatch, ShowingAPlainSkinButtonDropsClicksMadeBeforeIt) {
  // Toggles keep no such rule of their own; the plain skinned button does.
  auto* plain = new qkCSkinButton(parent, 22, 10, 10, 40, 20);
  // Both buttons cover the same rectangle; with the toggle hidden too, it cannot take the clicks.
  ShowWindow(toggle->getHandle(), SW_HIDE);
  ShowWindow(plain->getHandle(), SW_HIDE);
  pump();
  // Injected without the button() helper, whose pump would dispatch the clicks before the window
  // is shown.
  platform::ui::injectMouseButton(platform::ui::MouseButton::Left, true, x + 5, y + 5);
  platform::ui::injectMouseButton(platform::ui::MouseButton::Left, false, x + 5, y + 5);
  ShowWindow(plain->getHandle(), SW_SHOW);
  MSG pending;
  // The range covers the left, right and middle button messages, and PM_NOREMOVE leaves the queue
  // as it was.
  EXPECT_FALSE(PeekMessageA(&pending, nullptr, WM_LBUTTONDOWN, WM_MBUTTONDBLCLK, PM_NOREMOVE));
  pump();
  EXPECT_TRUE(latchedAtClick.empty());
}

}  // namespace
