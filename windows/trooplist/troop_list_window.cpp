/*
 * Shows one country's troop slots as an owner-drawn table with columns that can be hidden. m_rows
 * holds a packed side and slot index for each list row; sorting reorders it and repaints, while
 * the cell values are read from the world at drawing time. The TroopListOption bit mask and
 * kTroopListColumnWidths together decide drawing, header places, window width and click tests, so
 * these must stay in step. Clicks on the order and control cells become troop commands, not direct
 * writes. The stance chooser is a combo box inside the list, which passes its closing on to the
 * window.
 */
#include "windows/common/floating_windows.h"
#include "windows/trooplist/troop_list_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/control/skin/skin_button.h"
#include "framework/gdi/dc.h"
#include "engine/clock/game_thread.h"
#include "platform/core/paint.h"
#include "platform/win32.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/window_manager.h"
#include "windows/common/moving_rect.h"
#include "windows/common/picture_window.h"
#include "windows/common/text_cells.h"
#include "windows/common/window_context.h"
#include "windows/sort/sort_routines.h"
#include "windows/tool/tool_window.h"
#include "windows/troops/troop_info_dialog.h"
#include "windows/troops/troop_rename_dialog.h"
#include "world/data/names.h"
#include "world/model/game.h"
#include "windows/common/tool_frame.h"

// The widths match the header buttons made in createChildren and add up to 892. Bit k of
// TroopListOption shows column k, and header id 1001 + k sorts by it.
const int kTroopListColumnWidths[kTroopListColumns] = {24, 24, 48, 48, 228, 228, 32, 28, 32, 32, 60, 70, 38};

