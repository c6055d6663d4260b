// The sheets and cells of every skinned-button family.
#include <algorithm>

#include "framework/control/skin/skin_button.h"

namespace {

// Right and bottom lie just past the cell, as usual for RECT: cell(18, 14, 18, 14) gives {18, 14,
// 36, 28}.
RECT cell(int x, int top, int width, int height) { return RECT{x, top, x + width, top + height}; }

// The common shape: one column per index, normal, pressed and disabled rows at the given tops.
qkSkinCells column(const char* sheet, int width, int height, int x, int normalTop, int pressedTop, int disabledTop) {
  // All three cells share x and size, and only the tops differ. Passing the same top twice makes
  // two states share one picture.
  qkSkinCells c;
  c.sheet = sheet;
  c.width = width;
  c.height = height;
  c.normal = cell(x, normalTop, width, height);
  c.pressed = cell(x, pressedTop, width, height);
  c.disabled = cell(x, disabledTop, width, height);
  return c;
}

}  // namespace

// Every family: the base button of the family's cell size, then the cells of the index.
#define KRV_SKIN_CONSTRUCTOR(Name, Base)                                                 \
  Name::Name(qkCWindow* parent, int index, UINT id, int x, int y)                      \
      : Base(parent, id, x, y, cells(index).width, cells(index).height) {              \
    loadCells(cells(index));                                                           \
  }

