// What finished actions do: arms change, demolition, pillbox and bridge works, splits, surrender,
// and the notices they show.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "tests/engine/executor/effects_fixture.h"
#include "tests/support/counted_boxes.h"

namespace {

class ArmsChangeTest : public EffectsTest {
 protected:
  ArmsChangeTest() {
    FakeWeapon& tank = tables.weapons[Tank];
    tank.severalPacks = true;
    tank.slots[0] = FakeSlot{.armed = true, .shotPrice = 3};
    tank.slots[1] = FakeSlot{.armed = true, .shotPrice = 7};
    tank.slots[2] = FakeSlot{.armed = true, .shotPrice = 100};  // no shots in pack 1: costs nothing
    tank.packs[0] = FakePack{.ammo = {1, 1, 1}, .movePoints = 3, .fuel = 20};
    tank.packs[1] = FakePack{.ammo = {4, 2, 0}, .movePoints = 3, .fuel = 25};
    tables.lands[City].serviceMasks = {1 << 3, 1 << 3, 0};  // refuels and rearms ground troops
  }
  void SetUp() override {
    start([this](KRVCMapBuilder& map) { tank = map.troop(0, Tank, 2, 1); });
    buildingAt(2, 1).m_flags |= KRVCBuilding::SupplyLine;
  }
  int tank = 0;
};

TEST_F(ArmsChangeTest, CostIsThePriceOfTheNewPacksShotsOnlyWhenSupplyCostsMoney) {
  // Five units of five per troop: each slot costs ceil(price x 5 x shots / 5).
  world->setRuleValue(KRVCRuleSupplyCostsMoney, 0);
  EXPECT_EQ(world->getArmsChangeCost(0, tank, 1), 0);
  world->setRuleValue(KRVCRuleSupplyCostsMoney, 1);
  EXPECT_EQ(world->getArmsChangeCost(0, tank, 1), 3 * 4 + 7 * 2);
  troop(0, tank).m_strength = 20;  // two units: ceil(3 x 2 x 4 / 5) + ceil(7 x 2 x 2 / 5)
  EXPECT_EQ(world->getArmsChangeCost(0, tank, 1), 5 + 6);
}

TEST_F(ArmsChangeTest, ChangeTakesItsTimePaysAndRecordsOnceWhenMoneyIsShort) {
  struct Case {
    int money;
    int pack;       // expected pack afterwards
    int moneyLeft;
    bool routeEntry;
    int boxes;      // warnings shown
  };
  const Case cases[] = {{100, 1, 74, false, 0}, {20, 0, 20, false, 0}, {20, 0, 20, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.money);
    world->setRuleValue(KRVCRuleSupplyCostsMoney, 1);
    world->setRuleValue(KRVCRuleStoring, 0);
    world->getCountry(0).m_money = c.money;
    world->setRouteEntryActive(c.routeEntry);
    troop(0, tank).setPack(0);
    troop(0, tank).m_actionPhase = 0;  // as a newly applied order leaves it
    const int historyBefore = countHistory(KRVCHistoryArmsChange);
    const std::size_t boxesBefore = boxes.boxes().size();
    order(0, tank, 13, 2, 1, 1);
    minute();
    EXPECT_EQ(troop(0, tank).m_actionState, 11);
    EXPECT_EQ(troop(0, tank).m_countdown, 4);  // the arms-change count; the troop needs no supply
    for (int i = 0; i < 4; ++i) minute();
    EXPECT_EQ(troop(0, tank).m_pack, c.pack);
    EXPECT_EQ(troop(0, tank).m_fuel, c.pack == 1 ? 25 : 20);
    EXPECT_EQ(world->getCountry(0).m_money, c.moneyLeft);
    EXPECT_EQ(troop(0, tank).m_command.code, 0);
    EXPECT_EQ(countHistory(KRVCHistoryArmsChange), historyBefore + 1);
    const KRVCHistoryEvent last = world->getHistoryEntry(world->getHistoryCount() - 1);
    EXPECT_EQ(last.kind, KRVCHistoryArmsChange);
    ASSERT_EQ(boxes.boxes().size(), boxesBefore + c.boxes);
    if (c.boxes) { EXPECT_EQ(boxes.boxes().back().caption, "警告"); }
  }
}

// The boxes a minute shows, the arms change's short-money warning and the developer's ghost-troop
// report, are counted as open dialogs while they are up, as every box of the game is: the clock's
// own pop-ups wait for them.
TEST_F(ArmsChangeTest, TheMinutesBoxesAreCountedAsOpenDialogsWhileTheyAreShown) {
  struct DeveloperHooks : NoticeHooks {
    bool isDeveloperMode() const override { return true; }
  } developer;
  struct Case {
    const char* name;
    std::function<void()> arrange;
    int minutes;
    const char* text;  // the start of the box's text
  };
  const Case cases[] = {
      {"short money for an arms change",
       [&] {
         world->setRuleValue(KRVCRuleSupplyCostsMoney, 1);
         world->setRuleValue(KRVCRuleStoring, 0);
         world->getCountry(0).m_money = 20;
         world->setRouteEntryActive(true);
         order(0, tank, 13, 2, 1, 1);
       },
       5, "軍資金が不足しています。"},
      {"a troop in use off the map, in developer mode",
       [&] {
         world->setRouteEntryActive(false);
         world->setHooks(&developer);
         const int ghost = world->allocateTroop(0);
         troop(0, ghost).m_strength = static_cast<std::uint8_t>(troop(0, ghost).getFullStrength());
       },
       1, "A"},
  };
  std::strcpy(world->getCountry(0).m_name, "A");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    CountedBoxes shown([&] { return world->getOpenDialogCount(); }, IDOK);
    for (int i = 0; i < c.minutes; ++i) minute();
    world->setHooks(&hooks);
    const std::vector<CountedBox> boxes = shown.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind(c.text, 0), 0u) << boxes[0].text;
    EXPECT_EQ(boxes[0].openDialogs, 1);
    EXPECT_EQ(world->getOpenDialogCount(), 0);
  }
}

