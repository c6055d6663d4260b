// The think pass: which troops a minute decides, whose troops it leaves alone, the target side and
// the abort.
#include <atomic>
#include <set>

#include "tests/ai/ai_fixture.h"

namespace {

constexpr int kMarker = 99;  // a task kind no rule keeps: a decided troop loses it

class ThinkPassTest : public AiTest {
 protected:
  // Troops that can neither move nor fight, so that every decision fails and clears the task.
  void placeIdleTroops(int side, int count) {
    tables.weapons[0].packs[0].movePoints = 0;
    for (int i = 0; i < count; ++i) {
      const int index = world->allocateTroop(side);
      KRVCTroop& t = troop(side, index);
      t.m_weapon = 0;
      t.m_col = static_cast<std::uint8_t>(i % 10);
      t.m_row = static_cast<std::uint8_t>(i / 10 % 10);
      t.m_strength = static_cast<std::uint8_t>(t.getFullStrength());
      t.aiTask.kind = kMarker;
    }
  }
  std::set<int> decided(int side) {
    std::set<int> out;
    for (int i = 0; i < world->getTroopCount(side); ++i)
      if (troop(side, i).aiTask.kind != kMarker) out.insert(i);
    return out;
  }
};

TEST(ThinkWindow, StartsByClockAndSide) {
  struct Case {
    int clock, side, start;
  };
  // (m - 1) mod 10 is taken unsigned, so minute 0 counts as 5.
  const Case cases[] = {{0, 0, 50}, {0, 3, 80}, {0, 7, 20}, {1, 0, 0}, {1, 2, 20}, {10, 1, 0}, {7, 4, 0}, {25, 3, 70}};
  for (const Case& c : cases) EXPECT_EQ(KRVCThinkProc::windowStart(c.clock, c.side), c.start) << c.clock << " " << c.side;
}

TEST_F(ThinkPassTest, DecidesTenTroopsOfEveryHundredFromTheWindowStart) {
  placeIdleTroops(1, 250);
  world->getGameStatus().m_clock = 3;  // start = (2 + 1) * 10 = 30
  KRVCThinkProc proc(1, nullptr);
  EXPECT_EQ(proc.think(), 0);
  std::set<int> expected;
  for (int base : {30, 130, 230})
    for (int k = 0; k < 10; ++k) expected.insert(base + k);
  EXPECT_EQ(decided(1), expected);
}

TEST_F(ThinkPassTest, LeavesAHumanPlayersOwnTroopsAlone) {
  placeIdleTroops(0, 60);
  world->getCountry(0).m_control = KRVCCountry::Human;
  world->getGameStatus().m_clock = 1;  // start 0
  troop(0, 1).setManualControl();
  troop(0, 2).m_command.code = KRVCActionMove;
  troop(0, 2).m_command.flags = KRVCTroopCommand::Player;
  troop(0, 3).m_command.code = KRVCActionMove;  // the computer's own order
  KRVCThinkProc proc(0, nullptr);
  proc.think();
  const std::set<int> d = decided(0);
  EXPECT_FALSE(d.count(1));
  EXPECT_FALSE(d.count(2));
  EXPECT_TRUE(d.count(3));
  EXPECT_EQ(d.size(), 8u);
}

TEST_F(ThinkPassTest, AbortEndsThePassAfterTheCurrentTroop) {
  placeIdleTroops(0, 20);
  world->getGameStatus().m_clock = 1;
  std::atomic<bool> abort{true};
  KRVCThinkProc proc(0, &abort);
  EXPECT_EQ(proc.think(), KRVCThinkProc::kAbortResult);
  EXPECT_EQ(decided(0), std::set<int>{0});
}

TEST_F(ThinkPassTest, ChoosesTheTargetSide) {
  world->getGameStatus().m_clock = 7;  // not a multiple of 5: a valid target is kept
  // Two enemies: the draw picks one of them.
  KRVCThinkProc(0, nullptr).chooseTargetCountry();
  const int first = world->getCountry(0).targetCountry;
  EXPECT_TRUE(first == 1 || first == 2) << first;
  // One enemy left: it becomes the target at once.
  world->getCountry(2).m_playState = KRVCCountry::Destroyed;
  world->getCountry(0).targetCountry = 2;
  KRVCThinkProc(0, nullptr).chooseTargetCountry();
  EXPECT_EQ(world->getCountry(0).targetCountry, 1);
  // Everyone else allied: no target.
  allyCountries(0, 1);
  KRVCThinkProc(0, nullptr).chooseTargetCountry();
  EXPECT_EQ(world->getCountry(0).targetCountry, KRVCThinkProc::kNoTarget);
}

TEST_F(ThinkPassTest, SeesEnemyInfantryNextToTheHeadquarters) {
  const int infantry = addInfantry();
  world->updateViewerMasks();
  placeTroop(1, infantry, 1, 0);
  KRVCThinkProc proc(0, nullptr);
  proc.checkHqThreat();
  EXPECT_TRUE(proc.isEnemyNearHq());
  EXPECT_TRUE(proc.isEnemyInfantryAtHq());
}

}  // namespace
