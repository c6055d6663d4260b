/*
 * Shows the terrain data in tool windows: one table with a terrain per row, and three with a
 * terrain per column for movement, avoidance and transport. Each window holds an owner-drawn list
 * box whose items carry only a terrain index; drawItem looks the record up in the window context
 * whenever it paints. The base class loads the picture, sets the style and handles closing and
 * placement, while the derived constructors create the window, measure its frame and then work out
 * sizes. That order is needed because the sizes are built on the measured frame.
 */
#include "windows/terrain/land_windows.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "framework/base/ini_key.h"
#include "framework/control/bitmap_button.h"
#include "platform/core/cp932.h"
#include "platform/core/paint.h"
#include "platform/ui/desktop.h"
#include "windows/common/moving_rect.h"
#include "windows/common/picture_window.h"
#include "windows/common/text_cells.h"
#include "windows/common/tool_frame.h"
#include "windows/common/window_context.h"
#include "windows/sort/sort_routines.h"

namespace {

constexpr int kRowWidth = 700;
constexpr int kRowHeight = 18;
// Also the height of the header strip in list_land.bmp; the row background is copied from just
// below it, at y 20.
constexpr int kHeaderHeight = 20;
constexpr int kLeftColumn = 64;
constexpr int kColumnWidth = 20;
// The opening width of a column table: 64 for the left column plus 44 columns of 20 pixels.
constexpr int kColumnClientWidth = 944;
constexpr int kTransportRows = 12;

// Where loading and launching is possible, by list position: 0 "－", 1 "○", 2 "×", 9 empty.
constexpr std::uint8_t kTransportMarks[44][kTransportRows] = {
    {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, {2, 1, 1, 1, 1, 2, 2, 2, 2, 2, 1, 2}, {2, 2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2},
    {2, 2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2}, {2, 1, 1, 1, 1, 2, 2, 2, 2, 2, 1, 2},
    {2, 2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2},
    {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 1, 1, 2, 2, 2, 2, 2, 1, 2},
    {2, 2, 2, 1, 1, 2, 2, 2, 2, 2, 1, 2}, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 2}, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 2},
    {2, 1, 1, 1, 1, 2, 2, 2, 2, 2, 1, 2}, {2, 2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2},
    {2, 2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2},
    {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 1, 1, 2, 2, 2, 2, 2, 1, 2},
    {2, 2, 2, 1, 1, 2, 2, 2, 2, 2, 1, 2}, {2, 2, 2, 1, 1, 2, 2, 2, 2, 2, 1, 2}, {2, 2, 2, 1, 1, 1, 1, 2, 1, 1, 1, 2},
    {2, 2, 2, 2, 2, 1, 1, 2, 1, 2, 0, 2}, {2, 2, 2, 2, 2, 1, 1, 2, 1, 2, 0, 2}, {2, 1, 1, 1, 1, 2, 2, 2, 2, 2, 1, 2},
    {2, 1, 1, 1, 1, 2, 2, 2, 2, 2, 1, 2}, {2, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2}, {2, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2},
    {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2}, {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 1, 1, 2, 2, 2, 2, 2, 1, 2},
    {2, 2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {2, 2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 1, 1, 1, 1, 2, 1, 2, 1, 2}, {2, 2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2},
    {2, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2}, {2, 1, 1, 1, 1, 2, 2, 2, 2, 2, 1, 2},
};

struct ColumnKind {
  const char* className;
  const char* picture;
  const char* title;
  int height;
};


const char* mark(bool on) { return on ? "○" : "×"; }

// Icons come from the plain or the building sheet, loaded once for the run.
HBITMAP iconSheet(bool building) {
  // A sheet that fails to load is not tried again, as this runs for every icon painted; the result
  // is then null.
  static std::unique_ptr<qkCBitmap> sheets[2];
  static bool tried[2] = {false, false};
  int i = building ? 1 : 0;
  if (!tried[i]) {
    tried[i] = true;
    sheets[i] = loadWindowPicture(building ? "land16_build.bmp" : "land16_base.bmp");
  }
  return sheets[i] ? sheets[i]->getHandle() : nullptr;
}

}  // namespace

