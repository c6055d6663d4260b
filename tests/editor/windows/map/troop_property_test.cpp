#include <gtest/gtest.h>

#include "editor/windows/map/troop_property_dialog.h"

namespace {

TEST(TroopPropertyDialog, TrailingSpacesOfBothWidthsAreTrimmed) {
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
  };
  for (const Case& c : cases) EXPECT_EQ(trimTrailingNameSpaces(c.in), c.out) << c.in;
}

}  // namespace
