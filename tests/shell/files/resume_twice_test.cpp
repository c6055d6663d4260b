// A saved game resumed twice in the game program, with nothing done after the resume but letting the
// clock run at the fastest speed and answering what the game shows, until the game ends: both runs
// end in the same world, with the same end-report figures, history, queued orders and random
// cursor. The second run is in the program that played the first, which keeps nothing of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/clock/game_thread.h"
#include "engine/clock/think_thread.h"
#include "framework/app/application.h"
#include "framework/window/window.h"
#include "platform/core/paths.h"
#include "platform/ui/file_dialog.h"
#include "platform/win32.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "shell/report/end_report_dialog.h"
#include "tests/shell/files/game_program_steps.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"
#include "world/model/game.h"
#include "world/model/record_io.h"

namespace {

// One FNV-1a value per part of the world, so that a difference names its part.
class WorldDigest {
 public:
  explicit WorldDigest(KRVCGame& world) {
    for (int side = 0; side < KRVCGame::kCountries; ++side) {
      add("countries", recordToBytes(world.getCountry(side)));
      for (int base : {0, KRVCGame::kSecondListBase}) {
        const int list = base + side;
        add("troops", world.getTroopCount(list));
        for (int i = 0; i < world.getTroopCount(list); ++i) add("troops", recordToBytes(world.getTroop(list, i)));
      }
    }
    for (const KRVCBuilding& b : world.getBuildings()) add("buildings", recordToBytes(b));
    for (const KRVCHourStats& h : world.getHourStatsList()) add("hour stats", recordToBytes(h));
    for (int i = 0; i < world.getHistoryCount(); ++i) add("history", recordToBytes(world.getHistoryEntry(i)));
    const KRVCCommandQueue& queue = world.getCommandQueue();
    for (int list = 0; list < KRVCCommandQueue::kLists; ++list) {
      add("orders", queue.getCount(list));
      for (int i = 0; i < queue.getCount(list); ++i) add("orders", recordToBytes(queue.getEntry(list, i)));
    }
    add("random cursor", world.getRandomPool().getPosition(0));
    add("random cursor", world.getRandomPool().getPermutation(0));
    add("clock", world.getGameStatus().m_clock);
    add("history count", world.getHistoryCount());
  }
  std::map<std::string, std::uint64_t> parts;

 private:
  template <class Bytes>
  void add(const std::string& part, const Bytes& bytes) {
    for (std::uint8_t b : bytes) mix(part, b);
  }
  void add(const std::string& part, std::int64_t value) {
    for (int i = 0; i < 8; ++i) mix(part, static_cast<std::uint8_t>(value >> (8 * i)));
  }
  void add(const std::string& part, int value) { add(part, static_cast<std::int64_t>(value)); }
  void mix(const std::string& part, std::uint8_t byte) {
    auto [it, fresh] = parts.try_emplace(part, 14695981039346656037ull);
    it->second = (it->second ^ byte) * 1099511628211ull;
  }
};

KRVCEndReportDialog* activeReport() {
  HWND a = GetActiveWindow();
  return a ? dynamic_cast<KRVCEndReportDialog*>(qkCWindow::fromHandle(a)) : nullptr;
}

bool pausedBetweenMinutes(KRVCMainWindow* window) {
  return window->world().isCommandPaused() && window->isWaitingForLocalCountry() && computerPlayersRest(window);
}

// Opens the saved game through the file menu (answering "no" to saving the game that ended) and
// runs it at the fastest speed to its end; the world as the report finds it.
void resumeToTheEnd(KRVCMainWindow* window, std::map<std::string, std::uint64_t>& digest) {
  KRVCGame* game = &window->world();
  runInLoop([window, game] {
    KRVCEnvironment& env = game->environment();
    env.ShowFight = env.ShowIncome = env.ShowBuildDialog = env.MapOnBombAnim = env.MovingFight = 1;
    env.FightOnSkirmex = 1;
    PostMessageA(window->getHandle(), WM_COMMAND, ID_OPEN_GAME, 0);
  });
  runUntil([] {
    if (item(IDNO) != nullptr && !fileDialogUp()) press(IDNO);
    if (!fileDialogUp()) return false;
    SetWindowTextA(item(kFileDialogNameEdit), "resumed.rkd");
    press(IDOK);
    return true;
  });
  runUntil([window, game] { return game->isRunning() && pausedBetweenMinutes(window); });
  runInLoop([window] {
    SendMessageA(window->getHandle(), WM_COMMAND, ID_SPEED_1, 0);
    SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
  });
  // Every notice, scene and effect of the run is answered as a player answers it, at once.
  auto polls = std::make_shared<int>(0);
  runUntil([window, polls] {
    if (activeReport() != nullptr) return true;
    if (HWND a = GetActiveWindow(); a && a != window->getHandle() && IsWindowVisible(a)) {
      PostMessageA(a, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      PostMessageA(a, WM_LBUTTONUP, 0, 0);
      if (++*polls % 10 == 0) PostMessageA(a, qkCWindow::fromHandle(a) ? WM_CLOSE : WM_LBUTTONDOWN, 0, 0);
    }
    return false;
  }, 50);
  runInLoop([&digest, game] {
    digest = WorldDigest(*game).parts;
    int fights = 0;
    for (int i = 0; i < game->getHistoryCount(); ++i) fights += game->getHistoryEntry(i).kind == KRVCHistoryBattle;
    digest["fights"] = static_cast<std::uint64_t>(fights);
    PostMessageA(activeReport()->getHandle(), WM_CLOSE, 0, 0);
  });
  runUntil([] { return activeReport() == nullptr; });
}

}  // namespace

TEST(ResumeTwice, ASavedGameResumedTwiceWithoutInputEndsTheSameWay) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  TempDir folder;
  const std::string saveFolder = useSaveFolder(folder);
  const std::string saved = saveFolder + "\\resumed.rkd";
  // The sample map's game late on its only day, played a while and saved between two minutes.
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    runUntil(skipOpening(window));
    runInLoop([game] {
      const std::string map = platform::storedPath(std::string(KRV_BIN_DIR) + "/map/sample.krm");
      ASSERT_TRUE(game->loadMapFile(map.c_str())) << game->getLastFileError();
      showNoNoticesOfTheRun(game);
      game->getMapInfo().m_dayLimit = 1;
      game->getGameStatus().m_clock = 1440 - 420;
      game->setCurrentSavePath("");
      game->startGame(false);
    });
    runUntil([window] { return pausedBetweenMinutes(window); });
    runInLoop([window] {
      SendMessageA(window->getHandle(), WM_COMMAND, ID_SPEED_1, 0);
      SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
    });
    runUntil([game] { return game->getGameStatus().m_clock >= 1440 - 300; }, 50);
    runInLoop([window] { SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0); });
    runUntil([window] { return pausedBetweenMinutes(window); });
    runInLoop([game, saved] { ASSERT_TRUE(game->saveGame(saved.c_str(), false, false)); });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  std::map<std::string, std::uint64_t> first, second;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    runUntil(skipOpening(window));
    resumeToTheEnd(window, first);
    // Again in the same program, which has played a game since it began.
    resumeToTheEnd(window, second);
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  ASSERT_FALSE(first.empty());
  EXPECT_GT(first["fights"], 0u);  // the hours played hold fights, with their losses and experience
  for (const auto& [part, value] : first) EXPECT_EQ(second[part], value) << part;
  EXPECT_TRUE(boxes.boxes().empty());
}