// These windows count category 10 (villages and other structures) with the buildings for their
// icon and columns, as the map draws them; the world's building records start at 11.
bool isLandWindowBuilding(const KRVCLand& land) { return land.category >= KRVCLandStructure; }

namespace {

void drawIcon(HDC dc, const KRVCLand& land, int x, int y) {
  const bool building = isLandWindowBuilding(land);
  // Icons are 16 pixel squares, and the terrain's image number picks the column. The building
  // sheet is read from its top row, the plain sheet from the row starting at y 16.
  copyPieceTransparent(dc, iconSheet(building), 16 * land.image, building ? 0 : 16, 16, 16, x, y);
}

// The pixel offsets are column borders relative to the row and have to match the headings in the
// picture. Columns that apply only to buildings show "-" for other terrain.
void drawRow(HDC dc, const KRVCLand& land, int l, int t) {
  auto cell = [&](const std::string& text, int left, int right) { drawCellCentred(dc, text.c_str(), l + left, t + 3, l + right, t + 15); };
  drawIcon(dc, land, l + 2, t + 1);
  cell(land.name, 20, 92);
  bool building = isLandWindowBuilding(land);
  cell(building ? formatNumber("%4d", land.income) : "-", 100, 136);
  if (building) {
    char text[48];
    std::snprintf(text, sizeof text, "%d/%d/%d/%d/%d", land.layerReach[0], land.layerReach[1], land.layerReach[2], land.layerReach[3],
                  land.layerReach[4]);
    cell(text, 144, 198);
  } else {
    cell("-", 144, 198);
  }
  cell(building ? formatNumber("%2d", land.occupationStrength) : "-", 216, 252);
  // The exception among the building columns: terrain that is no building shows its durability too
  // if it is above zero.
  cell(building || land.durability > 0 ? formatNumber("%2d", land.durability) : "-", 280, 316);
  cell(building ? formatNumber("%d", land.capacity) : "-", 341, 353);
  // A single bit in the mask is enough for the circle; the table does not tell which one is set.
  cell(mark(land.replenishMask != 0), 384, 396);
  cell(mark(land.rearmMask != 0), 440, 452);
  cell(mark(land.refuelMask != 0), 492, 504);
  // The bits are tested in the order of the picture's columns, not in numerical order.
  cell(mark(land.flags & 0x01), 534, 546);
  cell(mark(land.flags & 0x10), 566, 578);
  cell(mark(land.flags & 0x08), 610, 622);
  cell(mark(land.flags & 0x04), 666, 678);
}

}  // namespace

// Starts at index 0, so the first record is listed as well. The order is ascending by sceneNumber,
// with ties left to the selection sort. A terrain's place in this result is its list position,
// which the transport table uses in place of the index.
std::vector<int> landDisplayOrder(const std::vector<KRVCLand>& lands) {
  std::vector<int> order;
  for (const KRVCSortPair& pair : orderLandsForDisplay(lands, 0)) order.push_back(pair.index);
  return order;
}

// Writes one character below the other in steps of 12 pixels, so a name of six characters takes
// 72.
void drawVerticalText(HDC dc, int x, int y, const char* text) {
  for (const char* p = text; *p; y += 12) {
    // The test of the second byte keeps a lone lead byte at the end of the text from pulling in
    // the terminator and running on past it.
    if (cp932::isLeadByte(static_cast<unsigned char>(p[0])) && p[1]) {
      // The long vowel bar is horizontal, so a narrow upright letter stands in for it, moved 4
      // pixels to the middle of the cell.
      if (std::string(p, 2) == "ー")
        TextOutA(dc, x + 4, y, "l", 1);
      else
        TextOutA(dc, x, y, p, 2);
      p += 2;
    } else {
      TextOutA(dc, x, y, p, 1);
      p += 1;
    }
  }
}

// position is the place in the display order, not the terrain index. Changing the sort order or
// the terrain list therefore shifts the marks against the names.
const char* landTransportMark(int position, int row) {
  if (position < 0 || position >= 44 || row < 0 || row >= kTransportRows) return "";  // beyond the table: empty cells
  switch (kTransportMarks[position][row]) {
    case 0: return "－";
    case 1: return "○";
    case 2: return "×";
    default: return "";
  }
}

