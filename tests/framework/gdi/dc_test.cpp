/*
 * Checks the drawing wrappers around GDI by painting on small bitmaps and reading the pixels back.
 * Canvas pairs a bitmap with a memory DC and moves the bitmap in and out of it, so one canvas can
 * be the source of a draw on another. Some tests also look at the DC's pen, font or text colour
 * after a call, since the wrappers must leave them as they were. The last tests cover painting a
 * window, font creation and handle ownership.
 */
#include "framework/gdi/dc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/gdi/bitmap.h"
#include "framework/gdi/font.h"
#include "framework/gdi/rect.h"
#include "platform/backend/window_surfaces.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "platform/gfx/surface.h"
#include "platform/ui/window_manager.h"

namespace {

using platform::gfx::rgbOf;

// A memory DC holding a w x h colour bitmap filled with one colour. A bitmap sits in one DC at a
// time, so bitmap() takes it out of the canvas's DC for use elsewhere, and drawing puts it back.
class Canvas {
 public:
  Canvas(int w, int h, COLORREF fill) : m_dc(nullptr) {
    HDC screen = GetDC(nullptr);
    m_bitmap.createCompatible(screen, w, h);
    ReleaseDC(nullptr, screen);
    m_previous = SelectObject(m_dc, m_bitmap.getHandle());
    m_dc.fillRect(0, 0, w - 1, h - 1, fill);
  }
  // Takes the bitmap out of the DC before the members are destroyed, DC first and bitmap second,
  // in reverse order of declaration.
  ~Canvas() { SelectObject(m_dc, m_previous); }
  // Selecting again is harmless when the bitmap is already in the DC, so callers need not know
  // whether bitmap() took it out.
  qkCDC& dc() {
    SelectObject(m_dc, m_bitmap.getHandle());
    return m_dc;
  }
  HBITMAP bitmap() {
    SelectObject(m_dc, m_previous);
    return m_bitmap.getHandle();
  }
  std::uint32_t at(int x, int y) { return rgbOf(GetPixel(dc(), x, y)); }
  // Rows of the picture as characters: '.' for the background colour, '#' for anything else.
  std::vector<std::string> rows(int w, int h, std::uint32_t background) {
    std::vector<std::string> out(h, std::string(w, '.'));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (at(x, y) != background) out[y][x] = '#';
    return out;
  }

