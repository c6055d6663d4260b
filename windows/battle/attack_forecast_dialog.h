// The attack forecast window: one pending fight with both troops, their slots, the values of the
// chosen slots with every modifier and the units each side is expected to lose. Mode 0 comes
// before an attack order (the answer issues or drops it); mode 1 comes before a fight the engine
// resolves, and the slots chosen here are written into its record.
#pragma once

#include "engine/combat/combat_record.h"
#include "windows/battle/fight_panel_dialog.h"

class KRVCGame;

class KRVCSelAttackArmsDialog : public KRVCFightPanelDialog {
 public:
  enum Mode : std::uint8_t { kForecast = 0, kWeaponSelection = 1 };
  enum Control { kGo = 1000, kCallOff = 1001, kFirstSlot = 1002 };

  KRVCSelAttackArmsDialog(qkCWindow* owner, KRVCGame& game, KRVCCombatRecord* record, std::uint8_t mode);
  ~KRVCSelAttackArmsDialog() override;

  int onInitDialog() override;
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

  static int slotControl(int side, int slot) { return kFirstSlot + 5 * side + slot; }
  bool isSelectable(int side, int slot) const;
  int getExpectedLosses(int side) const { return m_expectedLosses[side]; }
  bool isEntryVisible(int side) const { return m_visible[side] != 0; }

 private:
  void drawAll();
  void drawValuePanel(HDC dc, int side);
  void drawUnitsRow(HDC dc, int side);
  void computeExpectedLosses(int side);
  void chooseSlot(int side, int slot);
  int localCountry() const;

  KRVCGame& m_game;
  KRVCCombatRecord* m_pCombatRecord;
  std::uint8_t m_mode;
  int m_expectedLosses[2] = {};
  std::uint8_t m_visible[2] = {};
  HCURSOR m_savedCursor = nullptr;
};
