#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include <cstring>
#include <memory>

#include "platform/backend/compositor.h"
#include "platform/core/paint.h"
#include "platform/ui/window_manager.h"
#include "tests/windows/world_window_fixture.h"
#include "windows/troops/troop_info_dialog.h"
#include "world/model/game.h"
#include "world/model/game_tables_view.h"

namespace {

class TroopInfo : public WorldWindowTest {
 protected:
  void SetUp() override {
    WorldWindowTest::SetUp();
    if (HasFatalFailure()) return;
    for (std::size_t w = 0; w < tables->weapons.size(); ++w) {
      const KRVCWeapon& weapon = tables->weapons[w];
      bool carries = false;
      for (std::uint8_t mask : weapon.cargoSlotMasks) carries = carries || mask != 0;
      if (carries && carrier < 0) carrier = static_cast<int>(w);
      if (!carries && weapon.unitsPerTroop >= 4 && cargo < 0) cargo = static_cast<int>(w);
    }
    ASSERT_GE(carrier, 0);
    ASSERT_GE(cargo, 0);
    game->getGameStatus().m_viewerMask = 1;  // country 0 is the viewer's own
  }
  // The world writes its settings when it is deleted: before the test's program folder goes.

  int addTroop(int list, int weapon, const char* name) {
    int index = game->allocateTroop(list);
    KRVCTroop& t = game->getTroop(list, index);
    std::strncpy(t.m_name, name, sizeof t.m_name - 1);
    t.m_weapon = static_cast<std::uint16_t>(weapon);
    const KRVCWeapon& w = tables->weapons[weapon];
    t.m_strength = static_cast<std::uint8_t>(w.strengthPerUnit * w.unitsPerTroop);
    t.m_col = 12;
    t.m_row = 7;
    return index;
  }

  // Runs the window and returns what was seen of it while open.
  struct Seen {
    bool opened = false, previous = false, next = false;
    int prevTroop = -1, nextTroop = -1;
  };
  Seen run(int list, int troop, const char* png = nullptr, std::function<void(HWND)> probe = nullptr) {
    Seen seen;
    KRVCTroopInfoDialog dialog(nullptr, *game, list, troop);
    script({[&] {
      HWND window = GetActiveWindow();
      seen.opened = qkCWindow::fromHandle(window) == &dialog;
      if (!seen.opened) return;
      seen.previous = IsWindowVisible(GetDlgItem(window, KRVCTroopInfoDialog::kPrevious)) != FALSE;
      seen.next = IsWindowVisible(GetDlgItem(window, KRVCTroopInfoDialog::kNext)) != FALSE;
      seen.prevTroop = dialog.previousTroop();
      seen.nextTroop = dialog.nextTroop();
      UpdateWindow(window);
      if (png) { EXPECT_TRUE(platform::backend::writeWindowPng(window, picturePath(png))); }
      if (probe) probe(window);
      SendMessageA(window, WM_COMMAND, MAKEWPARAM(KRVCTroopInfoDialog::kClose, BN_CLICKED), 0);
    }});
    dialog.create();
    script({});  // a window that closed at once leaves its step unrun; it must not run later
    EXPECT_EQ(dialog.getResult(), 0);
    return seen;
  }

