// The picture controls of the tool window: the palette previews and the layer markers show the cell
// of the right sheet, and showing one drops the mouse messages queued before it appeared.
#include "editor/windows/tools/picture_buttons.h"

#include <string>

#include "editor/document/messages.h"
#include "editor/windows/tools/tool_window.h"
#include "framework/gdi/bitmap.h"
#include "framework/gdi/dc.h"
#include "platform/win32.h"
#include "tests/editor/document/document_fixture.h"
#include "tests/editor/windows/tools/tool_fixture.h"
#include "world/data/data_path.h"

namespace {

// The colours of a square of a bitmap, row by row.
std::vector<COLORREF> pixels(HBITMAP bitmap, int left, int top, int size) {
  qkCMemoryDC dc;
  HGDIOBJ previous = SelectObject(dc, bitmap);
  std::vector<COLORREF> out;
  for (int y = top; y < top + size; ++y)
    for (int x = left; x < left + size; ++x) out.push_back(GetPixel(dc, x, y));
  SelectObject(dc, previous);
  return out;
}

// The inside of a framed 32 x 32 preview (the white frame runs along 1..30) against the sheet cell.
std::vector<COLORREF> inside(HBITMAP bitmap, int left, int top) { return pixels(bitmap, left + 2, top + 2, 28); }

class PictureButtons : public ToolWindowTest {
 protected:
  PictureButtons() {
    // Pictures that lie on the sample sheets.
    doc.tables().lands[Grass].image = 1;
    doc.tables().lands[City].image = 2;
    doc.tables().lands[kDocLandCount - 1].category = KRVCLandStructure;
    doc.tables().lands[kDocLandCount - 1].image = 3;
  }
  void SetUp() override {
    ToolWindowTest::SetUp();
    tool = new KRVMECToolWindow(doc, host);
    pump();
  }
  HBITMAP sheet(const char* name) {
    sheets.push_back(std::make_unique<qkCBitmap>());
    sheets.back()->loadFile(makeDataPath(name, KRVCDataFolderBitmap).c_str());
    return sheets.back()->getHandle();
  }
  template <class Control>
  Control* control(UINT id) {
    return dynamic_cast<Control*>(qkCWindow::fromHandle(GetDlgItem(tool->getHandle(), static_cast<int>(id))));
  }
  void choose(int land, int owner) {
    doc.terrainChoice = KRVMECTerrainChoice{1, static_cast<std::uint16_t>(owner), static_cast<std::uint16_t>(land),
                                            doc.tables().lands[land].image};
    SendMessageA(tool->getHandle(), WM_ED_TOOL_REFRESH_PALETTE_TERRAIN, 0, 0);
  }

