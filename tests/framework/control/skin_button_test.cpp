/*
 * Checks which part of a bitmap sheet each skin button cuts out for its normal, pressed and
 * disabled look, and which of those images it draws. A synthetic sheet holds a different colour at
 * each position, so one pixel of a cut image or a drawn button decodes to the place it came from.
 * The suite writes this sheet once under a list of file names. Before each test the program path
 * and the sheet path function are set, and this has to come before a button is made, because its
 * constructor loads the images.
 */
#include <filesystem>
#include <functional>

#include "framework/control/skin/skin_button.h"
#include "platform/core/paths.h"
#include "tests/framework/control/control_fixture.h"
#include "tests/framework/gdi/bmp_builder.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kSheetWidth = 800;
constexpr int kSheetHeight = 600;

// Every pixel tells where it is: red and green the low bytes of x and y, blue their high bits.
std::uint32_t codeOf(int x, int y) {
  // Position (616, 392) is 0x268, 0x188: red 0x68, green 0x88 and blue 0x21, whose upper half
  // holds the 2 of x and lower half the 1 of y. Four bits each cover coordinates up to 4095, well
  // above 800 by 600.
  return (static_cast<std::uint32_t>(x & 0xFF) << 16) | (static_cast<std::uint32_t>(y & 0xFF) << 8) |
         static_cast<std::uint32_t>(((x >> 8) << 4) | (y >> 8));
}

// Inverse of codeOf. A COLORREF keeps red in its lowest byte, unlike the sheet's value, so the
// channels are read with the macros. The result is exact only while no bitmap on the way loses
// colour depth.
POINT whereOf(COLORREF c) {
  int x = GetRValue(c) | ((GetBValue(c) >> 4) << 8);
  int y = GetGValue(c) | ((GetBValue(c) & 0xF) << 8);
  return POINT{x, y};
}

class SkinButtons : public ControlTest {
 protected:
  // One folder serves the whole suite, since no test changes it. The same bytes go under all
  // names, so a button's images reveal their position whichever sheet it opens.
  static void SetUpTestSuite() {
    sheetFolder = new TempDir;
    testbmp::Picture sheet{kSheetWidth, kSheetHeight, {}};
    sheet.rgb.resize(static_cast<std::size_t>(kSheetWidth) * kSheetHeight);
    for (int y = 0; y < kSheetHeight; ++y)
      for (int x = 0; x < kSheetWidth; ++x) sheet.rgb[static_cast<std::size_t>(y) * kSheetWidth + x] = codeOf(x, y);
    std::string bytes = testbmp::build(sheet, {});
    std::filesystem::create_directories(sheetFolder->file("bmp"));
    for (const char* name : {"cmark18_14.bmp", "btn24x20.bmp", "com_btn.bmp", "btn28x20.bmp", "btn32x20.bmp", "btn48x16.bmp",
                             "btn48x20.bmp", "panel_btn.bmp", "btn42x20.bmp", "auto_btn.bmp", "env_btn.bmp", "btn96x20.bmp",
                             "btn228x20.bmp", "btn231x20.bmp", "tool_btn.bmp", "change_btn.bmp", "edit_btn.bmp",
                             "list_weap.bmp", "income.bmp", "end_btn.bmp", "butai_btn.bmp", "land32_base.bmp", "land32_build.bmp"})
      TempDir::writeFile(sheetFolder->file(std::string("bmp/") + name), bytes);
  }
  static void TearDownTestSuite() {
    delete sheetFolder;
    sheetFolder = nullptr;
  }
  void SetUp() override {
    ControlTest::SetUp();
    platform::setModuleFileNameForTesting(platform::storedPath(sheetFolder->file("game.exe")));
    // The function itself is handed over, and it reads the program path at each call, so a test
    // can redirect later buttons by changing that path alone.
    qkCSkinButton::setSheetPath(sheetPath);
  }
  // The program hands the buttons its bitmap folder: here the one beside the test's program file.
  static std::string sheetPath(const char* sheet) {
    const std::string program = platform::moduleFileName();
    // Cuts after the last separator of either kind and adds the folder: a/b\game.exe with
    // end_btn.bmp gives a/b\bmp\end_btn.bmp. Without a separator npos + 1 wraps to 0 and the
    // result is relative, bmp\end_btn.bmp.
    return program.substr(0, program.find_last_of("/\\") + 1) + "bmp\\" + sheet;
  }
  void TearDown() override {
    platform::setModuleFileNameForTesting("");
    ControlTest::TearDown();
  }

  // The sheet position of an image's top-left pixel, and the image's size.
  static std::pair<POINT, SIZE> origin(qkCBitmap* image) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, image->getHandle());
    COLORREF c = GetPixel(dc, 0, 0);
    // A bitmap can be in only one device context at a time, so it is taken out again before the
    // button may need it for drawing.
    SelectObject(dc, old);
    DeleteDC(dc);
    return {whereOf(c), image->getSize()};
  }

  static TempDir* sheetFolder;
};
TempDir* SkinButtons::sheetFolder = nullptr;

