// The attack forecast window in both modes and the battle-result window, opened as the engine opens
// them: through the battle display of a fight that the executor or the battle step runs.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/combat/battle_step.h"
#include "engine/combat/combat_values.h"
#include "engine/executor/troop_executor.h"
#include "platform/backend/compositor.h"
#include "platform/core/kernel.h"
#include "platform/core/paint.h"
#include "platform/ui/window_manager.h"
#include "tests/windows/world_window_fixture.h"
#include "windows/battle/attack_forecast_dialog.h"
#include "windows/battle/easy_battle_dialog.h"
#include "world/model/game.h"
#include "world/model/game_tables_view.h"

namespace {

// The main window's side of a fight as the game shows it: the two windows opened modally.
class WindowDisplay : public KRVCBattleDisplay {
 public:
  explicit WindowDisplay(KRVCGame& game) : m_game(game) {}
  bool isMainWindowShown() const override { return true; }
  // The dialog works on a full record, so only the data part is copied in and, after closing,
  // copied back out. The copy back happens whatever the result, so the caller must look at the
  // return value to learn whether the attack goes on.
  int chooseAttackWeapons(KRVCCombatRecordData& record) override {
    KRVCCombatRecord working;
    static_cast<KRVCCombatRecordData&>(working) = record;
    KRVCSelAttackArmsDialog dialog(nullptr, m_game, &working, KRVCSelAttackArmsDialog::kWeaponSelection);
    dialog.create();
    record = working;
    return dialog.getResult();
  }
  // The count rises after `create()` returns, so it tells how many result windows have been opened
  // and closed again.
  void showEasyBattleResult() override {
    KRVCEasyBattleDialog dialog(nullptr, m_game);
    dialog.create();
    ++easyShown;
  }
  int easyShown = 0;

 private:
  KRVCGame& m_game;
};

class FightWindows : public WorldWindowTest {
 protected:
  void SetUp() override {
    WorldWindowTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so the failure has to be
    // checked here before the game is used.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(game->setMapSize(12, 12));
    installCombatRules(*game);
    for (int c = 0; c < KRVCGame::kCountries; ++c) {
      // Gives every country a bit of its own, 1 for country 0, 2 for country 1, 4 for country 2,
      // so no two countries share an alliance bit.
      game->getCountry(c).m_alliance = static_cast<std::uint8_t>(1 << c);
      game->getCountry(c).m_control = KRVCCountry::Computer;
    }
    game->setLocalCountry(0);
    game->getGameStatus().m_viewerMask = 1;
    // Stops at the first weapon of that name, its index becoming the weapon number used by
    // `addTank`.
    for (std::size_t w = 0; w < tables->weapons.size() && tank < 0; ++w)
      if (std::strcmp(tables->weapons[w].name, "主力戦車") == 0) tank = static_cast<int>(w);
    // Without the weapon `tank` would stay -1 and index the tables out of range; a fatal failure
    // here keeps the test body from running.
    ASSERT_GE(tank, 0);
  }
  // Puts a full-strength tank troop on the map and returns its index within the list. Column and
  // row must lie on the 12 by 12 map, so 0 to 11.
  int addTank(int list, int col, int row, const char* name) {
    const int index = game->allocateTroop(list);
    KRVCTroop& t = game->getTroop(list, index);
    std::strncpy(t.m_name, name, sizeof t.m_name - 1);
    t.m_weapon = static_cast<std::uint16_t>(tank);
    t.m_strength = static_cast<std::uint8_t>(t.getFullStrength());
    t.m_col = static_cast<std::uint8_t>(col);
    t.m_row = static_cast<std::uint8_t>(row);
    t.m_pack = tables->weapons[tank].defaultPack;
    // Loads the five slots from the weapon's default pack, so `m_pack` has to be set before this
    // line.
    for (int s = 0; s < 5; ++s) t.m_ammo[s] = static_cast<std::uint16_t>(game->getTables().getPackAmmo(tank, t.m_pack, s));
    t.clearCommand();
    // The hex takes the list number plus one: a troop of list 0 is entered as 1, one of list 1 as
    // 2.
    game->setHexTroop(col, row, 2, list + 1, index);
    return index;
  }
  // Builds a record of list 0 attacking list 1 from the attacker's present hex. Both sides are
  // entered before the weapons are chosen, and the forecast comes last because it rests on those
  // weapons. The record is the caller's own; the world learns of it only through `storeInto`.
  KRVCCombatRecord forecastOf(int attacker, int defender, bool checkRange) {
    KRVCCombatRecord record;
    const KRVCTroop& a = game->getTroop(0, attacker);
    record.setAttackerAt(*game, 0, attacker, a.m_col, a.m_row);
    record.setDefender(*game, 1, defender);
    record.chooseWeapons(*game, checkRange);
    record.forecast(*game);
    return record;
  }

