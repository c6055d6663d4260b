// The hexes each side sees watched by interceptors, as a troop pass keeps them for its searches:
// the interception map's answer for every hex, taken again in the next pass once the map is redrawn.
#include <gtest/gtest.h>

#include <string>

#include "tests/world/rules/rules_fixture.h"
#include "world/model/troop_positions.h"

namespace {

class WatchedHexesTest : public RulesTest {
 protected:
  // Country 1's interceptor, seen by country 0's scout next to it; ground interception range 3.
  void SetUp() override {
    RulesTest::SetUp();
    world->setRuleValue(KRVCRuleInterception, 1);
    world->setRuleValue(KRVCRuleSearch, 1);
    world->setRuleValue(KRVCRuleSearchByLayer, 1);
    FakeWeapon w;
    w.slots[0] = gun(10, 5);
    w.slots[0].flags = 0x1B;
    w.interceptRange = {0, 0, 3, 0, 0};
    interceptor = placeArmed(1, addWeapon(w), 5, 5);
    troop(1, interceptor).m_command.flags = KRVCTroopCommand::Intercept;
    scout = placeTroop(0, 0, 3, 5);
    drawSideMaps();
  }
  void drawSideMaps() {
    world->updateVisibility();
    world->updateInterceptJamMaps();
  }
  // The kept table of a side and layer against the world's own answer, as rows of 0 and 1.
  std::string table(int country, int plane) {
    const std::uint8_t* kept = world->getTroopPositions().watchedHexes(*world, country, plane);
    std::string rows;
    for (int r = 0; r < 10; ++r) {
      for (int c = 0; c < 10; ++c) {
        EXPECT_EQ(kept[c + r * 10] != 0, world->isHexWatched(country, c, r, plane)) << c << "," << r;
        rows += kept[c + r * 10] != 0 ? '1' : '0';
      }
      rows += '\n';
    }
    return rows;
  }
  int interceptor = 0;
  int scout = 0;
};

TEST_F(WatchedHexesTest, APassKeepsTheInterceptionMapAndTheNextTakesItAfresh) {
  std::string first;
  {
    const KRVCTroopPositionsKept pass(*world);
    first = table(0, 2);
    EXPECT_NE(first.find('1'), std::string::npos);
    EXPECT_EQ(table(0, 0).find('1'), std::string::npos);  // nothing on the high-air layer
    EXPECT_EQ(table(1, 2).find('1'), std::string::npos);  // its own side is not warned
    EXPECT_EQ(world->getTroopPositions().watchedHexes(*world, 8, 2), nullptr);
    EXPECT_EQ(world->getTroopPositions().watchedHexes(*world, 0, 6), nullptr);
  }
  // Between passes the interceptor moves and the side maps are drawn again.
  KRVCTroop& t = troop(1, interceptor);
  world->setHexTroop(t.m_col, t.m_row, 2, 0, 0);
  t.m_col = 2;
  t.m_row = 2;
  world->setHexTroop(2, 2, 2, 2, interceptor);
  troop(0, scout).m_col = 2;
  troop(0, scout).m_row = 4;
  drawSideMaps();
  const KRVCTroopPositionsKept pass(*world);
  const std::string second = table(0, 2);
  EXPECT_NE(second.find('1'), std::string::npos);
  EXPECT_NE(second, first);
}

}  // namespace
