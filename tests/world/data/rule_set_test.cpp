/*
 * Checks how rule sets are read from "key=value" text and kept as classN.rul files. The first test
 * parses small texts into a reset set; the second formats a set, loads it through KRVCRuleSets and
 * saves it again, which must give the same text.
 */
#include "world/data/rule_set.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace {

// ZOC is a prefix of the longer key ZOC攻撃武器必要, so a match on the key's start alone would set both
// options.
TEST(RuleSet, KeysMatchOnlyWhenFollowedByEquals) {
  struct Case {
    std::string text;
    int option;
    int expected;
  } cases[] = {
      {"ZOC=1\r\n", KRVCRuleZoc, 1},
      {"ZOC攻撃武器必要=1\r\n", KRVCRuleZoc, 0},
      {"ZOC攻撃武器必要=1\r\n", KRVCRuleZocNeedsWeapon, 1},
      {"昼夜区別=1\n昼夜区別=0\n", KRVCRuleDayAndNight, 0},  // the last of a doubled key wins
      {"相場=257\n", KRVCRuleMarket, 1},                      // low byte
      {"相場 =1\n相場=x\n", KRVCRuleMarket, 0},
  };
  for (const auto& c : cases) {
    KRVCRuleSet set;
    set.reset(4);
    set.parse(c.text);
    // 257 is 0x101 and leaves 1. In the last case the blank before "=" spoils the first line, and
    // "x" reads as 0.
    EXPECT_EQ(set.values.get(c.option), c.expected) << c.text;
    EXPECT_EQ(set.values.setNumber, 4);
    EXPECT_EQ(set.name, "");
  }
}

TEST(RuleSet, FilesRoundTripAndSaveByTheSetsOwnNumber) {
  TempDir dir;
  KRVCRuleSet source;
  source.reset(5);
  source.name = "標準ルール";
  source.date = "2024/04/01";
  source.time = "12:00:00";
  source.values.options[KRVCRuleZoc] = 1;
  source.values.options[KRVCRuleSupplyLines] = 1;
  std::string text = source.format();
  TempDir::writeFile(dir.file("class5.rul"), text);

  KRVCRuleSets sets;
  sets.loadRuleSets(dir.path());
  EXPECT_EQ(sets[5].name, "標準ルール");
  EXPECT_EQ(sets[5].values.get(KRVCRuleSupplyLines), 1);
  EXPECT_EQ(sets[6].values.setNumber, 6);  // missing file: empty set with its number
  sets.saveRuleSet(dir.path(), 5);
  EXPECT_EQ(TempDir::readFile(dir.file("class5.rul")), text);
  // The slot stays 5 but the file name comes from the set's own number, so the save goes to
  // class7.rul.
  sets[5].values.setNumber = 7;
  sets.saveRuleSet(dir.path(), 5);
  EXPECT_EQ(TempDir::readFile(dir.file("class7.rul")).substr(0, 20), text.substr(0, 20));
  sets.saveRuleSet(dir.path(), 23);  // ignored
}

}  // namespace
