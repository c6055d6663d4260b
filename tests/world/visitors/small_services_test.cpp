/*
 * Covers star ratings, troop merging, the autosave clock and the report on troops whose map
 * entries disagree with their records. The first needs no world; the others run on the shared
 * fixture. Tables of cases drive all but the report test, which damages one map in three ways and
 * looks for each message.
 */
#include <cstring>

#include "tests/world/visitors/visitor_fixture.h"
#include "world/model/small_services.h"

namespace {

TEST(DifficultyStars, OneBlackStarPerLevelClamped) {
  // Five stars in all: level 2 gives two black and three white, -3 counts as 0 and 9 as 5.
  const struct {
    int level;
    const char* utf8;
  } cases[] = {{-3, "☆☆☆☆☆"}, {0, "☆☆☆☆☆"}, {2, "★★☆☆☆"}, {5, "★★★★★"}, {9, "★★★★★"}};
  for (const auto& c : cases) EXPECT_STREQ(getDifficultyStars(c.level), c.utf8) << c.level;
}

using SmallServiceTest = VisitorTest;

TEST_F(SmallServiceTest, MergeNeedsOneListSameWeaponAndPackAndRoom) {
  FakeWeapon single;
  single.unitsPerTroop = 1;
  const int one = addWeapon(single);
  const int a = placeTroop(0, 0, 1, 1);
  const int b = placeTroop(0, 0, 2, 1);
  const int c = placeTroop(0, one, 3, 1);
  const int d = placeTroop(0, one, 4, 1);
  const int other = placeTroop(1, 0, 5, 1);
  troop(0, b).m_strength = 20;  // 2 of 5 units
  // The order of the two pairs matters: full `a` with weakened `b` second may merge, the same
  // troops swapped may not.
  const struct {
    const char* name;
    int listA, troopA, listB, troopB;
    std::function<void()> change;
    bool expected;
  } cases[] = {
      {"weakened partner joins", 0, a, 0, b, {}, true},
      {"the same troop", 0, a, 0, a, {}, false},
      {"a full troop cannot join", 0, b, 0, a, {}, false},
      {"another list", 0, a, 1, other, {}, false},
      {"single-unit weapons", 0, c, 0, d, {}, false},
      {"different packs", 0, a, 0, b, [&] { troop(0, b).m_pack = 1; }, false},
      {"a carrier", 0, a, 0, b, [&] { troop(0, a).m_flags |= KRVCTroop::Carrying; }, false},
  };
  for (const auto& k : cases) {
    // The changes touch only `a` and `b`, so putting these copies back keeps one case from leaking
    // into the next.
    const KRVCTroop saveA = troop(0, a);
    const KRVCTroop saveB = troop(0, b);
    // An empty std::function throws when called, so cases without a change are skipped here.
    if (k.change) k.change();
    EXPECT_EQ(world->canMergeTroops(k.listA, k.troopA, k.listB, k.troopB), k.expected) << k.name;
    troop(0, a) = saveA;
    troop(0, b) = saveB;
  }
}

TEST_F(SmallServiceTest, AutosaveFallsOnMultiplesOfTheInterval) {
  const struct {
    int clock;
    bool due;
  } cases[] = {{0, false}, {359, false}, {360, true}, {720, true}, {361, false}};
  // Clock 0 is a multiple too, yet no save is due then.
  for (const auto& c : cases) {
    world->getGameStatus().m_clock = c.clock;
    EXPECT_EQ(world->getGameStatus().isAutosaveDue(), c.due) << c.clock;
  }
}

TEST_F(SmallServiceTest, GhostReportNamesMisplacedDoubledAndMissingTroops) {
  std::strcpy(world->getCountry(0).m_name, "A");
  const int placed = placeTroop(0, 0, 1, 1);
  EXPECT_EQ(world->collectGhostTroopReport(), "");
  const int ghost = world->allocateTroop(0);
  KRVCTroop& g = troop(0, ghost);
  g.m_strength = static_cast<std::uint8_t>(g.getFullStrength());
  g.m_col = 3;
  g.m_row = 3;
  std::strcpy(g.m_name, "G");
  world->setHexTroop(5, 5, 2, 1, placed);  // the placed troop entered twice
  world->setHexTroop(6, 6, 2, 1, 999);     // a slot naming no troop
  const std::string report = world->collectGhostTroopReport();
  // The number shown is the index plus one, so slot value 999 reads No.1000. Searching for each
  // line leaves their order open.
  EXPECT_NE(report.find("A国 No.2 G (3,3) 幽霊部隊!!\n"), std::string::npos) << report;
  EXPECT_NE(report.find("(1,1) 二重マップ登録(5,5)!!\n"), std::string::npos) << report;
  EXPECT_NE(report.find("A国 No.1000  (6,6) 存在していない部隊!!\n"), std::string::npos) << report;
}

}  // namespace
