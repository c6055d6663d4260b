// The connection, choice and waiting dialogs reached through the game's "通信ゲーム" command, each
// against a second member of the session made directly on the session service in this process.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/clock/game_thread.h"
#include "engine/clock/tick_thread.h"
#include "framework/app/application.h"
#include "framework/base/ini_key.h"
#include "framework/net/direct_play.h"
#include "network/dplay.h"
#include "network/net_thread.h"
#include "network/ui/net_connect_dialog.h"
#include "network/ui/net_wait_dialog.h"
#include "platform/backend/compositor.h"
#include "platform/controls/controls.h"
#include "platform/core/kernel.h"
#include "platform/core/paint.h"
#include "platform/core/paths.h"
#include "platform/core/window.h"
#include "platform/net/session_settings.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog.h"
#include "windows/conditions/condition_setting_dialog.h"
#include "windows/conditions/side_entry.h"
#include "network/ui/net_choice_dialogs.h"
#include "network/ui/chat_window.h"
#include "shell/app/game_start.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "shell/main/window_messages.h"
#include "tests/network/session_members.h"
#include "tests/network/ui/program_steps.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"
#include "world/files/map_file.h"
#include "world/model/game.h"

namespace {

using C = KRVCNetConnectDialog;

// The other machine's shell: a map or saved game that arrives is loaded on the thread that made
// the member, as the program's main window loads it on its own thread. The two members share the
// one world of this process (each machine has its own); loaded on the network thread, the other
// member's copy of the host's map was built while the program's thread built the same world from
// the file, and one freed what the other was writing.
class LoadOnMembersThread : public KRVCNetShell {
 public:
  explicit LoadOnMembersThread(DPlay& session) {
    static const bool registered = [] {
      WNDCLASSA c{};
      c.lpfnWndProc = &loaderProc;
      c.lpszClassName = "OtherMemberLoader";
      return RegisterClassA(&c) != 0;
    }();
    (void)registered;
    m_window = CreateWindowExA(0, "OtherMemberLoader", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrA(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&session));
  }
  ~LoadOnMembersThread() override { DestroyWindow(m_window); }
  void loadArrivedData(KRVCNetThread&) override { PostMessageA(m_window, kLoadArrived, 0, 0); }

 private:
  static constexpr UINT kLoadArrived = WM_APP + 41;
  static LRESULT loaderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kLoadArrived) return DefWindowProcA(window, message, wParam, lParam);
    auto* session = reinterpret_cast<DPlay*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (std::shared_ptr<KRVCNetThread> thread = session ? session->shareThread() : nullptr)
      if (thread->isLoading()) thread->loadArrivedData();
    return 0;
  }
  HWND m_window = nullptr;
};

// The other machine of the session, on its own table and session manager.
struct OtherMember {
  explicit OtherMember(KRVCGame& world) {
    dplay.setWorld(&world);
    dplay.setShell(&loader);
    data = encodeNetPlayerData(world.getNetPlayerData());
  }
  ~OtherMember() {
    dplay.stop();
    dplay.setShell(nullptr);
  }
  void host(const char* name) { hostTestSession(dplay, table, data, name); }
  bool join(WORD port, const char* name) { return joinTestSession(dplay, table, port, data, name); }
  WORD port() const { return dplay.getDirectPlay()->getPlay()->GetHostPort(); }

  KRVCNetPlayerTable table;
  DPlay dplay{table};
  LoadOnMembersThread loader{dplay};
  std::array<std::uint8_t, kNetPlayerDataSize> data{};
};


