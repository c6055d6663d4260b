// A three-side fixture map with the troops that works and missiles need: an engineer (demolition
// unit with an engineering load), a gun that can shell buildings, a missile launcher and its warhead.
#pragma once

#include <utility>
#include <vector>

#include "engine/combat/combat_values.h"
#include "engine/executor/troop_executor.h"
#include "tests/world/files/map_world_fixture.h"
#include "tests/engine/executor/executor_test_helpers.h"

// Builds a small world in which explosions, building notices and missile impacts can be checked
// without a screen. A test calls start with a function that places its troops, then gives orders
// and lets minutes pass. The executor works on the world, whose notices go to the hooks, while
// impacts go to the display; the test reads what both recorded. The enumerators are indexes into
// the weapon table, so they must match the order in which the weapons are appended.
enum EffectsWeapon { Engineer = 2, Gun = 3, Launcher = 4, Warhead = 5 };

// Counts every notice and display call the world makes.
class NoticeHooks : public KRVCWorldHooks {
 public:
  // Sets only the answer of canShowNotices; calls are recorded even when it is false.
  bool shown = true;
  int occupation = 0, destruction = 0, repair = 0, pillbox = 0, surrenderRefresh = 0, resumed = 0, countryInfoRefresh = 0;
  std::vector<std::pair<int, int>> defeats;       // country, reason
  std::vector<std::pair<int, int>> explosions;    // hex index, size
  std::vector<int> sounds;
  bool canShowNotices() const override { return shown; }
  void showDefeatNotice(int country, int reason) override { defeats.emplace_back(country, reason); }
  void showOccupationNotice(const KRVCBuilding&, const KRVCBuilding&) override { ++occupation; }
  void showDestructionNotice(const KRVCBuilding&, const KRVCBuilding&) override { ++destruction; }
  void showRepairNotice(const KRVCBuilding&, const KRVCBuilding&) override { ++repair; }
  void showPillboxDestructionNotice(const KRVCPillbox&, const KRVCPillbox&) override { ++pillbox; }
  // The hex becomes one number, so column 4 in row 7 is kept as 704, unique while columns stay
  // below 100.
  void showExplosion(int col, int row, int size) override { explosions.emplace_back(col + row * 100, size); }
  void playSoundEffect(int number) override { sounds.push_back(number); }
  void refreshViewsAfterSurrender() override { ++surrenderRefresh; }
  void resumeClock() override { ++resumed; }
  void refreshCountryInfo() override { ++countryInfoRefresh; }
};

// Records where the missile impacts were shown.
class ImpactDisplay : public KRVCExecutorDisplay {
 public:
  std::vector<KRVCPoint> impacts;
  void showMissileImpact(int col, int row) override { impacts.push_back({col, row}); }
};

class EffectsTest : public MapWorldTest {
 protected:
  EffectsTest() {
    tables.weapons[Tank].packs[0] = FakePack{.movePoints = 3, .fuel = 20};
    FakeWeapon engineer{.name = "engineer", .flags = 0x1000};
    engineer.slots[0] = FakeSlot{.armed = true, .type = 10};
    engineer.packs[0] = FakePack{.ammo = {3}, .movePoints = 3, .fuel = 20};
    tables.weapons.push_back(engineer);
    FakeWeapon gun{.name = "gun"};
    gun.slots[0] = FakeSlot{.armed = true, .range = 2, .demolition = 4};
    gun.packs[0] = FakePack{.ammo = {3}, .movePoints = 3, .fuel = 20};
    tables.weapons.push_back(gun);
    // The missile is named by index before its weapon exists, so the warhead must be the next one
    // appended.
    FakeWeapon launcher{.name = "launcher", .unitClass = 33, .missile = Warhead};
    launcher.slots[0] = FakeSlot{.armed = true, .type = 2, .range = 9, .damage = 5, .demolition = 1};
    launcher.packs[0] = FakePack{.ammo = {2}, .movePoints = 3, .fuel = 20};
    tables.weapons.push_back(launcher);
    FakeWeapon warhead{.name = "warhead", .unitsPerTroop = 1, .unitClass = 34, .domain = 1, .moveType = 1, .targetKind = 6};
    warhead.slots[0] = FakeSlot{.armed = true, .type = 8, .demolition = 6};
    warhead.packs[0] = FakePack{.ammo = {1}, .movePoints = 3, .fuel = 12};
    tables.weapons.push_back(warhead);
    tables.counts = {3, 2, 2, 3, 2, 2, 4, 2, 2, 1, 2, 2, 3, 2, 2};
  }

  // Loads the fixture map with the given troops placed by place(map).
  template <class Place>
  void start(Place place) {
    KRVCMapBuilder map = threeSides();
    place(map);
    // A failed load ends start alone; the calling test goes on, with no executor bound.
    ASSERT_TRUE(load(map)) << world->getLastFileError();
    installCombatRules(*world);
    world->startGame(false);
    // Set after the game has started, so nothing raised by loading or starting is recorded.
    world->setHooks(&hooks);
    world->getGameStatus().m_clock = 10;
    executor.bind(*world);
  }
  void minute() {
    // Runs at the current clock, which rises afterwards: the first call after start runs at 10 and
    // leaves 11.
    executor.runMinute(*world);
    ++world->getGameStatus().m_clock;
  }
  void order(int side, int troop, int code, int col, int row, int argument1 = 0, int argument2 = 0) {
    // Overwrites the command directly, past the world's order path: no route end or player flag is
    // set, and the troop's action state and countdown stay as they were.
    world->getTroop(side, troop).m_command = orderTo(code, col, row, argument1, argument2);
  }
  int countHistory(int kind) const { return countHistoryOf(*world, kind); }
  KRVCBuilding& buildingAt(int col, int row) { return *world->findBuildingAt(col, row); }
  KRVCTroop& troop(int side, int index) { return world->getTroop(side, index); }

  NoticeHooks hooks;
  ImpactDisplay display;
  // Takes the address of the display, which is declared earlier and so outlives the executor.
  KRVCWorldTroopExecutor executor{&display};
};
