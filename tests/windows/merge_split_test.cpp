// The merge and split dialog run modally on copies of two troops: the arrows move one unit at a
// time, the merged values average by units, and the right-hand strength is the dialog's answer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/backend/compositor.h"
#include "platform/core/paint.h"
#include "platform/ui/desktop.h"
#include "platform/ui/window_manager.h"
#include "tests/windows/world_window_fixture.h"
#include "windows/merge/merge_split_dialog.h"
#include "world/model/game.h"
#include "world/model/game_tables_view.h"

namespace {

class MergeSplit : public WorldWindowTest {
 protected:
  void SetUp() override {
    WorldWindowTest::SetUp();
    if (HasFatalFailure()) return;
    for (std::size_t w = 0; w < tables->weapons.size() && weapon < 0; ++w)
      if (tables->weapons[w].unitsPerTroop >= 8 && tables->weapons[w].strengthPerUnit >= 2) weapon = static_cast<int>(w);
    ASSERT_GE(weapon, 0);
    per = tables->weapons[weapon].strengthPerUnit;
  }
  // The world writes its settings when it is deleted: before the test's program folder goes.
  int addTroop(const char* name, int units, int fuel) {
    const int index = game->allocateTroop(0);
    KRVCTroop& t = game->getTroop(0, index);
    std::strncpy(t.m_name, name, sizeof t.m_name - 1);
    t.m_weapon = static_cast<std::uint16_t>(weapon);
    t.m_strength = static_cast<std::uint8_t>(units * per);
    t.m_fuel = static_cast<std::uint16_t>(fuel);
    return index;
  }
  // Clicks the buttons in order while the dialog runs, then checks and closes it with OK.
  void run(KRVCMergeSplitDialog& dialog, std::vector<UINT> clicks, std::function<void(HWND)> check, const char* png = nullptr) {
    script({[&, clicks, check] {
      HWND window = dialog.getHandle();
      for (UINT id : clicks) SendMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
      check(window);
      UpdateWindow(window);
      if (png) { EXPECT_TRUE(platform::backend::writeWindowPng(window, picturePath(png))); }
      SendMessageA(window, WM_COMMAND, MAKEWPARAM(KRVCMergeSplitDialog::kOk, BN_CLICKED), 0);
    }});
    dialog.create();
  }