TEST_F(NetDialogs, AHostGathersAParticipantThroughTheConnectionDialogAndLeavesWhenHeGoes) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  std::unique_ptr<OtherMember> client;
  std::string step1Text, step3Host, storedName, chatSender, ownLine, firstKept;
  int chatMask = -1, ownFlags = -1, keptLines = -1;
  bool roleHostChecked = false, okAfterLonelyOk = false, refuseEnabled = false;
  int protocols = 0, participantsAfterJoin = 0, slotsAtStep5 = 0;
  bool gameSelectShown = false, sessionStopped = false;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    openConnectionDialog(window);
    runInLoop([&, window] {
      HWND d = findWindowTitled("ネットワーク接続");
      step1Text = itemText(d, C::kDescription);
      protocols = listCount(d, C::kProtocols);
      press(d, C::kOk);  // protocol chosen
      roleHostChecked = SendMessageA(GetDlgItem(d, C::kHostRole), BM_GETCHECK, 0, 0) == BST_CHECKED;
      press(d, C::kOk);  // host role
      step3Host = itemText(d, C::kHostName);
      SetDlgItemTextA(d, C::kHostName, "対戦卓");
      SetDlgItemTextA(d, C::kPlayerName, "ホスト　 ");
      press(d, C::kOk);  // session and player
      slotsAtStep5 = netPlayerTable().countPlayers();
      qkCIniKey{"Environment", "PlayerName"}.readString(storedName);
      press(d, C::kOk);  // nobody there yet
      okAfterLonelyOk = enabled(d, C::kOk);
      refuseEnabled = enabled(d, C::kRefuse);
      client = std::make_unique<OtherMember>(window->world());
      ASSERT_TRUE(client->join(window->getNetwork()->getDirectPlay()->getPlay()->GetHostPort(), "子機"));
    });
    runUntil([&] { return listCount(findWindowTitled("ネットワーク接続"), C::kParticipants) == 2; });
    // The participant says hello to the host only; the host answers everyone.
    runInLoop([&] { client->dplay.getThread()->sendChat(0x8001, "こんにちは"); });
    runUntil([] {
      auto* chat = dynamic_cast<KRVCChatWindow*>(qkCWindow::fromHandle(findWindowTitled("チャット")));
      return chat && !chat->lines().empty() && chat->lines().back().text == ">>:こんにちは";
    });
    runInLoop([&] {
      auto* chat = dynamic_cast<KRVCChatWindow*>(qkCWindow::fromHandle(findWindowTitled("チャット")));
      chatMask = chat->getRecipientMask();
      chatSender = chat->lines().back().name;
      SetDlgItemTextA(chat->getHandle(), KRVCChatWindow::kInput, "よろしく");
      SendMessageA(chat->getHandle(), WM_COMMAND, KRVCChatWindow::kSend, 0);
      ownLine = chat->lines().back().text;
      ownFlags = chat->lines().back().flags;
      UpdateWindow(chat->getHandle());
      platform::backend::writeWindowPng(chat->getHandle(), picturePath("net_chat.png"));
      for (int i = 0; i < 60; ++i) chat->addNotice(0, "notice " + std::to_string(i));
      keptLines = static_cast<int>(chat->lines().size());
      firstKept = chat->lines().front().text;
    });
    runInLoop([&] {
      HWND d = findWindowTitled("ネットワーク接続");
      participantsAfterJoin = listCount(d, C::kParticipants);
      platform::backend::writeWindowPng(d, picturePath("net_connect_host.png"));
      SendMessageA(GetDlgItem(d, C::kParticipants), LB_SETCURSEL, 0, 0);
      press(d, C::kRefuse);  // the host's own row
      press(d, C::kOk);      // entry closed
    });
    runUntil([] { return findWindowTitled("ゲーム選択") != nullptr; });
    runInLoop([&] {
      gameSelectShown = true;
      platform::backend::writeWindowPng(findWindowTitled("ゲーム選択"), picturePath("net_game_select.png"));
      client->dplay.stop();  // the participant leaves while the host chooses
    });
    runUntil([window] { return window->getNetwork()->getThread() == nullptr; });
    runInLoop([&, window] {
      sessionStopped = true;
      client->dplay.setWorld(nullptr);
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
    });
  });
  EXPECT_EQ(step1Text, "通信プロトコルを選択してください。");
  EXPECT_EQ(protocols, 1);
  EXPECT_TRUE(roleHostChecked);
  EXPECT_FALSE(step3Host.empty());
  EXPECT_EQ(slotsAtStep5, 1);
  EXPECT_EQ(storedName, "ホスト");  // trailing half- and full-width spaces cut
  EXPECT_TRUE(recorded(boxes, "参加者がいません。"));
  EXPECT_TRUE(okAfterLonelyOk);
  EXPECT_TRUE(refuseEnabled);
  EXPECT_EQ(participantsAfterJoin, 2);
  EXPECT_EQ(chatMask, 0x0002);  // the participant in slot 1
  EXPECT_EQ(chatSender, "①子機");
  EXPECT_EQ(ownLine, ">:よろしく");
  EXPECT_EQ(ownFlags, 0);
  EXPECT_EQ(keptLines, KRVCChatWindow::kMaxLines);
  EXPECT_EQ(firstKept, "notice 10");
  EXPECT_TRUE(recorded(boxes, "ホストを参加拒否する事はできません。"));
  EXPECT_TRUE(gameSelectShown);
  EXPECT_TRUE(sessionStopped);
}

