#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "world/model/display_handshake.h"

namespace {

// Runs one armed wait on another thread; false when it did not end by itself within the bound
// (it is then released so the test can end).
bool waitEndsByItself(KRVCDisplayHandshake& handshake, bool& shown) {
  handshake.arm();
  auto result = std::async(std::launch::async, [&handshake] { return handshake.wait(); });
  if (result.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
    shown = result.get();
    return true;
  }
  handshake.signalDone();
  result.get();
  return false;
}

}  // namespace

// A fight still running while the game is torn down asks for one display after another: every
// wait after the stop must end at once, or the teardown waits for that thread for ever.
TEST(DisplayHandshake, EveryWaitAfterAStopEndsAtOnceUntilTheNextGameReopensIt) {
  KRVCDisplayHandshake handshake;
  handshake.cancel();
  for (int request = 0; request < 3; ++request) {
    bool shown = true;
    ASSERT_TRUE(waitEndsByItself(handshake, shown)) << "request " << request;
    EXPECT_FALSE(shown);
  }
  handshake.reopen();
  handshake.arm();
  auto result = std::async(std::launch::async, [&handshake] { return handshake.wait(); });
  EXPECT_EQ(result.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  handshake.signalDone();
  EXPECT_TRUE(result.get());
}
