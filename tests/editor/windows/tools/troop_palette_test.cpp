#include "editor/windows/tools/troop_palette.h"

#include <cstring>

#include "editor/document/messages.h"
#include "platform/win32.h"
#include "tests/editor/document/document_fixture.h"
#include "tests/editor/windows/tools/tool_fixture.h"

namespace {

class TroopPalette : public ToolWindowTest {
 protected:
  TroopPalette() {
    for (KRVCWeapon& w : doc.tables().weapons) w.flags |= KRVCWeaponProducible;
    doc.tables().weapons[Headquarters].flags = 0;  // headquarters need no producible flag
  }
  KRVMECTroopPaletteWindow* open() {
    auto* w = new KRVMECTroopPaletteWindow(doc, host);
    pump();
    return w;
  }
  static std::vector<int> rows(KRVMECTroopPaletteWindow* w) {
    HWND list = w->weaponList()->getHandle();
    std::vector<int> out;
    const int n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) out.push_back(static_cast<int>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
    return out;
  }
  static void choose(HWND combo, int row) {
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
    SendMessageA(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  }
};

TEST(TroopPaletteFilter, ProductTypeDomainClassAndParentRules) {
  KRVMECDocument doc(std::string(), KRVMECDataLoad::None);
  fillDocumentTables(doc.tables());
  std::vector<KRVCWeapon>& w = doc.tables().weapons;
  for (KRVCWeapon& weapon : w) weapon.flags |= KRVCWeaponProducible;
  w[Headquarters].flags = 0;
  w[Fighter].transformWeapon = Ship + 1;  // a sea parent under an air weapon
  // Sorted by unit class: fighter (0), its parent ship, tank (19), truck (20), launchers (33), HQ (39).
  KRVMECWeaponFilter all;
  EXPECT_EQ(collectPaletteWeapons(doc, all),
            (std::vector<int>{Fighter, Tank, Truck, Launcher, BigLauncher, Warhead, Headquarters, Ship, Ship}));

  // The standard type leaves out the big launcher; air only brings the ship in as the fighter's parent.
  KRVMECWeaponFilter air{0, KRVMECWeaponFilter::kAll, 1u << KRVCDomainHighAir};
  EXPECT_EQ(collectPaletteWeapons(doc, air), (std::vector<int>{Fighter, Warhead, Ship}));
  // The user type holds only the tank, yet headquarters are offered for every type.
  KRVMECWeaponFilter user{KRVC_USER_PRODUCT_ID_BASE, KRVMECWeaponFilter::kAll, 0x1F};
  w[Fighter].transformWeapon = 0;
  EXPECT_EQ(collectPaletteWeapons(doc, user), (std::vector<int>{Tank, Headquarters}));
  // Headquarters still obey the class filter and the domains.
  EXPECT_EQ(collectPaletteWeapons(doc, {KRVC_USER_PRODUCT_ID_BASE, 19, 0x1F}), std::vector<int>{Tank});
  EXPECT_TRUE(collectPaletteWeapons(doc, {KRVMECWeaponFilter::kAll, KRVMECWeaponFilter::kAll, 0}).empty());
  // Without the producible flag only headquarters remain.
  w[Tank].flags = 0;
  EXPECT_EQ(collectPaletteWeapons(doc, {KRVMECWeaponFilter::kAll, 19, 0x1F}), std::vector<int>{});
}

TEST_F(TroopPalette, SideChoosesItsProductTypeAndWarheadsAreNeverAClass) {
  doc.map().countries[1].productTypeId = KRVC_USER_PRODUCT_ID_BASE;
  doc.map().countries[2].productTypeId = 77;  // not in the list
  KRVMECTroopPaletteWindow* w = open();
  EXPECT_EQ(w->currentFilter().productType, 0);
  EXPECT_EQ(rows(w), (std::vector<int>{Fighter, Tank, Truck, Launcher, Warhead, Headquarters, Ship}));
  choose(w->sideList(), 1);
  EXPECT_EQ(w->currentFilter().productType, KRVC_USER_PRODUCT_ID_BASE);
  EXPECT_EQ(rows(w), (std::vector<int>{Tank, Headquarters}));
  choose(w->sideList(), 2);
  EXPECT_EQ(w->currentFilter().productType, KRVMECWeaponFilter::kAll);
  EXPECT_EQ(rows(w).size(), 8u);  // the big launcher, outside the standard type, comes back
  HWND classes = w->unitClassList();
  const int n = static_cast<int>(SendMessageA(classes, CB_GETCOUNT, 0, 0));
  std::vector<int> offered;
  for (int i = 0; i < n; ++i) offered.push_back(static_cast<int>(SendMessageA(classes, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
  EXPECT_EQ(offered, (std::vector<int>{KRVMECWeaponFilter::kAll, 0, 19, 20, 33, 39, 45}));
}

TEST_F(TroopPalette, DomainSwitchesFilterAndTheTopWeaponStaysInView) {
  // Enough sea weapons that the list scrolls.
  for (int i = 0; i < 12; ++i) doc.tables().weapons.push_back(doc.tables().weapons[Ship]);
  doc.map().countries[0].productTypeId = 0xFF;  // all types
  KRVMECTroopPaletteWindow* w = open();
  HWND list = w->weaponList()->getHandle();
  const int top = 3;  // the launcher heads the view: fighter, tank, truck, launcher, big launcher ...
  SendMessageA(list, LB_SETTOPINDEX, top, 0);
  ASSERT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), top);
  SendMessageA(w->getHandle(), WM_COMMAND, 1006 + KRVCDomainGround, 0);  // ground off: the launcher goes
  EXPECT_EQ(w->domainSwitch(KRVCDomainGround)->m_bLatched, 0);
  EXPECT_EQ(rows(w)[0], Fighter);
  auto topWeapon = [&] { return SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(SendMessageA(list, LB_GETTOPINDEX, 0, 0)), 0); };
  // The first row whose weapon index is above the launcher's heads the view: the fighter (6).
  EXPECT_EQ(topWeapon(), Fighter);
  // A weapon still listed after the refill keeps its place at the top.
  SendMessageA(list, LB_SETTOPINDEX, 4, 0);  // fighter, warhead, ship, copies 8, 9 ...
  ASSERT_EQ(topWeapon(), 9);
  SendMessageA(w->getHandle(), WM_COMMAND, 1006 + KRVCDomainHighAir, 0);
  EXPECT_EQ(topWeapon(), 9);
  for (int d = 0; d < 5; ++d)
    if (d != KRVCDomainGround && d != KRVCDomainHighAir) SendMessageA(w->getHandle(), WM_COMMAND, 1006 + d, 0);
  EXPECT_TRUE(rows(w).empty());
}

TEST_F(TroopPalette, PickingARowSetsTheSelectionAndADoubleClickAsksForDetails) {
  KRVMECTroopPaletteWindow* w = open();
  choose(w->sideList(), 3);
  HWND list = w->weaponList()->getHandle();
  SendMessageA(list, LB_SETCURSEL, 2, 0);  // fighter, tank, truck
  SendMessageA(w->getHandle(), WM_COMMAND, MAKEWPARAM(1011, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  EXPECT_EQ(doc.troopPaletteWeapon, Truck);
  EXPECT_EQ(doc.troopPaletteSide, 3);
  EXPECT_EQ(host.calls, std::vector<std::string>{"refreshToolTroop"});
  SendMessageA(w->getHandle(), WM_COMMAND, MAKEWPARAM(1011, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
  SendMessageA(w->getHandle(), WM_CLOSE, 0, 0);
  pump();
  ASSERT_EQ(host.main->of(WM_ED_MAIN_OPEN_WEAPONINFO).size(), 1u);
  EXPECT_EQ(host.main->of(WM_ED_MAIN_OPEN_WEAPONINFO)[0].wParam, static_cast<WPARAM>(Truck));
  EXPECT_EQ(host.main->of(WM_ED_MAIN_CLOSE_TROOPPALETTE).size(), 1u);
  EXPECT_NE(IsWindow(w->getHandle()), FALSE);  // the close box leaves the closing to the main window
}

// The production types edited while the palette is open: a refresh lists the new names, keeps the
// chosen type and lists that type's weapons as they are now.
TEST_F(TroopPalette, RefreshAfterEditedProductTypesKeepsTheChoiceAndListsTheNewWeapons) {
  doc.map().countries[1].productTypeId = KRVC_USER_PRODUCT_ID_BASE;
  KRVMECTroopPaletteWindow* w = open();
  choose(w->sideList(), 1);
  ASSERT_EQ(rows(w), (std::vector<int>{Tank, Headquarters}));
  KRVCProductType added{};
  std::strcpy(added.name, "読込型");
  added.setWeapon(Truck, true);
  doc.tables().products.setUserProductType(3, added);
  KRVCProductType edited = doc.getProductType(KRVC_USER_PRODUCT_ID_BASE);
  edited.setWeapon(Truck, true);
  doc.tables().products.setUserProductType(0, edited);

  SendMessageA(w->getHandle(), WM_ED_CHILD_REFRESH, 0, 0);
  HWND types = w->productTypeList();
  std::vector<std::string> names;
  for (int i = 0; i < static_cast<int>(SendMessageA(types, CB_GETCOUNT, 0, 0)); ++i) {
    char text[64] = {};
    SendMessageA(types, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    names.push_back(text);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"全生産タイプ", "標準", "自作", "読込型"}));
  EXPECT_EQ(w->currentFilter().productType, KRVC_USER_PRODUCT_ID_BASE);
  EXPECT_EQ(rows(w), (std::vector<int>{Tank, Truck, Headquarters}));

  // A chosen type whose name was emptied falls back to every type, and the list follows it.
  doc.tables().products.setUserProductType(0, KRVCProductType{});
  SendMessageA(w->getHandle(), WM_ED_CHILD_REFRESH, 0, 0);
  EXPECT_EQ(w->currentFilter().productType, KRVMECWeaponFilter::kAll);
  EXPECT_EQ(rows(w).size(), 8u);
}

TEST_F(TroopPalette, PictureOnTheSampleData) {
  KRVMECDocument sample{std::string(KRV_BIN_DIR)};
  ASSERT_TRUE(sample.openMap((std::string(KRV_BIN_DIR) + "/map/sample.krm").c_str()));
  auto* w = new KRVMECTroopPaletteWindow(sample, host);
  ShowWindow(w->getHandle(), SW_SHOW);
  SendMessageA(w->weaponList()->getHandle(), LB_SETCURSEL, 2, 0);
  pump();
  writePng(w->getHandle(), "troop_palette_sample.png");
  // Each domain switch carries a readable sign, more than the few dots of an unlabelled cell.
  for (int d = 0; d < 5; ++d) {
    HWND button = w->domainSwitch(d)->getHandle();
    HDC dc = GetDC(button);
    int ink = 0;
    for (int y = 2; y < 18; ++y)
      for (int x = 2; x < 18; ++x) {
        const COLORREF c = GetPixel(dc, x, y);
        ink += (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) < 3 * 100;
      }
    ReleaseDC(button, dc);
    EXPECT_GE(ink, 20) << "domain switch " << d;
  }
  DestroyWindow(w->getHandle());
}

}  // namespace
