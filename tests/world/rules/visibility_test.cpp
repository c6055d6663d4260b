/*
 * Checks when one country sees another's troops: by search range, layer, night, jamming, stealth
 * and terrain, through allies, and from buildings. The first three tests set rules and place
 * pieces on the world, then call updateVisibility before asking the isTroopVisible queries,
 * because the queries answer from what that call worked out. The last test leaves it out and
 * writes bits straight into the detection map, to check how planes, layer sets and country masks
 * are read.
 */
#include <gtest/gtest.h>

#include "tests/world/rules/rules_fixture.h"

namespace {

class VisibilityTest : public RulesTest {};

// An observer of country 0 on (1, 5) and a target of country 1 d hexes east of it.
TEST_F(VisibilityTest, WhatAnObserverSees) {
  struct Case {
    const char* name;
    // Index 2 is the ground and index 4 underwater. Without layers the largest entry serves every
    // layer, so {0, 0, 0, 0, 4} shows a ground target 4 hexes away; with layers the ground has
    // only its own 0 and the same target stays hidden.
    std::array<int, 5> search;  // observer's search range per layer
    int observerFlags;
    bool jammed;
    int targetFlags;
    // Hiding takes the target's flag, this land and the concealment rule together, and still fails
    // at distance 1.
    bool concealingLand;
    int distance;
    bool detection, layered, night, concealment;
    bool visible;
  } const cases[] = {
      {"detection off: even a stealth weapon far away", {0, 0, 0, 0, 0}, 0, false, KRVCWeaponStealth, false, 8, false, false, false, false, true},
      {"within the ground range", {0, 0, 3, 0, 0}, 0, false, 0, false, 3, true, false, false, false, true},
      {"beyond the ground range", {0, 0, 3, 0, 0}, 0, false, 0, false, 4, true, false, false, false, false},
      {"unlayered: the largest range reveals every layer", {0, 0, 0, 0, 4}, 0, false, 0, false, 4, true, false, false, false, true},
      {"layered: the ground plane has its own range", {0, 0, 0, 0, 4}, 0, false, 0, false, 4, true, true, false, false, false},
      {"night halves a range of 3 to 1", {0, 0, 3, 0, 0}, 0, false, 0, false, 2, true, false, true, false, false},
      {"night keeps at least one hex", {0, 0, 0, 0, 0}, 0, false, 0, false, 1, true, true, true, false, true},
      {"a jammed troop sees one hex", {5, 5, 5, 5, 5}, 0, true, 0, false, 2, true, false, false, false, false},
      {"a jammed troop never detects stealth", {5, 5, 5, 5, 5}, 0, true, KRVCWeaponStealth, false, 1, true, false, false, false, false},
      {"stealth is seen next to a troop", {5, 5, 5, 5, 5}, 0, false, KRVCWeaponStealth, false, 1, true, false, false, false, true},
      {"stealth is not seen further away", {5, 5, 5, 5, 5}, 0, false, KRVCWeaponStealth, false, 2, true, false, false, false, false},
      {"deep sight finds stealth at the underwater range", {0, 0, 0, 0, 4}, KRVCWeaponDeepSight, false, KRVCWeaponStealth, false, 4, true, false, false, false, true},
      {"close-only weapons are seen only next to a troop", {5, 5, 5, 5, 5}, 0, false, KRVCWeaponSeenClose, false, 2, true, false, false, false, false},
      {"close-only weapons next to a troop", {5, 5, 5, 5, 5}, 0, false, KRVCWeaponSeenClose, false, 1, true, false, false, false, true},
      {"concealed in concealing terrain", {5, 5, 5, 5, 5}, 0, false, KRVCWeaponCanHide, true, 2, true, false, false, true, false},
      {"concealed troops are seen from next door", {5, 5, 5, 5, 5}, 0, false, KRVCWeaponCanHide, true, 1, true, false, false, true, true},
      {"concealable outside concealing terrain", {5, 5, 5, 5, 5}, 0, false, KRVCWeaponCanHide, false, 2, true, false, false, true, true},
      {"concealment off", {5, 5, 5, 5, 5}, 0, false, KRVCWeaponCanHide, true, 2, true, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tables.weapons.resize(1);
    FakeWeapon observer;
    observer.layerSearch = c.search;
    observer.flags = c.observerFlags;
    FakeWeapon target;
    target.flags = c.targetFlags;
    const int observerWeapon = addWeapon(observer);
    const int targetWeapon = addWeapon(target);
    tables.lands.resize(1);
    FakeLand forest;
    forest.flags = KRVCLandConcealing;
    const int forestLand = addLand(forest);
    // Each case places a new observer on (1, 5), so the fixture is set up again, after the tables
    // are filled and before rules and troops are set.
    SetUp();
    tables.counts[13] = 50;
    world->setRuleValue(KRVCRuleSearch, c.detection);
    world->setRuleValue(KRVCRuleSearchByLayer, c.layered);
    world->setRuleValue(KRVCRuleDayAndNight, 1);
    // The day and night rule is on in every case; only the clock differs, 120 for night and 720
    // for day.
    world->getGameStatus().m_clock = c.night ? 2 * 60 : 12 * 60;
    world->setRuleValue(KRVCRuleConcealment, c.concealment);
    const int seer = placeTroop(0, observerWeapon, 1, 5);
    troop(0, seer).m_jammedBy = c.jammed ? 2 : 0;
    // Only the target's own hex becomes concealing, not the hexes between.
    if (c.concealingLand) world->getCell(1 + c.distance, 5).m_land = static_cast<std::uint8_t>(forestLand);
    const int seen = placeTroop(1, targetWeapon, 1 + c.distance, 5);
    world->updateVisibility();
    EXPECT_EQ(world->isTroopVisibleTo(0, 1, seen), c.visible);
    EXPECT_TRUE(world->isTroopVisibleTo(1, 1, seen));  // own troops are always seen
  }
}

TEST_F(VisibilityTest, AlliesShareSightAndAboardTroopsAreHidden) {
  world->setRuleValue(KRVCRuleSearch, 1);
  allyCountries(0, 2);
  // Country 0 has no troop here, so whatever it sees comes from this ally, one hex from the enemy.
  placeTroop(2, 0, 1, 1);
  const int enemy = placeTroop(1, 0, 2, 1);
  world->updateVisibility();
  EXPECT_TRUE(world->isTroopVisibleTo(0, 1, enemy));
  // Takes a mask of countries, not a country number: 1 << 2 is country 2 alone.
  EXPECT_TRUE(world->isTroopVisibleLocked(1 << 2, 1, enemy));
  EXPECT_FALSE(world->isTroopVisibleToMask(1 << 0, 1, enemy));  // country 0 alone sees nothing
  EXPECT_FALSE(world->isTroopVisibleAt(0, 1, enemy, 8, 8));
  // No updateVisibility follows, so the queries themselves must read this flag.
  troop(1, enemy).m_flags |= KRVCTroop::Carried;
  EXPECT_FALSE(world->isTroopVisibleTo(0, 1, enemy));
  EXPECT_FALSE(world->isTroopVisibleTo(1, 1, enemy));
  EXPECT_TRUE(world->isTroopVisibleAt(0, 1, enemy, 2, 1));  // as if it stood there
}

TEST_F(VisibilityTest, OnlyOwnedIntactBuildingsGiveSight) {
  FakeLand fort;
  fort.category = KRVCLandFortress;
  fort.sight = {3, 3, 3, 3, 3};
  const int fortLand = addLand(fort);
  world->setRuleValue(KRVCRuleSearch, 1);
  const int enemy = placeTroop(1, 0, 5, 5);
  const int building = placeBuilding(fortLand, 3, 5, 0);
  // Both forts stand 2 hexes from the enemy, within their sight of 3.
  const int neutral = placeBuilding(fortLand, 7, 5, -1);
  world->updateVisibility();
  EXPECT_TRUE(world->isTroopVisibleTo(0, 1, enemy));
  // placeBuilding returns a number counted from 1, hence the index one lower.
  world->getBuildings()[building - 1].m_destroyed = 1;
  // Owners are stored as country plus one, so 0 means unowned, not country 0.
  world->getBuildings()[neutral - 1].m_owner = 0;
  world->updateVisibility();
  EXPECT_FALSE(world->isTroopVisibleTo(0, 1, enemy));
}

TEST_F(VisibilityTest, DetectionPlanesFoldWithoutLayers) {
  KRVCDetectionMap& map = world->getDetectionMap();
  world->setRuleValue(KRVCRuleSearch, 1);
  for (int p = 0; p < KRVCDetectionMap::kPlanes; ++p) map.clearPlane(p);
  map.setBit(3, 4, 4, 2);
  EXPECT_TRUE(map.testMask(1 << 3, 4, 4, 4));  // every layer reads plane 0
  // Layers run from 0 to 4, so layer 5 finds nothing even on a marked hex.
  EXPECT_FALSE(map.testMask(1 << 3, 4, 4, 5));
  // The last argument is a set of layer bits: 16 is 1 << 4, layer 4, which also folds to plane 0.
  EXPECT_TRUE(map.testMaskOnLayers(1 << 3, 4, 4, 16));
  world->setRuleValue(KRVCRuleSearchByLayer, 1);
  // A fresh hex is used because (4, 4) is already marked from the unlayered part.
  map.setBit(3, 5, 5, 2);
  EXPECT_TRUE(map.testMaskOnLayers(1 << 3, 5, 5, 4 | 16));
  EXPECT_FALSE(map.testMaskOnLayers(1 << 3, 5, 5, 16));
  EXPECT_FALSE(map.testMask(1 << 3, 50, 5, 2));  // off the map
  // Country 0 has marked nothing itself; the mask 1 | 8 lets it read country 3's bit.
  world->getCountry(0).m_alliance = (1 << 0) | (1 << 3);
  EXPECT_TRUE(map.testCountry(0, 5, 5, 2));
}

}  // namespace