  int weapon = -1, per = 1;
};

TEST_F(MergeSplit, MergeMovesUnitsRightAveragesAndComesBack) {
  const int mover = addTroop("第一戦車隊", 4, 50);
  const int partner = addTroop("第二戦車隊", 2, 100);
  KRVCMergeDialog dialog(nullptr, *game, 0, mover, partner, 0);
  run(dialog, {KRVCMergeSplitDialog::kRight, KRVCMergeSplitDialog::kRight}, [&](HWND) {
    EXPECT_EQ(dialog.right().getUnits(), 4);
    EXPECT_EQ(dialog.left().getUnits(), 2);
    EXPECT_EQ(dialog.right().m_fuel, 75);  // (100 x 2 + 50 x 2) / 4
    EXPECT_TRUE(dialog.isEnabled(KRVCMergeSplitDialog::kOk));
    EXPECT_TRUE(dialog.isEnabled(KRVCMergeSplitDialog::kLeft));
  }, "merge_dialog.png");
  EXPECT_EQ(dialog.getResult(), 1);
  EXPECT_EQ(dialog.right().m_strength, 4 * per);
  EXPECT_EQ(game->getTroop(0, partner).m_strength, 2 * per);  // the game is untouched
}

TEST_F(MergeSplit, AllUnitsBackRestoresTheStartAndThePartialUnit) {
  const int mover = addTroop("第一戦車隊", 1, 50);
  game->getTroop(0, mover).m_strength = static_cast<std::uint8_t>(per - 1);  // one partial unit
  const int partner = addTroop("第二戦車隊", 2, 100);
  KRVCMergeDialog dialog(nullptr, *game, 0, mover, partner, 0);
  run(dialog, {KRVCMergeSplitDialog::kRight}, [&](HWND) {
    EXPECT_EQ(dialog.right().m_strength, 3 * per);  // a whole unit on the right
    EXPECT_FALSE(dialog.isEnabled(KRVCMergeSplitDialog::kRight));
    SendMessageA(dialog.getHandle(), WM_COMMAND, KRVCMergeSplitDialog::kLeft, 0);
    EXPECT_EQ(dialog.left().m_strength, per - 1);
    EXPECT_EQ(dialog.right().m_fuel, 100);
    EXPECT_FALSE(dialog.isEnabled(KRVCMergeSplitDialog::kOk));
    EXPECT_FALSE(dialog.isEnabled(KRVCMergeSplitDialog::kLeft));
  });
}

TEST_F(MergeSplit, SplitStartsFromHalfAndKeepsOneUnitEachSide) {
  struct Case {
    int units, left, right;
  };
  for (const Case c : {Case{5, 2, 3}, Case{4, 2, 2}}) {
    const int troop = addTroop("第三戦車隊", c.units, 40);
    KRVCSplitDialog dialog(nullptr, *game, 0, troop, 5);
    EXPECT_EQ(dialog.left().getUnits(), c.left);
    EXPECT_EQ(dialog.right().getUnits(), c.right);
    EXPECT_EQ(dialog.left().m_fuel, 35);
    EXPECT_EQ(dialog.right().m_fuel, 34);
    run(dialog, {KRVCMergeSplitDialog::kRight, KRVCMergeSplitDialog::kRight, KRVCMergeSplitDialog::kRight}, [&](HWND) {
      EXPECT_EQ(dialog.left().getUnits(), 1);
      EXPECT_EQ(dialog.right().getUnits(), c.units - 1);
      EXPECT_FALSE(dialog.isEnabled(KRVCMergeSplitDialog::kRight));
    }, c.units == 5 ? "split_dialog.png" : nullptr);
    EXPECT_EQ(dialog.right().m_strength, (c.units - 1) * per);
  }
}

// The dialog is dragged as the other windows are: it cannot be left out of reach.
TEST_F(MergeSplit, ADraggedDialogStaysWithinReach) {
  const int troop = addTroop("第三戦車隊", 4, 40);
  KRVCSplitDialog dialog(nullptr, *game, 0, troop, 0);
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  RECT farRight{5000, 5000, 5446, 5150}, farLeft{-3000, -3000, -2554, -2850};
  run(dialog, {}, [&](HWND window) {
    SendMessageA(window, WM_MOVING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&farRight));
    SendMessageA(window, WM_MOVING, WMSZ_TOPLEFT, reinterpret_cast<LPARAM>(&farLeft));
  });
  EXPECT_EQ(farRight.top, work.bottom - 20);
  EXPECT_EQ(farRight.left, work.right - 20);
  EXPECT_EQ(farRight.right - farRight.left, 446) << "moved, not resized";
  EXPECT_EQ(farLeft.bottom, 20);
  EXPECT_EQ(farLeft.right, 30);
}

// Every opening used to make two fonts that nothing freed: the buttons take the game's UI fonts.
TEST_F(MergeSplit, EveryOpeningUsesTheGamesFontsAndMakesNoneOfItsOwn) {
  const int mover = addTroop("第一戦車隊", 4, 50);
  const int partner = addTroop("第二戦車隊", 2, 100);
  for (int opening = 0; opening < 2; ++opening) {
    KRVCMergeDialog dialog(nullptr, *game, 0, mover, partner, 0);
    HFONT ok = nullptr, arrow = nullptr;
    run(dialog, {}, [&](HWND window) {
      ok = reinterpret_cast<HFONT>(SendDlgItemMessageA(window, KRVCMergeSplitDialog::kOk, WM_GETFONT, 0, 0));
      arrow = reinterpret_cast<HFONT>(SendDlgItemMessageA(window, KRVCMergeSplitDialog::kRight, WM_GETFONT, 0, 0));
    });
    EXPECT_EQ(ok, context->font14()) << opening;
    EXPECT_EQ(arrow, context->font12()) << opening;
  }
}

}  // namespace