 private:
  qkCBitmap m_bitmap;
  qkCMemoryDC m_dc;
  HGDIOBJ m_previous;
};

TEST(QkDC, InclusiveRectanglesAndLinesWithTheirEndPoint) {
  Canvas c(12, 12, RGB(255, 255, 255));
  // Both corners belong to the rectangle, so 0 to 9 frames 10 x 10 pixels, and fillRect with 11 on
  // both sides paints one column, rows 2 to 5.
  c.dc().frameRect(0, 0, 9, 9, RGB(0, 0, 0));
  c.dc().fillRect(11, 2, 11, 5, RGB(0, 0, 0));
  std::vector<std::string> expected = {
      "##########..", "#........#..", "#........#.#", "#........#.#", "#........#.#", "#........#.#",
      "#........#..", "#........#..", "#........#..", "##########..", "............", "............"};
  EXPECT_EQ(c.rows(12, 12, 0xFFFFFF), expected);

  Canvas line(8, 3, RGB(255, 255, 255));
  // Six pixels are expected for 0 to 5, because drawLine includes the end point that GDI's LineTo
  // leaves out.
  line.dc().drawLine(0, 0, 5, 0, RGB(255, 0, 0));
  EXPECT_EQ(line.rows(8, 3, 0xFFFFFF), (std::vector<std::string>{"######..", "........", "........"}));
  EXPECT_EQ(line.at(5, 0), 0xFF0000u);
  // A given pen is used and left to its owner.
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  line.dc().drawLine(0, 2, 2, 2, RGB(0, 0, 255), pen);
  EXPECT_EQ(line.at(2, 2), 0x0000FFu);
  EXPECT_EQ(GetCurrentObject(line.dc(), OBJ_PEN), GetStockObject(BLACK_PEN));
  // DeleteObject succeeds only while the pen still exists, which shows that drawLine did not
  // delete it.
  EXPECT_TRUE(DeleteObject(pen));
}

// Source 4 x 1: key-coloured, black, red, key-coloured, drawn over blue.
TEST(QkDC, TransparentDrawLeavesKeyPixelsInBothSequences) {
  // With a black key the source's black pixel is transparent too, so blue shows in its place; with
  // a green key it is drawn as black. Source pixel x lands on dest x + 1, leaving columns 0 and 5
  // to show that nothing spills over.
  struct Case {
    COLORREF key;
    COLORREF keyPixel;
    std::vector<std::uint32_t> expected;
  } cases[] = {
      {PALETTERGB(0, 0, 0), RGB(0, 0, 0), {0x0000FF, 0x0000FF, 0xFF0000, 0x0000FF}},
      {RGB(0, 255, 0), RGB(0, 255, 0), {0x0000FF, 0x000000, 0xFF0000, 0x0000FF}},
  };
  for (const Case& c : cases) {
    Canvas source(4, 1, c.keyPixel);
    source.dc().setPixel(1, 0, RGB(0, 0, 0));
    source.dc().setPixel(2, 0, RGB(255, 0, 0));
    Canvas dest(6, 1, RGB(0, 0, 255));
    // An unusual text colour makes it visible if the draw changes the DC's colour without
    // restoring it.
    SetTextColor(dest.dc(), RGB(1, 2, 3));
    EXPECT_NE(dest.dc().drawBitmapTransparent(1, 0, source.bitmap(), RECT{0, 0, 4, 1}, c.key), 0);
    std::vector<std::uint32_t> got;
    for (int x = 1; x < 5; ++x) got.push_back(dest.at(x, 0));
    EXPECT_EQ(got, c.expected) << std::hex << c.key;
    EXPECT_EQ(dest.at(0, 0), 0x0000FFu);
    EXPECT_EQ(dest.at(5, 0), 0x0000FFu);
    EXPECT_EQ(GetTextColor(dest.dc()), RGB(1, 2, 3));
  }
}

TEST(QkDC, CopyAndStretchOfABitmap) {
  Canvas source(2, 2, RGB(255, 0, 0));
  source.dc().setPixel(1, 1, RGB(0, 255, 0));
  Canvas dest(6, 6, RGB(255, 255, 255));
  EXPECT_TRUE(dest.dc().drawBitmap(0, 0, source.bitmap(), RECT{1, 1, 2, 2}));
  EXPECT_EQ(dest.at(0, 0), 0x00FF00u);
  EXPECT_EQ(dest.at(1, 0), 0xFFFFFFu);
  // Each source pixel covers 2 x 2 of the target. Dest (4, 4) maps to (4 - 2) / 2 = 1 on both
  // axes, the green pixel, while (4, 3) maps to (1, 0), red.
  EXPECT_TRUE(dest.dc().stretchBitmap(RECT{2, 2, 6, 6}, source.bitmap(), RECT{0, 0, 2, 2}));
  EXPECT_EQ(dest.at(3, 3), 0xFF0000u);
  EXPECT_EQ(dest.at(4, 4), 0x00FF00u);
  EXPECT_EQ(dest.at(5, 5), 0x00FF00u);
  EXPECT_EQ(dest.at(4, 3), 0xFF0000u);
}

TEST(QkDC, DrawTextIsTransparentAndRestoresTheContext) {
  Canvas c(40, 20, RGB(0, 0, 255));
  qkCFont font(-12, FW_BOLD, "ＭＳ ゴシック");
  ASSERT_NE(font.getHandle(), nullptr);
  SetTextColor(c.dc(), RGB(9, 9, 9));
  HGDIOBJ before = GetCurrentObject(c.dc(), OBJ_FONT);
  HFONT returned = c.dc().drawText(2, 2, "AB", RGB(255, 255, 0), font);
  EXPECT_EQ(returned, font.getHandle());
  EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_FONT), before);
  EXPECT_EQ(GetTextColor(c.dc()), RGB(9, 9, 9));
  EXPECT_EQ(GetBkMode(c.dc()), OPAQUE);
  int ink = 0, other = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      std::uint32_t v = c.at(x, y);
      ink += v == 0xFFFF00;
      other += v != 0xFFFF00 && v != 0x0000FF;
    }
  EXPECT_GT(ink, 10);
  EXPECT_EQ(other, 0);  // no background was painted
  // With no font given, the call has none to hand back and returns null.
  EXPECT_EQ(c.dc().drawText(0, 0, "A", RGB(0, 0, 0)), nullptr);
}

