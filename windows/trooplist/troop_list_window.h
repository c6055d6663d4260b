// The game's troop table: one row for every troop slot of one side with the columns the player
// chose, sortable by its header buttons. A click on a row changes an automatic troop's stance in
// place or switches a troop between manual and automatic control; the buttons below open the
// troop's detail window, show it on the map and put all troops under one control.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "framework/control/control.h"
#include "framework/window/window.h"

class KRVCGame;
class qkCSkinToggleButton;

// A row: side in the low 16 bits, troop index in the high 16 bits.
using KRVCTroopRow = std::uint32_t;
constexpr int kTroopListColumns = 13;
extern const int kTroopListColumnWidths[kTroopListColumns];

// True when the row's troop is in use in its side's list.
bool isTroopRowValid(const KRVCGame& world, KRVCTroopRow row);
// The comparator of a header (1001..1013): whether row a belongs before row b.
bool compareTroopRows(const KRVCGame& world, int header, KRVCTroopRow a, KRVCTroopRow b);
// Sorts by the header; again is true when the same header was clicked before, and then the valid
// rows (all rows for the number column) are reversed unless they already were.
void sortTroopRows(const KRVCGame& world, std::vector<KRVCTroopRow>& rows, int header, bool again, bool& reversed);

class KRVCTroopListBox : public qkCListBox {
 public:
  KRVCTroopListBox(qkCWindow* parent, const KRVCGame& world, const std::vector<KRVCTroopRow>& rows);
  void drawItem(DRAWITEMSTRUCT* item) override;
  int onMessage(qkCMessage& msg) override;
  // The stance chooser is a child of the list: its notifications arrive here.
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

 private:
  const KRVCGame& m_world;
  const std::vector<KRVCTroopRow>& m_rows;
};

class KRVCTroopListWindow : public qkCWindow {
 public:
  static constexpr const char* kClassName = "KRVC_TROOPLISTWINDOW_CNAME";
  enum Id {
    kList = 1000, kFirstHeader = 1001, kDetail = 1014, kRename = 1015, kShow = 1016, kOption = 1018, kCount = 1032,
    kStanceBox = 1034, kAllAutomatic = 1035, kAllManual = 1036,
  };
  enum Message { kLayOutColumns = 1132, kCloseStanceBox = 1133 };

  KRVCTroopListWindow(qkCWindow* mainWindow, KRVCGame& world);
  ~KRVCTroopListWindow() override;
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

  int getSide() const { return m_side; }
  const std::vector<KRVCTroopRow>& rows() const { return m_rows; }
  void showSide(int side);
  void sortBy(int header);
  int visibleWidth() const;
  // A click on a row at client x of the list (the row selected).
  void clickRow(int row, int x);

 private:
  void createChildren();
  void layOut(int width, int height);
  void layOutColumns();
  void updateCount();
  void openStanceBox(int row, int troop);
  void closeStanceBox(bool commit);
  int selectedTroop() const;
  // The rename button works on a troop present on the map while the clock stands.
  void updateRenameButton();
  int frameExtra() const;

  KRVCGame& m_world;
  std::vector<KRVCTroopRow> m_rows;
  int m_side = -1;
  int m_sortColumn = -1;
  bool m_bReversed = false;
  int m_frameWidth = 0, m_frameHeight = 0;
  int m_stanceX = -1;
  int m_editedTroop = -1;
  KRVCTroopListBox* m_pList = nullptr;
  HWND m_hStanceBox = nullptr;
  std::array<qkCSkinToggleButton*, kTroopListColumns> m_headers{};
};
