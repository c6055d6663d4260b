// The generated window pictures carry what the windows rely on: captions beside the values the
// windows write, dark faces under their white text, and a picture for every weapon.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <latch>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "framework/gdi/bitmap.h"
#include "tests/windows/window_fixture.h"
#include "windows/common/window_context.h"

namespace {

using WindowPictures = WindowTest;

struct Area {
  const char* picture;
  int x, y, w, h;
  const char* what;
};

// Pixels of the area that differ from its commonest colour: the ink of a caption.
int inkPixels(HDC dc, const Area& a) {
  std::map<COLORREF, int> counts;
  for (int y = a.y; y < a.y + a.h; ++y)
    for (int x = a.x; x < a.x + a.w; ++x) ++counts[GetPixel(dc, x, y)];
  int most = 0;
  for (const auto& [colour, n] : counts) most = std::max(most, n);
  return a.w * a.h - most;
}

int luminance(COLORREF c) { return (GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c)) / 10; }

TEST_F(WindowPictures, BackgroundsNameTheirValues) {
  const Area areas[] = {
      {"info_heiki.bmp", 12, 16, 60, 14, "weapon name caption"},
      {"info_heiki.bmp", 12, 255, 92, 14, "search range caption"},
      {"info_heiki.bmp", 16, 513, 192, 14, "armament table header"},
      {"info_heiki.bmp", 456, 395, 64, 14, "strength caption"},
      {"info_butai.bmp", 452, 45, 50, 14, "troop name caption"},
      {"change_bg.bmp", 16, 431, 192, 14, "armament table header"},
      {"change_btn.bmp", 8, 33, 96, 14, "pack panel slot caption"},
      {"change_btn.bmp", 8, 192 + 131, 64, 14, "chosen pack panel strength caption"},
      {"list_land.bmp", 94, 3, 48, 14, "terrain list column title"},
      {"list_move.bmp", 2, 99, 60, 14, "move type row name"},
      {"list_avoid.bmp", 2, 99, 60, 14, "move type row name"},
      {"edit_bg.bmp", 8, 18, 100, 14, "production type name caption"},
      {"slot_type.bmp", 412, 13, 56, 14, "production type list total title"},
      {"slot_rule.bmp", 16, 13, 72, 14, "rule list name title"},
      {"slot_rule.bmp", 104, 13, 60, 14, "rule list date title"},
      {"edit_bg.bmp", 400, 37, 42, 14, "summary count caption"},
      {"edit_bg.bmp", 498, 50, 52, 12, "summary high air title"},
      {"panel_fig3.bmp", 6, 243, 40, 14, "forecast shots caption"},
      {"panel_fig3.bmp", 92, 261, 40, 12, "forecast base attack title"},
      {"panel_fig3.bmp", 484, 295, 40, 12, "forecast terrain defence title"},
      {"panel_fig1.bmp", 306, 311, 40, 14, "weapon choice defence caption"},
      {"panel_fig1.bmp", 36, 95, 60, 14, "weapon choice slot column title"},
      {"panel_fig2.bmp", 552, 95, 20, 14, "battle result ammunition column title"},
      {"panel_fig2.bmp", 482, 51, 30, 14, "battle result rank caption"},
  };
  for (const Area& a : areas) {
    qkCBitmap picture;
    picture.loadFile(folder->file(std::string("bmp/") + a.picture).c_str());
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, picture.getHandle());
    EXPECT_GT(inkPixels(dc, a), 20) << a.picture << ": " << a.what;
    if (std::string(a.picture) == "change_btn.bmp") {  // white values need a dark panel, chosen or not
      for (int chosen = 0; chosen < 2; ++chosen) {
        EXPECT_LT(luminance(GetPixel(dc, 200, 192 * chosen + 100)), 100) << "pack panel " << chosen;
      }
    }
    SelectObject(dc, old);
    DeleteDC(dc);
  }
}