TEST_F(NetDialogs, AClientFindsTheHostAtTheTypedAddressAndWaitsForItsMap) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  std::unique_ptr<OtherMember> host;
  std::string step4Text, waitText, hostName, storedAddress;
  bool okDisabledAtStep5 = false, conditionsShown = false, sessionStopped = false;
  int hostSlots = 0;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    runUntil(skipOpening(window));
    runInLoop([&, window] {
      host = std::make_unique<OtherMember>(window->world());
      host->host("親機");
      PostMessageA(window->getHandle(), WM_COMMAND, ID_NETWORK_GAME, 0);
    });
    runUntil([] { return findWindowTitled("ネットワーク接続") != nullptr; });
    runInLoop([&] {
      HWND d = findWindowTitled("ネットワーク接続");
      press(d, C::kOk);
      SendMessageA(GetDlgItem(d, C::kHostRole), BM_SETCHECK, BST_UNCHECKED, 0);
      SendMessageA(GetDlgItem(d, C::kClientRole), BM_SETCHECK, BST_CHECKED, 0);
      press(d, C::kOk);
      step4Text = itemText(d, C::kDescription);
      // Two places to look: one with nobody there, then the host's.
      const std::string addresses = "127.0.0.2:1," + std::string("127.0.0.1:") + std::to_string(host->port());
      SetDlgItemTextA(d, C::kHostName, addresses.c_str());
      SetDlgItemTextA(d, C::kPlayerName, "子機");
    });
    runUntil([] { return listCount(findWindowTitled("ネットワーク接続"), C::kHosts) == 1; }, 200);
    runInLoop([&] {
      HWND d = findWindowTitled("ネットワーク接続");
      char name[64] = {};
      SendMessageA(GetDlgItem(d, C::kHosts), LB_GETTEXT, 0, reinterpret_cast<LPARAM>(name));
      hostName = name;
      SendMessageA(GetDlgItem(d, C::kHosts), LB_SETCURSEL, 0, 0);
      press(d, C::kOk);
      okDisabledAtStep5 = !enabled(d, C::kOk) && !enabled(d, C::kRefuse);
    });
    runUntil([&] { return host->table.countPlayers() == 2; });
    runInLoop([&] {
      hostSlots = host->table.countPlayers();
      host->dplay.getThread()->sendEntryClosed();
    });
    runUntil([] {
      return itemText(findWindowTitled("ネットワーク接続"), C::kDescription) == "ホストがマップを選択していますので、しばらくお待ちください。";
    });
    runInLoop([&] {
      HWND d = findWindowTitled("ネットワーク接続");
      waitText = itemText(d, C::kDescription);
      platform::backend::writeWindowPng(d, picturePath("net_connect_client.png"));
      qkCIniKey{"Environment", "JoinAddress"}.readString(storedAddress);
      host->dplay.getThread()->sendMapFile(sampleMap().c_str());
    });
    // The map has come: the client goes on to the condition settings.
    runUntil([] { return findWindowTitled("条件設定") != nullptr; });
    // The watchdog's time is up on the client: it tells the host that it is still there.
    runInLoop([window] { PostMessageA(window->getHandle(), WM_TIMER, KRVCMainWindow::kNetWatchdog, 0); });
    runUntil([&] { return host->table.findSlot(netPlayerTable().localId.load())->lastKeepAlive.load() != 0; });
    runInLoop([&] {
      conditionsShown = true;
      PostMessageA(findWindowTitled("条件設定"), WM_CLOSE, 0, 0);
    });
    runUntil([window] { return window->getNetwork()->getThread() == nullptr; });
    runInLoop([&, window] {
      sessionStopped = true;
      host->dplay.stop();
      host->dplay.setWorld(nullptr);
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
    });
  });
  EXPECT_EQ(step4Text, "ホストを選択し、プレイヤー名を入力してください。");
  EXPECT_EQ(hostName, "host");
  EXPECT_TRUE(okDisabledAtStep5);
  EXPECT_EQ(hostSlots, 2);
  EXPECT_EQ(waitText, "ホストがマップを選択していますので、しばらくお待ちください。");
  EXPECT_NE(storedAddress.find("127.0.0.1:"), std::string::npos);
  EXPECT_TRUE(conditionsShown);
  EXPECT_TRUE(sessionStopped);
}

TEST_F(NetDialogs, AFurtherGameGathersTheReadyParticipantsInTheWaitingDialog) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  std::unique_ptr<OtherMember> client;
  std::string description;
  int readyRowsBefore = -1, readyRowsAfter = -1;
  bool hostRadio = false, gameSelectShown = false, sessionStopped = false;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    runUntil(skipOpening(window));
    runInLoop([&, window] {
      // A session that a finished game leaves behind: this machine hosts, one participant.
      DPlay& session = *window->getNetwork();
      session.setWorld(&window->world());
      hostTestSession(session, netPlayerTable(), encodeNetPlayerData(window->world().getNetPlayerData()), "ホスト");
      client = std::make_unique<OtherMember>(window->world());
      ASSERT_TRUE(client->join(session.getDirectPlay()->getPlay()->GetHostPort(), "子機"));
    });
    runUntil([] { return netPlayerTable().countPlayers() == 2; });
    runInLoop([window] { PostMessageA(window->getHandle(), WM_MAIN_NETWORK_GAME, 1, 0); });
    runUntil([] { return findWindowTitled("マップ選択待ち") != nullptr; });
    runUntil([] { return netPlayerTable().countReady() == 1; });
    runInLoop([&] {
      using W = KRVCNetMapWaitDialog;
      HWND d = findWindowTitled("マップ選択待ち");
      hostRadio = SendMessageA(GetDlgItem(d, W::kHostRole), BM_GETCHECK, 0, 0) == BST_CHECKED && !enabled(d, W::kHostRole);
      description = itemText(d, W::kDescription);
      readyRowsBefore = listCount(d, W::kParticipants);
      press(d, W::kOk);  // the participant has not said he is ready
      client->dplay.getThread()->sendPlayerReady();
    });
    runUntil([] { return listCount(findWindowTitled("マップ選択待ち"), KRVCNetMapWaitDialog::kParticipants) == 2; });
    runInLoop([&] {
      HWND d = findWindowTitled("マップ選択待ち");
      readyRowsAfter = listCount(d, KRVCNetMapWaitDialog::kParticipants);
      platform::backend::writeWindowPng(d, picturePath("net_map_wait.png"));
      press(d, KRVCNetMapWaitDialog::kOk);
    });
    runUntil([] { return findWindowTitled("ゲーム選択") != nullptr; });
    runInLoop([&] {
      gameSelectShown = true;
      client->dplay.stop();
    });
    runUntil([window] { return window->getNetwork()->getThread() == nullptr; });
    runInLoop([&, window] {
      sessionStopped = true;
      client->dplay.setWorld(nullptr);
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
    });
  });
  EXPECT_TRUE(hostRadio);
  EXPECT_EQ(description, "再度ゲームを開始する場合は「OK」、切断する場合は「CANCEL」を押してください。\n※「OK」はホストのみ選択が可能です。");
  EXPECT_EQ(readyRowsBefore, 1);
  EXPECT_TRUE(recorded(boxes, "まだ参加者が揃っていません。"));
  EXPECT_EQ(readyRowsAfter, 2);
  EXPECT_TRUE(gameSelectShown);
  EXPECT_TRUE(sessionStopped);
}

