/*
 * Checks how a country earns, produces and spends: income and building counts, the layers a hex
 * may produce on, the creation of troops and the money alarm. The fixture adds an airport and a
 * capital terrain to the base world; the tests place buildings and troops, set rule values and
 * read the results back from the country, building and troop records. Behaviour that hangs on
 * several conditions runs from tables of cases, and the production layer table calls SetUp again
 * for an empty world per row. Layer results are bit masks, with 1 for the air layer and 4 for the
 * ground layer.
 */
#include <iterator>
#include <vector>

#include "tests/world/rules/rules_fixture.h"
#include "world/model/action_codes.h"
#include "world/model/troop_ref.h"

namespace {

// Counts the alert calls, so that a test can tell one alarm per fall below the limit from one
// alarm per payment.
class AlarmHooks : public KRVCWorldHooks {
 public:
  int alarms = 0;
  void playAlertSound() override { ++alarms; }
};

class EconomyTest : public RulesTest {
 protected:
  void SetUp() override {
    // The base call comes first because it rebuilds the world and its countries; the terrains are
    // then appended and their indices kept for placeBuilding.
    RulesTest::SetUp();
    FakeLand airport;
    airport.category = KRVCLandAirport;
    airport.productionGroups = (1 << KRVCServiceAircraft) | (1 << KRVCServiceGround);
    airport.income = 30;
    airportLand = addLand(airport);
    FakeLand capital;
    capital.category = KRVCLandCapital;
    capital.income = 100;
    capitalLand = addLand(capital);
  }
  int airportLand = 0;
  int capitalLand = 0;
};

TEST_F(EconomyTest, IncomeCountsIntactBuildingsAndTheCountCountsAll) {
  placeBuilding(airportLand, 1, 1, 0);
  const int damaged = placeBuilding(airportLand, 2, 2, 0);
  const int destroyed = placeBuilding(capitalLand, 3, 3, 0);
  placeBuilding(airportLand, 4, 4, 1);
  // placeBuilding returns a 1-based number, so the record itself sits at number - 1.
  world->getBuildings()[damaged - 1].m_durability = 1;
  world->getBuildings()[destroyed - 1].m_destroyed = 1;
  // 60 is 30 from each of country 0's two airports, so the one at durability 1 still pays in full.
  // The destroyed capital's 100 is left out of the income, yet that capital is the third building
  // of the count below. Country 1's airport enters neither result.
  EXPECT_EQ(world->getIncome(0), 60);
  EXPECT_EQ(world->countBuildings(0), 3);
  EXPECT_EQ(world->getTroopValue(0), 0);
  placeTroop(0, 0, 5, 5);
  EXPECT_EQ(world->getTroopValue(0), tables.weapons[0].price * 10);
  EXPECT_EQ(world->getTroopValue(8), 0);
}

TEST_F(EconomyTest, ProductionLayersFollowTheRules) {
  struct Case {
    const char* name;
    int col;                 // the airport stands on (col, 0); headquarters at (0, 0)
    bool distanceFree;       // rule 13
    bool storing;            // rule 6
    bool stacking;           // rule 17
    bool groundTroop;        // a troop on the airport's ground layer
    bool onSupplyLine;
    // Layer mask: 1 | 4 is air and ground. With stacking, a troop on the ground layer takes away
    // just the 4; without it, the same troop brings the mask to 0.
    int expected;
  } const cases[] = {
      {"eight hexes from the headquarters produces", 8, false, false, true, false, true, 1 | 4},
      {"nine hexes from the headquarters produces nothing", 9, false, false, true, false, true, 0},
      {"without the distance rule any hex produces", 9, true, false, true, false, true, 1 | 4},
      {"with stacking a ground troop leaves the air free", 3, false, false, true, true, true, 1},
      {"without stacking the same troop blocks every layer", 3, false, false, false, true, true, 0},
      {"storing ignores the troops outside", 3, false, true, false, true, true, 1 | 4},
      {"a building cut from supply produces nothing", 3, false, false, true, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh world per row; otherwise the buildings and troops of earlier rows would still stand
    // on the hexes near the headquarters.
    SetUp();
    world->setHqPosition(0, {0, 0});
    world->setRuleValue(KRVCRuleProductionDistance, c.distanceFree);
    world->setRuleValue(KRVCRuleStoring, c.storing);
    world->setRuleValue(KRVCRuleStacking, c.stacking);
    world->setRuleValue(KRVCRuleSupplyLines, 1);
    const int b = placeBuilding(airportLand, c.col, 0, 0);
    // placeBuilding marks a building as supplied, so the cut-off case has to clear that flag. The
    // supply rule is on in every row, which is why the flag decides the result.
    if (!c.onSupplyLine) world->getBuildings()[b - 1].m_flags = 0;
    if (c.groundTroop) placeTroop(0, 0, c.col, 0, 2);
    EXPECT_EQ(world->getProductionLayers(c.col, 0, 0), c.expected);
  }
}

TEST_F(EconomyTest, NextToTheCapitalTheGroundLayerOpens) {
  world->setHqPosition(0, {0, 0});
  world->setRuleValue(KRVCRuleStacking, 1);
  placeBuilding(capitalLand, 2, 2, 0);
  world->setRuleValue(KRVCRuleProductionNextToCapital, 1);
  // (3, 2) holds no building of its own: the ground layer opens there through the capital on (2,
  // 2) alone, and the air layer stays closed.
  EXPECT_EQ(world->getProductionLayers(3, 2, 0), 4);
  EXPECT_EQ(world->getProductionLayers(4, 2, 0), 0);  // not a neighbour
  EXPECT_EQ(world->getProductionLayers(3, 2, 1), 0);  // not its capital
  placeTroop(0, 0, 3, 2, 2);
  EXPECT_EQ(world->getProductionLayers(3, 2, 0), 0);
  world->setRuleValue(KRVCRuleProductionNextToCapital, 0);
  // (1, 2) also touches the capital and holds no troop, so the 0 comes from the rule being off and
  // not from the troop left on (3, 2).
  EXPECT_EQ(world->getProductionLayers(1, 2, 0), 0);
}

TEST_F(EconomyTest, AnythingProducibleNeedsTypeFlagsLayerAndPassableTerrain) {
  tables.weapons[0].flags = KRVCWeaponProducible;
  world->getCountryProductType(0).setWeapon(0, true);
  // The third argument is the owner as country + 1: 1 is country 0, the one whose product type was
  // given weapon 0, and 0 is nobody.
  EXPECT_TRUE(world->canProduceAnyAt(1, 1, 1, 4));
  EXPECT_FALSE(world->canProduceAnyAt(1, 1, 1, 1));   // a ground weapon, an air layer
  EXPECT_FALSE(world->canProduceAnyAt(1, 1, 2, 4));   // not in country 1's type
  EXPECT_FALSE(world->canProduceAnyAt(1, 1, 0, 4));   // no owner
  tables.weapons[0].included = false;
  EXPECT_FALSE(world->canProduceAnyAt(1, 1, 1, 4));
  // Put back before the terrain is changed, so that the last refusal can come from the move cost
  // alone.
  tables.weapons[0].included = true;
  tables.lands[0].moveCost = 0;
  EXPECT_FALSE(world->canProduceAnyAt(1, 1, 1, 4));
}

TEST_F(EconomyTest, ProducingATroop) {
  tables.weapons[0].productionPrice = 300;
  tables.weapons[0].unitsPerTroop = 5;
  tables.weapons[0].productionTime = 50;
  KRVCCountry& country = world->getCountry(0);
  country.m_money = 1000;
  // The final -1 lets the world choose the record; a number there asks for that very record.
  const int index = world->produceTroop(2, 3, 0, 0, false, -1);
  ASSERT_EQ(index, 0);
  const KRVCTroop& t = troop(0, index);
  EXPECT_EQ(t.m_inUse, 1);
  EXPECT_EQ(t.m_actionState, 24);
  EXPECT_EQ(t.m_countdown, 50);
  // Strength is ten per unit: 5 units give 50. That it equals the countdown above is a coincidence
  // of the chosen production time.
  EXPECT_EQ(t.m_strength, 50);
  EXPECT_STREQ(t.m_name, "w");
  EXPECT_EQ(country.m_money, 700);
  EXPECT_EQ(country.m_productionSpending, 300);
  EXPECT_EQ(country.m_moneySpent, 300u);
  EXPECT_EQ(country.m_unitsProduced, 5);
  KRVCTroopRef ref;
  ASSERT_TRUE(world->getHexProducingTroop(2, 3, 2, ref));
  EXPECT_EQ(ref.list, 0);

  // Rule 37 at minute 0: ready after one minute. A freed record below the count is reused.
  world->setRuleValue(KRVCRuleInitialProduction, 1);
  troop(0, 0).m_inUse = 0;
  EXPECT_EQ(world->produceTroop(2, 4, 0, 0, false, -1), 0);
  EXPECT_EQ(troop(0, 0).m_countdown, 1);
}

// A troop produced into a freed record is named by no order that named the troop lost there, in any
// of the forms orders name a troop; an order naming another troop keeps it.
TEST_F(EconomyTest, ATroopProducedIntoAFreedRecordIsNotTheTargetOfTheLostTroopsOrders) {
  placeTroop(0, 0, 1, 1);
  const int lost = placeTroop(0, 0, 2, 1);
  const int other = placeTroop(0, 0, 3, 1);
  const std::int32_t lostRef = packTroopRef(0, lost), otherRef = packTroopRef(0, other);
  // The rows cover different encodings of a reference: a packed one, a packed one plus 1 so that 0
  // can mean none, list + 1 beside a plain index, and list and index in separate arguments.
  struct Case {
    const char* name;
    int holderList;
    int code;
    std::int32_t argument1, argument2;
  };
  const Case cases[] = {
      {"attack", 1, KRVCActionAttack, lostRef, 0},
      {"intercept standby target", 1, KRVCActionIntercept, 0 + 1, lost},
      {"escort's engagement target", 1, KRVCActionEscort, packTroopRef(1, 0), lostRef + 1},
      {"escorted troop", 0, KRVCActionEscort, lostRef, 0},
      {"supplier", 0, KRVCActionSupply, lostRef, 0},
      {"merge partner", 0, KRVCActionMerge, lostRef, 5 << 16},
      {"carrier to board", 0, KRVCActionBoard, 0, lost},
      {"carrier to change arms aboard", 0, KRVCActionChangeArms, 1, lostRef + 1},
      {"another troop", 1, KRVCActionAttack, otherRef, 0},
  };
  std::vector<int> holders;
  for (const Case& c : cases) {
    // The column grows with the number of holders, so each stands on a hex of its own. Their
    // indices are kept because the holders are spread over two lists.
    const int h = placeTroop(c.holderList, 0, 5 + static_cast<int>(holders.size()), 6);
    KRVCTroopCommand& order = troop(c.holderList, h).m_command;
    order.code = static_cast<std::uint16_t>(c.code);
    order.argument1 = c.argument1;
    order.argument2 = c.argument2;
    holders.push_back(h);
  }
  world->destroyTroop(0, lost);
  // The new troop must land in the lost one's record; in any other record the checks below would
  // prove nothing, since the old references would merely point at an empty place.
  ASSERT_EQ(world->produceTroop(2, 3, 0, 0, false, -1), lost);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.name);
    const KRVCTroop& holder = troop(c.holderList, holders[k]);
    // The order itself survives the loss of its target; what must go is the link to the troop.
    EXPECT_EQ(holder.m_command.code, c.code);
    int list = -1, index = 0;
    // An engagement target is dropped; every other reference finds no troop.
    const bool named = c.code == KRVCActionEscort && c.holderList == 1 ? holder.m_command.argument2 != 0
                       : c.code == KRVCActionIntercept                 ? holder.m_command.argument1 != 0
                                                                       : holder.getCommandTargetTroop(list, index) != 0;
    // Just the last row carries otherRef in argument1, so it is the one row whose target must
    // still be found.
    EXPECT_EQ(named, c.argument1 == otherRef);
  }
}