// The detail windows draw badges over their pictures: no caption lies where a badge goes.
TEST_F(WindowPictures, BadgesCoverNoCaption) {
  const Area badges[] = {
      {"info_heiki.bmp", 96, 228, 336, 18, "carry class badges"},
      {"info_butai.bmp", 96, 228, 336, 18, "carry class badges"},
  };
  for (const Area& a : badges) {
    qkCBitmap picture;
    picture.loadFile(folder->file(std::string("bmp/") + a.picture).c_str());
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, picture.getHandle());
    EXPECT_EQ(inkPixels(dc, a), 0) << a.picture << ": " << a.what;
    SelectObject(dc, old);
    DeleteDC(dc);
  }
}

// The armament table's group titles (攻撃力 over x 244..384, 射程 over x 390..510) stand apart
// from their one-letter column titles: in the band above the rows, two runs of inked rows with
// clear rows between them.
TEST_F(WindowPictures, ArmamentGroupTitlesStandApartFromTheirColumnTitles) {
  struct Header {
    const char* picture;
    int rowsTop;
  };
  const Header headers[] = {{"info_heiki.bmp", 530}, {"info_butai.bmp", 530}, {"change_bg.bmp", 448}};
  for (const Header& h : headers)
    for (auto [from, to] : {std::pair{244, 384}, std::pair{390, 510}}) {
      qkCBitmap picture;
      picture.loadFile(folder->file(std::string("bmp/") + h.picture).c_str());
      HDC dc = CreateCompatibleDC(nullptr);
      HGDIOBJ old = SelectObject(dc, picture.getHandle());
      int runs = 0, clearBetween = 0, clear = 0;
      bool inked = false;
      for (int y = h.rowsTop - 28; y < h.rowsTop; ++y) {
        const bool ink = inkPixels(dc, Area{h.picture, from, y, to - from, 1, ""}) > 0;
        if (ink && !inked) {
          if (++runs == 2) clearBetween = clear;
          clear = 0;
        }
        if (!ink) ++clear;
        inked = ink;
      }
      EXPECT_EQ(runs, 2) << h.picture << " x " << from;
      EXPECT_GE(clearBetween, 2) << h.picture << " x " << from;
      SelectObject(dc, old);
      DeleteDC(dc);
    }
}

// A picture of the program folder held in a memory DC while it is read.
class HeldPicture {
 public:
  explicit HeldPicture(const std::string& path) {
    m_picture.loadFile(path.c_str());
    m_dc = CreateCompatibleDC(nullptr);
    m_old = SelectObject(m_dc, m_picture.getHandle());
  }
  ~HeldPicture() {
    SelectObject(m_dc, m_old);
    DeleteDC(m_dc);
  }
  HeldPicture(const HeldPicture&) = delete;
  HeldPicture& operator=(const HeldPicture&) = delete;
  HDC dc() const { return m_dc; }
  SIZE size() const { return m_picture.getSize(); }

 private:
  qkCBitmap m_picture;
  HDC m_dc;
  HGDIOBJ m_old;
};

// The column tables' left column names every row the windows fill: the eighteen move types of the
// movement and avoidance tables, the twelve carrier rows of the transport table.
TEST_F(WindowPictures, EveryRowOfTheColumnTablesIsNamed) {
  const std::pair<const char*, int> tables[] = {{"list_move.bmp", 18}, {"list_avoid.bmp", 18}, {"list_carry.bmp", 12}};
  for (const auto& [name, rows] : tables) {
    HeldPicture picture(folder->file(std::string("bmp/") + name));
    for (int r = 0; r < rows; ++r)
      EXPECT_GT(inkPixels(picture.dc(), Area{name, 2, 99 + 20 * r + 1, 60, 13, ""}), 20) << name << " row " << r;
  }
}

COLORREF commonestColour(HDC dc, int x, int y, int w, int h) {
  std::map<COLORREF, int> counts;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) ++counts[GetPixel(dc, i, j)];
  return std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })->first;
}

int colourDistance(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) + std::abs(GetBValue(a) - GetBValue(b));
}

