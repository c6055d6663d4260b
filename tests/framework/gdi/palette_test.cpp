/*
 * Builds a 256-colour palette from a bitmap's colour table and checks how it is merged with the
 * system's static colours. One test writes a small bitmap into the program's folder and lets the
 * application find it. The other names a file that does not exist. Both then look at the shared
 * entries and the GDI palette held by the palette class, which must exist whether or not the file
 * could be read.
 */
#include <gtest/gtest.h>

#include "framework/app/application.h"
#include "framework/gdi/app_palette.h"
#include "platform/core/paths.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(LoadPalette, ReservedColoursAtBothEndsAndThePictureBetween) {
  TempDir dir;
  // The 14 + 40 header bytes stay zero and the colour table begins at offset 54, so the colours
  // must load without help from the header fields.
  std::string bytes(14 + 40, '\0');
  for (int i = 0; i < 256; ++i) {
    bytes.push_back(char(i));        // blue
    bytes.push_back(char(255 - i));  // green
    bytes.push_back(char(7));        // red
    bytes.push_back('\0');
  }
  TempDir::writeFile(dir.file("pal.bmp"), bytes);
  // Set before loadPalette(nullptr), which then has to find pal.bmp in this folder rather than
  // beside the real test program.
  platform::setModuleFileNameForTesting(platform::storedPath(dir.file("game")));
  qkCApplication app;
  MessageBoxRecorder boxes;
  app.loadPalette(nullptr);
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_EQ(qkCAppPalette::isPaletteMode(), 0);
  EXPECT_EQ(app.getReservedColors(), 20);
  ASSERT_NE(qkCAppPalette::getPalette(), nullptr);
  PALETTEENTRY made[256];
  ASSERT_EQ(GetPaletteEntries(qkCAppPalette::getPalette(), 0, 256, made), 256u);
  const PALETTEENTRY* system = app.getSystemPalette();
  EXPECT_EQ(system[7].peRed, 192);  // one of the static colours
  for (int i = 0; i < 256; ++i) {
    const PALETTEENTRY& e = qkCAppPalette::getEntries()[i];
    // The 20 reserved colours are split ten and ten, so entries 10 to 245 come from the picture at
    // their own index: entry 100 has red 7, green 155 and blue 100.
    if (i < 10 || i >= 246) {
      EXPECT_EQ(e.peRed, system[i].peRed) << i;
      EXPECT_EQ(e.peGreen, system[i].peGreen) << i;
      EXPECT_EQ(e.peBlue, system[i].peBlue) << i;
    } else {
      EXPECT_EQ(e.peRed, 7) << i;
      EXPECT_EQ(e.peGreen, 255 - i) << i;
      EXPECT_EQ(e.peBlue, i) << i;
    }
    EXPECT_EQ(made[i].peRed, e.peRed);
    EXPECT_EQ(made[i].peBlue, e.peBlue);
  }
}

TEST(LoadPalette, MissingFileIsReportedAndThePaletteStillBuilt) {
  TempDir dir;
  qkCApplication app;
  MessageBoxRecorder boxes;
  app.loadPalette(dir.file("none.bmp").c_str());
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "ファイルのオープンに失敗しました");
  EXPECT_NE(qkCAppPalette::getPalette(), nullptr);
  // Entry 255 is in the reserved top ten, so it is filled from the system colours even with no
  // file.
  EXPECT_EQ(qkCAppPalette::getEntries()[255].peRed, 255);
}

}  // namespace