// The host opens a session and the other member joins it: the steps up to the game choice.
void hostASessionOfTwo(KRVCMainWindow* window, std::unique_ptr<OtherMember>& member) {
  // The steps run after this returns: they hold the test's member, not this reference.
  std::unique_ptr<OtherMember>* client = &member;
  openConnectionDialog(window);
  runInLoop([client, window] {
    HWND d = findWindowTitled("ネットワーク接続");
    press(d, C::kOk);
    press(d, C::kOk);
    SetDlgItemTextA(d, C::kPlayerName, "ホスト");
    press(d, C::kOk);
    *client = std::make_unique<OtherMember>(window->world());
    ASSERT_TRUE((*client)->join(window->getNetwork()->getDirectPlay()->getPlay()->GetHostPort(), "子機"));
  });
  runUntil([] { return netPlayerTable().countPlayers() == 2; });
  runInLoop([] { press(findWindowTitled("ネットワーク接続"), C::kOk); });
  runUntil([] { return findWindowTitled("ゲーム選択") != nullptr; });
}

// The host starts a new game on the sample map in a session of two: the steps up to the condition
// settings.
void hostANewGameOnTheSampleMap(KRVCMainWindow* window, std::unique_ptr<OtherMember>& member) {
  hostASessionOfTwo(window, member);
  runInLoop([] { PostMessageA(findWindowTitled("ゲーム選択"), WM_COMMAND, KRVCNetGameSelectDialog::kNewGame, 0); });
  runUntil([] { return GetDlgItem(GetActiveWindow(), kFileDialogNameEdit) != nullptr; });
  runInLoop([] {
    HWND files = GetActiveWindow();
    SetWindowTextA(GetDlgItem(files, kFileDialogNameEdit), sampleMap().c_str());
    SendMessageA(files, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(files, IDOK)));
  });
}

// Waits for the step's answer for fifteen seconds at most: a program that never gets there fails
// the test's checks instead of hanging it.
void runUntilOrGiveUp(std::function<bool()> done) {
  auto waited = std::make_shared<int>(0);
  runUntil([done = std::move(done), waited] { return done() || ++*waited > 750; });
}

// The files a host may choose in a session of two: the sample map with one or two of its sides
// taking part, and network saved games of both.
void makeSessionFiles(KRVCGame& world, const TempDir& dir) {
  for (int sides : {1, 2}) {
    KRVCMapData map;
    KRVCMapFileDescriptor reader;
    reader.assign(&map);
    ASSERT_TRUE(reader.readFile(sampleMap().c_str()));
    int kept = 0;
    for (KRVCMapCountry& country : map.countries)
      if (country.control != 0 && ++kept > sides) country.control = 0;
    ASSERT_EQ(kept, 3);
    const std::string name = std::to_string(sides);
    reader.writeFile(platform::storedPath(dir.file(name + ".krm")).c_str());
    ASSERT_TRUE(world.loadMapFile(platform::storedPath(dir.file(name + ".krm")).c_str()));
    ASSERT_TRUE(world.saveGame(platform::storedPath(dir.file(name + ".rkn")).c_str(), false, true));
  }
}

struct SessionFileCase {
  const char* name;
  int choice;  // the game choice's button
  const char* title;
  std::vector<std::string> refused;  // chosen in turn, each too small for two players
  std::string fitting;
};
void PrintTo(const SessionFileCase& c, std::ostream* out) { *out << c.name; }

class SessionFileChoice : public NetDialogs, public ::testing::WithParamInterface<SessionFileCase> {};