// The lists blit a strip of the edit sheet behind the selected slot or row, and the background
// under any other: the strip is on the sheet, plainly apart from both kinds of row (the rows
// alternate) and dark under the white text.
TEST_F(WindowPictures, SelectionStripsStandOutFromTheRowsTheyMark) {
  struct Strip {
    int x, y, w, h;
    const char* background;
    int rowX, rowY;
    const char* what;
  };
  const Strip strips[] = {
      {0, 320, 232, 20, "slot_rule.bmp", 8, 36, "rule list"},
      {0, 280, 464, 20, "slot_type.bmp", 8, 36, "production-type list"},
      {0, 144, 318, 18, "edit_bg.bmp", 8, 128, "production-type editor, left list"},
      {0, 162, 392, 18, "edit_bg.bmp", 364, 128, "production-type editor, right list"},
  };
  HeldPicture sheet(folder->file("bmp/edit_btn.bmp"));
  for (const Strip& s : strips) {
    ASSERT_GE(sheet.size().cx, s.x + s.w) << s.what;
    ASSERT_GE(sheet.size().cy, s.y + s.h) << s.what;
    const COLORREF strip = commonestColour(sheet.dc(), s.x, s.y, s.w, s.h);
    EXPECT_LT(luminance(strip), 100) << s.what;
    HeldPicture background(folder->file(std::string("bmp/") + s.background));
    for (int row = 0; row < 2; ++row) {
      const COLORREF plain = commonestColour(background.dc(), s.rowX, s.rowY + s.h * row, s.w, s.h);
      EXPECT_GE(colourDistance(strip, plain), 90) << s.what << ", row " << row;
    }
  }
}

// The rank badge of every rank, the lowest too, reads as a badge: a marked plate of most of its
// 16 x 16 cell, each rank its own.
TEST_F(WindowPictures, EveryRankHasABadge) {
  HeldPicture sheet(folder->file("bmp/panel_btn.bmp"));
  std::vector<std::vector<COLORREF>> badges;
  for (int rank = 0; rank < 6; ++rank) {
    const int x0 = 16 * (34 - rank), y0 = 16;
    const COLORREF around = GetPixel(sheet.dc(), 16 * 28, 8);  // the sheet's own background
    int left = 16, right = -1, top = 16, bottom = -1;
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const COLORREF c = GetPixel(sheet.dc(), x0 + x, y0 + y);
        pixels.push_back(c);
        if (c != around) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    EXPECT_GE(right - left + 1, 12) << "rank " << rank;
    EXPECT_GE(bottom - top + 1, 12) << "rank " << rank;
    EXPECT_GT(inkPixels(sheet.dc(), Area{"", x0 + 2, y0 + 2, 12, 12, ""}), 12) << "rank " << rank << " has no mark";
    for (std::size_t other = 0; other < badges.size(); ++other) EXPECT_NE(badges[other], pixels) << "ranks " << other << " and " << rank;
    badges.push_back(pixels);
  }
}

// The rank progress bar is the filled row (from y 32) cut at the progress and the empty row (from
// y 44) after it: the two read apart, the filled one the brighter.
TEST_F(WindowPictures, RankProgressBarsFilledAndEmptyRowsDiffer) {
  HeldPicture sheet(folder->file("bmp/panel_btn.bmp"));
  const COLORREF filled = commonestColour(sheet.dc(), 352, 32, 100, 12), empty = commonestColour(sheet.dc(), 352, 44, 100, 12);
  EXPECT_GE(colourDistance(filled, empty), 90);
  EXPECT_GT(luminance(filled), luminance(empty) + 30);
}

