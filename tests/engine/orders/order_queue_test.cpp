#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/world/files/map_world_fixture.h"
#include "framework/base/file.h"
#include "world/model/troop_producer.h"
#include "world/model/troop_ref.h"

namespace {

// Makes the troop in the asked slot, as the economy would, and counts its calls.
class SlotProducer : public KRVCTroopProducer {
 public:
  int produceTroop(int col, int row, int side, int weapon, bool stored, int index) override {
    ++calls;
    lastStored = stored;
    KRVCGame& world = *getGame();
    while (world.getTroopCount(side) <= index) world.allocateTroop(side);
    KRVCTroop& t = world.getTroop(side, index);
    t.m_inUse = 1;
    t.m_weapon = static_cast<std::uint16_t>(weapon);
    t.m_col = static_cast<std::uint8_t>(col);
    t.m_row = static_cast<std::uint8_t>(row);
    return index;
  }
  int calls = 0;
  bool lastStored = false;
};

// Makes the troop through the world's own production, as the game does.
class WorldProducer : public KRVCTroopProducer {
 public:
  int produceTroop(int col, int row, int side, int weapon, bool stored, int index) override {
    return getGame()->produceTroop(col, row, side, weapon, stored, index);
  }
};

class OrderQueueTest : public MapWorldTest {
 protected:
  void SetUp() override {
    KRVCMapBuilder map = threeSides();
    map.troop(0, Tank, 3, 3);
    map.troop(0, Tank, 4, 3);
    map.troop(1, Tank, 5, 3);
    ASSERT_TRUE(load(map));
  }
  KRVCCommandQueue& queue() { return world->getCommandQueue(); }
  void order(int side, int troop, int code, bool computer, int col = 5, int row = 2) {
    world->issueTroopCommand(side, troop, col, row, code, 0, 0, 0, computer, nullptr);
  }
  // The tick's flip, then the clock's apply.
  void nextMinute(bool network = false) {
    queue().flipSelector();
    queue().applyOrders(*world, producer, network);
  }
  int codeOf(int side, int troop) { return world->getTroop(side, troop).m_command.code; }
  // The queue as a resumed game reads it from its saved file.
  void saveAndLoad() {
    TempDir dir;
    const std::string path = dir.file("queue.bin");
    {
      qkCReplacingFile out(path.c_str());
      queue().save(out);
      out.commit();
    }
    KRVCCommandQueue saved;
    qkCFile in(path.c_str(), qkCFile::ReadExisting);
    saved.load(in);
    queue().replaceWith(saved);
  }
  int failedProductions() const {
    int n = 0;
    for (int i = 0; i < world->getHistoryCount(); ++i) {
      const KRVCHistoryEvent e = world->getHistoryEntry(i);
      n += e.kind == KRVCHistoryProductionStart && e.valueA != 0;
    }
    return n;
  }
  bool namesATroop(int side, int troop) {
    int list = -1, index = 0;
    return world->getTroop(side, troop).getCommandTargetTroop(list, index) != 0;
  }

  SlotProducer producer;
};

TEST_F(OrderQueueTest, OrderBlocksTakeWayPointsAndDestinationByKind) {
  auto route = [](int n) {
    std::vector<KRVCPoint> points;
    for (int i = 0; i < n; ++i) points.emplace_back(i, 2 * i);
    return points;
  };
  const auto one = route(1), nine = route(9), twelve = route(12);
  std::vector<KRVCPoint> fire = {{0, 0}, {1, 1}, {2, 2}, {4, 4}, {3, 3}, {5, 5}, {4, 4}};
  struct Case {
    const char* what;
    int code, argument2;
    bool computer;
    const std::vector<KRVCPoint>* points;
    std::vector<KRVCPoint> expected;  // the nine stored points, + 1 each
  } cases[] = {
      {"one-step route", 2, 0, false, &one, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {5, 5}}},
      {"nine-step route", 2, 0, false, &nine, {{1, 1}, {2, 3}, {3, 5}, {4, 7}, {5, 9}, {6, 11}, {7, 13}, {8, 15}, {5, 5}}},
      {"computer, twelve points", 2, 0, true, &twelve, {{1, 1}, {2, 3}, {3, 5}, {4, 7}, {5, 9}, {6, 11}, {7, 13}, {8, 15}, {5, 5}}},
      {"fire clears the last matching point", 6, 0, true, &fire, {{1, 1}, {2, 2}, {3, 3}, {5, 5}, {4, 4}, {6, 6}, {0, 0}, {0, 0}, {0, 0}}},
      {"change arms in place", 13, 0, true, nullptr, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {5, 5}}},
      {"change arms at a partner", 13, 1, true, nullptr, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
  };
  for (const Case& c : cases) {
    queue().clear();
    world->issueTroopCommand(0, 0, 4, 4, c.code, KRVCTroopCommand::FastMove, 7, c.argument2, c.computer, c.points);
    const KRVCQueuedCommand e = queue().getEntry(KRVCCommandQueue::MinuteListA, 0);
    for (int i = 0; i < KRVCTroopCommand::kPointCount; ++i) EXPECT_EQ(e.order.points[i], c.expected[i]) << c.what << " point " << i;
    const int expectedFlags = KRVCTroopCommand::FastMove | (c.computer ? KRVCTroopCommand::Intercept : KRVCTroopCommand::Player);
    EXPECT_EQ(e.order.flags, expectedFlags) << c.what;
    EXPECT_EQ(queue().getCount(KRVCCommandQueue::PlayerList), c.computer ? 0 : 1) << c.what;
    EXPECT_EQ(e.order.argument1, 7);
  }
}