// With storing, a troop where it cannot be stored has nowhere to change arms: the order ends.
// Without storing the order waits and is tried every minute, so a building that comes to serve the
// troop's hex rearms it.
TEST_F(ArmsChangeTest, WithoutARearmingBuildingTheOrderEndsOnlyWhenStoringIsOn) {
  world->setRuleValue(KRVCRuleStoring, 1);
  troop(0, tank).m_col = 3;  // off the city, on the plain
  world->setHexTroop(2, 1, 2, 0, 0);
  world->setHexTroop(3, 1, 2, 1, tank);
  order(0, tank, 13, 3, 1, 1);
  minute();
  EXPECT_EQ(troop(0, tank).m_command.code, 0);
  EXPECT_EQ(troop(0, tank).m_pack, 0);

  world->setRuleValue(KRVCRuleStoring, 0);
  troop(0, tank).m_col = 2;
  world->setHexTroop(3, 1, 2, 0, 0);
  world->setHexTroop(2, 1, 2, 1, tank);
  buildingAt(2, 1).m_flags &= static_cast<std::uint16_t>(~KRVCBuilding::SupplyLine);
  order(0, tank, 13, 2, 1, 1);
  for (int i = 0; i < 3; ++i) minute();
  EXPECT_EQ(troop(0, tank).m_command.code, 13);
  EXPECT_NE(troop(0, tank).m_actionState, 11);
  buildingAt(2, 1).m_flags |= KRVCBuilding::SupplyLine;
  minute();
  EXPECT_EQ(troop(0, tank).m_actionState, 11);
  for (int i = 0; i < 20 && troop(0, tank).m_command.code != 0; ++i) minute();
  EXPECT_EQ(troop(0, tank).m_pack, 1);
}

class DemolitionTest : public EffectsTest {
 protected:
  void SetUp() override {
    start([this](KRVCMapBuilder& map) {
      engineer = map.troop(2, Engineer, 3, 2);
      guest = map.troop(1, Tank, 6, 2, KRVCTroop::Stored);
    });
    world->setRuleValue(KRVCRuleDestroyedBuildingOwner, 0);
    world->setRuleValue(KRVCRuleCapitalTakenOwner, 0);
  }
  int engineer = 0;
  int guest = 0;
};

