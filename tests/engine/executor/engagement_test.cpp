// Engagement on a small map: attack orders, interception and ambush of a moving troop, intercept
// standby, escort, the area weapons' choice of target and the forecast window's say over a fight.
// Fights run on a scripted pool, so losses and the number of draws follow by hand.
#include <gtest/gtest.h>

#include "engine/clock/game_thread.h"
#include "engine/combat/combat_values.h"
#include "engine/executor/troop_executor.h"
#include "tests/engine/combat/scripted_pool.h"
#include "tests/world/model/world_fixture.h"
#include "tests/engine/executor/executor_test_helpers.h"

namespace {

class ForecastRecorder : public KRVCBattleDisplay {
 public:
  int asked = 0;
  int answer = 1;
  int chooseAttackWeapons(KRVCCombatRecordData&) override {
    ++asked;
    return answer;
  }
};

class EngagementTest : public WorldTest {
 protected:
  enum { Tank = 1, Gun = 2, AreaGun = 3 };
  EngagementTest() {
    FakeSlot near;
    near.armed = true;
    near.attack.fill(50);
    near.damage = 10;
    near.flags = 0x1B;
    FakeWeapon tank;
    tank.slots[0] = near;
    tank.packs[0] = FakePack{.movePoints = 3, .fuel = 30};
    tables.weapons.push_back(tank);
    FakeSlot far = near;
    far.range = 3;
    far.flags = 0x1A;
    far.count = 2;
    FakeWeapon gun = tank;
    gun.slots[0] = far;
    gun.interceptRange.fill(3);
    tables.weapons.push_back(gun);
    FakeWeapon areaGun = gun;
    areaGun.slots[0].flags = 0x1A | 0x04;
    areaGun.slots[0].count = 1;
    tables.weapons.push_back(areaGun);
  }
  void SetUp() override {
    world.reset();
    WorldTest::SetUp();
    installCombatRules(*world);
    executor.bind(*world);
    executor.setBattleDisplay(&forecast);
  }
  int place(int list, int weapon, int col, int row) {
    const int i = placeTroop(list, weapon, col, row);
    KRVCTroop& t = troop(list, i);
    t.m_ammo[0] = 5;
    t.m_fuel = 30;
    t.clearCommand();  // stands ready to intercept, as every troop without an order
    return i;
  }
  void order(int list, int index, int code, int col, int row, int argument1 = 0, int argument2 = 0) {
    KRVCTroop& t = troop(list, index);
    t.m_command = withRouteEnd(orderTo(code, col, row, argument1, argument2));
    t.m_command.flags = KRVCTroopCommand::Intercept;
  }
  int cursor() { return world->getRandomPool().getPosition(0); }
  int countHistory(int kind) const { return countHistoryOf(*world, kind); }
  // Steps the troop until it has entered its next hex.
  void stepUntilMoved(int list, int index) {
    const KRVCPoint from{troop(list, index).m_col, troop(list, index).m_row};
    for (int i = 0; i < 10; ++i) {
      executor.stepTroop(list, index);
      if (troop(list, index).m_col != from.x || troop(list, index).m_row != from.y) return;
    }
    FAIL() << "the troop never moved";
  }