// The detail windows title their value columns (高空 ...) between the carry badges (drawn at
// y 228) and the first row of values (text from y 256): the titles touch neither.
TEST_F(WindowPictures, LayerTitlesStandClearOfTheCarryBadgesAndTheValues) {
  HeldPicture sheet(folder->file("bmp/panel_btn.bmp"));
  for (const char* name : {"info_heiki.bmp", "info_butai.bmp"}) {
    HeldPicture detail(folder->file(std::string("bmp/") + name));
    const COLORREF band = GetPixel(detail.dc(), 98, 240);  // under the badges, clear of any title
    int badgeBottom = -1;                                   // the last row of a badge's face
    for (int i = 0; i < 8; ++i)
      for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 48; ++x)
          if (GetPixel(sheet.dc(), 252 + 48 * i + x, 244 + y) != band) badgeBottom = std::max(badgeBottom, 228 + y);
    int first = -1, last = -1;
    for (int y = 228; y < 256; ++y)
      if (inkPixels(detail.dc(), Area{name, 96, y, 328, 1, ""}) > 0) {
        if (first < 0) first = y;
        last = y;
      }
    ASSERT_GE(first, 0) << name << ": no layer titles";
    EXPECT_GE(first, badgeBottom + 3) << name << ": the titles touch the badges";
    EXPECT_LE(last, 254) << name << ": the titles touch the values";
  }
}

// Every control of the environment dialog stands inside its group: no group's frame runs through
// one (the rectangles where the dialog places them).
TEST_F(WindowPictures, EnvironmentGroupFramesRunThroughNoControl) {
  struct Control {
    int x, y, w, h;
  };
  const Control controls[] = {
      {52, 49, 59, 14},   {124, 49, 73, 14},  {24, 67, 109, 14},  {24, 85, 146, 14},  {24, 103, 145, 14}, {124, 119, 29, 14},
      {172, 119, 27, 14}, {24, 137, 174, 14}, {124, 153, 29, 14}, {172, 153, 27, 14}, {24, 171, 109, 14}, {24, 189, 167, 14},
      {24, 242, 138, 14}, {24, 260, 138, 14}, {14, 294, 163, 14}, {52, 327, 92, 14},  {52, 345, 74, 14},  {52, 381, 100, 14},
      {52, 399, 97, 14},  {14, 420, 184, 14}, {32, 438, 52, 14},  {92, 438, 52, 14},  {152, 438, 52, 14}, {14, 460, 154, 14},
      {232, 31, 125, 14}, {232, 49, 125, 14}, {232, 67, 125, 14}, {248, 84, 48, 14},  {308, 84, 53, 14},  {368, 84, 54, 14},
      {232, 103, 166, 14}, {312, 122, 72, 20}, {288, 168, 138, 14}, {288, 186, 138, 14}, {248, 240, 40, 14}, {312, 240, 40, 14},
      {248, 280, 53, 14}, {312, 280, 52, 14}, {376, 280, 62, 14}, {222, 302, 128, 14}, {232, 355, 90, 14}, {232, 375, 110, 14},
      {232, 395, 196, 14}, {248, 434, 33, 14}, {286, 434, 34, 14}, {324, 434, 34, 14}, {362, 434, 34, 14}, {400, 434, 35, 14},
  };
  HeldPicture picture(folder->file("bmp/env.bmp"));
  const COLORREF frame = GetPixel(picture.dc(), 0, 0);  // the outer frame is drawn like the groups'
  for (const Control& c : controls) {
    int crossed = 0;
    for (int y = c.y; y < c.y + c.h; ++y)
      for (int x = c.x; x < c.x + c.w; ++x) crossed += GetPixel(picture.dc(), x, y) == frame;
    EXPECT_EQ(crossed, 0) << "control at " << c.x << ", " << c.y;
  }
}

// The maps, the panel and the terrain windows draw these sheets with pure black as the key
// colour, so a black pixel shows whatever was drawn there before.
bool isKey(HDC dc, int x, int y) { return GetPixel(dc, x, y) == RGB(0, 0, 0); }

