/*
 * Pins down the arithmetic of a fight: attack and defence values, damage estimates, the choice of
 * weapon for attack or demolition, weapon ranges, and the hit chance and damage per hit. Tests
 * that need troops first add weapons to the shared tables, then call SetUp for a fresh world, then
 * place loaded troops. Rules are switched on after SetUp, since they belong to the world it
 * replaces. Expected numbers follow integer division, so the order of multiplying and dividing
 * matters.
 */
#include "engine/combat/combat_values.h"

#include <gtest/gtest.h>

#include "tests/world/model/world_fixture.h"
#include "world/rules/side_maps.h"

namespace {

class CombatValuesTest : public WorldTest {
 protected:
  void SetUp() override {
    world.reset();
    WorldTest::SetUp();
    installCombatRules(*world);
  }
  // The attack value is the same against every kind of target. Tests clear the lowest bit of the
  // default flags for a slot that fires only at a distance, and add 0x40 for a guided weapon.
  static FakeSlot slot(int attack, int damage = 2, int flags = 0x1B, int range = 1) {
    FakeSlot s;
    s.armed = true;
    s.attack.fill(attack);
    s.damage = damage;
    s.flags = flags;
    s.range = range;
    return s;
  }
  int addWeapon(const FakeWeapon& w) {
    tables.weapons.push_back(w);
    return static_cast<int>(tables.weapons.size()) - 1;
  }
  int placeLoaded(int list, int weapon, int col, int row) {
    const int index = placeTroop(list, weapon, col, row);
    for (int s = 0; s < 5; ++s) troop(list, index).m_ammo[s] = tables.weapons[weapon].slots[s].armed ? 5 : 0;
    return index;
  }
};

// An experience of -1 switches that rule off. Rank 2 gives 50 x 114 / 100 = 57, and evasion 90
// leaves a tenth of 50, which is 5. A base of 1 against evasion 99 would truncate to 0 and is
// lifted to 1, while a base of 0 or full fatigue does give 0.
TEST_F(CombatValuesTest, AttackValueModifiersAndClamp) {
  struct Case {
    const char* name;
    int base;
    int flags;
    int evasion;
    bool fatigued;
    int experience;  // with the experience rule
    int expected;
  } const cases[] = {
      {"a plain value", 40, 0x1B, 0, false, -1, 40},
      {"a base of 0 stays 0", 0, 0x1B, 0, false, -1, 0},
      {"rank 2 adds 14 percent", 50, 0x1B, 0, false, 500, 57},
      {"evasion of a guided weapon", 50, 0x1B | 0x40, 90, false, -1, 5},
      {"a positive value never falls to 0", 1, 0x1B | 0x40, 99, false, -1, 1},
      {"fatigue at 50 gives 0", 40, 0x1B, 0, true, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the weapons of the previous case but keeps the table's first entry, so the new ones
    // land at 1 and 2 each time.
    tables.weapons.resize(1);
    FakeWeapon attacker;
    attacker.slots[0] = slot(c.base, 2, c.flags);
    FakeWeapon target;
    target.packs[0].evasion = c.evasion;
    const int a = addWeapon(attacker);
    const int t = addWeapon(target);
    SetUp();
    world->setRuleValue(KRVCRuleFatigue, 1);
    world->setRuleValue(KRVCRuleExperience, c.experience >= 0);
    const int shooter = placeLoaded(0, a, 1, 1);
    const int victim = placeLoaded(1, t, 2, 1);
    troop(0, shooter).m_fatigue = c.fatigued ? 50 : 0;
    // The -1 marker must not reach the unsigned field, where it would become 65535.
    troop(0, shooter).m_experience = static_cast<std::uint16_t>(std::max(0, c.experience));
    EXPECT_EQ(getAttackValue(*world, 0, shooter, 1, victim, 2, 1, 0), c.expected);
    if (c.fatigued) {
      EXPECT_EQ(chooseAttackWeapon(*world, 0, shooter, 1, victim, false, true, 0, false), -1);
      EXPECT_EQ(getMaxWeaponRange(*world, 0, shooter), 0);
    }
  }
}

TEST_F(CombatValuesTest, AegisCoverAgainstGuidedWeapons) {
  FakeWeapon attacker;
  attacker.slots[0] = slot(100, 2, 0x1B | 0x40);
  FakeWeapon ship;
  ship.domain = 3;
  ship.targetKind = 3;
  ship.packs[0].evasion = 10;
  FakeWeapon aegis = ship;
  aegis.unitClass = 43;
  const int a = addWeapon(attacker);
  const int s = addWeapon(ship);
  const int g = addWeapon(aegis);
  SetUp();
  const int shooter = placeLoaded(0, a, 0, 5);
  const int target = placeLoaded(1, s, 5, 5);
  placeLoaded(1, g, 8, 5);  // three hexes from the target
  EXPECT_EQ(getEcmCover(*world, 1, 5, 5, 3), 0);  // no jamming cover marked yet
  world->getJammingMap().mark(1, 5, 5, false, 0, 2);
  // Cover needs both the ship of class 43 nearby and the marked jamming map. It comes off what
  // evasion leaves: adding 10 % and 40 % together would give 50, not the 54 expected below.
  EXPECT_EQ(getEcmCover(*world, 1, 5, 5, 3), 40);
  EXPECT_EQ(getEcmCover(*world, 1, 5, 5, 2), 0);
  EXPECT_EQ(getEcmCover(*world, 101, 5, 5, 3), 0);
  // 100 less 10 % evasion is 90, less 40 % cover is 54.
  EXPECT_EQ(getAttackValue(*world, 0, shooter, 1, target, 5, 5, 0), 54);
}

TEST_F(CombatValuesTest, EncirclementLowersDefenceBelowZero) {
  FakeWeapon attacker;
  attacker.slots[0] = slot(999);
  attacker.unitsPerTroop = 1;
  attacker.strengthPerUnit = 10;
  FakeWeapon defender;
  defender.defence.fill(40);
  const int a = addWeapon(attacker);
  const int d = addWeapon(defender);
  SetUp();
  const int victim = placeLoaded(1, d, 5, 5);
  const int main = placeLoaded(0, a, 4, 5);
  EXPECT_EQ(getDefenceValue(*world, 1, victim, 5, 5, 0, main, 2), 40);
  world->setRuleValue(KRVCRuleEncirclement, 1);
  EXPECT_EQ(getEncirclement(*world, 0, main, 1, victim, 5, 5), 0);  // the attacker itself does not count
  // Three helpers of one unit (10 tenths) at 999: 3 x 999 x 10 / 10 / 5 = 599.
  placeLoaded(0, a, 6, 5);
  placeLoaded(0, a, 5, 4);
  placeLoaded(0, a, 5, 6);
  EXPECT_EQ(getEncirclement(*world, 0, main, 1, victim, 5, 5), 599);
  // -499 x 40 / 100 is -199.6, which truncates towards zero to -199. The defence value is not held
  // at 0.
  EXPECT_EQ(getDefenceValue(*world, 1, victim, 5, 5, 0, main, 2), (100 - 599) * 40 / 100);
}

// The target is a single unit, so the estimate is in tenths of it; whole units would hide any
// partial damage. With damage 15 the 45 shots at 50 % take 22 strength of 100, which is 2 tenths.
TEST_F(CombatValuesTest, ExpectedDamageCountsTenthsOfOneUnitTargets) {
  FakeWeapon attacker;
  attacker.slots[0] = slot(50, 2);
  attacker.unitsPerTroop = 4;
  attacker.strengthPerUnit = 10;
  FakeWeapon battleship;
  battleship.unitsPerTroop = 1;
  battleship.strengthPerUnit = 100;
  const int a = addWeapon(attacker);
  const int b = addWeapon(battleship);
  SetUp();
  const int shooter = placeLoaded(0, a, 1, 1);
  const int target = placeLoaded(1, b, 2, 1);
  int volley = 0;
  // volley 2 x 4 x 3 / 4 = 6; 10 x (100 x 6 x 50 / 10000) / 100 = 0 (3 strength of 100).
  EXPECT_EQ(estimateWeaponDamage(*world, 0, shooter, 1, target, 2, 1, 0, &volley), 0);
  EXPECT_EQ(volley, 6);
  // The change counts at once for troops already placed, as the weapon data is read from the table
  // on each call.
  tables.weapons[a].slots[0].damage = 15;  // volley 45: 10 x (45 x 50 / 100) / 100 = 2
  EXPECT_EQ(estimateWeaponDamage(*world, 0, shooter, 1, target, 2, 1, 0), 2);
  EXPECT_EQ(getFirePower(*world, 0, shooter, 1, target, 0), 15 * 50);
}

TEST_F(CombatValuesTest, WeaponChoiceTieRules) {
  struct Case {
    const char* name;
    FakeSlot first, second;
    int expected;
  } const cases[] = {
      {"both wipe out the target: the cheaper ammunition", slot(90, 50), slot(90, 50), 1},
      {"equal partial damage: the higher attack value", slot(50, 8), slot(100, 4), 1},
      {"equal again: the lower slot", slot(50, 8), slot(50, 8), 0},
      {"no damage: the larger fire power", slot(1, 1), slot(2, 1), 1},
      {"no fire power anywhere: still the first slot", slot(0, 9), slot(0, 9), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tables.weapons.resize(1);
    FakeWeapon attacker;
    attacker.slots[0] = c.first;
    attacker.slots[1] = c.second;
    // Slot 1 is the cheaper one in every case, yet the equal 50 x 8 pair still gives slot 0. Price
    // therefore decides only between slots that both wipe out the target.
    attacker.slots[0].shotPrice = 5;
    attacker.slots[1].shotPrice = 3;
    FakeWeapon target;
    // Only the no-damage case meets both conditions. Its units of 250 strength put the loss of
    // even one unit out of reach of the two weak slots.
    target.strengthPerUnit = c.expected == 1 && c.first.attack[0] == 1 ? 250 : 10;
    const int a = addWeapon(attacker);
    const int t = addWeapon(target);
    SetUp();
    const int shooter = placeLoaded(0, a, 1, 1);
    const int victim = placeLoaded(1, t, 2, 1);
    EXPECT_EQ(chooseAttackWeapon(*world, 0, shooter, 1, victim, true, true, 0, false), c.expected);
    // Only when no slot takes part is there no choice.
    EXPECT_EQ(chooseAttackWeapon(*world, 0, shooter, 1, victim, true, false, 0, true), -1);
    EXPECT_EQ(chooseWeaponByFlags(*world, 0, shooter, 1, victim, 2, 1, 8, 0, -1, false, true), c.expected);
  }
}

TEST_F(CombatValuesTest, RangeFamilyAndDemolition) {
  FakeWeapon w;
  w.slots[0] = slot(10, 1, 0x1A, 4);  // far only
  w.slots[1] = slot(0, 1, 0x1B, 6);
  w.slots[1].demolition = 3;
  w.slots[2] = slot(5, 1, 0x1B, 9);
  w.slots[2].type = 2;
  w.slots[2].demolition = 8;
  w.slots[3] = slot(0, 1, 0x1B, 2);
  w.slots[3].demolition = 5;
  const int index = addWeapon(w);
  SetUp();
  const int t = placeLoaded(0, index, 1, 1);
  EXPECT_EQ(getMaxWeaponRange(*world, 0, t), 9);
  EXPECT_EQ(getMaxRangeAgainst(*world, 0, t, 2), 9);
  EXPECT_TRUE(canAttackAdjacent(*world, 0, t, 2));  // the missile slot fires near
  EXPECT_EQ(getMaxDestroyRange(*world, 0, t), 9);
  EXPECT_EQ(getMaxMissileRange(*world, 0, t), 9);
  EXPECT_EQ(getMaxMissileDestroyRange(*world, 0, t), 9);
  // The lowest slot with a demolition value wins here: slot 0 has none, so slot 1 is found
  // although others are stronger.
  EXPECT_EQ(findDestroyWeapon(*world, 0, t, 0, 0), 1);
  // At distance 0 the strongest slot wins, 5 over 3, with the missile slot's 8 passed over. At
  // distance 3 slot 3 reaches only 2, which leaves slot 1; once that is reloading, nothing is
  // left.
  EXPECT_EQ(chooseDestroyWeapon(*world, 0, t, 0, false), 3);
  EXPECT_EQ(chooseDestroyWeapon(*world, 0, t, 3, false), 1);
  troop(0, t).m_reload[1] = 1;
  EXPECT_EQ(chooseDestroyWeapon(*world, 0, t, 3, true), -1);
  troop(0, t).m_ammo[2] = 0;
  // With the missiles gone, slot 1 sets the range although its attack value is 0.
  EXPECT_EQ(getMaxWeaponRange(*world, 0, t), 6);
}

TEST_F(CombatValuesTest, PerFightFormulas) {
  struct Case {
    // An attack of 0 or less passes through unchanged. Otherwise 80 against defence 50 gives 80 x
    // 50 / 100 = 40, and the result is kept within 1 to 100, even for a defence above 100.
    int attack, defence, expected;
  } const hitCases[] = {{0, 0, 0}, {-3, 0, -3}, {80, 50, 40}, {80, 100, 1}, {80, 150, 1}, {300, 0, 100}};
  for (const Case& c : hitCases) {
    KRVCCombatantValues side{c.attack, 0, 0, 0}, other{0, 0, 0, c.defence};
    EXPECT_EQ(getHitChance(*world, side, other, false), c.expected) << c.attack << " " << c.defence;
  }
  // Without a random draw a hit counts three quarters of its damage, truncated, but at least 1
  // when there is any: 10 gives 7 and 1 stays 1.
  const struct { int p, expected; } damageCases[] = {{0, 0}, {1, 1}, {10, 7}, {2, 1}, {3, 2}};
  for (const auto& c : damageCases) {
    KRVCCombatantValues side{0, c.p, 0, 0};
    EXPECT_EQ(getDamagePerHit(*world, side, false), c.expected) << c.p;
  }
  world->getRandomPool().fill();
  for (int i = 0; i < 200; ++i) {
    KRVCCombatantValues side{60, 10, 0, 0}, other{};
    const int dph = getDamagePerHit(*world, side, true);
    EXPECT_GE(dph, 5);
    EXPECT_LE(dph, 10);
    const int hit = getHitChance(*world, side, other, true);
    EXPECT_GE(hit, 57);
    EXPECT_LE(hit, 63);
  }
  KRVCCombatantValues side{80, 10, 30, 0}, other{0, 0, 0, 50};
  // Hits are truncated before the damage is applied: 40 % of 30 shots is 12 hits, at 7 each 84.
  EXPECT_EQ(getExpectedDamage(*world, side, other), 40 * 30 / 100 * 7);
}

}  // namespace

namespace {

// Fitness is the troop's own test (fatigue exactly at its top of 50); the demolition choices keep
// "50 or more".
TEST_F(CombatValuesTest, FitnessForAttackAndForDemolition) {
  FakeWeapon engineer;
  engineer.slots[0] = slot(40, 2, 0x1B, 1);
  engineer.slots[0].demolition = 5;
  const int w = addWeapon(engineer);
  SetUp();
  world->setRuleValue(KRVCRuleFatigue, 1);
  const int shooter = placeLoaded(0, w, 1, 1);
  const int victim = placeLoaded(1, w, 2, 1);
  // The case of 51 tells the two fitness tests apart: the attack choice tests for exactly 50 and
  // still finds slot 0, while both demolition choices refuse.
  const struct {
    int fatigue;
    int attackSlot;
    int destroySlot;
  } cases[] = {{49, 0, 0}, {50, -1, -1}, {51, 0, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fatigue);
    troop(0, shooter).m_fatigue = static_cast<std::uint16_t>(c.fatigue);
    EXPECT_EQ(chooseAttackWeapon(*world, 0, shooter, 1, victim, true, true, 0, false), c.attackSlot);
    EXPECT_EQ(findDestroyWeapon(*world, 0, shooter, 0, 0), c.destroySlot);
    EXPECT_EQ(chooseDestroyWeapon(*world, 0, shooter, 1, false), c.destroySlot);
  }
}

}  // namespace
