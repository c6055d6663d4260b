// Three copies of the game on one machine: this test's program hosts through the menu, two more
// processes of this test binary join as clients through their own menus. They take their sides in
// the condition settings, chat, play twenty game minutes and must stand at the same minute with the
// same world.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/clock/game_thread.h"
#include "framework/app/application.h"
#include "framework/net/direct_play.h"
#include "network/dplay.h"
#include "network/net_thread.h"
#include "network/ui/net_choice_dialogs.h"
#include "network/ui/net_connect_dialog.h"
#include "platform/controls/controls.h"
#include "platform/core/paths.h"
#include "platform/net/session_settings.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog.h"
#include "shell/app/game_start.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "tests/network/ui/program_steps.h"
#include "tests/shell/main/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"
#include "windows/conditions/condition_setting_dialog.h"
#include "world/model/game.h"
#include "world/model/record_io.h"

extern char** environ;

namespace {

using C = KRVCNetConnectDialog;
constexpr const char* kClientVariable = "KRV_NETUI_CLIENT";
constexpr int kMinutes = 20;

std::uint64_t fnv1a(const std::string& bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

// What the lockstep keeps equal: the clock, the dice, money and every troop.
std::string worldDigest(KRVCGame& w) {
  std::string s = std::to_string(w.getGameStatus().m_clock) + "/" + std::to_string(w.getRandomPool().getPosition(0));
  for (int side = 0; side < KRVCGame::kCountries; ++side) {
    s += "|" + std::to_string(w.getCountry(side).m_money);
    for (int i = 0; i < w.getTroopCount(side); ++i) {
      const auto bytes = recordToBytes(w.getTroop(side, i));
      s.append(bytes.begin(), bytes.end());
    }
  }
  return std::to_string(w.getGameStatus().m_clock) + " " + std::to_string(fnv1a(s));
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

void report(const std::string& path, const std::string& text) {
  TempDir::writeFile(path + ".part", text);
  std::rename((path + ".part").c_str(), path.c_str());
}

// The clock stands still: the same minute for a second.
struct StandStill {
  int clock = -1;
  std::chrono::steady_clock::time_point since;
  bool check(int now) {
    const auto t = std::chrono::steady_clock::now();
    if (now != clock) {
      clock = now;
      since = t;
      return false;
    }
    return t - since > std::chrono::seconds(1);
  }
};

}  // namespace

TEST_F(NetDialogs, ClientMachine) {
  const char* setting = std::getenv(kClientVariable);
  if (setting == nullptr) GTEST_SKIP() << "started by the three-machine test only";
  char name[32] = {}, folder[512] = {};
  unsigned port = 0;
  ASSERT_EQ(std::sscanf(setting, "%u %31s %511s", &port, name, folder), 3);
  const std::string base = std::string(folder) + "/" + name;
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  auto still = std::make_shared<StandStill>();
  runProgram([&, still](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    runUntil([window] { return window->hasGameLayout(); });
    runInLoop([window] { PostMessageA(window->getHandle(), WM_COMMAND, ID_NETWORK_GAME, 0); });
    runUntil([] { return findWindowTitled("ネットワーク接続") != nullptr; });
    runInLoop([&] {
      HWND d = findWindowTitled("ネットワーク接続");
      press(d, C::kOk);
      SendMessageA(GetDlgItem(d, C::kHostRole), BM_SETCHECK, BST_UNCHECKED, 0);
      SendMessageA(GetDlgItem(d, C::kClientRole), BM_SETCHECK, BST_CHECKED, 0);
      press(d, C::kOk);
      SetDlgItemTextA(d, C::kHostName, ("127.0.0.1:" + std::to_string(port)).c_str());
      SetDlgItemTextA(d, C::kPlayerName, name);
    });
    runUntil([] { return listCount(findWindowTitled("ネットワーク接続"), C::kHosts) == 1; }, 200);
    runInLoop([] {
      HWND d = findWindowTitled("ネットワーク接続");
      SendMessageA(GetDlgItem(d, C::kHosts), LB_SETCURSEL, 0, 0);
      press(d, C::kOk);
    });
    runUntil([] { return itemText(findWindowTitled("条件設定"), KRVC_COND_STATUS) == "条件設定を行ってください。"; });
    runInLoop([] {
      HWND d = findWindowTitled("条件設定");
      const int slot = netPlayerTable().findLocalSlot()->slotNumber.load();
      chooseParticipation(d, slot, 0x0100 + slot);
      press(d, KRVC_COND_OK);
    });
    runUntil([window] { return window->world().isRunning(); });
    runInLoop([window] {
      SendMessageA(window->getHandle(), WM_COMMAND, ID_SPEED_1, 0);
      SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
    });
    runUntil([window, still] {
      const int clock = window->world().getGameStatus().m_clock;
      return clock >= kMinutes && still->check(clock);
    }, 50);
    runInLoop([window, base] { report(base + ".state", worldDigest(window->world())); });
    runUntil([folder = std::string(folder)] { return exists(folder + "/stop"); }, 100);
    runInLoop([window] {
      window->world().setSaved(true);
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
    });
  });
}

TEST_F(NetDialogs, ThreeGamesConnectChooseSidesAndPlayTwentyMinutesInLockstep) {
  if (std::getenv(kClientVariable) != nullptr) GTEST_SKIP();
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  TempDir dir;
  std::vector<pid_t> clients;
  std::string hostDigest, startStatus;
  auto still = std::make_shared<StandStill>();
  runProgram([&, still](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    runUntil([window] { return window->hasGameLayout(); });
    runInLoop([window] { PostMessageA(window->getHandle(), WM_COMMAND, ID_NETWORK_GAME, 0); });
    runUntil([] { return findWindowTitled("ネットワーク接続") != nullptr; });
    runInLoop([&, window] {
      HWND d = findWindowTitled("ネットワーク接続");
      press(d, C::kOk);
      press(d, C::kOk);
      SetDlgItemTextA(d, C::kPlayerName, "ホスト");
      press(d, C::kOk);
      const WORD port = window->getNetwork()->getDirectPlay()->getPlay()->GetHostPort();
      for (const char* name : {"alpha", "beta"}) {
        const std::string setting = std::to_string(port) + " " + name + " " + dir.path();
        setenv(kClientVariable, setting.c_str(), 1);
        const char* argv[] = {"network_ui_tests", "--gtest_filter=NetDialogs.ClientMachine", nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
        unsetenv(kClientVariable);
        clients.push_back(pid);
      }
    });
    runUntil([] { return netPlayerTable().countPlayers() == 3; }, 100);
    runInLoop([] { press(findWindowTitled("ネットワーク接続"), C::kOk); });
    runUntil([] { return findWindowTitled("ゲーム選択") != nullptr; });
    runInLoop([] { PostMessageA(findWindowTitled("ゲーム選択"), WM_COMMAND, KRVCNetGameSelectDialog::kNewGame, 0); });
    runUntil([] { return GetDlgItem(GetActiveWindow(), kFileDialogNameEdit) != nullptr; });
    runInLoop([] {
      HWND files = GetActiveWindow();
      SetWindowTextA(GetDlgItem(files, kFileDialogNameEdit), sampleMap().c_str());
      SendMessageA(files, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(files, IDOK)));
    });
    runUntil([] { return itemText(findWindowTitled("条件設定"), KRVC_COND_STATUS) == "条件設定を行ってください。"; });
    runInLoop([] {
      HWND d = findWindowTitled("条件設定");
      chooseParticipation(d, 0, 0x0100);
      press(d, KRVC_COND_OK);
    });
    runUntil([] { return itemText(findWindowTitled("条件設定"), KRVC_COND_STATUS) == "ＯＫをクリックしてゲームを開始してください。"; }, 100);
    runInLoop([&] {
      startStatus = itemText(findWindowTitled("条件設定"), KRVC_COND_STATUS);
      press(findWindowTitled("条件設定"), KRVC_COND_OK);
    });
    runUntil([window] { return window->world().isRunning(); });
    runInLoop([window] {
      SendMessageA(window->getHandle(), WM_COMMAND, ID_SPEED_1, 0);
      SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
    });
    runUntil([window] { return window->world().getGameStatus().m_clock >= kMinutes; }, 20);
    // The host's pause holds every machine at the same minute.
    runInLoop([window] { SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0); });
    runUntil([window, still] { return still->check(window->world().getGameStatus().m_clock); }, 50);
    runInLoop([&, window] { hostDigest = worldDigest(window->world()); });
    runUntil([&] { return exists(dir.file("alpha.state")) && exists(dir.file("beta.state")); }, 100);
    runInLoop([&, window] {
      report(dir.file("stop"), "stop");
      window->world().setSaved(true);
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
    });
  });
  for (pid_t pid : clients) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "client process " << pid;
  }
  EXPECT_EQ(startStatus, "ＯＫをクリックしてゲームを開始してください。");
  ASSERT_FALSE(hostDigest.empty());
  EXPECT_GE(std::stoi(hostDigest), kMinutes);
  EXPECT_EQ(TempDir::readFile(dir.file("alpha.state")), hostDigest);
  EXPECT_EQ(TempDir::readFile(dir.file("beta.state")), hostDigest);
}