namespace {

// drawItem's offsets and its column lines count on this height, as do the chooser's position and
// the snapping of the window height.
constexpr int kRowHeight = 18;
constexpr int kDefaultX[kTroopListColumns] = {0, 24, 48, 96, 144, 372, 600, 632, 660, 692, 724, 784, 854};

// A row keeps the side in its low 16 bits and the slot index above them: slot 5 of side 2 is 5 *
// 65536 + 2 = 327682.
int sideOf(KRVCTroopRow row) { return static_cast<int>(row & 0xFFFF); }
int troopOf(KRVCTroopRow row) { return static_cast<int>(row >> 16); }

std::string format(const char* pattern, int value) {
  char text[32];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// Null when the tables are not there or the troop's weapon number lies beyond them, so callers
// have to test the result. The pointer leads into the table itself.
const KRVCWeapon* weaponOf(const KRVCGame& world, const KRVCTroop& troop) {
  const KRVCGameTables* tables = world.getGameTables();
  return tables && troop.m_weapon < tables->weapons.size() ? &tables->weapons[troop.m_weapon] : nullptr;
}

// The key of the state column: production, stored, carried, carrying.
int stateKey(const KRVCTroop& t) {
  // Ascending order is thus no state (0), stored (2), carried (4), carrying (6), production (8).
  // The first test that fits wins, so a troop in production gets 8 whatever flags it has.
  if (t.m_actionState == 24 || t.m_actionState == 25) return 8;
  if (t.hasFlag(KRVCTroop::Stored)) return 2;
  if (t.hasFlag(KRVCTroop::Carried)) return 4;
  if (t.hasFlag(KRVCTroop::Carrying)) return 6;
  return 0;
}

// Orders the target column. A troop target at column 12, row 7 gives 712 and a plain place there
// gives 7120000, so troop targets come before places other than 0,0. With coordinates below 100 a
// place stays under 100000000, which keeps troops without an order last.
long long targetKey(const KRVCGame& world, const KRVCTroop& t) {
  if (t.m_command.code == 0) return 100000000;
  int list, index;
  // list and index hold values only when the call returns nonzero.
  if (t.getCommandTargetTroop(list, index) != 0) {
    const KRVCTroop& target = world.getTroop(list, index);
    return target.m_col + 100 * target.m_row;
  }
  return static_cast<long long>(t.m_command.targetCol + 100 * t.m_command.targetRow) * 10000;
}

// The comparators' keys with the troop index as the tie-break (-1: none).
bool keyLess(long long a, long long b, int indexA, int indexB, bool tieBreak) {
  // The slot number decides between equal keys; otherwise their order would depend on how the
  // previous sort left the rows.
  if (a != b) return a < b;
  return tieBreak && indexA < indexB;
}

}  // namespace

// The list has a row for each slot up to the country's troop limit, which may lie beyond the
// troops that exist, so the bounds are tested before getTroop. A side of -1 would unpack as 65535
// and fail the first test.
bool isTroopRowValid(const KRVCGame& world, KRVCTroopRow row) {
  const int side = sideOf(row), index = troopOf(row);
  if (side >= KRVCGame::kCountries || index >= world.getTroopCount(side)) return false;
  return world.getTroop(side, index).m_inUse != 0;
}

bool compareTroopRows(const KRVCGame& world, int header, KRVCTroopRow a, KRVCTroopRow b) {
  const int ia = troopOf(a), ib = troopOf(b);
  // The number order needs no troop behind the row, so it is settled before the validity tests and
  // mixes empty slots with the others.
  if (header == 1001) return ia < ib;
  const bool va = isTroopRowValid(world, a), vb = isTroopRowValid(world, b);
  // In the other columns a slot in use comes before an empty one, whatever their values.
  if (va != vb) return va;
  if (!va) return true;
  const KRVCTroop& ta = world.getTroop(sideOf(a), ia);
  const KRVCTroop& tb = world.getTroop(sideOf(b), ib);
  const KRVCWeapon* wa = weaponOf(world, ta);
  const KRVCWeapon* wb = weaponOf(world, tb);
  switch (header) {
    case 1002: return keyLess(wa ? wa->unitClass : 0, wb ? wb->unitClass : 0, ia, ib, true);
    case 1003: return keyLess(stateKey(ta), stateKey(tb), ia, ib, true);
    // Column first, then row: column 12, row 7 gives 12007. targetKey puts the row first instead.
    case 1004: return keyLess(ta.m_col * 1000 + ta.m_row, tb.m_col * 1000 + tb.m_row, ia, ib, true);
    // The comparison is bounded by the array because a name may fill it with no terminator;
    // drawItem uses strnlen for the same reason. Equal names get no tie-break here.
    case 1005: return std::strncmp(ta.m_name, tb.m_name, sizeof ta.m_name) < 0;
    case 1006: return wa && wb && std::strcmp(wa->name, wb->name) < 0;
    case 1007: return keyLess(ta.getUnits(), tb.getUnits(), ia, ib, true);
    case 1008: return keyLess(getTroopRankOf(sideOf(a), ia), getTroopRankOf(sideOf(b), ib), ia, ib, true);
    case 1009: return keyLess(ta.m_fatigue, tb.m_fatigue, ia, ib, true);
    case 1010: return keyLess(ta.m_fuel, tb.m_fuel, ia, ib, true);
    // Code 0, no order, counts as 100 and so comes after the codes below 100.
    case 1011: return keyLess(ta.m_command.code ? ta.m_command.code : 100, tb.m_command.code ? tb.m_command.code : 100, ia, ib, true);
    case 1012: return keyLess(targetKey(world, ta), targetKey(world, tb), ia, ib, true);
    case 1013:
      return keyLess(ta.hasFlag(KRVCTroop::ManualControl) ? 0 : 1, tb.hasFlag(KRVCTroop::ManualControl) ? 0 : 1, ia, ib, true);
  }
  return false;
}

// Repeated clicks on one header go ascending, descending, ascending. The rows are sorted afresh
// each time, so a click also takes in values that have changed since the last one.
void sortTroopRows(const KRVCGame& world, std::vector<KRVCTroopRow>& rows, int header, bool again, bool& reversed) {
  selectionSort(rows, [&](KRVCTroopRow a, KRVCTroopRow b) { return compareTroopRows(world, header, a, b); });
  if (!again) {
    reversed = false;
    return;
  }
  if (reversed) {
    reversed = false;  // a third click leaves the rows ascending, as just sorted
    return;
  }
  reversed = true;
  auto end = rows.end();
  // Empty slots stay last, except in the number order.
  if (header != 1001) end = std::find_if(rows.begin(), rows.end(), [&](KRVCTroopRow r) { return !isTroopRowValid(world, r); });
  // With units of 3, 5 and 8 followed by two empty slots, this gives 8, 5, 3 and leaves the empty
  // slots at the bottom.
  std::reverse(rows.begin(), end);
}

// --- The list box.

KRVCTroopListBox::KRVCTroopListBox(qkCWindow* parent, const KRVCGame& world, const std::vector<KRVCTroopRow>& rows)
    : qkCListBox(parent, KRVCTroopListWindow::kList, LBS_OWNERDRAWFIXED | LBS_DISABLENOSCROLL | WS_CLIPCHILDREN),
      m_world(world),
      m_rows(rows) {}

int KRVCTroopListBox::onMessage(qkCMessage& msg) {
  // Null until createChildren has made the chooser, which it does after the list itself. For
  // WM_KILLFOCUS, wParam is the window that receives the focus.
  HWND stanceBox = GetDlgItem(m_hWnd, KRVCTroopListWindow::kStanceBox);
  // The focus going to the stance chooser, which the window opens over a row, leaves it open.
  if (msg.message == WM_KILLFOCUS && m_pParent && (stanceBox == nullptr || reinterpret_cast<HWND>(msg.wParam) != stanceBox))
    PostMessageA(m_pParent->getHandle(), KRVCTroopListWindow::kCloseStanceBox, 0, 0);
  // A right click on the list is handed to the window, which answers it by asking to be closed.
  if (msg.message == WM_RBUTTONDOWN && m_pParent) PostMessageA(m_pParent->getHandle(), WM_RBUTTONDOWN, 0, 0);
  return qkCListBox::onMessage(msg);
}

// The chooser's choice is taken at once, not posted: a click on another row that takes the focus
// from it may open it again for that row.
int KRVCTroopListBox::onCommand(qkCMessage& msg, UINT id, UINT code) {
  // The combo box reports to its parent, which is this list. One choice can bring both codes; the
  // second finds no troop under edit in closeStanceBox and has no effect.
  if (id == KRVCTroopListWindow::kStanceBox && (code == CBN_CLOSEUP || code == CBN_KILLFOCUS) && m_pParent) {
    SendMessageA(m_pParent->getHandle(), KRVCTroopListWindow::kCloseStanceBox, 0, 0);
    return 1;
  }
  return qkCListBox::onCommand(msg, id, code);
}

void KRVCTroopListBox::drawItem(DRAWITEMSTRUCT* item) {
  // Windows sends item -1 when an empty list has the focus.
  if (static_cast<int>(item->itemID) < 0 || item->itemID >= m_rows.size()) return;
  HDC dc = item->hDC;
  const RECT r = item->rcItem;
  HBRUSH white = CreateSolidBrush(PALETTERGB(255, 255, 255));
  FillRect(dc, &r, white);
  DeleteObject(white);
  HGDIOBJ oldFont = SelectObject(dc, getWindowContext().font14());
  SetBkMode(dc, TRANSPARENT);
  const KRVCTroopRow row = m_rows[item->itemID];
  const int side = sideOf(row), index = troopOf(row);
  // A slot in use with strength 0 is drawn as empty too, although isTroopRowValid accepts it and
  // it sorts among the live rows.
  const bool valid = isTroopRowValid(m_world, row) && m_world.getTroop(side, index).m_strength != 0;
  const KRVCTroop* t = valid ? &m_world.getTroop(side, index) : nullptr;
  const KRVCWeapon* w = t ? weaponOf(m_world, *t) : nullptr;
  const KRVCGameTables* tables = m_world.getGameTables();
  const int option = m_world.environment().TroopListOption;
  int x = r.left;
  // Draws at the current x, which it captures by reference, so it must be called before x moves on
  // to the next column.
  auto cell = [&](int k, const std::string& text, COLORREF colour = PALETTERGB(0, 0, 0), UINT align = DT_CENTER, int inset = 0) {
    SetTextColor(dc, colour);
    drawCellText(dc, text.c_str(), x + inset, r.top + 2, x + kTroopListColumnWidths[k], r.top + 16, align);
  };
  for (int k = 0; k < kTroopListColumns; ++k) {
    // A hidden column leaves x where it is, so the next visible one closes the gap, as
    // layOutColumns does for the headers.
    if (!(option & (1 << k))) continue;
    const int width = kTroopListColumnWidths[k];
    // The slot number, counted from 1, is drawn for empty slots too.
    if (k == 0) {
      cell(k, format("%3d", index + 1));
    } else if (!t || !w) {
      static const char* const kEmpty[kTroopListColumns] = {"", "", "------", "", "--------------------------------",
                                                            "--------------------------------", "--", "--", "--", "---",
                                                            "--------", "---------", "-----"};
      // The two coordinates have 21 pixels each, with a single pixel as the separator at x + 24.
      // The live cell below uses the same places, so the columns line up.
      if (k == 3) {
        SetTextColor(dc, PALETTERGB(0, 0, 0));
        drawCellText(dc, "---", x, r.top + 2, x + 21, r.top + 16, DT_CENTER);
        SetPixel(dc, x + 24, r.top + 15, PALETTERGB(0, 0, 0));
        drawCellText(dc, "---", x + 26, r.top + 2, x + 47, r.top + 16, DT_CENTER);
      } else {
        cell(k, kEmpty[k], PALETTERGB(0, 0, 0), k == 4 || k == 5 ? DT_LEFT : DT_CENTER, k == 4 || k == 5 ? 2 : 0);
      }
    } else if (k == 1) {
      // The icon code picks the column of the sheet and the side the row, one row down: code 3 for
      // side 1 is cut from 48, 32.
      if (tables) getWindowContext().categorySheet().copyPiece(dc, 16 * w->getIconCode(tables->weapons), 16 * (side + 1), 16, 16, x + 4, r.top + 1);
    } else if (k == 2) {
      // Production is tested first and hides the other states. Only a stored troop supplies its
      // own wording.
      const std::string text = t->m_actionState == 24 || t->m_actionState == 25 ? "生産中"
                               : t->hasFlag(KRVCTroop::Carried)                 ? "搭乗中"
                               : t->hasFlag(KRVCTroop::Stored)                  ? t->getServiceStateText()
                               : t->hasFlag(KRVCTroop::Carrying)                ? "搭載中"
                                                                                : "";
      cell(k, text);
    } else if (k == 3) {
      SetTextColor(dc, PALETTERGB(0, 0, 0));
      drawCellText(dc, format("%3d", t->m_col).c_str(), x, r.top + 2, x + 21, r.top + 16, DT_CENTER);
      SetPixel(dc, x + 24, r.top + 15, PALETTERGB(0, 0, 0));
      drawCellText(dc, format("%3d", t->m_row).c_str(), x + 26, r.top + 2, x + 47, r.top + 16, DT_CENTER);
    } else if (k == 4) {
      cell(k, std::string(t->m_name, strnlen(t->m_name, sizeof t->m_name)), PALETTERGB(0, 0, 0), DT_LEFT, 2);
    } else if (k == 5) {
      cell(k, w->name, PALETTERGB(0, 0, 0), DT_LEFT, 2);
    } else if (k == 6) {
      // Integer quarters and halves of the full count: for 10 units, 2 or fewer is red, 3 to 5
      // orange and 6 or more black.
      const int units = t->getUnits(), full = w->unitsPerTroop;
      cell(k, format("%2d", units), units <= full / 4 ? KRVC_RED : units <= full / 2 ? KRVC_ORANGE : PALETTERGB(0, 0, 0));
    } else if (k == 7) {
      cell(k, getRankLetter(t->getRank()));
    } else if (k == 8) {
      // Here a high value is the bad one: 25 to 36 is orange and 37 or more red.
      cell(k, format("%2d", t->m_fatigue), t->m_fatigue > 36 ? KRVC_RED : t->m_fatigue > 24 ? KRVC_ORANGE : PALETTERGB(0, 0, 0));
    } else if (k == 9) {
      // A pack number past 3 falls back to pack 0 to keep the index in range. With a capacity of
      // 70 the fuel is red up to 17 and orange up to 35.
      const int capacity = w->packs[t->m_pack < 4 ? t->m_pack : 0].fuelCapacity;
      cell(k, format("%3d", t->m_fuel), t->m_fuel <= capacity / 4 ? KRVC_RED : t->m_fuel <= capacity / 2 ? KRVC_ORANGE : PALETTERGB(0, 0, 0));
    } else if (k == 10) {
      // Under manual control the cell names the order, under automatic control the stance. The
      // remainder keeps the stance within the seven that openStanceBox can offer.
      cell(k, t->hasFlag(KRVCTroop::ManualControl) ? getActionName(t->m_command.code) : getTroopStrategyName(t->m_strategy % 7));
    } else if (k == 11) {
      int list, target;
      if (t->m_command.code == 0) {
        cell(k, "---------");
      } else {
        int col = t->m_command.targetCol, rowNumber = t->m_command.targetRow;
        if (t->getCommandTargetTroop(list, target) != 0) {
          const KRVCTroop& other = m_world.getTroop(list, target);
          if (const KRVCWeapon* ow = weaponOf(m_world, other); ow && tables)
            getWindowContext().categorySheet().copyPiece(dc, 16 * ow->getIconCode(tables->weapons), 16 * (list % 100 + 1), 16, 16, x + 2, r.top + 1);
          // For a troop target the cell shows where that troop stands now, not the place stored
          // with the order.
          col = other.m_col, rowNumber = other.m_row;
        } else if (tables && m_world.isOnMap(col, rowNumber)) {
          const int landIndex = m_world.getCell(col, rowNumber).m_land;
          // Terrain numbers beyond the table get no icon, but the coordinates below are still
          // drawn.
          if (landIndex < static_cast<int>(tables->lands.size())) {
            const KRVCLand& land = tables->lands[landIndex];
            // The building list may grow on the game thread: its owner is read under the world's lock.
            const int owner = m_world.readLocked([&] {
              const KRVCBuilding* building = m_world.findBuildingAt(col, rowNumber);
              return building ? int{building->m_owner} : 0;
            });
            // Above category 9 the sheet has a row per owner: image 4 of owner 2 is cut from 64,
            // 32, and with no building found the owner is 0. Other terrain comes from one fixed
            // row.
            if (land.category > 9) getWindowContext().terrainSheet16(true).copyPieceTransparent(dc, 16 * land.image, 16 * owner, 16, 16, x + 2, r.top + 1);
            else getWindowContext().terrainSheet16(false).copyPieceTransparent(dc, 16 * land.image, 16, 16, 16, x + 2, r.top + 1);
          }
        }
        char text[16];
        std::snprintf(text, sizeof text, "%3d,%3d", col, rowNumber);
        SetTextColor(dc, PALETTERGB(0, 0, 0));
        drawCellText(dc, text, x + 20, r.top + 2, x + width, r.top + 16);
      }
    } else if (k == 12) {
      cell(k, t->hasFlag(KRVCTroop::ManualControl) ? "ﾏﾆｭｱﾙ" : "ｵｰﾄ");
    }
    x += width;
    // The line is left out near the right edge, so the last column does not get one against the
    // border.
    if (x < r.right - 8) {
      HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
      MoveToEx(dc, x - 1, r.top, nullptr);
      LineTo(dc, x - 1, r.top + 18);
      SelectObject(dc, old);
    }
  }
  // Inverting comes last, over the finished row, so the cells need no separate colours for a
  // selected row.
  if (item->itemState & ODS_SELECTED) InvertRect(dc, &r);
  SelectObject(dc, oldFont);
}

// --- The window.

KRVCTroopListWindow::KRVCTroopListWindow(qkCWindow* mainWindow, KRVCGame& world)
    : qkCWindow(kClassName, mainWindow, 0), m_world(world) {
  // Without a local country, developer mode shows the first country still alive. Otherwise the
  // side stays negative and the list is empty.
  m_side = world.getLocalCountry();
  if (m_side < 0 && getWindowContext().isDeveloperMode())
    for (int s = 0; s < KRVCGame::kCountries; ++s)
      if (world.isCountryAlive(s)) {
        m_side = s;
        break;
      }
  createChildren();
}

KRVCTroopListWindow::~KRVCTroopListWindow() = default;

// With all columns on this is 892; with the two 228 wide name columns off it is 436.
int KRVCTroopListWindow::visibleWidth() const {
  int width = 0;
  for (int k = 0; k < kTroopListColumns; ++k)
    if (m_world.environment().TroopListOption & (1 << k)) width += kTroopListColumnWidths[k];
  return width;
}

// The height that is not rows: the frame, a border above and below, and 36 for the 20 pixel
// headers and the 16 pixel bottom line.
int KRVCTroopListWindow::frameExtra() const { return m_frameHeight + 2 * GetSystemMetrics(SM_CYBORDER) + 36; }

void KRVCTroopListWindow::createChildren() {
  if (!createToolFrame(*this, "部隊表", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                       static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH))))
    return;
  // The frame is measured first because the default sizes below and frameExtra read it.
  const SIZE frame = getFrameSize();
  m_frameWidth = frame.cx;
  m_frameHeight = frame.cy;
  const int left = readPlacementValue(kClassName, "WindowPosLeft", 0);
  const int top = readPlacementValue(kClassName, "WindowPosTop", 0);
  // 910 is the 892 of all columns and 18 for the scroll bar. The default height of 360 holds 36
  // for headers and bottom line and 324 for 18 rows.
  const int right = readPlacementValue(kClassName, "WindowPosRight", left + m_frameWidth + 910);
  const int bottom = readPlacementValue(kClassName, "WindowPosBottom", top + frameExtra() - 36 + 360);
  moveInWorkArea(left, top, right - left, bottom - top, FALSE, 1);
  RECT client;
  GetClientRect(m_hWnd, &client);
  m_pList = new KRVCTroopListBox(this, m_world, m_rows);
  m_pList->createInRect(0, 20, visibleWidth() + 18, std::max<int>(client.bottom - 36, 18));
  SendMessageA(m_pList->getHandle(), LB_SETITEMHEIGHT, 0, kRowHeight);
  // The place in this list must equal the column number, since sortBy and layOutColumns index it
  // by column. The x values hold only until layOutColumns moves the headers.
  m_headers = {new qkCSkinBtn24x20(this, 0, 1001, 0, 0),  new qkCSkinBtn24x20(this, 1, 1002, 24, 0),
               new qkCSkinBtn48x20(this, 4, 1003, 48, 0),  new qkCSkinBtn48x20(this, 5, 1004, 96, 0),
               new qkCSkinBtn228x20(this, 1, 1005, 144, 0), new qkCSkinBtn228x20(this, 0, 1006, 372, 0),
               new qkCSkinBtn32x20(this, 0, 1007, 600, 0),  new qkCSkinBtn28x20(this, 0, 1008, 632, 0),
               new qkCSkinBtn32x20(this, 1, 1009, 660, 0),  new qkCSkinBtn32x20(this, 2, 1010, 692, 0),
               new qkCSkinTroopBtn(this, 0, 1011, 724, 0),  new qkCSkinTroopBtn(this, 1, 1012, 784, 0),
               new qkCSkinTroopBtn(this, 2, 1013, 854, 0)};
  // sortBy alone decides which header is latched.
  for (qkCSkinToggleButton* header : m_headers) header->m_bLatchEnabled = 0;
  // Made at 0, 0; layOut puts them along the bottom edge.
  for (auto [id, column] : {std::pair<UINT, int>{kAllManual, 5}, {kAllAutomatic, 4}, {kDetail, 0}, {kRename, 1}, {kShow, 2}})
    new qkCSkinBtn48x16(this, column, id, 0, 0);
  // Renaming waits for a chosen troop and a standing clock.
  EnableWindow(GetDlgItem(m_hWnd, kRename), FALSE);
  HWND option = CreateWindowExA(0, WC_BUTTONA, ">>", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 16, 16, m_hWnd,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kOption)), nullptr, nullptr);
  SendMessageA(option, WM_SETFONT, reinterpret_cast<WPARAM>(getWindowContext().font12()), 0);
  EnableWindow(option, getWindowContext().hasTroopListOption() ? TRUE : FALSE);
  HWND count = CreateWindowExA(WS_EX_STATICEDGE, WC_STATICA, "", WS_CHILD | WS_VISIBLE, 0, 0, 102, 16, m_hWnd,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kCount)), nullptr, nullptr);
  SendMessageA(count, WM_SETFONT, reinterpret_cast<WPARAM>(getWindowContext().font14()), 0);
  // Needs the list and the count field, which it fills, so it comes after both.
  showSide(m_side);
  // No column counts as sorted yet, so the call below is taken as a first click and sorts
  // ascending.
  m_sortColumn = -1;
  sortBy(1001);
  GetClientRect(m_hWnd, &client);
  layOut(client.right, client.bottom);
  layOutColumns();
  // The stance chooser lives inside the list, over the order column.
  m_hStanceBox = CreateWindowExA(WS_EX_TOPMOST, WC_COMBOBOXA, "", WS_CHILD | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 0, 60, 256,
                                 m_pList->getHandle(), reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kStanceBox)), nullptr, nullptr);
  SendMessageA(m_hStanceBox, WM_SETFONT, reinterpret_cast<WPARAM>(getWindowContext().font12()), 0);
  SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
  ShowWindow(m_hWnd, SW_SHOW);
  UpdateWindow(m_hWnd);
}

