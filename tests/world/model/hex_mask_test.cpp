/*
 * Checks the redraw mask's bit reads and writes on and off the map, its storage size, and the
 * one-time handover of the map setup event.
 */
#include <gtest/gtest.h>

#include "framework/base/thread.h"
#include "world/model/hex_mask.h"

namespace {

TEST(HexMask, BitsOnAndOffTheMap) {
  KRVCHexMask mask(10, 4);
  mask.setAll();
  mask.clearBit(3, 2);
  EXPECT_FALSE(mask.testBit(3, 2));
  EXPECT_TRUE(mask.testBit(4, 2));
  mask.setBit(3, 2);
  EXPECT_TRUE(mask.testBit(3, 2));
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 10; ++col) mask.clearBit(col, row);
  // Off the map: always "redraw", and writes change nothing.
  EXPECT_TRUE(mask.testBit(-1, 0));
  EXPECT_TRUE(mask.testBit(10, 0));
  EXPECT_TRUE(mask.testBit(0, 4));
  // The sweep below would show an off-map write that had landed on some other hex's bit.
  mask.setBit(10, 0);
  mask.setBit(-1, 0);
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 10; ++col) EXPECT_FALSE(mask.testBit(col, row));
}

TEST(HexMask, SevenHexesFitOneByte) {
  KRVCHexMask mask(7, 1);
  EXPECT_EQ(mask.getByteCount(), 1);
  mask.setAll();
  for (int col = 0; col < 7; ++col) EXPECT_TRUE(mask.testBit(col, 0));
}

// Taking the event also empties the holder, so the pointer to this local object does not stay
// registered after the test.
TEST(HexMask, MapSetupEventIsTakenOnce) {
  qkCEvent event(0, false);
  setMapSetupEvent(&event);
  EXPECT_EQ(takeMapSetupEvent(), &event);
  EXPECT_EQ(takeMapSetupEvent(), nullptr);
}

}  // namespace
