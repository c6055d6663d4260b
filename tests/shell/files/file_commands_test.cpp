#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "framework/base/ini_key.h"
#include "platform/backend/compositor.h"
#include "platform/controls/controls.h"
#include "platform/core/paths.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/file_dialog.h"
#include "platform/win32.h"
#include "shell/files/game_file_commands.h"
#include "shell/files/game_file_dialog.h"
#include "tests/support/message_box_recorder.h"
#include "tests/windows/conditions/condition_fixture.h"
#include "windows/conditions/condition_setting_dialog.h"

namespace {

class Host : public KRVCFileCommandHost {
 public:
  qkCWindow* mainWindow() override { return nullptr; }
  bool isWaitingForLocalCountry() override { return waiting; }
  void requestDeferredEnd(int action) override { pendingEnd = action; }
  void closeGameWindows(bool restartMusic) override { ++closed; }
  void setTitleText() override { ++titles; }
  KRVCSoundAccess soundAccess() override { return {}; }

  bool waiting = false;
  int pendingEnd = 0;
  int closed = 0;
  int titles = 0;
};

class FileCommands : public ConditionTest {
 protected:
  void SetUp() override {
    ConditionTest::SetUp();
    if (HasFatalFailure()) return;
    commands = std::make_unique<KRVCGameFileCommands>(host, *game);
  }
  static HWND item(int id) { return GetDlgItem(GetActiveWindow(), id); }
  // The child window of the preview area inside the active file dialog.
  static HWND previewArea() {
    HWND name = item(kFileDialogNameEdit);
    HWND dialog = GetParent(name);
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      if (GetDlgItem(child, 1001)) return child;
    return nullptr;
  }
  static std::string text(HWND parent, int id) {
    char buffer[256] = {};
    GetDlgItemTextA(parent, id, buffer, sizeof buffer);
    return buffer;
  }
  // Clicks the entry of the file list that shows name.
  static void clickFile(const char* name) {
    HWND list = item(kFileDialogFileList);
    const LRESULT index = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
    ASSERT_NE(index, LB_ERR) << name;
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageA(GetParent(list), WM_COMMAND, MAKEWPARAM(kFileDialogFileList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  }
  // The number of shown lines of an edit and the width of its widest one against the room it has.
  struct ShownLines {
    int count = 0;
    int widest = 0;
    int room = 0;
  };
  static ShownLines shownLines(HWND edit) {
    ShownLines shown;
    shown.count = static_cast<int>(SendMessageA(edit, EM_GETLINECOUNT, 0, 0));
    RECT area{};
    SendMessageA(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    shown.room = area.right - area.left;
    std::string all(static_cast<std::size_t>(GetWindowTextLengthA(edit)) + 1, '\0');
    all.resize(static_cast<std::size_t>(GetWindowTextA(edit, all.data(), static_cast<int>(all.size()))));
    HDC dc = GetDC(edit);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(edit, WM_GETFONT, 0, 0)));
    for (int line = 0; line < shown.count; ++line) {
      const auto start = static_cast<std::size_t>(SendMessageA(edit, EM_LINEINDEX, static_cast<WPARAM>(line), 0));
      const LRESULT next = SendMessageA(edit, EM_LINEINDEX, static_cast<WPARAM>(line + 1), 0);
      std::string text = all.substr(start, next < 0 ? std::string::npos : static_cast<std::size_t>(next) - start);
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
      SIZE size{};
      GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
      shown.widest = std::max(shown.widest, static_cast<int>(size.cx));
    }
    SelectObject(dc, old);
    ReleaseDC(edit, dc);
    return shown;
  }
  // The room the file-type box gives its chosen name (inside the edges, left of the arrow button),
  // and the width that name takes.
  static int typeFaceRoom(int& nameWidth) {
    HWND types = item(kFileDialogTypeList);
    char chosen[256] = {};
    GetWindowTextA(types, chosen, sizeof chosen);
    SendMessageA(types, CB_GETLBTEXT, static_cast<WPARAM>(SendMessageA(types, CB_GETCURSEL, 0, 0)), reinterpret_cast<LPARAM>(chosen));
    HDC dc = GetDC(types);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(types, WM_GETFONT, 0, 0));
    HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
    SIZE extent{};
    GetTextExtentPoint32A(dc, chosen, static_cast<int>(std::strlen(chosen)), &extent);
    if (previous) SelectObject(dc, previous);
    ReleaseDC(types, dc);
    nameWidth = extent.cx;
    RECT client;
    GetClientRect(types, &client);
    return client.right - GetSystemMetrics(SM_CXVSCROLL) - 8;
  }
  static void typeName(const char* name) { SetWindowTextA(item(kFileDialogNameEdit), name); }
  static void press(int id) { SendMessageA(GetActiveWindow(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(item(id))); }
  std::string savePath(const char* name) { return platform::storedPath(folder->file("save")) + "\\" + name; }

  // Steps that each wait until the window they act on is the active one: a dialog ends only after
  // its loop returns, so the next one opens some messages later.
  struct Step {
    std::function<bool()> ready;
    std::function<void()> act;
  };
  void steps(std::deque<Step> list) { runWhenReady(std::make_shared<std::deque<Step>>(std::move(list))); }
  void runWhenReady(std::shared_ptr<std::deque<Step>> list) {
    script({[this, list] {
      if (list->empty()) return;
      if (!list->front().ready()) {
        runWhenReady(list);
        return;
      }
      Step step = list->front();
      list->pop_front();
      if (!list->empty()) runWhenReady(list);  // acting may run a nested loop of its own
      step.act();
    }});
  }
  static bool fileDialogUp() { return item(kFileDialogNameEdit) != nullptr; }
  static bool conditionsUp() { return item(KRVC_COND_OK) != nullptr; }
  static bool promptUp() { return item(IDNO) != nullptr && !fileDialogUp(); }

  Host host;
  std::unique_ptr<KRVCGameFileCommands> commands;
};

}  // namespace

TEST_F(FileCommands, NewGameShowsTheMapPreviewThenTheConditionsAndStarts) {
  std::string name, size, days, comment, shot = picturePath("new_game_dialog.png");
  ShownLines commentLines;
  int typeRoom = 0, typeNameWidth = 0;
  std::string shownFolder;
  // The folder as a Windows installation would have stored it, every separator a "\\".
  std::string storedFolder = platform::storedPath(folder->file("map/"));
  std::replace(storedFolder.begin(), storedFolder.end(), '/', '\\');
  qkCIniKey{"Environment", "NewGamePath"}.writeString(storedFolder.c_str());
  steps({{fileDialogUp, [&] {
            clickFile("sample.krm");
            HWND area = previewArea();
            ASSERT_NE(area, nullptr);
            name = text(area, 1000);
            size = text(area, 1008);
            days = text(area, 1005);
            comment = text(area, 1013);
            commentLines = shownLines(GetDlgItem(area, 1013));
            typeRoom = typeFaceRoom(typeNameWidth);
            shownFolder = text(GetActiveWindow(), kFileDialogFolderText);
            UpdateWindow(GetActiveWindow());
            EXPECT_TRUE(platform::backend::writeWindowPng(GetActiveWindow(), shot));
            press(IDOK);
          }},
         {conditionsUp, [&] { press(KRVC_COND_OK); }}});
  EXPECT_EQ(commands->startNewGame(false), 1);
  EXPECT_EQ(name, "マップ名：サンプルマップ");
  EXPECT_EQ(size, "サイズ：24x18");
  EXPECT_EQ(days, "30日間");
  EXPECT_EQ(comment, "三つの陣営が首都を争う練習用のマップです。");
  // The comment is wider than its box: it wraps onto lines that each fit inside it.
  EXPECT_GT(commentLines.count, 1);
  EXPECT_GT(commentLines.widest, 0);
  EXPECT_LE(commentLines.widest, commentLines.room);
  // The file type's name is read whole in its box.
  EXPECT_GT(typeNameWidth, 0);
  EXPECT_LE(typeNameWidth, typeRoom);
  EXPECT_TRUE(game->isRunning());
  EXPECT_TRUE(game->getCurrentSavePath().empty());
  EXPECT_EQ(host.titles, 1);
  std::string folderKey;
  qkCIniKey{"Environment", "NewGamePath"}.readString(folderKey);
  EXPECT_EQ(folderKey, storedFolder);
  // The dialog shows the folder in the form of the game's caption and notices.
  EXPECT_EQ(shownFolder, platform::storedPath(folder->file("map")));
}

TEST_F(FileCommands, CancelledConditionsLeaveNoGameRunning) {
  steps({{fileDialogUp,
          [&] {
            typeName("sample.krm");
            press(IDOK);
          }},
         {conditionsUp, [&] { press(KRVC_COND_CANCEL); }}});
  EXPECT_EQ(commands->startNewGame(false), 0);
  EXPECT_FALSE(game->isRunning());
  EXPECT_EQ(commands->startNewGame(true), 0);  // without a session a network game starts nothing
}

TEST_F(FileCommands, SaveAsThenResumeShowsTheSavedGameAndRestoresIt) {
  loadSampleMap();
  game->startGame(false);
  game->getGameStatus().m_clock = 3 * 1440 + 125;
  script({[&] {
    typeName("first");
    press(IDOK);
  }});
  ASSERT_EQ(commands->saveGameAs(), 1);
  const std::string saved = savePath("first.rkd");
  EXPECT_EQ(game->getCurrentSavePath(), saved);
  EXPECT_TRUE(game->isSaved());
  ASSERT_TRUE(std::filesystem::exists(folder->file("save/first.rkd")));
  // Unchanged since the save: leaving asks nothing.
  EXPECT_EQ(commands->savePrompt(true), 1);

  game->getGameStatus().m_clock = 0;
  game->setSaved(false);
  std::string info, name, shot = picturePath("load_game_dialog.png");
  steps({{promptUp, [&] { press(IDNO); }},  // the running game is not saved
         {fileDialogUp, [&] {
            clickFile("first.rkd");
            info = text(previewArea(), 1013);
            name = text(previewArea(), 1000);
            UpdateWindow(GetActiveWindow());
            EXPECT_TRUE(platform::backend::writeWindowPng(GetActiveWindow(), shot));
            press(IDOK);
          }}});
  ASSERT_EQ(commands->openSavedGame(false), 1);
  EXPECT_EQ(host.closed, 1);
  EXPECT_EQ(name, "マップ名：サンプルマップ");
  EXPECT_NE(info.find("日　付："), std::string::npos);
  EXPECT_NE(info.find(" 4日目\r\n　　　　02:05"), std::string::npos) << info;
  EXPECT_EQ(game->getGameStatus().m_clock, 3 * 1440 + 125);
  EXPECT_EQ(game->getCurrentSavePath(), saved);
  EXPECT_TRUE(game->isRunning());
  EXPECT_TRUE(game->isSaved());
}

TEST_F(FileCommands, SavingOverAnExistingFileAsksFirst) {
  loadSampleMap();
  game->startGame(false);
  TempDir::writeFile(folder->file("save/old.rkd"), "old");
  MessageBoxRecorder boxes(IDNO);
  script({[&] {
    typeName("old");
    press(IDOK);
  }});
  EXPECT_EQ(commands->saveGameAs(), 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "同じ名前のファイルが存在しています。\n上書きしますか？");
  EXPECT_EQ(boxes.boxes()[0].caption, "確認");
  EXPECT_TRUE(game->getCurrentSavePath().empty());
  EXPECT_EQ(std::filesystem::file_size(folder->file("save/old.rkd")), 3u);
}

// A save as that cannot write its file (a folder stands under the chosen name) says so and leaves
// the game where it was saved before: the next save still goes to that file.
TEST_F(FileCommands, AFailedSaveAsKeepsTheGamesFile) {
  loadSampleMap();
  game->startGame(false);
  const std::string old = savePath("old.rkd");
  game->setCurrentSavePath(old);
  game->setSaved(false);
  std::filesystem::create_directories(folder->file("save/first.rkd/inside"));
  MessageBoxRecorder boxes(IDOK);
  script({[&] {
    typeName("first");
    press(IDOK);
  }});
  EXPECT_EQ(commands->saveGameAs(), 0);
  EXPECT_FALSE(boxes.boxes().empty());  // the failure is told
  EXPECT_EQ(game->getCurrentSavePath(), old);
  EXPECT_FALSE(game->isSaved());
  EXPECT_EQ(host.titles, 0);
  EXPECT_TRUE(std::filesystem::is_directory(folder->file("save/first.rkd/inside")));
  // Saving again goes to the old file.
  EXPECT_EQ(commands->saveToCurrentFile(), 1);
  EXPECT_TRUE(std::filesystem::exists(folder->file("save/old.rkd")));
}

TEST_F(FileCommands, SavePromptAnswersDeferOrSaveAsThePlayerChose) {
  loadSampleMap();
  game->startGame(false);
  game->setCurrentSavePath(savePath("current.rkd"));
  struct Case {
    int answer;
    bool deferral, waiting;
    int result, pendingEnd;
    bool writes;
  } cases[] = {
      {IDYES, true, false, 0, PendingEndSave, false},  {IDYES, true, true, 1, 0, true},
      {IDYES, false, false, 1, 0, true},               {IDNO, true, false, 0, PendingEndDiscard, false},
      {IDNO, true, true, 1, 0, false},                 {IDNO, false, false, 1, 0, false},
      {IDCANCEL, true, false, 0, 0, false},            {IDCANCEL, false, true, 0, 0, false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(folder->file("save/current.rkd"));
    game->setSaved(false);
    host.pendingEnd = 0;
    host.waiting = c.waiting;
    std::string caption;
    script({[&] {
      char buffer[64] = {};
      GetWindowTextA(GetActiveWindow(), buffer, sizeof buffer);
      caption = buffer;
      press(c.answer);
    }});
    EXPECT_EQ(commands->savePrompt(c.deferral), c.result) << c.answer << c.deferral << c.waiting;
    EXPECT_EQ(caption, "確認");
    EXPECT_EQ(host.pendingEnd, c.pendingEnd) << c.answer << c.deferral << c.waiting;
    EXPECT_EQ(std::filesystem::exists(folder->file("save/current.rkd")), c.writes) << c.answer << c.deferral << c.waiting;
  }
}

TEST(GameFileNames, ExtensionRulesByMode) {
  struct Case {
    const char* path;
    bool network, accepted;
  } cases[] = {
      {"a\\b.krm", false, true}, {"a\\b.KRT", false, true}, {"a\\b.rkd", false, true}, {"a\\b.rkn", false, true},
      {"a\\b.txt", false, false}, {"a\\b.kr", false, false}, {"a\\b.krmx", false, false}, {"a.kr\\b", false, false},
      {"a\\b.rkn", true, true},  {"a\\b.krm", true, true},  {"a\\b.rkd", true, false},
  };
  for (const Case& c : cases) EXPECT_EQ(isGameFileName(c.path, c.network), c.accepted) << c.path << c.network;
}

TEST(GameFileNames, SavedGameTimeStopsAtTheLastMinuteOfTheDayLimit) {
  EXPECT_EQ(formatSavedGameInfo(2024, 3, 5, 7, 8, 9, 100 * 1440, 30),
            "日　付：24/03/05\r\n時　間：07:08:09\r\n日  時：30日目\r\n　　　　23:59");
  EXPECT_EQ(formatSavedGameInfo(1999, 12, 31, 23, 0, 0, 61, 30),
            "日　付：99/12/31\r\n時　間：23:00:00\r\n日  時： 1日目\r\n　　　　01:01");
}

TEST_F(FileCommands, AMissingSavedGameIsRefusedAndTheDialogStaysOpen) {
  MessageBoxRecorder boxes(IDOK);
  bool stillOpen = false;
  steps({{fileDialogUp, [&] {
            typeName("missing.rkd");
            press(IDOK);
            stillOpen = fileDialogUp();
            press(IDCANCEL);
          }}});
  EXPECT_EQ(commands->openSavedGame(false), 0);
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].caption, "ｹﾞｰﾑを再開する");
  // The path is named in one form, the host's, as the dialog shows its folder.
  EXPECT_EQ(boxes.boxes()[0].text,
            platform::storedPath(folder->file("save")) + "/missing.rkd\nファイルが見つかりません。\n指定したファイル名が正しいかどうか確認してください。");
  EXPECT_FALSE(game->isRunning());
}