// A move cost of 0 gives "-" in the avoidance table too, whatever avoidance is stored. moveType is
// used as an array index without a check.
std::string landMoveCell(const KRVCLand& land, int moveType, bool avoid) {
  if (land.moveCost[moveType] == 0) return "-";
  return formatNumber("%d", avoid ? land.avoidance[moveType] : land.moveCost[moveType]);
}

// Type 17 is shown in the row after type 11, and the types from 12 on move down one to make room:
// 11 is at 220, 17 at 240, 12 at 260 and 16 at 340.
int landMoveRowOffset(int moveType) {
  if (moveType <= 11) return 20 * moveType;
  if (moveType == 17) return 240;
  return 20 * moveType + 20;
}

// The background is only borrowed; the window that creates the list owns the bitmap.
KRVCLandListBox::KRVCLandListBox(qkCWindow* parent, DWORD style, int kind, qkCBitmap* background)
    : qkCControl(WC_LISTBOXA, parent, KRVCLandWindowBase::kList, style), m_kind(kind), m_pBackground(background) {}

void KRVCLandListBox::drawItem(DRAWITEMSTRUCT* item) {
  const auto& lands = getWindowContext().lands();
  // An item id of -1 stands for an empty list that still gets its focus drawn. The second test
  // skips items whose index lies beyond the present terrain list.
  if (static_cast<int>(item->itemID) < 0 || item->itemData >= lands.size()) return;
  const KRVCLand& land = lands[item->itemData];
  HDC dc = item->hDC;
  int l = item->rcItem.left, t = item->rcItem.top;
  HBITMAP background = m_pBackground ? m_pBackground->getHandle() : nullptr;
  HGDIOBJ oldFont = SelectObject(dc, getWindowContext().font12());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, KRVC_KEY_BLACK);
  if (m_kind == KRVCLandInfo) {
    copyPiece(dc, background, 0, 20, 760, kRowHeight, l, t);
    drawRow(dc, land, l, t);
  } else {
    if (m_pBackground) copyPiece(dc, background, kLeftColumn, 0, kColumnWidth, m_pBackground->getSize().cy, l, t);
    // The name starts at t + 2 and six characters end at t + 74, just above the icon. The value
    // cells begin at t + 100.
    drawIcon(dc, land, l + 2, t + 76);
    drawVerticalText(dc, l + 4, t + 2, land.name);
    if (m_kind == KRVCLandTransport) {
      // The transport marks go by list position, so itemID is passed here, while the terrain
      // record comes from itemData.
      for (int k = 0; k < kTransportRows; ++k)
        drawCellText(dc, landTransportMark(static_cast<int>(item->itemID), k), l + 3, t + 100 + 20 * k, l + 15, t + 112 + 20 * k);
    } else {
      for (int m = 0; m < KRVC_MOVE_TYPE_COUNT; ++m) {
        int r = landMoveRowOffset(m);
        drawCellCentred(dc, landMoveCell(land, m, m_kind == KRVCLandAvoid).c_str(), l + 3, t + 100 + r, l + 15, t + 112 + r);
      }
    }
  }
  // The device context belongs to the list box and has to be handed back with its own font.
  SelectObject(dc, oldFont);
}

// Only prepares the window; creation is left to the derived constructors. During a base
// constructor, virtual calls do not reach the derived class, so messages sent while creating the
// window here would miss the derived onMessage.
KRVCLandWindowBase::KRVCLandWindowBase(qkCWindow* mainWindow, const char* className, int kind, const char* picture)
    : qkCWindow(className, mainWindow, 0), m_kind(kind) {
  m_pBackground = loadWindowPicture(picture);
  // A child window needs a main window and a setting that does not let the tables float; otherwise
  // the table is a popup.
  const bool inside = mainWindow && !getWindowContext().terrainTablesFloat();
  m_dwStyle = (inside ? WS_CHILD : WS_POPUP) | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  m_dwExStyle = WS_EX_TOOLWINDOW;
  m_x = m_y = 0;
  // A placeholder size: the real one needs the frame, which is measured after creation.
  m_nWidth = m_nHeight = 40;
}