TEST_F(DemolitionTest, DestroyedBuildingsLoseIncomeStationedTroopsAndPerhapsTheirOwner) {
  struct Case {
    int col, row;
    bool destroyedBuildingsNeutral, capitalsNeutral;
    int owner;   // afterwards
    int land;    // afterwards
    int incomeLost;
    bool headquartersFlag;
  };
  const Case cases[] = {
      {6, 2, false, false, 2, City, 20, false},      // RED's city stays RED's, without income
      {6, 2, true, false, 0, City, 20, false},       // ... or becomes neutral
      {6, 1, false, false, 3, LargeCity, 50, true},  // RED's capital: the destroyer's large city
      {6, 1, false, true, 0, LargeCity, 50, true},   // ... or a neutral one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.col * 10 + c.row);
    SetUp();
    world->setRuleValue(KRVCRuleDestroyedBuildingOwner, c.destroyedBuildingsNeutral);
    world->setRuleValue(KRVCRuleCapitalTakenOwner, c.capitalsNeutral);
    const int incomeBefore = world->getIncome(1);
    KRVCBuilding& b = buildingAt(c.col, c.row);
    if (c.row == 1) {
      b.m_slotList[0] = 2;  // RED's troop inside the capital instead
      b.m_slotIndex[0] = static_cast<std::uint16_t>(guest);
      buildingAt(6, 2).m_slotList[0] = 0;
    }
    b.m_durability = 7;  // two hits of five units
    world->clearVictoryFlags();
    EXPECT_FALSE(world->destroyAt(2, engineer, c.col, c.row));
    EXPECT_EQ(b.m_durability, 2);
    EXPECT_TRUE(b.isIntact());
    EXPECT_TRUE(world->destroyAt(2, engineer, c.col, c.row));
    EXPECT_EQ(b.m_durability, 0);
    EXPECT_EQ(b.m_destroyed, 1);
    EXPECT_EQ(b.m_owner, c.owner);
    EXPECT_EQ(b.m_land, c.land);
    EXPECT_EQ(world->getCell(c.col, c.row).m_land, c.land);
    EXPECT_EQ(world->getIncome(1), incomeBefore - c.incomeLost);
    EXPECT_EQ(troop(1, guest).m_inUse, 0);
    EXPECT_EQ(b.m_slotList[0], 0);
    EXPECT_EQ((world->getVictoryFlags() & KRVCGame::HeadquartersFell) != 0, c.headquartersFlag);
    EXPECT_EQ(countHistory(KRVCHistoryDestroy), 2);
    EXPECT_EQ(troop(2, engineer).m_ammo[0], 3);  // a demolition unit spends nothing
    // A destroyed building takes no more hits.
    EXPECT_FALSE(world->destroyAt(2, engineer, c.col, c.row));
    EXPECT_EQ(countHistory(KRVCHistoryDestroy), 2);
  }
}

TEST_F(DemolitionTest, ADemolitionUnitHitsEveryDestroyDurationUntilTheBuildingFalls) {
  buildingAt(6, 2).m_durability = 12;
  order(2, engineer, 7, 6, 2, 6, 2);
  int minutes = 0;
  while (troop(2, engineer).m_command.code != 0 && minutes < 20) {
    minute();
    ++minutes;
  }
  // Hits at minutes 3, 5 and 7 (destroy count 2 after the start minute): 12 -> 7 -> 2 -> 0.
  EXPECT_EQ(minutes, 7);
  EXPECT_EQ(countHistory(KRVCHistoryDestroy), 3);
  EXPECT_EQ(buildingAt(6, 2).m_destroyed, 1);
}

TEST_F(DemolitionTest, AGunSpendsAShellPerHitAndStopsWhenNothingReaches) {
  const int gun = world->allocateTroop(2);
  KRVCTroop& g = troop(2, gun);
  g.m_weapon = Gun;
  g.m_col = 4;
  g.m_row = 2;
  g.m_strength = 50;
  g.setPack(0);
  world->setHexTroop(4, 2, 2, 3, gun);
  buildingAt(6, 2).m_durability = 70;
  order(2, gun, 7, 6, 2, 6, 2);
  for (int i = 0; i < 8; ++i) minute();
  // Three shells of demolition 4 x 5 units, then nothing is left to fire.
  EXPECT_EQ(g.m_ammo[0], 0);
  EXPECT_EQ(buildingAt(6, 2).m_durability, 70 - 3 * 20);
  EXPECT_EQ(g.m_command.code, 0);
}