// Terrain and building tiles are wholly opaque inside their hex: the pointed-top hex of the tile's
// box, whose sloping edges run from the middle of the top (and bottom) edge to a quarter of the way
// down (and up) the sides. The corners outside it may be key by design; one pixel of margin is
// left along the sloping edges.
TEST_F(WindowPictures, TerrainTilesHoldNoKeyColourInsideTheirHex) {
  struct Sheet {
    const char* stem;
    int size, tiles, rows;
  };
  const Sheet sheets[] = {{"land16_base", 16, 16, 2}, {"land32_base", 32, 16, 2},
                          {"land16_build", 16, 16, 18}, {"land32_build", 32, 16, 18}};
  for (const Sheet& sheet : sheets)
    for (const char* form : {"", "n", "_d", "_dn"}) {  // day, night, darkened, darkened night
      const std::string name = std::string(sheet.stem) + form + ".bmp";
      HeldPicture picture(folder->file("bmp/" + name));
      const int s = sheet.size;
      ASSERT_GE(picture.size().cx, s * sheet.tiles) << name;
      ASSERT_GE(picture.size().cy, s * sheet.rows) << name;
      for (int row = 0; row < sheet.rows; ++row)
        for (int tile = 0; tile < sheet.tiles; ++tile) {
          int keyed = 0;
          for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x) {
              // In doubled coordinates: the pixel's centre, and its distance from the middle column.
              const int cy = 2 * y + 1, dx = std::abs(2 * x + 1 - s);
              const bool inside = 2 * cy >= dx + 4 && 2 * (2 * s - cy) >= dx + 4;
              if (inside && isKey(picture.dc(), s * tile + x, s * row + y)) ++keyed;
            }
          EXPECT_EQ(keyed, 0) << name << ": tile " << tile << ", row " << row;
        }
    }
}

// On the sheets of icons, marks and unit pictures the key colour is the ground around a drawing,
// reached from the cell's edge through key pixels, or the ground inside a frame or a ring. A small
// patch of key shut in by the drawing (under a quarter of the cell) is a hole through it.
TEST_F(WindowPictures, IconSheetsHaveNoKeyColouredHoles) {
  struct Sheet {
    const char* name;
    int w, h;  // the cell
  };
  const Sheet sheets[] = {{"bmp/unit16.bmp", 16, 16},    {"bmp/unit16_e.bmp", 16, 16},   {"bmp/unit32.bmp", 32, 32},
                          {"bmp/category.bmp", 16, 16},  {"bmp/minkan32.bmp", 32, 32},   {"bmp/exnum_c.bmp", 16, 16},
                          {"bmp/seisan.bmp", 12, 12},    {"bmp/actionmark.bmp", 10, 10}, {"bmp/effect_32.bmp", 32, 32},
                          {"bmp/bridge32.bmp", 32, 32},  {"bmp/markhex_32.bmp", 32, 32}, {"munit/unit01_1.bmp", 32, 32},
                          {"munit/unit01_8.bmp", 32, 32}};
  for (const Sheet& sheet : sheets) {
    HeldPicture picture(folder->file(sheet.name));
    const SIZE size = picture.size();
    ASSERT_GT(size.cx, 0) << sheet.name;
    for (int top = 0; top + sheet.h <= size.cy; top += sheet.h)
      for (int left = 0; left + sheet.w <= size.cx; left += sheet.w) {
        std::vector<char> key(sheet.w * sheet.h), reached(sheet.w * sheet.h);
        std::vector<std::pair<int, int>> open;
        for (int y = 0; y < sheet.h; ++y)
          for (int x = 0; x < sheet.w; ++x) {
            key[y * sheet.w + x] = isKey(picture.dc(), left + x, top + y);
            if (key[y * sheet.w + x] && (x == 0 || y == 0 || x == sheet.w - 1 || y == sheet.h - 1)) {
              reached[y * sheet.w + x] = 1;
              open.emplace_back(x, y);
            }
          }
        // Marks every key pixel joined to the open ones; answers how many it marked.
        auto spread = [&]() {
          int count = static_cast<int>(open.size());
          while (!open.empty()) {
            const auto [x, y] = open.back();
            open.pop_back();
            for (auto [nx, ny] : {std::pair{x - 1, y}, std::pair{x + 1, y}, std::pair{x, y - 1}, std::pair{x, y + 1}}) {
              if (nx < 0 || ny < 0 || nx >= sheet.w || ny >= sheet.h) continue;
              const int i = ny * sheet.w + nx;
              if (key[i] && !reached[i]) reached[i] = 1, open.emplace_back(nx, ny), ++count;
            }
          }
          return count;
        };
        spread();
        int holes = 0;
        for (int i = 0; i < sheet.w * sheet.h; ++i) {
          if (!key[i] || reached[i]) continue;
          reached[i] = 1;
          open.emplace_back(i % sheet.w, i / sheet.w);
          const int patch = spread();
          if (4 * patch < sheet.w * sheet.h) holes += patch;
        }
        EXPECT_EQ(holes, 0) << sheet.name << ": cell at " << left << ", " << top;
      }
  }
}