void KRVCTroopListWindow::updateCount() {
  char text[48] = "部隊数";
  if (m_side >= 0)
    std::snprintf(text, sizeof text, "部隊数 %3d/%3d", m_world.countLiveTroops(m_side), m_world.getCountry(m_side).m_troopLimit);
  SetWindowTextA(GetDlgItem(m_hWnd, kCount), text);
}

void KRVCTroopListWindow::showSide(int side) {
  // Has to run before m_side changes: the choice is committed to a troop of the side still shown.
  closeStanceBox(true);
  m_side = side;
  updateCount();
  HWND list = m_pList->getHandle();
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  m_rows.clear();
  if (side >= 0 && side < KRVCGame::kCountries)
    for (int i = 0; i < m_world.getCountry(side).m_troopLimit; ++i) {
      // Rows are made up to the troop limit, not just for existing troops, so free slots show as
      // dashes. They start in number order.
      m_rows.push_back(static_cast<KRVCTroopRow>(i) << 16 | static_cast<KRVCTroopRow>(side));
      // The value added is not read back here. The list only needs the right number of items,
      // since drawItem looks the row up in m_rows.
      SendMessageA(list, LB_ADDSTRING, 0, static_cast<LPARAM>(i));
    }
  RECT window;
  GetWindowRect(m_hWnd, &window);
  // Setting the same size again makes Windows ask WM_GETMINMAXINFO, which fits the height to the
  // new side's troop limit.
  SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left, window.bottom - window.top, SWP_NOMOVE | SWP_NOZORDER);
}

