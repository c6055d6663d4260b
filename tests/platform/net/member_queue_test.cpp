// What the hub holds for one member, and what that costs it.
#include <gtest/gtest.h>

#include <string>

#include "platform/net/member_queue.h"

namespace {
using platform::net::MemberQueue;

// Senders that take turns with the shortest messages make the record of who sent what larger than
// the bytes themselves: what the hub holds for the member, which its cap bounds, counts both. The
// record goes with the bytes as they go out.
TEST(MemberQueue, WhatIsHeldCountsTheRecordOfSendersAndGoesWithTheBytes) {
  const std::string shortest(13, 'x');  // a relayed message without payload
  MemberQueue turns, one;
  for (int i = 0; i < 1000; ++i) {
    turns.push(shortest, 1 + i % 2);
    one.push(shortest, 1);
  }
  EXPECT_EQ(turns.size(), 13000u);
  EXPECT_EQ(turns.waitingFrom(1), 6500u);
  EXPECT_EQ(turns.waitingFrom(2), 6500u);
  EXPECT_EQ(turns.waitingFrom(3), 0u);
  EXPECT_GT(turns.heldBytes(), 2 * turns.size());
  // One sender's run is one entry, however long.
  EXPECT_EQ(one.size(), turns.size());
  EXPECT_LT(one.heldBytes(), one.size() + 256);

  // Out in pieces that cut messages: the counts follow, and nothing is left once all went.
  turns.take(13 * 998 + 5);
  EXPECT_EQ(turns.size(), 21u);
  EXPECT_EQ(turns.bytes(), std::string(21, 'x'));
  EXPECT_EQ(turns.waitingFrom(1), 8u);
  EXPECT_EQ(turns.waitingFrom(2), 13u);
  turns.take(21);
  EXPECT_TRUE(turns.empty());
  EXPECT_EQ(turns.waitingFrom(1), 0u);
  EXPECT_EQ(turns.heldBytes(), 0u);
}

}  // namespace