KRVCLandWindowBase::~KRVCLandWindowBase() = default;

void KRVCLandWindowBase::measureFrame() {
  const SIZE frame = getFrameSize();
  m_frameWidth = frame.cx;
  m_frameHeight = frame.cy;
}

// Placement is stored under the window's class name, the same name savePlacement gets on
// WM_DESTROY, so each table remembers its own position.
int KRVCLandWindowBase::savedPlacement(const char* key, int fallback) const {
  return readPlacementValue(m_className.c_str(), key, fallback);
}

POINT KRVCLandWindowBase::clientCorner() const {
  // A floating table opens inside the main window's client area, never over its caption or menu.
  return mainClientCorner(m_hWnd);
}

static void fillLandList(HWND list) {
  // The list boxes are owner-drawn without LBS_HASSTRINGS, so the value passed here is kept as
  // item data and not read as a text pointer. Adding that style would break both filling and
  // drawing.
  for (int t : landDisplayOrder(getWindowContext().lands())) SendMessageA(list, LB_ADDSTRING, 0, t);
}

// Claims the Enter and Escape commands, so neither reaches the default handling.
int KRVCLandWindowBase::onCommand(qkCMessage& msg, UINT id, UINT code) { return id == IDOK || id == IDCANCEL ? 1 : 0; }

int KRVCLandWindowBase::onMessage(qkCMessage& msg) {
  switch (msg.message) {
    // A dragged window stays within reach.
    case WM_MOVING: clampMovingRect(*reinterpret_cast<RECT*>(msg.lParam)); break;
    case WM_DESTROY: savePlacement(m_className.c_str()); break;
    case WM_CLOSE:
    // Closing goes through the window context, which is told the kind of table; the function
    // returns at once and does not touch the window again.
    case WM_RBUTTONDOWN: getWindowContext().closeLandWindow(m_kind); return 1;
    // A click on the list goes to the list, not to this window. The notification lets a right
    // click there close the table and a left click raise it, just like clicks on the window
    // itself.
    case WM_PARENTNOTIFY:
      if (LOWORD(msg.wParam) == WM_RBUTTONDOWN) {
        getWindowContext().closeLandWindow(m_kind);
        return 1;
      }
      if (LOWORD(msg.wParam) == WM_LBUTTONDOWN) SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      break;
    case WM_LBUTTONDOWN: SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); break;
    // With an empty brush the list box does not fill its background; each item paints its own from
    // the picture.
    case WM_CTLCOLORLISTBOX: msg.result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH)); return 1;
  }
  return qkCWindow::onMessage(msg);
}

// The window gets its final size before the children are made, because the list's height is taken
// from the client area. If creation fails, the object stays without children.
KRVCLandListWindow::KRVCLandListWindow(qkCWindow* mainWindow)
    : KRVCLandWindowBase(mainWindow, "KRVC_LANDLISTWINDOW_CNAME", KRVCLandInfo, "list_land.bmp") {
  m_pszWindowName = "地形情報";
  m_windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  if (!create()) return;
  measureFrame();
  int scroll = GetSystemMetrics(SM_CXVSCROLL);
  const POINT opening = clientCorner();
  int left = savedPlacement("WindowPosLeft", opening.x), top = savedPlacement("WindowPosTop", opening.y);
  int right = savedPlacement("WindowPosRight", left + m_frameWidth + scroll + kRowWidth);
  // The default height of 380 is the 20 pixel header plus 20 rows of 18.
  int bottom = savedPlacement("WindowPosBottom", top + m_frameHeight + 380);
  // A saved top above the main window's client area is pushed down to it. The bottom moves by the
  // same amount, so the height is kept: with the limit at 50 and a saved top of 30, both move by
  // 20.
  const int below = std::max(0, static_cast<int>(opening.y) - top);
  top += below, bottom += below;
  moveInWorkArea(left, top, right - left, bottom - top, FALSE, 1);
  RECT client;
  GetClientRect(m_hWnd, &client);
  auto* list = new KRVCLandListBox(this,
                                   WS_VISIBLE | WS_VSCROLL | LBS_DISABLENOSCROLL | LBS_OWNERDRAWFIXED | LBS_NOTIFY | WS_TABSTOP | LBS_NOINTEGRALHEIGHT,
                                   KRVCLandInfo, m_pBackground.get());
  list->createInRect(0, kHeaderHeight, scroll + kRowWidth, client.bottom - kHeaderHeight);
  SendMessageA(list->getHandle(), LB_SETITEMHEIGHT, 0, kRowHeight);
  fillLandList(list->getHandle());
  auto* header = new qkCBitmapButton(this, kHeader, BS_OWNERDRAW | WS_VISIBLE);
  header->createInRect(0, 0, kRowWidth, kHeaderHeight);
  if (m_pBackground) {
    RECT whole{0, 0, kRowWidth, kHeaderHeight};
    // The three button states get the same strip, so the header looks the same in each.
    header->setImages(getWindowContext().bitmapPath("list_land.bmp").c_str(), whole, whole, whole);
  }
  // Mouse input over a disabled child goes to its parent, so a right click on the header closes
  // the window as well.
  EnableWindow(header->getHandle(), FALSE);
}

