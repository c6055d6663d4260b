// Small hand-made maps for the computer players: the visitors' plain 10 x 10 world with three
// computer sides, headquarters set by hand, and the orders a pass submitted read back from the
// order queue's filling list.
#pragma once

#include <vector>

#include "ai/think/think_proc.h"
#include "tests/world/visitors/visitor_fixture.h"
#include "world/data/rule_set.h"

class AiTest : public VisitorTest {
 protected:
  void SetUp() override {
    VisitorTest::SetUp();
    tables.weapons[0].packs[0].movePoints = 3;
    tables.weapons[0].packs[0].fuel = 100;
    world->setHqPosition(0, {0, 0});
    world->setHqPosition(1, {9, 9});
    world->setHqPosition(2, {9, 0});
    for (int c = 0; c < 3; ++c) world->getCountry(c).targetCountry = KRVCThinkProc::kNoTarget;
  }

  // An infantry weapon that may occupy buildings.
  int addInfantry() {
    FakeWeapon w;
    w.name = "inf";
    w.unitClass = 37;
    w.moveType = 9;
    w.targetKind = 5;
    w.flags = KRVCWeaponMayOccupy;
    w.packs[0].movePoints = 3;
    w.packs[0].fuel = 100;
    return addWeapon(w);
  }
  int addCity() {
    FakeLand city;
    city.category = 13;
    city.moveCost = 1;
    city.occupation = 10;
    city.durability = 10;
    return addLand(city);
  }

  std::vector<KRVCQueuedCommand> orders() const {
    std::vector<KRVCQueuedCommand> out;
    KRVCCommandQueue& queue = world->getCommandQueue();
    for (int i = 0; i < queue.getCount(queue.fillingList()); ++i) out.push_back(queue.getEntry(queue.fillingList(), i));
    return out;
  }
  std::vector<KRVCQueuedCommand> ordersOf(int list, int troopIndex) const {
    std::vector<KRVCQueuedCommand> out;
    for (const KRVCQueuedCommand& e : orders())
      if (e.side == list && e.troop == troopIndex) out.push_back(e);
    return out;
  }
  // The troop takes its last queued order as its current one, as the clock would apply it.
  void takeOrder(int list, int index) {
    const std::vector<KRVCQueuedCommand> mine = ordersOf(list, index);
    ASSERT_FALSE(mine.empty());
    troop(list, index).m_command = mine.back().order;
  }
};
