// Skinned buttons: owner-drawn buttons whose normal, pressed and disabled images are cells of a
// sheet in the bitmap folder. Each family class fixes the sheet, the cell size and where the cells
// of an index lie (its static cells()); the toggle families latch pressed on a release inside.
#pragma once

#include <string>

#include "framework/control/bitmap_button.h"

// Where a button's images come from.
struct qkSkinCells {
  const char* sheet = nullptr;
  int width = 0;
  int height = 0;
  RECT normal{};
  RECT pressed{};
  RECT disabled{};
  bool hasDisabled = true;  // false: the button has no disabled image and shows the normal one
  bool focusFromPressed = false;
};

class qkCSkinButton : public qkCBitmapButton {
 public:
  qkCSkinButton(qkCWindow* parent, UINT id, int x, int y, int width, int height);
  ~qkCSkinButton() override = default;

  int onMessage(qkCMessage& msg) override;
  void drawItem(DRAWITEMSTRUCT* item) override;

  // Loads the cells from the sheet in the bitmap folder; a sheet that cannot be read is reported and
  // the button stays without images.
  void loadCells(const qkSkinCells& cells);

  // The path of a sheet file in the program's bitmap folder, which the program hands the buttons
  // before it makes any; until it does, the buttons stay without images.
  using SheetPath = std::string (*)(const char* sheet);
  static void setSheetPath(SheetPath path);

  qkCBitmap* m_pCurrent = nullptr;
};

class qkCSkinToggleButton : public qkCSkinButton {
 public:
  qkCSkinToggleButton(qkCWindow* parent, UINT id, int x, int y, int width, int height);
  ~qkCSkinToggleButton() override = default;

  int onMessage(qkCMessage& msg) override;

  BYTE m_bLatchEnabled = 1;
};

#define KRV_SKIN_FAMILY(Name, Base)                                   \
  class Name : public Base {                                          \
   public:                                                            \
    Name(qkCWindow* parent, int index, UINT id, int x, int y);        \
    ~Name() override = default;                                       \
    static qkSkinCells cells(int index);                              \
  }

KRV_SKIN_FAMILY(qkCSideMarkButton, qkCSkinButton);
KRV_SKIN_FAMILY(qkCSideMarkButtonNoDisabled, qkCSkinButton);
KRV_SKIN_FAMILY(qkCSkinBtn24x20, qkCSkinToggleButton);
KRV_SKIN_FAMILY(qkCSkinComBtn, qkCSkinButton);
KRV_SKIN_FAMILY(qkCSkinBtn28x20, qkCSkinToggleButton);
KRV_SKIN_FAMILY(qkCSkinBtn32x20, qkCSkinToggleButton);
KRV_SKIN_FAMILY(qkCSkinBtn48x16, qkCSkinButton);
KRV_SKIN_FAMILY(qkCSkinBtn48x20, qkCSkinToggleButton);
KRV_SKIN_FAMILY(qkCSkinPanelBtn48x22, qkCSkinToggleButton);
KRV_SKIN_FAMILY(qkCSkinBtn42x20, qkCSkinButton);
KRV_SKIN_FAMILY(qkCSkinAutoBtn64x24, qkCSkinButton);
KRV_SKIN_FAMILY(qkCSkinEnvBtn, qkCSkinButton);
KRV_SKIN_FAMILY(qkCSkinBtn96x20, qkCSkinButton);
KRV_SKIN_FAMILY(qkCSkinAutoBtn128x24, qkCSkinButton);
KRV_SKIN_FAMILY(qkCSkinBtn228x20, qkCSkinToggleButton);
KRV_SKIN_FAMILY(qkCSkinBtn231x20, qkCSkinButton);
KRV_SKIN_FAMILY(qkCSkinPanelBtn20x20, qkCSkinButton);
KRV_SKIN_FAMILY(qkCSkinPanelBtn24x12, qkCSkinToggleButton);
KRV_SKIN_FAMILY(qkCSkinPanelBtn32x20, qkCSkinToggleButton);
KRV_SKIN_FAMILY(qkCSkinPanelBtn32x20Low, qkCSkinToggleButton);
KRV_SKIN_FAMILY(qkCSkinPanelBtn48x16, qkCSkinButton);
KRV_SKIN_FAMILY(qkCSkinPanelBtn56x18, qkCSkinButton);
KRV_SKIN_FAMILY(qkCSkinPanelBtn56x24, qkCSkinButton);
KRV_SKIN_FAMILY(qkCSkinPanelBtn64x20, qkCSkinToggleButton);
KRV_SKIN_FAMILY(qkCSkinPanelBtn72x24, qkCSkinButton);
KRV_SKIN_FAMILY(qkCSkinPanelBtn80x24, qkCSkinButton);
KRV_SKIN_FAMILY(qkCSkinChangeBtn, qkCSkinButton);
KRV_SKIN_FAMILY(qkCSkinEditBtn72x24, qkCSkinButton);
KRV_SKIN_FAMILY(qkCSkinWeaponListButton, qkCSkinToggleButton);
KRV_SKIN_FAMILY(qkCSkinEditBtn, qkCSkinButton);
KRV_SKIN_FAMILY(qkCSkinEditToggleBtn, qkCSkinToggleButton);
KRV_SKIN_FAMILY(qkCSkinIncomeButton, qkCSkinButton);
KRV_SKIN_FAMILY(qkCSkinEndBtn, qkCSkinButton);
KRV_SKIN_FAMILY(qkCSkinTroopBtn, qkCSkinToggleButton);

#undef KRV_SKIN_FAMILY

// A tool button records whether it was pressed (drawn pressed); the tool window reads and clears the
// record.
class qkCSkinToolBtn : public qkCSkinToggleButton {
 public:
  qkCSkinToolBtn(qkCWindow* parent, int index, UINT id, int x, int y);
  ~qkCSkinToolBtn() override = default;
  static qkSkinCells cells(int index);
  int onMessage(qkCMessage& msg) override;
  void drawItem(DRAWITEMSTRUCT* item) override;

  BYTE m_bPressedSeen = 0;
};

// A terrain's picture as the caller's terrain table gives it: its column in the sheets, and whether
// it is a building.
struct qkTerrainPicture {
  int image = 0;
  bool building = false;
};

// A disabled picture of a terrain type: the plain-terrain sheet, or for buildings the row of the
// owning side (row 0 without an owner).
class qkCSkinTerrainButton : public qkCSkinButton {
 public:
  // terrain null (a terrain type outside the caller's table): the button has no images.
  qkCSkinTerrainButton(qkCWindow* parent, UINT id, int x, int y, const qkTerrainPicture* terrain, int side);
  ~qkCSkinTerrainButton() override = default;
  static qkSkinCells cells(const qkTerrainPicture& terrain, int side);
};