TEST_F(WindowPictures, EveryWeaponHasItsPicture) {
  for (const KRVCWeapon& weapon : context->weapons()) {
    char name[32];
    std::snprintf(name, sizeof name, "unit/%03d.bmp", weapon.pictureNumber);
    EXPECT_TRUE(std::filesystem::exists(folder->file(name))) << weapon.name << " " << name;
  }
}

// The shared sheets are read at their first use, which may come from the game thread (forecast and
// result windows) and the interface thread (troop list, detail windows) at once, and both draw from
// them. Whoever asks while another reads waits for the sheet, each sheet is read once for all, and
// every piece comes out whole however many threads draw the same sheet: a bitmap can be selected
// into one device context at a time.
TEST_F(WindowPictures, ASheetAskedForByManyThreadsAtOnceIsReadOnceAndDrawnWholeByEach) {
  struct Piece {
    const char* file;
    int sx, sy, w, h;
    std::vector<COLORREF> pixels;  // as the file holds them
  };
  std::array<Piece, 2> pieces{Piece{"bmp/panel_btn.bmp", 352, 32, 100, 24, {}}, Piece{"bmp/category.bmp", 0, 16, 64, 32, {}}};
  for (Piece& piece : pieces) {
    HeldPicture picture(folder->file(piece.file));
    ASSERT_GE(picture.size().cx, piece.sx + piece.w) << piece.file;
    ASSERT_GE(picture.size().cy, piece.sy + piece.h) << piece.file;
    for (int y = 0; y < piece.h; ++y)
      for (int x = 0; x < piece.w; ++x) piece.pixels.push_back(GetPixel(picture.dc(), piece.sx + x, piece.sy + y));
  }
  constexpr int kThreads = 8;
  constexpr int kDraws = 20;
  for (int round = 0; round < 5; ++round) {
    KRVCWindowContext fresh(*tables, &openDialogs);
    ASSERT_EQ(fresh.getSheetLoadCount(), 0);
    std::array<int, kThreads> broken{};
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP target = CreateBitmap(100, 32, 1, 32, nullptr);
        HGDIOBJ old = SelectObject(dc, target);
        const RECT all{0, 0, 100, 32};
        start.arrive_and_wait();
        for (int n = 0; n < kDraws; ++n) {
          // Half the threads start with the one sheet, half with the other.
          const std::size_t which = static_cast<std::size_t>((t + n) % 2);
          const Piece& piece = pieces[which];
          FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
          const KRVCWindowSheet sheet = which == 0 ? fresh.panelSheet() : fresh.categorySheet();
          sheet.copyPiece(dc, piece.sx, piece.sy, piece.w, piece.h, 0, 0);
          bool whole = true;
          for (int y = 0; y < piece.h && whole; ++y)
            for (int x = 0; x < piece.w && whole; ++x)
              whole = GetPixel(dc, x, y) == piece.pixels[static_cast<std::size_t>(y * piece.w + x)];
          if (!whole) ++broken[static_cast<std::size_t>(t)];
        }
        SelectObject(dc, old);
        DeleteObject(target);
        DeleteDC(dc);
      });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(fresh.getSheetLoadCount(), 2) << "round " << round;
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(broken[static_cast<std::size_t>(t)], 0) << "round " << round << " thread " << t;
    if (HasFailure()) break;
  }
}

}  // namespace
