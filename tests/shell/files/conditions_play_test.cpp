// The condition settings as a player fills them before a new game: what is chosen there is the game
// that starts (names, funds, troop limits, computer stance, alliances, the day limit, a side left
// out), and an entry the dialog refuses keeps it open with its message.
#include <gtest/gtest.h>

#include <string>

#include "framework/app/application.h"
#include "platform/backend/compositor.h"
#include "platform/controls/controls.h"
#include "platform/win32.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "tests/shell/files/game_program_steps.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "windows/conditions/condition_setting_dialog.h"
#include "world/data/rule_set.h"
#include "world/model/game.h"

namespace {

void type(int id, const char* text) { SetWindowTextA(item(id), text); }
void click(int id) { SendMessageA(item(id), BM_CLICK, 0, 0); }
int alliance(int side, int other) { return KRVC_COND_ALLIANCE + 8 * side + other; }

// Steps: File → new game on the sample map, then the player's choices in the condition settings
// once they are up, then OK.
void newSampleGame(KRVCMainWindow* window, std::function<void()> choices) {
  runInLoop([window] { PostMessageA(window->getHandle(), WM_COMMAND, ID_NEW_GAME, 0); });
  runUntil(fileName("sample.krm"));
  runUntil([choices] {
    if (!item(KRVC_COND_OK)) return false;
    choices();
    return true;
  });
}

// Steps that close the program without the save question.
void closeProgram(KRVCMainWindow* window) {
  runUntil([window] { return closeOnceComputerPlayersRest(window); });
}

std::string pictureOf(const char* name) { return std::string(KRV_BIN_DIR) + "/../tests/" + name; }

}  // namespace

TEST(ConditionChoices, WhatThePlayerSetsIsTheGameThatStarts) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  bool openingSeen = false;
  KRVCCountry sides[3];
  int dayLimit = -1;
  bool running = false;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    runUntil(skipOpening(window, openingSeen));
    newSampleGame(window, [] {
      choose(KRVC_COND_PARTICIPATION + 0, "USER");
      choose(KRVC_COND_PARTICIPATION + 1, "COMP");
      choose(KRVC_COND_PARTICIPATION + 2, "COMP");
      type(KRVC_COND_NAME + 0, "蒼の義勇軍");
      type(KRVC_COND_FUNDS + 0, "12345");
      type(KRVC_COND_TROOP_LIMIT + 0, "77");
      type(KRVC_COND_DAY_LIMIT, "15");
      SendMessageA(item(KRVC_COND_STANCE + 1), CB_SETCURSEL, 2, 0);
      click(alliance(1, 2));
      platform::backend::writeDesktopPng(pictureOf("conditions_chosen.png"));
      press(KRVC_COND_OK);
    });
    runUntil([game] { return game->isRunning() && game->isCommandPaused(); });
    runInLoop([&, game] {
      running = game->isRunning();
      for (int s = 0; s < 3; ++s) sides[s] = game->getCountry(s);
      dayLimit = game->getMapInfo().m_dayLimit;
    });
    closeProgram(window);
  });
  ASSERT_TRUE(running);
  EXPECT_STREQ(sides[0].m_name, "蒼の義勇軍");
  EXPECT_EQ(sides[0].m_control, KRVCCountry::Human);
  EXPECT_EQ(sides[1].m_control, KRVCCountry::Computer);
  EXPECT_EQ(sides[0].m_troopLimit, 77);
  EXPECT_EQ(sides[1].m_aiLevel, 2);
  EXPECT_EQ(sides[1].m_alliance, 0b110);
  EXPECT_EQ(sides[2].m_alliance, 0b110);
  EXPECT_EQ(sides[0].m_alliance, 0b001);
  EXPECT_EQ(dayLimit, 15);
  // The game may have paid its first income already: at least what was set, never the map's.
  EXPECT_GE(sides[0].m_money, 12345);
  EXPECT_LT(sides[0].m_money, 30000);
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST(ConditionChoices, ASideLeftOutIsNotInTheGameAndNoDayLimitIsRefused) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  bool openingSeen = false, refusedStayedOpen = false;
  bool takesPart[3] = {true, true, true};
  int leftOutMoney = -1;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    runUntil(skipOpening(window, openingSeen));
    newSampleGame(window, [&] {
      choose(KRVC_COND_PARTICIPATION + 0, "USER");
      choose(KRVC_COND_PARTICIPATION + 1, "COMP");
      choose(KRVC_COND_PARTICIPATION + 2, "COMP");
      // No day limit: refused, the dialog stays.
      type(KRVC_COND_DAY_LIMIT, "0");
      press(KRVC_COND_OK);
      refusedStayedOpen = item(KRVC_COND_OK) != nullptr;
      type(KRVC_COND_DAY_LIMIT, "20");
      choose(KRVC_COND_PARTICIPATION + 2, "不参戦");
      platform::backend::writeDesktopPng(pictureOf("conditions_left_out.png"));
      press(KRVC_COND_OK);
    });
    runUntil([game] { return game->isRunning() && game->isCommandPaused(); });
    runInLoop([&, game] {
      for (int s = 0; s < 3; ++s) takesPart[s] = game->takesPart(s);
      leftOutMoney = game->getCountry(2).m_money;
      platform::backend::writeDesktopPng(pictureOf("conditions_left_out_game.png"));
    });
    closeProgram(window);
  });
  EXPECT_TRUE(refusedStayedOpen);
  const auto shown = boxes.boxes();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0].text, "日数制限には1～99までを指定してください。");
  EXPECT_EQ(shown[0].caption, "注意");
  EXPECT_TRUE(takesPart[0]);
  EXPECT_TRUE(takesPart[1]);
  EXPECT_FALSE(takesPart[2]);
  EXPECT_EQ(leftOutMoney, 0);
}