TEST_F(EconomyTest, RefusedProductionChangesNothing) {
  const int building = placeBuilding(airportLand, 5, 5, 0);
  // Fills the stationing slots with references from list 1, so the building is full while country
  // 0's troop count stays 0.
  for (int s = 0; s < tables.lands[airportLand].capacity; ++s) world->getBuildings()[building - 1].addStationed(1, s);
  struct Case {
    const char* name;
    int money, limit, moveCost, index;
    bool inBuilding;
  } const cases[] = {
      {"not enough money", 99, 10, 3, -1, false},
      {"troop limit reached", 1000, 0, 3, -1, false},
      {"impassable terrain", 1000, 10, 0, -1, false},
      {"record beyond the list", 1000, 10, 3, 1000, false},
      {"a full building", 1000, 10, 3, -1, true},
  };
  // The world is not rebuilt between rows, so anything a refused production left behind would show
  // in the next one. Each row therefore sets money, limit and move cost anew.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KRVCCountry& country = world->getCountry(0);
    country.m_money = c.money;
    country.m_troopLimit = static_cast<std::uint16_t>(c.limit);
    tables.lands[0].moveCost = c.moveCost;
    // placeBuilding gave (5, 5) the airport terrain, so changing the move cost of terrain 0 alone
    // would not make that hex impassable.
    tables.lands[airportLand].moveCost = c.moveCost;
    EXPECT_EQ(world->produceTroop(5, 5, 0, 0, c.inBuilding, c.index), -1);
    EXPECT_EQ(country.m_money, c.money);
    EXPECT_EQ(world->getTroopCount(0), 0);
  }
}

