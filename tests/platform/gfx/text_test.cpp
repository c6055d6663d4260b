/*
 * Checks text measuring, layout and glyph shapes by drawing on a white canvas and looking for
 * pixels that are no longer white. The fixture owns the DC, its bitmap and the fonts the tests ask
 * for, and skips the tests when no font file is found. Measuring tests compare sizes with cell
 * arithmetic: a half-width character is half as wide as the font is high, a full-width one as wide
 * as it is high. The last tests also write PNG pictures, and one pins its picture with a hash.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/font_engine.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/image_files.h"
#include "platform/gfx/objects.h"

namespace {

using platform::gfx::rgbOf;

class TextCanvas : public ::testing::Test {
 protected:
  void SetUp() override {
    if (platform::gfx::fontFilePath().empty()) GTEST_SKIP() << "the IPA Gothic font package is not installed";
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    previous = SelectObject(dc, bitmap);
    clear();
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, when nothing has been created.
    if (!dc) return;
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    // Fonts go after the DC, since the last one chosen is still selected in it until then.
    for (HFONT f : fonts) DeleteObject(f);
  }
  HFONT font(int height, int weight) {
    HFONT f = CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, SHIFTJIS_CHARSET, OUT_TT_PRECIS, 0, 0,
                          FF_MODERN | FIXED_PITCH, "ＭＳ ゴシック");
    fonts.push_back(f);
    return f;
  }
  void clear() {
    RECT all{0, 0, kWidth, kHeight};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  // Bounding box of the non-white pixels.
  RECT ink() {
    // Starts inside out, so the first inked pixel sets all four sides. Right and bottom are
    // exclusive; a blank canvas returns left 360 and right -1.
    RECT box{kWidth, kHeight, -1, -1};
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (rgbOf(GetPixel(dc, x, y)) != 0xFFFFFF) {
          box.left = std::min<LONG>(box.left, x);
          box.top = std::min<LONG>(box.top, y);
          box.right = std::max<LONG>(box.right, x + 1);
          box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    return box;
  }

  static constexpr int kWidth = 360;
  static constexpr int kHeight = 200;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  std::vector<HFONT> fonts;
};

TEST_F(TextCanvas, CellsAreHalfTheHeightPerByte) {
  // Five half-width kana at height 14 take 5 * 7 = 35 pixels; two full-width and two half-width
  // characters at 12 take 24 + 12 = 36. Empty text still has the height of a line.
  struct Case {
    int height;
    const char* text;
    LONG width;
  } cases[] = {{16, "AB", 16}, {16, "日本", 32}, {-14, "ｷｬﾝｾﾙ", 35}, {12, "部隊A1", 36}, {10, "", 0}};
  for (const Case& c : cases) {
    SelectObject(dc, font(c.height, FW_NORMAL));
    SIZE size;
    ASSERT_TRUE(GetTextExtentPoint32A(dc, c.text, int(std::strlen(c.text)), &size));
    EXPECT_EQ(size.cx, c.width) << c.text;
    EXPECT_EQ(size.cy, std::abs(c.height));
  }
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  EXPECT_EQ(tm.tmAveCharWidth * 2, tm.tmMaxCharWidth);
}

TEST_F(TextCanvas, DrawTextPlacesAndBreaksLines) {
  SelectObject(dc, font(16, FW_NORMAL));
  RECT box{0, 0, 100, 40};
  // Four 8-pixel cells are 32 wide, so centring gives (100 - 32) / 2 = 34 to 66 across and (40 -
  // 16) / 2 = 12 to 28 down. The checks are inequalities because glyphs need not fill their cells.
  DrawTextA(dc, "ABCD", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  RECT got = ink();
  EXPECT_GE(got.left, 34);  // the 32-pixel cell starts at 34
  EXPECT_LE(got.right, 66);
  EXPECT_GE(got.top, 12);
  EXPECT_LE(got.bottom, 28);

  clear();
  RECT right{0, 0, 100, 20};
  DrawTextA(dc, "A", -1, &right, DT_RIGHT | DT_SINGLELINE);
  EXPECT_GE(ink().left, 92);

  // Word breaks at the space, and long Japanese runs break between characters.
  RECT calc{0, 0, 48, 0};
  EXPECT_EQ(DrawTextA(dc, "AB CDEF", -1, &calc, DT_WORDBREAK | DT_CALCRECT), 32);
  calc = RECT{0, 0, 48, 0};
  EXPECT_EQ(DrawTextA(dc, "あいうえおか", -1, &calc, DT_WORDBREAK | DT_CALCRECT), 32);
  EXPECT_EQ(calc.right, 48);
  // A prefix '&' takes no room; "&&" is one '&'.
  calc = RECT{0, 0, 200, 0};
  // What counts is "File & Go", nine cells of 8 pixels.
  DrawTextA(dc, "&File && Go", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(calc.right, 9 * 8);
  calc = RECT{0, 0, 200, 0};
  DrawTextA(dc, "&File", -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(calc.right, 5 * 8);
}

TEST_F(TextCanvas, OpaqueTextPaintsItsCellAndClipsToTheBox) {
  SelectObject(dc, font(12, FW_NORMAL));
  SetBkColor(dc, RGB(0, 0, 255));
  // A space has no ink of its own, so the box found is the background cell: 6 x 12 pixels from
  // (10,10).
  TextOutA(dc, 10, 10, " ", 1);
  EXPECT_EQ(ink().left, 10);
  EXPECT_EQ(ink().right, 16);
  EXPECT_EQ(ink().bottom, 22);
  clear();
  RECT box{0, 0, 20, 6};
  // The text would need 48 x 12 pixels; without DT_NOCLIP it is cut to the 20 x 6 box.
  DrawTextA(dc, "全角全角", -1, &box, DT_SINGLELINE);
  RECT got = ink();
  EXPECT_LE(got.right, 20);
  EXPECT_LE(got.bottom, 6);
}

TEST_F(TextCanvas, EndEllipsisCutsAtACharacterToFitTheBox) {
  SelectObject(dc, font(12, FW_NORMAL));
  // The ellipsis takes three 6-pixel dots, 18 in all. In a box of 40 that leaves 22, room for one
  // 12-pixel character, hence 30. Text that fits is not cut, and a box of 10 still gets the whole
  // ellipsis, wider than itself.
  struct Case {
    const char* text;
    LONG boxWidth, width;
  } cases[] = {{"AB", 40, 12}, {"全角全角全角", 40, 12 + 18}, {"A全角", 28, 6 + 18}, {"全角", 10, 18}};
  for (const Case& c : cases) {
    RECT calc{0, 0, c.boxWidth, 0};
    DrawTextA(dc, c.text, -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_EQ(calc.right, c.width) << c.text;
  }
}

// Small chart labels such as "18h" must not read as "16h": every two digits of a size differ in
// several pixels of their cell (bold strokes fill one more pixel of a narrow waist, as in 8 and 0).
TEST_F(TextCanvas, SmallDigitsStayApart) {
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  for (int height = 8; height <= 16; ++height)
    for (int weight : {FW_NORMAL, FW_BOLD}) {
      SelectObject(dc, font(height, weight));
      const int cellWidth = (height + 1) / 2;
      std::vector<std::string> cells(10);
      for (int d = 0; d < 10; ++d) {
        clear();
        char text[2] = {char('0' + d), 0};
        TextOutA(dc, 4, 4, text, 1);
        // The window starts two pixels left of the text and runs past its cell, so overhanging
        // strokes count too. Each digit becomes a string of equal length, which lets the loop
        // below compare them index by index.
        for (int y = 0; y < height + 8; ++y)
          for (int x = 0; x < cellWidth + 4; ++x) cells[d] += rgbOf(GetPixel(dc, x + 2, y)) != 0xFFFFFF ? '#' : '.';
      }
      for (int a = 0; a < 10; ++a)
        for (int b = a + 1; b < 10; ++b) {
          int differ = 0;
          for (std::size_t i = 0; i < cells[a].size(); ++i) differ += cells[a][i] != cells[b][i];
          EXPECT_GE(differ, weight == FW_BOLD ? 3 : 4) << "digits " << a << " and " << b << " at height " << height
                               << (weight == FW_BOLD ? " bold" : "");
        }
    }
  // The picture to look at: the chart's hour labels at the small sizes.
  clear();
  for (int height = 9; height <= 12; ++height) {
    SelectObject(dc, font(height, FW_NORMAL));
    const char* labels = "6h 12h 18h 24h 0123456789 O1l7";
    TextOutA(dc, 4, 4 + (height - 9) * 16, labels, int(std::strlen(labels)));
  }
  platform::gfx::Surface* surface = platform::gfx::surfaceOfDC(dc);
  ASSERT_NE(surface, nullptr);
  EXPECT_TRUE(platform::gfx::writePngFile(*surface, "small_digits.png"));
}

// The access key of a menu item such as "部隊番号の整列(&Q)", in the menus' font: the Q keeps a
// tail that sets it apart from O, and the line under it stays clear of the tail.
TEST_F(TextCanvas, AccessKeyQStaysAQ) {
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  SelectObject(dc, font(-12, FW_NORMAL));
  // Draws the text at the top left and returns 20 rows of 6 pixels, the width of one half-width
  // cell at this height.
  auto cell = [&](const char* text) {
    clear();
    RECT box{0, 0, 100, 20};
    DrawTextA(dc, text, -1, &box, DT_SINGLELINE | DT_TOP | DT_LEFT);
    std::vector<std::string> rows;
    for (int y = 0; y < 20; ++y) {
      std::string row;
      for (int x = 0; x < 6; ++x) row += rgbOf(GetPixel(dc, x, y)) != 0xFFFFFF ? '#' : '.';
      rows.push_back(row);
    }
    return rows;
  };
  const std::vector<std::string> q = cell("&Q"), o = cell("&O"), plainQ = cell("Q");
  int underline = -1;
  // The access key line is the lowest row inked across the full cell; -1 means none was found,
  // which the assertion below rejects before underline - 1 is used as an index.
  for (int y = 0; y < 20; ++y)
    if (q[y] == "######") underline = y;
  ASSERT_GT(underline, 1);
  std::string all;
  for (const std::string& row : q) all += row + "\n";
  EXPECT_EQ(q[underline - 1], "......") << "the line touches the letter:\n" << all;
  int lowestInk = -1;
  // Measured on the Q without a prefix, so that the access key line cannot pass for its tail.
  for (int y = 0; y < 20; ++y)
    if (plainQ[y].find('#') != std::string::npos) lowestInk = y;
  int lowestO = -1;
  // This O has the line under it, so full rows are left out and only the letter counts.
  for (int y = 0; y < 20; ++y)
    if (o[y].find('#') != std::string::npos && o[y] != "######") lowestO = y;
  EXPECT_GT(lowestInk, lowestO) << "the tail of Q does not show below its bowl:\n" << all;
}

// The game's six fonts with half- and full-width text, drawn once, looked at, and pinned (the
// 10-pixel line shows the hand-set small digits, the 12-pixel slash its full stroke).
TEST_F(TextCanvas, JapaneseSamplePictureIsStable) {
  RECT all{0, 0, kWidth, kHeight};
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &all, EDGE_RAISED, BF_RECT);
  SetBkMode(dc, TRANSPARENT);
  struct Line {
    int height;
    int weight;
    const char* text;
  } lines[] = {
      {16, FW_NORMAL, "16: 第1軍団 ｷｬﾝｾﾙ OK 歩兵"},
      {14, FW_NORMAL, "14: 補給線が切断されました(3)"},
      {14, FW_BOLD, "14太: 首都を占領しました!"},
      {12, FW_NORMAL, "12: 戦車大隊 HP 100/100 ﾀｰﾝ12"},
      {12, FW_BOLD, "12太: 同盟を結びますか?"},
      {10, FW_NORMAL, "10: メモリが足りません。ABCabc"},
  };
  int y = 8;
  for (const Line& l : lines) {
    SelectObject(dc, font(l.height, l.weight));
    SetTextColor(dc, RGB(0, 0, 0));
    TextOutA(dc, 8, y, l.text, int(std::strlen(l.text)));
    y += l.height + 8;
  }
  platform::gfx::Surface* surface = platform::gfx::surfaceOfDC(dc);
  ASSERT_NE(surface, nullptr);
  // Written before the hash is checked, so that the picture is there to look at when the
  // comparison fails.
  ASSERT_TRUE(platform::gfx::writePngFile(*surface, "japanese_text.png"));
  std::uint64_t hash = 1469598103934665603ull;
  for (int py = 0; py < surface->height(); ++py)
    for (int px = 0; px < surface->width(); ++px) {
      // Pixels are mixed in row by row, and the multiplication makes their order matter. An
      // intended change to glyphs, spacing, system colours or edges therefore needs a new pinned
      // value.
      hash ^= surface->getRgb(px, py);
      hash *= 1099511628211ull;
    }
  EXPECT_EQ(hash, 0x9d6a2fc5c5cc7b13ull) << "picture hash " << std::hex << hash;
}

}  // namespace
