// The troop palette "部隊パレット": the weapons of the game data, narrowed by side, production type,
// unit class and domain, from which the author picks what the placement tool puts on the map. The
// pick is stored as the document's troop palette selection.
#pragma once

#include <array>
#include <vector>

#include "editor/windows/tools/document_list_box.h"
#include "editor/windows/tools/editor_skin_buttons.h"
#include "editor/windows/tools/tool_host.h"
#include "framework/control/control.h"

class KRVMECDocument;

// The filters of the weapon list.
struct KRVMECWeaponFilter {
  static constexpr int kAll = 65535;
  int productType = kAll;  // production type id, or kAll
  int unitClass = kAll;    // 0 to 56, or kAll
  unsigned domainMask = 0x1F;  // bit d: domain d is listed
};

// The weapon indices the palette lists for the filters, in list order (unit class, then index). A
// listed weapon brings its parent weapon in right after it, untested.
std::vector<int> collectPaletteWeapons(const KRVMECDocument& document, const KRVMECWeaponFilter& filter);

class KRVMECWeaponListBox : public KRVMECDocumentListBox {
 public:
  KRVMECWeaponListBox(qkCWindow* parent, KRVMECDocument& document);
  void drawItem(DRAWITEMSTRUCT* item) override;
  int m_iconSide = 0;
};

class KRVMECTroopPaletteWindow : public qkCWindow {
 public:
  static constexpr int kClientWidth = 274;
  static constexpr int kClientHeight = 326;
  static constexpr int kUnitClasses = 57;

  KRVMECTroopPaletteWindow(KRVMECDocument& document, KRVMECToolHost& host);
  ~KRVMECTroopPaletteWindow() override;

  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

  void fillProductTypes();
  void selectSideProductType();
  void fillUnitClasses();
  void fillWeapons();

  KRVMECWeaponFilter currentFilter() const;
  int selectedSide() const;
  HWND sideList() const { return m_hSides; }
  HWND productTypeList() const { return m_hProducts; }
  HWND unitClassList() const { return m_hClasses; }
  KRVMECWeaponListBox* weaponList() const { return m_pWeapons; }
  qkCSkinBtn20x20* domainSwitch(int d) const { return m_pDomains[d]; }

 private:
  HWND makeDropDown(UINT id, int x, int y, int height);
  void makeCaption(UINT id, const char* text, int x, int y);

  KRVMECDocument& m_document;
  KRVMECToolHost& m_host;
  std::array<int, kUnitClasses> m_classCounts{};
  HWND m_hSides = nullptr;
  HWND m_hProducts = nullptr;
  HWND m_hClasses = nullptr;
  std::array<qkCSkinBtn20x20*, 5> m_pDomains{};
  KRVMECWeaponListBox* m_pWeapons = nullptr;
};