  int tank = -1;
};

TEST_F(FightWindows, WeaponSelectionBeforeAnAttackOrderOfTheExecutor) {
  const int attacker = addTank(0, 5, 5, "第一戦車隊");
  const int defender = addTank(1, 6, 5, "赤軍戦車隊");
  // Called once both troops stand on the map, so that visibility takes their positions into
  // account.
  game->updateVisibility();
  game->environment().SelArms = 1;
  game->environment().SelArmsKind = 1;
  game->setRunning(true);
  WindowDisplay display(*game);
  KRVCWorldTroopExecutor executor;
  executor.bind(*game);
  executor.setBattleDisplay(&display);
  KRVCTroop& t = game->getTroop(0, attacker);
  t.m_command.code = KRVCActionAttack;
  t.m_command.flags |= KRVCTroopCommand::Player;
  // Packs the target into one number, the defender's index in the upper 16 bits and its list, 1,
  // in the lower: index 3 would give 0x30001.
  t.m_command.argument1 = (defender << 16) | 1;

  int attackerButtons = 0, defenderButtons = 0, chosenBefore = -1, chosenAfter = -1, losses = -1;
  bool callOffEnabled = false;
  script({[&] {
    HWND d = GetActiveWindow();
    auto* dialog = dynamic_cast<KRVCSelAttackArmsDialog*>(qkCWindow::fromHandle(d));
    ASSERT_NE(dialog, nullptr);
    for (int s = 0; s < 5; ++s) {
      // A slot without a button yields a null handle and adds nothing, so the sum is the number of
      // buttons the window made for that side.
      attackerButtons += GetDlgItem(d, KRVCSelAttackArmsDialog::slotControl(0, s)) ? 1 : 0;
      defenderButtons += GetDlgItem(d, KRVCSelAttackArmsDialog::slotControl(1, s)) ? 1 : 0;
    }
    callOffEnabled = IsWindowEnabled(GetDlgItem(d, KRVCSelAttackArmsDialog::kCallOff)) != FALSE;
    losses = dialog->getExpectedLosses(1);
    UpdateWindow(d);
    EXPECT_TRUE(platform::backend::writeWindowPng(d, picturePath("forecast_selection.png")));
    // Choose the other usable slot: the record and its values follow.
    for (int s = 0; s < 5; ++s) {
      HWND button = GetDlgItem(d, KRVCSelAttackArmsDialog::slotControl(0, s));
      if (button == nullptr) continue;
      // The slot in use has its button disabled. If slot 0 is disabled and slot 1 enabled,
      // `chosenBefore` becomes 0 and slot 1 is clicked; if slot 0 is already enabled it is clicked
      // at once and `chosenBefore` stays -1.
      if (!IsWindowEnabled(button)) {
        chosenBefore = s;
        continue;
      }
      chosenAfter = s;
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(KRVCSelAttackArmsDialog::slotControl(0, s), BN_CLICKED), 0);
      break;
    }
    // The click was sent, not posted, so the newly chosen slot's button must already be disabled
    // here.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, KRVCSelAttackArmsDialog::slotControl(0, chosenAfter))));
    UpdateWindow(d);
    EXPECT_TRUE(platform::backend::writeWindowPng(d, picturePath("forecast_selection_changed.png")));
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(KRVCSelAttackArmsDialog::kGo, BN_CLICKED), 0);
  }});
  game->getRandomPool().fill();
  // The window opens and closes inside this call, which is when the script fills the locals
  // checked below.
  executor.stepTroop(0, attacker);
  EXPECT_GE(attackerButtons, 2);
  EXPECT_EQ(defenderButtons, 0);  // in this mode only the local side chooses
  EXPECT_TRUE(callOffEnabled);
  EXPECT_GT(losses, 0);
  ASSERT_GE(chosenAfter, 0);
  EXPECT_NE(chosenAfter, chosenBefore);
  // The fight was fought with the slot chosen in the window.
  EXPECT_EQ(game->getCombatRecord().entries[0].slot, chosenAfter);
  EXPECT_EQ(game->getHistoryCount(), 1);
  EXPECT_EQ(context->getOpenDialogCount(), 0);
}