TEST_F(OrderQueueTest, SinglePlayerMatchingLetsTheNewestPlayerOrderWin) {
  // Two player orders in one minute: only the second reaches the troop; list 0 is empty after.
  order(0, 0, 2, false);
  order(0, 0, 1, false);
  nextMinute();
  EXPECT_EQ(codeOf(0, 0), 1);
  EXPECT_EQ(queue().getCount(KRVCCommandQueue::PlayerList), 0);

  // A computer order before a player order for the same troop is dropped.
  order(0, 1, 5, true);
  order(0, 1, 2, false);
  nextMinute();
  EXPECT_EQ(codeOf(0, 1), 2);

  // A player order that missed its minute list is re-queued and applied a minute later.
  KRVCTroopCommand late;
  late.code = 4;
  late.flags = KRVCTroopCommand::Player;
  queue().appendPlayerOrder(1, 0, late);
  nextMinute();
  EXPECT_EQ(codeOf(1, 0), 0);
  nextMinute();
  EXPECT_EQ(codeOf(1, 0), 4);
  EXPECT_EQ(queue().getCount(KRVCCommandQueue::PlayerList), 0);

  // An order for a troop that died before its minute changes nothing.
  order(0, 0, 2, true);
  world->getTroop(0, 0).m_inUse = 0;
  nextMinute();
  EXPECT_EQ(codeOf(0, 0), 1);
}

TEST_F(OrderQueueTest, NetworkGamesApplyTheWholeListWithThePlayerAheadOfTheComputer) {
  order(0, 0, 2, false);
  order(0, 0, 5, true);
  order(0, 1, 2, false);
  order(0, 1, 1, false);
  nextMinute(true);
  EXPECT_EQ(codeOf(0, 0), 2);
  EXPECT_EQ(codeOf(0, 1), 1);
  EXPECT_EQ(queue().totalCount(), 0);
}

TEST_F(OrderQueueTest, AnOrderCodeBeyondTheOrderTableReachesNoTroop) {
  // Saved queues and peers bring codes of 16 bits; the order names and switches know 0..31, and the
  // troop settings 32.
  for (bool network : {false, true}) {
    order(0, 0, 33, false);
    order(0, 1, 0xFFFF, true);
    nextMinute(network);
    EXPECT_EQ(codeOf(0, 0), 0) << network;
    EXPECT_EQ(codeOf(0, 1), 0) << network;
  }
  order(0, 0, 31, false);
  nextMinute();
  EXPECT_EQ(codeOf(0, 0), 31);
}

