// A map window over a top-level test window on the headless backend, with a host that records the
// notices it is given and a popup-menu loop replaced by a recorder that can choose an item.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/windows/map/map_window.h"
#include "platform/ui/menu.h"
#include "tests/support/message_box_recorder.h"

struct MenuItemSnapshot {
  UINT id = 0;
  UINT state = 0;
  UINT type = 0;
  std::uint32_t data = 0;
  std::string text;
  std::vector<MenuItemSnapshot> submenu;
  bool isSeparator() const { return (type & MFT_SEPARATOR) != 0; }
};
using MenuSnapshot = std::vector<MenuItemSnapshot>;

class RecordingHost : public KRVMECMapWindowHost {
 public:
  void postHqCell(int col, int row) override { calls.push_back("hqCell"); }
  void redrawHqMap() override { calls.push_back("hqRedraw"); }
  void refreshHqWindow() override { calls.push_back("hqRefresh"); }
  void refreshLabelList() override { calls.push_back("labelList"); }
  void refreshToolCoords() override { calls.push_back("toolCoords"); }
  void postToolCoords(int col, int row) override { calls.push_back("postCoords"); }
  void refreshTroopList() override { calls.push_back("troopList"); }
  void refreshToolButtons() override { calls.push_back("toolButtons"); }
  void refreshToolAndTroopListButtons() override { calls.push_back("pickButtons"); }
  void refreshToolTerrain() override { calls.push_back("toolTerrain"); }
  void refreshLandPalette() override { calls.push_back("landPalette"); }
  bool runLabelDialog(HWND, int col, int row) override {
    calls.push_back("labelDialog");
    return labelDialogAnswer;
  }
  bool runMissileDialog(HWND, int, int) override {
    calls.push_back("missileDialog");
    return true;
  }
  bool runArmChangeDialog(HWND, int, int, int, int& chosen) override {
    calls.push_back("armsDialog");
    chosen = armsChoice;
    return armsChoice >= 0;
  }
  int count(const std::string& name) const;

  std::vector<std::string> calls;
  bool labelDialogAnswer = true;
  int armsChoice = -1;
};

class TestMapWindow : public KRVMECMapWindow {
 public:
  using KRVMECMapWindow::KRVMECMapWindow;
  // Picks the command to choose from the open menu (0: dismiss).
  std::function<UINT(const MenuSnapshot&)> chooser;
  std::vector<MenuSnapshot> menus;
  DWORD now = 100000;

 protected:
  void trackPopupMenu(HMENU menu, POINT screen) override;
  DWORD currentTime() override { return now; }
  void pauseForBlink() override {}
};

class MapWindowTest : public ::testing::Test {
 protected:
  // A document on the sample data set with the sample map, or on the small hand-made tables with a
  // new 64 x 64 map.
  void SetUp() override;
  void TearDown() override;
  void openSample();
  void useSmallTables();
  void makeWindow(int width = 640, int height = 480);

  static void pump();
  void send(UINT message, WPARAM wParam, LPARAM lParam);
  // Mouse gestures at the centre of a cell.
  POINT centre(KRVCPoint c) const;
  void press(KRVCPoint c);
  void release(KRVCPoint c);
  void dragTo(KRVCPoint c);
  void click(KRVCPoint c) { press(c), release(c); }
  void rightClick(KRVCPoint c, WPARAM keys = 0);
  void choosePalette(int land, int owner = 0);
  std::uint32_t clientPixel(int x, int y) const;

  MessageBoxRecorder boxes;
  RecordingHost host;
  std::unique_ptr<KRVMECDocument> doc;
  qkCWindow* frame = nullptr;
  TestMapWindow* map = nullptr;
  // Each press comes a second after the last, well clear of a menu that just closed.
  bool advanceClock = true;
};
