/*
 * Lets a side pick weapons to produce on one map cell and turns the choice into production orders;
 * the troops are made later, when the orders are applied. Without storage, produce gives one order
 * and closes. With storage, it collects rows in a second list, booked against the dialog's own
 * funds and troop count, and commit orders them together. refresh keeps the dialog in step with
 * the game: followWaiting takes over changed money and waiting orders, then the stored rows are
 * rewritten. m_packs runs parallel to the stored list by row number, so the two have to be shifted
 * together.
 */
#include "windows/production/production_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "framework/app/application.h"
#include "framework/control/skin/skin_button.h"
#include "platform/controls/controls.h"
#include "platform/core/message_queue.h"
#include "platform/core/paint.h"
#include "platform/gfx/gdi.h"
#include "platform/core/message_box.h"
#include "platform/ui/window_manager.h"
#include "windows/common/moving_rect.h"
#include "windows/common/picture_window.h"
#include "windows/sort/sort_routines.h"
#include "engine/economy/production_request.h"
#include "world/data/names.h"
#include "world/model/game.h"
#include "world/model/locked_buildings.h"

namespace {

constexpr int kRuleStorage = 6;
constexpr int kRuleMarket = 9;
constexpr int kRuleStacking = 17;
constexpr int kRuleInitialProduction = 37;

// The stored list's item data: a collected production is its weapon + 1; a negative value is a
// troop stationed in the building (its list code + 1 in bits 16 to 30, its index below), or, with
// bit 30 also set, a production ordered there before and still waiting for its minute (its weapon
// in bits 10 to 21, the record it claims below).
constexpr std::uint32_t kStationedRow = 0x80000000u;
constexpr std::uint32_t kWaitingRow = 0x40000000u;
// A waiting row keeps its troop index in the ten bits below the weapon; a longer troop list would
// run into the weapon's bits.
static_assert(KRVCGame::kTroopsPerList <= 0x400);

// The list passed in is already the code plus 1, as the building's slots hold it: 3 with index 5
// gives 0x80030005. It must stay below 0x4000, or bit 30 would be set and the row read as a
// waiting one.
std::int32_t stationedRow(int list, int index) {
  return static_cast<std::int32_t>(kStationedRow | static_cast<std::uint32_t>(list) << 16 | static_cast<std::uint32_t>(index));
}
// Weapon 5 claiming record 7 gives 0xC0000000 | 5 << 10 | 7 = 0xC0001407, from which the two
// readers below get 7 and 5 back.
std::int32_t waitingRow(const KRVCWaitingProduction& order) {
  return static_cast<std::int32_t>(kStationedRow | kWaitingRow | static_cast<std::uint32_t>(order.weapon & 0xFFF) << 10 |
                                   static_cast<std::uint32_t>(order.troop));
}
bool isWaitingRow(std::int32_t value) { return value < 0 && (static_cast<std::uint32_t>(value) & kWaitingRow) != 0; }
int waitingRowTroop(std::int32_t value) { return value & 0x3FF; }
int waitingRowWeapon(std::int32_t value) { return (value >> 10) & 0xFFF; }
// The weapon of a stored-list row, or -1 for a troop no longer there.
int rowWeapon(const KRVCGame& game, std::int32_t value) {
  // Weapons are stored plus 1 so that weapon 0 has a positive value too. The waiting test has to
  // come before the troop lookup, as both kinds of row are negative.
  if (value > 0) return value - 1;
  if (isWaitingRow(value)) return waitingRowWeapon(value);
  const KRVCTroop* t = game.findTroop(((value >> 16) & 0x7FFF) - 1, value & 0xFFFF);
  return t ? t->m_weapon : -1;
}

// The font is only lent: WM_SETFONT passes no ownership, so the dialog's m_font has to last as
// long as the controls use it.
HWND makeControl(HWND parent, const char* cls, const char* text, DWORD style, UINT id, int x, int y, int w, int h, HFONT font) {
  HWND c = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
  if (c && font) SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  return c;
}

void drawText(HDC dc, const char* text, RECT r) { DrawTextA(dc, text, -1, &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX); }

// The sheet is loaded at the first call and kept until the program ends, which spares a load for
// each row drawn; if that load fails the icons are left out. The column is the icon code, the row
// the side plus 1.
void drawCategoryIcon(HDC dc, int x, int y, int icon, int side) {
  static std::unique_ptr<qkCBitmap> sheet = loadWindowPicture("category.bmp");
  if (!sheet) return;
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, sheet->getHandle());
  BitBlt(dc, x, y, 16, 16, memory, 16 * icon, 16 * (side + 1), SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
}

}  // namespace

qkCSkinButton* makeTerrainPicture(qkCWindow* parent, UINT id, int x, int y, const KRVCGame& game, int col, int row, int side) {
  const KRVCGameTables* data = game.getGameTables();
  // The terrain type comes from map data: one outside the table gives a button without images.
  const std::size_t type = game.getCell(col, row).m_land;
  if (data == nullptr || type >= data->lands.size()) return new qkCSkinTerrainButton(parent, id, x, y, nullptr, side);
  const qkTerrainPicture terrain{data->lands[type].image, data->lands[type].isBuilding()};
  return new qkCSkinTerrainButton(parent, id, x, y, &terrain, side);
}

