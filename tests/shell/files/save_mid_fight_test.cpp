// A game saved through the file menu while its troops fight, opened again through the menu and
// played on: it reaches the same state as the game that simply went on.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/app/application.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "tests/shell/files/game_program_steps.h"
#include "tests/shell/main/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"
#include "world/model/action_codes.h"
#include "world/model/game.h"
#include "world/model/record_io.h"

namespace {

// The clock, the dice, the sides' money and every troop; the computer players' own notes left out.
std::string worldDigest(KRVCGame& w) {
  // The text is only an input to the hash, built in a fixed order: clock and random position
  // first, then for each side its money and its troops' record bytes. Two worlds must therefore
  // agree in troop order as well as in content.
  std::string s = std::to_string(w.getGameStatus().m_clock) + "/" + std::to_string(w.getRandomPool().getPosition(0));
  for (int side = 0; side < KRVCGame::kCountries; ++side) {
    s += "|" + std::to_string(w.getCountry(side).m_money);
    for (int i = 0; i < w.getTroopCount(side); ++i) {
      // A copy, so that blanking the three fields below leaves the running game as it was.
      KRVCTroop troop = w.getTroop(side, i);
      troop.deployMemo = {};
      troop.aiEvent = {};
      troop.aiTask = {};
      const auto bytes = recordToBytes(troop);
      s.append(bytes.begin(), bytes.end());
    }
  }
  std::uint64_t h = 1469598103934665603ull;
  // Read as unsigned char, a byte above 127 is not sign-extended into the upper bits; the product
  // wraps modulo 2^64.
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return std::to_string(h);
}

// True once the history holds a battle entry, whether or not that battle is still going on.
bool fightInHistory(const KRVCGame& game) {
  for (int i = 0; i < game.getHistoryCount(); ++i)
    if (game.getHistoryEntry(i).kind == KRVCHistoryBattle) return true;
  return false;
}

// Steps: the clock runs from the menu until the minute, then stands again where the player can act.
void playUntil(KRVCMainWindow* window, const std::function<bool()>& reached) {
  runInLoop([window] { SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0); });
  runUntil(reached, 5);
  runInLoop([window] { SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0); });
  // Both conditions must hold before the caller reads or saves the world, so that the digest is
  // taken from a standing game.
  runUntil([window] { return window->world().isCommandPaused() && window->isWaitingForLocalCountry(); });
}

}  // namespace

// One game is saved at its first recorded battle and then played 15 minutes on; the saved file is
// opened in the same program and played to the same minute, and the two digests are compared.
TEST(SaveMidFight, AGameSavedWhileItsTroopsFightPlaysOnAfterOpeningAsItWouldHave) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  TempDir saves;
  const std::string saved = useSaveFolder(saves) + "\\fight.rkd";
  std::string atSave, atOpen, wentOn, resumed;
  int savedAt = -1, endAt = -1;
  bool fighting = false, openingSeen = false;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    runUntil(skipOpening(window, openingSeen));
    startSampleGameOfOnePersonAndTwoComputers(window);
    runUntil([game] { return game->isRunning() && game->isCommandPaused(); });
    // The player's troops head east into the other sides' troops; the fights show no scene.
    runInLoop([window, game] {
      game->environment().ShowFight = 0;
      game->environment().ShowIncome = 0;
      game->environment().ShowBuildDialog = 0;
      game->environment().AutoSave = 0;
      const int side = game->getLocalCountry();
      for (int i = 0; i < game->getTroopCount(side); ++i) {
        const KRVCTroop& t = game->getTroop(side, i);
        // Slots not in use get no order. A troop at column 10, row 5 is sent to column 18, row 7.
        if (t.m_inUse)
          game->issueTroopCommand(side, i, t.m_col + 8, t.m_row + 2, KRVCActionMove, KRVCTroopCommand::Player, 0, 0, false, nullptr);
      }
      SendMessageA(window->getHandle(), WM_COMMAND, ID_SPEED_1, 0);
    });
    // The limit of minute 120 ends the wait when no battle comes; fighting then stays false.
    playUntil(window, [game] { return fightInHistory(*game) || game->getGameStatus().m_clock >= 120; });
    runInLoop([&, window, game] {
      fighting = fightInHistory(*game);
      savedAt = game->getGameStatus().m_clock;
      endAt = savedAt + 15;
      atSave = worldDigest(*game);
      // Posted, not sent: SendMessage would return only once the command was handled, while the
      // file dialog is answered by the next step.
      PostMessageA(window->getHandle(), WM_COMMAND, ID_SAVE_GAME_AS, 0);
    });
    runUntil(fileName(saved));
    // The file may exist before the dialog is gone, so the main window must be active again too.
    runUntil([&saves, window] { return std::filesystem::exists(saves.file("fight.rkd")) && GetActiveWindow() == window->getHandle(); });
    playUntil(window, [&, game] { return game->getGameStatus().m_clock >= endAt; });
    runInLoop([&, window, game] {
      wentOn = std::to_string(game->getGameStatus().m_clock) + " " + worldDigest(*game);
      // The game has moved on since the save; marked as saved, it gives no cause to ask about
      // saving before the other opens.
      game->setSaved(true);
      PostMessageA(window->getHandle(), WM_COMMAND, ID_OPEN_GAME, 0);
    });
    runUntil(fileName(saved));
    runUntil([game, window] { return game->isRunning() && game->isCommandPaused() && window->isWaitingForLocalCountry(); });
    // Taken before the clock runs, so a difference made by saving or loading shows apart from one
    // made by playing on.
    runInLoop([&, game] { atOpen = worldDigest(*game); });
    playUntil(window, [&, game] { return game->getGameStatus().m_clock >= endAt; });
    runInLoop([&, game] { resumed = std::to_string(game->getGameStatus().m_clock) + " " + worldDigest(*game); });
    runUntil([window] {
      if (!markSavedOnceComputerPlayersRest(window)) return false;
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
      return true;
    });
  });
  // Without a battle, equal digests would say nothing about saving in a fight.
  ASSERT_TRUE(fighting) << "no fight by minute " << savedAt;
  EXPECT_EQ(atOpen, atSave);
  EXPECT_EQ(resumed, wentOn);
  // The text before the first space is the clock: saved at minute 47, both runs must stop at
  // exactly 62.
  EXPECT_EQ(resumed.substr(0, resumed.find(' ')), std::to_string(endAt));
}
