// The stored list of the production dialog: what a troop in service in the building still needs.
#include <gtest/gtest.h>

#include <memory>

#include "tests/windows/world_window_fixture.h"
#include "windows/production/production_dialog.h"
#include "world/model/game.h"
#include "world/model/game_tables_view.h"

namespace {

class ProductionList : public WorldWindowTest {
 protected:
  void SetUp() override {
    WorldWindowTest::SetUp();
    if (HasFatalFailure()) return;
    for (std::size_t w = 0; w < tables->weapons.size(); ++w) {
      const KRVCWeapon& weapon = tables->weapons[w];
      if (squad < 0 && weapon.unitsPerTroop >= 10 && weapon.strengthPerUnit >= 2) squad = static_cast<int>(w);
      if (single < 0 && weapon.unitsPerTroop == 1 && weapon.strengthPerUnit >= 10) single = static_cast<int>(w);
    }
    ASSERT_GE(squad, 0);
    ASSERT_GE(single, 0);
  }

  int squad = -1, single = -1;
};

// Supply and arms change show the countdown alone; replenishing adds a round of a tenth of the full
// strength (rounded up) for each unit still missing up to nine, counted in units for a squad and in
// tenths of its one machine for a single weapon.
TEST_F(ProductionList, AStoredTroopBeingReplenishedShowsTheRoundsStillAhead) {
  struct Case {
    bool squadWeapon;
    int state, tenthsOrUnits, countdown;
    int rounds;  // rounds still ahead after the current one
  };
  const Case cases[] = {
      {true, 9, 5, 7, 4}, {true, 9, 9, 7, 0}, {true, 9, 10, 3, 0}, {true, 8, 5, 7, 0},
      {true, 11, 2, 6, 0}, {false, 9, 3, 5, 6}, {false, 9, 9, 5, 0},
  };
  for (const Case& c : cases) {
    const int w = c.squadWeapon ? squad : single;
    const KRVCWeapon& weapon = tables->weapons[w];
    const int full = weapon.unitsPerTroop * weapon.strengthPerUnit;
    KRVCTroop troop;
    troop.m_weapon = static_cast<std::uint16_t>(w);
    // Whole units for a squad; a single machine's strength in tenths of it, exactly.
    troop.m_strength = static_cast<std::uint8_t>(c.squadWeapon ? c.tenthsOrUnits * weapon.strengthPerUnit
                                                               : c.tenthsOrUnits * weapon.strengthPerUnit / 10);
    troop.m_actionState = static_cast<std::uint8_t>(c.state);
    troop.m_countdown = static_cast<std::uint16_t>(c.countdown);
    ASSERT_EQ(troop.getFineUnits(), c.tenthsOrUnits) << "weapon " << w;
    EXPECT_EQ(KRVCProductionStoredListBox::serviceCountLeft(troop), c.countdown + c.rounds * ((full + 9) / 10))
        << "state " << c.state << " units " << c.tenthsOrUnits << (c.squadWeapon ? " squad" : " single");
  }
}

}  // namespace
