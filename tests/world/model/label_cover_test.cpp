#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/model/label_cover.h"

namespace {

std::string describe(const std::vector<KRVCLabelCover>& covers) {
  std::string out;
  for (const KRVCLabelCover& c : covers)
    out += std::to_string(c.offset) + ":" + std::to_string(c.area.left) + "," + std::to_string(c.area.top) + "," +
           std::to_string(c.area.right) + "," + std::to_string(c.area.bottom) + " ";
  return out;
}

// The hexes beside a label's own that its text reaches, each with the part of it the text covers
// within the hex's upper three quarters; never the label's own hex.
TEST(LabelCover, TheHexesBesideTheLabelThatItsTextReaches) {
  struct Case {
    const char* what;
    RECT text;
    int hexLeft, hexTop, s;
    const char* expected;
  };
  const Case cases[] = {
      {"within its own hex", {100, 110, 120, 124}, 96, 100, 32, ""},
      {"a capital's name, three hexes wide", {66, 108, 158, 124}, 96, 100, 32, "-1:66,108,96,124 1:128,108,158,124 "},
      {"two hexes to the right", {90, 108, 200, 124}, 96, 100, 32, "-1:90,108,96,124 1:128,108,160,124 2:160,108,192,124 3:192,108,200,124 "},
      {"cut at the lower quarter", {60, 100, 140, 140}, 96, 100, 32, "-2:60,100,64,124 -1:64,100,96,124 1:128,100,140,124 "},
      {"left of the map's first column", {-20, 8, 40, 22}, 0, 0, 32, "-1:-20,8,0,22 1:32,8,40,22 "},
      {"the small view", {0, 1, 40, 15}, 16, 0, 16, "-1:0,1,16,12 1:32,1,40,12 "},
      {"no text", {50, 10, 50, 20}, 32, 0, 32, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(hexesUnderLabel(c.text, c.hexLeft, c.hexTop, c.s)), c.expected) << c.what;
}

}  // namespace
