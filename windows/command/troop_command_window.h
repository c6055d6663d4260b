// The small floating order palette that the map window opens at the end of an entered route: one
// picture button per order, enabled where the world allows that order for the troop at the hex,
// and the automatic stances on a second page. A button never gives the order itself: it posts the
// code back through the relay, and the map window completes the order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/control/control.h"
#include "framework/control/skin/skin_button.h"
#include "framework/gdi/bitmap.h"
#include "framework/window/window.h"

class KRVCGame;

// Where the buttons go: the main window's relays to the map window.
class KRVCTroopCommandRelay {
 public:
  virtual ~KRVCTroopCommandRelay() = default;
  virtual void postTroopCommand(int code, bool fast, bool intercept) = 0;
  virtual void postAutoMove(int stance) = 0;
};

class KRVCTroopCommandWindow : public qkCWindow {
 public:
  static constexpr const char* kClassName = "KRVC_TROOPCOMMANDWINDOW_CNAME";
  static constexpr int kWidth = 152;
  static constexpr int kHeight = 216;
  enum { CodeCancel = 23 };

  // (anchorX, anchorY) in the parent's client coordinates; page 0 orders, 1 stances; routeCost the
  // steps of the entered route to the hex.
  KRVCTroopCommandWindow(qkCWindow* parent, KRVCGame& world, KRVCTroopCommandRelay& relay, int anchorX, int anchorY,
                         int list, int index, int col, int row, int page, const std::string& programFolder, int routeCost);
  ~KRVCTroopCommandWindow() override;
  bool createWindow();
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

  bool isInterceptOn() const { return m_bIntercept; }
  int getPage() const { return m_nPage; }
  void showPage(int page);
  // The order button of an order code (1 and the fast-move button 1018 aside), null when none.
  HWND getButton(UINT id) const;
  bool isButtonEnabled(UINT id) const;
  HWND getToolTip() const { return m_pToolTip ? m_pToolTip->getHandle() : nullptr; }

 private:
  void createChildren();
  void placeWindow();
  void postCommand(int code, bool fast);
  void setIntercept(bool on);

  KRVCGame& m_world;
  KRVCTroopCommandRelay& m_relay;
  int m_nAnchorX, m_nAnchorY;
  int m_nList, m_nIndex, m_nCol, m_nRow, m_nPage;
  int m_nRouteCost;
  std::string m_programFolder;
  qkCBitmap m_commandBackground;
  qkCBitmap m_autoBackground;
  bool m_bCommandBackground = false;
  bool m_bAutoBackground = false;
  bool m_bIntercept = false;
  std::vector<std::unique_ptr<qkCSkinButton>> m_orderButtons;
  std::vector<std::unique_ptr<qkCSkinButton>> m_stanceButtons;
  std::unique_ptr<qkCSkinButton> m_toCommands;
  std::unique_ptr<qkCSkinButton> m_toStances;
  qkCToolTip* m_pToolTip = nullptr;  // freed with its window
};