TEST_F(DemolitionTest, TheTroopOnAFallenBridgeGoesDownWithIt) {
  world->getCell(4, 3).m_land = River;
  const int builder = world->allocateTroop(0);
  KRVCTroop& e = troop(0, builder);
  e.m_weapon = Engineer;
  e.m_col = 3;
  e.m_row = 3;
  e.m_strength = 50;
  e.setPack(0);
  world->setHexTroop(3, 3, 2, 1, builder);
  const std::size_t buildings = world->getBuildings().size();
  world->buildBridge(0, builder, 4, 3);
  ASSERT_EQ(world->getBuildings().size(), buildings + 1);
  KRVCBuilding& bridge = world->getBuildings().back();
  EXPECT_EQ(world->getCell(4, 3).m_land, Bridge);
  EXPECT_EQ(world->getCell(4, 3).m_image, 20 + 2);  // east of the builder: orientation 2
  EXPECT_EQ(world->getOccupancy(4, 3).m_building, buildings + 1);
  EXPECT_EQ(bridge.m_owner, 1);
  EXPECT_EQ(bridge.m_durability, 30);
  EXPECT_EQ(e.m_ammo[0], 2);

  // GREEN's tank drives onto the bridge; the engineer next to it brings it down.
  const int crossing = world->allocateTroop(1);
  troop(1, crossing) = troop(2, engineer);
  troop(1, crossing).m_weapon = Tank;
  troop(1, crossing).m_col = 4;
  troop(1, crossing).m_row = 3;
  world->setHexTroop(4, 3, 2, 2, crossing);
  bridge.m_durability = 5;
  EXPECT_TRUE(world->destroyAt(2, engineer, 4, 3));
  EXPECT_EQ(troop(1, crossing).m_inUse, 0);
  EXPECT_FALSE(world->isHexLayerTaken(4, 3, 2));

  // A destroyer standing on a bridge falls with it: the executor removes it.
  world->repairBuilding(0, builder, 4, 3);
  bridge.m_destroyed = 0;
  bridge.m_durability = 5;
  world->setHexTroop(troop(2, engineer).m_col, troop(2, engineer).m_row, 2, 0, 0);
  troop(2, engineer).m_col = 4;
  world->setHexTroop(4, 3, 2, 3, engineer);
  EXPECT_TRUE(world->destroyAt(2, engineer, 4, 3));
  EXPECT_EQ(troop(2, engineer).m_strength, 0);
}

TEST_F(DemolitionTest, APillboxIsBuiltWornDownAndClearedToWasteland) {
  world->getCell(3, 2).m_land = Field;
  ASSERT_TRUE(world->isCommandAvailable(2, engineer, 3, 2, 19));
  order(2, engineer, 19, 3, 2);
  minute();
  EXPECT_EQ(troop(2, engineer).m_actionState, 14);
  EXPECT_EQ(troop(2, engineer).m_countdown, 2);
  const std::size_t pillboxes = world->getPillboxes().size();
  minute();
  minute();
  EXPECT_EQ(countHistory(KRVCHistoryPillbox), 1);
  EXPECT_EQ(world->getCell(3, 2).m_land, Pillbox);
  EXPECT_EQ(world->getCell(3, 2).m_image, 4);
  ASSERT_EQ(world->getPillboxes().size(), pillboxes + 1);
  EXPECT_EQ(world->getPillboxes().back().m_durability, 40);
  EXPECT_EQ(troop(2, engineer).m_ammo[0], 2);
  EXPECT_EQ(troop(2, engineer).m_command.code, 0);

  // RED's engineer next to it wears it down five a hit: the eighth hit clears it.
  const int red = world->allocateTroop(1);
  troop(1, red) = troop(2, engineer);
  troop(1, red).m_col = 3;
  troop(1, red).m_row = 1;
  world->setHexTroop(3, 1, 2, 2, red);
  for (int hit = 1; hit < 8; ++hit) ASSERT_FALSE(world->destroyAt(1, red, 3, 2)) << hit;
  EXPECT_EQ(world->getPillboxes().back().m_durability, 5);
  EXPECT_TRUE(world->destroyAt(1, red, 3, 2));
  EXPECT_EQ(world->getPillboxes().size(), pillboxes);
  EXPECT_EQ(world->getCell(3, 2).m_land, Wasteland);
  EXPECT_EQ(world->getCell(3, 2).m_image, 9);
  EXPECT_EQ(world->findPillbox(3, 2), -1);
  // The wasteland is no longer a pillbox hex: nothing to hit.
  EXPECT_FALSE(world->destroyAt(1, red, 3, 2));
}