  ForecastRecorder forecast;
  KRVCWorldTroopExecutor executor;
};

// Draws of a volley of 10 damage per hit: scale 5 (100 %), then per shot the hit draw (below 50
// hits) and after a hit its damage draw. Three hits of 8, 10 and 5 deal 23.
#define VOLLEY_23 5, 10, dmg(8), 60, 20, dmg(14), 99, 0, dmg(5)

TEST_F(EngagementTest, InterceptorFiresOnAMovingTroopWhichMovesOnAtHalfSpeed) {
  world->setRuleValue(KRVCRuleInterception, 1);
  const int mover = place(0, Tank, 2, 5);
  const int interceptor = place(2, Gun, 4, 3);
  world->updateVisibility();
  order(0, mover, 2, 6, 5);
  // Ten shots of the two-barrel gun: three hits, then misses. The mover cannot fire back.
  scriptPool(world->getRandomPool(), {VOLLEY_23, 99, 99, 99, 99, 99});
  stepUntilMoved(0, mover);
  ASSERT_EQ(troop(0, mover).m_col, 3);
  EXPECT_EQ(cursor(), 14);
  EXPECT_EQ(troop(0, mover).m_strength, 27);
  EXPECT_EQ(troop(0, mover).m_ammo[0], 5);
  EXPECT_EQ(troop(2, interceptor).m_ammo[0], 4);
  EXPECT_EQ(countHistory(KRVCHistoryBattle), 1);
  // The next step, planned in the same minute, takes twice its minute.
  EXPECT_EQ(troop(0, mover).m_countdown, 2);
  EXPECT_FALSE(executor.isEngaged());  // only for the troop being stepped
}

// Interceptors are looked for only as far as the longest interception range on the mover's layer:
// one standing at exactly that range still fires, and a range on another layer reaches nothing.
TEST_F(EngagementTest, InterceptorFiresFromTheLongestRangeOnTheMoversLayerOnly) {
  const int moverLayer = tables.weapons[Tank].domain;
  for (const bool onMoversLayer : {true, false}) {
    SCOPED_TRACE(onMoversLayer);
    SetUp();
    tables.weapons[Gun].interceptRange.fill(0);
    tables.weapons[Gun].interceptRange[onMoversLayer ? moverLayer : (moverLayer + 1) % 5] = 3;
    world->setRuleValue(KRVCRuleInterception, 1);
    const int mover = place(0, Tank, 2, 5);
    const int interceptor = place(2, Gun, 3, 8);
    ASSERT_EQ(getHexDistance(KRVCPoint{3, 5}, KRVCPoint{3, 8}), 3);
    world->updateVisibility();
    order(0, mover, 2, 6, 5);
    scriptPool(world->getRandomPool(), {VOLLEY_23, 99, 99, 99, 99, 99});
    stepUntilMoved(0, mover);
    ASSERT_EQ(troop(0, mover).m_col, 3);
    ASSERT_EQ(troop(0, mover).m_row, 5);
    EXPECT_EQ(countHistory(KRVCHistoryBattle), onMoversLayer ? 1 : 0);
    EXPECT_EQ(troop(2, interceptor).m_ammo[0], onMoversLayer ? 4 : 5);
  }
}

TEST_F(EngagementTest, HiddenNeighbourAmbushesAMovingTroop) {
  world->setRuleValue(KRVCRuleSearch, 1);  // troops see only as far as they search
  tables.weapons[Tank].searchRange = 1;
  const int mover = place(0, Tank, 2, 5);
  const KRVCPoint next{3, 5};
  KRVCPoint beside;
  world->getNeighbourHex(beside, next.x, next.y, 4);
  const int hidden = place(2, Tank, beside.x, beside.y);
  world->updateVisibility();
  ASSERT_EQ(getHexDistance(KRVCPoint{2, 5}, beside), 2);
  ASSERT_FALSE(world->isTroopVisibleTo(0, 2, hidden));
  order(0, mover, 2, 6, 5);
  scriptPool(world->getRandomPool(), {VOLLEY_23});
  stepUntilMoved(0, mover);
  ASSERT_EQ(troop(0, mover).m_col, next.x);
  EXPECT_EQ(cursor(), 9);
  EXPECT_EQ(troop(0, mover).m_strength, 27);
  EXPECT_EQ(troop(0, mover).m_ammo[0], 5);  // no return fire from an ambushed troop
  EXPECT_EQ(troop(2, hidden).m_ammo[0], 4);
  EXPECT_EQ(troop(0, mover).m_countdown, 2);
}

// A troop split off onto a hex is a troop entering it: a hidden enemy beside that hex fires at the
// new troop, which cannot fire back; the troop that split is not touched.
TEST_F(EngagementTest, HiddenNeighbourAmbushesATroopSplitOffBesideIt) {
  world->setRuleValue(KRVCRuleSearch, 1);
  tables.weapons[Tank].searchRange = 1;
  world->getCountry(0).m_troopLimit = 10;
  const int splitting = place(0, Tank, 2, 5);
  const KRVCPoint target{3, 5};
  KRVCPoint beside;
  world->getNeighbourHex(beside, target.x, target.y, 4);
  const int hidden = place(2, Tank, beside.x, beside.y);
  world->updateVisibility();
  ASSERT_FALSE(world->isTroopVisibleTo(0, 2, hidden));
  KRVCTroop& t = troop(0, splitting);
  order(0, splitting, KRVCActionSplit, 2, 5, target.x | (target.y << 16), 30);
  t.m_actionState = KRVCStateSplitting;
  t.m_countdown = 1;
  scriptPool(world->getRandomPool(), {VOLLEY_23});
  const int before = world->getTroopCount(0);
  executor.stepTroop(0, splitting);
  ASSERT_EQ(world->getTroopCount(0), before + 1);
  const KRVCTroop& made = troop(0, before);
  EXPECT_EQ(made.m_col, target.x);
  EXPECT_EQ(made.m_strength, 7);
  EXPECT_EQ(made.m_ammo[0], 5);
  EXPECT_EQ(troop(0, splitting).m_strength, 20);
  EXPECT_EQ(troop(2, hidden).m_ammo[0], 4);
  EXPECT_EQ(countHistory(KRVCHistoryBattle), 1);
  EXPECT_EQ(troop(0, splitting).m_command.code, 0);
}

TEST_F(EngagementTest, AttackOrderClosesInAndFightsUntilTheTargetIsGone) {
  const int attacker = place(0, Tank, 2, 5);
  const int target = place(2, Tank, 5, 5);
  troop(2, target).m_strength = 20;
  world->updateVisibility();
  order(0, attacker, 5, 2, 5, (target << 16) | 2);
  troop(0, attacker).m_command.flags |= KRVCTroopCommand::Player;
  // Every hit draw 0 and damage draw 10: a volley of five hits takes the target's 20 at once.
  scriptPool(world->getRandomPool(), {5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 5});
  for (int i = 0; i < 20 && troop(0, attacker).m_command.code != 0; ++i) {
    executor.stepTroop(0, attacker);
    world->updateVisibility();
  }
  EXPECT_EQ(troop(0, attacker).m_command.code, 0);
  EXPECT_EQ(troop(2, target).m_inUse, 0);
  EXPECT_EQ(getHexDistance(KRVCPoint{troop(0, attacker).m_col, troop(0, attacker).m_row}, KRVCPoint{5, 5}), 1);
  EXPECT_EQ(countHistory(KRVCHistoryBattle), 1);
}

// An order keeps its troop as (list, index). When that troop is destroyed and a new troop takes its
// record, the order has lost its troop: it ends as for any troop gone and never acts on the newcomer.
TEST_F(EngagementTest, AnOrderWhoseTroopWasDestroyedLeavesTheNewTroopInItsRecordAlone) {
  struct Case {
    const char* name;
    int code;
    int namedList;
  } const cases[] = {
      {"attack", KRVCActionAttack, 2},
      {"escort", KRVCActionEscort, 0},
      {"approach", KRVCActionApproach, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const int holder = place(0, Tank, 2, 5);
    const int named = place(c.namedList, Tank, 7, 5);
    order(0, holder, c.code, 2, 5, (named << 16) | c.namedList);
    world->setHexTroop(7, 5, 2, 0, 0);
    world->destroyTroop(c.namedList, named);
    const int newcomer = place(c.namedList, Tank, 5, 5);
    ASSERT_EQ(newcomer, named);
    world->updateVisibility();
    for (int i = 0; i < 10 && troop(0, holder).m_command.code != 0; ++i) executor.stepTroop(0, holder);
    EXPECT_EQ(troop(0, holder).m_command.code, 0);
    EXPECT_EQ(troop(0, holder).m_col, 2) << "the holder went after the new troop";
    EXPECT_EQ(troop(c.namedList, newcomer).m_strength, troop(c.namedList, newcomer).getFullStrength());
    EXPECT_EQ(countHistory(KRVCHistoryBattle), 0);
  }
}

TEST_F(EngagementTest, InterceptStandbyEngagesWhatComesInReach) {
  const int guard = place(0, Gun, 4, 4);
  const int intruder = place(2, Tank, 6, 4);
  world->updateVisibility();
  order(0, guard, 4, 4, 4);
  troop(0, guard).m_actionState = 2;
  troop(0, guard).m_countdown = 1;
  scriptPool(world->getRandomPool(), {VOLLEY_23, 99, 99, 99, 99, 99});
  executor.stepTroop(0, guard);
  EXPECT_EQ(troop(0, guard).m_command.argument1, 2 + 1);
  EXPECT_EQ(troop(0, guard).m_command.argument2, intruder);
  EXPECT_EQ(troop(2, intruder).m_strength, 27);
  EXPECT_EQ(troop(0, guard).m_actionState, 2);
  EXPECT_EQ(troop(0, guard).m_command.code, 4);
}

TEST_F(EngagementTest, EscortFightsForTheEscortedTroop) {
  const int escorted = place(0, Tank, 4, 4);
  const int escort = place(0, Gun, 3, 4);
  const int raider = place(2, Tank, 6, 4);
  world->updateVisibility();
  order(0, escort, 31, 3, 4, (escorted << 16) | 0);
  scriptPool(world->getRandomPool(), {VOLLEY_23, 99, 99, 99, 99, 99});
  executor.stepTroop(0, escort);  // the order starts: state 27 for a minute
  EXPECT_EQ(troop(0, escort).m_actionState, 27);
  executor.stepTroop(0, escort);
  EXPECT_EQ(troop(0, escort).m_command.argument2, (raider * 65536 + 2) + 1);
  EXPECT_EQ(troop(2, raider).m_strength, 27);
}

TEST_F(EngagementTest, AreaWeaponAimsAtTheHexWithMostEnemies) {
  struct Case {
    const char* name;
    bool friendNextToCluster;
    bool rule30;
    bool fights;
    int chosenCol;
  } const cases[] = {
      {"the cluster's centre wins", false, false, true, 6},
      {"a friend beside it does not count without rule 30", true, false, true, 6},
      {"with rule 30 a friend beside a hex rules it out", true, true, true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    world->setRuleValue(KRVCRuleFriendlyFireDamage, c.rule30);
    const int gun = place(0, AreaGun, 3, 2);
    const int lone = place(2, Tank, 5, 2);  // the given target, alone, two hexes from the gun
    place(2, Tank, 6, 2);
    KRVCPoint n;
    world->getNeighbourHex(n, 6, 2, 2);
    place(2, Tank, n.x, n.y);
    if (c.friendNextToCluster) {
      world->getNeighbourHex(n, 6, 2, 3);
      place(0, Tank, n.x, n.y);
    }
    int list = 2;
    int index = lone;
    EXPECT_EQ(executor.chooseAreaTarget(0, gun, list, index, 0), c.fights);
    EXPECT_EQ(troop(list, index).m_col, c.chosenCol);
  }
}

TEST_F(EngagementTest, AreaWeaponNeverFiresAtAnAdjacentHex) {
  const int gun = place(0, AreaGun, 3, 2);
  const int next = place(2, Tank, 4, 2);
  int list = 2;
  int index = next;
  EXPECT_FALSE(executor.chooseAreaTarget(0, gun, list, index, 0));
}

TEST_F(EngagementTest, ForecastWindowAsksTheLocalSideAndMayCancelTheFight) {
  struct Case {
    const char* name;
    int selArmsKind;
    int local;
    int answer;
    int asked;
    int battles;
  } const cases[] = {
      {"attacker asked", 1, 0, 1, 1, 1},
      {"attacker cancels", 1, 0, 0, 1, 0},
      {"only the attacked side is asked", 2, 0, 1, 0, 1},
      {"the attacked side asked", 2, 2, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    world->environment().SelArms = 1;
    world->environment().SelArmsKind = static_cast<std::uint8_t>(c.selArmsKind);
    world->setLocalCountry(c.local);
    forecast.asked = 0;
    forecast.answer = c.answer;
    const int attacker = place(0, Tank, 4, 4);
    const int target = place(2, Tank, 5, 4);
    world->updateVisibility();
    order(0, attacker, 5, 4, 4, (target << 16) | 2);
    scriptPool(world->getRandomPool(), {VOLLEY_23, 5, 99, 99, 99, 99, 99});
    executor.stepTroop(0, attacker);
    EXPECT_EQ(forecast.asked, c.asked);
    EXPECT_EQ(countHistory(KRVCHistoryBattle), c.battles);
    EXPECT_EQ(troop(0, attacker).m_command.code, 5);  // a cancelled fight keeps the order
  }
}

}  // namespace

namespace {

TEST(EngagementDisplay, TheClockShowsTheMinutesFightsThroughItsUserInterface) {
  FakeTables tables;
  tables.weapons.push_back(FakeWeapon{});
  KRVCSettingsStore settings;
  KRVCGame world(tables, settings);
  KRVCEngineUi ui;
  KRVCWorldTroopExecutor executor;
  KRVCEnginePorts ports;
  ports.ui = &ui;
  ports.executor = &executor;
  KRVCGameThread clock(world, ports);
  EXPECT_EQ(executor.getBattleDisplay(), &ui);
}

}  // namespace
