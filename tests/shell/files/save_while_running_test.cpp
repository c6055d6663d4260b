// Saving through the file menu while the clock plays minutes at the fastest speed with two computer
// sides: every save holds the world of one moment between two minutes, each file loads again, and
// a save made with the clock paused gives the same bytes as the world's own save at that moment.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/clock/game_thread.h"
#include "engine/clock/think_thread.h"
#include "framework/app/application.h"
#include "framework/base/ini_key.h"
#include "platform/controls/controls.h"
#include "platform/core/paths.h"
#include "platform/ui/file_dialog.h"
#include "platform/win32.h"
#include "shell/app/game_start.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "tests/shell/files/game_program_steps.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/process_program.h"
#include "tests/support/temp_dir.h"
#include "windows/conditions/condition_setting_dialog.h"
#include "world/model/game.h"
#include "world/model/world_hooks.h"

namespace {

// The main window's hooks, passed on unchanged. Every save asks for the view area first: there the
// observer notes whether a minute was being played while a menu save wrote the file.
class SaveObserver : public KRVCWorldHooks {
 public:
  // The wrapped hooks are kept by reference and not owned, so they must outlive the observer.
  explicit SaveObserver(KRVCWorldHooks& inner) : m_inner(inner) {}

  // Counting rests on each save asking for the view area exactly once: the test compares this
  // count with the number of files it copied. Calls made while menuSave is down are passed on
  // uncounted.
  bool getViewArea(int& col, int& row, int& width, int& height) const override {
    if (menuSave.load()) {
      ++saves;
      // The clock is asked through the inner hooks. With no game thread there is no minute to
      // interrupt, so the save counts in saves alone.
      KRVCGameThread* clock = m_inner.getGameThread();
      if (clock != nullptr && clock->isPlayingMinute()) ++savesInMinute;
    }
    return m_inner.getViewArea(col, row, width, height);
  }

  void postMainNotice(KRVCMainNotice n, std::intptr_t w, std::intptr_t l) override { m_inner.postMainNotice(n, w, l); }
  bool canShowNotices() const override { return m_inner.canShowNotices(); }
  void showDefeatNotice(int country, int reason) override { m_inner.showDefeatNotice(country, reason); }
  void refreshMap() override { m_inner.refreshMap(); }
  bool postMapDisplay(KRVCDisplayRequest r, std::intptr_t w, std::intptr_t l, std::uint32_t ticket) override {
    return m_inner.postMapDisplay(r, w, l, ticket);
  }
  void playAlertSound() override { m_inner.playAlertSound(); }
  void showOccupationNotice(const KRVCBuilding& b, const KRVCBuilding& a) override { m_inner.showOccupationNotice(b, a); }
  void showDestructionNotice(const KRVCBuilding& b, const KRVCBuilding& a) override { m_inner.showDestructionNotice(b, a); }
  void showRepairNotice(const KRVCBuilding& b, const KRVCBuilding& a) override { m_inner.showRepairNotice(b, a); }
  void showPillboxDestructionNotice(const KRVCPillbox& b, const KRVCPillbox& a) override { m_inner.showPillboxDestructionNotice(b, a); }
  void showExplosion(int col, int row, int size) override { m_inner.showExplosion(col, row, size); }
  void playSoundEffect(int number) override { m_inner.playSoundEffect(number); }
  void* getMainWindow() const override { return m_inner.getMainWindow(); }
  bool isDeveloperMode() const override { return m_inner.isDeveloperMode(); }
  bool isHost() const override { return m_inner.isHost(); }
  int getLocalParticipantCountry() const override { return m_inner.getLocalParticipantCountry(); }
  void sendToHost(int m, const KRVCAllianceMessage& b) override { m_inner.sendToHost(m, b); }
  void sendToAll(int m, const KRVCAllianceMessage& b) override { m_inner.sendToAll(m, b); }
  bool carryAllianceResult(const KRVCAllianceMessage& r) override { return m_inner.carryAllianceResult(r); }
  bool submitTroopCommand(int side, int troop, const KRVCTroopCommand& o) override { return m_inner.submitTroopCommand(side, troop, o); }
  void startGameThread() override { m_inner.startGameThread(); }
  void stopGameThread() override { m_inner.stopGameThread(); }
  KRVCGameThread* getGameThread() const override { return m_inner.getGameThread(); }
  bool isWaitingForLocalCountry() const override { return m_inner.isWaitingForLocalCountry(); }
  void setClockSpeed(int speed) override { m_inner.setClockSpeed(speed); }
  void showSelectedTroop(int list, int index, int col, int row) override { m_inner.showSelectedTroop(list, index, col, row); }
  void showSelectedHex(int col, int row) override { m_inner.showSelectedHex(col, row); }
  void refreshViewsAfterSurrender() override { m_inner.refreshViewsAfterSurrender(); }
  void resumeClock() override { m_inner.resumeClock(); }

  // Atomic because the test's step raises the flag on the program's thread, while the clock may be
  // the one writing the file and calling getViewArea.
  std::atomic<bool> menuSave{false};
  // Mutable because getViewArea is const in the hooks interface and still has to count.
  mutable std::atomic<int> saves{0};
  mutable std::atomic<int> savesInMinute{0};

