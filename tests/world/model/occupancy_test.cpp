/*
 * Checks how the world answers questions about who stands on or next to a hex, and how rules,
 * alliances and detection change those answers. Troops are written to a hex layer by list code and
 * index, then read back as references or tested through the blocking, hostility, zone and
 * adjacency queries. Rule values are set before the queries that depend on them, since the same
 * occupancy gives different answers under different rules. The later tests reach beyond the layers
 * to buildings, cargo, labels, pillboxes and roads.
 */
#include <gtest/gtest.h>

#include "world_fixture.h"
#include "world/rules/detection_map.h"

namespace {

class OccupancyTest : public WorldTest {};

// Without stacking, the sea write also shows up on the ground layers, and the later write to layer
// 0 replaces it, so one troop is listed. With stacking each layer keeps its own troop and two are
// listed. Production follows the same split: an entry made on layer 4 is seen on layer 1 only when
// stacking is off.
TEST_F(OccupancyTest, StackingDecidesWhetherLayersShareOneSlot) {
  struct Case {
    bool stacking;
    bool groundTakenAfterSeaWrite;
  } const cases[] = {{false, true}, {true, false}};
  for (const auto& c : cases) {
    world->setMapSize(10, 10);
    world->setRuleValue(KRVCGame::kRuleStacking, c.stacking ? 1 : 0);
    world->setHexTroop(3, 3, 3, 2, 7);  // country 1, troop 7, sea surface
    KRVCTroopRef ref;
    ASSERT_TRUE(world->getHexTroop(3, 3, 3, ref));
    EXPECT_EQ(ref, (KRVCTroopRef{1, 7, 1}));
    EXPECT_EQ(world->isHexLayerTaken(3, 3, 2), c.groundTakenAfterSeaWrite);
    EXPECT_EQ(world->getHexTroop(3, 3, 0, ref), c.groundTakenAfterSeaWrite);
    std::vector<KRVCTroopRef> troops;
    world->setHexTroop(3, 3, 0, 4, 1);
    EXPECT_EQ(world->listHexTroops(3, 3, troops), c.stacking ? 2 : 1);
    world->setHexProducingTroop(3, 3, 4, 1, 2);
    EXPECT_EQ(world->isHexLayerProducing(3, 3, 1), !c.stacking);
  }
}

// First-list codes are written as country plus one, but a second-list code is written as it is:
// 102 comes back as list 102, country 2. Code 0 empties the layer.
TEST_F(OccupancyTest, SecondListTroopsReadBackWithTheirListCode) {
  world->setHexTroop(1, 1, 0, 102, 5);
  KRVCTroopRef ref;
  ASSERT_TRUE(world->getHexTroop(1, 1, 0, ref));
  EXPECT_EQ(ref, (KRVCTroopRef{102, 5, 2}));
  world->setHexTroop(1, 1, 0, 0, 0);
  EXPECT_FALSE(world->getHexTroop(1, 1, 0, ref));
}

TEST_F(OccupancyTest, RelationsFollowTheAskingCountrysAllianceMask) {
  world->setRuleValue(KRVCGame::kRuleStacking, 1);
  world->getCountry(0).m_alliance = 0b011;  // 0 counts 1 as a friend; 1 does not count 0
  world->setHexTroop(5, 5, 2, 2, 0);        // a troop of country 1
  EXPECT_FALSE(world->hasHostileTroopAt(5, 5, 0));
  EXPECT_TRUE(world->hasHostileTroopAt(5, 5, 2));
  EXPECT_TRUE(world->isHexLayerHostile(5, 5, 2, 2));
  EXPECT_FALSE(world->isHexLayerHostile(5, 5, 1, 2));
  EXPECT_TRUE(world->hasFriendlyTroopAt(5, 5, 5, 0));
  EXPECT_FALSE(world->hasFriendlyTroopAt(5, 5, 1, 0));
  EXPECT_TRUE(world->isHexLayerHeldBy(5, 5, 2, 1, 0));
  // The troop here is number 0 of country 1. Asking as number 1 finds another troop; asking as
  // number 0 finds only itself.
  EXPECT_TRUE(world->isHexLayerHeldByOther(5, 5, 2, 1, 1));
  EXPECT_FALSE(world->isHexLayerHeldByOther(5, 5, 2, 1, 0));
}

TEST_F(OccupancyTest, AnUnseenEnemyDoesNotBlock) {
  const int mine = placeTroop(0, 0, 2, 2);
  placeTroop(1, 0, 3, 2);
  EXPECT_TRUE(world->isHexLayerBlocked(3, 2, 2, 0, mine));
  // A troop does not block the hex it stands on itself.
  EXPECT_FALSE(world->isHexLayerBlocked(2, 2, 2, 0, mine));
  // With detection on and nothing detected, the enemy is unseen.
  world->setRuleValue(KRVCRuleSearch, 1);
  // Every plane is cleared, so no earlier detection can keep the enemy visible.
  for (int plane = 0; plane < KRVCDetectionMap::kPlanes; ++plane) world->getDetectionMap().clearPlane(plane);
  EXPECT_FALSE(world->isHexLayerBlocked(3, 2, 2, 0, mine));
  EXPECT_FALSE(world->hasVisibleTroopAt(3, 2, 1, true));
}

TEST_F(OccupancyTest, ZoneOfControlAndTheArmedEnemyRule) {
  FakeWeapon truck;  // unarmed
  tables.weapons.push_back(truck);
  placeTroop(1, 1, 5, 5);
  struct Case {
    int zoc, needsWeapon;
    bool armedSlot;
    bool expected;
  } const cases[] = {
      {0, 0, false, false}, {1, 0, false, true}, {1, 1, false, false}, {1, 1, true, true},
  };
  for (const auto& c : cases) {
    world->setRuleValue(KRVCGame::kRuleZoc, static_cast<std::uint8_t>(c.zoc));
    world->setRuleValue(KRVCGame::kRuleZocNeedsWeapon, static_cast<std::uint8_t>(c.needsWeapon));
    tables.weapons[1].slots[0] = FakeSlot{.armed = c.armedSlot, .attack = {0, 0, 5, 0, 0, 0, 0}};
    // Ammunition is loaded in every case, so in the last two only the slot's armed flag decides
    // whether the enemy makes a zone.
    troop(1, 0).m_ammo[0] = 3;
    EXPECT_EQ(world->isInEnemyZoc(4, 5, 0, 2), c.expected);
    EXPECT_EQ(world->isInEnemyZoc(4, 5, 100, 2), c.expected);  // a second-list code counts as its country
    EXPECT_FALSE(world->isInEnemyZoc(4, 5, 1, 2));               // own troops make no zone
    EXPECT_FALSE(world->isInEnemyZoc(2, 5, 0, 2));               // not adjacent
  }
}

TEST_F(OccupancyTest, AdjacencyFindsCargoTwoLevelsDeepInANeighbouringBuilding) {
  tables.lands.push_back(FakeLand{.category = 13, .capacity = 2});
  world->getCell(6, 4).m_land = 1;
  world->getBuildings().push_back(KRVCBuilding{.m_land = 1, .m_owner = 1, .m_col = 6, .m_row = 4});
  // Building links are stored as index plus one, so 1 leads to entry 0 of the building list.
  world->getOccupancy(6, 4).m_building = 1;
  tables.weapons[0].cargoMasks = {0xFF, 0, 0, 0, 0, 0};
  const int transport = world->allocateTroop(0);
  const int inner = world->allocateTroop(0);
  const int deepest = world->allocateTroop(0);
  // Cargo links are also index plus one. The search from (5,4) goes to the building at (6,4), its
  // stationed transport, the inner troop and then the deepest one; with the last argument false it
  // does not find that troop.
  troop(0, transport).m_cargo[0] = static_cast<std::uint16_t>(inner + 1);
  troop(0, transport).m_flags = KRVCTroop::Stored | KRVCTroop::Carrying;
  troop(0, inner).m_cargo[0] = static_cast<std::uint16_t>(deepest + 1);
  ASSERT_TRUE(world->getBuildings()[0].addStationed(0, transport));
  EXPECT_TRUE(world->isTroopAdjacent(5, 4, 0, deepest, true));
  EXPECT_FALSE(world->isTroopAdjacent(5, 4, 0, deepest, false));
  EXPECT_FALSE(world->isTroopAdjacent(3, 4, 0, deepest, true));
  // A troop on the asked hex itself counts as adjacent, even with the last argument false.
  const int here = placeTroop(2, 0, 5, 4);
  EXPECT_TRUE(world->isTroopAdjacent(5, 4, 2, here, false));
}

TEST_F(OccupancyTest, LabelsPillboxesAndLoadingFlags) {
  world->getOccupancy(2, 3).m_label = 4;
  world->getPillboxes().push_back(KRVCPillbox{.m_col = 7, .m_row = 1});
  EXPECT_EQ(world->getLabelAt(2, 3), 4);
  EXPECT_EQ(world->getLabelAt(-1, 3), 0);
  EXPECT_EQ(world->getLabelAt(10, 3), 0);
  // Index 0 is a real pillbox, so a miss has to be reported as -1.
  EXPECT_EQ(world->findPillbox(7, 1), 0);
  EXPECT_EQ(world->findPillbox(-1, 0), -1);
  EXPECT_EQ(world->findPillbox(7, 2), -1);

  tables.lands = {FakeLand{}, FakeLand{.flags = KRVCLandHelicopterLoad}, FakeLand{.flags = KRVCLandVtolLoad}};
  // The special entries are indexes into the land list just set: a pillbox takes its loading flags
  // from land 1 and a road from land 2. That is why the road hex allows VTOL loading but not
  // helicopter loading.
  tables.special[KRVCWorldTables::PillboxLand] = 1;
  tables.special[KRVCWorldTables::RoadLand] = 2;
  world->getCell(5, 5).m_roads = 1;
  EXPECT_TRUE(world->canHeliLoadAt(7, 1));   // by the pillbox
  EXPECT_TRUE(world->canVtolLoadAt(5, 5));   // by the road
  EXPECT_FALSE(world->canHeliLoadAt(5, 5));
  EXPECT_FALSE(world->canAirUnloadAt(5, 5));
  world->getCell(0, 0).m_land = 1;
  EXPECT_TRUE(world->canHeliLoadAt(0, 0));  // by its own terrain
}

}  // namespace
