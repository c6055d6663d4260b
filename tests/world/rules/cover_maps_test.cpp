/*
 * Tests the maps that tell which hexes are under interception or jamming, along with supply lines
 * and hex marks. Small hand-made scenes check single rules. Larger generated worlds then compare
 * the maps with ring scans, with one recorded digest, and with the rules written out a second
 * time. Where sight matters the order is fixed: viewer masks, then visibility, then the two maps,
 * because the maps depend on who sees each troop. The generators use fixed seeds or formulas, so
 * changing the order of their steps changes the world that is tested.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/world/rules/rules_fixture.h"
#include "world/rules/combat_rules.h"
#include "world/rules/mark_scans.h"

namespace {

// Puts a single interceptor on (5, 5) and asks about hexes along its row, where the difference in
// columns is the distance.
class CoverMapsTest : public RulesTest {
 protected:
  // An interceptor of country 1 on (5, 5) whose gun reaches 5 hexes; ground interception range 3.
  int placeInterceptor(int slotFlags, std::array<int, 5> interceptRange) {
    FakeWeapon w;
    w.slots[0] = gun(10, 5);
    w.slots[0].flags = slotFlags;
    w.interceptRange = interceptRange;
    const int index = placeArmed(1, addWeapon(w), 5, 5);
    // The range is marked only for a troop ordered to intercept, so without this flag the maps
    // would stay empty.
    troop(1, index).m_command.flags = KRVCTroopCommand::Intercept;
    return index;
  }
  bool covered(int col, int row, int plane) const { return world->getInterceptMap().isSideCovering(1, col, row, plane); }
};

// The marked radius is the smaller of the gun's reach and the interception range: min(5, 3) = 3
// covers (8, 5) but not (9, 5). Flags 0x1A lack the lowest bit of 0x1B, which takes out the
// troop's own hex and the ring next to it.
TEST_F(CoverMapsTest, InterceptionRadiusAndAdjacency) {
  struct Case {
    const char* name;
    bool interceptionRule;
    int slotFlags;
    std::array<int, 5> range;
    bool atCentre, atOne, atTwo, atThree, atFour;
  } const cases[] = {
      {"the smaller of reach and interception range", true, 0x1B, {0, 0, 3, 0, 0}, true, true, true, true, false},
      {"no adjacent fire leaves the inner rings out", true, 0x1A, {0, 0, 3, 0, 0}, false, false, true, true, false},
      {"a range byte of 0 marks nothing", true, 0x1B, {0, 0, 0, 0, 0}, false, false, false, false, false},
      {"interception off marks nothing", false, 0x1B, {0, 0, 3, 0, 0}, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sets the fixture up again for each case, as the interceptors of earlier cases would
    // otherwise still stand on (5, 5) and cover it.
    SetUp();
    world->setRuleValue(KRVCRuleInterception, c.interceptionRule);
    world->setRuleValue(KRVCRuleSearchByLayer, 1);
    placeInterceptor(c.slotFlags, c.range);
    world->updateInterceptJamMaps();
    EXPECT_EQ(covered(5, 5, 2), c.atCentre);
    EXPECT_EQ(covered(6, 5, 2), c.atOne);
    EXPECT_EQ(covered(7, 5, 2), c.atTwo);
    EXPECT_EQ(covered(8, 5, 2), c.atThree);
    EXPECT_EQ(covered(9, 5, 2), c.atFour);
    // interceptRange[0] is 0 in each case, so plane 0 stays unmarked even where plane 2 is
    // covered.
    EXPECT_FALSE(covered(6, 5, 0));  // no range on the high-air layer
  }
}

TEST_F(CoverMapsTest, OnlyCountriesThatSeeTheInterceptorAreWarned) {
  world->setRuleValue(KRVCRuleInterception, 1);
  world->setRuleValue(KRVCRuleSearch, 1);
  world->setLocalCountry(0);
  world->updateViewerMasks();
  placeInterceptor(0x1B, {0, 0, 3, 0, 0});
  // Weapon 0 searches 2 hexes, so a scout on (0, 0) cannot see the interceptor on (5, 5).
  const int scout = placeTroop(0, 0, 0, 0);
  world->updateVisibility();
  world->updateInterceptJamMaps();
  EXPECT_FALSE(world->isHexWatched(0, 6, 5, 2));
  EXPECT_FALSE(world->getInterceptMap().isCoveredByOthers(0, 6, 5, 2));  // the viewer does not see it either
  // The scout is moved by hand, so its old hex has to be emptied by hand too, or it would stand on
  // both hexes.
  world->getOccupancy(0, 0) = KRVCHexOccupancy{};
  troop(0, scout).m_col = 3;
  troop(0, scout).m_row = 5;
  // Owner code 1 stands for list 0. From (3, 5) the interceptor is exactly 2 hexes away and comes
  // into sight.
  world->setHexTroop(3, 5, 2, 1, scout);
  // Visibility goes first, because the maps take their watchers from it. In the other order they
  // would still show the scout at its old place.
  world->updateVisibility();
  world->updateInterceptJamMaps();
  EXPECT_TRUE(world->isHexWatched(0, 6, 5, 2));
  EXPECT_FALSE(world->isHexWatched(1, 6, 5, 2));  // its own side is not warned
  EXPECT_TRUE(world->getInterceptMap().isCoveredByOthers(0, 6, 5, 2));
  EXPECT_NE(world->getInterceptMap().getLayerBits(6, 5) & (1 << 1), 0);
  EXPECT_NE(world->getInterceptMap().getKindBits(8, 5, 2), 0u);  // drawn as another side's range
}

TEST_F(CoverMapsTest, JammersCoverWhateverTheRulesAndAreClearedEachMinute) {
  FakeWeapon jammer;
  // Unit class 6 jams 5 hexes around, so from (1, 1) it reaches column 6 of its row and not column
  // 7.
  jammer.unitClass = 6;
  const int index = placeTroop(2, addWeapon(jammer), 1, 1);
  troop(2, index).m_jammedBy = 3;
  world->updateInterceptJamMaps();
  const KRVCJammingMap& map = world->getJammingMap();
  EXPECT_TRUE(map.testSide(2, 6, 1));
  EXPECT_FALSE(map.testSide(2, 7, 1));
  EXPECT_FALSE(map.testSide(1, 1, 1));
  EXPECT_NE(map.getConfirmedBits(6, 1) & (1 << 2), 0);
  // Seen by the viewer (who sees everything) as an ally's: inner hexes fill, the outer ring draws edges.
  EXPECT_EQ(map.getKindBits(4, 1, 1), 1u);
  EXPECT_NE(map.getKindBits(6, 1, 1), 0u);
  EXPECT_NE(map.getKindBits(6, 1, 1), 1u);
  EXPECT_EQ(map.getKindBits(6, 1, 2), 0u);
  world->clearJammingMarks();
  EXPECT_EQ(troop(2, index).m_jammedBy, 0);
}

TEST_F(CoverMapsTest, AHostileBuildingOnTheRoadCutsTheSupplyLine) {
  FakeLand capital;
  capital.category = KRVCLandCapital;
  FakeLand factory;
  factory.category = KRVCLandFactory;
  const int capitalLand = addLand(capital);
  const int factoryLand = addLand(factory);
  // Each road hex is joined to its left and right neighbours, so columns 1 to 3 link the capital
  // on 0 with the factory on 4.
  constexpr std::uint8_t kEastWest = (1 << DirLeft) | (1 << DirRight);
  for (int col = 1; col <= 3; ++col) world->getCell(col, 0).m_roads = kEastWest;
  placeBuilding(capitalLand, 0, 0, 0);
  // placeBuilding returns the building's number counted from 1, hence the plant - 1 wherever the
  // list is read.
  const int plant = placeBuilding(factoryLand, 4, 0, 0);
  world->setHqPosition(0, {0, 0});
  world->setLocalCountry(0);
  world->setRuleValue(KRVCRuleSupplyLines, 1);
  world->requestSupplyLineUpdate();
  world->updateSupplyLines();
  EXPECT_FALSE(world->isSupplyLineUpdateRequested());
  EXPECT_TRUE(world->getBuildings()[plant - 1].m_flags & KRVCBuilding::SupplyLine);
  EXPECT_EQ(world->getOccupancy(2, 0).m_supplyLine, kEastWest);

  // Country 1 now owns a building in the middle of the only road. The factory loses its supply,
  // and the hex before the block loses its line as well, since it no longer leads anywhere.
  placeBuilding(factoryLand, 2, 0, 1);
  world->updateSupplyLines();
  EXPECT_FALSE(world->getBuildings()[plant - 1].m_flags & KRVCBuilding::SupplyLine);
  EXPECT_EQ(world->getOccupancy(1, 0).m_supplyLine, 0);

  // With the rule off the factory counts as supplied, although the road is still blocked.
  world->setRuleValue(KRVCRuleSupplyLines, 0);
  world->updateSupplyLines();
  EXPECT_TRUE(world->getBuildings()[plant - 1].m_flags & KRVCBuilding::SupplyLine);
}

TEST_F(CoverMapsTest, HexMarksRequestARedrawOnlyWhenTheyChange) {
  KRVCHexMask& redraw = *world->getRedrawMask();
  // Clears hex by hex, so that a bit found afterwards can only come from the call under test.
  auto clearRedraw = [&] {
    for (int row = 0; row < 10; ++row)
      for (int col = 0; col < 10; ++col) redraw.clearBit(col, row);
  };
  clearRedraw();
  world->setHexMark(2, 2, 0x0004);
  EXPECT_TRUE(redraw.testBit(2, 2));
  clearRedraw();
  world->setHexMark(2, 2, 0x0004);
  EXPECT_FALSE(redraw.testBit(2, 2));
  // Bit 0x0008 was never set on this hex, so clearing it changes nothing and asks for no redraw.
  world->clearHexMark(2, 2, 0x0008);
  EXPECT_FALSE(redraw.testBit(2, 2));
  world->clearHexMarkAll(0x0004);
  EXPECT_TRUE(redraw.testBit(2, 2));
  EXPECT_EQ(world->getHexMark(2, 2), 0);
  // The hex keeps only the bit 0x0080. Which troop is moving, here list 1 and index 7, is kept
  // once for the whole world.
  world->setMovingTroopMark(3, 3, 1, 7);
  EXPECT_EQ(world->getHexMark(3, 3), 0x0080);
  EXPECT_EQ(world->getMovingMarkList(), 1);
  EXPECT_EQ(world->getMovingMarkIndex(), 7);
}

// Ranges marked from the learnt stencils give every bit the ring scans give, around centres on the
// map's edges and inside it, with and without the inner rings, seen and unseen, with sides, planes
// and relations out of range too; also on a map too small for the wider ranges' stencils.
TEST_F(CoverMapsTest, RangesMarkWhatTheRingScansMark) {
  struct Size {
    int width, height;
  };
  std::uint32_t seed = 777;
  // A small generator of its own repeats the same cases on each run. The unsigned arithmetic wraps
  // by definition, and the shift drops the lowest bits, which repeat after short periods in such a
  // generator.
  auto next = [&seed](int below) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(below));
  };
  // Radii go up to 8, so on the 9 x 7 map most centres have ranges that run over the edge, while
  // 128 x 128 is the largest map allowed.
  for (const Size size : {Size{40, 30}, Size{9, 7}, Size{128, 128}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    ASSERT_TRUE(world->setMapSize(size.width, size.height));
    KRVCInterceptMap scannedIntercepts(*world), intercepts(*world);
    KRVCJammingMap scannedJamming(*world), jamming(*world);
    // The 300 ranges pile up on the same maps and are compared only at the end, so errors in how
    // overlapping marks combine show up too.
    for (int k = 0; k < 300; ++k) {
      // Runs from -1 to the size itself, so some centres lie one hex outside the map.
      const int col = next(size.width + 2) - 1, row = next(size.height + 2) - 1;
      // Side 8, plane kPlanes and relation 3 each lie one past the valid values. Both ways of
      // marking have to treat them alike.
      const int side = next(9), plane = next(KRVCInterceptMap::kPlanes + 1), radius = next(9), relation = next(4);
      const bool innerRings = next(2) == 1, confirmed = next(3) != 0;
      const int flagBits = next(256);
      KRVCInterceptMarkScan interceptScan(scannedIntercepts, side, plane, confirmed, innerRings, flagBits, relation);
      interceptScan.run(col, row, radius);
      // markRange takes innerRings before confirmed, while the scan above takes confirmed first.
      // Both are bool, so a mix-up would compile and show only as a difference between the maps.
      intercepts.markRange(side, col, row, plane, radius, innerRings, confirmed, flagBits, relation);
      KRVCJammingMarkScan jammingScan(scannedJamming, side, confirmed, relation);
      jammingScan.run(col, row, radius);
      jamming.markRange(side, col, row, radius, confirmed, relation);
    }
    for (int r = 0; r < size.height; ++r) {
      for (int c = 0; c < size.width; ++c) {
        SCOPED_TRACE(std::to_string(c) + "," + std::to_string(r));
        for (int plane = 0; plane < KRVCInterceptMap::kPlanes; ++plane) {
          for (int side = 0; side < 8; ++side) {
            ASSERT_EQ(intercepts.isSideCovering(side, c, r, plane), scannedIntercepts.isSideCovering(side, c, r, plane));
            ASSERT_EQ(intercepts.isWatched(side, c, r, plane), scannedIntercepts.isWatched(side, c, r, plane));
          }
        }
        ASSERT_EQ(intercepts.getLayerBits(c, r), scannedIntercepts.getLayerBits(c, r));
        ASSERT_EQ(jamming.getConfirmedBits(c, r), scannedJamming.getConfirmedBits(c, r));
        for (int side = 0; side < 8; ++side) ASSERT_EQ(jamming.testSide(side, c, r), scannedJamming.testSide(side, c, r));
        for (int relation = 0; relation < KRVCInterceptMap::kRelations; ++relation) {
          ASSERT_EQ(intercepts.getKindBits(c, r, relation), scannedIntercepts.getKindBits(c, r, relation));
          ASSERT_EQ(jamming.getKindBits(c, r, relation), scannedJamming.getKindBits(c, r, relation));
        }
      }
    }
  }
}

// A generated world: interceptors and jammers of four sides on every layer, some stealthy, some
// seen only from close by, some hidden in concealing terrain, seen from side 0. Every plane of both
// maps is pinned by a digest.
TEST_F(CoverMapsTest, GeneratedWorldPinsItsMaps) {
  ASSERT_TRUE(world->setMapSize(40, 30));
  FakeLand forest;
  forest.flags = KRVCLandConcealing;
  const int forestLand = addLand(forest);
  for (int r = 0; r < 30; ++r) {
    for (int c = 0; c < 40; ++c) {
      // Picks one column in five in each row, moving the pattern from row to row: columns 0, 5, 10
      // and so on in row 0.
      if ((c * 7 + r * 3) % 5 == 0) world->getCell(c, r).m_land = static_cast<std::uint8_t>(forestLand);
    }
  }
  const int kinds[] = {0, KRVCWeaponStealth, KRVCWeaponSeenClose, KRVCWeaponCanHide};
  for (int w = 0; w < 8; ++w) {
    FakeWeapon weapon;
    weapon.domain = w % 5;
    weapon.targetKind = w % 5;
    weapon.slots[0] = gun(10, 2 + w % 3);
    weapon.slots[0].flags = w % 2 == 0 ? 0x1B : 0x1A;
    // The ranges differ by weapon: w = 0 gives {0, 1, 3, 0, 0} and w = 4 gives {1, 2, 3, 0, 0}.
    // Layer 2 always has a range and layer 4 never has one.
    weapon.interceptRange = {w % 3, (w + 1) % 3, 3, w % 2, 0};
    weapon.layerSearch = {2, 2, 1 + w % 3, 2, 1};
    weapon.flags = kinds[w % 4];
    weapon.unitClass = w == 7 ? 6 : 19;  // an electronic-warfare aircraft jams
    addWeapon(weapon);
  }
  for (int c = 0; c < 4; ++c) {
    KRVCCountry& country = world->getCountry(c);
    country.m_control = KRVCCountry::Computer;
    country.m_playState = KRVCCountry::InPlay;
    // Countries 0 and 1 share the mask 0x03, while 2 and 3 stand alone with 0x04 and 0x08.
    country.m_alliance = static_cast<std::uint8_t>(c < 2 ? 0x03 : 1 << c);
  }
  for (int side = 0; side < 4; ++side) {
    for (int k = 0; k < 50; ++k) {
      const int n = side * 50 + k;
      // Weapon 0 is the fixture's own, so the eight new ones start at 1. The layer passed below,
      // (weapon - 1) % 5, matches the domain given to that weapon above.
      const int weapon = 1 + n % 8;
      const int index = placeArmed(side, weapon, (n * 17 + 3) % 40, (n * 13 + side) % 30, (weapon - 1) % 5);
      // Two troops in three get the order to intercept. The others check that an armed troop
      // without it marks nothing.
      if (k % 3 != 0) troop(side, index).m_command.flags = KRVCTroopCommand::Intercept;
    }
  }
  world->setRuleValue(KRVCRuleInterception, 1);
  world->setRuleValue(KRVCRuleSearch, 1);
  world->setRuleValue(KRVCRuleSearchByLayer, 1);
  world->setRuleValue(KRVCRuleConcealment, 1);
  world->setLocalCountry(0);
  world->updateViewerMasks();
  world->updateVisibility();
  world->updateInterceptJamMaps();

  std::uint64_t h = 1469598103934665603ull;
  // Each value is mixed in and then multiplied through, so the digest depends on the order of the
  // values as well as on the values themselves.
  auto add = [&](std::uint32_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  const KRVCInterceptMap& intercepts = world->getInterceptMap();
  const KRVCJammingMap& jamming = world->getJammingMap();
  for (int r = 0; r < 30; ++r) {
    for (int c = 0; c < 40; ++c) {
      for (int plane = 0; plane < KRVCInterceptMap::kPlanes; ++plane) {
        int covering = 0, watched = 0;
        for (int side = 0; side < 8; ++side) {
          covering |= intercepts.isSideCovering(side, c, r, plane) ? 1 << side : 0;
          watched |= intercepts.isWatched(side, c, r, plane) ? 1 << side : 0;
        }
        // Packs both masks into one number, the covering sides in the low byte and the watched
        // ones above it: side 1 covering and side 0 watched give 2 + 256 = 258.
        add(static_cast<std::uint32_t>(covering | watched << 8));
      }
      add(static_cast<std::uint32_t>(intercepts.getLayerBits(c, r)));
      int jammed = 0;
      for (int side = 0; side < 8; ++side) jammed |= jamming.testSide(side, c, r) ? 1 << side : 0;
      add(static_cast<std::uint32_t>(jammed | jamming.getConfirmedBits(c, r) << 8));
      for (int relation = 0; relation < 3; ++relation) {
        add(intercepts.getKindBits(c, r, relation));
        add(jamming.getKindBits(c, r, relation));
      }
    }
  }
  // A mismatch tells that some bit changed but not where. The digest also moves with the generated
  // world and with the order of the loops above, so it has to be taken anew when either is changed
  // on purpose.
  EXPECT_EQ(h, 7562868611870030632ull);
}


// The minute's rebuild of both maps against its rules written out plainly with the ring scans: every
// country in play, its present first-list troops not aboard; interception on every layer with a
// range and warheads with the high air's, the watchers among the countries in play outside the
// interceptor's alliance that see it, the viewer's sight and relation; jamming by unit class. The
// world has a one-sided alliance, a side out of play, troops aboard, in production and worn out,
// warheads with the interception flag, and is seen from a local side and from none.
TEST_F(CoverMapsTest, RebuildMarksWhatTheRulesMark) {
  constexpr int kWidth = 33, kHeight = 27;
  ASSERT_TRUE(world->setMapSize(kWidth, kHeight));
  std::uint32_t seed = 4242;
  auto next = [&seed](int below) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(below));
  };
  FakeLand forest;
  forest.flags = KRVCLandConcealing;
  const int forestLand = addLand(forest);
  // The order in which the two arguments are drawn is left to the compiler. That does not matter
  // here, because the expected maps are worked out from the same world and no number is recorded.
  for (int k = 0; k < 200; ++k) world->getCell(next(kWidth), next(kHeight)).m_land = static_cast<std::uint8_t>(forestLand);
  const int kinds[] = {0, KRVCWeaponStealth, KRVCWeaponSeenClose, KRVCWeaponCanHide};
  const int classes[] = {19, 6, 41, 43, 19};
  std::vector<int> weapons;
  for (int w = 0; w < 10; ++w) {
    FakeWeapon weapon;
    weapon.domain = w % 5;
    weapon.targetKind = w % 5;
    weapon.slots[0] = gun(10, 1 + next(4));
    weapon.slots[0].flags = next(2) == 0 ? 0x1B : 0x1A;
    weapon.slots[0].attack[next(7)] = 0;
    weapon.slots[1] = gun(10, 1 + next(6));
    // The second gun is cleared for all targets and then perhaps given warheads alone, so the
    // reach against warheads can differ from the reach against the other kinds.
    weapon.slots[1].attack = {};
    weapon.slots[1].attack[KRVCTargetWarhead] = next(2) * 10;
    for (int& range : weapon.interceptRange) range = next(3) == 0 ? 0 : next(6);
    for (int& range : weapon.layerSearch) range = next(4);
    weapon.flags = kinds[w % 4];
    weapon.unitClass = classes[w % 5];
    weapons.push_back(addWeapon(weapon));
  }
  for (int c = 0; c < KRVCGame::kCountries; ++c) {
    KRVCCountry& country = world->getCountry(c);
    // Country 6 is ruled out by its control and country 5 by its play state, so leaving out either
    // test would show.
    country.m_control = c == 6 ? KRVCCountry::NotTakingPart : KRVCCountry::Computer;
    country.m_playState = c == 5 ? KRVCCountry::NotInPlay : KRVCCountry::InPlay;
    country.m_alliance = static_cast<std::uint8_t>(1 << c);
  }
  allyCountries(0, 1);
  // Side 3 drops out of side 2's enemies, but side 2 remains among side 3's. With countries 5 and
  // 6 out, the enemy masks are 0x93 for side 2 and 0x97 for side 3.
  world->getCountry(2).m_alliance |= 1 << 3;  // side 2 counts side 3 as its ally, not the other way
  world->setRuleValue(KRVCRuleFatigue, 1);
  for (int side = 0; side < KRVCGame::kCountries; ++side) {
    // Troops of the second lists are placed too, but the expected maps read the first lists only,
    // so a mark from a second list makes the comparison fail.
    for (const int list : {side, side + KRVCGame::kSecondListBase}) {
      for (int k = 0; k < (list == side ? 30 : 3); ++k) {
        const int weapon = weapons[next(10)];
        const int layer = tables.weapons[weapon].domain;
        const int col = next(kWidth), row = next(kHeight);
        // Skips a place whose layer is taken, so the 30 and 3 are upper limits and no troop
        // overwrites another's entry.
        if (world->isHexLayerTaken(col, row, layer)) continue;
        KRVCTroop& t = troop(list, placeArmed(list, weapon, col, row, layer));
        if (next(3) != 0) t.m_command.flags = KRVCTroopCommand::Intercept;
        // Half of the 14 draws leave the troop as it is. The others each change one condition that
        // can keep it from marking or shorten its reach.
        switch (next(14)) {
          case 0: t.m_flags |= KRVCTroop::Carried; break;
          case 1: t.m_flags |= KRVCTroop::Stored; break;
          case 2: t.m_actionState = KRVCStateOrdered; break;
          case 3: t.m_inUse = 0; break;
          case 4: t.m_fatigue = KRVCTroop::kMaxFatigue; break;
          case 5: t.m_ammo[0] = 0; break;
          case 6: t.m_ammo[1] = 0; break;
          default: break;
        }
      }
    }
  }
  world->setRuleValue(KRVCRuleInterception, 1);
  world->setRuleValue(KRVCRuleSearch, 1);
  world->setRuleValue(KRVCRuleSearchByLayer, 1);
  world->setRuleValue(KRVCRuleConcealment, 1);
  const KRVCCombatRules& combat = world->getCombatRules();

  // Side 2 looks through its one-sided alliance, side 0 through a mutual one, and with -1 no
  // country has relation 0.
  for (const int local : {2, 0, -1}) {
    // The second pass turns interception off on the same troops: its map must come out empty while
    // jamming is marked as before.
    for (const bool interception : {true, false}) {
      SCOPED_TRACE(testing::Message() << "local side " << local << " interception " << interception);
      world->setRuleValue(KRVCRuleInterception, interception ? 1 : 0);
      world->setLocalCountry(local);
      world->updateViewerMasks();
      world->updateVisibility();
      world->updateInterceptJamMaps();

      KRVCInterceptMap intercepts(*world);
      KRVCJammingMap jamming(*world);
      const int viewerMask = world->getGameStatus().m_viewerMask;
      int playing = 0;
      for (int c = 0; c < KRVCGame::kCountries; ++c) {
        const KRVCCountry& country = world->getCountry(c);
        if (country.m_control != KRVCCountry::NotTakingPart && country.m_playState == KRVCCountry::InPlay) playing |= 1 << c;
      }
      for (int i = 0; i < KRVCGame::kCountries; ++i) {
        if (!((playing >> i) & 1)) continue;
        // Uses the interceptor's own view of its alliances, which is what makes the one-sided case
        // count.
        const int enemies = playing & ~world->getCountry(i).m_alliance;
        // The local side is tested first, so it gets 0 even when the viewer mask contains it.
        // Allies in the mask get 1 and the rest 2.
        const int relation = i == local ? 0 : ((viewerMask >> i) & 1) ? 1 : 2;
        for (int index = 0; index < world->getTroopCount(i); ++index) {
          const KRVCTroop& t = troop(i, index);
          // The count still includes freed records and troops in production, so each record's
          // state has to be checked.
          if (t.getAliveState() != 1 || t.hasFlag(KRVCTroop::Carried) || t.hasFlag(KRVCTroop::Stored)) continue;
          int watchers = 0;
          for (int c = 0; c < KRVCGame::kCountries; ++c) {
            if (((enemies >> c) & 1) && world->isTroopVisibleTo(c, i, index)) watchers |= 1 << c;
          }
          const bool seen = world->isTroopVisibleToMask(viewerMask, i, index);
          const FakeWeapon& w = tables.weapons[t.m_weapon];
          if (interception && (t.m_command.flags & KRVCTroopCommand::Intercept)) {
            for (int k = 0; k < 5; ++k) {
              if (w.interceptRange[k] <= 0) continue;
              auto markPlane = [&](int plane, int kind) {
                // Asked for each kind of target, since the guns differ by target. A reach of 0
                // ends only this plane, and the warhead plane is still tried.
                const int reach = combat.getMaxRangeAgainst(i, index, kind);
                if (reach <= 0) return;
                KRVCInterceptMarkScan scan(intercepts, i, plane, seen, combat.canAttackAdjacent(i, index, kind), watchers, relation);
                // The shorter of gun and interception range decides: a reach of 4 with a range of
                // 2 marks 2 hexes.
                scan.run(t.m_col, t.m_row, std::min(reach, w.interceptRange[k]));
              };
              markPlane(k, k);
              // Warheads have no range entry of their own. They use the one of layer 0 with the
              // guns' reach against warheads, so a range of 0 there leaves this plane empty too.
              if (k == 0) markPlane(KRVCInterceptMap::kWarheadPlane, KRVCTargetWarhead);
            }
          }
          // Stands outside the interception test on purpose: jamming depends on the unit class
          // alone and needs neither the rule nor an order.
          const int radius = w.unitClass == 6 ? 5 : (w.unitClass == 41 || w.unitClass == 43) ? 6 : 0;
          if (radius > 0) {
            KRVCJammingMarkScan scan(jamming, i, seen, relation);
            scan.run(t.m_col, t.m_row, radius);
          }
        }
      }
      const KRVCInterceptMap& built = world->getInterceptMap();
      const KRVCJammingMap& builtJamming = world->getJammingMap();
      for (int r = 0; r < kHeight; ++r) {
        for (int c = 0; c < kWidth; ++c) {
          SCOPED_TRACE(testing::Message() << "hex " << c << "," << r);
          for (int plane = 0; plane < KRVCInterceptMap::kPlanes; ++plane) {
            for (int side = 0; side < 8; ++side) {
              ASSERT_EQ(built.isSideCovering(side, c, r, plane), intercepts.isSideCovering(side, c, r, plane)) << side << " " << plane;
              ASSERT_EQ(built.isWatched(side, c, r, plane), intercepts.isWatched(side, c, r, plane)) << side << " " << plane;
              // Asks both maps for the combined answer as well, which also depends on the current
              // viewer. Both belong to the same world, so they are asked under the same view.
              ASSERT_EQ(built.isCoveredByOthers(side, c, r, plane), intercepts.isCoveredByOthers(side, c, r, plane)) << side << " " << plane;
            }
          }
          ASSERT_EQ(built.getLayerBits(c, r), intercepts.getLayerBits(c, r));
          ASSERT_EQ(builtJamming.getConfirmedBits(c, r), jamming.getConfirmedBits(c, r));
          for (int side = 0; side < 8; ++side) ASSERT_EQ(builtJamming.testSide(side, c, r), jamming.testSide(side, c, r)) << side;
          for (int relation = 0; relation < KRVCInterceptMap::kRelations; ++relation) {
            ASSERT_EQ(built.getKindBits(c, r, relation), intercepts.getKindBits(c, r, relation)) << relation;
            ASSERT_EQ(builtJamming.getKindBits(c, r, relation), jamming.getKindBits(c, r, relation)) << relation;
          }
        }
      }
    }
  }
}

}  // namespace
