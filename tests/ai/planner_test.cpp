// The production planner: what a side buys, where, and within which money.
#include "ai/production/production_planner.h"

#include <algorithm>
#include <vector>

#include "tests/ai/ai_fixture.h"
#include "world/model/history_event.h"
#include "world/model/troop_producer.h"

namespace {

class PlannerTest : public AiTest {
 protected:
  void SetUp() override {
    AiTest::SetUp();
    world->setRuleValue(KRVCRuleProductionDistance, 1);
    FakeLand factory;
    factory.category = 17;
    factory.moveCost = 1;
    factory.productionGroups = 1 << KRVCServiceGround;
    factoryLand = addLand(factory);
    world->getCountry(0).targetCountry = 1;
  }
  // A producible ground weapon of the unit class, in side 0's production type.
  int addProducible(int unitClass, int price, int role = 0) {
    FakeWeapon w;
    w.unitClass = unitClass;
    w.role = role;
    w.productionPrice = price;
    w.flags = KRVCWeaponProducible;
    w.packs[0].movePoints = 3;
    w.packs[0].fuel = 100;
    const int index = addWeapon(w);
    world->getCountryProductType(0).setWeapon(index, true);
    return index;
  }
  int producedOf(int weapon) const {
    int n = 0;
    for (const KRVCQueuedCommand& e : orders())
      if (e.side == 0 && e.order.code == KRVCActionProduce && e.order.argument1 == weapon) ++n;
    return n;
  }
  // The tick's flip and the clock's apply, making the troops through the world's own production.
  void applyOrders() {
    class WorldProducer : public KRVCTroopProducer {
     public:
      int produceTroop(int col, int row, int side, int weapon, bool stored, int index) override {
        return getGame()->produceTroop(col, row, side, weapon, stored, index);
      }
    } producer;
    world->getCommandQueue().flipSelector();
    world->getCommandQueue().applyOrders(*world, producer, true);
  }
  // A side of three factories, money for two tanks of a stance-taking class, ready for one pass.
  int setUpTwoTanks(KRVCProductionPlanner& planner) {
    const int tank = addProducible(19, 400);
    for (int k = 0; k < 3; ++k) placeBuilding(factoryLand, 1 + 3 * k, 1 + 3 * k, 0);
    world->getGameStatus().m_clock = 100;
    world->getCountry(0).m_money = 900;
    world->getCountry(0).m_aiLevel = 0;
    planner.collectSites();
    planner.setBudget(900, 900);
    planner.setPriceCeiling(900);
    for (int k = 0; k < 3; ++k) planner.addToList(1, tank);
    return tank;
  }
  int productionStarts() const {
    int n = 0;
    for (int i = 0; i < world->getHistoryCount(); ++i) n += world->getHistoryEntry(i).kind == KRVCHistoryProductionStart;
    return n;
  }
  int factoryLand = 0;
};

TEST_F(PlannerTest, ASideAtItsTroopLimitPlansNothing) {
  addProducible(19, 100);
  placeBuilding(factoryLand, 1, 1, 0);
  world->getCountry(0).m_troopLimit = 1;
  placeTroop(0, 0, 5, 5);
  KRVCProductionPlanner(0).run();
  EXPECT_TRUE(orders().empty());
}

TEST_F(PlannerTest, AtMinuteZeroOnlyTheFillerBuysAndNothingAboveHalfTheMoney) {
  const int cheap = addProducible(19, 300);
  const int dear = addProducible(19, 600);
  for (int k = 0; k < 4; ++k) placeBuilding(factoryLand, 1 + 2 * k, 1, 0);
  world->getCountry(0).m_money = 1000;
  KRVCProductionPlanner planner(0);
  planner.run();
  EXPECT_EQ(producedOf(dear), 0);
  EXPECT_GE(producedOf(cheap), 1);
  EXPECT_GE(world->getCountry(0).m_money, 0);
  EXPECT_LE(planner.getSpent(), 1000);
}

TEST_F(PlannerTest, RatioRulesAnswerTheTargetSidesGroundForces) {
  const int tank = addProducible(19, 100);
  const int infantry = addProducible(37, 50, 6);
  for (int k = 0; k < 6; ++k) placeBuilding(factoryLand, 1 + k, 1 + k % 2 * 2, 0);
  for (int k = 0; k < 3; ++k) placeTroop(1, 0, 9, 3 + k);
  placeBuilding(addCity(), 5, 8, -1);  // a town to take
  world->getGameStatus().m_clock = 100;
  KRVCProductionPlanner planner(0);
  planner.collectSites();
  planner.countBuildings();
  planner.countOwnTroops();
  planner.countTargetTroops();
  planner.setCapacity(6);
  planner.applyRatioRules();
  // Tanks: T(2) + 5 wanted, at most half the capacity; the first is urgent, the others are not.
  int tanks = 0;
  for (int list = 0; list < 4; ++list)
    for (int w : planner.getList(list)) tanks += w == tank;
  EXPECT_EQ(tanks, 3);
  EXPECT_EQ(planner.getList(1).front(), tank);
  // No infantry yet while there are buildings to take: infantry goes to the urgent list 0.
  ASSERT_FALSE(planner.getList(0).empty());
  EXPECT_EQ(planner.getList(0).front(), infantry);
}

TEST_F(PlannerTest, BuysWithinTheMoneyAndPlacesNearTheEnemyFirst) {
  const int tank = addProducible(19, 400);
  placeBuilding(factoryLand, 1, 1, 0);
  placeBuilding(factoryLand, 7, 7, 0);
  placeBuilding(factoryLand, 4, 4, 0);
  world->getGameStatus().m_clock = 100;
  world->getCountry(0).m_money = 900;
  KRVCProductionPlanner planner(0);
  planner.collectSites();
  planner.setBudget(900, 900);
  planner.setPriceCeiling(900);
  for (int k = 0; k < 3; ++k) planner.addToList(1, tank);
  planner.orderPass(1, 100);
  EXPECT_EQ(producedOf(tank), 2);  // the third would pass the money
  // The first goes to the site nearest the target side's headquarters at (9, 9).
  const KRVCQueuedCommand first = orders().front();
  EXPECT_EQ(hex({first.order.targetCol, first.order.targetRow}), "7,7");
  // The money goes when the orders are applied and the troops made.
  EXPECT_EQ(world->getCountry(0).m_money, 900);
  applyOrders();
  EXPECT_EQ(world->getCountry(0).m_money, 100);
}

// The planner only orders: on every machine the troop is made, steered by the computer with the
// stance drawn for it, and logged, when the order is applied.
TEST_F(PlannerTest, ItsTroopsAreMadeWhenTheOrdersApplyWithTheComputersControlAndStance) {
  for (int round = 0; round < 4; ++round) {
    SetUp();
    KRVCProductionPlanner planner(0);
    const int tank = setUpTwoTanks(planner);
    const int troopsBefore = world->countLiveTroops(0);
    planner.orderPass(1, 100);
    ASSERT_EQ(producedOf(tank), 2);
    EXPECT_EQ(world->countLiveTroops(0), troopsBefore) << "a troop made before its order was applied";
    EXPECT_EQ(productionStarts(), 0);
    const std::vector<KRVCQueuedCommand> given = orders();
    applyOrders();
    EXPECT_EQ(world->countLiveTroops(0), troopsBefore + 2);
    EXPECT_EQ(productionStarts(), 2);
    for (const KRVCQueuedCommand& e : given) {
      const KRVCTroop& t = world->getTroop(0, e.troop);
      const KRVCProductionTerms terms = unpackProductionArgument(e.order.argument2);
      ASSERT_EQ(t.m_inUse, 1) << e.troop;
      EXPECT_TRUE(terms.computer);
      EXPECT_FALSE(t.hasFlag(KRVCTroop::ManualControl)) << e.troop;
      EXPECT_EQ(t.m_strategy, terms.stance < 0 ? 0 : terms.stance) << e.troop;
      EXPECT_EQ(t.m_pack, terms.pack) << e.troop;
      EXPECT_EQ(t.m_weapon, tank);
    }
  }
}

// Two machines: the host's planner orders, the batch goes to a client that never ran it. Both apply
// the same batch and must hold the same troop, side and history records.
TEST_F(PlannerTest, HostAndClientApplyingTheSameBatchHoldTheSameRecords) {
  struct Machine {
    std::vector<KRVCRecordBytes<KRVCTroop>> troops;
    KRVCRecordBytes<KRVCCountry> side{};
    std::vector<KRVCRecordBytes<KRVCHistoryEvent>> history;
  };
  const auto snapshot = [this] {
    Machine m;
    for (int i = 0; i < world->getTroopCount(0); ++i) m.troops.push_back(recordToBytes(world->getTroop(0, i)));
    m.side = recordToBytes(world->getCountry(0));
    for (int i = 0; i < world->getHistoryCount(); ++i) m.history.push_back(recordToBytes(world->getHistoryEntry(i)));
    return m;
  };
  for (int round = 0; round < 4; ++round) {
    SetUp();
    KRVCProductionPlanner hostPlanner(0);
    setUpTwoTanks(hostPlanner);
    hostPlanner.orderPass(1, 100);
    const std::vector<KRVCQueuedCommand> batch = orders();
    ASSERT_EQ(batch.size(), 2u);
    applyOrders();
    const Machine host = snapshot();

    SetUp();
    KRVCProductionPlanner unused(0);
    setUpTwoTanks(unused);
    world->getCommandQueue().appendMinuteOrders(batch);
    applyOrders();
    const Machine client = snapshot();
    ASSERT_EQ(host.troops.size(), client.troops.size());
    for (std::size_t i = 0; i < host.troops.size(); ++i) EXPECT_EQ(host.troops[i], client.troops[i]) << "troop " << i;
    EXPECT_EQ(host.side, client.side);
    EXPECT_EQ(host.history, client.history);
  }
}

// Without ports no ships, without the search rule no reconnaissance: neither the rules nor the
// filler choose them.
TEST_F(PlannerTest, ShipsNeedPortsAndScoutsNeedTheSearchRule) {
  struct Case {
    bool port, search;
  } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
  const int shipClasses[] = {40, 44, 46, 48, 50, 52, 53, 54, 55};
  const int scoutClasses[] = {7, 8, 16, 18, 22, 35};
  for (const Case& c : cases) {
    SetUp();
    world->setRuleValue(KRVCRuleSearch, c.search ? 1 : 0);
    std::vector<int> ships;
    std::vector<int> scouts;
    for (int k : shipClasses) ships.push_back(addProducible(k, 100));
    for (int k : scoutClasses) scouts.push_back(addProducible(k, 100));
    for (int k : {0, 1, 13, 19, 37}) addProducible(k, 100, k == 37 ? 6 : 0);
    FakeLand airport;
    airport.category = KRVCLandAirport;
    airport.moveCost = 1;
    placeBuilding(addLand(airport), 2, 2, 0);
    if (c.port) {
      FakeLand port;
      port.category = KRVCLandPort;
      port.moveCost = 1;
      placeBuilding(addLand(port), 3, 3, 0);
    }
    for (int k = 0; k < 8; ++k) placeTroop(1, 0, 9, k);  // a target side with ground troops
    world->getGameStatus().m_clock = 100;
    bool anyShip = false;
    bool anyScout = false;
    // Several draws, so that a share given to ships or scouts would show.
    for (int round = 0; round < 5; ++round) {
      KRVCProductionPlanner planner(0);
      planner.collectSites();
      planner.countBuildings();
      planner.countOwnTroops();
      planner.countTargetTroops();
      planner.setCapacity(40);
      planner.fillRandomly();
      planner.applyRatioRules();
      for (int list = 0; list < 4; ++list) {
        for (int w : planner.getList(list)) {
          anyShip = anyShip || std::find(ships.begin(), ships.end(), w) != ships.end();
          anyScout = anyScout || std::find(scouts.begin(), scouts.end(), w) != scouts.end();
        }
      }
    }
    EXPECT_EQ(anyShip, c.port) << c.port << c.search;
    if (!c.search) {
      EXPECT_FALSE(anyScout);
    }
  }
}

}  // namespace
