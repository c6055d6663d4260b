// Golden battles: each fight runs on a pool scripted draw by draw, so the losses, the experience and
// the number of draws (the pool cursor) follow from the rules by hand.
#include "engine/combat/battle_step.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "engine/clock/engine_ports.h"
#include "engine/combat/combat_record.h"
#include "tests/engine/combat/scripted_pool.h"
#include "tests/world/model/world_fixture.h"

namespace {

class RecordingDisplay : public KRVCBattleDisplay {
 public:
  bool shown = true;
  int scenes = 0;
  KRVCSkirmexParticipant participants[2];
  bool isMainWindowShown() const override { return shown; }
  void startBattleScene(const KRVCSkirmexParticipant* p, bool, std::atomic<int>* done) override {
    ++scenes;
    participants[0] = p[0];
    participants[1] = p[1];
    done->store(1);
  }
};

// The map window: every display request is recorded and shown at once.
class RecordingMap : public KRVCWorldHooks {
 public:
  std::vector<KRVCDisplayRequest> requests;
  bool postMapDisplay(KRVCDisplayRequest request, std::intptr_t, std::intptr_t, std::uint32_t) override {
    requests.push_back(request);
    return false;
  }
};

class BattleStepTest : public WorldTest {
 protected:
  enum { Tank = 1, Gun = 2, AreaGun = 3, Unarmed = 4 };
  BattleStepTest() {
    FakeSlot near;
    near.armed = true;
    near.attack.fill(50);
    near.damage = 10;
    near.flags = 0x1B;
    FakeWeapon tank;
    tank.slots[0] = near;
    tables.weapons.push_back(tank);
    FakeSlot far = near;
    far.range = 3;
    far.flags = 0x1A;
    far.count = 2;
    FakeWeapon gun;
    gun.slots[0] = far;
    tables.weapons.push_back(gun);
    FakeWeapon areaGun;
    far.count = 1;
    far.flags = 0x1A | 0x04;
    areaGun.slots[0] = far;
    tables.weapons.push_back(areaGun);
    tables.weapons.push_back(FakeWeapon{});
  }
  void SetUp() override {
    world.reset();
    WorldTest::SetUp();
    installCombatRules(*world);
    world->setHooks(&map);
  }
  int place(int list, int weapon, int col, int row) {
    const int i = placeTroop(list, weapon, col, row);
    troop(list, i).m_ammo[0] = 5;
    return i;
  }
  void script(std::initializer_list<int> values) { scriptPool(world->getRandomPool(), values); }
  int cursor() { return world->getRandomPool().getPosition(0); }
  void fight(int aList, int a, int dList, int d, int aSlot, int dSlot) {
    KRVCCombatRecord record;
    const KRVCTroop& at = troop(aList, a);
    record.setAttackerAt(*world, aList, a, at.m_col, at.m_row);
    record.setDefender(*world, dList, d);
    record.attacker().slot = static_cast<std::int16_t>(aSlot);
    record.defender().slot = static_cast<std::int16_t>(dSlot);
    record.forecast(*world);
    record.storeInto(*world);
    runBattle(*world, display);
  }
  int countHistory(int kind) const {
    int n = 0;
    for (int i = 0; i < world->getHistoryCount(); ++i) n += world->getHistoryEntry(i).kind == kind;
    return n;
  }
  KRVCPoint neighbour(int col, int row, int d) {
    KRVCPoint n;
    world->getNeighbourHex(n, col, row, d);
    return n;
  }
  RecordingDisplay display;
  RecordingMap map;
};

// Adjacent tanks, 5 units of 10 strength, attack 50, 10 damage per hit. Draw order: the attacker's
// hit-chance scale (5: 100 %), its five shots (below 50 hits) each hit followed by its damage draw
// (5..14, at most 10); then the same for the return fire, which at distance 1 still has 5 shots.
TEST_F(BattleStepTest, AdjacentFightWithReturnFireAndExperience) {
  world->setRuleValue(KRVCRuleExperience, 1);
  const int a = place(0, Tank, 4, 4);
  const int d = place(1, Tank, 5, 4);
  script({5, 10, dmg(8), 60, 20, dmg(14), 99, 0, dmg(5),  // attacker: 8 + 10 + 5 = 23
          5, 70, 30, dmg(5), 80, 40, dmg(6), 90});     // defender: 5 + 6 = 11
  fight(0, a, 1, d, 0, 0);
  EXPECT_EQ(cursor(), 17);
  EXPECT_EQ(troop(1, d).m_strength, 27);
  EXPECT_EQ(troop(0, a).m_strength, 39);
  EXPECT_EQ(troop(0, a).m_experience, (2 + 5) * 10);  // two units destroyed
  EXPECT_EQ(troop(1, d).m_experience, (1 + 5) * 10);
  EXPECT_EQ(troop(0, a).m_ammo[0], 4);
  EXPECT_EQ(troop(1, d).m_ammo[0], 4);
  EXPECT_EQ(countHistory(KRVCHistoryBattle), 1);
  EXPECT_EQ(world->getCountry(0).m_alliance, 1);
}

TEST_F(BattleStepTest, CriticalHitSkipsTheBand) {
  world->setRuleValue(KRVCRuleCriticalHit, 1);
  const int a = place(0, Tank, 4, 4);
  const int d = place(1, Tank, 5, 4);
  // Critical rolls (5 % each): the attacker 0, the defender 50. Three critical hits of the full 10:
  // 30, above the band's top of 14 + 15; return fire misses.
  script({0, 50, 5, 10, 60, 20, 99, 0, 5, 99, 99, 99, 99, 99});
  fight(0, a, 1, d, 0, 0);
  EXPECT_EQ(cursor(), 14);
  EXPECT_EQ(troop(1, d).m_strength, 20);
  EXPECT_EQ(troop(0, a).m_strength, 50);
  EXPECT_EQ(world->getCriticalHit(0), 1);
  EXPECT_EQ(world->getCriticalHit(1), 0);
}

// Guns fire at distance 2 with two barrels: ten shots. The defender's return fire follows its
// strength after (3 units) and keeps its two barrels: six shots; the band raises its 5 to 21 - 15.
TEST_F(BattleStepTest, ReturnFireAtADistanceKeepsTheSlotCount) {
  const int a = place(0, Gun, 2, 4);
  const int d = place(1, Gun, 4, 4);
  script({5, 10, dmg(8), 60, 20, dmg(14), 99, 0, dmg(5), 99, 99, 99, 99, 99,  // 23
          5, 10, dmg(5), 99, 99, 99, 99, 99});                     // 5, raised to 6
  fight(0, a, 1, d, 0, 0);
  EXPECT_EQ(cursor(), 22);
  EXPECT_EQ(troop(1, d).m_strength, 27);
  EXPECT_EQ(troop(0, a).m_strength, 44);
}

TEST_F(BattleStepTest, MisfireOntoEmptyGroundHitsNobody) {
  world->setRuleValue(KRVCRuleFriendlyFire, 1);
  world->setRuleValue(KRVCRuleExperience, 1);
  const int a = place(0, Gun, 2, 4);
  const int d = place(1, Gun, 4, 4);
  // Misfire draw 0 of 0..19, direction 0, then the volley lands on empty ground.
  script({0, 0, 5, 10, dmg(8), 60, 20, dmg(14), 99, 0, dmg(5), 99, 99, 99, 99, 99});
  fight(0, a, 1, d, 0, 0);
  EXPECT_EQ(cursor(), 16);
  EXPECT_EQ(troop(1, d).m_strength, 50);
  EXPECT_EQ(troop(1, d).m_ammo[0], 5);  // no return fire
  EXPECT_EQ(troop(0, a).m_strength, 50);
  EXPECT_EQ(troop(0, a).m_experience, 0);
  EXPECT_EQ(troop(0, a).m_ammo[0], 4);
  EXPECT_EQ(world->getHistoryCount(), 0);
  const KRVCCombatRecord after = KRVCCombatRecord::fromWorld(*world);
  EXPECT_EQ(after.defender().list, -1);
  const KRVCPoint landing = neighbour(4, 4, 0);
  EXPECT_EQ(after.defender().col, landing.x);
  EXPECT_EQ(after.defender().row, landing.y);
}

TEST_F(BattleStepTest, MisfireOntoANeighbour) {
  struct Case {
    const char* name;
    int country;
    bool friendlyFireDamage;
    int strengthAfter;
  } const cases[] = {
      {"an ally is spared", 1, false, 50},
      {"an ally is hit under rule 30", 1, true, 27},
      {"an enemy is hit", 2, false, 27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    world->getCountry(0).m_alliance = 0b011;
    world->getCountry(1).m_alliance = 0b011;
    world->setRuleValue(KRVCRuleFriendlyFire, 1);
    world->setRuleValue(KRVCRuleFriendlyFireDamage, c.friendlyFireDamage);
    const int a = place(0, Gun, 2, 4);
    const int d = place(3, Gun, 4, 4);
    const KRVCPoint hex = neighbour(4, 4, 2);
    const int other = place(c.country, Gun, hex.x, hex.y);
    script({0, 2, 5, 10, dmg(8), 60, 20, dmg(14), 99, 0, dmg(5), 99, 99, 99, 99, 99});
    fight(0, a, 3, d, 0, 0);
    EXPECT_EQ(cursor(), 16);
    EXPECT_EQ(troop(c.country, other).m_strength, c.strengthAfter);
    EXPECT_EQ(troop(c.country, other).m_ammo[0], 5);  // no return fire from the troop hit by mistake
    EXPECT_EQ(troop(3, d).m_strength, 50);
    EXPECT_EQ(world->getCountry(0).m_alliance, 0b011);  // a misfire breaks no alliance
  }
}

// The area gun hits its target and every non-allied troop around it with half its damage per hit.
TEST_F(BattleStepTest, AreaEffectSparesAlliesUnlessRule30) {
  for (const bool rule30 : {false, true}) {
    SCOPED_TRACE(rule30);
    SetUp();
    world->getCountry(0).m_alliance = 0b011;
    world->getCountry(1).m_alliance = 0b011;
    world->setRuleValue(KRVCRuleFriendlyFireDamage, rule30);
    world->setRuleValue(KRVCRuleExperience, 1);
    const int a = place(0, AreaGun, 2, 4);
    const int d = place(2, Unarmed, 4, 4);
    const KRVCPoint allyHex = neighbour(4, 4, 2);
    const KRVCPoint enemyHex = neighbour(4, 4, 3);
    const int ally = place(1, Tank, allyHex.x, allyHex.y);
    const int enemy = place(2, Tank, enemyHex.x, enemyHex.y);
    if (rule30)
      script({5, 10, dmg(8), 60, 20, dmg(14), 99, 0, dmg(5),  // the target: 23
              5, 0, 99, 99, 99, 99,            // the ally: one hit of 5
              5, 0, 0, 99, 99, 99});           // the enemy: two hits of 5
    else
      script({5, 10, dmg(8), 60, 20, dmg(14), 99, 0, dmg(5), 5, 0, 0, 99, 99, 99});
    fight(0, a, 2, d, 0, -1);
    EXPECT_EQ(cursor(), rule30 ? 21 : 15);
    EXPECT_EQ(troop(2, d).m_strength, 27);
    EXPECT_EQ(troop(2, enemy).m_strength, 40);
    EXPECT_EQ(troop(2, enemy).m_experience, 1);  // one point for a troop caught by the blast
    EXPECT_EQ(troop(1, ally).m_strength, rule30 ? 45 : 50);
    EXPECT_EQ(countHistory(KRVCHistoryOneSidedBattle), rule30 ? 2 : 1);
  }
}

// A misfire lands between the area gun and its target, next to the gun itself, and with rule 30 the
// blast hits the gun too: that hit's point of experience takes it to the next rank (200), but the
// experience the fight teaches follows the ranks both troops held before it.
TEST_F(BattleStepTest, AnAttackerCaughtByItsOwnBlastLearnsByItsRankBeforeTheFight) {
  world->setRuleValue(KRVCRuleExperience, 1);
  world->setRuleValue(KRVCRuleFriendlyFire, 1);
  world->setRuleValue(KRVCRuleFriendlyFireDamage, 1);
  const int a = place(0, AreaGun, 2, 4);
  const int target = place(3, Unarmed, 4, 4);
  const int hit = place(2, Unarmed, 3, 4);
  troop(0, a).m_experience = 199;  // rank 0, one point short of rank 1
  troop(2, hit).m_experience = 200;  // rank 1
  int towardTheGun = -1;
  for (int dir = 0; dir < 6; ++dir) {
    const KRVCPoint n = neighbour(4, 4, dir);
    if (n.x == 3 && n.y == 4) towardTheGun = dir;
  }
  ASSERT_GE(towardTheGun, 0);
  script({0, towardTheGun,                          // the misfire, onto the troop next to the gun
          5, 10, dmg(10), 20, dmg(10), 99, 99, 99,  // two hits of 10 on it: two units lost
          5, 99, 99, 99, 99, 99,                    // the blast misses the two troops around it,
          5, 99, 99, 99, 99, 99});                  // the gun and the troop aimed at
  fight(0, a, 3, target, 0, -1);
  EXPECT_EQ(cursor(), 22);
  EXPECT_EQ(troop(2, hit).m_strength, 30);
  EXPECT_EQ(countHistory(KRVCHistoryOneSidedBattle), 2);
  // Rank 0 against rank 1: two per unit destroyed, (2 x 2 + 5) x 10.
  EXPECT_EQ(troop(0, a).m_experience, 199 + 90);
  EXPECT_EQ(troop(2, hit).m_experience, 200 + 50);
}

TEST_F(BattleStepTest, ExperienceStopsAt2550) {
  world->setRuleValue(KRVCRuleExperience, 1);
  const int a = place(0, Tank, 4, 4);
  const int d = place(1, Tank, 5, 4);
  troop(1, d).m_experience = 2545;  // rank 5: its attack is 67, its hit chance 67
  script({5, 10, dmg(8), 60, 20, dmg(14), 99, 0, dmg(5), 5, 70, 30, dmg(5), 80, 40, dmg(6), 90});
  fight(0, a, 1, d, 0, 0);
  EXPECT_EQ(cursor(), 17);
  EXPECT_EQ(troop(1, d).m_experience, 2550);
  EXPECT_EQ(troop(0, a).m_experience, ((5 + 1) * 2 + 5) * 10);  // five ranks below: six per unit
}

TEST_F(BattleStepTest, DestroyedDefenderIsRemovedAndAnAttackedAllyEndsTheAlliances) {
  struct Case {
    const char* name;
    int defenderList;
    int allianceAfter;
  } const cases[] = {
      {"an ally", 1, 0b001},
      {"an enemy", 2, 0b011},
      {"an own troop breaks nothing", 0, 0b011},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    world->getCountry(0).m_alliance = 0b011;
    world->getCountry(1).m_alliance = 0b011;
    const int a = place(0, Tank, 4, 4);
    const int d = place(c.defenderList, Tank, 5, 4);
    troop(c.defenderList, d).m_strength = 10;
    script({5, 10, dmg(8), 60, 20, dmg(14), 99, 0, dmg(5)});
    fight(0, a, c.defenderList, d, 0, -1);
    EXPECT_EQ(troop(c.defenderList, d).m_inUse, 0);
    EXPECT_FALSE(world->isHexLayerTaken(5, 4, 2));
    EXPECT_EQ(world->getCountry(0).m_alliance, c.allianceAfter);
    EXPECT_NE(world->getVictoryFlags() & KRVCGame::TroopLost, 0);
  }
}

// A shown fight plays its map effects and the scene, and a stop during the display still leaves
// the fight applied whole.
TEST_F(BattleStepTest, DisplayAndAStopDuringIt) {
  world->setRuleValue(KRVCRuleExperience, 1);
  world->getGameStatus().m_viewerMask = 0xFF;
  world->setLocalCountry(0);
  world->setRunning(true);
  const int a = place(0, Tank, 4, 4);
  const int d = place(1, Tank, 5, 4);
  script({5, 10, dmg(8), 60, 20, dmg(14), 99, 0, dmg(5), 5, 70, 30, dmg(5), 80, 40, dmg(6), 90});
  fight(0, a, 1, d, 0, 0);
  EXPECT_EQ(display.scenes, 1);
  EXPECT_EQ(display.participants[0].unitsBefore, 5);
  EXPECT_EQ(display.participants[0].unitsAfter, 4);
  EXPECT_EQ(display.participants[1].unitsAfter, 3);
  EXPECT_EQ(display.participants[0].hits, 3);
  EXPECT_EQ(display.participants[1].hits, 2);
  const std::vector<KRVCDisplayRequest> expected{KRVCDisplayRequest::DoubleExplosion, KRVCDisplayRequest::DamageNumbers};
  EXPECT_EQ(map.requests, expected);

  // The game stops while the first effect plays.
  SetUp();
  world->getGameStatus().m_viewerMask = 0xFF;
  world->setLocalCountry(0);
  world->setRunning(false);
  const int a2 = place(0, Tank, 4, 4);
  const int d2 = place(1, Tank, 5, 4);
  troop(1, d2).m_strength = 10;
  script({5, 10, dmg(8), 60, 20, dmg(14), 99, 0, dmg(5)});
  EXPECT_THROW(fight(0, a2, 1, d2, 0, -1), KRVCThinkProcActionExp);
  EXPECT_EQ(troop(1, d2).m_inUse, 0);
  EXPECT_FALSE(world->isHexLayerTaken(5, 4, 2));
  EXPECT_EQ(troop(0, a2).m_ammo[0], 4);

  // Minimised: nothing is shown and nothing waits.
  map.requests.clear();
  display.shown = false;
  SetUp();
  world->getGameStatus().m_viewerMask = 0xFF;
  const int a3 = place(0, Tank, 4, 4);
  const int d3 = place(1, Tank, 5, 4);
  script({5, 10, dmg(8), 60, 20, dmg(14), 99, 0, dmg(5)});
  fight(0, a3, 1, d3, 0, -1);
  EXPECT_TRUE(map.requests.empty());
}

}  // namespace
