// The running game program driven by real presses and clicks: the troop list asks the main window
// to show a troop everywhere (panel and map), and the music follows the program from the title to
// a game run, through the settings' music switch, and back when the run ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "framework/app/application.h"
#include "framework/sound/direct_music.h"
#include "platform/backend/compositor.h"
#include "platform/win32.h"
#include "platform/core/paths.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/frame_layout.h"
#include "platform/ui/input.h"
#include "shell/app/game_start.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "shell/map/map_window.h"
#include "windows/common/map_preview_controls.h"
#include "shell/sound/sound_engines.h"
#include "tests/shell/panel/game_program.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/process_program.h"
#include "tests/support/real_input.h"
#include "tests/support/temp_dir.h"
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
// The dialog's picture is written once it is up when shot is given.
void switchMusicInSettings(const std::string& shot = "") {
  runInLoop([] { altWith('F'); });
  runInLoop([] { pressKey('T'); });
  auto dialog = std::make_shared<HWND>(nullptr);
  runInLoop([dialog, shot] {
    *dialog = GetActiveWindow();
    if (!shot.empty()) {
      UpdateWindow(*dialog);
      EXPECT_TRUE(platform::backend::writeWindowPng(*dialog, shot));
    }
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
    switchMusicInSettings(testPicturePath("program_environment_dialog.png"));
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

namespace {

// The entry of the open file dialog's list that shows name, clicked; false when it is not listed.
bool clickListedFile(HWND dialog, const char* name) {
  HWND list = GetDlgItem(dialog, kFileDialogFileList);
  const LRESULT index = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
  RECT r{};
  if (index == LB_ERR || SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)) == LB_ERR) return false;
  POINT at{r.left + 8, (r.top + r.bottom) / 2};
  ClientToScreen(list, &at);
  platform::ui::injectClick(platform::ui::MouseButton::Left, at.x, at.y);
  return true;
}

// The child window of the preview area inside a file dialog.
HWND previewAreaOf(HWND dialog) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (GetDlgItem(child, 1001)) return child;
  return nullptr;
}

std::string textOf(HWND parent, int id) {
  char buffer[256] = {};
  GetDlgItemTextA(parent, id, buffer, sizeof buffer);
  return buffer;
}

}  // namespace

// The new-game dialog from the file menu: a click on a map fills the preview, the buildings switch
// redraws it, a file that is no map empties it again, and Cancel starts nothing.
TEST(GameFileDialogs, TheNewGameDialogFromTheMenuPreviewsTheClickedMap) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  struct Preview {
    std::string name, size, days;
    bool content = false;
    int row = -1;
  } map, broken;
  std::string title, shot = testPicturePath("program_new_game_dialog.png");
  bool brokenListed = false, shotWritten = false, running = true;
  // A file in this process's map folder that bears a map's name and is no map.
  std::ofstream(processProgramFolder(KRV_BIN_DIR) + "/map/broken.krm") << "not a map";
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    runUntil(skipOpening(window));
    runInLoop([] { altWith('F'); });
    runInLoop([] { pressKey('N'); });
    auto dialog = std::make_shared<HWND>(nullptr);
    runInLoop([&, dialog] {
      *dialog = GetActiveWindow();
      char caption[64] = {};
      GetWindowTextA(*dialog, caption, sizeof caption);
      title = caption;
      ASSERT_TRUE(clickListedFile(*dialog, "sample.krm"));
    });
    runInLoop([&, dialog] { clickWindow(GetDlgItem(previewAreaOf(*dialog), 1003)); });
    auto read = [dialog](Preview& p) {
      HWND area = previewAreaOf(*dialog);
      p.name = textOf(area, 1000);
      p.size = textOf(area, 1008);
      p.days = textOf(area, 1005);
      auto* preview = dynamic_cast<KRVCMapPreviewControl*>(qkCWindow::fromHandle(GetDlgItem(area, 1001)));
      p.content = preview && preview->m_bHasContent;
      p.row = preview ? preview->m_terrainRow : -1;
    };
    runInLoop([&, dialog, read] {
      read(map);
      UpdateWindow(*dialog);
      shotWritten = platform::backend::writeWindowPng(*dialog, shot);
      brokenListed = clickListedFile(*dialog, "broken.krm");
    });
    runInLoop([&, dialog, read] {
      read(broken);
      clickWindow(GetDlgItem(*dialog, IDCANCEL));
    });
    runInLoop([&, window] {
      running = window->world().isRunning();
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
    });
  });
  EXPECT_EQ(title, "新規ｹﾞｰﾑ");
  EXPECT_EQ(map.name, "マップ名：サンプルマップ");
  EXPECT_EQ(map.size, "サイズ：24x18");
  EXPECT_EQ(map.days, "30日間");
  EXPECT_TRUE(map.content);
  EXPECT_EQ(map.row, 1);
  EXPECT_TRUE(shotWritten);
  ASSERT_TRUE(brokenListed);
  EXPECT_EQ(broken.name, "マップ名：");
  EXPECT_EQ(broken.size, "サイズ：");
  EXPECT_EQ(broken.days, "");
  EXPECT_FALSE(broken.content);
  EXPECT_FALSE(running);
  EXPECT_TRUE(boxes.boxes().empty());
}