// The normal picture is the lower row here: side 1 has its normal cell at (18, 14), and its
// pressed and disabled cells at (18, 0).
qkSkinCells qkCSideMarkButton::cells(int side) { return column("cmark18_14.bmp", 18, 14, 18 * side, 14, 0, 0); }
qkSkinCells qkCSideMarkButtonNoDisabled::cells(int side) {
  qkSkinCells c = qkCSideMarkButton::cells(side);
  // The disabled cell set by column() is ignored from here on, so a disabled mark keeps the normal
  // lower row instead of changing to the upper one.
  c.hasDisabled = false;
  return c;
}
// The sheet is used as two rows, so a disabled button looks like a pressed one. Families that pass
// three different tops have a disabled picture of their own.
qkSkinCells qkCSkinBtn24x20::cells(int i) { return column("btn24x20.bmp", 24, 20, 24 * i, 0, 20, 20); }
qkSkinCells qkCSkinComBtn::cells(int i) { return column("com_btn.bmp", 24, 24, 24 * i, 0, 24, 48); }
qkSkinCells qkCSkinBtn28x20::cells(int i) { return column("btn28x20.bmp", 28, 20, 28 * i, 0, 20, 20); }
qkSkinCells qkCSkinBtn32x20::cells(int i) { return column("btn32x20.bmp", 32, 20, 32 * i, 0, 20, 20); }
qkSkinCells qkCSkinBtn48x16::cells(int i) { return column("btn48x16.bmp", 48, 16, 48 * i, 0, 16, 32); }
qkSkinCells qkCSkinBtn48x20::cells(int i) { return column("btn48x20.bmp", 48, 20, 48 * i, 0, 20, 40); }
// The cells start at x 568 of a sheet shared by many panel families, so index 1 lies at 616. The
// second row, 414, is the first plus the height of 22.
qkSkinCells qkCSkinPanelBtn48x22::cells(int i) { return column("panel_btn.bmp", 48, 22, 568 + 48 * i, 392, 414, 414); }
qkSkinCells qkCSkinBtn42x20::cells(int i) { return column("btn42x20.bmp", 42, 20, 42 * i, 0, 20, 20); }
qkSkinCells qkCSkinAutoBtn64x24::cells(int i) {
  // Each index takes a pair of cells side by side, hence the step of 128 for a width of 64: index
  // 1 has its normal cell at x 128 and its pressed and disabled one at 192.
  qkSkinCells c = column("auto_btn.bmp", 64, 24, 128 * i, 0, 0, 0);
  c.pressed = c.disabled = cell(128 * i + 64, 0, 64, 24);
  return c;
}
qkSkinCells qkCSkinEnvBtn::cells(int i) { return column("env_btn.bmp", 80, 24, 80 * i, 0, 24, 24); }
qkSkinCells qkCSkinBtn96x20::cells(int i) { return column("btn96x20.bmp", 96, 20, 96 * i, 0, 20, 20); }
qkSkinCells qkCSkinAutoBtn128x24::cells(int row) {
  // The first 24 pixel rows of this sheet belong to the 64 wide family, so row 0 starts at top 24
  // and row 2 at 72. The index chooses a row, and the states lie side by side at x 0, 128 and 256.
  int top = 24 * row + 24;
  qkSkinCells c = column("auto_btn.bmp", 128, 24, 0, top, top, top);
  c.pressed = cell(128, top, 128, 24);
  c.disabled = cell(256, top, 128, 24);
  // With the focus the button shows a copy of its pressed cell.
  c.focusFromPressed = true;
  return c;
}
qkSkinCells qkCSkinBtn228x20::cells(int i) { return column("btn228x20.bmp", 228, 20, 228 * i, 0, 20, 20); }
qkSkinCells qkCSkinBtn231x20::cells(int i) { return column("btn231x20.bmp", 231, 20, 231 * i, 0, 20, 20); }
// The disabled row lies between the other two: normal at 72, disabled at 92, pressed at 112.
qkSkinCells qkCSkinPanelBtn20x20::cells(int i) { return column("panel_btn.bmp", 20, 20, 480 + 20 * i, 72, 112, 92); }
// The disabled top repeats the normal one, so disabling a button of this family does not change
// its look.
qkSkinCells qkCSkinPanelBtn24x12::cells(int i) { return column("panel_btn.bmp", 24, 12, 24 * i, 48, 60, 48); }
// The first six columns are skipped, so index 0 starts at x 192. The 64 wide family reads the same
// two rows from x 0, and its indices 0 to 2 end exactly there.
qkSkinCells qkCSkinPanelBtn32x20::cells(int i) { return column("panel_btn.bmp", 32, 20, 32 * (i + 6), 0, 20, 0); }
qkSkinCells qkCSkinPanelBtn32x20Low::cells(int i) {
  // Two buttons to a row, with the pressed cells 64 pixels to the right of the normal ones. Index
  // 3 gives c = 1 and r = 1: top 36, normal x 592, pressed x 656.
  int c = i % 2, r = i / 2;
  int top = 16 + 20 * r;
  qkSkinCells cells = column("panel_btn.bmp", 32, 20, 560 + 32 * c, top, top, top);
  cells.pressed = cell(624 + 32 * c, top, 32, 20);
  return cells;
}
qkSkinCells qkCSkinPanelBtn48x16::cells(int i) { return column("panel_btn.bmp", 48, 16, 392 + 48 * i, 264, 280, 280); }
qkSkinCells qkCSkinPanelBtn56x18::cells(int i) { return column("panel_btn.bmp", 56, 18, 500 + 56 * i, 116, 134, 116); }
qkSkinCells qkCSkinPanelBtn56x24::cells(int i) { return column("panel_btn.bmp", 56, 24, 216 + 56 * i, 176, 200, 200); }
qkSkinCells qkCSkinPanelBtn64x20::cells(int i) { return column("panel_btn.bmp", 64, 20, 64 * i, 0, 20, 0); }
qkSkinCells qkCSkinPanelBtn72x24::cells(int i) { return column("panel_btn.bmp", 72, 24, 72 * i, 176, 200, 200); }
qkSkinCells qkCSkinPanelBtn80x24::cells(int i) {
  // Index 0 shares its pressed row when disabled; the other indices have a third row at 120.
  return column("panel_btn.bmp", 80, 24, 320 + 80 * i, 72, 96, i == 0 ? 96 : 120);
}
qkSkinCells qkCSkinToolBtn::cells(int i) { return column("tool_btn.bmp", 56, 20, 56 * i, 0, 20, 0); }
qkSkinCells qkCSkinChangeBtn::cells(int i) { return column("change_btn.bmp", 144, 40, 144 * i, 480, 520, 520); }
qkSkinCells qkCSkinEditBtn72x24::cells(int i) {
  // Three buttons to a row, and each row of buttons is 72 high because it holds three 24 high
  // states. Index 4 gives c = 1 and r = 1: x 496, with tops 72, 96 and 120.
  int c = i % 3, r = i / 3;
  return column("edit_btn.bmp", 72, 24, 424 + 72 * c, 72 * r, 72 * r + 24, 72 * r + 48);
}
qkSkinCells qkCSkinWeaponListButton::cells(int i) {
  // The widths differ, so x cannot be computed from the index. Each start is the previous start
  // plus the previous width (120 + 200 = 320), and the two tables must change together.
  static constexpr int kX[] = {0, 120, 320, 360, 408};
  static constexpr int kWidth[] = {120, 200, 40, 48, 64};
  // An index out of range takes the nearest end, which keeps the table reads in bounds.
  int k = std::clamp(i, 0, 4);
  return column("list_weap.bmp", kWidth[k], 24, kX[k], 0, 24, 24);
}
// Three groups of buttons share one sheet: indices 0 to 4 are 64 wide, 5 to 9 are 96 wide and
// start again at x 0, and from 10 on the table gives place and width. Index 7 lies at x 192, top
// 180; index 12 takes the third row, x 0, top 104, width 118, with its pressed and disabled cell
// at 124. Negative indices count as 0 and those above 15 as 15.
qkSkinCells qkCSkinEditBtn::cells(int i) {
  if (i < 5) return column("edit_btn.bmp", 64, 32, 64 * std::max(i, 0), 0, 32, 32);
  if (i < 10) return column("edit_btn.bmp", 96, 32, 96 * (i - 5), 180, 212, 244);
  struct Row {
    int x, y, width;
  };
  static constexpr Row kRows[] = {{0, 64, 118}, {118, 64, 200}, {0, 104, 118}, {118, 104, 200}, {318, 104, 44}, {362, 104, 30}};
  const Row& row = kRows[std::clamp(i - 10, 0, 5)];
  return column("edit_btn.bmp", row.width, 20, row.x, row.y, row.y + 20, row.y + 20);
}
// Same pictures as the plain edit buttons; the difference is the toggle base, which can latch
// them.
qkSkinCells qkCSkinEditToggleBtn::cells(int i) { return qkCSkinEditBtn::cells(i); }
// There is a single button on this sheet, so the index is not used.
qkSkinCells qkCSkinIncomeButton::cells(int) { return column("income.bmp", 112, 32, 264, 0, 32, 32); }
qkSkinCells qkCSkinEndBtn::cells(int i) { return column("end_btn.bmp", 88, 32, 88 * i, 0, 32, 64); }
qkSkinCells qkCSkinTroopBtn::cells(int i) {
  // As in the weapon list, each start is the sum of the widths before it: 0, 60, then 60 + 70 =
  // 130.
  static constexpr int kX[] = {0, 60, 130};
  static constexpr int kWidth[] = {60, 70, 38};
  int k = std::clamp(i, 0, 2);
  return column("butai_btn.bmp", kWidth[k], 20, kX[k], 0, 20, 20);
}