TEST_F(OrderQueueTest, ProductionOrdersPlaceTheirTroopOnlyWhenTheSlotIsFreeAndTheInputSound) {
  world->issueTroopCommand(0, 7, 2, 2, 25, 0, Tank, 1, false, nullptr);
  nextMinute();
  EXPECT_EQ(producer.calls, 1);
  EXPECT_TRUE(producer.lastStored);
  EXPECT_EQ(world->getTroop(0, 7).m_command.code, 25);

  // A record holding the troop of a later production, which began with its own order: a late copy
  // of an order naming the record makes nothing there, and says so.
  world->getTroop(0, 0).m_actionState = 25;
  world->getTroop(0, 0).m_command.code = KRVCActionProduce;
  world->issueTroopCommand(0, 0, 2, 2, 24, 0, Tank, 0, false, nullptr);
  nextMinute();
  EXPECT_EQ(producer.calls, 1);
  EXPECT_EQ(world->getTroop(0, 0).m_actionState, 25);
  EXPECT_EQ(failedProductions(), 1);
  // A game saved by an older version, which made the troop when it was ordered: the troop waits for
  // its order, which finds it and is ordered again, not made twice.
  world->getTroop(0, 0).m_command = KRVCTroopCommand{};
  world->issueTroopCommand(0, 0, 2, 2, 24, 0, Tank, 0, false, nullptr);
  saveAndLoad();
  nextMinute();
  EXPECT_EQ(producer.calls, 1);
  EXPECT_EQ(world->getTroop(0, 0).m_actionState, 24);
  EXPECT_EQ(failedProductions(), 1);
  // A record taken by a troop on the map meanwhile is left alone.
  world->getTroop(0, 0).m_actionState = 0;
  world->getTroop(0, 0).m_command = KRVCTroopCommand{};
  world->issueTroopCommand(0, 0, 2, 2, 24, 0, Tank, 0, true, nullptr);
  nextMinute();
  EXPECT_EQ(producer.calls, 1);
  EXPECT_EQ(world->getTroop(0, 0).m_actionState, 0);
  EXPECT_EQ(world->getTroop(0, 0).m_command.code, 0);

  // A slot beyond the list, a weapon out of the table or a hex off the map makes nothing.
  for (auto [troop, weapon, col] : {std::tuple{5000, 0, 2}, std::tuple{9, 99, 2}, std::tuple{9, 0, 40}}) {
    world->issueTroopCommand(0, troop, col, 2, 24, 0, weapon, 0, true, nullptr);
    nextMinute();
  }
  EXPECT_EQ(producer.calls, 1);
}

TEST_F(OrderQueueTest, TheSavedFormKeepsListsAndSelectorWithTheProductionOrdersStillWaiting) {
  world->issueTroopCommand(0, 0, 2, 2, 24, 0, Tank, 0, true, nullptr);
  world->issueTroopCommand(0, 9, 2, 2, 24, 0, Tank, 0, true, nullptr);
  order(1, 0, 2, false);
  queue().setSelector(1);  // the lists in their other roles, as a loaded game may have them
  for (int i = 0; i < 150; ++i) order(0, 1, 1, true);

  TempDir dir;
  const std::string path = dir.file("queue.bin");
  {
    qkCReplacingFile out(path.c_str());
    queue().save(out);
    out.commit();
  }
  KRVCCommandQueue loaded;
  qkCFile in(path.c_str(), qkCFile::ReadExisting);
  loaded.load(in);
  EXPECT_EQ(loaded.getSelector(), 1);
  const int counts[] = {1, 3, 150, 0}, capacities[] = {100, 100, 200, 0};
  for (int l = 0; l < KRVCCommandQueue::kLists; ++l) {
    EXPECT_EQ(loaded.getCount(l), counts[l]) << l;
    EXPECT_EQ(loaded.getCapacity(l), capacities[l]) << l;
  }
  EXPECT_EQ(loaded.getEntry(KRVCCommandQueue::MinuteListA, 1).troop, 9);
  EXPECT_EQ(loaded.getEntry(KRVCCommandQueue::MinuteListA, 2).side, 1);
}