TEST_F(FightWindows, ForecastBeforeAnOrderOffersBothSidesAndCanCallOff) {
  const int attacker = addTank(0, 5, 5, "第一戦車隊");
  const int defender = addTank(1, 7, 5, "赤軍戦車隊");
  game->updateVisibility();
  // As the order entry asks before an attack order: weapons chosen without the range test.
  KRVCCombatRecord record = forecastOf(attacker, defender, false);
  // The dialog gets the test's own record by pointer, so its weapon slot can be read from `record`
  // after closing.
  KRVCSelAttackArmsDialog dialog(nullptr, *game, &record, KRVCSelAttackArmsDialog::kForecast);
  int defenderButtons = 0, losses = -1, strengthLead[2] = {};
  script({[&] {
    HWND d = GetActiveWindow();
    for (int s = 0; s < 5; ++s) defenderButtons += GetDlgItem(d, KRVCSelAttackArmsDialog::slotControl(1, s)) ? 1 : 0;
    losses = dialog.getExpectedLosses(1);
    UpdateWindow(d);
    // Each full tank troop's strength of 100 in its header: the cell (x0 + 276)-(x0 + 288) holds
    // two digits, so the first of three stands left of it (clipped to the cell it read "10").
    for (int side = 0; side < 2; ++side) strengthLead[side] = inkIn(d, 300 * side + 268, 52, 300 * side + 276, 64);
    EXPECT_TRUE(platform::backend::writeWindowPng(d, picturePath("forecast_order.png")));
    // The right mouse button calls the attack off, which is the result 0 checked at the end.
    SendMessageA(d, WM_RBUTTONDOWN, 0, 0);
  }});
  dialog.create();
  EXPECT_GE(defenderButtons, 1);
  // Only a strength of three digits puts ink in the strips measured above, so the two checks that
  // follow depend on this one.
  ASSERT_EQ(game->getTroop(0, attacker).m_strength, 100);
  EXPECT_GT(strengthLead[0], 0) << "the attacker's strength lost a digit";
  EXPECT_GT(strengthLead[1], 0) << "the defender's strength lost a digit";
  EXPECT_GE(record.attacker().slot, 0);
  EXPECT_GT(losses, 0);
  EXPECT_EQ(dialog.getResult(), 0);
}

