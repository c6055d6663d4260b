// The production-type editor: the name and weapon set of one user production type, with the
// weapons of the type on the left and those that may still be added on the right.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "framework/control/control.h"
#include "framework/dialog/dialog.h"
#include "framework/gdi/bitmap.h"
#include "windows/common/picture_window.h"
#include "windows/common/window_context.h"
#include "world/data/product_type.h"

// The two weapon lists; side 0 is the left list (weapons in the type), 1 the right list.
class KRVCProductWeaponListBox : public qkCControl {
 public:
  KRVCProductWeaponListBox(qkCWindow* parent, UINT id, int side, HBITMAP background, HBITMAP skin);
  int onMessage(qkCMessage& msg) override;
  void drawItem(DRAWITEMSTRUCT* item) override;

  int m_side;
  HBITMAP m_background;
  HBITMAP m_skin;
};

class KRVCProductTypeListBox : public KRVCProductWeaponListBox {
 public:
  KRVCProductTypeListBox(qkCWindow* parent, UINT id, HBITMAP background, HBITMAP skin)
      : KRVCProductWeaponListBox(parent, id, 1, background, skin) {}
};

class KRVCProductEditDialog : public qkCModalDialog {
 public:
  enum Control {
    kLeftList = 1002,
    kName = 1008,
    kAdd = 1009,
    kRemove = 1010,
    kDomain0 = 1011,
    kRightList = 1016,
    kSave = 1017,
    kClose = 1018,
    kInfo = 1039,
    kLeftHeader0 = 1040,
    kRightHeader0 = 1042,
  };
  enum SortColumn { kByClass = 0, kByName = 1, kByPrice = 2 };

  KRVCProductEditDialog(qkCWindow* parent, int slot);
  ~KRVCProductEditDialog() override;

  int onInitDialog() override;
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;
  // 0 fills the controls from the working copy, 1 stores the working copy as the user type.
  int updateData(int direction) override;

  const KRVCProductType& workingCopy() const { return m_type; }
  bool isModified() const { return m_modified != 0; }
  int domainFilter() const { return m_domainFilter; }
  // The weapon numbers of a list (0 left, 1 right) in shown order.
  std::vector<int> listedWeapons(int side) const;
  // Counts and price sums over the type's offered weapons: [0] all, [1 + d] domain d.
  void summarize(int counts[6], int prices[6]) const;

 private:
  HWND list(int side) const;
  void fillList(int side);
  void sortList(int side);
  void onHeader(int side, int column);
  void moveSelected(int from);
  void updateButtons();
  void updateSaveButton();
  void drawSummary();
  void answerListColour(qkCMessage& msg);

  qkCWindow* m_pParent;
  int m_slot;
  KRVCProductType m_type;
  std::uint16_t m_domainFilter = 255;
  int m_sortColumn[2] = {kByClass, kByClass};
  std::uint8_t m_descending[2] = {0, 0};
  int m_active = -1;
  std::uint8_t m_modified = 0;
  std::uint8_t m_filling = 0;
  int m_rememberedTop[2] = {0, 0};
  // The background; the summary is drawn into it over a fresh copy of its own area.
  KRVCCanvas m_canvas;
  std::unique_ptr<qkCBitmap> m_pSkin;
  std::optional<KRVCOpenDialogGuard> m_counted;
};

// True for a weapon the production editors offer.
bool isOfferedProductWeapon(const KRVCWeapon& weapon);