int KRVCLandListWindow::onMessage(qkCMessage& msg) {
  int scroll = GetSystemMetrics(SM_CXVSCROLL);
  switch (msg.message) {
    case WM_CTLCOLORBTN: msg.result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH)); return 1;
    case WM_SIZE:
      // The first resize comes from the constructor, before the list exists. The maximum keeps the
      // height from going negative when the window is shorter than its header.
      if (HWND list = GetDlgItem(m_hWnd, kList)) MoveWindow(list, 0, kHeaderHeight, scroll + kRowWidth, std::max(0, HIWORD(msg.lParam) - kHeaderHeight), TRUE);
      break;
    case WM_SIZING:
      // Keeps the height at whole rows while the border is dragged; frame and header are the fixed
      // part.
      snapSizingToRows(*reinterpret_cast<RECT*>(msg.lParam), msg.wParam, m_frameHeight + kHeaderHeight, kRowHeight);
      msg.result = TRUE;
      return 1;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(msg.lParam);
      int width = m_frameWidth + scroll + kRowWidth;
      // Equal minimum and maximum fix the width, so only the height can be changed, up to the
      // point where all terrains are visible.
      info->ptMaxSize.x = info->ptMaxTrackSize.x = info->ptMinTrackSize.x = width;
      info->ptMaxSize.y = info->ptMaxTrackSize.y =
          kRowHeight * static_cast<int>(getWindowContext().lands().size()) + m_frameHeight + kHeaderHeight;
      return 1;
    }
  }
  return KRVCLandWindowBase::onMessage(msg);
}

KRVCLandColumnWindow::KRVCLandColumnWindow(qkCWindow* mainWindow, const char* className, int kind, const char* picture, const char* title,
                                           int tableHeight)
    : KRVCLandWindowBase(mainWindow, className, kind, picture), m_tableHeight(tableHeight) {
  m_pszWindowName = title;
  m_windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  if (!create()) return;
  measureFrame();
  int scroll = GetSystemMetrics(SM_CYHSCROLL);
  // From here on the frame height includes the scroll bar, so later height calculations must not
  // add it again.
  m_frameHeight += scroll;  // the list's horizontal scroll bar
  const POINT opening = clientCorner();
  int left = savedPlacement("WindowPosLeft", opening.x);
  // The height of these tables is fixed, so limiting the top is enough and no saved bottom is
  // read.
  int top = std::max(savedPlacement("WindowPosTop", opening.y), static_cast<int>(opening.y));
  int right = savedPlacement("WindowPosRight", left + m_frameWidth + kColumnClientWidth);
  // Never wider than its columns (the sizing limit): a table of fewer terrains leaves no unpainted strip.
  right = std::min(right, left + maxColumnsWidth());
  auto* list = new KRVCLandListBox(this,
                                   WS_VISIBLE | LBS_MULTICOLUMN | WS_HSCROLL | LBS_DISABLENOSCROLL | LBS_OWNERDRAWFIXED | LBS_NOTIFY |
                                       WS_TABSTOP | LBS_NOINTEGRALHEIGHT,
                                   kind, m_pBackground.get());
  // The list is sized from the planned width, before the window is moved; WM_SIZE fits it again
  // afterwards.
  list->createInRect(kLeftColumn, 0, (right - left) - m_frameWidth - kLeftColumn, scroll + m_tableHeight);
  SendMessageA(list->getHandle(), LB_SETCOLUMNWIDTH, kColumnWidth, 0);
  // An item as tall as the table leaves room for one item per column, which turns the list into a
  // row of terrain columns.
  SendMessageA(list->getHandle(), LB_SETITEMHEIGHT, 0, m_tableHeight);
  fillLandList(list->getHandle());
  auto* corner = new qkCStatic(this, kCorner, WS_VISIBLE);
  // Fills the corner under the left column, beside the horizontal scroll bar.
  corner->createInRect(0, m_tableHeight, kLeftColumn, scroll);
  moveInWorkArea(left, top, right - left, m_frameHeight + m_tableHeight, FALSE, 1);
}