  KRVMECToolWindow* tool = nullptr;
  std::vector<std::unique_ptr<qkCBitmap>> sheets;
};

TEST_F(PictureButtons, TerrainPreviewTakesTheOwnersRowOnlyForBuildings) {
  auto* preview = control<KRVMECTerrainPreview>(1032);
  ASSERT_NE(preview, nullptr);
  const HBITMAP base = sheet("land32_base.bmp"), build = sheet("land32_build.bmp");
  struct Case {
    int land, owner;
    HBITMAP sheet;
    int row;
  };
  // A city of side 2 (owner 3) on its owner's row, an unowned one on row 0; plain land and a terrain
  // of category 10 on row 0 of the base sheet whatever owner they are given.
  const Case cases[] = {{City, 3, build, 3}, {City, 0, build, 0}, {Grass, 3, base, 0}, {kDocLandCount - 1, 5, base, 0}};
  for (const Case& c : cases) {
    choose(c.land, c.owner);
    const int image = doc.tables().lands[c.land].image;
    EXPECT_EQ(inside(preview->m_pNormal->getHandle(), 0, 0), inside(c.sheet, image * 32, c.row * 32))
        << "terrain " << c.land << " owner " << c.owner;
    EXPECT_EQ(pixels(preview->m_pNormal->getHandle(), 1, 1, 1)[0], RGB(255, 255, 255)) << "the white frame";
  }
}

TEST_F(PictureButtons, TroopPreviewTakesCivilianPicturesFromTheirOwnSheet) {
  auto* preview = control<KRVMECTroopPreview>(1033);
  ASSERT_NE(preview, nullptr);
  const HBITMAP units = sheet("unit32.bmp"), civilians = sheet("minkan32.bmp");
  struct Case {
    int icon, side;
    HBITMAP sheet;
    int left, top;
  };
  // Icon 99 lies in column 6 + 4 x side, row 3; icon 100 is the civilian sheet's first picture for every side.
  const Case cases[] = {{99, 0, units, 6 * 32, 3 * 32}, {99, 2, units, 14 * 32, 3 * 32}, {100, 0, civilians, 0, 0},
                        {100, 3, civilians, 0, 0}, {101, 1, civilians, 32, 0}};
  for (const Case& c : cases) {
    doc.tables().weapons[Tank].unitPicture = static_cast<std::uint16_t>(c.icon);
    doc.troopPaletteWeapon = Tank;
    doc.troopPaletteSide = c.side;
    SendMessageA(tool->getHandle(), WM_ED_TOOL_REFRESH_PALETTE_TROOP, 0, 0);
    EXPECT_EQ(inside(preview->m_pNormal->getHandle(), 0, 0), inside(c.sheet, c.left, c.top))
        << "icon " << c.icon << " side " << c.side;
  }
}

TEST_F(PictureButtons, LayerMarkersShowTheTroopsIconOrAnEmptySquare) {
  doc.map().countries[2].control = 1;
  doc.map().countries[2].troopLimit = 10;
  doc.troopPaletteSide = 2;
  doc.troopPaletteWeapon = Tank;
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) doc.hex(c, r).land = Grass;
  ASSERT_GE(doc.placePaletteTroop(4, 4, KRVMECPlaceOnMap), 0);
  auto* marker = control<KRVMECLayerMarker>(1047);
  ASSERT_NE(marker, nullptr);
  const HBITMAP category = sheet("category.bmp");
  const int icon = doc.tables().weapons[Tank].getIconCode(doc.tables().weapons);

  SendMessageA(tool->getHandle(), WM_ED_TOOL_SHOW_CELL, 4, 4);
  EXPECT_EQ(pixels(marker->m_pNormal->getHandle(), 0, 0, 16), pixels(category, icon * 16, 3 * 16, 16));

  SendMessageA(tool->getHandle(), WM_ED_TOOL_SHOW_CELL, 1, 1);
  const std::vector<COLORREF> empty = pixels(marker->m_pNormal->getHandle(), 0, 0, 16);
  EXPECT_EQ(empty[0], RGB(32, 32, 32)) << "the border";
  EXPECT_EQ(empty[15 * 16 + 15], RGB(32, 32, 32));
  EXPECT_EQ(empty[8 * 16 + 8], RGB(255, 255, 255)) << "the inside";
}

TEST_F(PictureButtons, AppearingPreviewDropsTheClicksQueuedBeforeIt) {
  // The troop preview is hidden in terrain mode and appears with the troop mode.
  HWND preview = GetDlgItem(tool->getHandle(), 1033);
  ASSERT_FALSE(IsWindowVisible(preview));
  PostMessageA(host.main->getHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 90));
  PostMessageA(host.main->getHandle(), WM_LBUTTONUP, 0, MAKELPARAM(40, 90));
  PostMessageA(host.main->getHandle(), WM_ED_TOOL_REFRESH_HQ, 0, 0);  // not a mouse message: it stays
  doc.setEditMode(KRVMECEditTroop);
  tool->refreshEditMode();
  EXPECT_TRUE(IsWindowVisible(preview));
  MSG left;
  EXPECT_FALSE(PeekMessageA(&left, nullptr, WM_MOUSEFIRST, 0x209, PM_NOREMOVE));
  EXPECT_TRUE(PeekMessageA(&left, host.main->getHandle(), WM_ED_TOOL_REFRESH_HQ, WM_ED_TOOL_REFRESH_HQ, PM_NOREMOVE));
}

}  // namespace