TEST_F(FightWindows, AnAttackedPlayerWhoCannotSeeTheAttackerOnlyGoesOn) {
  game->setRuleValue(KRVCRuleSearch, 1);
  // The local player is now the defending side, while the attacker still comes from list 0.
  game->setLocalCountry(1);
  // Opposite corners of the map keep the two troops as far apart as it allows; the forecast
  // therefore skips the range test.
  const int attacker = addTank(0, 0, 0, "第一戦車隊");
  const int defender = addTank(1, 11, 11, "赤軍戦車隊");
  game->updateVisibility();
  // The case depends on the attacker being hidden from country 1, so the test stops here if it can
  // be seen.
  ASSERT_FALSE(game->isTroopVisibleTo(1, 0, attacker));
  KRVCCombatRecord record = forecastOf(attacker, defender, false);
  KRVCSelAttackArmsDialog dialog(nullptr, *game, &record, KRVCSelAttackArmsDialog::kWeaponSelection);
  int buttons = 0;
  // Starts as true, so the false expected below also shows that the script ran.
  bool callOffEnabled = true;
  script({[&] {
    HWND d = GetActiveWindow();
    for (int side = 0; side < 2; ++side)
      for (int s = 0; s < 5; ++s) buttons += GetDlgItem(d, KRVCSelAttackArmsDialog::slotControl(side, s)) ? 1 : 0;
    callOffEnabled = IsWindowEnabled(GetDlgItem(d, KRVCSelAttackArmsDialog::kCallOff)) != FALSE;
    UpdateWindow(d);
    EXPECT_TRUE(platform::backend::writeWindowPng(d, picturePath("forecast_hidden_attacker.png")));
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  }});
  dialog.create();
  // Closing ends only the window; the dialog object is still alive and can be asked about entry 0,
  // the attacker.
  EXPECT_FALSE(dialog.isEntryVisible(0));
  EXPECT_EQ(buttons, 0);
  EXPECT_FALSE(callOffEnabled);
  EXPECT_EQ(dialog.getResult(), 1);
}

TEST_F(FightWindows, EasyResultCrossesOutTheLossesAndClosesItself) {
  game->environment().FightOnSkirmex = 0;
  game->getGameStatus().m_viewerMask = 0xFF;
  game->setRunning(true);
  const int attacker = addTank(0, 5, 5, "第一戦車隊");
  const int defender = addTank(1, 6, 5, "赤軍戦車隊");
  game->updateVisibility();
  KRVCCombatRecord record = forecastOf(attacker, defender, true);
  // The battle step works from the world's record, so the local forecast has to be stored before
  // `runBattle`.
  record.storeInto(*game);
  game->setRuleValue(KRVCRuleCriticalHit, 1);
  game->getRandomPool().fill();
  WindowDisplay display(*game);
  int crosses = -1, blinks = -1;
  script({[&] {
    HWND d = GetActiveWindow();
    auto* dialog = dynamic_cast<KRVCEasyBattleDialog*>(qkCWindow::fromHandle(d));
    ASSERT_NE(dialog, nullptr);
    // Let the loss steps run, then look. They come from the dialog's timer, which a loaded machine
    // runs late: waited for by their count and a first blink (the window closes itself only
    // seconds after the last step), with a time limit only against a hang.
    const int losses = std::max(dialog->getLosses(0), dialog->getLosses(1));
    const DWORD giveUp = GetTickCount() + 60000;
    MSG m;
    // This step holds up the dialog's own loop, so the timer messages that advance the losses must
    // be dispatched here. IsWindow comes first to end the wait as soon as the window has closed
    // itself.
    while (IsWindow(d) && (dialog->getDropStep() < losses || dialog->getBlinkCount() == 0) && GetTickCount() < giveUp) {
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
      Sleep(10);
    }
    // Leaves both counts at -1, so the checks after the battle fail if the window closed before it
    // was looked at.
    if (!IsWindow(d)) return;
    crosses = dialog->getDropStep();
    blinks = dialog->getBlinkCount();
    // The steps run up to the larger of the two losses: with 3 on one side and 5 on the other, the
    // count ends at 5.
    EXPECT_EQ(crosses, losses);
    UpdateWindow(d);
    EXPECT_TRUE(platform::backend::writeWindowPng(d, picturePath("easy_result.png")));
  }});
  runBattle(*game, display);
  EXPECT_EQ(display.easyShown, 1);
  EXPECT_GE(crosses, 0);
  EXPECT_GT(blinks, 0);
  // The window closed by itself; the fight's results were applied after it.
  const KRVCCombatRecord after = KRVCCombatRecord::fromWorld(*game);
  // The local `record` still holds the forecast, so the expected strength is taken from the record
  // read back from the world.
  EXPECT_EQ(game->getTroop(1, defender).m_strength, after.defender().strengthAfter);
}

}  // namespace
