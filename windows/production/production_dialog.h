// The production dialog: buy troops at one hex where the side may produce. It lists the weapons of
// the side's production type that can be built there, shows funds, market rate and troop count,
// and either orders the troop at once (the modal form, while the game waits for the player's
// orders, or the modeless form while the clock runs); every machine makes the troop when the order
// is applied. With the storage rule on, new troops are collected in a second list and committed with
// OK; that list also shows the stationed troops and the productions ordered there before.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/control/control.h"
#include "framework/dialog/dialog.h"
#include "framework/gdi/font.h"
#include "world/model/command_queue.h"

class KRVCGame;
class KRVCTroop;
class qkCSkinButton;

// What the modeless form hands on: its own closing, and the weapon information window.
class KRVCProductionHost {
 public:
  virtual ~KRVCProductionHost() = default;
  virtual void closeProduction() {}
  virtual void showWeaponInfo(int weapon) {}
  // The arms change choice for a weapon of several packs; -1 keeps the default.
  virtual int choosePack(int weapon, int currentPack) { return -1; }
};

// The disabled terrain picture of the hex at (col, row) for the production and deployment dialogs:
// buildings in the side's row (side -1 or 8: the no-owner row).
qkCSkinButton* makeTerrainPicture(qkCWindow* parent, UINT id, int x, int y, const KRVCGame& game, int col, int row, int side);

class KRVCProductionWeaponListBox : public qkCListBox {
 public:
  KRVCProductionWeaponListBox(qkCWindow* parent, KRVCGame& game, int side, const std::vector<int>& weapons);
  void drawItem(DRAWITEMSTRUCT* item) override;
  std::uint16_t m_layerMask = 0xFFFF;
  int m_nFunds = 0;

 private:
  KRVCGame& m_game;
  int m_nSide;
  const std::vector<int>& m_weapons;
};

class KRVCProductionStoredListBox : public qkCListBox {
 public:
  KRVCProductionStoredListBox(qkCWindow* parent, KRVCGame& game, int side);
  void drawItem(DRAWITEMSTRUCT* item) override;
  // The counts a stored troop in service (supply, replenishing, arms change) still needs.
  static int serviceCountLeft(const KRVCTroop& troop);

 private:
  KRVCGame& m_game;
  int m_nSide;
};

class KRVCProductionDialog : public qkCDialog {
 public:
  enum Control {
    kWeapons = 1000, kTerrain = 1001, kTerrainName = 1002, kFunds = 1005, kTroops = 1006, kOk = 1007, kCancel = 1008,
    kStored = 1010, kProduce = 1011, kCancelStored = 1012, kStoredCount = 1013, kSortClass = 1014, kSortName = 1015,
    kSortPrice = 1016, kPack = 1017, kWeaponInfo = 1018, kMarket = 1020,
  };
  static constexpr int kTemplate = 109;
  static constexpr int kMaxStored = 6;

  // mode 0 modal, 1 modeless.
  KRVCProductionDialog(qkCWindow* parent, KRVCGame& game, KRVCProductionHost& host, int side, int col, int row, int mode);
  ~KRVCProductionDialog() override;

  bool create() override;
  BOOL destroy() override;
  int onInitDialog() override;
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

  bool refresh();
  void produce();
  void commit();
  void cancel();
  void cancelStored();
  void sortWeapons(UINT header);

  const std::vector<int>& getWeapons() const { return m_weapons; }
  int getFunds() const { return m_nFunds; }
  int getTroopCount() const { return m_nTroopCount; }
  bool hasFailed() const { return m_bFailed != 0; }
  // Selects a row of the weapon list as a click would.
  void selectWeapon(int row);

 private:
  // Takes in the side's production orders still waiting for their minute, and its money and troops
  // as they stand now: the orders are paid and placed only when applied, so a second production
  // counts them.
  void followWaiting();
  // Orders the production of the weapon with the pack; false (nothing ordered) when no record is left.
  bool order(int weapon, int pack);
  // The stored list's rows for the building's troops and for the productions waiting there.
  void putStationedRows(const std::function<void(std::int32_t)>& put) const;
  int availableLayers() const;
  // A row of a waiting order that 取消 may take back.
  bool canWithdraw(std::int32_t value) const;
  void updateLabels();
  void updateButtons();
  void refund(int weapon);
  int price(int weapon) const;
  int storageCount() const;
  void warn(const char* text);
  void finish(int result);
  int selectedWeapon() const;

  qkCWindow* m_pParent;
  KRVCGame& m_game;
  KRVCProductionHost& m_host;
  int m_nCol, m_nRow, m_nSide;
  int m_nTroopCount = 0;
  int m_nFunds = 0;
  // The side's money less the waiting orders' cost, and its troops with them, at the last look.
  int m_nAvailableSeen = 0;
  int m_nTroopsSeen = 0;
  // The side's waiting productions to be stored in this hex's building, and the layers of the hex its
  // waiting productions will take.
  std::vector<KRVCWaitingProduction> m_waitingHere;
  int m_nLayersWaiting = 0;
  int m_nCapacity = 0;
  std::uint16_t m_layerMask = 0xFFFF;
  std::vector<int> m_weapons;
  int m_packs[kMaxStored] = {};
  std::uint8_t m_nMode;
  std::uint8_t m_bFailed = 0;
  UINT m_nSortHeader = 0;
  bool m_bStorage = false;
  qkCFont m_font;
  KRVCProductionWeaponListBox* m_pWeaponList = nullptr;
  KRVCProductionStoredListBox* m_pStoredList = nullptr;
};

class KRVCProductionModalDialog : public KRVCProductionDialog {
 public:
  KRVCProductionModalDialog(qkCWindow* parent, KRVCGame& game, KRVCProductionHost& host, int side, int col, int row)
      : KRVCProductionDialog(parent, game, host, side, col, row, 0) {}
};

class KRVCProductionWindow : public KRVCProductionDialog {
 public:
  KRVCProductionWindow(qkCWindow* parent, KRVCGame& game, KRVCProductionHost& host, int side, int col, int row)
      : KRVCProductionDialog(parent, game, host, side, col, row, 1) {}
};
