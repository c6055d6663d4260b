/*
 * Takes a small map with three sides through the life of a game: start, hourly statistics,
 * alliances, the fall of sides, selection and reset. Each test loads a map and starts it, changes
 * the world directly or through its calls, and reads the outcome from the world's state or from
 * hooks that record what the world sends out. Sides are numbered from 0 and have one bit each in a
 * mask, so 0b101 means sides 0 and 2. A building's owner is the side number plus one, and 0 is
 * neutral; mixing the two numberings is the easiest mistake to make here.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/world/files/map_world_fixture.h"
#include "world/rules/detection_map.h"

namespace {

// Takes the place of the program around the world: it keeps what it is told, in order of arrival,
// and acts on none of it. No thread runs, so the tests see only what their own calls cause.
class RecordingHooks : public KRVCWorldHooks {
 public:
  struct Notice {
    KRVCMainNotice notice;
    std::intptr_t wParam, lParam;
  };
  std::vector<Notice> notices;
  std::vector<std::pair<int, KRVCAllianceMessage>> sent;
  int threadStarts = 0, threadStops = 0;
  void postMainNotice(KRVCMainNotice n, std::intptr_t w, std::intptr_t l) override { notices.push_back({n, w, l}); }
  void sendToAll(int message, const KRVCAllianceMessage& body) override { sent.push_back({message, body}); }
  void startGameThread() override { ++threadStarts; }
  int getLocalParticipantCountry() const override { return participantCountry; }
  // The world asks for this side when a network game starts. It stays -1, no side, unless a test
  // sets it before startGame.
  int participantCountry = -1;
  void stopGameThread() override { ++threadStops; }
  // Side and index are packed into one number, so side 0's troop 2 is recorded as 2 and side 1's
  // would be 1002. A selected hex is recorded with -1 in that place, which no troop can give.
  void showSelectedTroop(int list, int index, int col, int row) override { shown.push_back({list * 1000 + index, col, row}); }
  void showSelectedHex(int col, int row) override { shown.push_back({-1, col, row}); }
  struct Shown {
    int troop, col, row;
    // Lets whole vectors of selections be compared in one expectation.
    bool operator==(const Shown&) const = default;
  };
  std::vector<Shown> shown;
  // A fixed view of 4 by 2 hexes makes the centring predictable: for a capital at (1, 1) the
  // origin is 1 - 4/2 = -1 and 1 - 2/2 = 0. Changing the size changes the origin expected in the
  // starting test.
  bool getViewArea(int& col, int& row, int& w, int& h) const override {
    col = row = 0;
    w = 4;
    h = 2;
    return true;
  }
};

class LifecycleTest : public MapWorldTest {
 protected:
  // The hooks are set before a map is loaded, so the notices of the start are recorded as well.
  void SetUp() override { world->setHooks(&hooks); }
  // For tests that change nothing between loading and starting. A test that alters the
  // participants in between calls load and startGame itself.
  void start(KRVCMapBuilder& map) {
    ASSERT_TRUE(load(map)) << world->getLastFileError();
    world->startGame(false);
  }
  std::uint8_t mask(int n) { return world->getCountry(n).m_alliance; }
  RecordingHooks hooks;
};

TEST_F(LifecycleTest, StartingANewGameAppliesTheFinalParticipants) {
  KRVCMapBuilder map = threeSides();
  const int redGuest = map.troop(1, Tank, 2, 1, KRVCTroop::Stored);    // RED in BLUE's city: allies
  const int greenGuest = map.troop(2, Tank, 2, 1, KRVCTroop::Stored);  // GREEN there: no friend
  const int greenInRed = map.troop(2, Tank, 6, 2, KRVCTroop::Stored);
  ASSERT_TRUE(load(map));
  // Set between loading and starting, because startGame is what settles the map for the sides that
  // really take part.
  world->getCountry(1).m_control = KRVCCountry::NotTakingPart;  // the condition settings drop RED
  world->startGame(false);

  // The capital of a side that is out becomes an ordinary large city, and it turns neutral along
  // with the side's other buildings.
  EXPECT_EQ(world->findBuildingAt(6, 1)->m_land, LargeCity);
  EXPECT_EQ(world->findBuildingAt(6, 1)->m_owner, 0);
  EXPECT_EQ(world->findBuildingAt(6, 2)->m_owner, 0);
  EXPECT_EQ(world->getTroop(2, greenInRed).m_inUse, 0);  // stationed under a neutral owner
  EXPECT_EQ(world->getTroop(2, greenGuest).m_inUse, 0);
  // RED left the game: none of its troops stays, not even as a guest of a friend.
  EXPECT_EQ(world->getTroop(1, redGuest).m_inUse, 0);
  EXPECT_EQ(world->findBuildingAt(2, 1)->countStationed(), 0);
  EXPECT_EQ(world->getLocalCountry(), 0);
  // The bits of BLUE and its ally RED. RED's bit is there although RED has dropped out.
  EXPECT_EQ(world->getGameStatus().m_viewerMask, 0b011);
  EXPECT_EQ(world->getHqPosition(0), KRVCPoint(1, 1));
  EXPECT_EQ(world->getViewOrigin(), KRVCPoint(-1, 0));  // centred on BLUE's capital
  EXPECT_TRUE(world->isRunning());
  EXPECT_EQ(hooks.threadStarts, 1);
}

TEST_F(LifecycleTest, EachMachineOfANetworkGameTakesItsOwnParticipantsSideFromTheStart) {
  KRVCMapBuilder map = threeSides();
  ASSERT_TRUE(load(map));
  // This machine's participant plays GREEN; BLUE is a person too, on another machine.
  hooks.participantCountry = 2;
  // Both this and the participant's side must be set before startGame, which picks the local side.
  // A single-player start on this map takes BLUE, side 0, instead.
  world->setNetworkSession(true);
  world->startGame(false);
  EXPECT_EQ(world->getLocalCountry(), 2);
  EXPECT_EQ(world->getGameStatus().m_viewerBit, 1 << 2);
  world->setNetworkSession(false);
}

TEST_F(LifecycleTest, ResettingStopsTheGameAndEmptiesItTwiceOver) {
  KRVCMapBuilder map = threeSides();
  map.troop(0, Tank, 3, 3);
  start(map);
  world->setCommandPaused(true);
  // Asking for a distance fills the headquarters cache, as the next line confirms. Without that,
  // finding it empty after the reset would prove nothing.
  ASSERT_GE(world->getHqDistance(0, 2, 3, 3), 0);
  ASSERT_FALSE(world->getHqCache(0).m_distances[2].empty());
  world->resetGame();
  // The second call finds no running game and must not stop the thread again, so threadStops stays
  // at 1.
  world->resetGame();
  EXPECT_FALSE(world->isCommandPaused());
  for (int c = 0; c < KRVCGame::kCountries; ++c)
    for (const auto& distances : world->getHqCache(c).m_distances) EXPECT_TRUE(distances.empty()) << c;
  EXPECT_EQ(hooks.threadStops, 1);
  EXPECT_FALSE(world->isRunning());
  EXPECT_TRUE(world->getBuildings().empty());
  EXPECT_EQ(world->getTroopCount(0), 0);
  EXPECT_EQ(world->getRedrawMask(), nullptr);
}

TEST_F(LifecycleTest, HourlyStatisticsFollowBuildingsIncomeAndTroops) {
  KRVCMapBuilder map = threeSides();
  map.troop(0, Tank, 3, 3);
  map.troop(0, Ship, 7, 5);
  start(map);
  world->recordHourStats();
  // A reference into the hour's record, not a copy: the calls below change that same record, and
  // the expectations after them read it again.
  const auto& blue = world->getHourStats(0).m_country[0];
  EXPECT_EQ(blue.buildings, 2);
  // BLUE's capital and city together. The transfer below adds 20 for one more City, 70 to 90, and
  // the income loss takes the same 20 off again.
  EXPECT_EQ(blue.income, 70);
  EXPECT_EQ(world->getHourStats(0).m_country[3].buildings, 0);  // not taking part
  world->recordBuildingTransfer(1, City, 0, true, -1);           // taken from a neutral owner
  EXPECT_EQ(blue.buildings, 3);
  EXPECT_EQ(blue.income, 90);
  world->recordIncomeLoss(0, City);
  EXPECT_EQ(blue.income, 70);
  // The troop figures have a call of their own, apart from the building and income figures that
  // the transfers keep up to date.
  world->recordTroopStats();
  EXPECT_EQ(blue.troops, 2);
  // The two troops come to 100 and 700, 800 in all.
  EXPECT_EQ(blue.troopValue, 10 * 10 + 70 * 10);
  // The victory check asks only whether any troop is present.
  EXPECT_EQ(world->countActiveTroops(0), 2);
  // The second argument is a limit: two troops are present, but the count stops at 1.
  EXPECT_EQ(world->countActiveTroops(0, 1), 1);
}

// The end-of-game cases: who falls, who wins and why the game ends.
TEST_F(LifecycleTest, VictoryAndDefeatScenarios) {
  // prepare changes the map before it is loaded, and act works on the running game. The arrays
  // hold one entry for each of BLUE, RED and GREEN.
  struct Case {
    const char* name;
    std::function<void(KRVCMapBuilder&)> prepare;
    std::function<void(KRVCGame&)> act;
    // In the cases below 0 means play goes on, 1 that the human is out while others still fight, 2
    // that the last enemies are gone, and 3 that the victory buildings decided it.
    int gameOver;
    std::array<int, 3> playState;
    // 1 marks a winner. A side beaten through the victory buildings gets 2, while one wiped out in
    // the other cases stays at 0.
    std::array<int, 3> result;
  };
  const Case cases[] = {
      {"the last two alive are allied",
       [](KRVCMapBuilder& m) { m.troop(0, Tank, 3, 3); m.troop(1, Tank, 4, 3); m.troop(2, Tank, 5, 3); },
       [](KRVCGame& w) { w.destroyTroop(2, 0); w.setHexTroop(5, 3, 2, 0, 0); w.raiseVictoryFlags(KRVCGame::TroopLost); },
       2, {1, 1, 2}, {1, 1, 0}},
      {"enemies wiped out together leave nobody",
       [](KRVCMapBuilder& m) { m.side(0, "BLUE", 2, 0); m.side(1, "RED", 2, 0); m.troop(0, Tank, 3, 3); m.troop(1, Tank, 4, 3); },
       [](KRVCGame& w) {
         // GREEN is out beforehand, so the only two sides left are enemies, and each loses its
         // last troop before the check runs. Neither is alive to win, hence three results of 0.
         w.getCountry(2).m_playState = KRVCCountry::Destroyed;
         w.destroyTroop(0, 0);
         w.destroyTroop(1, 0);
       },
       2, {2, 2, 2}, {0, 0, 0}},
      {"the human's capital falls while computers fight on",
       [](KRVCMapBuilder& m) { m.troop(1, Tank, 4, 3); m.troop(2, Tank, 5, 3); },
       [](KRVCGame& w) {
         // RED and BLUE are split, so RED and GREEN remain as enemies. If BLUE were still RED's
         // ally, its fall would not be that of a side standing alone.
         w.getCountry(1).m_alliance = 0b010;
         w.getCountry(0).m_alliance = 0b001;
         w.findBuildingAt(1, 1)->m_destroyed = 1;
         w.raiseVictoryFlags(KRVCGame::HeadquartersFell);
       },
       1, {2, 1, 1}, {0, 0, 0}},
      {"troops all in placement up to the count survive",
       [](KRVCMapBuilder& m) { m.troop(2, Tank, 5, 3); },
       [](KRVCGame& w) { w.getTroop(2, 0).m_actionState = 24; w.raiseVictoryFlags(KRVCGame::TroopLost); },
       0, {1, 1, 1}, {0, 0, 0}},
      {"a free slot below the count wipes a side out",
       [](KRVCMapBuilder& m) { m.troop(2, Tank, 5, 3); m.troop(2, Tank, 5, 2); },
       [](KRVCGame& w) {
         // Troop 0 goes and leaves a free slot, while troop 1 is still in state 24: GREEN is out.
         // In the case before, GREEN's one troop is in state 24 with no free slot, and GREEN
         // survives.
         w.getTroop(2, 1).m_actionState = 24;
         w.destroyTroop(2, 0);
       },
       2, {1, 1, 2}, {1, 1, 0}},
      {"allies hold every victory building",
       [](KRVCMapBuilder& m) { m.label(0, "v", 2, 1, true).label(1, "w", 6, 2, true); m.troop(2, Tank, 5, 3); },
       [](KRVCGame& w) { w.raiseVictoryFlags(KRVCGame::LabelBuildingChanged); },
       3, {1, 1, 2}, {1, 1, 2}},
      {"a neutral victory building decides nothing",
       [](KRVCMapBuilder& m) { m.label(0, "v", 2, 1, true).label(1, "w", 5, 4, true); },
       [](KRVCGame& w) { w.raiseVictoryFlags(KRVCGame::LabelBuildingChanged); },
       0, {1, 1, 1}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    // All cases share one world, so the game of the case before has to be ended first.
    world->resetGame();
    KRVCMapBuilder map = threeSides();
    c.prepare(map);
    start(map);
    // Flags left from the start are dropped, so that the check answers only to what act does.
    world->clearVictoryFlags();
    c.act(*world);
    world->checkVictory(false);
    EXPECT_EQ(world->getGameStatus().m_gameOver, c.gameOver) << c.name;
    for (int n = 0; n < 3; ++n) {
      EXPECT_EQ(world->getCountry(n).m_playState, c.playState[n]) << c.name << " side " << n;
      EXPECT_EQ(world->getCountry(n).m_result, c.result[n]) << c.name << " side " << n;
    }
  }
}

TEST_F(LifecycleTest, AFallenCountrysBuildingsGoToTheConquerorOrToNobodyUnderRule25) {
  for (int rule : {0, 1}) {
    world->resetGame();
    KRVCMapBuilder map = threeSides();
    map.rule(KRVCRuleCapitalTakenOwner, rule);
    map.troop(2, Tank, 2, 4, KRVCTroop::Stored);
    start(map);
    // Names the conqueror, BLUE, and the fallen side, GREEN. It has to be set before the transfer,
    // which looks there for the heir.
    world->setCapturePair(0, 2);
    world->transferFallenHeadquarters(2);
    world->destroyCountry(2);
    // An owner value, not a side: 1 is BLUE, side 0, when the rule is 0, and 0 is neutral when the
    // rule is 1.
    const int heir = rule == 0 ? 1 : 0;
    EXPECT_EQ(world->findBuildingAt(1, 4)->m_owner, heir) << rule;
    EXPECT_EQ(world->findBuildingAt(1, 4)->m_land, LargeCity) << rule;
    EXPECT_EQ(world->findBuildingAt(2, 4)->m_owner, heir) << rule;
    EXPECT_EQ(world->getCountry(2).m_playState, KRVCCountry::Destroyed) << rule;
    EXPECT_EQ(world->getTroopCount(2), 0) << rule;
  }
}

TEST_F(LifecycleTest, TheHeirOfAFallenCountrySeesAroundItsNewBuildingsAtOnce) {
  // Set before the map is loaded. With a sight of 2, whoever holds GREEN's city at (2, 4) sees the
  // hex beside it at (3, 4).
  tables.lands[City].sight = {2, 2, 2, 2, 2};
  KRVCMapBuilder map = threeSides();
  map.rule(KRVCRuleSearch, 1);
  start(map);
  world->updateVisibility();
  // A reference to the world's own map, so the last expectation sees what the transfer changed.
  const KRVCDetectionMap& sight = world->getDetectionMap();
  // Beside GREEN's city, beyond the reach of RED's own buildings.
  ASSERT_FALSE(sight.testMask(1 << 1, 3, 4, 0));
  // updateVisibility is not called again after this. The new sight has to come from the handing
  // over itself.
  world->setCapturePair(1, 2);
  world->transferFallenHeadquarters(2);
  world->destroyCountry(2);
  // Owner 2 is RED, side 1, and not GREEN, whose side number is 2.
  ASSERT_EQ(world->findBuildingAt(2, 4)->m_owner, 2);
  EXPECT_TRUE(sight.testMask(1 << 1, 3, 4, 0));
}

TEST_F(LifecycleTest, ConcludingFindsAnAllianceThatLeavesAnEnemy) {
  KRVCMapBuilder map = threeSides();
  start(map);
  // BLUE (0) and RED (1) allied against GREEN (2); GREEN proposes to BLUE, a computer here.
  world->getCountry(0).m_control = KRVCCountry::Computer;
  world->requestAlliance(KRVCGame::Conclude, 2, 0);
  // Joining GREEN while keeping RED would give 0b111 and leave nobody to fight. BLUE therefore
  // drops RED, which ends up alone with 0b010.
  EXPECT_EQ(mask(0), 0b101);
  EXPECT_EQ(mask(2), 0b101);
  EXPECT_EQ(mask(1), 0b010);
  EXPECT_EQ(world->getPendingNegotiations(), 0);
  ASSERT_FALSE(hooks.sent.empty());
  EXPECT_EQ(hooks.sent.back().first, 27);

  // Dissolving: the proposer stands alone, the others keep their alliances.
  world->getCountry(1).m_alliance = 0b011;
  world->getCountry(0).m_alliance = 0b011;
  world->getCountry(2).m_alliance = 0b100;
  world->getCountry(3).m_control = KRVCCountry::Computer;
  world->getCountry(3).m_playState = KRVCCountry::InPlay;
  world->getCountry(3).m_alliance = 0b1010;
  world->getCountry(1).m_alliance = 0b1011;
  // RED proposes and loses all its allies, not only BLUE. Its bit is taken from each partner:
  // 0b0011 becomes 0b0001 for BLUE, and 0b1010 becomes 0b1000 for side 3.
  world->requestAlliance(KRVCGame::Dissolve, 1, 0);
  EXPECT_EQ(mask(1), 0b0010);
  EXPECT_EQ(mask(0), 0b0001);
  EXPECT_EQ(mask(3), 0b1000);
}

TEST_F(LifecycleTest, NegotiationsAreOneAtATimeAndPeersAreChecked) {
  KRVCMapBuilder map = threeSides();
  start(map);  // BLUE (0) is local and human
  world->requestAlliance(KRVCGame::Conclude, 2, 0);  // a question to the human player
  ASSERT_EQ(hooks.notices.size(), 1u);
  EXPECT_EQ(hooks.notices[0].notice, KRVCMainNotice::AllianceRequest);
  // The bits of proposer and target, 0 and 2, stay set until the question is answered. While they
  // are set, neither side can enter another negotiation.
  EXPECT_EQ(world->getPendingNegotiations(), 0b101);

  world->requestAlliance(KRVCGame::Conclude, 2, 1);  // GREEN already negotiating: dropped
  world->requestAlliance(KRVCGame::Conclude, 1, 0);  // BLUE busy: RED told, nobody else
  EXPECT_EQ(hooks.sent.back().first, 24);
  EXPECT_EQ(world->getPendingNegotiations(), 0b101);

  // Peers: sides out of range, answers from a player who is not the target, and answers the target
  // was never asked (another proposer, another kind), are ignored.
  const std::uint8_t blueBefore = mask(0), redBefore = mask(1);
  // The last argument is the side whose player answers. Here GREEN, the proposer, tries to accept
  // for BLUE.
  world->answerAllianceRequest(KRVCGame::Conclude, 2, 0, true, 2);
  world->answerAllianceRequest(KRVCGame::Conclude, 2, 9, true);
  world->answerAllianceRequest(KRVCGame::Conclude, 1, 0, true, 0);
  world->answerAllianceRequest(KRVCGame::Dissolve, 2, 0, true, 0);
  world->requestAlliance(KRVCGame::Conclude, -1, 0);
  world->applyAllianceResult(KRVCGame::Conclude, 2, 200, true);
  // After all six calls the one real question is still open, and no alliance has changed.
  EXPECT_EQ(world->getPendingNegotiations(), 0b101);
  EXPECT_EQ(mask(2), 0b100);
  EXPECT_EQ(mask(1), redBefore);
  EXPECT_EQ(mask(0), blueBefore);

  // The same kind, proposer and target as the open question, answered by the target, so this one
  // counts. A refusal also frees both sides and stamps the proposer's negotiation time with the
  // current clock.
  world->answerAllianceRequest(KRVCGame::Conclude, 2, 0, false, 0);  // the target's player says no
  EXPECT_EQ(world->getPendingNegotiations(), 0);
  EXPECT_EQ(mask(2), 0b100);
  EXPECT_EQ(world->getGameStatus().m_allianceTimes[2], world->getGameStatus().m_clock);
}

TEST_F(LifecycleTest, AllianceChangesRetargetOrdersAndEvictFormerAllies) {
  KRVCMapBuilder map = threeSides();
  map.rule(KRVCRuleStacking, 1);
  const int attacker = map.troop(0, Tank, 3, 3);
  const int redGuest = map.troop(1, Tank, 2, 1, KRVCTroop::Stored);
  start(map);
  KRVCTroopCommand attack;
  attack.code = 5;
  attack.flags = KRVCTroopCommand::Player;
  // The low 16 bits give the side and the high 16 bits the troop, so a plain 2 means GREEN's troop
  // 0.
  attack.argument1 = 2;  // at a GREEN troop
  world->getTroop(0, attacker).m_command = attack;

  world->getCountry(2).m_control = KRVCCountry::Computer;
  // Without another enemy, BLUE would have to leave RED to join GREEN, and RED's guest would no
  // longer be an ally's troop before the dissolving below.
  world->getCountry(3).m_control = KRVCCountry::Computer;  // a fourth side keeps an enemy around
  world->getCountry(3).m_playState = KRVCCountry::InPlay;
  world->requestAlliance(KRVCGame::Conclude, 0, 2);
  ASSERT_EQ(world->getCommandQueue().getCount(KRVCCommandQueue::PlayerList), 1);
  // The order to wait is put in the player's queue and aims at the troop's own hex, (3, 3), so the
  // tank stays where it is and does not go on against its new ally.
  const KRVCTroopCommand* wait = world->getCommandQueue().findPlayerCommand(0, attacker);
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(wait->code, 1);
  EXPECT_EQ(wait->targetCol, 3);
  EXPECT_EQ(wait->targetRow, 3);

  // BLUE leaves every alliance: RED's troop stationed in BLUE's city goes.
  world->requestAlliance(KRVCGame::Dissolve, 0, 1);
  EXPECT_EQ(world->getTroop(1, redGuest).m_inUse, 0);
  // An empty slot in the building: removing the troop alone would leave the city naming a freed
  // record.
  EXPECT_EQ(world->findBuildingAt(2, 1)->m_slotList[0], 0);
  EXPECT_EQ(hooks.notices.back().notice, KRVCMainNotice::AllianceResult);
  EXPECT_EQ(hooks.notices.back().lParam, 1 * 65536 + 0);
}

TEST_F(LifecycleTest, AllianceChangeTurnsOrdersAgainstAnyTroopOrBuildingOfTheNewAllyToWait) {
  KRVCMapBuilder map = threeSides();
  struct Case {
    int code;
    int argument1;
    bool waits;
  };
  // The high 16 bits of the argument are an index. The low 16 bits are a side for a troop target,
  // or 8 for a building, as in 8 | 4 << 16 for building 4.
  const Case cases[] = {
      {5, 2 | 3 << 16, true},  // attack GREEN's troop 3
      {6, 2 | 1 << 16, true},  // fire at GREEN's troop 1
      {6, 8 | 4 << 16, true},  // fire at building 4, GREEN's capital
      {6, 8 | 3 << 16, false}, // fire at building 3, RED's city
      {5, 1 | 2 << 16, false}, // attack RED's troop 2
  };
  int troops[5];
  for (int i = 0; i < 5; ++i) troops[i] = map.troop(0, Tank, i, 2);
  start(map);
  for (int i = 0; i < 5; ++i) {
    KRVCTroopCommand order;
    order.code = static_cast<std::uint16_t>(cases[i].code);
    order.flags = KRVCTroopCommand::Player;
    order.argument1 = cases[i].argument1;
    // No GREEN or RED troops are placed in this test, so what decides is the side named in the
    // order, not a troop found on the map.
    world->getTroop(0, troops[i]).m_command = order;
  }
  world->getCountry(2).m_control = KRVCCountry::Computer;
  world->getCountry(3).m_control = KRVCCountry::Computer;  // a fourth side keeps an enemy around
  world->getCountry(3).m_playState = KRVCCountry::InPlay;
  world->requestAlliance(KRVCGame::Conclude, 0, 2);
  for (int i = 0; i < 5; ++i) {
    const KRVCTroopCommand* pending = world->getCommandQueue().findPlayerCommand(0, troops[i]);
    // Orders against RED must not turn into waiting. Either nothing is queued for those troops, or
    // something other than code 1.
    EXPECT_EQ(pending != nullptr && pending->code == 1, cases[i].waits) << i;
  }
}

TEST_F(LifecycleTest, ASideWhoseCapitalWasDestroyedLeavesItsBuildingsNeutral) {
  KRVCMapBuilder map = threeSides();
  start(map);
  // Destroyed, not captured: the capital is still GREEN's own when the check finds it fallen.
  world->findBuildingAt(1, 4)->m_destroyed = 1;
  world->raiseVictoryFlags(KRVCGame::HeadquartersFell);
  world->checkVictory(false);
  EXPECT_EQ(world->getCountry(2).m_playState, KRVCCountry::Destroyed);
  EXPECT_EQ(world->findBuildingAt(1, 4)->m_owner, 0);
  EXPECT_EQ(world->findBuildingAt(2, 4)->m_owner, 0);
  EXPECT_EQ(world->countBuildings(2), 0);
}

TEST_F(LifecycleTest, NextTroopAndNextBuildingCycleThroughTheLocalSidesOwn) {
  KRVCMapBuilder map = threeSides();
  map.troop(0, Tank, 3, 3);
  map.troop(0, Tank, 4, 3);
  map.troop(0, Tank, 5, 3);
  // RED's troop is there to be passed over, since only the local side's own may be chosen.
  map.troop(1, Tank, 3, 2);
  start(map);
  world->getTroop(0, 1).m_actionState = 24;  // in production: not on the map yet
  using S = RecordingHooks::Shown;
  for (int k = 0; k < 3; ++k) world->selectNextTroop();
  // Troop 1 is skipped because of its state, and after the last troop the choice wraps round to
  // the first: 0, 2, 0.
  EXPECT_EQ(hooks.shown, (std::vector<S>{{0, 3, 3}, {2, 5, 3}, {0, 3, 3}}));
  hooks.shown.clear();
  for (int k = 0; k < 3; ++k) world->selectNextBuilding();
  // Buildings go round in the same way, from the capital at (1, 1) to the city at (2, 1) and back.
  EXPECT_EQ(hooks.shown, (std::vector<S>{{-1, 1, 1}, {-1, 2, 1}, {-1, 1, 1}}));

  // The only eligible troop is chosen again each time; with no local side nothing is chosen.
  hooks.shown.clear();
  world->getTroop(0, 2).m_actionState = 24;
  world->selectNextTroop();
  world->selectNextTroop();
  EXPECT_EQ(hooks.shown, (std::vector<S>{{0, 3, 3}, {0, 3, 3}}));
  hooks.shown.clear();
  // With -1 both calls must return without showing a troop or a hex.
  world->setLocalCountry(-1);
  world->selectNextTroop();
  world->selectNextBuilding();
  EXPECT_TRUE(hooks.shown.empty());
}

}  // namespace