  int carrier = -1, cargo = -1;
};

TEST_F(TroopInfo, OwnTroopStepsOnlyToRecordsInUse) {
  int unused = addTroop(0, cargo, "空き");
  int shown = addTroop(0, carrier, "第一輸送隊");
  int carried = addTroop(0, cargo, "第二歩兵隊");
  game->getTroop(0, unused).m_inUse = 0;
  game->getTroop(0, shown).m_cargo[0] = static_cast<std::uint16_t>(carried + 1);
  game->getTroop(0, carried).m_strength = 1;  // at most a quarter of its units: drawn red
  game->getTroop(0, shown).m_experience = 700;
  Seen seen = run(0, shown, "troop_info.png");
  ASSERT_TRUE(seen.opened);
  EXPECT_FALSE(seen.previous);  // the lower index is not in use
  EXPECT_EQ(seen.prevTroop, -1);
  EXPECT_TRUE(seen.next);
  EXPECT_EQ(seen.nextTroop, carried);
}

// A full troop of a weapon whose strength reaches 100 (the sample's main battle tank) shows its
// strength as "100/100": the cells are sized for two digits, and clipped to them the window read
// "10/10", a tenth of the troop.
TEST_F(TroopInfo, AStrengthOfThreeDigitsIsShownWhole) {
  int strong = -1;
  for (std::size_t w = 0; w < tables->weapons.size() && strong < 0; ++w) {
    const KRVCWeapon& weapon = tables->weapons[w];
    const int full = weapon.strengthPerUnit * weapon.unitsPerTroop;
    if (full >= 100 && full < 256) strong = static_cast<int>(w);
  }
  ASSERT_GE(strong, 0) << "no weapon of the sample data with a strength of 100 or more";
  const int troop = addTroop(0, strong, "戦車隊");
  int leadingDigit = 0, lastDigitOfMaximum = 0;
  Seen seen = run(0, troop, "troop_info_strength.png", [&](HWND window) {
    // The strength's cell is x 524-536 and the maximum's "/" cell 536-554, rows 396-408.
    leadingDigit = inkIn(window, 514, 396, 524, 408);
    lastDigitOfMaximum = inkIn(window, 554, 396, 564, 408);
  });
  ASSERT_TRUE(seen.opened);
  EXPECT_GT(leadingDigit, 0) << "the strength's first digit is not shown";
  EXPECT_GT(lastDigitOfMaximum, 0) << "the maximum's last digit is not shown";
}

// A full ship troop's fuel of four digits (the sample's destroyer holds 2000) is shown whole: in
// cells sized for three digits, clipped, it read 200/200.
TEST_F(TroopInfo, AFuelOfFourDigitsIsShownWhole) {
  int ship = -1;
  for (std::size_t w = 0; w < tables->weapons.size() && ship < 0; ++w) {
    const KRVCWeapon& weapon = tables->weapons[w];
    if (weapon.packs[weapon.defaultPack].fuelCapacity >= 1000) ship = static_cast<int>(w);
  }
  ASSERT_GE(ship, 0) << "no weapon of the sample data with a fuel capacity of 1000 or more";
  const int troop = addTroop(0, ship, "第一艦隊");
  KRVCTroop& t = game->getTroop(0, troop);
  t.m_pack = tables->weapons[ship].defaultPack;
  t.m_fuel = static_cast<std::uint16_t>(tables->weapons[ship].packs[t.m_pack].fuelCapacity);
  int leadingDigit = 0, lastDigitOfMaximum = 0;
  Seen seen = run(0, troop, "troop_info_fuel.png", [&](HWND window) {
    // The fuel's cell is x 632-650 and the maximum's "/" cell 650-674, rows 396-408.
    leadingDigit = inkIn(window, 626, 396, 632, 408);
    lastDigitOfMaximum = inkIn(window, 674, 396, 682, 408);
  });
  ASSERT_TRUE(seen.opened);
  EXPECT_GT(leadingDigit, 0) << "the fuel's first digit is not shown";
  EXPECT_GT(lastDigitOfMaximum, 0) << "the maximum's last digit is not shown";
}

TEST_F(TroopInfo, EnemyTroopHasNoNavigation) {
  addTroop(3, cargo, "敵一");
  int enemy = addTroop(3, carrier, "敵二");
  addTroop(3, cargo, "敵三");
  Seen seen = run(3, enemy, "troop_info_enemy.png");
  ASSERT_TRUE(seen.opened);
  EXPECT_FALSE(seen.previous);
  EXPECT_FALSE(seen.next);
}

TEST_F(TroopInfo, ClosesAtOnceWhileAnotherCountedDialogIsOpen) {
  int troop = addTroop(0, cargo, "歩兵");
  context->addOpenDialog(1);
  Seen seen = run(0, troop);
  context->addOpenDialog(-1);
  EXPECT_FALSE(seen.opened);
  EXPECT_EQ(context->getOpenDialogCount(), 0);
}

// The game's windows count into the world's one counter, which the game thread polls; the UI, game
// and tick threads change it at once.
TEST_F(TroopInfo, TheGameFormCountsIntoTheWorldsOneCounter) {
  KRVCGame& world = *game;
  KRVCWindowContext gameForm(*tables, &world.openDialogCounter());
  setWindowContext(&gameForm);
  {
    KRVCOpenDialogGuard open;
    EXPECT_EQ(world.getOpenDialogCount(), 1);
    EXPECT_EQ(gameForm.getOpenDialogCount(), 1);
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 20000; ++i) KRVCOpenDialogGuard counted;
    });
  {
    KRVCOpenDialogGuard open;
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(world.getOpenDialogCount(), 1);
  }
  EXPECT_EQ(world.getOpenDialogCount(), 0);
  setWindowContext(context.get());
}

}  // namespace