// A save between two minutes may be written after the tick has already swapped the lists for the
// next minute (it does so as soon as the computer players let the minute go, while the save waits
// for their pass). The resumed game's tick swaps them again: it must apply the orders given before
// the save in its first minute, and those given after the swap in the minute after, as the game that
// went straight on does.
TEST_F(OrderQueueTest, ASaveWrittenAfterTheTicksSwapResumesWithTheOrdersInTheirMinutes) {
  for (const bool swappedBeforeTheSave : {false, true}) {
    SCOPED_TRACE(swappedBeforeTheSave);
    SetUp();
    ASSERT_EQ(queue().totalCount(), 0);
    order(1, 0, KRVCActionMove, true);  // the computer players' order of the saved minute
    TempDir dir;
    const std::string path = dir.file("queue.bin");
    auto save = [&] {
      qkCReplacingFile out(path.c_str());
      queue().save(out);
      out.commit();
    };
    if (swappedBeforeTheSave) {
      queue().flipSelector();
      order(0, 1, KRVCActionMove, true);  // given after the swap: for the minute after
      save();
    } else {
      save();
      queue().flipSelector();
      order(0, 1, KRVCActionMove, true);
    }
    // The game that went straight on.
    queue().applyOrders(*world, producer, false);
    const int straightFirst[] = {codeOf(1, 0), codeOf(0, 1)};
    nextMinute();
    const int straightSecond = codeOf(0, 1);
    // The resumed game, from the same troops.
    world->getTroop(1, 0).clearCommand();
    world->getTroop(0, 1).clearCommand();
    qkCFile in(path.c_str(), qkCFile::ReadExisting);
    queue().load(in);
    queue().flipSelector();  // the resumed game's first tick
    if (!swappedBeforeTheSave) order(0, 1, KRVCActionMove, true);  // given after that swap, as before
    queue().applyOrders(*world, producer, false);
    EXPECT_EQ(codeOf(1, 0), straightFirst[0]);
    EXPECT_EQ(codeOf(0, 1), straightFirst[1]);
    nextMinute();
    EXPECT_EQ(codeOf(0, 1), straightSecond);
    EXPECT_EQ(straightFirst[0], KRVCActionMove);
    EXPECT_EQ(straightFirst[1], 0);
    EXPECT_EQ(straightSecond, KRVCActionMove);
  }
}

// Orders wait in the queue a minute or more. When the troop an order is for, or the troop it aims
// at, is lost meanwhile and a new troop takes its record, the order must not act on the newcomer.
TEST_F(OrderQueueTest, QueuedOrdersOfALostTroopLeaveTheNewTroopInItsRecordAlone) {
  for (const bool network : {false, true}) {
    SCOPED_TRACE(network ? "network game" : "single player");
    SetUp();
    queue().clear();
    world->issueTroopCommand(0, 0, 5, 3, KRVCActionAttack, 0, packTroopRef(1, 0), 0, false, nullptr);
    order(0, 1, KRVCActionMove, false);
    order(0, 1, KRVCActionWait, true);
    world->destroyTroop(0, 1);
    world->destroyTroop(1, 0);
    ASSERT_EQ(world->produceTroop(2, 2, 0, Tank, false, -1), 1);
    ASSERT_EQ(world->produceTroop(6, 3, 1, Tank, false, -1), 0);
    // Two minutes: a single player's order that missed its minute is queued again for the next.
    nextMinute(network);
    nextMinute(network);
    EXPECT_EQ(codeOf(0, 1), KRVCActionNone) << "the lost troop's order went to the new troop";
    EXPECT_EQ(codeOf(0, 0), KRVCActionAttack) << "the attacker's order was lost";
    EXPECT_FALSE(namesATroop(0, 0)) << "the attack went to the new troop";
  }
}

// The production window's order for a record that a lost troop has freed: the player's copy of the
// order is matched when the order makes its troop, as for a record never used, and nothing is left
// in the player's list to come round again every minute.
TEST_F(OrderQueueTest, APlayersProductionIntoAFreedRecordLeavesNoCopyBehind) {
  WorldProducer making;
  for (const int firstOrders : {0, 1}) {
    SCOPED_TRACE(firstOrders ? "after another order" : "alone in its minute");
    SetUp();
    queue().clear();
    world->destroyTroop(0, 1);
    ASSERT_EQ(world->getTroopCount(0), 2);
    if (firstOrders) order(0, 0, KRVCActionWait, false);
    world->issueTroopCommand(0, 1, 2, 2, KRVCActionProduce, KRVCTroopCommand::Intercept, Tank, 0, false, nullptr);
    queue().flipSelector();
    queue().applyOrders(*world, making, false);
    ASSERT_EQ(world->getTroop(0, 1).m_inUse, 1);
    EXPECT_EQ(codeOf(0, 1), KRVCActionProduce);
    EXPECT_EQ(queue().getCount(KRVCCommandQueue::PlayerList), 0);
    EXPECT_EQ(queue().totalCount(), 0);
  }
}

