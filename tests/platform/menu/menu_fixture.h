// A top-level window that records what the menu loop tells it, answers owner-drawn items, and
// clicks or types into open menus when a script message arrives inside the loop.
#pragma once

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/message_queue.h"
#include "platform/ui/menu.h"
#include "platform/ui/window_manager.h"

struct Recorded {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class MenuFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs every queued message (translated) until none is left.
  void pump();
  // Clicks item `item` of open popup `level` from inside the next menu loop.
  void clickItemInLoop(int level, int item);
  // Points at the item (opening its submenu when it has one) without clicking.
  static void hoverItem(int level, int item);
  // Runs f once inside the menu loop, as soon as popup level waitForLevel is open.
  void inLoop(std::function<void()> f, int waitForLevel = 0);
  // The recorded messages of one number.
  std::vector<Recorded> recorded(UINT message) const;
  bool sawCommand(UINT id) const;

  HWND window = nullptr;

 public:
  void pumpMessages() { pump(); }
  // Shared with the window procedure.
  // Called for WM_INITMENUPOPUP before it is recorded.
  std::function<void(HMENU)> onInitMenuPopup;
  static MenuFixture* current;
  std::vector<Recorded> log;
  std::function<void()> scripted;
  int scriptTries = 0;
  int scriptLevel = 0;

  static constexpr UINT_PTR kScript = 77;  // the timer that runs the script
  static constexpr UINT kOwnerItemWidth = 120;
  static constexpr UINT kOwnerItemHeight = 24;
};
