/*
 * Checks what a building grants to each country and how its station slots fill, empty and refuse.
 * The fixture registers one base terrain and keeps a single building value of its own, outside the
 * world's building list, so a test can alter it freely. The answers combine the building's owner
 * and state, the owner's alliance mask and the terrain's service masks. The last test goes through
 * the world, where a new troop needs both a slot and a list entry.
 */
#include <gtest/gtest.h>

#include "world_fixture.h"

namespace {

// Land 1: a base that refuels, rearms and replenishes ground troops (group 3), with two slots.
class BuildingTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    tables.lands.push_back(FakeLand{.category = 14, .durability = 20, .capacity = 2, .serviceMasks = {1 << 3, 1 << 3, 1 << 3}});
    world->getCountry(0).m_alliance = 0b0011;  // country 0 admits its ally 1
    // The owner is stored as country plus one, so 1 means country 0; its mask has bits 0 and 1
    // set, which leaves country 2 a stranger.
    base = KRVCBuilding{.m_land = 1, .m_owner = 1, .m_durability = 20, .m_flags = KRVCBuilding::SupplyLine};
  }
  KRVCBuilding base;
};

TEST_F(BuildingTest, ServicesByOwnerAllyAndState) {
  struct Case {
    const char* what;
    int country;
    bool station, refuel, rearm, replenish;
  } const cases[] = {
      {"owner", 0, true, true, true, true},
      {"ally", 1, true, true, false, false},
      {"stranger", 2, false, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base.canStation(c.country, 3, true), c.station) << c.what;
    EXPECT_EQ(base.canRefuel(c.country, 3), c.refuel) << c.what;
    EXPECT_EQ(base.canRearm(c.country, 3), c.rearm) << c.what;
    EXPECT_EQ(base.canReplenish(c.country, 3), c.replenish) << c.what;
    EXPECT_FALSE(base.canRefuel(c.country, 4)) << "naval troops are not served";
  }
  base.m_destroyed = 1;
  EXPECT_FALSE(base.canStation(0, 3, false));
  EXPECT_FALSE(base.canRefuel(0, 3));
  EXPECT_FALSE(base.canRearm(0, 3));
  EXPECT_FALSE(base.canReplenish(0, 3));
}

TEST_F(BuildingTest, SupplyLineFlagAndItsRule) {
  base.m_flags = 0;
  EXPECT_FALSE(base.canRefuel(0, 3));
  EXPECT_FALSE(base.canRearm(0, 3));
  EXPECT_TRUE(base.canReplenish(0, 3));
  world->setRuleValue(KRVCGame::kRuleSupplyLines, 1);
  EXPECT_FALSE(base.canReplenish(0, 3));
}

TEST_F(BuildingTest, StationingStopsAtTheTerrainsCapacity) {
  EXPECT_TRUE(base.addStationed(0, 5));
  EXPECT_TRUE(base.addStationed(104, 6));
  EXPECT_FALSE(base.hasFreeSlot());
  EXPECT_FALSE(base.addStationed(0, 7));
  EXPECT_FALSE(base.canStation(0, 3, true));
  EXPECT_TRUE(base.canStation(0, 3, false));
  EXPECT_EQ(base.countStationed(), 2);
  // A slot stores the list plus one: list 104 reads back as 105, which leaves 0 free to mark an
  // empty slot.
  EXPECT_EQ(base.m_slotList[1], 105);
  base.removeStationed(0, 5);
  base.removeStationed(0, 99);  // not there: nothing happens
  EXPECT_EQ(base.countStationed(), 1);
  // The slot freed by troop 5 is filled again, while troop 6 stays in slot 1.
  EXPECT_TRUE(base.addStationed(0, 7));
  EXPECT_EQ(base.m_slotIndex[0], 7);
  EXPECT_FALSE(base.isDamaged());
  base.m_durability = 19;
  EXPECT_TRUE(base.isDamaged());
}

TEST_F(BuildingTest, ProducingIntoAFullBuildingOrListLeavesNoTroopBehind) {
  base.m_col = 4;
  base.m_row = 6;
  const int first = world->allocateStoredTroop(2, base);
  ASSERT_GE(first, 0);
  EXPECT_TRUE(troop(2, first).hasFlag(KRVCTroop::Stored));
  EXPECT_EQ(troop(2, first).m_col, 4);
  ASSERT_GE(world->allocateStoredTroop(2, base), 0);
  EXPECT_EQ(world->allocateStoredTroop(2, base), -1);
  EXPECT_EQ(world->countLiveTroops(2), 2);

  KRVCBuilding roomy = base;
  // The copy still holds the two troops stationed above; emptying its slots leaves the full troop
  // list as the only reason to fail.
  roomy.m_slotList[0] = roomy.m_slotList[1] = 0;
  for (int i = world->getTroopCount(5); i < KRVCGame::kTroopsPerList; ++i) world->allocateTroop(5);
  EXPECT_EQ(world->allocateStoredTroop(5, roomy), -1);
  EXPECT_EQ(roomy.countStationed(), 0);
}

}  // namespace