// ---- Lists --------------------------------------------------------------------------------------------

KRVCProductionWeaponListBox::KRVCProductionWeaponListBox(qkCWindow* parent, KRVCGame& game, int side, const std::vector<int>& weapons)
    : qkCListBox(parent, KRVCProductionDialog::kWeapons, LBS_OWNERDRAWFIXED), m_game(game), m_nSide(side), m_weapons(weapons) {}

// A row's item data is a position in m_weapons, not a weapon number. Windows may also ask for item
// -1 when an empty list takes the focus, and nothing is drawn then.
void KRVCProductionWeaponListBox::drawItem(DRAWITEMSTRUCT* item) {
  if (static_cast<int>(item->itemID) < 0 || item->itemData >= m_weapons.size()) return;
  const int w = m_weapons[item->itemData];
  const KRVCGameTables* data = m_game.getGameTables();
  if (!data || w >= static_cast<int>(data->weapons.size())) return;
  const KRVCWeapon& weapon = data->weapons[w];
  HDC dc = item->hDC;
  const RECT& r = item->rcItem;
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HPEN grey = CreatePen(PS_SOLID, 1, PALETTERGB(128, 128, 128));
  HGDIOBJ oldPen = SelectObject(dc, grey);
  MoveToEx(dc, r.left, r.bottom - 1, nullptr);
  LineTo(dc, r.right, r.bottom - 1);
  drawCategoryIcon(dc, r.left, r.top, weapon.getIconCode(data->weapons), m_nSide);
  const int price = m_game.getTables().getProductionPrice(w, m_nSide);
  SetBkMode(dc, TRANSPARENT);
  // A closed layer outranks the price: such a row is grey even when it is also too dear. Otherwise
  // a price above the remaining funds turns it red.
  if (!(m_layerMask & (1 << weapon.domain))) SetTextColor(dc, PALETTERGB(128, 128, 128));
  else if (m_nFunds < price) SetTextColor(dc, PALETTERGB(255, 0, 0));
  else SetTextColor(dc, PALETTERGB(0, 0, 0));
  const int x = r.left, y = r.top;
  drawText(dc, getUnitClassName(weapon.unitClass), RECT{x + 16, y + 1, x + 100, y + 15});
  drawText(dc, weapon.name, RECT{x + 103, y + 1, x + 331, y + 15});
  char text[16];
  std::snprintf(text, sizeof text, "%6d", price);
  drawText(dc, text, RECT{x + 334, y + 1, x + 376, y + 15});
  HPEN black = CreatePen(PS_SOLID, 1, PALETTERGB(0, 0, 0));
  SelectObject(dc, black);
  for (const int lx : {x + 100, x + 331}) {
    MoveToEx(dc, lx, r.top, nullptr);
    LineTo(dc, lx, r.bottom - 1);
  }
  SelectObject(dc, oldPen);
  DeleteObject(grey);
  DeleteObject(black);
  if (item->itemState & ODS_SELECTED) InvertRect(dc, &r);
}

KRVCProductionStoredListBox::KRVCProductionStoredListBox(qkCWindow* parent, KRVCGame& game, int side)
    : qkCListBox(parent, KRVCProductionDialog::kStored, LBS_OWNERDRAWFIXED), m_game(game), m_nSide(side) {}

// The countdown covers the round in progress. In state 9 each further round lasts a tenth of the
// full strength, rounded up: countdown 4, full strength 95 and 6 fine units give 4 + 10 * (9 - 6)
// = 34. From 9 units on nothing is added.
int KRVCProductionStoredListBox::serviceCountLeft(const KRVCTroop& troop) {
  int left = troop.m_countdown;
  // A troop being replenished has the rounds after this one still ahead of it.
  const int units = troop.getFineUnits();
  if (troop.m_actionState == 9 && units < 9) left += (troop.getFullStrength() + 9) / 10 * (9 - units);
  return left;
}

void KRVCProductionStoredListBox::drawItem(DRAWITEMSTRUCT* item) {
  const std::int32_t value = static_cast<std::int32_t>(item->itemData);
  // 0 is no valid row value: collected rows start at 1 and the other kinds are negative.
  if (static_cast<int>(item->itemID) < 0 || value == 0) return;
  const KRVCGameTables* data = m_game.getGameTables();
  const KRVCTroop* troop = nullptr;
  int weapon = value - 1, list = m_nSide;
  const bool waiting = isWaitingRow(value);
  if (waiting) {
    weapon = waitingRowWeapon(value);
  } else if (value < 0) {
    list = ((value >> 16) & 0x7FFF) - 1;
    troop = m_game.findTroop(list, value & 0xFFFF);
    // The troop can have gone since the row was written; the row then stays undrawn until a
    // refresh replaces it.
    if (!troop) return;
    weapon = troop->m_weapon;
  }
  if (!data || weapon < 0 || weapon >= static_cast<int>(data->weapons.size())) return;
  HDC dc = item->hDC;
  const RECT& r = item->rcItem;
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(dc, TRANSPARENT);
  m_game.drawWeaponPicture(dc, r.left, r.top, KRVCGame::countryOfList(list), weapon, true);
  const int x = r.left + 32, y = r.top;
  char count[32] = {};
  const char* first = data->weapons[weapon].name;
  std::string second = "生産中";
  // Three cases share the layout: a live troop shows its own name and service state, a troop still
  // in production shows the weapon and its remaining count, and a row without a troop record shows
  // the time the weapon needs.
  if (troop && troop->getAliveState() != 0) {
    SetTextColor(dc, PALETTERGB(160, 160, 160));
    first = troop->m_name;
    second = troop->getServiceStateText();
    if (troop->m_actionState == 8 || troop->m_actionState == 9 || troop->m_actionState == 11)
      std::snprintf(count, sizeof count, "残：%4dカウント", serviceCountLeft(*troop));
  } else if (troop) {
    SetTextColor(dc, PALETTERGB(160, 160, 160));
    std::snprintf(count, sizeof count, "残：%4dカウント", troop->m_countdown);
  } else {
    // A production ordered before is not this opening's: it is drawn as the troops already there.
    SetTextColor(dc, waiting ? PALETTERGB(160, 160, 160) : PALETTERGB(0, 0, 0));
    // With the initial production rule on and the clock still at 0, a single count is shown
    // instead of the weapon's usual time.
    const bool instant = m_game.isRuleOn(kRuleInitialProduction) && m_game.getGameStatus().m_clock == 0;
    std::snprintf(count, sizeof count, "要：%4dカウント", instant ? 1 : m_game.getTables().getProductionTime(weapon));
  }
  drawText(dc, first, RECT{x, y + 2, x + 192, y + 14});
  drawText(dc, second.c_str(), RECT{x, y + 16, x + 90, y + 28});
  if (count[0]) drawText(dc, count, RECT{r.left + 122, y + 16, r.left + 224, y + 28});
  if (item->itemState & ODS_SELECTED) InvertRect(dc, &r);
}

// ---- Dialog -------------------------------------------------------------------------------------------

KRVCProductionDialog::KRVCProductionDialog(qkCWindow* parent, KRVCGame& game, KRVCProductionHost& host, int side, int col,
                                           int row, int mode)
    : qkCDialog(kTemplate, parent, nullptr), m_pParent(parent), m_game(game), m_host(host), m_nCol(col), m_nRow(row),
      m_nSide(side), m_nMode(static_cast<std::uint8_t>(mode)) {
  m_game.addOpenDialog(1);
  // This first look runs before the list boxes exist, so onInitDialog later passes the mask and
  // the funds to the weapon list itself.
  followWaiting();
  m_bStorage = m_game.getRuleValue(kRuleStorage) == 1;
  m_font.create(14, FW_NORMAL, "ＭＳ ゴシック");
}

KRVCProductionDialog::~KRVCProductionDialog() { m_game.addOpenDialog(-1); }

// In mode 0 the call blocks until destroy ends the dialog, and the result lands in m_nResult. In
// other modes it returns with the window open, so the object has to outlive the window that was
// given its address.
bool KRVCProductionDialog::create() {
  if (m_nMode == 0) {
    const INT_PTR result = DialogBoxParamA(nullptr, MAKEINTRESOURCEA(m_nTemplate), m_pParent ? m_pParent->getHandle() : nullptr,
                                           &qkCDialog::dialogProc, reinterpret_cast<LPARAM>(this));
    m_nResult = static_cast<int>(result);
    return result != -1;
  }
  HWND window = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(m_nTemplate), m_pParent ? m_pParent->getHandle() : nullptr,
                                   &qkCDialog::dialogProc, reinterpret_cast<LPARAM>(this));
  if (window == nullptr) return false;
  // The template is not visible by itself: the modeless window shows itself once it is laid out.
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  return true;
}

// Has to match create: EndDialog closes a dialog run by DialogBoxParamA and hands over m_nResult,
// DestroyWindow one made by CreateDialogParamA.
BOOL KRVCProductionDialog::destroy() { return m_nMode == 0 ? EndDialog(m_hWnd, m_nResult) : DestroyWindow(m_hWnd); }

int KRVCProductionDialog::price(int weapon) const { return m_game.getTables().getProductionPrice(weapon, m_nSide); }

// Keeps m_nFunds and m_nTroopCount as the game's figures adjusted by what is collected here.
// Waiting orders are not paid yet, so their cost is taken off the money. Suppose 1000 was
// available and 300 is collected: m_nFunds is 700. A new order of 200 elsewhere lowers the
// available sum to 800, and the change of -200 makes it 500.
void KRVCProductionDialog::followWaiting() {
  std::vector<KRVCWaitingProduction> orders;
  int live = 0;
  {
    // Under the locks the production holds when it makes a troop: no record is read half made.
    const std::lock_guard<std::recursive_mutex> queueLock(m_game.getCommandQueue().getLock());
    // The queue lock comes first and this one second; code that takes both has to keep that order,
    // or two threads can block each other. This one is a plain mutex, so the calls made under it
    // must not lock it again.
    const std::lock_guard<std::mutex> lock(m_game.getCriticalSection());
    orders = m_game.getCommandQueue().waitingProductions(m_game, m_nSide);
    live = m_game.countLiveTroops(m_nSide);
  }
  const KRVCWorldTables& tables = m_game.getTables();
  const bool stacking = m_game.isRuleOn(KRVCGame::kRuleStacking);
  int cost = 0, count = 0;
  m_waitingHere.clear();
  m_nLayersWaiting = 0;
  for (const KRVCWaitingProduction& order : orders) {
    if (order.weapon < 0 || order.weapon >= tables.getWeaponCount()) continue;
    cost += price(order.weapon);
    ++count;
    // Orders for other cells still cost money and count as troops; what follows concerns just this
    // cell.
    if (order.col != m_nCol || order.row != m_nRow) continue;
    if (order.stored) m_waitingHere.push_back(order);
    // Without stacking one troop fills the hex.
    else m_nLayersWaiting |= stacking ? 1 << tables.getDomain(order.weapon) : 0x1F;
  }
  const int available = m_game.getCountry(m_nSide).m_money - cost;
  const int troops = live + count;
  // Only the change since the last look: the rows collected here are counted already.
  m_nFunds += available - m_nAvailableSeen;
  m_nTroopCount += troops - m_nTroopsSeen;
  m_nAvailableSeen = available;
  m_nTroopsSeen = troops;
  // The hex's own layers matter only when storage is off and the stacking rule is at 1; otherwise
  // the mask starts fully open.
  if (m_game.getRuleValue(kRuleStorage) != 0 || m_game.getRuleValue(kRuleStacking) != 1) {
    m_layerMask = 0xFFFF;
  } else {
    // One bit per free layer: with 0 and 2 taken, bits 1, 3 and 4 remain, which is 0x1A.
    m_layerMask = 0;
    for (int i = 0; i < 5; ++i)
      if (!m_game.isHexLayerTaken(m_nCol, m_nRow, i)) m_layerMask = static_cast<std::uint16_t>(m_layerMask | 1 << i);
  }
  // Applied in both cases, so a waiting order closes its layer even where the mask started fully
  // open.
  m_layerMask = static_cast<std::uint16_t>(m_layerMask & ~m_nLayersWaiting);
  if (m_pWeaponList) m_pWeaponList->m_layerMask = m_layerMask;
}

// Hands out the rows that were not collected in this opening: the building's occupied slots first,
// then the side's waiting orders. Through the callback the first filling can append and refresh
// can overwrite, both in the same row order.
void KRVCProductionDialog::putStationedRows(const std::function<void(std::int32_t)>& put) const {
  if (const auto b = copyBuildingAt(m_game, m_nCol, m_nRow))
    for (int s = 0; s < KRVCBuilding::kSlots; ++s)
      if (b->m_slotList[s] != 0) put(stationedRow(b->m_slotList[s], b->m_slotIndex[s]));
  for (const KRVCWaitingProduction& order : m_waitingHere) put(waitingRow(order));
}

bool KRVCProductionDialog::order(int weapon, int pack) {
  return orderProduction(m_game, KRVCProductionRequest{m_nCol, m_nRow, m_nSide, weapon, pack}) >= 0;
}

// Relies on followWaiting having brought m_nLayersWaiting up to date. Zero means nothing can be
// produced here, which makes refresh close the dialog.
int KRVCProductionDialog::availableLayers() const {
  const int local = m_game.getLocalCountry();
  return m_game.readLocked([&] { return m_game.getProductionLayers(m_nCol, m_nRow, local); }) & ~m_nLayersWaiting;
}

bool KRVCProductionDialog::canWithdraw(std::int32_t value) const {
  // A network game's order has gone to the other machines: only this machine's own is taken back.
  return isWaitingRow(value) && !m_game.isNetworkGame();
}

// Counts stationed troops and waiting orders as well as collected rows, since each takes a place
// in the building. Without a stored list it is 0.
int KRVCProductionDialog::storageCount() const {
  return m_pStoredList ? static_cast<int>(SendMessageA(m_pStoredList->getHandle(), LB_GETCOUNT, 0, 0)) : 0;
}

// The order matters: the sort headers have to exist before sortWeapons latches one, and the lists
// and the capacity before updateLabels and updateButtons read them.
int KRVCProductionDialog::onInitDialog() {
  SetWindowTextA(m_hWnd, "生 産");
  const int W = m_bStorage ? 769 : 521;
  placeClientCentred(m_hWnd, W, 322, m_pParent ? m_pParent->getHandle() : nullptr);
  HFONT font = static_cast<HFONT>(m_font.getHandle());
  // The sort headers: class, name, price.
  new qkCSkinBtn96x20(this, 0, kSortClass, 12, 10);
  new qkCSkinBtn231x20(this, 0, kSortName, 108, 10);
  new qkCSkinBtn42x20(this, 0, kSortPrice, 339, 10);
  const KRVCGameTables* data = m_game.getGameTables();
  // The weapons offered are fixed here by the layers open at this moment; a layer that closes
  // later greys its rows but does not remove them.
  const int layers = m_game.readLocked([&] { return m_game.getProductionLayers(m_nCol, m_nRow, m_nSide); }) & ~m_nLayersWaiting;
  const KRVCProductType& type = m_game.getCountryProductType(m_nSide);
  for (int w = 0; data && w < static_cast<int>(data->weapons.size()); ++w)
    if (type.hasWeapon(w) && m_game.getTables().isWeaponIncluded(w) && (layers & (1 << data->weapons[w].domain)))
      m_weapons.push_back(w);
  m_pWeaponList = new KRVCProductionWeaponListBox(this, m_game, m_nSide, m_weapons);
  m_pWeaponList->createInRect(8, 30, 394, 240);
  SendMessageA(m_pWeaponList->getHandle(), LB_SETITEMHEIGHT, 0, 17);
  m_pWeaponList->m_layerMask = m_layerMask;
  m_pWeaponList->m_nFunds = m_nFunds;
  // An owner-drawn list without strings keeps the passed value as item data, here the position in
  // m_weapons.
  for (std::size_t k = 0; k < m_weapons.size(); ++k)
    SendMessageA(m_pWeaponList->getHandle(), LB_ADDSTRING, 0, static_cast<LPARAM>(k));
  sortWeapons(kSortClass);
  const int land = m_game.getCell(m_nCol, m_nRow).m_land;
  makeTerrainPicture(this, kTerrain, 442, 8, m_game, m_nCol, m_nRow, m_nSide);
  if (data && land < static_cast<int>(data->lands.size())) {
    makeControl(m_hWnd, WC_STATICA, data->lands[land].name, SS_CENTER, kTerrainName, 408, 44, 100, 14, font);
    // Capped at kMaxStored, the bound that guards each access to m_packs by row.
    m_nCapacity = std::min<int>(data->lands[land].capacity, kMaxStored);
  }
  makeControl(m_hWnd, WC_STATICA, "相場", 0, 1019, 414, 196, 42, 14, font);
  makeControl(m_hWnd, WC_STATICA, "", SS_RIGHT, kMarket, 456, 196, 56, 14, font);
  makeControl(m_hWnd, WC_STATICA, "軍資金", 0, 1003, 414, 216, 42, 14, font);
  makeControl(m_hWnd, WC_STATICA, "", SS_RIGHT, kFunds, 456, 216, 56, 14, font);
  makeControl(m_hWnd, WC_STATICA, "部隊数", 0, 1004, 414, 236, 42, 14, font);
  makeControl(m_hWnd, WC_STATICA, "", SS_RIGHT, kTroops, 456, 236, 56, 14, font);
  if (m_bStorage) {
    makeControl(m_hWnd, WC_STATICA, "収納部隊", 0, 1009, 521, 8, 56, 14, font);
    m_pStoredList = new KRVCProductionStoredListBox(this, m_game, m_nSide);
    m_pStoredList->createInRect(521, 24, 244, 206);
    SendMessageA(m_pStoredList->getHandle(), LB_SETITEMHEIGHT, 0, 33);
    putStationedRows([&](std::int32_t value) { SendMessageA(m_pStoredList->getHandle(), LB_ADDSTRING, 0, static_cast<LPARAM>(value)); });
    makeControl(m_hWnd, WC_BUTTONA, ">>生産>>", BS_PUSHBUTTON, kProduce, 413, 100, 96, 24, font);
    makeControl(m_hWnd, WC_BUTTONA, "<<取消<<", BS_PUSHBUTTON, kCancelStored, 413, 134, 96, 24, font);
    makeControl(m_hWnd, WC_STATICA, "", 0, kStoredCount, 695, 236, 70, 14, font);
    HWND pack = makeControl(m_hWnd, WC_BUTTONA, "Pack選択", BS_PUSHBUTTON, kPack, 521, 236, 96, 24, font);
    EnableWindow(pack, FALSE);
  }
  makeControl(m_hWnd, WC_BUTTONA, "兵器詳細", BS_PUSHBUTTON, kWeaponInfo, W - 328, 290, 96, 24, font);
  if (m_bStorage) makeControl(m_hWnd, WC_BUTTONA, "OK", BS_PUSHBUTTON, kOk, W - 216, 290, 96, 24, font);
  else makeControl(m_hWnd, WC_BUTTONA, "生産", BS_PUSHBUTTON, kProduce, W - 216, 290, 96, 24, font);
  makeControl(m_hWnd, WC_BUTTONA, "ｷｬﾝｾﾙ", BS_PUSHBUTTON, kCancel, W - 104, 290, 96, 24, font);
  updateLabels();
  updateButtons();
  settleDialogPlacement(*this);
  // The side's own orders of this minute have taken the hex: the first look says so.
  if (m_nLayersWaiting != 0 && availableLayers() == 0) PostMessageA(m_hWnd, WM_NULL, 0, 0);
  return 1;
}

// Also passes the funds on to the weapon list and repaints it, so that prices turn red or black as
// money is booked or given back.
void KRVCProductionDialog::updateLabels() {
  char text[48];
  const KRVCCountry& country = m_game.getCountry(m_nSide);
  if (m_game.isRuleOn(kRuleMarket)) std::snprintf(text, sizeof text, "%d%%", country.m_marketIndex);
  else std::snprintf(text, sizeof text, "--");
  SetDlgItemTextA(m_hWnd, kMarket, text);
  std::snprintf(text, sizeof text, "%d", m_nFunds);
  SetDlgItemTextA(m_hWnd, kFunds, text);
  std::snprintf(text, sizeof text, "%d/%d", m_nTroopCount, country.m_troopLimit);
  SetDlgItemTextA(m_hWnd, kTroops, text);
  if (m_bStorage) {
    std::snprintf(text, sizeof text, "収納数 %d/%d", storageCount(), m_nCapacity);
    SetDlgItemTextA(m_hWnd, kStoredCount, text);
  }
  if (m_pWeaponList) {
    m_pWeaponList->m_nFunds = m_nFunds;
    InvalidateRect(m_pWeaponList->getHandle(), nullptr, TRUE);
  }
}

void KRVCProductionDialog::updateButtons() {
  const bool weaponChosen = m_pWeaponList && SendMessageA(m_pWeaponList->getHandle(), LB_GETCURSEL, 0, 0) >= 0;
  if (HWND b = GetDlgItem(m_hWnd, kProduce)) EnableWindow(b, weaponChosen);
  if (!m_pStoredList) return;
  const LRESULT sel = SendMessageA(m_pStoredList->getHandle(), LB_GETCURSEL, 0, 0);
  const std::int32_t value = sel >= 0 ? static_cast<std::int32_t>(SendMessageA(m_pStoredList->getHandle(), LB_GETITEMDATA, sel, 0)) : 0;
  // A collected row can be dropped, a waiting order only if canWithdraw agrees, a stationed troop
  // not at all.
  EnableWindow(GetDlgItem(m_hWnd, kCancelStored), sel >= 0 && (value > 0 || canWithdraw(value)));
  const KRVCGameTables* data = m_game.getGameTables();
  // The test for a positive value has to come before the lookup: a negative row value would index
  // outside the weapons.
  EnableWindow(GetDlgItem(m_hWnd, kPack), sel >= 0 && value > 0 && data && data->weapons[value - 1].hasSeveralPacks());
}

// Goes from row to position to weapon number, so the answer holds in whatever order the list is
// sorted; -1 means none is chosen.
int KRVCProductionDialog::selectedWeapon() const {
  if (!m_pWeaponList) return -1;
  const LRESULT sel = SendMessageA(m_pWeaponList->getHandle(), LB_GETCURSEL, 0, 0);
  if (sel < 0) return -1;
  const LRESULT k = SendMessageA(m_pWeaponList->getHandle(), LB_GETITEMDATA, sel, 0);
  return k >= 0 && k < static_cast<LRESULT>(m_weapons.size()) ? m_weapons[k] : -1;
}

void KRVCProductionDialog::selectWeapon(int row) {
  SendMessageA(m_pWeaponList->getHandle(), LB_SETCURSEL, row, 0);
  // Selecting by message sends no LBN_SELCHANGE, so the buttons have to be updated here.
  updateButtons();
}

void KRVCProductionDialog::warn(const char* text) {
  m_game.addOpenDialog(1);
  MessageBoxA(m_hWnd, text, "警告", MB_OK);
  m_game.addOpenDialog(-1);
}

// In mode 0 the result has to be stored before destroy passes it to EndDialog; otherwise the host
// closes the window and the result is not used. The callers return at once and touch no member
// afterwards.
void KRVCProductionDialog::finish(int result) {
  if (m_nMode == 0) {
    m_nResult = result;
    destroy();
  } else {
    m_host.closeProduction();
  }
}

// Undoes the booking of one collected row. commit uses it for ordered rows too, because
// followWaiting then takes the same amount off as a waiting order.
void KRVCProductionDialog::refund(int weapon) {
  m_nFunds += price(weapon);
  --m_nTroopCount;
}

// Returns false when production here has become impossible and the dialog is closing; a caller
// must then stop.
bool KRVCProductionDialog::refresh() {
  if (m_bFailed) return false;
  followWaiting();
  if (availableLayers() == 0) {
    // Set before the message box, which runs its own message loop: another WM_NULL arriving
    // meanwhile would otherwise open a second box.
    m_bFailed = 1;
    const auto b = copyBuildingAt(m_game, m_nCol, m_nRow);
    m_game.addOpenDialog(1);
    MessageBoxA(m_hWnd, b && b->m_destroyed == 1 ? "建物を破壊されたため生産に失敗しました。" : "他の部隊が存在するため生産に失敗しました。",
                "報告", MB_OK);
    m_game.addOpenDialog(-1);
    finish(1);
    return false;
  }
  if (m_bStorage && m_pStoredList) {
    HWND list = m_pStoredList->getHandle();
    std::vector<std::int32_t> collected;
    std::vector<int> packs;
    // The collected rows and their packs are read out first, because the stationed rows written
    // next may take over their places.
    for (int i = 0; i < storageCount(); ++i) {
      const auto v = static_cast<std::int32_t>(SendMessageA(list, LB_GETITEMDATA, i, 0));
      if (v > 0) {
        collected.push_back(v);
        packs.push_back(i < kMaxStored ? m_packs[i] : 0);
      }
    }
    std::fill(std::begin(m_packs), std::end(m_packs), 0);
    // Rows are written over in place: emptied and filled again, the list would lose the row the
    // player has chosen once a minute, and with it <<取消<< and Pack選択.
    int p = 0;
    const auto put = [&](std::int32_t value) {
      if (p < storageCount()) SendMessageA(list, LB_SETITEMDATA, p, static_cast<LPARAM>(value));
      else SendMessageA(list, LB_ADDSTRING, 0, static_cast<LPARAM>(value));
      ++p;
    };
    putStationedRows(put);
    // Collected productions keep their order while places remain (the places the side's waiting
    // orders will take, listed above, are none); the rest are dropped and refunded.
    for (std::size_t i = 0; i < collected.size(); ++i) {
      if (p < kMaxStored) {
        // The pack goes in before put, which moves p on to the next row. If one more troop is
        // stationed, a collected row moves from 2 to 3 and its pack moves with it.
        m_packs[p] = packs[i];
        put(collected[i]);
      } else {
        refund(collected[i] - 1);
      }
    }
    while (storageCount() > p) SendMessageA(list, LB_DELETESTRING, storageCount() - 1, 0);
    InvalidateRect(list, nullptr, TRUE);
  }
  updateLabels();
  updateButtons();
  return true;
}

void KRVCProductionDialog::produce() {
  // Mode 0 looks at the game again before acting, and a false result means the dialog has already
  // been ended. Other modes act on the figures of the last refresh.
  if (m_nMode == 0 && !refresh()) return;
  const int w = selectedWeapon();
  if (w < 0) return warn("生産する兵器を選択してください。");
  // The count includes waiting orders and collected rows, so the limit cannot be passed by
  // collecting several.
  if (m_nTroopCount >= m_game.getCountry(m_nSide).m_troopLimit) return warn("これ以上部隊を生産できません。");
  // The row is already drawn grey, so a closed layer is refused without a message.
  if (!(m_layerMask & (1 << m_game.getTables().getDomain(w)))) return;
  const int cost = price(w);
  if (cost > m_nFunds) return warn("兵器を購入するための軍資金が足りません。");
  const KRVCGameTables* data = m_game.getGameTables();
  const int defaultPack = data ? data->weapons[w].defaultPack : 0;
  if (m_bStorage) {
    if (storageCount() >= m_nCapacity) return warn("建物の最大収納数を超えるため生産できません。");
    // Collecting orders nothing yet: the row, its pack and the booked price live in this dialog
    // until commit.
    const LRESULT row = SendMessageA(m_pStoredList->getHandle(), LB_ADDSTRING, 0, w + 1);
    if (row >= 0 && row < kMaxStored) m_packs[row] = defaultPack;
    ++m_nTroopCount;
    m_nFunds -= cost;
    updateLabels();
    updateButtons();
    return;
  }
  // Only the order is given, in either form: every machine makes the troop when it applies the order,
  // in the same minute and record. The pack is chosen for the weapon.
  int pack = defaultPack;
  if (data && data->weapons[w].hasSeveralPacks()) {
    // A negative answer from the host keeps the default pack.
    const int chosen = m_host.choosePack(w, -1);
    if (chosen >= 0) pack = chosen;
  }
  if (!order(w, pack)) return warn("この地点に兵器を生産することができませんでした。");
  finish(1);
}

void KRVCProductionDialog::commit() {
  if (!m_bStorage) return;
  if (m_nMode == 0 && !refresh()) return;
  HWND list = m_pStoredList->getHandle();
  // The index moves on only past rows that stay. After an ordered row is deleted the next one has
  // slid into the same place, and the packs are shifted down to match.
  for (int i = 0; i < storageCount();) {
    const auto d = static_cast<std::int32_t>(SendMessageA(list, LB_GETITEMDATA, i, 0));
    if (d <= 0) {
      ++i;
      continue;
    }
    // With no record left the rest stay collected here, and the player is told: none is lost.
    if (!order(d - 1, i < kMaxStored ? m_packs[i] : 0)) {
      warn("この地点に兵器を生産することができませんでした。");
      // Rows ordered before the failure were refunded; this look takes them off again as waiting
      // orders. A row of 200 is added back and then subtracted, so the funds end up unchanged.
      refresh();
      return;
    }
    // Ordered, the row is now one of the side's waiting orders, which the dialog counts by itself.
    SendMessageA(list, LB_DELETESTRING, i, 0);
    for (int k = i; k + 1 < kMaxStored; ++k) m_packs[k] = m_packs[k + 1];
    refund(d - 1);
  }
  finish(1);
}

// Collected rows need no undoing in the game, since nothing was ordered for them; waiting orders
// stay in the queue.
void KRVCProductionDialog::cancel() {
  if (m_nMode == 0) finish(0);
  else m_host.closeProduction();
}

void KRVCProductionDialog::cancelStored() {
  if (!m_pStoredList) return;
  HWND list = m_pStoredList->getHandle();
  const LRESULT sel = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (sel < 0) return warn("生産を取り消す収納部隊を選択してください。");
  const auto d = static_cast<std::int32_t>(SendMessageA(list, LB_GETITEMDATA, sel, 0));
  if (canWithdraw(d)) {
    // An order of an earlier opening: taken back before its minute, it was never paid. One that its
    // minute has just made stays, as a troop in production.
    m_game.getCommandQueue().withdrawProduction(m_game, m_nSide, waitingRowTroop(d));
    // No refund is called here: with the order gone from the queue, followWaiting finds more money
    // available and adds the difference.
    refresh();
    return;
  }
  if (d < 0) return;
  SendMessageA(list, LB_DELETESTRING, sel, 0);
  for (int i = static_cast<int>(sel); i + 1 < kMaxStored; ++i) m_packs[i] = m_packs[i + 1];
  refund(d - 1);
  const int count = storageCount();
  // Deleting the chosen row leaves none chosen, so the row that took its place is selected, or the
  // new last one: with rows 0 to 4 and 4 deleted, min(4, 3) = 3.
  if (count > 0) SendMessageA(list, LB_SETCURSEL, std::min<int>(static_cast<int>(sel), count - 1), 0);
  updateLabels();
  updateButtons();
}

// The rows keep their positions as item data, so reordering m_weapons changes what they stand for
// without refilling the list. The same header again reverses the order, ties included.
void KRVCProductionDialog::sortWeapons(UINT header) {
  const KRVCGameTables* data = m_game.getGameTables();
  if (!data) return;
  if (m_nSortHeader == header) {
    std::reverse(m_weapons.begin(), m_weapons.end());
  } else {
    m_nSortHeader = header;
    for (const UINT id : {kSortClass, kSortName, kSortPrice})
      if (auto* b = dynamic_cast<qkCSkinButton*>(fromHandle(GetDlgItem(m_hWnd, static_cast<int>(id))))) {
        b->m_bLatched = id == header ? 1 : 0;
        InvalidateRect(b->getHandle(), nullptr, FALSE);
      }
    // The weapon list window's orders, ties included.
    const int key = header == kSortName ? KRVCWeaponOrder::ByName : header == kSortPrice ? KRVCWeaponOrder::ByPrice : KRVCWeaponOrder::ByClass;
    selectionSort(m_weapons, KRVCWeaponOrder(data->weapons, key));
  }
  if (m_pWeaponList) {
    InvalidateRect(m_pWeaponList->getHandle(), nullptr, TRUE);
    SetFocus(m_pWeaponList->getHandle());
  }
}

int KRVCProductionDialog::onMessage(qkCMessage& msg) {
  switch (msg.message) {
    // WM_NULL serves as the signal to look at the game again; onInitDialog posts one itself when
    // waiting orders have already taken the hex.
    case WM_NULL: refresh(); msg.result = 1; return 1;
    case WM_CLOSE:
    case WM_RBUTTONDOWN: cancel(); return 1;
    case WM_MOVING: clampMovingRect(*reinterpret_cast<RECT*>(msg.lParam)); return 0;
    default: return 0;
  }
}

int KRVCProductionDialog::onCommand(qkCMessage& msg, UINT id, UINT code) {
  switch (id) {
    case kWeapons:
      if (code == LBN_DBLCLK) produce();
      else if (code == LBN_SELCHANGE) {
        // The two lists share one selection: choosing in one clears the other, so the buttons and
        // the weapon details refer to a single row.
        if (m_pStoredList) SendMessageA(m_pStoredList->getHandle(), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        updateButtons();
      }
      return 1;
    case kStored:
      if (code == LBN_DBLCLK) cancelStored();
      else if (code == LBN_SELCHANGE) {
        SendMessageA(m_pWeaponList->getHandle(), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        updateButtons();
      }
      return 1;
    case kOk: commit(); return 1;
    case kCancel: cancel(); return 1;
    case kProduce: produce(); return 1;
    case kCancelStored: cancelStored(); return 1;
    case kSortClass:
    case kSortName:
    case kSortPrice: sortWeapons(id); return 1;
    case kPack: {
      const LRESULT sel = SendMessageA(m_pStoredList->getHandle(), LB_GETCURSEL, 0, 0);
      const auto d = sel >= 0 ? static_cast<std::int32_t>(SendMessageA(m_pStoredList->getHandle(), LB_GETITEMDATA, sel, 0)) : 0;
      // Only collected rows have a pack to choose; a negative answer keeps the old one.
      if (d > 0 && sel < kMaxStored) {
        const int chosen = m_host.choosePack(d - 1, m_packs[sel]);
        if (chosen >= 0) m_packs[sel] = chosen;
      }
      return 1;
    }
    case kWeaponInfo: {
      // The weapon list is asked first, then the stored list, where a troop that has gone also
      // gives -1 and so leads to the warning.
      int w = selectedWeapon();
      if (w < 0 && m_pStoredList) {
        const LRESULT sel = SendMessageA(m_pStoredList->getHandle(), LB_GETCURSEL, 0, 0);
        if (sel >= 0) w = rowWeapon(m_game, static_cast<std::int32_t>(SendMessageA(m_pStoredList->getHandle(), LB_GETITEMDATA, sel, 0)));
      }
      if (w < 0) warn("詳細を表示する兵器を選択してください。");
      else m_host.showWeaponInfo(w);
      return 1;
    }
    default: return qkCDialog::onCommand(msg, id, code);
  }
}
