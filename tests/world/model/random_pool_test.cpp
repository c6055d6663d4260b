/*
 * Checks the random pool's draws, cursor steps and saved form against values worked out by hand.
 * The pool is 4096 groups of four bytes, and a cursor names a group and one of 24 byte orders; a
 * draw reads the group in that order, reduces it to the asked range and steps the cursor. The
 * generator behind fill keeps global state, so tests that depend on its numbers seed it first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/base/error.h"
#include "framework/base/file.h"
#include "platform/core/crt_random.h"
#include "platform/core/paths.h"
#include "tests/support/temp_dir.h"
#include "world/model/random_pool.h"

namespace {

// A pool whose every group holds the bytes 01 02 03 04.
KRVCRandomPool patternPool() {
  std::vector<std::uint8_t> bytes(KRVCRandomPool::kPoolBytes);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i % 4 + 1);
  KRVCRandomPool pool;
  pool.fill();
  pool.copyFrom(bytes.data());
  return pool;
}

TEST(RandomPool, ByteOrdersOfADraw) {
  struct Case {
    int permutation;
    std::uint32_t expected;
  } const cases[] = {{0, 0x01020304u}, {20, 0x04030201u}, {9, 0x02030401u}, {23, 0x04010302u}};
  // 65,536 leaves 1 when divided by 65,535, so the expected remainder is the sum of the two 16-bit
  // halves: order 0 gives 0x0102 + 0x0304 = 0x0406, or 1030.
  for (const auto& c : cases) {
    KRVCRandomPool pool = patternPool();
    pool.setCursor(0, 0, c.permutation);
    // A range that wraps to 0 (high = low - 1) reads v mod 65,535.
    EXPECT_EQ(pool.draw(0, 0, -1), static_cast<std::int32_t>(c.expected % 65535u)) << c.permutation;
  }
}

TEST(RandomPool, CursorWalksGroupsThenPermutations) {
  KRVCRandomPool pool = patternPool();
  // A range of one value still uses up a group, so the position moves although the result is
  // fixed.
  EXPECT_EQ(pool.draw(0, 5, 5), 5);
  EXPECT_EQ(pool.getPosition(0), 1);
  pool.setCursor(0, 4095, 0);
  pool.draw(0, 0, 9);
  EXPECT_EQ(pool.getPosition(0), 0);
  EXPECT_EQ(pool.getPermutation(0), 1);
  // The last group in the last order: the next draw starts the cycle of 4096 x 24 = 98,304 states
  // again.
  pool.setCursor(0, 4095, 23);
  pool.draw(0, 0, 9);
  EXPECT_EQ(pool.getPosition(0), 0);
  EXPECT_EQ(pool.getPermutation(0), 0);
}

TEST(RandomPool, SetCursorReducesIntoRange) {
  KRVCRandomPool pool;
  pool.setCursor(0, 4100, 25);
  EXPECT_EQ(pool.getPosition(0), 4);
  EXPECT_EQ(pool.getPermutation(0), 1);
  // Negative input wraps upwards; a plain % would leave -1.
  pool.setCursor(0, -1, -1);
  EXPECT_EQ(pool.getPosition(0), 4095);
  EXPECT_EQ(pool.getPermutation(0), 23);
}

TEST(RandomPool, SameSeedSameDrawsAndRangesHold) {
  platform::crtSrand(1234);
  KRVCRandomPool a;
  a.fill();
  // The same seed again, so that b is filled with the bytes a got.
  platform::crtSrand(1234);
  KRVCRandomPool b;
  b.fill();
  for (int i = 0; i < 1000; ++i) {
    const int v = a.draw(0, -3, 7);
    ASSERT_EQ(v, b.draw(0, -3, 7));
    ASSERT_GE(v, -3);
    ASSERT_LE(v, 7);
  }
}

TEST(RandomPool, WithoutAPoolDrawsComeFromTheGenerator) {
  KRVCRandomPool pool;
  platform::crtSrand(99);
  // The range includes both ends, hence 14 - 10 + 1 = 5 values; seeding again lets the draw see
  // the same number.
  const int first = 10 + platform::crtRand() % 5;
  platform::crtSrand(99);
  EXPECT_EQ(pool.draw(0, 10, 14), first);
  EXPECT_EQ(pool.getPosition(0), 0);
}

TEST(RandomPool, SavedFormRoundTripsAndShortFileKeepsPool) {
  TempDir dir;
  const std::string path = platform::storedPath(dir.file("pool.bin"));
  KRVCRandomPool original = patternPool();
  original.setCursor(0, 77, 5);
  {
    qkCFile f(path.c_str(), qkCFile::WriteNew);
    original.save(f);
  }
  // One presence byte, 4096 x 4 pool bytes and 16 bytes of cursors.
  EXPECT_EQ(TempDir::readFile(dir.file("pool.bin")).size(), 1u + 16384u + 16u);

  KRVCRandomPool loaded;
  {
    qkCFile f(path.c_str(), qkCFile::ReadExisting);
    loaded.load(f);
  }
  EXPECT_TRUE(loaded.isPresent());
  EXPECT_EQ(loaded.getPosition(0), 77);
  EXPECT_EQ(loaded.getPermutation(0), 5);
  EXPECT_EQ(loaded.draw(0, 0, -1), original.draw(0, 0, -1));

  // A truncated pool is refused and what was held stays.
  std::string bytes = TempDir::readFile(dir.file("pool.bin"));
  TempDir::writeFile(dir.file("short.bin"), bytes.substr(0, 100));
  const std::string shortPath = platform::storedPath(dir.file("short.bin"));
  qkCFile f(shortPath.c_str(), qkCFile::ReadExisting);
  // The error is thrown as a pointer, so the handler has to delete it.
  try {
    loaded.load(f);
    ADD_FAILURE() << "a short pool must not load";
  } catch (qkCError* e) {
    delete e;
  }
  EXPECT_TRUE(loaded.isPresent());
  // The 77 from the file plus the one draw compared above; the refused load left the cursor alone.
  EXPECT_EQ(loaded.getPosition(0), 78);
}

TEST(RandomPool, AbsentPoolLoadsEmptyAndCursorOutOfRangeIsReduced) {
  TempDir dir;
  TempDir::writeFile(dir.file("none.bin"), std::string(1, '\0'));
  std::string image(1 + 16384 + 16, '\0');
  image[0] = 1;
  // Stored low byte first: 0x1010 is 4112, which reduces to 16, and 30 reduces to 6.
  image[1 + 16384] = static_cast<char>(0x10);  // position 4112
  image[1 + 16384 + 1] = static_cast<char>(0x10);
  image[1 + 16384 + 4] = 30;  // permutation 30
  TempDir::writeFile(dir.file("wide.bin"), image);

  KRVCRandomPool pool = patternPool();
  {
    qkCFile f(platform::storedPath(dir.file("none.bin")).c_str(), qkCFile::ReadExisting);
    pool.load(f);
  }
  EXPECT_FALSE(pool.isPresent());
  // Filled with 0xAA so that the zeros can only come from copyTo.
  std::vector<std::uint8_t> out(KRVCRandomPool::kPoolBytes, 0xAA);
  pool.copyTo(out.data());
  EXPECT_EQ(out, std::vector<std::uint8_t>(KRVCRandomPool::kPoolBytes, 0));
  {
    qkCFile f(platform::storedPath(dir.file("wide.bin")).c_str(), qkCFile::ReadExisting);
    pool.load(f);
  }
  EXPECT_EQ(pool.getPosition(0), 4112 % 4096);
  EXPECT_EQ(pool.getPermutation(0), 30 % 24);
}

}  // namespace