int KRVCLandColumnWindow::maxColumnsWidth() const {
  // For 44 terrains this is 880 + 64 = 944 plus the frame, the same as the default opening width.
  return kColumnWidth * static_cast<int>(getWindowContext().lands().size()) + m_frameWidth + kLeftColumn;
}

int KRVCLandColumnWindow::onMessage(qkCMessage& msg) {
  HBITMAP background = m_pBackground ? m_pBackground->getHandle() : nullptr;
  if (answerPicturePaint(m_hWnd, msg, background)) return 1;
  switch (msg.message) {
    // Sent while the list box is being created, before its handle can be used to set sizes.
    // m_tableHeight is already set by then, since it is in the initialiser list.
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(msg.lParam);
      measure->itemWidth = kColumnWidth;
      measure->itemHeight = static_cast<UINT>(m_tableHeight);
      msg.result = TRUE;
      return 1;
    }
    case WM_SIZE:
      if (HWND list = GetDlgItem(m_hWnd, kList))
        MoveWindow(list, kLeftColumn, 0, std::max(0, LOWORD(msg.lParam) - kLeftColumn), GetSystemMetrics(SM_CYHSCROLL) + m_tableHeight, TRUE);
      break;
    case WM_SIZING:
      // The width moves in steps of one column; frame and left column do not count.
      snapSizingToColumns(*reinterpret_cast<RECT*>(msg.lParam), msg.wParam, m_frameWidth + kLeftColumn, kColumnWidth);
      msg.result = TRUE;
      return 1;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(msg.lParam);
      int height = m_frameHeight + m_tableHeight;
      info->ptMaxSize.y = info->ptMaxTrackSize.y = info->ptMinTrackSize.y = height;
      info->ptMaxSize.x = info->ptMaxTrackSize.x = maxColumnsWidth();
      // The narrowest window shows just the left column, without any terrain.
      info->ptMinTrackSize.x = m_frameWidth + kLeftColumn;
      return 1;
    }
  }
  return KRVCLandWindowBase::onMessage(msg);
}

// A height of 455 holds the lowest move row: 100 + 340 + 12 = 452.
KRVCLandMoveListWindow::KRVCLandMoveListWindow(qkCWindow* mainWindow)
    : KRVCLandColumnWindow(mainWindow, "KRVC_LANDMOVELISTWINDOW_CNAME", KRVCLandMove, "list_move.bmp", "地形移動表", 455) {}
KRVCLandAvoidListWindow::KRVCLandAvoidListWindow(qkCWindow* mainWindow)
    : KRVCLandColumnWindow(mainWindow, "KRVC_LANDAVOIDLISTWINDOW_CNAME", KRVCLandAvoid, "list_avoid.bmp", "地形回避表", 456) {}
// The twelve transport rows end at 100 + 220 + 12 = 332, within the height of 336.
KRVCLandTransportListWindow::KRVCLandTransportListWindow(qkCWindow* mainWindow)
    : KRVCLandColumnWindow(mainWindow, "KRVC_LANDTRANSPORTLISTWINDOW_CNAME", KRVCLandTransport, "list_carry.bmp",
                           "輸送可能地形（搭載及び発進が可能となる地形）", 336) {}