TEST_F(DemolitionTest, NoticesAndEffectsShowOncePerHitWhenAHumanSideIsInvolved) {
  world->environment().ShowBuildDialog = 1;
  world->environment().MapOnBombAnim = 1;
  world->environment().PlaySE = 1;
  // GREEN (computer) on RED's city (computer): nothing is shown.
  buildingAt(6, 2).m_durability = 5;
  world->destroyAt(2, engineer, 6, 2);
  EXPECT_EQ(hooks.destruction + static_cast<int>(hooks.explosions.size() + hooks.sounds.size()), 0);
  // On BLUE's city (human): one notice and explosion per hit, the sound and big explosion once.
  buildingAt(2, 1).m_durability = 7;
  world->destroyAt(2, engineer, 2, 1);
  EXPECT_EQ(hooks.destruction, 1);
  EXPECT_EQ(hooks.explosions.size(), 1u);
  EXPECT_TRUE(hooks.sounds.empty());
  world->destroyAt(2, engineer, 2, 1);
  EXPECT_EQ(hooks.destruction, 2);
  ASSERT_EQ(hooks.explosions.size(), 3u);
  EXPECT_EQ(hooks.explosions[1], std::make_pair(2 + 100, 0));
  EXPECT_EQ(hooks.explosions[2], std::make_pair(2 + 100, 1));
  EXPECT_EQ(hooks.sounds, std::vector<int>{11});
  // Settings off, or the main window hidden: nothing more.
  world->environment().ShowBuildDialog = 0;
  world->environment().MapOnBombAnim = 0;
  buildingAt(1, 1).m_durability = 90;
  world->destroyAt(2, engineer, 1, 1);
  hooks.shown = false;
  world->environment().ShowBuildDialog = 1;
  world->destroyAt(2, engineer, 1, 1);
  EXPECT_EQ(hooks.destruction, 2);
  EXPECT_EQ(hooks.explosions.size(), 3u);
  hooks.shown = true;

  // Repair and occupation notices, once per step.
  world->repairBuilding(2, engineer, 1, 1);
  EXPECT_EQ(hooks.repair, 1);
  tables.weapons[Engineer].flags |= 0x80;
  troop(2, engineer).m_col = 2;
  troop(2, engineer).m_row = 1;
  world->occupyBuilding(2, engineer);
  EXPECT_EQ(hooks.occupation, 1);
}

TEST_F(DemolitionTest, SplitCopiesTheTroopWithOneFuelLessAndRefusesWhatCannotWork) {
  troop(2, engineer).m_fuel = 9;
  struct Case {
    int col, row, amount;
    bool made;
  };
  const Case cases[] = {{3, 2, 20, false},   // its own hex is taken
                        {4, 2, 50, false},   // the whole troop: nothing would be left
                        {4, 2, 0, false},
                        {4, 2, 20, true}};
  for (const Case& c : cases) {
    const int made = world->splitTroop(2, engineer, c.col, c.row, c.amount);
    ASSERT_EQ(made >= 0, c.made) << c.amount;
    if (made < 0) continue;
    EXPECT_EQ(troop(2, made).m_strength, 20);
    EXPECT_EQ(troop(2, made).m_fuel, 8);
    EXPECT_EQ(troop(2, engineer).m_strength, 30);
    KRVCTroopRef ref;
    ASSERT_TRUE(world->getHexTroop(4, 2, 2, ref));
    EXPECT_EQ(ref.index, made);
  }
}

