#include "platform/core/cp932.h"

#include <gtest/gtest.h>

namespace {

// "aあb表" : 'a', 0x82 0xA0, 'b', 0x95 0x5C (a trail byte that is the ASCII backslash).
const std::string kMixed = "a\x82\xa0" "b\x95\x5c";

TEST(Cp932, TruncationNeverSplitsADoubleByteCharacter) {
  struct Case {
    std::size_t maxBytes;
    std::size_t expected;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 4}, {5, 4}, {6, 6}, {7, 6}, {100, 6}};
  for (const auto& c : cases) {
    EXPECT_EQ(cp932::safeCutLength(kMixed, c.maxBytes), c.expected) << "max " << c.maxBytes;
    EXPECT_EQ(cp932::truncate(kMixed, c.maxBytes), kMixed.substr(0, c.expected));
  }
}

TEST(Cp932, LeadByteAtTheEndCountsAsOneByte) {
  std::string text = "ab\x82";
  EXPECT_EQ(cp932::charLength(text, 2), 1u);
  EXPECT_EQ(cp932::safeCutLength(text, 3), 3u);
}

TEST(Cp932, PreviousCharacterStartsAtItsLeadByte) {
  EXPECT_EQ(cp932::previousCharStart(kMixed, 6), 4u);
  EXPECT_EQ(cp932::previousCharStart(kMixed, 4), 3u);
  EXPECT_EQ(cp932::previousCharStart(kMixed, 3), 1u);
  EXPECT_EQ(cp932::previousCharStart(kMixed, 1), 0u);
}

TEST(Cp932, ConvertsBothWaysIncludingCharactersOutsideShiftJis) {
  // Source literals are compiled to CP932.
  std::string text = "ファイル①～";
  std::string utf8 = cp932::toUtf8(text);
  EXPECT_EQ(utf8, std::string(reinterpret_cast<const char*>(u8"ファイル①～")));
  EXPECT_EQ(cp932::fromUtf8(utf8), text);
  std::string out;
  EXPECT_FALSE(cp932::tryToUtf8("\x82", out));
  EXPECT_EQ(cp932::toUtf8("a\x82"), "a?");
}

TEST(Cp932, TrailingSpacesOfBothWidthsAreTrimmed) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"戦車隊", "戦車隊"},
      {"戦車隊　", "戦車隊"},
      {"戦車隊 　 ", "戦車隊"},
      {"　　", ""},
      {"   ", ""},
      {"第　一", "第　一"},
      // The second byte of a double-byte character may be 0x40 or 0x20-like: only whole spaces go.
      {"\x83\x40", "\x83\x40"},
      {"\x83\x20", "\x83\x20"},
  };
  for (const Case& c : cases) EXPECT_EQ(cp932::trimTrailingSpaces(c.in), c.out) << c.in;
  // A fixed-size field ends at its first NUL.
  EXPECT_EQ(cp932::trimTrailingSpaces(std::string_view("名 \0xyz", 7)), "名");
}

}  // namespace