TEST_F(EconomyTest, ProductionIntoABuildingTakesAStationingSlot) {
  const int building = placeBuilding(airportLand, 5, 5, 0);
  const int index = world->produceTroop(5, 5, 0, 0, true, 7);
  ASSERT_EQ(index, 7);
  // The count is one past the highest record used, not the number of troops: record 7 alone makes
  // it 8, and records 0 to 6 stay free, as the last check shows.
  EXPECT_EQ(world->getTroopCount(0), 8);
  EXPECT_TRUE(troop(0, 7).hasFlag(KRVCTroop::Stored));
  EXPECT_EQ(world->getBuildings()[building - 1].countStationed(), 1);
  EXPECT_EQ(world->produceTroop(5, 5, 0, 0, true, 7), -1);  // that record is in use
  EXPECT_EQ(world->findFreeTroopSlot(0), 0);
}

TEST_F(EconomyTest, SpendingAndTheMoneyAlarm) {
  AlarmHooks hooks;
  world->setHooks(&hooks);
  world->environment().PlayMoneyAlarm = 1;
  world->environment().MoneyAlarm = 500;
  world->setLocalCountry(0);
  KRVCCountry& country = world->getCountry(0);
  country.m_money = 800;
  country.m_moneySpent = 0;
  // The limit is 500: 800 - 200 = 600 stays above it, and the next payment, to 400, crosses it and
  // sounds the alarm once.
  EXPECT_EQ(world->spendMoney(0, 200), 600u);
  EXPECT_EQ(hooks.alarms, 0);
  EXPECT_EQ(world->spendMoney(0, 200), 400u);
  EXPECT_EQ(hooks.alarms, 1);
  EXPECT_EQ(world->spendMoney(0, 100), 300u);
  EXPECT_EQ(hooks.alarms, 1);  // still below: no second alarm
  EXPECT_EQ(world->spendMoney(0, 1000), 0u);
  // The booked payments are 200 + 200 + 100 + 300; of the 1000 asked for last, just the remaining
  // 300 could be paid.
  EXPECT_EQ(country.m_moneySpent, 800u);  // only what was there is booked
  world->getCountry(1).m_money = 800;
  world->spendMoney(1, 700);
  EXPECT_EQ(hooks.alarms, 1);  // not the local country
  // hooks lives on this function's stack while the world outlasts it, so the pointer must be
  // withdrawn before the test returns.
  world->setHooks(nullptr);
}

}  // namespace