class SurrenderTest : public EffectsTest {};

TEST_F(SurrenderTest, TheSideLeavesItsCapitalNeutralAndItsTroopsAndBuildingsPassOn) {
  int green = 0;
  int visitor = 0;
  start([&](KRVCMapBuilder& map) {
    map.troop(0, Tank, 3, 3);
    map.troop(1, Tank, 5, 1);
    green = map.troop(2, Tank, 2, 3);
    visitor = map.troop(2, Tank, 1, 4, KRVCTroop::Stored);
  });
  world->setUserPaused(true);
  world->surrenderCountry(2);
  EXPECT_EQ(hooks.defeats, (std::vector<std::pair<int, int>>{{2, 3}}));
  EXPECT_FALSE(world->isUserPaused());
  EXPECT_EQ(buildingAt(1, 4).m_owner, 0);
  EXPECT_EQ(buildingAt(1, 4).m_land, LargeCity);
  EXPECT_EQ(world->getCell(1, 4).m_land, LargeCity);
  EXPECT_EQ(buildingAt(2, 4).m_owner, 0);
  EXPECT_EQ(world->getCountry(2).m_playState, KRVCCountry::Destroyed);
  EXPECT_EQ(troop(2, green).m_inUse, 0);
  EXPECT_EQ(troop(2, visitor).m_inUse, 0);
  EXPECT_FALSE(world->isHexLayerTaken(2, 3, 2));
  EXPECT_EQ(hooks.surrenderRefresh, 1);
  // BLUE and RED are allies: the game is over and the clock goes on to its end.
  EXPECT_NE(world->getGameStatus().m_gameOver, 0);
  EXPECT_EQ(hooks.resumed, 1);
  // A side already out cannot surrender again.
  world->surrenderCountry(2);
  EXPECT_EQ(hooks.defeats.size(), 1u);
}

class ReplenishTest : public EffectsTest {};

TEST_F(ReplenishTest, AReplenishmentThatCanAddNothingEndsWithoutAnEventAndAPaidOneRefreshesTheSide) {
  int cargo = 0;
  int carrier = 0;
  start([&](KRVCMapBuilder& map) {
    carrier = map.troop(0, Tank, 3, 3);
    cargo = map.troop(0, Tank, 3, 3, KRVCTroop::Carried);
    map.carry(0, carrier, cargo);
  });
  world->setRuleValue(KRVCGame::kRuleCarryLimit, 1);
  troop(0, carrier).m_strength = 30;
  troop(0, cargo).m_strength = 30;  // one more unit would outgrow the carrier
  troop(0, cargo).m_actionState = 9;
  troop(0, cargo).m_countdown = 1;
  const int money = world->getCountry(0).m_money;
  minute();
  EXPECT_EQ(troop(0, cargo).m_strength, 30);
  EXPECT_EQ(troop(0, cargo).m_actionState, 0);
  EXPECT_EQ(countHistory(KRVCHistoryReplenish), 0);
  EXPECT_EQ(world->getCountry(0).m_money, money);
  EXPECT_EQ(hooks.countryInfoRefresh, 0);
  // With room aboard the same step adds a unit and records it.
  troop(0, carrier).m_strength = 50;
  troop(0, cargo).m_actionState = 9;
  troop(0, cargo).m_countdown = 1;
  minute();
  EXPECT_EQ(troop(0, cargo).m_strength, 40);
  EXPECT_EQ(countHistory(KRVCHistoryReplenish), 1);
  // The paid unit shows at once in the side's information and the panel clock.
  EXPECT_LT(world->getCountry(0).m_money, money);
  EXPECT_EQ(hooks.countryInfoRefresh, 1);
  // A side that cannot pay buys nothing and nothing needs refreshing.
  world->getCountry(0).m_money = 0;
  troop(0, cargo).m_actionState = 9;
  troop(0, cargo).m_countdown = 1;
  minute();
  EXPECT_EQ(troop(0, cargo).m_strength, 40);
  EXPECT_EQ(hooks.countryInfoRefresh, 1);
}

