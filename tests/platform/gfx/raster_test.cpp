/*
 * Checks the GDI drawing calls by painting tiny bitmaps in memory DCs and reading single pixels
 * back. A typical test fills a canvas with a known colour, runs the call under test and compares
 * pixels as 0xRRGGBB numbers, so expected values follow from plain bit arithmetic. The last tests
 * cover clipping, saved DC state and the refusal of stale, selected or stock handles. Selected
 * objects are put back before they are deleted, because deletion of a selected bitmap is refused.
 */
#include <gtest/gtest.h>

#include "platform/gfx/gdi.h"
#include "platform/gfx/surface.h"

namespace {

using platform::gfx::rgbOf;

// A memory DC holding its own bitmap; the bitmap is freed with it.
struct MemoryCanvas {
  MemoryCanvas(int w, int h, int bits = 32) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateBitmap(w, h, 1, UINT(bits), nullptr);
    // Keeps the DC's initial bitmap so that the destructor can select it again, which releases
    // ours for deletion.
    previous = SelectObject(dc, bitmap);
  }
  ~MemoryCanvas() {
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  void fill(COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    // Larger than the bitmaps used here, so the bitmap's edges and the clip region decide what is
    // really painted; the clipping test relies on this.
    RECT r{0, 0, 10000, 10000};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  std::uint32_t at(int x, int y) { return rgbOf(GetPixel(dc, x, y)); }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ previous;
};

TEST(BitBlt, RasterOperationsOnOnePixel) {
  const COLORREF src = RGB(0xF0, 0x0F, 0x33), dst = RGB(0xCC, 0xAA, 0x55), pat = RGB(0x12, 0x34, 0x56);
  std::uint32_t s = rgbOf(src), d = rgbOf(dst), p = rgbOf(pat);
  // The mask drops the top eight bits that ~ sets, as a pixel has only 24. For SRCERASE, s =
  // 0xF00F33 and ~d = 0x3355AA give 0x300522.
  struct Case {
    DWORD rop;
    std::uint32_t expected;
  } cases[] = {
      {SRCCOPY, s},   {SRCPAINT, s | d}, {SRCAND, s & d},       {SRCINVERT, s ^ d},
      {SRCERASE, s & ~d & 0xFFFFFF},      {NOTSRCCOPY, ~s & 0xFFFFFF}, {NOTSRCERASE, ~(s | d) & 0xFFFFFF},
      {MERGECOPY, p & s}, {MERGEPAINT, (~s | d) & 0xFFFFFF}, {PATCOPY, p}, {PATINVERT, p ^ d},
      {DSTINVERT, ~d & 0xFFFFFF}, {BLACKNESS, 0}, {WHITENESS, 0xFFFFFF},
      {0x00E20746, (s & p) | (d & ~s & 0xFFFFFF)},  // DSPDxax: source selects pattern or destination
  };
  MemoryCanvas source(1, 1), dest(1, 1);
  source.fill(src);
  HBRUSH brush = CreateSolidBrush(pat);
  // The pattern operand comes from the brush selected in the destination DC, not the source DC.
  HGDIOBJ oldBrush = SelectObject(dest.dc, brush);
  for (const Case& c : cases) {
    // Each operation overwrites the pixel that many of them also read, so it is reset for every
    // case.
    dest.fill(dst);
    ASSERT_TRUE(BitBlt(dest.dc, 0, 0, 1, 1, source.dc, 0, 0, c.rop));
    EXPECT_EQ(dest.at(0, 0), c.expected) << std::hex << c.rop;
  }
  SelectObject(dest.dc, oldBrush);
  DeleteObject(brush);
}

TEST(BitBlt, ColourToMonoAndMonoToColour) {
  // Colour to mono: the source DC's background colour becomes white (1), the rest black (0).
  MemoryCanvas colour(3, 1), mono(3, 1, 1);
  colour.fill(RGB(10, 20, 30));
  SetPixel(colour.dc, 1, 0, RGB(0, 255, 0));
  SetBkColor(colour.dc, RGB(0, 255, 0));
  BitBlt(mono.dc, 0, 0, 3, 1, colour.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(mono.at(0, 0), 0x000000u);
  EXPECT_EQ(mono.at(1, 0), 0xFFFFFFu);
  EXPECT_EQ(mono.at(2, 0), 0x000000u);
  // Mono to colour: white becomes the destination's background colour, black its text colour.
  MemoryCanvas target(3, 1);
  SetBkColor(target.dc, RGB(1, 2, 3));
  SetTextColor(target.dc, RGB(200, 100, 50));
  BitBlt(target.dc, 0, 0, 3, 1, mono.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(target.at(0, 0), rgbOf(RGB(200, 100, 50)));
  EXPECT_EQ(target.at(1, 0), rgbOf(RGB(1, 2, 3)));
  // A fresh memory DC holds a 1 x 1 mono bitmap, so bitmaps compatible with it are mono.
  HDC fresh = CreateCompatibleDC(nullptr);
  HBITMAP monoBitmap = CreateCompatibleBitmap(fresh, 4, 4);
  BITMAP info;
  GetObjectA(monoBitmap, sizeof info, &info);
  EXPECT_EQ(info.bmBitsPixel, 1);
  DeleteObject(monoBitmap);
  DeleteDC(fresh);
}

TEST(StretchBlt, NearestPixelDoublesAndMirrors) {
  MemoryCanvas source(2, 1), dest(4, 2);
  SetPixel(source.dc, 0, 0, RGB(255, 0, 0));
  SetPixel(source.dc, 1, 0, RGB(0, 0, 255));
  // Each source pixel becomes a 2 x 2 block: columns 0 and 1 are red, 2 and 3 blue.
  StretchBlt(dest.dc, 0, 0, 4, 2, source.dc, 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(dest.at(1, 1), 0xFF0000u);
  EXPECT_EQ(dest.at(2, 0), 0x0000FFu);
  // A negative width runs leftwards from x = 3 to x = 0, so the red source pixel 0 lands at the
  // right end.
  StretchBlt(dest.dc, 3, 0, -4, 1, source.dc, 0, 0, 2, 1, SRCCOPY);  // mirrored
  EXPECT_EQ(dest.at(0, 0), 0x0000FFu);
  EXPECT_EQ(dest.at(3, 0), 0xFF0000u);
}

TEST(Shapes, RectanglesLinesAndEdges) {
  MemoryCanvas c(8, 8);
  c.fill(RGB(255, 255, 255));
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HGDIOBJ oldPen = SelectObject(c.dc, pen);
  MoveToEx(c.dc, 0, 0, nullptr);
  LineTo(c.dc, 3, 3);  // the end pixel is left out
  EXPECT_EQ(c.at(2, 2), 0xFF0000u);
  EXPECT_EQ(c.at(3, 3), 0xFFFFFFu);
  // Rectangle: pen outline on the edges, brush inside, right and bottom excluded.
  HGDIOBJ oldBrush = SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
  Rectangle(c.dc, 4, 4, 8, 8);
  EXPECT_EQ(c.at(4, 4), 0xFF0000u);
  EXPECT_EQ(c.at(7, 7), 0xFF0000u);
  EXPECT_EQ(c.at(5, 5), 0x000000u);
  SelectObject(c.dc, oldBrush);
  SelectObject(c.dc, oldPen);
  DeleteObject(pen);

  MemoryCanvas e(4, 4);
  RECT r{0, 0, 4, 4};
  // A raised edge is two rings, each one pixel wide and lighter at the top left than at the bottom
  // right. BF_ADJUST shrinks the rectangle by both rings, so 0..4 becomes the empty 2..2.
  DrawEdge(e.dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
  EXPECT_EQ(e.at(0, 0), rgbOf(GetSysColor(COLOR_3DLIGHT)));
  EXPECT_EQ(e.at(3, 3), rgbOf(GetSysColor(COLOR_3DDKSHADOW)));
  EXPECT_EQ(e.at(1, 1), rgbOf(GetSysColor(COLOR_3DHIGHLIGHT)));
  EXPECT_EQ(e.at(2, 2), rgbOf(GetSysColor(COLOR_3DSHADOW)));
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.right, 2);
}

TEST(Clipping, RegionsAndSavedStates) {
  MemoryCanvas c(6, 1);
  c.fill(RGB(0, 0, 0));
  // Saved before the text colour and clip change, so that one RestoreDC undoes both.
  int saved = SaveDC(c.dc);
  SetTextColor(c.dc, RGB(1, 1, 1));
  HRGN region = CreateRectRgn(1, 0, 3, 1);
  SelectClipRgn(c.dc, region);
  // The region covers columns 1 and 2; taking out column 2 leaves only column 1 paintable.
  ExcludeClipRect(c.dc, 2, 0, 3, 1);
  c.fill(RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(c.dc, 0, 0), CLR_INVALID);  // outside the clip
  EXPECT_TRUE(RestoreDC(c.dc, saved));
  EXPECT_EQ(GetTextColor(c.dc), RGB(0, 0, 0));
  std::vector<std::uint32_t> row;
  // Read only after the restore, because GetPixel gives CLR_INVALID outside the clip.
  for (int x = 0; x < 6; ++x) row.push_back(c.at(x, 0));
  EXPECT_EQ(row, (std::vector<std::uint32_t>{0, 0xFFFFFF, 0, 0, 0, 0}));
  DeleteObject(region);
}

TEST(Objects, StaleSelectedAndStockHandlesAreRefused) {
  MemoryCanvas c(2, 2);
  // The refused deletion leaves the bitmap usable, and the canvas still frees it at the end.
  EXPECT_FALSE(DeleteObject(c.bitmap));  // still selected
  HDC other = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(other, c.bitmap), nullptr);  // a bitmap lives in one DC at a time
  DeleteDC(other);
  EXPECT_FALSE(DeleteObject(GetStockObject(WHITE_BRUSH)));
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_FALSE(DeleteObject(brush));
  RECT r{0, 0, 1, 1};
  EXPECT_EQ(FillRect(c.dc, &r, brush), 0);
  EXPECT_EQ(GetPixel(reinterpret_cast<HDC>(brush), 0, 0), CLR_INVALID);
}

}  // namespace