// The orders after a production in its minute were given before the troop existed: on every
// machine alike, none of them aims at the record's new troop, whether the minute makes it or a
// network game saved by an older version (which made the troop when it was ordered) holds it.
TEST_F(OrderQueueTest, OrdersAfterAProductionInTheirMinuteAimAtNoneOfItsRecordOnEveryMachine) {
  for (const bool madeAhead : {true, false}) {
    SCOPED_TRACE(madeAhead ? "made ahead" : "made by the minute");
    SetUp();
    queue().clear();
    WorldProducer making;
    world->destroyTroop(1, 0);
    if (madeAhead) {
      ASSERT_EQ(world->produceTroop(6, 3, 1, Tank, false, -1), 0);
    }
    world->issueTroopCommand(1, 0, 6, 3, KRVCActionProduce, 0, Tank, 0, true, nullptr);
    world->issueTroopCommand(0, 0, 5, 3, KRVCActionAttack, 0, packTroopRef(1, 0), 0, false, nullptr);
    if (madeAhead) saveAndLoad();
    queue().flipSelector();
    queue().applyOrders(*world, making, true);
    ASSERT_EQ(world->getTroop(1, 0).m_inUse, 1);
    EXPECT_EQ(codeOf(1, 0), KRVCActionProduce);
    EXPECT_EQ(codeOf(0, 0), KRVCActionAttack);
    EXPECT_FALSE(namesATroop(0, 0)) << "the attack went to the new troop";
  }
}

// A player's own settings of a troop travel as orders and reach the record when their minute is
// applied, on every machine alike; they are no order of the troop, whose order stands.
TEST_F(OrderQueueTest, TroopSettingsReachTheRecordOnlyWhenTheirMinuteIsApplied) {
  struct Case {
    const char* what;
    bool manualBefore;
    KRVCTroopCommand setting;
    bool manualAfter;
    int stanceAfter;
  } cases[] = {
      {"by hand", false, makeTroopControlOrder(KRVCControlManual, -1), true, 3},
      {"to the computer with a stance", true, makeTroopControlOrder(KRVCControlAutomatic, 2), false, 2},
      {"the stance alone", false, makeTroopControlOrder(KRVCControlKept, 5), false, 5},
      {"the stance alone, by hand", true, makeTroopControlOrder(KRVCControlKept, 6), true, 6},
  };
  for (const bool network : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (network ? " (network)" : ""));
      SetUp();
      KRVCTroop& t = world->getTroop(0, 1);
      if (c.manualBefore) t.setManualControl();
      else t.clearManualControl();
      t.m_strategy = 3;
      order(0, 1, KRVCActionMove, false);
      nextMinute(network);
      world->issueTroopCommand(0, 1, c.setting);
      EXPECT_EQ(t.hasFlag(KRVCTroop::ManualControl), c.manualBefore) << "changed before its minute";
      EXPECT_EQ(t.m_strategy, 3) << "changed before its minute";
      EXPECT_EQ(queue().getCount(KRVCCommandQueue::PlayerList), 0);
      nextMinute(network);
      EXPECT_EQ(t.hasFlag(KRVCTroop::ManualControl), c.manualAfter);
      EXPECT_EQ(t.m_strategy, c.stanceAfter);
      EXPECT_EQ(codeOf(0, 1), KRVCActionMove);
      EXPECT_EQ(queue().totalCount(), 0);
    }
  }
  // From a peer: a stance past the table, a control kind no window gives, a troop in no record.
  SetUp();
  KRVCTroop& t = world->getTroop(0, 0);
  t.m_strategy = 1;
  t.setManualControl();
  KRVCTroopCommand odd = makeTroopControlOrder(7, -1);
  odd.argument2 = 99;
  world->issueTroopCommand(0, 0, odd);
  world->issueTroopCommand(0, 700, makeTroopControlOrder(KRVCControlAutomatic, 2));
  nextMinute(true);
  EXPECT_EQ(t.m_strategy, 1);
  EXPECT_TRUE(t.hasFlag(KRVCTroop::ManualControl));
}

TEST_F(OrderQueueTest, ATroopGivenToTheComputerDropsThePlayersWaitWhenTheSettingApplies) {
  struct Case {
    int code;
    bool player, dropped;
  } cases[] = {{KRVCActionWait, true, true}, {KRVCActionIntercept, true, true}, {KRVCActionMove, true, false}, {KRVCActionWait, false, false}};
  for (const Case& c : cases) {
    SetUp();
    order(0, 0, c.code, !c.player);
    nextMinute(true);
    world->getTroop(0, 0).setManualControl();
    world->issueTroopCommand(0, 0, makeTroopControlOrder(KRVCControlAutomatic, -1));
    nextMinute(true);
    EXPECT_FALSE(world->getTroop(0, 0).hasFlag(KRVCTroop::ManualControl));
    EXPECT_EQ(codeOf(0, 0), c.dropped ? KRVCActionNone : c.code) << c.code << " " << c.player;
  }
}