// Saving under a new name, again under the same name (asked first, and refused), and resuming the
// save, each through the file menu and typed or clicked in its dialog.
TEST(GameFileDialogs, SaveAsAsksBeforeOverwritingAndTheLoadDialogPreviewsTheSave) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDNO);
  const std::string saved = processProgramFolder(KRV_BIN_DIR) + "/save/first.rkd";
  std::string saveTitle, loadTitle, info, shot = testPicturePath("program_load_game_dialog.png");
  std::uintmax_t sizeAfterSave = 0, sizeAfterRefusal = 0;
  int clockSaved = -1, clockResumed = -2;
  bool listed = false, shotWritten = false, resumed = false;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    auto saveAs = [&saveTitle] {
      runInLoop([] { altWith('F'); });
      runInLoop([] { pressKey('A'); });
      runInLoop([&saveTitle] {
        HWND dialog = GetActiveWindow();
        char caption[64] = {};
        GetWindowTextA(dialog, caption, sizeof caption);
        saveTitle = caption;
        clickWindow(GetDlgItem(dialog, kFileDialogNameEdit));
      });
      runInLoop([] { platform::ui::injectText("first"); });
      runInLoop([] { pressKey(VK_RETURN); });
    };
    runUntil([window] { return computerPlayersRest(window); });
    saveAs();
    runUntil([game] { return game->isSaved() && !GetDlgItem(GetActiveWindow(), kFileDialogNameEdit); });
    runInLoop([&, game] {
      clockSaved = game->getGameStatus().m_clock;
      std::error_code error;
      sizeAfterSave = std::filesystem::file_size(saved, error);
      ASSERT_FALSE(error) << saved;
      std::filesystem::resize_file(saved, sizeAfterSave - 1, error);  // a change that a second save would undo
    });
    saveAs();
    runUntil([] { return !GetDlgItem(GetActiveWindow(), kFileDialogNameEdit); });
    runInLoop([&] {
      std::error_code error;
      sizeAfterRefusal = std::filesystem::file_size(saved, error);
    });
    runUntil([window] { return markSavedOnceComputerPlayersRest(window); });
    runInLoop([] { altWith('F'); });
    runInLoop([] { pressKey('O'); });
    runInLoop([&] {
      HWND dialog = GetActiveWindow();
      char caption[64] = {};
      GetWindowTextA(dialog, caption, sizeof caption);
      loadTitle = caption;
      listed = clickListedFile(dialog, "first.rkd");
    });
    runInLoop([&] {
      HWND dialog = GetActiveWindow();
      info = textOf(previewAreaOf(dialog), 1013);
      UpdateWindow(dialog);
      shotWritten = platform::backend::writeWindowPng(dialog, shot);
    });
    runInLoop([&] {
      std::error_code error;
      std::filesystem::resize_file(saved, sizeAfterSave, error);
    });
    runInLoop([] { clickWindow(GetDlgItem(GetActiveWindow(), IDOK)); });
    runUntil([game, window] { return game->isRunning() && game->isCommandPaused() && window->isWaitingForLocalCountry(); });
    runInLoop([&, game] {
      resumed = game->getCurrentSavePath().find("first.rkd") != std::string::npos;
      clockResumed = game->getGameStatus().m_clock;
    });
    closeGameProgram(main);
  });
  EXPECT_EQ(saveTitle, "名前を付けてｹﾞｰﾑを保存");
  ASSERT_GT(sizeAfterSave, 0u);
  // The second save was refused at the question: the file is as it was left.
  EXPECT_EQ(sizeAfterRefusal, sizeAfterSave - 1);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "同じ名前のファイルが存在しています。\n上書きしますか？");
  EXPECT_EQ(boxes.boxes()[0].caption, "確認");
  EXPECT_EQ(loadTitle, "ｹﾞｰﾑを再開する");
  EXPECT_TRUE(listed);
  EXPECT_NE(info.find("日　付："), std::string::npos) << info;
  EXPECT_TRUE(shotWritten);
  EXPECT_TRUE(resumed);
  EXPECT_EQ(clockResumed, clockSaved);
}

