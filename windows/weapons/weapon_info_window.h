// The weapon detail window: one weapon's summary, picture, movement table, pack supply and
// armament table, stepping through the weapon list's order and filter. Modeless; the main window
// keeps up to two, each under a slot number.
#pragma once

#include "windows/weapons/weapon_panel.h"
#include "framework/dialog/dialog.h"
#include "windows/common/picture_window.h"

class KRVCWeaponInfoWindow : public qkCModelessDialog {
 public:
  enum Control {
    kClose = KRVCPanelClose, kBaseForm = KRVCPanelBaseForm, kPack0 = KRVCPanelPack0, kNext = KRVCPanelNext,
    kPrevious = KRVCPanelPrevious, kNormalMove = KRVCPanelNormalMove, kFastMove = KRVCPanelFastMove
  };

  KRVCWeaponInfoWindow(qkCWindow* owner, int weapon, int slot);
  ~KRVCWeaponInfoWindow() override;

  int onInitDialog() override;
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

  int weapon() const { return m_weapon; }
  int pack() const { return m_pack; }
  int previousWeapon() const { return m_prevWeapon; }
  int nextWeapon() const { return m_nextWeapon; }
  bool isHighSpeed() const { return m_highSpeed != 0; }

 private:
  void drawAll();
  void showPack(int pack);
  void setMoveMode(bool highSpeed);
  void updateNavigation();
  void showWeapon(int weapon);
  void restoreAndRedraw(const RECT& area);
  void askToClose();

  qkCWindow* m_pOwner;
  KRVCCanvas m_canvas;
  int m_slot;
  int m_weapon;
  int m_pack = 0;
  int m_prevWeapon = -1;
  int m_nextWeapon = -1;
  std::uint8_t m_highSpeed = 0;
};
