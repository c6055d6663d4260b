// A program folder copied from the build's sample data into a temporary folder, its tables loaded
// and a window context on them; scripts run steps while a modal loop is running.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/temp_dir.h"
#include "windows/common/window_context.h"

// Light (text) pixels in the window's (left, top)-(right, bottom): whether a number drawn there shows.
int inkIn(HWND window, int left, int top, int right, int bottom);

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the steps one after another from the message loop, each after the previous returned.
  void script(std::deque<std::function<void()>> steps);
  static void pump();
  std::string picturePath(const char* name) const;

  std::unique_ptr<TempDir> folder;
  std::unique_ptr<KRVCGameTables> tables;
  std::atomic<std::int32_t> openDialogs{0};  // stands for the world's count
  std::unique_ptr<KRVCWindowContext> context;
};