// The save question over a game left from the file menu, dragged by its caption with the mouse off
// the screen's bottom and then off its left edge: it stays within reach (its top 20 above the work
// area's bottom, its right edge at x = 30).
TEST(GameWindowHelpers, TheSaveQuestionDraggedOffTheScreenStaysWithinReach) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  RECT offLeft{}, offBottom{}, work{};
  std::string caption;
  bool stillRunning = false, shotWritten = false;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    runUntil([window] { return computerPlayersRest(window); });
    runInLoop([game] { game->setSaved(false); });
    runInLoop([] { altWith('F'); });
    runInLoop([] { pressKey('C'); });
    auto question = std::make_shared<HWND>(nullptr);
    // A press on the caption at (x, y) of the screen, a move to (toX, toY), a release there.
    auto drag = [](int x, int y, int toX, int toY) {
      platform::ui::injectMouseMove(x, y);
      platform::ui::injectMouseButton(platform::ui::MouseButton::Left, true, x, y);
      platform::ui::injectMouseMove((x + toX) / 2, (y + toY) / 2);
      platform::ui::injectMouseMove(toX, toY);
      platform::ui::injectMouseButton(platform::ui::MouseButton::Left, false, toX, toY);
    };
    runInLoop([&, question, drag] {
      *question = GetActiveWindow();
      char text[64] = {};
      GetWindowTextA(*question, text, sizeof text);
      caption = text;
      shotWritten = platform::backend::writeWindowPng(*question, testPicturePath("program_save_question.png"));
      SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
      platform::ui::FrameLayout frame;
      platform::ui::frameLayoutOf(*question, frame);
      const int x = (frame.caption.left + frame.caption.right) / 2, y = (frame.caption.top + frame.caption.bottom) / 2;
      drag(x, y, x, work.bottom - 1);
    });
    // Then by the caption's end left of the close box, which is still on the screen.
    runInLoop([&, question, drag] {
      GetWindowRect(*question, &offBottom);
      platform::ui::FrameLayout frame;
      platform::ui::frameLayoutOf(*question, frame);
      const int y = (frame.caption.top + frame.caption.bottom) / 2;
      drag(frame.closeBox.left - 3, y, 0, y);
    });
    runInLoop([&, question] {
      GetWindowRect(*question, &offLeft);
      PostMessageA(*question, WM_COMMAND, IDCANCEL, 0);
    });
    runInLoop([&, game] { stillRunning = game->isRunning(); });
    closeGameProgram(main);
  });
  EXPECT_EQ(caption, "確認");
  EXPECT_TRUE(shotWritten);
  EXPECT_EQ(offBottom.top, work.bottom - 20);
  EXPECT_EQ(offLeft.right, 30);
  EXPECT_EQ(offLeft.top, work.bottom - 20);
  EXPECT_TRUE(stillRunning);
}

