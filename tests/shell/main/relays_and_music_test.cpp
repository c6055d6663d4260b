// The running game program driven by real presses and clicks: the troop list asks the main window
// to show a troop everywhere (panel and map), and the music follows the program from the title to
// a game run, through the settings' music switch, and back when the run ends.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "framework/app/application.h"
#include "framework/sound/direct_music.h"
#include "platform/ui/input.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "shell/map/map_window.h"
#include "shell/sound/sound_engines.h"
#include "tests/shell/panel/game_program.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/real_input.h"
#include "windows/trooplist/troop_list_window.h"
#include "world/model/game.h"

namespace {

// Alt held with a letter: the menu bar opens the popup with that access key.
void altWith(char letter) {
  platform::ui::injectKey(VK_MENU, true);
  pressKey(letter);
  platform::ui::injectKey(VK_MENU, false);
}

KRVCSoundEngines* enginesOf(KRVCMainWindow* window) { return dynamic_cast<KRVCSoundEngines*>(window->soundEngines()); }

// What the music does at one moment: the track's file name and whether it sounds.
struct MusicSeen {
  std::string file;
  bool playing = false;
  bool operator==(const MusicSeen&) const = default;
};

std::string fileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

MusicSeen musicOf(KRVCMainWindow* window) {
  MusicSeen seen;
  KRVCSoundEngines* engines = enginesOf(window);
  if (!engines || !engines->musicPlayer()) return seen;
  seen.file = fileNameOf(engines->musicFile());
  seen.playing = engines->musicPlayer()->isPlaying(SoundBgm);
  return seen;
}

std::ostream& operator<<(std::ostream& out, const MusicSeen& seen) { return out << seen.file << (seen.playing ? " playing" : " silent"); }

// The settings dialog opened from the file menu by its access keys; inside its loop a click on the
// music switch, then on OK.
void switchMusicInSettings() {
  runInLoop([] { altWith('F'); });
  runInLoop([] { pressKey('T'); });
  auto dialog = std::make_shared<HWND>(nullptr);
  runInLoop([dialog] {
    *dialog = GetActiveWindow();
    clickWindow(GetDlgItem(*dialog, 1012));
  });
  runInLoop([dialog] { clickWindow(GetDlgItem(*dialog, 1000)); });
}

}  // namespace

TEST(MainWindowRelays, ShowingATroopFromTheTroopListReachesThePanelAndTheMap) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  int local = -1, wanted = -1, shownList = -2, shownTroop = -2;
  bool listOpen = false, entering = false, enteringBefore = true;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    startSampleGame(main);
    // The clock goes on (F12): orders may be entered while it runs.
    runInLoop([] { pressKey(VK_F12); });
    runInLoop([] { pressKey(VK_F9); });
    // A double click on a row, at its left end (the number column).
    runInLoop([&, window] {
      local = window->world().getLocalCountry();
      auto* list = dynamic_cast<KRVCTroopListWindow*>(window->getChild(KRVCChildTroopList));
      listOpen = list != nullptr && IsWindowVisible(list->getHandle());
      ASSERT_TRUE(listOpen);
      ASSERT_FALSE(list->rows().empty());
      // A shown row other than the first, of a troop on the map.
      int row = 1;
      while (row < static_cast<int>(list->rows().size()) && !isTroopRowValid(window->world(), list->rows()[static_cast<std::size_t>(row)])) ++row;
      ASSERT_LT(row, static_cast<int>(list->rows().size()));
      wanted = static_cast<int>(list->rows()[static_cast<std::size_t>(row)] >> 16);
      auto* map = dynamic_cast<KRVCMapWindow*>(window->getMapWindow());
      enteringBefore = map != nullptr && map->isEntering();
      HWND box = GetDlgItem(list->getHandle(), KRVCTroopListWindow::kList);
      RECT r{};
      ASSERT_NE(SendMessageA(box, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r)), LB_ERR);
      POINT at{r.left + 4, (r.top + r.bottom) / 2};
      ClientToScreen(box, &at);
      platform::ui::injectClick(platform::ui::MouseButton::Left, at.x, at.y);
      platform::ui::injectClick(platform::ui::MouseButton::Left, at.x, at.y);
    });
    // The list's own show command, then the relays' posts, each a turn of the loop.
    for (int turn = 0; turn < 3; ++turn) runInLoop([] {});
    runInLoop([&, window] {
      window->getPanelTroop(shownList, shownTroop);
      auto* map = dynamic_cast<KRVCMapWindow*>(window->getMapWindow());
      entering = map != nullptr && map->isEntering();
    });
    closeGameProgram(main);
  });
  EXPECT_TRUE(listOpen);
  ASSERT_GE(local, 0);
  EXPECT_EQ(shownList, local);
  EXPECT_EQ(shownTroop, wanted);
  // The map selected the player's own troop: its order entry began.
  EXPECT_FALSE(enteringBefore);
  EXPECT_TRUE(entering);
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST(GameMusic, TheTitleTrackTheSidesAnthemTheMusicSwitchAndTheTitleTrackAgain) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  MusicSeen atLayout, inGame, switchedOff, switchedOn, afterRun;
  std::string anthem;
  bool offSaved = true, onSaved = false, runEnded = false;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    runUntil(skipOpening(window));
    runInLoop([&, window] { atLayout = musicOf(window); });
    startSampleGame(main);
    runInLoop([&, window, game] {
      inGame = musicOf(window);
      std::string path;
      game->getMusicFilePath(path, game->getLocalCountry() + 1);
      anthem = fileNameOf(path);
    });
    switchMusicInSettings();
    runInLoop([&, window, game] {
      switchedOff = musicOf(window);
      offSaved = game->environment().PlayBGM != 0;
    });
    switchMusicInSettings();
    runInLoop([&, window, game] {
      switchedOn = musicOf(window);
      onSaved = game->environment().PlayBGM != 0;
    });
    // The run ended from the file menu; nothing to save, so nothing is asked.
    runUntil([window] { return markSavedOnceComputerPlayersRest(window); });
    runInLoop([] { altWith('F'); });
    runInLoop([] { pressKey('C'); });
    runInLoop([&, window, game] {
      runEnded = !game->isRunning();
      afterRun = musicOf(window);
    });
    closeGameProgram(main);
  });
  EXPECT_EQ(atLayout, (MusicSeen{"START.wav", true}));
  ASSERT_FALSE(anthem.empty());
  EXPECT_EQ(inGame, (MusicSeen{anthem, true}));
  EXPECT_FALSE(offSaved);
  EXPECT_FALSE(switchedOff.playing);
  EXPECT_TRUE(onSaved);
  EXPECT_EQ(switchedOn, (MusicSeen{anthem, true}));
  EXPECT_TRUE(runEnded);
  EXPECT_EQ(afterRun, (MusicSeen{"START.wav", true}));
  EXPECT_TRUE(boxes.boxes().empty());
}