struct Row {
  const char* name;
  std::function<qkCSkinButton*(qkCWindow*, int)> make;
  int index;
  int width, height;
  POINT normal, pressed, disabled;  // disabled.x < 0: no disabled image
  bool toggle;
};

// Hides the concrete class behind one signature, so a single table can hold all families. Every
// button gets id 900 at position 0, 0; only the index varies.
template <class T>
std::function<qkCSkinButton*(qkCWindow*, int)> maker() {
  return [](qkCWindow* parent, int index) -> qkCSkinButton* { return new T(parent, index, 900, 0, 0); };
}

TEST_F(SkinButtons, EveryFamilyCutsItsCellsFromTheSheet) {
  // The expected points are sheet positions of top-left pixels. In a plain family x is index times
  // width and the states lie below each other: Btn24x20 at index 2 gives x 48, with normal at y 0
  // and pressed at 20. AutoBtn64x24 puts its states side by side, so index 1 starts at 2 * 64 =
  // 128. Many families reuse the pressed or the normal cell as the disabled one. Some are listed
  // at several indexes, because the size or the disabled cell changes with the index.
  const Row rows[] = {
      {"SideMark", maker<qkCSideMarkButton>(), 3, 18, 14, {54, 14}, {54, 0}, {54, 0}, false},
      {"SideMarkNoDisabled", maker<qkCSideMarkButtonNoDisabled>(), 2, 18, 14, {36, 14}, {36, 0}, {-1, 0}, false},
      {"Btn24x20", maker<qkCSkinBtn24x20>(), 2, 24, 20, {48, 0}, {48, 20}, {48, 20}, true},
      {"ComBtn", maker<qkCSkinComBtn>(), 1, 24, 24, {24, 0}, {24, 24}, {24, 48}, false},
      {"Btn28x20", maker<qkCSkinBtn28x20>(), 1, 28, 20, {28, 0}, {28, 20}, {28, 20}, true},
      {"Btn32x20", maker<qkCSkinBtn32x20>(), 1, 32, 20, {32, 0}, {32, 20}, {32, 20}, true},
      {"Btn48x16", maker<qkCSkinBtn48x16>(), 1, 48, 16, {48, 0}, {48, 16}, {48, 32}, false},
      {"Btn48x20", maker<qkCSkinBtn48x20>(), 1, 48, 20, {48, 0}, {48, 20}, {48, 40}, true},
      {"PanelBtn48x22", maker<qkCSkinPanelBtn48x22>(), 1, 48, 22, {616, 392}, {616, 414}, {616, 414}, true},
      {"Btn42x20", maker<qkCSkinBtn42x20>(), 2, 42, 20, {84, 0}, {84, 20}, {84, 20}, false},
      {"AutoBtn64x24", maker<qkCSkinAutoBtn64x24>(), 1, 64, 24, {128, 0}, {192, 0}, {192, 0}, false},
      {"EnvBtn", maker<qkCSkinEnvBtn>(), 1, 80, 24, {80, 0}, {80, 24}, {80, 24}, false},
      {"Btn96x20", maker<qkCSkinBtn96x20>(), 1, 96, 20, {96, 0}, {96, 20}, {96, 20}, false},
      {"AutoBtn128x24", maker<qkCSkinAutoBtn128x24>(), 2, 128, 24, {0, 72}, {128, 72}, {256, 72}, false},
      {"Btn228x20", maker<qkCSkinBtn228x20>(), 1, 228, 20, {228, 0}, {228, 20}, {228, 20}, true},
      {"Btn231x20", maker<qkCSkinBtn231x20>(), 1, 231, 20, {231, 0}, {231, 20}, {231, 20}, false},
      {"PanelBtn20x20", maker<qkCSkinPanelBtn20x20>(), 1, 20, 20, {500, 72}, {500, 112}, {500, 92}, false},
      {"PanelBtn24x12", maker<qkCSkinPanelBtn24x12>(), 1, 24, 12, {24, 48}, {24, 60}, {24, 48}, true},
      {"PanelBtn32x20", maker<qkCSkinPanelBtn32x20>(), 1, 32, 20, {224, 0}, {224, 20}, {224, 0}, true},
      {"PanelBtn32x20Low", maker<qkCSkinPanelBtn32x20Low>(), 3, 32, 20, {592, 36}, {656, 36}, {592, 36}, true},
      {"PanelBtn48x16", maker<qkCSkinPanelBtn48x16>(), 1, 48, 16, {440, 264}, {440, 280}, {440, 280}, false},
      {"PanelBtn56x18", maker<qkCSkinPanelBtn56x18>(), 1, 56, 18, {556, 116}, {556, 134}, {556, 116}, false},
      {"PanelBtn56x24", maker<qkCSkinPanelBtn56x24>(), 1, 56, 24, {272, 176}, {272, 200}, {272, 200}, false},
      {"PanelBtn64x20", maker<qkCSkinPanelBtn64x20>(), 2, 64, 20, {128, 0}, {128, 20}, {128, 0}, true},
      {"PanelBtn72x24", maker<qkCSkinPanelBtn72x24>(), 1, 72, 24, {72, 176}, {72, 200}, {72, 200}, false},
      {"PanelBtn80x24 0", maker<qkCSkinPanelBtn80x24>(), 0, 80, 24, {320, 72}, {320, 96}, {320, 96}, false},
      {"PanelBtn80x24 1", maker<qkCSkinPanelBtn80x24>(), 1, 80, 24, {400, 72}, {400, 96}, {400, 120}, false},
      {"ToolBtn", maker<qkCSkinToolBtn>(), 2, 56, 20, {112, 0}, {112, 20}, {112, 0}, true},
      {"ChangeBtn", maker<qkCSkinChangeBtn>(), 1, 144, 40, {144, 480}, {144, 520}, {144, 520}, false},
      {"EditBtn72x24", maker<qkCSkinEditBtn72x24>(), 4, 72, 24, {496, 72}, {496, 96}, {496, 120}, false},
      {"WeaponList", maker<qkCSkinWeaponListButton>(), 3, 48, 24, {360, 0}, {360, 24}, {360, 24}, true},
      {"EditBtn 3", maker<qkCSkinEditBtn>(), 3, 64, 32, {192, 0}, {192, 32}, {192, 32}, false},
      {"EditBtn 6", maker<qkCSkinEditBtn>(), 6, 96, 32, {96, 180}, {96, 212}, {96, 244}, false},
      {"EditBtn 14", maker<qkCSkinEditBtn>(), 14, 44, 20, {318, 104}, {318, 124}, {318, 124}, false},
      {"EditToggle 11", maker<qkCSkinEditToggleBtn>(), 11, 200, 20, {118, 64}, {118, 84}, {118, 84}, true},
      {"IncomeButton", maker<qkCSkinIncomeButton>(), 5, 112, 32, {264, 0}, {264, 32}, {264, 32}, false},
      {"EndBtn", maker<qkCSkinEndBtn>(), 1, 88, 32, {88, 0}, {88, 32}, {88, 64}, false},
      {"TroopBtn", maker<qkCSkinTroopBtn>(), 2, 38, 20, {130, 0}, {130, 20}, {130, 20}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    qkCSkinButton* button = row.make(parent, row.index);
    ASSERT_NE(button->m_pNormal, nullptr);
    ASSERT_NE(button->m_pPressed, nullptr);
    RECT client;
    GetClientRect(button->getHandle(), &client);
    EXPECT_EQ(client.right, row.width);
    EXPECT_EQ(client.bottom, row.height);
    auto [normal, size] = origin(button->m_pNormal);
    EXPECT_EQ(size.cx, row.width);
    EXPECT_EQ(size.cy, row.height);
    EXPECT_EQ(normal.x, row.normal.x);
    EXPECT_EQ(normal.y, row.normal.y);
    EXPECT_EQ(origin(button->m_pPressed).first.x, row.pressed.x);
    EXPECT_EQ(origin(button->m_pPressed).first.y, row.pressed.y);
    if (row.disabled.x < 0) {
      EXPECT_EQ(button->m_pDisabled, nullptr);
    } else {
      ASSERT_NE(button->m_pDisabled, nullptr);
      EXPECT_EQ(origin(button->m_pDisabled).first.x, row.disabled.x);
      EXPECT_EQ(origin(button->m_pDisabled).first.y, row.disabled.y);
    }
    EXPECT_EQ(dynamic_cast<qkCSkinToggleButton*>(button) != nullptr, row.toggle);
    button->destroy();
  }
}

TEST_F(SkinButtons, SpecialRows) {
  auto* autoButton = new qkCSkinAutoBtn128x24(parent, 0, 901, 0, 0);
  ASSERT_NE(autoButton->m_pFocus, nullptr);
  EXPECT_EQ(origin(autoButton->m_pFocus).first.x, 128);
  EXPECT_EQ(origin(autoButton->m_pFocus).first.y, 24);
  // Indexes 0, 1, 12 and 13 cannot latch, while their neighbours 2 and 14 can, though all are of
  // the same toggle class.
  for (int index : {0, 1, 2, 12, 13, 14}) {
    auto* tool = new qkCSkinToolBtn(parent, index, 902, 0, 0);
    bool never = index == 0 || index == 1 || index == 12 || index == 13;
    EXPECT_EQ(tool->m_bLatchEnabled, never ? 0 : 1) << index;
    tool->destroy();
  }
}

TEST_F(SkinButtons, TerrainButtonsPickTheSheetAndRowByCategoryAndSide) {
  const qkTerrainPicture plain{4, false};
  const qkTerrainPicture building{2, true};
  struct Case {
    int type;  // 1 plain, 2 building, other: outside the caller's table
    int side;
    int x, y;  // -1: no images
  };
  // x is the picture number times 32: 4 gives 128 and 2 gives 64. For a building, side 3 selects
  // the row at y 128, while side 9 lands on the top row. Types 7 and -1 have no entry and pass a
  // null picture, which leaves the button without images.
  const Case cases[] = {{1, 0, 128, 0}, {2, 3, 64, 128}, {2, 9, 64, 0}, {7, 0, -1, -1}, {-1, 0, -1, -1}};
  for (const Case& c : cases) {
    const qkTerrainPicture* picture = c.type == 1 ? &plain : c.type == 2 ? &building : nullptr;
    auto* terrain = new qkCSkinTerrainButton(parent, 903, 0, 0, picture, c.side);
    EXPECT_FALSE(IsWindowEnabled(terrain->getHandle()));
    if (c.x < 0) {
      EXPECT_EQ(terrain->m_pNormal, nullptr) << c.type;
    } else {
      ASSERT_NE(terrain->m_pNormal, nullptr) << c.type;
      EXPECT_EQ(origin(terrain->m_pNormal).first.x, c.x) << c.type << "/" << c.side;
      EXPECT_EQ(origin(terrain->m_pNormal).first.y, c.y) << c.type << "/" << c.side;
    }
    terrain->destroy();
  }
}

TEST_F(SkinButtons, AMissingSheetIsReportedAndTheButtonDrawsNothing) {
  platform::setModuleFileNameForTesting(platform::storedPath(sheetFolder->file("elsewhere/game.exe")));
  MessageBoxRecorder boxes;
  auto* button = new qkCSkinEndBtn(parent, 0, 904, 0, 0);
  EXPECT_EQ(button->m_pNormal, nullptr);
  // One box for the sheet, although the button cuts several images from it.
  EXPECT_EQ(boxes.boxes().size(), 1u);
  DRAWITEMSTRUCT item;
  button->drawItem(&item);  // no device context is touched without images
  EXPECT_EQ(button->m_pCurrent, nullptr);
}

TEST_F(SkinButtons, BeforeTheProgramHandsItsBitmapFolderAButtonHasNoImagesAndReportsNothing) {
  // A null function means no path is known yet, which is a quiet state, unlike a path that cannot
  // be opened. The function is static state shared by all buttons, so it is set again below, and a
  // button made after that gets its images.
  qkCSkinButton::setSheetPath(nullptr);
  MessageBoxRecorder boxes;
  auto* button = new qkCSkinEndBtn(parent, 0, 906, 0, 0);
  EXPECT_EQ(button->m_pNormal, nullptr);
  EXPECT_TRUE(boxes.boxes().empty());
  button->destroy();
  qkCSkinButton::setSheetPath(sheetPath);
  auto* handed = new qkCSkinEndBtn(parent, 0, 907, 0, 0);
  EXPECT_NE(handed->m_pNormal, nullptr);
  handed->destroy();
}

TEST_F(SkinButtons, LatchedWinsOverDisabledAndTheDrawnImageBecomesCurrent) {
  auto* button = new qkCSkinBtn48x20(parent, 0, 905, 0, 0);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made for the screen, not for dc: a fresh memory context holds a one-pixel monochrome bitmap,
  // and a bitmap compatible with that would lose the position colours.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 48, 20);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  struct Case {
    UINT state;
    BYTE latched;
    qkCBitmap* expected;
  };
  // The three images lie on separate rows of the sheet, so the pixel read back tells them apart.
  // The first case is the one with a conflict: the item is disabled, yet the latch makes it show
  // the pressed image.
  const Case cases[] = {{ODS_DISABLED, 1, button->m_pPressed},
                        {ODS_DISABLED, 0, button->m_pDisabled},
                        {0, 0, button->m_pNormal},
                        {ODS_SELECTED, 0, button->m_pPressed}};
  for (const Case& c : cases) {
    button->m_bLatched = c.latched;
    DRAWITEMSTRUCT item;
    item.itemState = c.state;
    item.hDC = dc;
    item.rcItem = RECT{0, 0, 48, 20};
    button->drawItem(&item);
    EXPECT_EQ(button->m_pCurrent, c.expected);
    POINT drawn = whereOf(GetPixel(dc, 0, 0));
    EXPECT_EQ(drawn.x, origin(c.expected).first.x);
    EXPECT_EQ(drawn.y, origin(c.expected).first.y);
  }
  // A bitmap cannot be deleted while it is selected, so the old one goes back in first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace
