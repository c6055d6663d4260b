#include "editor/windows/tools/first_placement.h"
#include "editor/windows/tools/troop_palette.h"

#include <string>

#include "editor/document/document.h"
#include "editor/document/messages.h"
#include "editor/windows/tools/editor_pictures.h"
#include "framework/base/ini_key.h"
#include "framework/gdi/dc.h"
#include "platform/win32.h"
#include "windows/common/moving_rect.h"
#include "windows/sort/sort_routines.h"
#include "world/data/names.h"

namespace {

constexpr const char* kClassName = "KRVMEC_TROOPPALETTEWINDOW_CNAME";
constexpr int kHeadquartersClass = 39;
constexpr int kWarheadClass = 34;
constexpr UINT kWeaponListId = 1011;
constexpr UINT kFirstDomainId = 1006;

int selectedData(HWND combo, int none) {
  const LRESULT row = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  return row == CB_ERR ? none : static_cast<int>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(row), 0));
}

void addItem(HWND combo, const char* text, int data) {
  const LRESULT row = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(row), static_cast<LPARAM>(data));
}

// Selects the first row whose item data is data; row 0 when there is none.
void selectData(HWND combo, int data) {
  const int rows = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
  int found = 0;
  for (int r = 0; r < rows; ++r)
    if (static_cast<int>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(r), 0)) == data) {
      found = r;
      break;
    }
  SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
}

}  // namespace

std::vector<int> collectPaletteWeapons(const KRVMECDocument& document, const KRVMECWeaponFilter& filter) {
  const std::vector<KRVCWeapon>& weapons = document.tables().weapons;
  const int count = static_cast<int>(weapons.size());
  const KRVCProductType* type = filter.productType == KRVMECWeaponFilter::kAll ? nullptr : &document.getProductType(filter.productType);
  std::vector<int> listed;
  for (int w = 0; w < count; ++w) {
    const KRVCWeapon& weapon = weapons[w];
    if (weapon.included != 1) continue;
    if (weapon.domain >= 5 || !(filter.domainMask & (1u << weapon.domain))) continue;
    // Headquarters belong to every production type.
    if (weapon.unitClass != kHeadquartersClass && (!weapon.isProducible() || (type && !type->hasWeapon(w)))) continue;
    if (filter.unitClass != KRVMECWeaponFilter::kAll && filter.unitClass != weapon.unitClass) continue;
    listed.push_back(w);
    const int parent = weapon.transformWeapon - 1;
    if (parent >= 0 && parent < count) listed.push_back(parent);
  }
  selectionSort(listed, [&](int a, int b) {
    if (weapons[a].unitClass != weapons[b].unitClass) return weapons[a].unitClass < weapons[b].unitClass;
    return a < b;
  });
  return listed;
}

KRVMECWeaponListBox::KRVMECWeaponListBox(qkCWindow* parent, KRVMECDocument& document)
    : KRVMECDocumentListBox(parent, kWeaponListId, document) {
  m_dwExStyle = WS_EX_CLIENTEDGE;
}

void KRVMECWeaponListBox::drawItem(DRAWITEMSTRUCT* item) {
  const std::vector<KRVCWeapon>& weapons = m_document.tables().weapons;
  if (static_cast<int>(item->itemID) < 0 || item->itemData >= weapons.size()) return;
  const KRVCWeapon& weapon = weapons[item->itemData];
  qkCDC dc(item->hDC);
  RECT r = item->rcItem;
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HPEN grey = CreatePen(PS_SOLID, 1, PALETTERGB(128, 128, 128));
  HGDIOBJ previousPen = SelectObject(dc, grey);
  MoveToEx(dc, r.left, r.bottom - 1, nullptr);
  LineTo(dc, r.right, r.bottom - 1);
  SelectObject(dc, previousPen);
  DeleteObject(grey);
  drawSheetCell(dc, r.left, r.top, "category.bmp", weapon.getIconCode(weapons), m_iconSide + 1, 16, 16);
  HGDIOBJ previousFont = SelectObject(dc, editorFont(KRVMECFont::Regular14));
  const int previousMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF previousColour = SetTextColor(dc, PALETTERGB(0, 0, 0));
  RECT text{r.left + 17, r.top + 1, r.right, r.top + 15};
  DrawTextA(dc, weapon.name, -1, &text, DT_SINGLELINE | DT_NOPREFIX);
  SetTextColor(dc, previousColour);
  SetBkMode(dc, previousMode);
  SelectObject(dc, previousFont);
  if (item->itemState & ODS_SELECTED) InvertRect(dc, &r);
}

KRVMECTroopPaletteWindow::KRVMECTroopPaletteWindow(KRVMECDocument& document, KRVMECToolHost& host)
    : qkCWindow(kClassName, qkCWindow::fromHandle(host.getMainHandle()), 0), m_document(document), m_host(host) {
  for (const KRVCWeapon& w : m_document.tables().weapons)
    if (w.included == 1 && w.unitClass < kUnitClasses) ++m_classCounts[w.unitClass];

  if (!createToolFrame(*this, "部隊パレット", WS_POPUP | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU,
                       static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH))))
    return;
  const SIZE outer = outerSizeFor(m_hWnd, kClientWidth, kClientHeight);
  const POINT at = readToolPlacement(kClassName, m_host, m_hWnd, KRVMECCorner::TopRight, outer.cx, outer.cy);
  const int left = at.x, top = at.y;

  makeCaption(1000, "配置陣営：", 4, 7);
  m_hSides = makeDropDown(1003, 74, 4, 160);
  for (int s = 0; s < 8; ++s) addItem(m_hSides, getCountryColorName(s), s);
  SendMessageA(m_hSides, CB_SETCURSEL, 0, 0);
  makeCaption(1001, "生産ﾀｲﾌﾟ：", 4, 37);
  m_hProducts = makeDropDown(1004, 74, 34, 256);
  fillProductTypes();
  selectSideProductType();
  makeCaption(1002, "兵器ﾀｲﾌﾟ：", 4, 64);
  m_hClasses = makeDropDown(1005, 74, 64, 256);
  fillUnitClasses();
  for (int d = 0; d < 5; ++d) {
    m_pDomains[d] = new qkCSkinBtn20x20(this, 24 + d, kFirstDomainId + d, 170 + 20 * d, 94);
    m_pDomains[d]->m_bLatched = 1;
  }
  m_pWeapons = new KRVMECWeaponListBox(this, m_document);
  m_pWeapons->createInRect(4, 120, 266, 198);
  // The list's outer height is its client height plus its edges.
  RECT listWindow, listClient;
  GetWindowRect(m_pWeapons->getHandle(), &listWindow);
  GetClientRect(m_pWeapons->getHandle(), &listClient);
  SetWindowPos(m_pWeapons->getHandle(), nullptr, 0, 0, 266, 198 + (listWindow.bottom - listWindow.top) - listClient.bottom,
               SWP_NOMOVE | SWP_NOZORDER);
  SendMessageA(m_pWeapons->getHandle(), WM_SETFONT, reinterpret_cast<WPARAM>(editorFont(KRVMECFont::Regular14)), 0);
  SendMessageA(m_pWeapons->getHandle(), LB_SETITEMHEIGHT, 0, 18);

  moveInWorkArea(left, top, outer.cx, outer.cy, TRUE, 1);
  fillWeapons();
}

KRVMECTroopPaletteWindow::~KRVMECTroopPaletteWindow() = default;

void KRVMECTroopPaletteWindow::makeCaption(UINT id, const char* text, int x, int y) {
  HWND h = CreateWindowExA(0, WC_STATICA, text, WS_CHILD | WS_VISIBLE, x, y, 70, 14, m_hWnd,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
  SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(editorFont(KRVMECFont::Regular14)), 0);
}

HWND KRVMECTroopPaletteWindow::makeDropDown(UINT id, int x, int y, int height) {
  HWND h = CreateWindowExA(WS_EX_CLIENTEDGE, WC_COMBOBOXA, "",
                           WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL | WS_BORDER | WS_TABSTOP, x, y, 128, height,
                           m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
  SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(editorFont(KRVMECFont::Regular14)), 0);
  return h;
}

int KRVMECTroopPaletteWindow::selectedSide() const { return selectedData(m_hSides, 0); }

void KRVMECTroopPaletteWindow::fillProductTypes() {
  const int remembered = selectedData(m_hProducts, 0);
  SendMessageA(m_hProducts, CB_RESETCONTENT, 0, 0);
  addItem(m_hProducts, "全生産タイプ", KRVMECWeaponFilter::kAll);
  const KRVCProductLibrary& products = m_document.tables().products;
  for (int i = 0; i < static_cast<int>(products.builtIn().size()); ++i)
    if (products.builtIn()[i].name[0]) addItem(m_hProducts, products.builtIn()[i].name, i);
  for (int k = 0; k < KRVC_USER_PRODUCT_SLOTS; ++k) {
    const KRVCProductType& type = m_document.getProductType(KRVC_USER_PRODUCT_ID_BASE + k);
    if (type.name[0]) addItem(m_hProducts, type.name, KRVC_USER_PRODUCT_ID_BASE + k);
  }
  selectData(m_hProducts, remembered);
}

void KRVMECTroopPaletteWindow::selectSideProductType() {
  selectData(m_hProducts, m_document.map().countries[selectedSide()].productTypeId);
}

void KRVMECTroopPaletteWindow::fillUnitClasses() {
  SendMessageA(m_hClasses, CB_RESETCONTENT, 0, 0);
  addItem(m_hClasses, "全兵器タイプ", KRVMECWeaponFilter::kAll);
  for (int c = 0; c < kUnitClasses; ++c)
    if (c != kWarheadClass && m_classCounts[c] >= 1) addItem(m_hClasses, getUnitClassName(c), c);
  SendMessageA(m_hClasses, CB_SETCURSEL, 0, 0);
}

KRVMECWeaponFilter KRVMECTroopPaletteWindow::currentFilter() const {
  KRVMECWeaponFilter f;
  f.productType = selectedData(m_hProducts, 0);
  f.unitClass = selectedData(m_hClasses, KRVMECWeaponFilter::kAll);
  f.domainMask = 0;
  for (int d = 0; d < 5; ++d)
    if (m_pDomains[d] && m_pDomains[d]->m_bLatched) f.domainMask |= 1u << d;
  return f;
}

void KRVMECTroopPaletteWindow::fillWeapons() {
  HWND list = m_pWeapons->getHandle();
  int anchor = -1;
  if (SendMessageA(list, LB_GETCOUNT, 0, 0) > 0) {
    const LRESULT top = SendMessageA(list, LB_GETTOPINDEX, 0, 0);
    anchor = static_cast<int>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(top), 0));
  }
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  m_pWeapons->m_iconSide = selectedSide();
  const std::vector<int> listed = collectPaletteWeapons(m_document, currentFilter());
  int same = -1, next = -1;
  for (int i = 0; i < static_cast<int>(listed.size()); ++i) {
    const int w = listed[i];
    const LRESULT row = SendMessageA(list, LB_ADDSTRING, 0, static_cast<LPARAM>(w));
    SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(row), static_cast<LPARAM>(w));
    if (same < 0 && w == anchor) same = i;
    if (next < 0 && w > anchor) next = i;
  }
  const int top = same >= 0 ? same : next;
  if (top >= 0) SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
}

int KRVMECTroopPaletteWindow::onCommand(qkCMessage& msg, UINT id, UINT code) {
  if (id < 1003 || id > kWeaponListId) return 0;
  if (id == 1003) {
    if (code != CBN_SELCHANGE) return 1;
    selectSideProductType();
    fillWeapons();
  } else if (id == 1004 || id == 1005) {
    if (code == CBN_SELCHANGE) fillWeapons();
  } else if (id >= kFirstDomainId && id < kFirstDomainId + 5) {
    qkCSkinBtn20x20* b = m_pDomains[id - kFirstDomainId];
    b->m_bLatched = b->m_bLatched == 1 ? 0 : 1;
    InvalidateRect(b->getHandle(), nullptr, FALSE);
    UpdateWindow(b->getHandle());
    fillWeapons();
  } else if (id == kWeaponListId) {
    HWND list = m_pWeapons->getHandle();
    const LRESULT row = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (code == LBN_SELCHANGE) {
      if (row != LB_ERR && SendMessageA(m_hSides, CB_GETCURSEL, 0, 0) != CB_ERR) {
        m_document.troopPaletteWeapon = static_cast<int>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0));
        m_document.troopPaletteSide = selectedSide();
        m_host.refreshToolTroop();
      }
      return 0;
    }
    if (code == LBN_DBLCLK && row != LB_ERR)
      PostMessageA(m_host.getMainHandle(), WM_ED_MAIN_OPEN_WEAPONINFO,
                   static_cast<WPARAM>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0)), 0);
  }
  return 1;
}

int KRVMECTroopPaletteWindow::onMessage(qkCMessage& msg) {
  switch (msg.message) {
    case WM_MOVING: clampMovingRect(*reinterpret_cast<RECT*>(msg.lParam)); return 0;
    case WM_DESTROY: savePlacement(kClassName); return 0;
    case WM_CLOSE: PostMessageA(m_host.getMainHandle(), WM_ED_MAIN_CLOSE_TROOPPALETTE, 1, 0); return 1;
    default: break;
  }
  if (msg.message == WM_ED_CHILD_REFRESH) {
    // The production types were edited: their names, and the weapons of the chosen one, change.
    fillProductTypes();
    fillWeapons();
    return 1;
  }
  if (msg.message == WM_ED_TROOPPAL_NEW_MAP) {
    selectSideProductType();
    fillWeapons();
    return 1;
  }
  return 0;
}
