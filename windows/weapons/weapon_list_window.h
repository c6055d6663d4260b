// The weapon list window: every listed weapon with its class, name, units per troop and price,
// sorted by one of four keys either way and filtered by a production type. The order and filter
// live in the window context, so the weapon detail windows walk the same list. Modeless; the main
// window creates and destroys it.
#pragma once

#include <memory>

#include "framework/control/control.h"
#include "framework/gdi/bitmap.h"
#include "framework/window/window.h"

constexpr char KRVC_WEAPONLIST_CLASS[] = "KRVC_WEAPONLISTWINDOW_CNAME";

class KRVCWeaponListBox : public qkCControl {
 public:
  KRVCWeaponListBox(qkCWindow* parent, UINT id, qkCBitmap* background);
  void drawItem(DRAWITEMSTRUCT* item) override;

  qkCBitmap* m_pBackground;
};

class KRVCWeaponListWindow : public qkCWindow {
 public:
  enum Control { kList = 1000, kHeader0 = 1001, kFilter = 1005 };

  explicit KRVCWeaponListWindow(qkCWindow* mainWindow);
  ~KRVCWeaponListWindow() override;

  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

  // The main window's refresh: the production types may have changed.
  void refresh();
  void fillFilterBox();
  void fillList();
  void sortBy(int key);

 private:
  int listWidth() const;

  int m_frameWidth = 0;
  int m_frameHeight = 0;
  std::unique_ptr<qkCBitmap> m_pListBitmap;
  int m_filter;
  std::uint8_t m_descending;
};