namespace {

// What remains of a side in the world: its troops in use, the hex slots that name one of them,
// the buildings it owns.
struct SideTraces {
  int troops = 0;
  int hexSlots = 0;
  int buildings = 0;
};

SideTraces tracesOf(const KRVCGame& game, int side) {
  SideTraces traces;
  for (int list : {side, KRVCGame::kSecondListBase + side})
    for (int i = 0; i < game.getTroopCount(list); ++i) traces.troops += game.getTroop(list, i).m_inUse != 0;
  const KRVCMapSize size = game.getMapSize();
  for (int row = 0; row < size.height; ++row)
    for (int col = 0; col < size.width; ++col)
      for (int layer = 0; layer < KRVCHexOccupancy::kLayers; ++layer) {
        KRVCTroopRef ref;
        if (game.getHexTroop(col, row, layer, ref) && ref.country == side) ++traces.hexSlots;
        if (game.getHexProducingTroop(col, row, layer, ref) && ref.country == side) ++traces.hexSlots;
      }
  for (const KRVCBuilding& b : game.getBuildings()) traces.buildings += b.m_owner == side + 1;
  return traces;
}

}  // namespace

// A side set to "不参戦" for a new game leaves it: nothing of it stays on the map for the others to
// see, bump into or be unable to attack, and the sides that play keep all they had.
TEST(ConditionChoices, ASideLeftOutTakesItsTroopsOffTheMap) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  bool openingSeen = false;
  SideTraces before[3], after[3];
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    runUntil(skipOpening(window, openingSeen));
    newSampleGame(window, [&, game] {
      for (int s = 0; s < 3; ++s) before[s] = tracesOf(*game, s);
      choose(KRVC_COND_PARTICIPATION + 0, "USER");
      choose(KRVC_COND_PARTICIPATION + 1, "COMP");
      choose(KRVC_COND_PARTICIPATION + 2, "不参戦");
      // Without the search rule the player sees every troop on the map, as the rule settings set it.
      game->setRuleValue(KRVCRuleSearch, 0);
      press(KRVC_COND_OK);
    });
    runUntil([game] { return game->isRunning() && game->isCommandPaused(); });
    runInLoop([&, game, window] {
      for (int s = 0; s < 3; ++s) after[s] = tracesOf(*game, s);
      platform::backend::writeDesktopPng(pictureOf("conditions_left_out_map.png"));
      PostMessageA(window->getHandle(), WM_COMMAND, ID_COUNTRY_INFO, 0);
    });
    runInLoop([] { platform::backend::writeDesktopPng(pictureOf("conditions_left_out_sides.png")); });
    closeProgram(window);
  });
  ASSERT_GT(before[2].troops, 0);
  ASSERT_GT(before[2].hexSlots, 0);
  EXPECT_EQ(after[2].troops, 0);
  EXPECT_EQ(after[2].hexSlots, 0);
  EXPECT_EQ(after[2].buildings, 0);
  // The computer side may have bought troops before the first minute.
  for (int s = 0; s < 2; ++s) {
    EXPECT_GE(after[s].troops, before[s].troops) << s;
    EXPECT_GE(after[s].hexSlots, before[s].hexSlots) << s;
    EXPECT_GT(after[s].buildings, 0) << s;
  }
  EXPECT_EQ(after[0].troops, before[0].troops);
  EXPECT_TRUE(boxes.boxes().empty());
}
