// The generated window pictures carry what the windows rely on: captions beside the values the
// windows write, dark faces under their white text, and a picture for every weapon.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <utility>

#include "framework/gdi/bitmap.h"
#include "tests/windows/window_fixture.h"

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
    if (std::string(a.picture) == "change_btn.bmp")  // white values need a dark panel, chosen or not
      for (int chosen = 0; chosen < 2; ++chosen)
        EXPECT_LT(luminance(GetPixel(dc, 200, 192 * chosen + 100)), 100) << "pack panel " << chosen;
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

TEST_F(WindowPictures, EveryWeaponHasItsPicture) {
  for (const KRVCWeapon& weapon : context->weapons()) {
    char name[32];
    std::snprintf(name, sizeof name, "unit/%03d.bmp", weapon.pictureNumber);
    EXPECT_TRUE(std::filesystem::exists(folder->file(name))) << weapon.name << " " << name;
  }
}

}  // namespace