void KRVCTroopListWindow::sortBy(int header) {
  if (m_side < 0) return;
  const bool again = header == m_sortColumn;
  sortTroopRows(m_world, m_rows, header, again, m_bReversed);
  // A repeated click changes only the direction, so the latches stay as they are.
  if (!again) {
    for (int k = 0; k < kTroopListColumns; ++k) {
      m_headers[k]->m_bLatched = 1001 + k == header ? 1 : 0;
      InvalidateRect(m_headers[k]->getHandle(), nullptr, FALSE);
    }
    m_sortColumn = header;
  }
  InvalidateRect(m_pList->getHandle(), nullptr, FALSE);
  // The focus goes back to the list, so the arrow keys move the selection after a click on a
  // header.
  SetFocus(m_pList->getHandle());
}

void KRVCTroopListWindow::layOut(int width, int height) {
  if (m_pList == nullptr) return;  // sized during creation, before the children exist
  MoveWindow(m_pList->getHandle(), 0, 20, width, std::max(height - 36, 0), TRUE);
  const int y = height - 16;
  // Distances of the left edges from the right border. The buttons are 48 wide: in a client 910
  // wide kShow starts at 842 and ends 20 pixels short of the border.
  const std::pair<int, int> buttons[] = {{kAllManual, 280}, {kAllAutomatic, 232}, {kDetail, 164}, {kRename, 116}, {kShow, 68}};
  for (auto [id, fromRight] : buttons) SetWindowPos(GetDlgItem(m_hWnd, id), nullptr, width - fromRight, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SetWindowPos(GetDlgItem(m_hWnd, kCount), nullptr, 0, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SetWindowPos(GetDlgItem(m_hWnd, kOption), nullptr, width - 16, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  getWindowContext().dockTroopListOption();
}

void KRVCTroopListWindow::layOutColumns() {
  const int option = m_world.environment().TroopListOption;
  int x = 0;
  // Stays -1 while the order column is hidden, which tells clickRow not to open the chooser. With
  // all columns on it becomes 724, and 700 without the number column.
  m_stanceX = -1;
  for (int k = 0; k < kTroopListColumns; ++k) {
    HWND header = m_headers[k]->getHandle();
    if (option & (1 << k)) {
      if (k == 10) m_stanceX = x;
      SetWindowPos(header, nullptr, x, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      ShowWindow(header, SW_SHOW);
      x += kTroopListColumnWidths[k];
    } else {
      ShowWindow(header, SW_HIDE);
    }
  }
  RECT window;
  GetWindowRect(m_hWnd, &window);
  // At least 362 are kept, however few columns show, so that the bottom line has room; 18 are for
  // the scroll bar.
  const int width = m_frameWidth + std::max(visibleWidth(), 362) + 18;
  // Keep the right edge where it is.
  POINT topLeft{window.right - width, window.top};
  // GetWindowRect gives screen coordinates, but SetWindowPos places a child in those of its
  // parent.
  if (m_pParent) ScreenToClient(m_pParent->getHandle(), &topLeft);
  SetWindowPos(m_hWnd, nullptr, topLeft.x, topLeft.y, width, window.bottom - window.top, SWP_NOZORDER);
}

void KRVCTroopListWindow::updateRenameButton() {
  const int troop = selectedTroop();
  const bool present = troop >= 0 && m_world.getTroop(m_side, troop).getAliveState() == 1;
  EnableWindow(GetDlgItem(m_hWnd, kRename), present && m_world.isCommandPaused() ? TRUE : FALSE);
}

// Turns the selected row into a slot index through m_rows, as the two differ once the table is
// sorted. Gives -1 for no selection and for an empty slot.
int KRVCTroopListWindow::selectedTroop() const {
  const LRESULT row = SendMessageA(m_pList->getHandle(), LB_GETCURSEL, 0, 0);
  if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size() || !isTroopRowValid(m_world, m_rows[row])) return -1;
  return troopOf(m_rows[row]);
}

void KRVCTroopListWindow::openStanceBox(int row, int troop) {
  // Bit n set means that stance n may be chosen for this troop.
  const int mask = m_world.getCommandGroupMask(m_side, troop);
  SendMessageA(m_hStanceBox, CB_RESETCONTENT, 0, 0);
  const int current = m_world.getTroop(m_side, troop).m_strategy;
  for (int stance = 0; stance < 7; ++stance) {
    if (!(mask >> stance & 1)) continue;
    const LRESULT item = SendMessageA(m_hStanceBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(getTroopStrategyName(stance)));
    // Item positions shift when stances are left out, so the number travels as item data: a mask
    // of 37 offers stances 0, 2 and 5 as items 0, 1 and 2.
    SendMessageA(m_hStanceBox, CB_SETITEMDATA, static_cast<WPARAM>(item), stance);
    if (stance == current) SendMessageA(m_hStanceBox, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
  }
  const LRESULT topRow = SendMessageA(m_pList->getHandle(), LB_GETTOPINDEX, 0, 0);
  // Counted from the first row in view: row 12 with row 10 at the top puts the chooser at y 36.
  SetWindowPos(m_hStanceBox, HWND_TOP, m_stanceX, (row - static_cast<int>(topRow)) * kRowHeight, 0, 0, SWP_NOSIZE);
  ShowWindow(m_hStanceBox, SW_SHOW);
  SetFocus(m_hStanceBox);
  // Marks the chooser as open; closeStanceBox does nothing while this is negative.
  m_editedTroop = troop;
}

void KRVCTroopListWindow::closeStanceBox(bool commit) {
  if (m_editedTroop < 0 || m_hStanceBox == nullptr) return;
  const LRESULT item = SendMessageA(m_hStanceBox, CB_GETCURSEL, 0, 0);
  // With nothing chosen, as when the troop's present stance is not on offer, item is negative and
  // no order goes out.
  if (commit && item >= 0 && m_side >= 0 && m_editedTroop < m_world.getTroopCount(m_side)) {
    // The stance reaches the troop as an order, on every machine at the same minute.
    const auto stance = static_cast<int>(SendMessageA(m_hStanceBox, CB_GETITEMDATA, static_cast<WPARAM>(item), 0));
    m_world.issueTroopCommand(m_side, m_editedTroop, makeTroopControlOrder(KRVCControlKept, stance));
  }
  // Cleared before the chooser is hidden or loses the focus: either can bring another close
  // request through the list, which then returns at the top and issues no second order.
  m_editedTroop = -1;
  // Read before hiding, which can itself move the focus. The list takes it only from the chooser,
  // not from another window the player has clicked.
  const bool hadFocus = GetFocus() == m_hStanceBox;
  ShowWindow(m_hStanceBox, SW_HIDE);
  if (hadFocus) SetFocus(m_pList->getHandle());
  InvalidateRect(m_pList->getHandle(), nullptr, FALSE);
}

void KRVCTroopListWindow::clickRow(int row, int x) {
  if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size() || !isTroopRowValid(m_world, m_rows[row])) return;
  const int troop = troopOf(m_rows[row]);
  const bool manual = m_world.getTroop(m_side, troop).hasFlag(KRVCTroop::ManualControl);
  const int option = m_world.environment().TroopListOption;
  // The control column is the last, so it starts its own width before the end: 892 - 38 = 854 with
  // all columns on. The value means something only when bit 12 is set, which the test below
  // checks.
  const int lastX = visibleWidth() - kTroopListColumnWidths[12];
  // Only a troop under automatic control shows a stance in this column, so only there does a click
  // open the chooser. 60 is the width of the order column.
  if (!manual && m_stanceX >= 0 && x >= m_stanceX && x < m_stanceX + 60) {
    openStanceBox(row, troop);
  } else if ((option & (1 << 12)) && x >= lastX && x < lastX + kTroopListColumnWidths[12]) {
    if (manual) {
      KRVCToolWindow::releaseTroop(m_world, m_side, troop);
    } else {
      KRVCToolWindow::holdTroop(m_world, m_side, troop);
    }
    InvalidateRect(m_pList->getHandle(), nullptr, FALSE);
  }
}

int KRVCTroopListWindow::onCommand(qkCMessage& msg, UINT id, UINT code) {
  if (id >= kFirstHeader && id < kFirstHeader + kTroopListColumns) {
    sortBy(static_cast<int>(id));
    return 1;
  }
  switch (id) {
    case kList:
      if (code == LBN_SELCHANGE) {
        updateRenameButton();
        // Only a press of the mouse picks a cell: the arrow keys move the selection wherever the
        // pointer happens to rest.
        if (GetKeyState(VK_LBUTTON) < 0) {
          POINT at;
          GetCursorPos(&at);
          ScreenToClient(m_pList->getHandle(), &at);
          clickRow(static_cast<int>(SendMessageA(m_pList->getHandle(), LB_GETCURSEL, 0, 0)), at.x);
        }
      } else if (code == LBN_DBLCLK) {
        // Posted, so the list finishes with the double click before the troop is shown.
        PostMessageA(m_hWnd, WM_COMMAND, kShow, 0);
      }
      return 1;
    case kDetail: {
      const int troop = selectedTroop();
      if (troop < 0 || m_world.getOpenDialogCount() > 0) return 1;
      KRVCGameThread* thread = m_world.getGameThread();
      // Remembers whether the clock is stopped here, so that closing the dialog does not restart
      // one that was already paused or waiting for the local country.
      const bool pause = thread && !m_world.hooks().isWaitingForLocalCountry() && !m_world.isCommandPaused();
      if (pause) thread->pauseClock(true);
      KRVCTroopInfoDialog dialog(this, m_world, m_side, troop);
      dialog.create();
      if (pause) thread->resumeClock();
      return 1;
    }
    case kRename: {
      // The clock may have started or stopped since the row was selected, so the button is brought
      // up to date and the condition tested again.
      updateRenameButton();
      const int troop = selectedTroop();
      // The name is written while the game thread stands still.
      if (troop < 0 || !m_world.isCommandPaused()) return 1;
      KRVCTroopRenameDialog dialog(this, m_world, m_side, troop);
      dialog.create();
      if (dialog.getResult() == 1) {
        InvalidateRect(m_pList->getHandle(), nullptr, FALSE);
        SetFocus(m_pList->getHandle());
        getWindowContext().refreshPanelTroop();
      }
      return 1;
    }
    case kShow: {
      const int troop = selectedTroop();
      if (troop >= 0) getWindowContext().showTroopEverywhere(m_side, troop);
      return 1;
    }
    case kAllAutomatic: KRVCToolWindow::releaseAllTroops(m_world); return 1;
    case kAllManual: KRVCToolWindow::holdAllTroops(m_world); return 1;
    case kOption:
      SetFocus(GetDlgItem(m_hWnd, kShow));
      // The label is set ahead of the request: an option window now visible is about to close, so
      // the button offers to open it again.
      SetDlgItemTextA(m_hWnd, kOption, getWindowContext().isTroopListOptionVisible() ? ">>" : "<<");
      getWindowContext().askMain(KRVCMainRequest::ToggleTroopListOption);
      return 1;
    // Taken here so that Enter and Escape do nothing in this window.
    case IDOK:
    case IDCANCEL: return 1;
  }
  return 0;
}

int KRVCTroopListWindow::onMessage(qkCMessage& msg) {
  switch (msg.message) {
    case WM_DESTROY: savePlacement(kClassName); return 0;
    case WM_SIZE: layOut(LOWORD(msg.lParam), HIWORD(msg.lParam)); return 0;
    case WM_WINDOWPOSCHANGED: {
      // Raised to the top: the companion option window comes along.
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(msg.lParam);
      // Only a real move to the top counts; changes of place or size alone carry SWP_NOZORDER
      // here.
      if (pos && !(pos->flags & SWP_NOZORDER) && pos->hwndInsertAfter == HWND_TOP) if (m_pList) getWindowContext().dockTroopListOption();
      return 0;
    }
    case WM_MOVE:
      if (m_pList) getWindowContext().dockTroopListOption();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(msg.lParam);
      const int width = m_frameWidth + std::max(visibleWidth(), 362) + 18;
      // Least and greatest width are the same, so only the height can be dragged.
      info->ptMaxSize.x = info->ptMinTrackSize.x = info->ptMaxTrackSize.x = width;
      const int limit = m_side >= 0 ? m_world.getCountry(m_side).m_troopLimit : 0;
      // At most one row per slot: a limit of 100 allows 1800 pixels of rows beyond frameExtra.
      info->ptMaxTrackSize.y = frameExtra() + limit * kRowHeight;
      info->ptMinTrackSize.y = frameExtra();
      return 1;
    }
    case WM_SIZING:
      snapSizingToRows(*reinterpret_cast<RECT*>(msg.lParam), msg.wParam, frameExtra(), kRowHeight);
      // Tells Windows that the rectangle may have been changed.
      msg.result = TRUE;
      return 1;
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN: msg.result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH)); return 1;
    case WM_LBUTTONDOWN: SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE); return 0;
    // Presses on the child windows do not reach this window as its own, so this notice lets a
    // click on the list or a button raise it, and a right click close it.
    case WM_PARENTNOTIFY:
      if (LOWORD(msg.wParam) == WM_LBUTTONDOWN) SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
      if (LOWORD(msg.wParam) == WM_RBUTTONDOWN) getWindowContext().askMain(KRVCMainRequest::CloseTroopList);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_CLOSE:
      getWindowContext().askMain(KRVCMainRequest::CloseTroopList);
      return 1;
    case WM_MOVING: clampMovingRect(*reinterpret_cast<RECT*>(msg.lParam)); return 0;
    case WM_CHILD_REFRESH:
      if (m_side >= 0 && m_world.isCountryAlive(m_side)) {
        updateCount();
        InvalidateRect(m_pList->getHandle(), nullptr, FALSE);
        // The troop under edit has gone, so the chooser closes without an order.
        if (m_editedTroop >= 0 && !m_world.getTroop(m_side, m_editedTroop).m_inUse) closeStanceBox(false);
      } else if (m_side >= 0) {
        // The country shown is no longer alive: the choice is dropped and the main window is asked
        // to close the list.
        closeStanceBox(false);
        getWindowContext().askMain(KRVCMainRequest::CloseTroopList);
      }
      return 1;
    // Empties the table and clears m_side until WM_TROOP_LIST_SELECT_SIDE names a side.
    case WM_CHILD_RELOAD: showSide(-1); return 1;
    case WM_TROOP_LIST_SELECT_SIDE: showSide(static_cast<int>(msg.wParam)); return 1;
    case kLayOutColumns:
      layOutColumns();
      InvalidateRect(m_pList->getHandle(), nullptr, FALSE);
      return 1;
    // Losing the focus counts as accepting the choice, so this close commits.
    case kCloseStanceBox: closeStanceBox(true); return 1;
  }
  return qkCWindow::onMessage(msg);
}