 private:
  KRVCWorldHooks& m_inner;
};

}  // namespace

// The steps handed to runProgram work on the live program and leave their results in the locals
// declared before it, which are checked once it has returned. First one paused save is compared
// with a direct one, then menu saves are repeated against the running clock, and at last every
// copy is loaded into a reset game.
TEST(SaveWhileRunning, MenuSavesDuringFastMinutesHoldOneMomentAndLoad) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  TempDir folder;
  const std::string saveFolder = useSaveFolder(folder);
  const std::string saved = saveFolder + "\\running.rkd";
  const std::string paused = saveFolder + "\\paused.rkd";
  const std::string direct = saveFolder + "\\direct.rkd";
  constexpr int kMinSaves = 20, kMinutes = 10;
  std::vector<std::string> copies;
  bool openingSkipped = false;
  // Equal start values make a run that never reaches its steps fail: -1 - (-1) is 0 minutes, below
  // kMinutes.
  int clockBefore = -1, clockAfter = -1, loaded = 0;
  // Declared out here so that the observer outlives the steps that use it and its counters can
  // still be read after the program has ended.
  std::unique_ptr<SaveObserver> observer;
  KRVCWorldHooks* programHooks = nullptr;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    runUntil(skipOpening(window, openingSkipped));
    startSampleGameOfOnePersonAndTwoComputers(window);
    runUntil([game, window] { return game->isRunning() && game->isCommandPaused() && window->isWaitingForLocalCountry(); });
    // Paused: the first save names the file; the same moment saved by the world itself matches it.
    runInLoop([window] { PostMessageA(window->getHandle(), WM_COMMAND, ID_SAVE_GAME_AS, 0); });
    // The command before this was posted, not sent, so its step returns at once and this one can
    // answer the file dialog.
    runUntil(fileName("running"));
    runUntil([&, game, window] {
      // The steps also run while the save command waits for the clock to write the file, which
      // appears whole (renamed into place) once written.
      if (game->getCurrentSavePath() != saved || !std::filesystem::exists(platform::hostPath(saved)) ||
          !game->getGameThread()->thinkThread().isIdle())
        return false;
      // Kept under another name, because the later menu saves write over running.rkd.
      std::filesystem::copy_file(platform::hostPath(saved), platform::hostPath(paused));
      // Done in the same step as the copy, with the clock still paused, so that no minute can come
      // between the two files being compared.
      EXPECT_TRUE(game->saveGame(direct.c_str(), false, false));
      programHooks = &game->hooks();
      observer = std::make_unique<SaveObserver>(game->hooks());
      // Installed only after the direct save, which therefore never reaches the counters.
      game->setHooks(observer.get());
      SendMessageA(window->getHandle(), WM_COMMAND, ID_SPEED_1, 0);
      SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
      clockBefore = game->getGameStatus().m_clock;
      return true;
    });
    runUntil(
        [&, game, window] {
          // SendMessageA returns only when the command has been handled, so the flag covers the
          // whole save and the copy below takes a finished file.
          observer->menuSave = true;
          SendMessageA(window->getHandle(), WM_COMMAND, ID_SAVE_GAME, 0);
          observer->menuSave = false;
          const std::string copy = saveFolder + "\\copy" + std::to_string(copies.size()) + ".rkd";
          std::filesystem::copy_file(platform::hostPath(saved), platform::hostPath(copy));
          copies.push_back(copy);
          // Both bounds must be met: 20 saves within 6 minutes go on until minute 10, and 10
          // minutes with 15 saves go on until the 20th.
          return copies.size() >= kMinSaves && game->getGameStatus().m_clock >= clockBefore + kMinutes;
        },
        3);
    runInLoop([window] { SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0); });
    // The pause command may take effect only after the current minute, so the hooks and the world
    // are left alone until the clock rests.
    runUntil([game, window] { return game->isCommandPaused() && window->isWaitingForLocalCountry(); });
    runInLoop([&, game, window] {
      clockAfter = game->getGameStatus().m_clock;
      // The program's own hooks go back before the reset and the loads, so that none of their
      // calls reach the observer.
      game->setHooks(programHooks);
      game->resetGame();
      // A file that fails to load adds 0 and the rest are still tried, so the total shows how many
      // failed.
      for (const std::string& copy : copies) loaded += game->loadGame(copy.c_str(), false) ? 1 : 0;
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
    });
  });
  EXPECT_TRUE(openingSkipped);
  // Fatal, because the checks below read through the observer, which stays null if the paused step
  // never completed.
  ASSERT_TRUE(observer);
  EXPECT_EQ(TempDir::readFile(platform::hostPath(paused)), TempDir::readFile(platform::hostPath(direct)));
  EXPECT_GE(clockAfter - clockBefore, kMinutes);
  // Each command wrote the file once, never in the middle of a minute, and each file loads.
  EXPECT_EQ(observer->saves.load(), static_cast<int>(copies.size()));
  EXPECT_EQ(observer->savesInMinute.load(), 0);
  EXPECT_EQ(loaded, static_cast<int>(copies.size()));
  EXPECT_TRUE(boxes.boxes().empty());
}