TEST_F(OrderQueueTest, ARenameCarriesTheWholeNameAndAPeersBytesAreCutSafely) {
  struct Case {
    std::string given, expected;
  } cases[] = {
      {"新名前", "新名前"},
      {std::string(32, 'A'), std::string(32, 'A')},
      // A peer's block full of bytes: at most the record's 34, never half a character.
      {std::string(64, 'B'), std::string(34, 'B')},
      {std::string(33, 'C') + "\x82\xa0", std::string(33, 'C')},
  };
  for (const Case& c : cases) {
    SetUp();
    KRVCTroopCommand rename = makeRenameOrder(c.given);
    if (c.given.size() > static_cast<std::size_t>(kOrderNameBytes)) {
      for (int i = 0; i < KRVCTroopCommand::kPointCount - 1; ++i) rename.points[i] = KRVCPoint(0x42424242, 0x42424242);
    }
    world->issueTroopCommand(0, 1, rename);
    nextMinute(true);
    const KRVCTroop& t = world->getTroop(0, 1);
    EXPECT_EQ(std::string(t.m_name, strnlen(t.m_name, sizeof t.m_name)), c.expected);
    EXPECT_EQ(t.m_name[sizeof t.m_name - 1], 0);
    EXPECT_NE(codeOf(0, 1), KRVCActionRename);
  }
}

TEST_F(OrderQueueTest, ProductionOrdersCarryWhoSteersTheNewTroop) {
  struct Case {
    const char* what;
    std::int32_t argument2;
    bool manual;
    int stance, pack;
  } cases[] = {
      {"an older saved order", 1, true, 0, 1},
      {"the player's", packProductionArgument({2, false, -1}), true, 0, 2},
      {"the computer's, attacking", packProductionArgument({1, true, 1}), false, 1, 1},
      {"the computer's, own stance", packProductionArgument({0, true, -1}), false, 0, 0},
      // From a peer: a pack past the four and a stance past the table leave the troop its own.
      {"a peer's pack and stance", packOrderArgument(40, 90), false, 0, 0},
  };
  for (const bool network : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (network ? " (network)" : ""));
      SetUp();
      const int slot = queue().findUnclaimedTroopSlot(*world, 0);
      world->issueTroopCommand(0, slot, 2, 2, KRVCActionProduce, 0, Tank, c.argument2, true, nullptr);
      nextMinute(network);
      const KRVCTroop& t = world->getTroop(0, slot);
      ASSERT_EQ(t.m_inUse, 1);
      EXPECT_EQ(t.hasFlag(KRVCTroop::ManualControl), c.manual);
      EXPECT_EQ(t.m_strategy, c.stance);
      EXPECT_EQ(t.m_pack, c.pack);
    }
  }
}

TEST_F(OrderQueueTest, ProductionRecordsAreClaimedByEveryQueuedProductionOrder) {
  EXPECT_EQ(queue().findUnclaimedTroopSlot(*world, 0), 2);
  world->issueTroopCommand(0, 2, 6, 3, KRVCActionProduce, 0, Tank, 0, true, nullptr);  // a computer's
  EXPECT_EQ(queue().findUnclaimedTroopSlot(*world, 0), 3);
  world->issueTroopCommand(0, 3, 6, 4, KRVCActionProduce, 0, Tank, 0, false, nullptr);  // a player's
  EXPECT_EQ(queue().findUnclaimedTroopSlot(*world, 0), 4);
  world->getTroop(0, 0).m_inUse = 0;
  EXPECT_EQ(queue().findUnclaimedTroopSlot(*world, 0), 0);
  EXPECT_EQ(queue().findUnclaimedTroopSlot(*world, 8), -1);
}

TEST_F(OrderQueueTest, TwoProductionsOfOneMinuteForOneHexLayerMakeOneTroop) {
  WorldProducer making;
  world->getCountry(1).m_money = 1000000;
  const int first = queue().findUnclaimedTroopSlot(*world, 1);
  world->issueTroopCommand(1, first, 6, 3, KRVCActionProduce, 0, Tank, 0, true, nullptr);
  const int second = queue().findUnclaimedTroopSlot(*world, 1);
  ASSERT_NE(first, second);
  world->issueTroopCommand(1, second, 6, 3, KRVCActionProduce, 0, Tank, 0, true, nullptr);
  queue().flipSelector();
  queue().applyOrders(*world, making, true);
  EXPECT_EQ(world->getTroop(1, first).m_inUse, 1);
  EXPECT_TRUE(world->findLiveTroop(1, second) == nullptr);
}

}  // namespace
