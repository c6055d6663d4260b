// A headless editor for the tool windows: a document on small tables, a stand-in main window that
// records what it is sent and answers the tool windows' questions, and the sample pictures.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "editor/document/document.h"
#include "editor/windows/tools/tool_host.h"
#include "framework/window/window.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"

struct Posted {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// A top-level window that records every WM_USER + n message it receives.
class RecordingWindow : public qkCWindow {
 public:
  explicit RecordingWindow(const char* className);
  int onMessage(qkCMessage& msg) override;
  std::vector<Posted> received;
  std::vector<Posted> of(UINT message) const;
};

class FakeHost : public KRVMECToolHost {
 public:
  HWND getMainHandle() override { return main ? main->getHandle() : nullptr; }
  HWND getChildHandle(KRVMECChild child) override;
  bool getMapViewArea(KRVMECViewArea& out) override;
  void refreshToolTerrain() override { calls.push_back("refreshToolTerrain"); }
  void refreshToolTroop() override { calls.push_back("refreshToolTroop"); }
  void postToolCoords(int col, int row) override { calls.push_back("postToolCoords " + std::to_string(col) + "," + std::to_string(row)); }
  void refreshTroopList() override { calls.push_back("refreshTroopList"); }
  void cancelMoveSelection() override { calls.push_back("cancelMoveSelection"); }
  void refreshHqWindow() override { calls.push_back("refreshHqWindow"); }
  void blinkCell(int col, int row) override { calls.push_back("blinkCell " + std::to_string(col) + "," + std::to_string(row)); }
  void blinkTroop(int side, int slot) override { calls.push_back("blinkTroop " + std::to_string(side) + "," + std::to_string(slot)); }
  void placeTroopListOption() override {}
  bool isTroopListOptionVisible() override { return false; }
  void runTroopInfoDialog(HWND, int side, int slot) override { calls.push_back("troopInfo " + std::to_string(side) + "," + std::to_string(slot)); }

  RecordingWindow* main = nullptr;
  RecordingWindow* map = nullptr;  // the map window, when "open"
  std::map<KRVMECChild, HWND> open;
  KRVMECViewArea view;
  std::vector<std::string> calls;
};

class ToolWindowTest : public ::testing::Test {
 protected:
  ToolWindowTest();
  void SetUp() override;
  void TearDown() override;
  static void pump();
  // Writes the window's picture as a PNG under the test output folder and returns its path.
  static std::string writePng(HWND window, const std::string& name);
  // Clicks a child control by id: the press and release of the left button at its centre.
  static void click(HWND control);

  MessageBoxRecorder boxes;
  TempDir dir;
  KRVMECDocument doc;
  FakeHost host;
};

void fillToolTables(KRVCGameTables& t);