// A window whose WM_PAINT paints through a qkCPaintDC, as the program's paint handlers do.
RECT g_paintedArea{};
// The window procedure cannot reach the test's locals, so it reports through these globals.
int g_paints = 0;
bool g_hadContext = false;
LRESULT paintingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
  qkCPaintDC dc(window);
  ++g_paints;
  g_hadContext = dc.getHandle() != nullptr;
  g_paintedArea = dc.paintStruct().rcPaint;
  dc.fillRect(0, 0, 39, 29, RGB(0, 0, 255));
  return 0;
}

TEST(QkPaintDC, PaintsTheUpdateAreaAndValidatesIt) {
  platform::backend::installWindowSurfaces();  // windows paint into surfaces, as in a program
  WNDCLASSA c{};
  c.lpfnWndProc = &paintingProc;
  c.lpszClassName = "QkPaintDCTest";
  RegisterClassA(&c);
  HWND window = CreateWindowExA(0, "QkPaintDCTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // Flushes the first paint of the new window, so that the count reset below sees only the paint
  // caused by dirty.
  UpdateWindow(window);
  g_paints = 0;
  RECT dirty{10, 5, 20, 15};
  InvalidateRect(window, &dirty, FALSE);
  UpdateWindow(window);
  EXPECT_EQ(g_paints, 1);
  EXPECT_EQ(g_paintedArea.left, 10);
  EXPECT_EQ(g_paintedArea.top, 5);
  EXPECT_EQ(g_paintedArea.right, 20);
  EXPECT_EQ(g_paintedArea.bottom, 15);
  RECT left{};
  EXPECT_FALSE(GetUpdateRect(window, &left, FALSE));  // the destructor's EndPaint validated it
  EXPECT_TRUE(g_hadContext);
  DestroyWindow(window);
}

TEST(QkFont, CreateFillsTheFixedPitchShiftJisFont) {
  qkCFont font;
  font.create(14, FW_BOLD, "0123456789012345678901234567890123456789");
  LOGFONTA info;
  ASSERT_EQ(GetObjectA(font.getHandle(), sizeof info, &info), int(sizeof info));
  EXPECT_EQ(info.lfHeight, 14);
  EXPECT_EQ(info.lfWeight, FW_BOLD);
  EXPECT_EQ(info.lfCharSet, SHIFTJIS_CHARSET);
  EXPECT_EQ(info.lfOutPrecision, OUT_TT_PRECIS);
  EXPECT_EQ(info.lfPitchAndFamily, FF_MODERN | FIXED_PITCH);
  // The name has 40 characters and lfFaceName holds 32 with its terminator, so 31 remain.
  EXPECT_EQ(std::string(info.lfFaceName).size(), 31u);
  font.create(12, FW_NORMAL, nullptr);
  ASSERT_TRUE(GetObjectA(font.getHandle(), sizeof info, &info));
  EXPECT_STREQ(info.lfFaceName, "");
}

TEST(QkGdiHandle, ReleaseDeletesOnceAndRectShifts) {
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  {
    qkCGdiHandle handle(brush);
    EXPECT_EQ(GetObjectType(brush), DWORD(OBJ_BRUSH));
    handle.release();
    EXPECT_TRUE(handle.isEmpty());
    EXPECT_EQ(GetObjectType(brush), 0u);
    // A second release on the empty handle must do nothing, and the same holds for the destructor
    // at the block's end.
    handle.release();
  }
  qkCRect r(1, 2, 3, 4);
  r.offsetX(10);
  r.offsetY(-2);
  EXPECT_EQ(r.left, 11);
  EXPECT_EQ(r.right, 13);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.bottom, 2);
}

}  // namespace