TEST_F(ArmsChangeTest, ChangingArmsAboardACarrierBoardsItFirst) {
  // A transport next to the tank takes it aboard and holds supply loads.
  FakeWeapon transport{.name = "transport"};
  transport.cargoMasks[0] = 0x10;
  transport.slots[0] = FakeSlot{.armed = true, .type = 5};
  transport.packs[0] = FakePack{.ammo = {3}, .movePoints = 3, .fuel = 20};
  tables.weapons.push_back(transport);
  tables.weapons[Tank].carryClass = 0x10;
  const int carrier = world->allocateTroop(0);
  KRVCTroop& c = troop(0, carrier);
  c.m_weapon = static_cast<std::uint16_t>(tables.weapons.size() - 1);
  c.m_col = 3;
  c.m_row = 1;
  c.m_strength = 50;
  c.setPack(0);
  world->setHexTroop(3, 1, 2, 1, carrier);
  world->setRuleValue(KRVCRuleSupplyCostsMoney, 0);
  order(0, tank, 13, 2, 1, 1, ((carrier << 16) | 0) + 1);
  minute();
  EXPECT_EQ(troop(0, tank).m_actionState, 35);  // going aboard: the step onto the carrier and loading
  int minutes = 1;
  while (troop(0, tank).m_actionState == 35 && minutes < 20) {
    minute();
    ++minutes;
  }
  EXPECT_TRUE(troop(0, tank).hasFlag(KRVCTroop::Carried));
  EXPECT_EQ(troop(0, tank).m_carrier, carrier + 1);
  EXPECT_EQ(countHistory(KRVCHistoryBoard), 1);
  ASSERT_EQ(troop(0, tank).m_actionState, 11);
  EXPECT_EQ(troop(0, tank).m_countdown, 4);
  for (int i = 0; i < 4; ++i) minute();
  EXPECT_EQ(troop(0, tank).m_pack, 1);
  EXPECT_EQ(troop(0, tank).m_command.code, 0);
}

class SeekingTest : public EffectsTest {
 protected:
  void SetUp() override {
    start([this](KRVCMapBuilder& map) {
      seeker = map.troop(0, Tank, 0, 3);
      target = map.troop(0, Tank, 5, 3);
    });
  }
  int seeker = 0;
  int target = 0;
};

TEST_F(SeekingTest, SeekingSupplyTargetGoesToATroopInNeedAndStopsBesideIt) {
  troop(0, target).m_fuel = 2;  // it needs fuel
  order(0, seeker, 29, 0, 3, (target << 16) | 0);
  int minutes = 0;
  while (troop(0, seeker).m_command.code != 0 && minutes < 30) {
    minute();
    ++minutes;
  }
  EXPECT_EQ(getHexDistance(KRVCPoint(troop(0, seeker).m_col, troop(0, seeker).m_row), KRVCPoint(5, 3)), 1);
  // A troop that needs nothing is not sought.
  troop(0, target).m_fuel = 20;
  order(0, seeker, 29, 0, 3, (target << 16) | 0);
  const KRVCPoint before(troop(0, seeker).m_col, troop(0, seeker).m_row);
  minute();
  EXPECT_EQ(troop(0, seeker).m_command.code, 0);
  EXPECT_EQ(KRVCPoint(troop(0, seeker).m_col, troop(0, seeker).m_row), before);
}

TEST_F(SeekingTest, ApproachFollowsTheTargetAndHoldsBesideItUntilItIsGone) {
  order(0, seeker, 30, 0, 3, (target << 16) | 0);
  for (int i = 0; i < 12; ++i) minute();
  EXPECT_EQ(getHexDistance(KRVCPoint(troop(0, seeker).m_col, troop(0, seeker).m_row), KRVCPoint(5, 3)), 1);
  EXPECT_EQ(troop(0, seeker).m_command.code, 30);  // it stays with the target
  EXPECT_EQ(troop(0, seeker).m_nextCol, 255);
  world->setHexTroop(5, 3, 2, 0, 0);
  world->destroyTroop(0, target);
  minute();
  minute();
  EXPECT_EQ(troop(0, seeker).m_command.code, 0);
}

}  // namespace
