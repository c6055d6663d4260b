// The two 16-bit halves of an order argument: what the executor, the computer players and the
// world read back is what was packed, and the halves read as the troop reference packs them.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "world/model/troop_command.h"
#include "world/model/troop_ref.h"

namespace {

struct HalvesCase {
  const char* what;
  int low;
  int high;
  std::int32_t packed;
};

TEST(OrderArgument, PackedHalvesReadBack) {
  const HalvesCase cases[] = {
      {"nothing", 0, 0, 0},
      {"troop of the first list", 0, 7, 0x00070000},
      {"troop of a second list", 103, 999, 0x03E70067},
      {"hex", 41, 27, 0x001B0029},
      {"building target", 8, 12, 0x000C0008},
      {"largest low half", 0xFFFF, 1, 0x0001FFFF},
      {"high half with its top bit", 2, 0x8000, static_cast<std::int32_t>(0x80000002u)},
      {"both halves full", 0xFFFF, 0xFFFF, -1},
  };
  for (const HalvesCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(packOrderArgument(c.low, c.high), c.packed);
    EXPECT_EQ(packOrderArgument(c.low, c.high), packTroopRef(c.low, c.high));
    EXPECT_EQ(lowHalf(c.packed), c.low);
    EXPECT_EQ(highHalf(c.packed), c.high);
    const KRVCUnpackedTroopRef ref = unpackTroopRef(c.packed);
    EXPECT_EQ(ref.list, c.low);
    EXPECT_EQ(ref.index, c.high);
  }
}

// A high half is never sign-extended, and the halves of any 32-bit value are its low and high 16
// bits whether the argument comes signed or as the unsigned bits of a reference + 1.
TEST(OrderArgument, HalvesAreTheBitsOfAnyValue) {
  const std::int32_t values[] = {0, 1, -1, 0x7FFF, 0x8000, 0x10000, -0x10000, 0x12345678, -0x12345678,
                                 std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
  for (const std::int32_t v : values) {
    SCOPED_TRACE(v);
    const auto bits = static_cast<std::uint32_t>(v);
    EXPECT_EQ(lowHalf(v), static_cast<int>(bits & 0xFFFFu));
    EXPECT_EQ(highHalf(v), static_cast<int>(bits >> 16));
    EXPECT_GE(highHalf(v), 0);
    EXPECT_EQ(lowHalf(bits), lowHalf(v));
    EXPECT_EQ(highHalf(bits), highHalf(v));
    EXPECT_EQ(packOrderArgument(lowHalf(v), highHalf(v)), v);
  }
  // A reference stored as packed + 1 with 0 for none: none reads as the largest halves.
  const std::uint32_t none = static_cast<std::uint32_t>(0) - 1;
  EXPECT_EQ(lowHalf(none), 0xFFFF);
  EXPECT_EQ(highHalf(none), 0xFFFF);
  const std::uint32_t carrier = static_cast<std::uint32_t>(packOrderArgument(5, 300) + 1) - 1;
  EXPECT_EQ(lowHalf(carrier), 5);
  EXPECT_EQ(highHalf(carrier), 300);
}

// The halves are usable where the compiler needs a constant.
static_assert(lowHalf(packOrderArgument(104, 65)) == 104);
static_assert(highHalf(packOrderArgument(104, 65)) == 65);

}  // namespace
