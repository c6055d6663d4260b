// Weapon pictures from the unit picture sheets of the munit folder: a sheet is read once, a sheet
// that is not there draws an empty cell and is reported once, and threads may draw at once.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/paths.h"
#include "platform/gfx/gdi.h"
#include "tests/support/temp_dir.h"
#include "world_fixture.h"

namespace {

constexpr COLORREF kRed = RGB(200, 0, 0), kGreen = RGB(0, 200, 0), kBlue = RGB(0, 0, 200), kWhite = RGB(255, 255, 255);

// A 24-bit BMP of 32 x 32 cells side by side, each of one colour.
std::string cellSheet(const std::vector<COLORREF>& cells) {
  const int width = 32 * static_cast<int>(cells.size()), height = 32;
  const int rowBytes = (width * 3 + 3) & ~3;
  const std::uint32_t imageSize = static_cast<std::uint32_t>(rowBytes * height);
  std::string bmp;
  auto u16 = [&](std::uint32_t v) { bmp += static_cast<char>(v & 0xFF); bmp += static_cast<char>((v >> 8) & 0xFF); };
  auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
  bmp += "BM";
  u32(14 + 40 + imageSize);
  u32(0);
  u32(14 + 40);
  u32(40);
  u32(static_cast<std::uint32_t>(width));
  u32(static_cast<std::uint32_t>(height));
  u16(1);
  u16(24);
  u32(0);
  u32(imageSize);
  u32(0);
  u32(0);
  u32(0);
  u32(0);
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      const COLORREF c = cells[x / 32];
      row += static_cast<char>(GetBValue(c));
      row += static_cast<char>(GetGValue(c));
      row += static_cast<char>(GetRValue(c));
    }
    row.resize(rowBytes, '\0');
    bmp += row;
  }
  return bmp;
}

// A 32 x 32 target bitmap in a memory DC, white at first.
class Target {
 public:
  Target() {
    HDC screen = GetDC(nullptr);
    m_bitmap = CreateCompatibleBitmap(screen, 32, 32);
    ReleaseDC(nullptr, screen);
    m_dc = CreateCompatibleDC(nullptr);
    m_old = SelectObject(m_dc, m_bitmap);
    clear();
  }
  ~Target() {
    SelectObject(m_dc, m_old);
    DeleteDC(m_dc);
    DeleteObject(m_bitmap);
  }
  void clear() {
    RECT all{0, 0, 32, 32};
    FillRect(m_dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  HDC dc() const { return m_dc; }
  // The colour of the whole cell, or CLR_INVALID when it is not of one colour.
  COLORREF colour() const {
    const COLORREF first = GetPixel(m_dc, 0, 0);
    for (POINT p : {POINT{31, 0}, POINT{0, 31}, POINT{31, 31}, POINT{16, 16}})
      if (GetPixel(m_dc, p.x, p.y) != first) return CLR_INVALID;
    return first;
  }

 private:
  HBITMAP m_bitmap = nullptr;
  HDC m_dc = nullptr;
  HGDIOBJ m_old = nullptr;
};

class WeaponPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previousProgram = platform::moduleFileName();
    platform::setModuleFileNameForTesting(platform::storedPath(dir.file("game")));
    std::filesystem::create_directories(dir.file("munit"));
    // Side 1's sheet of sheet number 1: cells 1, 2 and 3.
    TempDir::writeFile(sheetFile(1), cellSheet({kRed, kGreen, kBlue}));
    tables.weapons.push_back(FakeWeapon{});
    tables.weapons[0].unitIcon = 102;  // sheet 1, cell 2
    tables.weapons.push_back(FakeWeapon{});
    tables.weapons[1].unitIcon = 105;  // sheet 1, cell 5: beyond the sheet's three cells
    world = std::make_unique<KRVCGame>(tables, settings);
    world->environment().ShowUnitIcon = 1;
  }
  void TearDown() override {
    world.reset();
    platform::setModuleFileNameForTesting(m_previousProgram);
  }
  std::string sheetFile(int side) const { return dir.file("munit/unit01_" + std::to_string(side) + ".bmp"); }

  TempDir dir;
  FakeTables tables;
  CountingSettings settings;
  std::unique_ptr<KRVCGame> world;

 private:
  std::string m_previousProgram;
};

TEST_F(WeaponPicture, TheSheetIsReadOnceAndStillDrawsAfterItsFileIsGone) {
  Target target;
  world->drawWeaponPicture(target.dc(), 0, 0, 0, 0, false);
  EXPECT_EQ(target.colour(), kGreen);
  // Drawn from the sheet already read: the folder is not read at every drawing.
  std::filesystem::remove(sheetFile(1));
  target.clear();
  EXPECT_NO_THROW(world->drawWeaponPicture(target.dc(), 0, 0, 0, 0, true));
  EXPECT_EQ(target.colour(), kGreen);
}

// A weapon table naming a sheet the folder lacks (here side 2's) must not end the program from
// the panel, a notice or a fight panel: the cell stays empty, and the file is named once.
TEST_F(WeaponPicture, AMissingSheetDrawsAnEmptyCellAndIsReportedOnce) {
  Target target;
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) {
    target.clear();
    EXPECT_NO_THROW(world->drawWeaponPicture(target.dc(), 0, 0, 1, 0, false));
    EXPECT_EQ(target.colour(), RGB(0, 0, 0)) << "an opaque empty cell is the sheet's black";
    target.clear();
    EXPECT_NO_THROW(world->drawWeaponPicture(target.dc(), 0, 0, 1, 0, true));
    EXPECT_EQ(target.colour(), kWhite) << "a transparent empty cell leaves the target as it was";
  }
  const std::string report = ::testing::internal::GetCapturedStderr();
  std::size_t count = 0;
  for (std::size_t at = report.find("unit01_2.bmp"); at != std::string::npos; at = report.find("unit01_2.bmp", at + 1)) ++count;
  EXPECT_EQ(count, 1u) << report;

  // A sheet that comes later is not read again; the other sides' sheets are unaffected.
  TempDir::writeFile(sheetFile(2), cellSheet({kRed, kGreen, kBlue}));
  target.clear();
  world->drawWeaponPicture(target.dc(), 0, 0, 1, 0, true);
  EXPECT_EQ(target.colour(), kWhite);
  world->drawWeaponPicture(target.dc(), 0, 0, 0, 0, true);
  EXPECT_EQ(target.colour(), kGreen);
}

TEST_F(WeaponPicture, ACellBeyondTheSheetIsEmpty) {
  Target target;
  EXPECT_NO_THROW(world->drawWeaponPicture(target.dc(), 0, 0, 0, 1, false));
  EXPECT_EQ(target.colour(), RGB(0, 0, 0));
}

// The panel, the notices and the fight panels draw on their own threads from the one sheet, which
// can be selected into one device context at a time.
TEST_F(WeaponPicture, ThreadsDrawingAtOnceEachGetTheWholePicture) {
  constexpr int kThreads = 4, kDrawings = 150;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      Target target;
      for (int i = 0; i < kDrawings; ++i) {
        target.clear();
        world->drawWeaponPicture(target.dc(), 0, 0, 0, 0, (i + t) % 2 == 0);
        if (target.colour() != kGreen) ++wrong;
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