qkSkinCells qkCSkinTerrainButton::cells(const qkTerrainPicture& terrain, int side) {
  const bool building = terrain.building;
  // Row 0 is the one without an owner, so side 2 reads row 3, top 96. A side outside 0 to 7 falls
  // back to row 0, and plain terrain uses row 0 whatever the side.
  int row = building && side >= 0 && side <= 7 ? side + 1 : 0;
  // The three states share one cell, so the picture looks the same although the button is
  // disabled.
  return column(building ? "land32_build.bmp" : "land32_base.bmp", 32, 32, 32 * terrain.image, 32 * row, 32 * row, 32 * row);
}

qkCSkinTerrainButton::qkCSkinTerrainButton(qkCWindow* parent, UINT id, int x, int y, const qkTerrainPicture* terrain, int side)
    : qkCSkinButton(parent, id, x, y, 32, 32) {
  // Without a terrain no image is loaded, and drawItem then returns without drawing.
  if (terrain) loadCells(cells(*terrain, side));
  // The button only shows a picture, so it is disabled to take no clicks or focus.
  EnableWindow(m_hWnd, FALSE);
}

// Each base named here must match the one the class was declared with in the header. The window
// takes its size from the cell of the same index, so families with mixed widths, such as the
// weapon list, get buttons that fit their pictures. The tool and terrain buttons are not listed
// because they have constructors of their own.
KRV_SKIN_CONSTRUCTOR(qkCSideMarkButton, qkCSkinButton)
KRV_SKIN_CONSTRUCTOR(qkCSideMarkButtonNoDisabled, qkCSkinButton)
KRV_SKIN_CONSTRUCTOR(qkCSkinBtn24x20, qkCSkinToggleButton)
KRV_SKIN_CONSTRUCTOR(qkCSkinComBtn, qkCSkinButton)
KRV_SKIN_CONSTRUCTOR(qkCSkinBtn28x20, qkCSkinToggleButton)
KRV_SKIN_CONSTRUCTOR(qkCSkinBtn32x20, qkCSkinToggleButton)
KRV_SKIN_CONSTRUCTOR(qkCSkinBtn48x16, qkCSkinButton)
KRV_SKIN_CONSTRUCTOR(qkCSkinBtn48x20, qkCSkinToggleButton)
KRV_SKIN_CONSTRUCTOR(qkCSkinPanelBtn48x22, qkCSkinToggleButton)
KRV_SKIN_CONSTRUCTOR(qkCSkinBtn42x20, qkCSkinButton)
KRV_SKIN_CONSTRUCTOR(qkCSkinAutoBtn64x24, qkCSkinButton)
KRV_SKIN_CONSTRUCTOR(qkCSkinEnvBtn, qkCSkinButton)
KRV_SKIN_CONSTRUCTOR(qkCSkinBtn96x20, qkCSkinButton)
KRV_SKIN_CONSTRUCTOR(qkCSkinAutoBtn128x24, qkCSkinButton)
KRV_SKIN_CONSTRUCTOR(qkCSkinBtn228x20, qkCSkinToggleButton)
KRV_SKIN_CONSTRUCTOR(qkCSkinBtn231x20, qkCSkinButton)
KRV_SKIN_CONSTRUCTOR(qkCSkinPanelBtn20x20, qkCSkinButton)
KRV_SKIN_CONSTRUCTOR(qkCSkinPanelBtn24x12, qkCSkinToggleButton)
KRV_SKIN_CONSTRUCTOR(qkCSkinPanelBtn32x20, qkCSkinToggleButton)
KRV_SKIN_CONSTRUCTOR(qkCSkinPanelBtn32x20Low, qkCSkinToggleButton)
KRV_SKIN_CONSTRUCTOR(qkCSkinPanelBtn48x16, qkCSkinButton)
KRV_SKIN_CONSTRUCTOR(qkCSkinPanelBtn56x18, qkCSkinButton)
KRV_SKIN_CONSTRUCTOR(qkCSkinPanelBtn56x24, qkCSkinButton)
KRV_SKIN_CONSTRUCTOR(qkCSkinPanelBtn64x20, qkCSkinToggleButton)
KRV_SKIN_CONSTRUCTOR(qkCSkinPanelBtn72x24, qkCSkinButton)
KRV_SKIN_CONSTRUCTOR(qkCSkinPanelBtn80x24, qkCSkinButton)
KRV_SKIN_CONSTRUCTOR(qkCSkinChangeBtn, qkCSkinButton)
KRV_SKIN_CONSTRUCTOR(qkCSkinEditBtn72x24, qkCSkinButton)
KRV_SKIN_CONSTRUCTOR(qkCSkinWeaponListButton, qkCSkinToggleButton)
KRV_SKIN_CONSTRUCTOR(qkCSkinEditBtn, qkCSkinButton)
KRV_SKIN_CONSTRUCTOR(qkCSkinEditToggleBtn, qkCSkinToggleButton)
KRV_SKIN_CONSTRUCTOR(qkCSkinIncomeButton, qkCSkinButton)
KRV_SKIN_CONSTRUCTOR(qkCSkinEndBtn, qkCSkinButton)
KRV_SKIN_CONSTRUCTOR(qkCSkinTroopBtn, qkCSkinToggleButton)
