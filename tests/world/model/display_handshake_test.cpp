#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "world/model/display_handshake.h"

namespace {

// Runs one armed wait on another thread; false when it did not end by itself within the bound
// (it is then released so the test can end).
bool waitEndsByItself(KRVCDisplayHandshake& handshake, bool& shown) {
  const std::uint32_t ticket = handshake.arm();
  auto result = std::async(std::launch::async, [&handshake] { return handshake.wait(); });
  if (result.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
    shown = result.get();
    return true;
  }
  handshake.signalDone(ticket);
  result.get();
  return false;
}

KRVCDamageNumber number(int before, int after) {
  KRVCDamageNumber n;
  n.shown = 1;
  n.col = 3;
  n.row = 4;
  n.before = static_cast<std::int16_t>(before);
  n.after = static_cast<std::int16_t>(after);
  return n;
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
  const std::uint32_t ticket = handshake.arm();
  auto result = std::async(std::launch::async, [&handshake] { return handshake.wait(); });
  EXPECT_EQ(result.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  handshake.signalDone(ticket);
  EXPECT_TRUE(result.get());
}

// An answer ends only the wait of the request it names: a window's answer to nobody (a blink of the
// next-troop command) or to an earlier request leaves the fight waiting for its own picture.
TEST(DisplayHandshake, AnAnswerEndsOnlyTheWaitOfTheRequestItNames) {
  KRVCDisplayHandshake handshake;
  const std::uint32_t earlier = handshake.arm();
  handshake.signalDone(earlier);
  EXPECT_TRUE(handshake.wait());
  const std::uint32_t ticket = handshake.arm();
  ASSERT_NE(ticket, 0u);
  ASSERT_NE(ticket, earlier);
  auto result = std::async(std::launch::async, [&handshake] { return handshake.wait(); });
  for (std::uint32_t other : {0u, earlier, ticket + 1}) handshake.signalDone(other);
  EXPECT_EQ(result.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  EXPECT_TRUE(handshake.isAwaited(ticket));
  EXPECT_FALSE(handshake.isAwaited(earlier));
  handshake.signalDone(ticket);
  EXPECT_TRUE(result.get());
  EXPECT_FALSE(handshake.isAwaited(ticket)) << "answered";
}

// The fight's damage numbers are kept with its request: the window reads that copy while the fight
// waits, and nothing once the wait is over (answered, or ended by a stop), when the fight's own
// record may be gone.
TEST(DisplayHandshake, TheDamageNumbersAreKeptWithTheirRequestWhileItWaits) {
  KRVCDisplayHandshake handshake;
  KRVCDamageNumber out[2];
  {
    const KRVCDamageNumber record[2] = {number(10, 7), number(8, 8)};
    const std::uint32_t ticket = handshake.arm(record);
    ASSERT_TRUE(handshake.copyDamageNumbers(ticket, out));
    EXPECT_EQ(out[0].before - out[0].after, 3);
    EXPECT_EQ(out[1].col, 3);
    EXPECT_FALSE(handshake.copyDamageNumbers(ticket + 1, out));
    handshake.cancel();  // a stop ends the wait before the window got to the request
    EXPECT_FALSE(handshake.wait());
    EXPECT_FALSE(handshake.isAwaited(ticket));
    EXPECT_FALSE(handshake.copyDamageNumbers(ticket, out));
    handshake.reopen();
  }
  // A request without numbers offers none.
  const std::uint32_t bomb = handshake.arm();
  EXPECT_TRUE(handshake.isAwaited(bomb));
  EXPECT_FALSE(handshake.copyDamageNumbers(bomb, out));
  handshake.signalDone(bomb);
  EXPECT_TRUE(handshake.wait());
}