// The host's file must have a side for each player of the session: one with fewer is refused with
// a notice and the dialog opens again, until a file that fits goes on to the condition settings.
TEST_P(SessionFileChoice, AFileWithFewerSidesThanPlayersIsRefusedAndTheDialogOpensAgain) {
  const SessionFileCase& c = GetParam();
  constexpr const char* kTooMany = "参加人数が多すぎます。マップを選択しなおしてください。";
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  TempDir dir;
  std::unique_ptr<OtherMember> client;
  std::vector<std::string> titles;
  std::vector<int> noticesBefore;
  bool conditionsShown = false, sessionStopped = false;
  std::vector<std::string> chosen = c.refused;
  chosen.push_back(c.fitting);
  auto notices = [&boxes, kTooMany] {
    const auto shown = boxes.boxes();
    return static_cast<int>(std::count_if(shown.begin(), shown.end(), [kTooMany](const RecordedBox& box) {
      return box.text == kTooMany && box.caption == "注意";
    }));
  };
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    runUntil(skipOpening(window));
    runInLoop([&, window] { makeSessionFiles(window->world(), dir); });
    hostASessionOfTwo(window, client);
    runInLoop([&] { PostMessageA(findWindowTitled("ゲーム選択"), WM_COMMAND, c.choice, 0); });
    for (std::size_t i = 0; i < chosen.size(); ++i) {
      const int refusedSoFar = static_cast<int>(i);
      runUntilOrGiveUp([&, refusedSoFar] { return notices() >= refusedSoFar && GetDlgItem(GetActiveWindow(), kFileDialogNameEdit) != nullptr; });
      runInLoop([&, i] {
        HWND files = GetActiveWindow();
        if (GetDlgItem(files, kFileDialogNameEdit) == nullptr) return;
        char title[128] = {};
        GetWindowTextA(files, title, sizeof title);
        titles.push_back(title);
        noticesBefore.push_back(notices());
        SetWindowTextA(GetDlgItem(files, kFileDialogNameEdit), platform::storedPath(dir.file(chosen[i])).c_str());
        SendMessageA(files, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(files, IDOK)));
      });
    }
    runUntilOrGiveUp([] { return findWindowTitled("条件設定") != nullptr; });
    runInLoop([&] {
      HWND conditions = findWindowTitled("条件設定");
      conditionsShown = conditions != nullptr;
      if (conditions) PostMessageA(conditions, WM_CLOSE, 0, 0);
      else if (GetDlgItem(GetActiveWindow(), kFileDialogNameEdit)) PostMessageA(GetActiveWindow(), WM_COMMAND, IDCANCEL, 0);
    });
    runUntil([window] { return window->getNetwork()->getThread() == nullptr; });
    runInLoop([&, window] {
      sessionStopped = true;
      client->dplay.stop();
      client->dplay.setWorld(nullptr);
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
    });
  });
  const std::size_t dialogs = c.refused.size() + 1;
  EXPECT_EQ(titles, std::vector<std::string>(dialogs, c.title));
  ASSERT_EQ(noticesBefore.size(), dialogs);
  for (std::size_t i = 0; i < dialogs; ++i) EXPECT_EQ(noticesBefore[i], static_cast<int>(i)) << "before dialog " << i;
  EXPECT_EQ(notices(), static_cast<int>(c.refused.size()));
  EXPECT_TRUE(conditionsShown);
  EXPECT_TRUE(sessionStopped);
}

// A network saved game counts no sides in the new-game dialog, which reads maps only.
INSTANTIATE_TEST_SUITE_P(
    Choices, SessionFileChoice,
    ::testing::Values(SessionFileCase{"NewGame", KRVCNetGameSelectDialog::kNewGame, "新規ﾈｯﾄﾜｰｸｹﾞｰﾑ", {"1.krm", "2.rkn"}, "2.krm"},
                      SessionFileCase{"Resume", KRVCNetGameSelectDialog::kResume, "ﾈｯﾄﾜｰｸｹﾞｰﾑを再開する", {"1.rkn"}, "2.rkn"}),
    [](const ::testing::TestParamInfo<SessionFileCase>& info) { return std::string(info.param.name); });

class SessionFileDialog : public NetDialogs {};

// A player who leaves while the host chooses the map ends the network game: the host is told, the
// dialog closes as cancelled and the session stops.
TEST_F(SessionFileDialog, APlayerWhoLeavesWhileTheHostChoosesTheMapEndsTheNetworkGame) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  std::unique_ptr<OtherMember> client;
  bool listening = false, dialogClosed = false, sessionStopped = false, conditionsShown = false;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    hostASessionOfTwo(window, client);
    runInLoop([] { PostMessageA(findWindowTitled("ゲーム選択"), WM_COMMAND, KRVCNetGameSelectDialog::kNewGame, 0); });
    runUntil([] { return GetDlgItem(GetActiveWindow(), kFileDialogNameEdit) != nullptr; });
    runInLoop([&, window] {
      const HWND listener = window->getNetwork()->getListener();
      listening = listener != nullptr && GetParent(listener) == GetActiveWindow();
      client->dplay.stop();
    });
    runUntilOrGiveUp([window] {
      return window->getNetwork()->getThread() == nullptr && findWindowTitled("新規ﾈｯﾄﾜｰｸｹﾞｰﾑ") == nullptr;
    });
    runInLoop([&, window] {
      sessionStopped = window->getNetwork()->getThread() == nullptr;
      HWND files = findWindowTitled("新規ﾈｯﾄﾜｰｸｹﾞｰﾑ");
      dialogClosed = files == nullptr;
      if (files) PostMessageA(files, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    runInLoop([&, window] {
      conditionsShown = findWindowTitled("条件設定") != nullptr;
      client->dplay.setWorld(nullptr);
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
    });
  });
  EXPECT_TRUE(listening);
  // The player's display name carries his slot's mark before play.
  EXPECT_TRUE(recorded(boxes, "①子機さんの回線が切断されました。対戦を終了します。"));
  EXPECT_TRUE(dialogClosed);
  EXPECT_TRUE(sessionStopped);
  EXPECT_FALSE(conditionsShown);
}

