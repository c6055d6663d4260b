/*
 * Checks small helpers that have little to do with one another: a bit array, a text buffer, scaled
 * numbers as text, random ranges, the program's folder and the out-of-memory prompt. Most tests
 * sit on a boundary, such as the ninth bit or a range of one value. The memory tests script the
 * user's answer to the message box and check what the handler does with it.
 */
#include <gtest/gtest.h>

#include <set>

#include "framework/app/application.h"
#include "framework/base/bit_array.h"
#include "framework/base/char_buffer.h"
#include "framework/window/text_number.h"
#include "platform/core/crt_random.h"
#include "platform/core/paths.h"
#include "tests/support/message_box_recorder.h"

namespace {

TEST(SmallUtilities, BitArrayHasRoomForEveryBit) {
  // Nine bits need a second byte, so the count rounds up to 2. Bit 8 is the first bit there and
  // bit 7 the last of the byte before, which shows up an index that is off by one.
  qkCBitArray bits(9);
  EXPECT_TRUE(bits.isValid());
  EXPECT_EQ(bits.getByteCount(), 2);
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(bits.testBit(i));
  bits.setBit(8);
  EXPECT_TRUE(bits.testBit(8));
  EXPECT_FALSE(bits.testBit(7));
  bits.clearAll();
  EXPECT_FALSE(bits.testBit(8));
  qkCBitArray none(0);
  EXPECT_FALSE(none.isValid());
}

TEST(SmallUtilities, CharBufferOwnsATerminatedText) {
  qkCCharBuffer empty(0);
  EXPECT_STREQ(empty.getText(), "");
  qkCCharBuffer text("map.krm");
  EXPECT_STREQ(text.getText(), "map.krm");
  EXPECT_EQ(text.getLength(), 7);
}

TEST(SmallUtilities, TextNumbersRoundTripWithTheirSign) {
  // A value counts units of 1/scale, and a power of ten gives one decimal for each zero: -7 at 100
  // is -0.07. The sign must survive a whole part of 0. A scale of 3 gives no decimals, and 5 stays
  // 5.
  struct Case {
    int value;
    int scale;
    const char* text;
  } cases[] = {{-5, 10, "-0.5"}, {-15, 10, "-1.5"}, {1234, 1000, "1.234"}, {-7, 100, "-0.07"},
               {42, 1, "42"},    {-42, 1, "-42"},   {0, 10, "0.0"},        {5, 3, "5"}};
  for (const auto& c : cases) {
    EXPECT_EQ(formatTextNumber(c.value, c.scale), c.text);
    EXPECT_EQ(parseTextNumber(c.text, c.scale), c.value) << c.text;
  }
  // Digits beyond the scale are dropped, not rounded, so 12.25 at 10 gives 122. Missing digits
  // count as zeros, so 12.5 at 100 gives 1250.
  EXPECT_EQ(parseTextNumber("12.25", 10), 122);
  EXPECT_EQ(parseTextNumber("12.5", 100), 1250);
  EXPECT_EQ(parseTextNumber("", 1), 0);
  EXPECT_EQ(parseTextNumber("abc", 10), 0);
}

TEST(SmallUtilities, RandomInRangeStaysInItsBounds) {
  platform::crtSrand(7);
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(randomInRange(5, 5), 5);
    int r = randomInRange(0, 2);
    EXPECT_GE(r, 0);
    EXPECT_LE(r, 2);
    seen.insert(r);
  }
  // Both ends are included, so 0, 1 and 2 must all turn up. The fixed seed makes the draws the
  // same on each run.
  EXPECT_EQ(seen.size(), 3u);
  // A span above 32768 reaches only its first 32768 values.
  for (int i = 0; i < 200; ++i) EXPECT_LT(randomInRange(0, 99999), 32768);
}

TEST(SmallUtilities, ModuleDirectoryEndsWithASeparator) {
  qkCApplication app;
  platform::setModuleFileNameForTesting("/opt/krv/bin/game");
  std::string name, folder;
  EXPECT_EQ(app.getModuleFileName(name), 17);
  app.getModuleDirectory(folder);
  EXPECT_EQ(folder, "/opt/krv/bin/");
  platform::setModuleFileNameForTesting("");
}

TEST(SmallUtilities, OutOfMemoryAsksToRetry) {
  MessageBoxRecorder boxes(IDRETRY);
  outOfMemoryHandler();  // Retry returns so the allocation is tried again
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].type, MB_RETRYCANCEL | MB_TASKMODAL);
  EXPECT_EQ(boxes.boxes()[0].caption, "エラー");  // the system's default caption
  EXPECT_EQ(boxes.boxes()[0].owner, nullptr);
  // The sentence has ten characters of two bytes each, hence 20; the text after it is left
  // unchecked.
  EXPECT_EQ(boxes.boxes()[0].text.substr(0, 20), "メモリが足りません。");
}

TEST(SmallUtilities, OutOfMemoryCancelEndsTheProcess) {
  // The handler ends the process, so it runs in a child process of the death test. The recorder is
  // made inside the block so that the child has the scripted answer.
  EXPECT_EXIT(
      {
        MessageBoxRecorder boxes(IDCANCEL);
        outOfMemoryHandler();
      },
      ::testing::ExitedWithCode(255), "");
}

}  // namespace
