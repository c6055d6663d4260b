// The combat record: what an entry writes back to its troop, and the forecast of both sides.
#include "engine/combat/combat_record.h"

#include <gtest/gtest.h>

#include "tests/world/model/world_fixture.h"

namespace {

// The enum values are the positions the two push_back calls give, so the table must hold exactly
// one weapon before them and the order tank, ship must stay.
class CombatRecordTest : public WorldTest {
 protected:
  enum { Tank = 1, Ship = 2 };
  CombatRecordTest() {
    FakeSlot gun;
    gun.armed = true;
    gun.attack.fill(50);
    gun.damage = 4;
    gun.count = 3;
    FakeWeapon tank;
    tank.slots[0] = gun;
    tank.defence.fill(20);
    tables.weapons.push_back(tank);
    FakeWeapon ship = tank;
    ship.unitsPerTroop = 1;
    ship.strengthPerUnit = 100;
    tables.weapons.push_back(ship);
  }
  // Drops any world still held before the base class builds one, because ApplyingAnEntry calls
  // this again for each case and needs fresh troops. The combat rules go into the new world, so
  // they come last.
  void SetUp() override {
    world.reset();
    WorldTest::SetUp();
    installCombatRules(*world);
  }
  int place(int list, int weapon, int col, int row) {
    const int i = placeTroop(list, weapon, col, row);
    troop(list, i).m_ammo[0] = 2;
    return i;
  }
};

TEST_F(CombatRecordTest, ForecastGivesVolleyAsSlotCountTimesUnits) {
  const int a = place(0, Tank, 2, 2);
  const int d = place(1, Tank, 3, 2);
  troop(1, d).m_strength = 27;  // 3 units
  KRVCCombatRecord r;
  r.setAttacker(*world, 0, a);
  r.setDefender(*world, 1, d);
  EXPECT_EQ(r.defender().volley, 3);  // filled: the units alone
  r.attacker().slot = 0;
  r.defender().slot = 0;
  r.forecast(*world);
  EXPECT_EQ(r.attacker().volley, 3 * 5);
  EXPECT_EQ(r.defender().volley, 3 * 3);
  EXPECT_EQ(r.attacker().damagePerHit, 4);
  EXPECT_EQ(r.attacker().attack, 50);
  EXPECT_EQ(r.attacker().defence, 20);
  EXPECT_EQ(r.attacker().factors.attackBase, 50);
  EXPECT_EQ(r.attacker().factors.defenceBase, 20);
  r.defender().strengthAfter = 9;  // one unit left
  // Side 1 is the defender. Nine strength rounds up to one unit, and one unit with three shots
  // gives a volley of 3 in place of the forecast 9.
  r.setVolleyFromStrengthAfter(*world, 1);
  EXPECT_EQ(r.defender().volley, 3);
  // Halved damage per hit for a troop hit by an area effect.
  r.forecastArea(*world);
  EXPECT_EQ(r.attacker().damagePerHit, 2);
}

// A tank going from 50 to 30 strength loses two of its five units, so fatigue becomes 10 + 6 + 2 =
// 18. From 48 the sum would be 54 and is held at 50. One shot is spent whatever the losses, but a
// count of 0 stays 0 and must not wrap.
TEST_F(CombatRecordTest, ApplyingAnEntry) {
  struct Case {
    const char* name;
    bool fatigueRule;
    int fatigueBefore;
    int ammoBefore;
    int strengthAfter;
    int fatigueAfter;
    int ammoAfter;
  } const cases[] = {
      {"a fight without losses tires by 6", true, 10, 2, 50, 16, 1},
      {"each unit lost tires one more", true, 10, 2, 30, 18, 1},
      {"fatigue stops at 50", true, 48, 2, 50, 50, 1},
      {"without the rule fatigue stays", false, 10, 2, 30, 10, 1},
      {"no ammunition left: nothing spent", true, 0, 0, 50, 6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    world->setRuleValue(KRVCRuleFatigue, c.fatigueRule);
    const int a = place(0, Tank, 2, 2);
    const int d = place(1, Tank, 3, 2);
    KRVCTroop& t = troop(0, a);
    t.m_fatigue = static_cast<std::uint16_t>(c.fatigueBefore);
    t.m_ammo[0] = static_cast<std::uint16_t>(c.ammoBefore);
    // A non-zero start lets the last check show that the fight resets recovery, even with the
    // fatigue rule off.
    t.m_fatigueRecovery = 30;
    KRVCCombatRecord r;
    r.setAttacker(*world, 0, a);
    r.setDefender(*world, 1, d);
    r.attacker().slot = 0;
    r.attacker().strengthAfter = static_cast<std::int16_t>(c.strengthAfter);
    r.attacker().experienceAfter = 70;
    r.applyEntry(*world, 0);
    EXPECT_EQ(t.m_strength, c.strengthAfter);
    EXPECT_EQ(t.m_fatigue, c.fatigueAfter);
    EXPECT_EQ(t.m_ammo[0], c.ammoAfter);
    EXPECT_EQ(t.m_experience, 70);
    EXPECT_EQ(t.m_fatigueRecovery, 0);
  }
}

// Both entries ask for strength 0, so a write that slipped through would show at once. List 100 is
// the second list of country 0, and list -1 marks an empty entry.
TEST_F(CombatRecordTest, EmptyAndSecondListEntriesAreNeverApplied) {
  const int missile = place(100, Tank, 2, 2);
  const int d = place(1, Tank, 3, 2);
  KRVCCombatRecord r;
  r.setAttacker(*world, 100, missile);
  r.setDefender(*world, 1, d);
  EXPECT_EQ(r.attacker().country, 0);
  r.attacker().slot = 0;
  r.attacker().strengthAfter = 0;
  r.applyEntry(*world, 0);
  EXPECT_EQ(troop(100, missile).m_strength, 50);
  EXPECT_EQ(troop(100, missile).m_ammo[0], 2);
  r.defender().list = -1;
  r.defender().strengthAfter = 0;
  r.applyEntry(*world, 1);
  EXPECT_EQ(troop(1, d).m_strength, 50);
}

// 35 of 100 strength still rounds up to one unit, so whole units would hide the loss. Counted in
// tenths it falls from 10 to 4, again rounding up.
TEST_F(CombatRecordTest, UnitsForComparisonCountTenthsOfAOneUnitWeapon) {
  const int a = place(0, Tank, 2, 2);
  const int s = place(1, Ship, 3, 2);
  KRVCCombatRecord r;
  r.setAttacker(*world, 0, a);
  r.setDefender(*world, 1, s);
  r.defender().strengthAfter = 35;
  EXPECT_EQ(r.getUnitsBefore(*world, 1), 1);
  EXPECT_EQ(r.getUnitsAfter(*world, 1), 1);
  EXPECT_EQ(r.getCompareUnitsBefore(*world, 1), 10);
  EXPECT_EQ(r.getCompareUnitsAfter(*world, 1), 4);
  EXPECT_EQ(troop(1, s).m_strength, 100);  // the troop itself is not touched
}

TEST_F(CombatRecordTest, ADefenderThatCannotSeeTheAttackerDoesNotReturnFire) {
  world->setRuleValue(KRVCRuleSearch, 1);
  const int a = place(0, Tank, 2, 2);
  const int d = place(1, Tank, 3, 2);
  world->updateVisibility();
  for (const bool seen : {true, false}) {
    SCOPED_TRACE(seen);
    tables.weapons[Tank].searchRange = seen ? 2 : 0;
    // Visibility is worked out in a separate step, which has to run again once the search range
    // has changed.
    world->updateVisibility();
    KRVCCombatRecord r;
    r.setAttacker(*world, 0, a);
    r.setDefender(*world, 1, d);
    r.chooseWeapons(*world, true);
    EXPECT_EQ(r.attacker().slot, 0);
    EXPECT_EQ(r.defender().slot, seen ? 0 : -1);
    // Cleared so that the slot checked next comes from chooseCounterWeapon and is not left over
    // from chooseWeapons.
    r.defender().slot = -1;
    r.chooseCounterWeapon(*world);
    EXPECT_EQ(r.defender().slot, seen ? 0 : -1);
  }
}

}  // namespace