TEST_F(NetDialogs, TheHostChoosesAMapPlayersTakeSidesInTurnsTheGameStartsAndACutLineIsAsked) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  std::unique_ptr<OtherMember> client;
  std::string hostTurnStatus, waitingStatus, remainingStatus;
  int clientSeesTurn = -1, hostLocalCountry = -2, clientPhase = -1, firstSideEntries = -1;
  bool networkGame = false, clientHasMap = false, cutAsked = false, withdrawnSideRetired = false;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    hostANewGameOnTheSampleMap(window, client);
    runUntil([] { return findWindowTitled("条件設定") != nullptr; });
    runUntil([] { return itemText(findWindowTitled("条件設定"), KRVC_COND_STATUS) == "条件設定を行ってください。"; });
    runInLoop([&] {
      HWND d = findWindowTitled("条件設定");
      hostTurnStatus = itemText(d, KRVC_COND_STATUS);
      firstSideEntries = static_cast<int>(SendMessageA(GetDlgItem(d, KRVC_COND_PARTICIPATION), CB_GETCOUNT, 0, 0));
      clientHasMap = client->table.dataReady.load() == 1;
      chooseParticipation(d, 0, 0x0100 + 0);  // the host's own entry
      press(d, KRVC_COND_OK);
      waitingStatus = itemText(d, KRVC_COND_STATUS);
    });
    // The client's turn, taken by the other member directly as its dialog would.
    runUntil([&] { return client->table.findLocalSlot() && client->table.findLocalSlot()->state.load() == 1; });
    runInLoop([&] {
      clientSeesTurn = client->table.findLocalSlot()->slotNumber.load();
      client->table.findLocalSlot()->side = 1;
      client->dplay.getThread()->sendSideSettings(8);
    });
    runUntil([] { return itemText(findWindowTitled("条件設定"), KRVC_COND_STATUS) == "残りの条件設定を行ってください。"; });
    runInLoop([&] {
      HWND d = findWindowTitled("条件設定");
      remainingStatus = itemText(d, KRVC_COND_STATUS);
      platform::backend::writeWindowPng(d, picturePath("net_conditions_host.png"));
      press(d, KRVC_COND_OK);  // the third side stays with the computer
      press(d, KRVC_COND_OK);  // the start
    });
    runUntil([window] { return window->world().isRunning(); });
    runUntil([&] { return client->table.phase.load() == NETPHASE_PLAYING; });
    runInLoop([&, window] {
      networkGame = window->world().isNetworkGame();
      hostLocalCountry = window->world().getLocalCountry();
      clientPhase = client->table.phase.load();
      // A side withdrawn in the condition settings gives up when the clock retires the withdrawn
      // sides between two minutes (called here as the clock calls it, while it stands).
      sideEntryStates()[2] = SideEntryWithdrawn;
      window->retireWithdrawnSides();
      withdrawnSideRetired = !window->world().isCountryAlive(2) && sideEntryStates()[2] == SideEntryNone;
      // The participant has been silent longer than the cut time when the host's watchdog looks: his
      // line is cut in play, the host is asked, declines to save and ends.
      boxes.setAnswer(IDNO);
      KRVCNetPlayerTable::Slot* silent = netPlayerTable().findSlot(client->dplay.getDirectPlay()->getLocalPlayer());
      silent->lastKeepAlive = GetTickCount() - 1000u * (window->world().environment().NetworkCutSecond + 1);
      PostMessageA(window->getHandle(), WM_TIMER, KRVCMainWindow::kNetWatchdog, 0);
      SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
    });
    runUntil([&] { return recorded(boxes, "ゲームを続けますか？"); });
    runUntil([window] { return !window->world().isRunning(); });
    runInLoop([&, window] {
      cutAsked = recorded(boxes, "子機さんの回線が切断されました。保存しますか？");
      client->dplay.stop();
      client->dplay.setWorld(nullptr);
    });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  EXPECT_TRUE(cutAsked);
  EXPECT_TRUE(withdrawnSideRetired);
  EXPECT_TRUE(clientHasMap);
  EXPECT_EQ(hostTurnStatus, "条件設定を行ってください。");
  EXPECT_EQ(firstSideEntries, 2);  // the host's own entry and "COMP"
  EXPECT_EQ(waitingStatus, "<①子機>さんが条件設定を行っています。");
  EXPECT_EQ(clientSeesTurn, 1);
  EXPECT_EQ(remainingStatus, "残りの条件設定を行ってください。");
  EXPECT_TRUE(networkGame);
  EXPECT_EQ(hostLocalCountry, 0);
  EXPECT_EQ(clientPhase, NETPHASE_PLAYING);
}

// The host cancels the condition settings: the participant hears that the host ends the match
// before the host's line goes, and tells it as an end, not as a line cut.
TEST_F(NetDialogs, TheHostsCancelInTheConditionSettingsIsToldAsAnEndNotAsALineCut) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  std::unique_ptr<OtherMember> client;
  DPID host = 0;
  std::string told;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    hostANewGameOnTheSampleMap(window, client);
    runUntil([] { return itemText(findWindowTitled("条件設定"), KRVC_COND_STATUS) == "条件設定を行ってください。"; });
    runInLoop([&] {
      host = netPlayerTable().localId.load();
      press(findWindowTitled("条件設定"), KRVC_COND_CANCEL);
    });
    runUntil([window] { return findWindowTitled("条件設定") == nullptr && window->getNetwork()->getThread() == nullptr; });
    // What the participant's session tells of the host's going, once all the host sent is read there.
    runUntilOrGiveUp([&] { return client->table.isEnding(host); });
    runInLoop([&, window] {
      told = client->dplay.departureText(host);
      client->dplay.stop();
      client->dplay.setWorld(nullptr);
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
    });
  });
  EXPECT_EQ(told, "さんが退出しました。");
}

// The host and one participant through the dialogs up to a game that runs, the participant on side 1.
void startGameWithOneParticipant(KRVCMainWindow* window, std::unique_ptr<OtherMember>& member) {
  hostANewGameOnTheSampleMap(window, member);
  std::unique_ptr<OtherMember>* client = &member;
  runUntil([] { return itemText(findWindowTitled("条件設定"), KRVC_COND_STATUS) == "条件設定を行ってください。"; });
  runInLoop([] {
    HWND d = findWindowTitled("条件設定");
    chooseParticipation(d, 0, 0x0100 + 0);
    press(d, KRVC_COND_OK);
  });
  runUntil([client] { return (*client)->table.findLocalSlot() && (*client)->table.findLocalSlot()->state.load() == 1; });
  runInLoop([client, window] {
    // The participant's own dialog makes the side his before it sends it (the members share this
    // process's world).
    window->world().getCountry(1).m_control = KRVCCountry::Human;
    (*client)->table.findLocalSlot()->side = 1;
    (*client)->dplay.getThread()->sendSideSettings(8);
  });
  runUntil([] { return itemText(findWindowTitled("条件設定"), KRVC_COND_STATUS) == "残りの条件設定を行ってください。"; });
  runInLoop([] {
    HWND d = findWindowTitled("条件設定");
    press(d, KRVC_COND_OK);  // the other sides stay with the computer
    press(d, KRVC_COND_OK);  // the start
  });
  runUntil([window] { return window->world().isRunning(); });
  runUntil([client] { return (*client)->table.phase.load() == NETPHASE_PLAYING; });
}

