// A parent window object for control tests: it records the notices and commands it receives.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "framework/control/control.h"

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class RecordingParent : public qkCWindow {
 public:
  RecordingParent();
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;
  std::vector<Received> received;
  // Called when a WM_COMMAND arrives, before it is recorded.
  std::function<void()> onAnyCommand;
  std::vector<Received> of(UINT message) const;
};

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs every message waiting in this thread's queue.
  static void pump();
  static void press(int key);
  static void type(int character);

  RecordingParent* parent = nullptr;
};