// A file dialog counts as a modal box of the game while it is open, and a second one asked for from
// a message its loop handles is refused: the two would share the dialogs' state.
TEST_F(FileCommands, AnOpenFileDialogIsCountedAndASecondIsRefused) {
  ASSERT_EQ(game->getOpenDialogCount(), 0);
  HWND first = nullptr;
  int countedWhileOpen = -1, nestedAnswer = -1;
  bool nestedReturned = false, secondOpened = false, watchDone = false;
  steps({{fileDialogUp, [&] {
            first = GetActiveWindow();
            countedWhileOpen = game->getOpenDialogCount();
            // Cancels a second dialog, should one come up, so that the test ends either way.
            steps({{[&] { return nestedReturned || (fileDialogUp() && GetActiveWindow() != first); },
                    [&] {
                      watchDone = true;
                      if (nestedReturned) return;
                      secondOpened = true;
                      press(IDCANCEL);
                    }}});
            nestedAnswer = commands->openSavedGame(false);
            nestedReturned = true;
            press(IDCANCEL);
          }}});
  EXPECT_EQ(commands->openSavedGame(false), 0);
  // The watch's last look comes after the dialogs; it reads this test's values.
  for (int i = 0; i < 400 && !watchDone; ++i) {
    pump();
    Sleep(5);
  }
  EXPECT_TRUE(watchDone);
  EXPECT_EQ(countedWhileOpen, 1);
  EXPECT_FALSE(secondOpened);
  EXPECT_EQ(nestedAnswer, 0);
  EXPECT_EQ(game->getOpenDialogCount(), 0);
  EXPECT_FALSE(game->isRunning());
}