namespace {

// A data folder of the test's own: links to the sample data's files and folders but for one file,
// which is written with the bytes given (or left out when they are null).
void makeDataFolder(const std::string& folder, const char* damaged, const char* bytes) {
  for (const auto& entry : std::filesystem::directory_iterator(KRV_BIN_DIR)) {
    const std::string name = entry.path().filename().string();
    if (name == damaged) continue;
    std::filesystem::create_symlink(entry.path(), folder + "/" + name);
  }
  if (damaged && bytes) std::ofstream(folder + "/" + damaged, std::ios::binary) << bytes;
}

}  // namespace

extern KRVCGameStartOptions g_startOptions;

// The game started on data files it lacks or that are damaged: a missing table is named in a box
// and the program ends without a window; with a damaged one (read as far as it goes, an empty
// table at worst) the program runs, and the sample map either starts a game that runs its first
// minute or is refused with a reason; it closes in every case.
TEST(GameStartUp, MissingOrDamagedDataNeverCrashesTheProgram) {
  struct Case {
    const char* what;
    const char* file;
    const char* bytes;
    const char* box;  // null: the game starts
  } cases[] = {
      {"the sample data", "", nullptr, nullptr},
      {"no weapon table", "weapon.dat", nullptr, "兵器データ weapon.dat が見つかりません"},
      {"no terrain table", "land.dat", nullptr, "地形データ land.dat が見つかりません"},
      {"a weapon table cut short", "weapon.dat", "KRV", nullptr},
      {"a terrain table of rubbish", "land.dat", "rubbish,rubbish,rubbish\r\n,\r\n9,9,9,9", nullptr},
      {"an armament table of rubbish", "warm.dat", "1,2,3\r\n\x82", nullptr},
      {"no production types", "producttype.dat", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir data;
    makeDataFolder(data.path(), c.file, c.bytes);
    qkCApplication app;
    MessageBoxRecorder boxes(IDOK);
    bool started = false, loaded = false, ranAMinute = false;
    std::string refusal;
    platform::setModuleFileNameForTesting(platform::storedPath(processProgramPath(KRV_BIN_DIR, "shell_main_program_tests")));
    g_startOptions.dataFolder = data.path();
    g_startOptions.afterStart = [&](KRVCMainWindow& main) {
      started = true;
      KRVCMainWindow* window = &main;
      KRVCGame* game = &main.world();
      runUntil(skipOpening(window));
      // The sample map either starts a game or is refused with a reason.
      runInLoop([&, game] {
        const std::string map = platform::storedPath(std::string(KRV_BIN_DIR) + "/map/sample.krm");
        loaded = game->loadMapFile(map.c_str());
        if (!loaded) {
          refusal = game->getLastFileError();
          return;
        }
        game->setCurrentSavePath("");
        game->startGame(false);
      });
      runUntil([&, game, window] { return !loaded || (game->isCommandPaused() && window->isWaitingForLocalCountry()); });
      runInLoop([&, game] { ranAMinute = loaded && game->isRunning(); });
      closeGameProgram(main);
    };
    WinMain(nullptr, nullptr, const_cast<char*>(""), 0);
    g_startOptions = {};
    EXPECT_EQ(started, c.box == nullptr);
    EXPECT_TRUE(!started || ranAMinute || !refusal.empty()) << loaded;
    if (std::string(c.file).empty()) {
      EXPECT_TRUE(ranAMinute);
    }
    if (c.box) {
      ASSERT_EQ(boxes.boxes().size(), 1u);
      EXPECT_EQ(boxes.boxes()[0].text, c.box);
      EXPECT_EQ(boxes.boxes()[0].caption, "警告");
    }
  }
}

// The game in a program folder whose sound files are gone: it runs silent, through the title, a
// game of the sample map and its end, and closes.
TEST(GameMusic, WithoutItsSoundFilesTheGameRunsSilent) {
  TempDir folder;
  makeDataFolder(folder.path(), "wave", nullptr);
  std::filesystem::create_directory(folder.path() + "/wave");
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  MusicSeen atLayout{"?", true}, inGame{"?", true};
  bool ended = false;
  platform::setModuleFileNameForTesting(platform::storedPath(folder.path() + "game"));
  g_startOptions.dataFolder = KRV_BIN_DIR;
  g_startOptions.afterStart = [&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    runUntil(skipOpening(window));
    runInLoop([&, window] { atLayout = musicOf(window); });
    startSampleGame(main);
    runInLoop([&, window] {
      inGame = musicOf(window);
      // The sound effects the game plays ask for files that are not there.
      for (int id = 1; id <= 17; ++id) window->soundEngines()->playSoundEffect(id);
      window->soundEngines()->playFanfare();
      window->soundEngines()->resumeBgmAfterFanfare();
    });
    runUntil([window] { return markSavedOnceComputerPlayersRest(window); });
    runInLoop([] { altWith('F'); });
    runInLoop([] { pressKey('C'); });
    runInLoop([&, game] { ended = !game->isRunning(); });
    closeGameProgram(main);
  };
  WinMain(nullptr, nullptr, const_cast<char*>(""), 0);
  g_startOptions = {};
  EXPECT_FALSE(atLayout.playing);
  EXPECT_FALSE(inGame.playing);
  EXPECT_TRUE(ended);
  EXPECT_TRUE(boxes.boxes().empty());
}

// A saved game cut short, chosen in the load dialog from the file menu: the preview stays empty,
// its load is refused with the read failure told, and no game runs afterwards.
TEST(GameFileDialogs, ASavedGameCutShortIsRefusedAndNothingRuns) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  const std::string folder = processProgramFolder(KRV_BIN_DIR) + "/save/";
  std::string name = "?", size = "?";
  bool listed = false, running = true, wholeSaved = false;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    runUntil([window] { return computerPlayersRest(window); });
    runInLoop([&, game] {
      wholeSaved = game->saveGame(platform::storedPath(folder + "whole.rkd").c_str(), false, false);
      std::error_code error;
      std::filesystem::copy_file(folder + "whole.rkd", folder + "cut.rkd", error);
      std::filesystem::resize_file(folder + "cut.rkd", std::filesystem::file_size(folder + "whole.rkd", error) / 2, error);
    });
    runUntil([window] { return markSavedOnceComputerPlayersRest(window); });
    runInLoop([] { altWith('F'); });
    runInLoop([] { pressKey('O'); });
    runInLoop([&] { listed = clickListedFile(GetActiveWindow(), "cut.rkd"); });
    runInLoop([&] {
      HWND area = previewAreaOf(GetActiveWindow());
      name = textOf(area, 1000);
      size = textOf(area, 1008);
      clickWindow(GetDlgItem(GetActiveWindow(), IDOK));
    });
    runUntil([] { return !GetDlgItem(GetActiveWindow(), kFileDialogNameEdit); });
    runInLoop([&, game] { running = game->isRunning(); });
    closeGameProgram(main);
  });
  ASSERT_TRUE(wholeSaved);
  ASSERT_TRUE(listed);
  EXPECT_EQ(name, "マップ名：");
  EXPECT_EQ(size, "サイズ：");
  EXPECT_FALSE(running);
  // The read failure is told once, by the load: choosing the file in the list only clears the preview.
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "ファイルの読み込みに失敗しました");
}