TEST_F(NetDialogs, AParticipantsSideGoesToTheComputerWhenTheLineCutQuestionEmptiesHisSlotBeforeTheWindowHearsHeLeft) {
  qkCApplication app;
  std::mutex asked;
  std::vector<std::string> questions;
  // The host goes on without saving.
  const platform::MessageBoxHandler previous =
      platform::setMessageBoxHandler([&](HWND, const char* text, const char*, UINT type) {
        std::lock_guard<std::mutex> guard(asked);
        questions.emplace_back(text);
        if ((type & MB_TYPEMASK) != MB_YESNO) return IDOK;
        return std::string(text).find("保存しますか") != std::string::npos ? IDNO : IDYES;
      });
  std::unique_ptr<OtherMember> client;
  bool slotEmptied = false, eventStillWaiting = false, wentOn = false;
  int controlBefore = -1, controlAfter = -1, cutMinute = -1;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    startGameWithOneParticipant(window, client);
    // The participant acknowledges the first minute: the host's clock passes it and stands in the
    // players' pause, where it asks about dropped players at each look at the holds.
    runInLoop([&] { client->dplay.getThread()->sendTickAck(1u << 1, 0); });
    runUntil([window] {
      KRVCGameThread* game = window->world().getGameThread();
      return game != nullptr && (game->tickThread().getAcknowledged() & 1u << 1) != 0 &&
             !game->tickThread().isWaitingForCommand();
    });
    // The participant's line is cut while the window is busy: the clock's question comes, is
    // answered and empties his slot before the window takes the player-left event.
    runInLoop([&, window] {
      KRVCGame& world = window->world();
      controlBefore = world.getCountry(1).m_control;
      cutMinute = world.getGameStatus().m_clock;
      const DPID gone = client->dplay.getDirectPlay()->getLocalPlayer();
      // It leaves this process's world to the host's program, which goes on with it.
      client->dplay.setWorld(nullptr);
      client->dplay.stop();
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (netPlayerTable().findSlot(gone) != nullptr && std::chrono::steady_clock::now() < deadline) {
        // Calls the question makes to this window are taken; nothing posted is handled.
        MSG sent;
        PeekMessageA(&sent, nullptr, 0, 0, PM_NOREMOVE);
        // Found without asking any window for its title: a window whose thread does not take
        // messages (the battle scene's drawing) would not answer.
        HWND cutSide = platform::findTopLevelWindow(
            [](HWND w) { return GetDlgItem(w, KRVCNetCutSideDialog::kComputer) != nullptr; });
        if (cutSide != nullptr) PostMessageA(cutSide, WM_COMMAND, KRVCNetCutSideDialog::kComputer, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      slotEmptied = netPlayerTable().findSlot(gone) == nullptr;
      MSG event;
      eventStillWaiting = PeekMessageA(&event, window->getHandle(), WM_NET_EVENT, WM_NET_EVENT, PM_NOREMOVE) != FALSE &&
                          event.wParam == NETEVENT_PLAYER_LEFT;
    });
    // The host plays on alone: its player resumes, and the side is the computer's from the next minute.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    runUntil([&, window, deadline] {
      KRVCGame& world = window->world();
      if (world.getCountry(1).m_control == KRVCCountry::Computer && world.getGameStatus().m_clock > cutMinute + 1) {
        wentOn = true;
        return true;
      }
      if (std::chrono::steady_clock::now() > deadline) return true;
      if (world.isRunning() && world.isCommandPaused() && world.getOpenDialogCount() == 0)
        SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
      return false;
    }, 50);
    runInLoop([&, window] { controlAfter = window->world().getCountry(1).m_control; });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  platform::setMessageBoxHandler(previous);
  ASSERT_TRUE(slotEmptied) << "the line-cut question was not asked";
  ASSERT_TRUE(eventStillWaiting) << "the window heard of the departure before the question emptied the slot";
  EXPECT_EQ(controlBefore, KRVCCountry::Human);
  EXPECT_EQ(controlAfter, KRVCCountry::Computer);
  EXPECT_TRUE(wentOn) << "the game stood still after the departure";
  std::lock_guard<std::mutex> guard(asked);
  EXPECT_NE(std::find(questions.begin(), questions.end(), "ゲームを続けますか？"), questions.end());
}

class NetFurtherGame : public NetDialogs {};

int countCutMarks(const KRVCNetPlayerTable& table) {
  int marks = 0;
  for (int i = 0; i < KRVCNetPlayerTable::kSlots; ++i)
    marks += table.slotAt(i)->cutMark.load() == KRVCNetPlayerSlot::kCutInGame;
  return marks;
}

// A player whose line was cut as a game ended, too late for that game's clock to ask about him,
// is not asked about in the next one: the further game's waiting dialog starts with no cut line
// of the game before left over for the clock to find.
TEST_F(NetFurtherGame, ALineCutAsTheGameBeforeEndedIsNotCarriedIntoTheNext) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  std::unique_ptr<OtherMember> client, third;
  DPID thirdId = 0;
  int marksLeftByTheGame = -1, marksInTheFurtherGame = -1;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    runUntil(skipOpening(window));
    runInLoop([&, window] {
      DPlay& session = *window->getNetwork();
      session.setWorld(&window->world());
      hostTestSession(session, netPlayerTable(), encodeNetPlayerData(window->world().getNetPlayerData()), "ホスト");
      const WORD port = session.getDirectPlay()->getPlay()->GetHostPort();
      client = std::make_unique<OtherMember>(window->world());
      third = std::make_unique<OtherMember>(window->world());
      ASSERT_TRUE(client->join(port, "子機"));
      ASSERT_TRUE(third->join(port, "三番"));
      thirdId = third->dplay.getDirectPlay()->getLocalPlayer();
    });
    runUntil([] { return netPlayerTable().countPlayers() == 3; });
    // The third player goes at the game's last minute, and the game ends before its clock looks.
    runInLoop([&] {
      netPlayerTable().phase = NETPHASE_PLAYING;
      third->dplay.stop();
    });
    runUntil([&] { return netPlayerTable().countPlayers() == 2; });
    runInLoop([&, window] {
      marksLeftByTheGame = countCutMarks(netPlayerTable());
      netPlayerTable().phase = NETPHASE_GAME_OVER;  // the end report has closed
      PostMessageA(window->getHandle(), WM_MAIN_NETWORK_GAME, 1, 0);
    });
    runUntil([] { return findWindowTitled("マップ選択待ち") != nullptr; });
    runInLoop([&] {
      marksInTheFurtherGame = countCutMarks(netPlayerTable());
      press(findWindowTitled("マップ選択待ち"), KRVCNetMapWaitDialog::kCancel);
    });
    runUntil([window] { return window->getNetwork()->getThread() == nullptr; });
    runInLoop([&, window] {
      client->dplay.stop();
      client->dplay.setWorld(nullptr);
      third->dplay.setWorld(nullptr);
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
    });
  });
  EXPECT_EQ(marksLeftByTheGame, 1);
  EXPECT_EQ(marksInTheFurtherGame, 0);
}

}  // namespace
