// Three copies of the game on one machine, each a process of this test binary with its own settings
// file and runtime folder: the host and two clients go through their menus, take their sides in the
// condition settings and play. Every machine writes a digest of its whole world at every game
// minute (and, where asked, the world itself, compared record by record: see full_state.h); the
// test compares them minute by minute while a client leaves, while the host is killed and the
// clients go on under the new host, across a network game saved and resumed by the same three, when
// a client confirms its side before its dialog has shown the others' choices, and on a map whose
// computer sides buy troops. A machine closed while it asks about a player whose line was cut must
// end by itself, cleanly.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/clock/game_thread.h"
#include "engine/clock/tick_thread.h"
#include "framework/app/application.h"
#include "framework/control/skin/skin_button.h"
#include "framework/net/direct_play.h"
#include "network/dplay.h"
#include "network/ui/chat_window.h"
#include "network/ui/net_choice_dialogs.h"
#include "network/ui/net_connect_dialog.h"
#include "platform/backend/compositor.h"
#include "platform/backend/program.h"
#include "platform/controls/controls.h"
#include "platform/core/message_box.h"
#include "platform/core/paths.h"
#include "platform/core/window.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/menu.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "shell/main/window_messages.h"
#include "shell/panel/info_panel_window.h"
#include "tests/network/ui/full_state.h"
#include "tests/network/ui/program_steps.h"
#include "tests/shell/main/minute_watcher.h"
#include "tests/support/game_script.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/temp_dir.h"
#include "tools/samplemap/named_tables.h"
#include "windows/conditions/condition_setting_dialog.h"
#include "windows/tool/tool_window.h"
#include "world/files/map_builder.h"
#include "world/model/game.h"
#include "world/model/record_io.h"

extern char** environ;

namespace {

using C = KRVCNetConnectDialog;
using Clock = std::chrono::steady_clock;
constexpr const char* kMachineVariable = "KRV_NETUI_MACHINE";
// Set for games at scale: every machine plays without battle scenes and map animations, which
// pace the game thread by the wall clock.
constexpr const char* kQuietVariable = "KRV_NETUI_QUIET";
// Set when hunting a rare failure: a failed test's machine files are kept in that folder, and the
// machines write out what their first minutes' digests are made of.
constexpr const char* kKeepVariable = "KRV_NETUI_KEEP";

std::uint64_t fnv1a(const std::string& bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

void playWithoutScenes(KRVCGame& world) {
  KRVCEnvironment& env = world.environment();
  env.ShowFight = 0;
  env.MapOnBombAnim = 0;
  env.MovingFight = 0;
  env.TroopMoveAnim = 0;
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The clock stands still: the same minute for a second.
struct StandStill {
  int clock = -1;
  Clock::time_point since;
  bool check(int now) {
    const auto t = Clock::now();
    if (now != clock) {
      clock = now;
      since = t;
      return false;
    }
    return t - since > std::chrono::seconds(1);
  }
};

void report(const std::string& path, const std::string& text) {
  TempDir::writeFile(path + ".part", text);
  std::rename((path + ".part").c_str(), path.c_str());
}

// One machine's part, read from its environment: role, name, the shared folder, the minute it
// leaves at (-1 never), the minute it stops at and the host's game, options joined by commas (- none):
// it resumes a saved game ("resume=path") or saves the network game there once every machine
// stands ("save=path").
struct MachinePlan {
  std::string role, name, folder, game;
  int leaveAt = -1, stopAt = 0, players = 3;
  bool host() const { return role == "host"; }
  // The value of one option of the game, empty when it is not given.
  std::string option(const std::string& key) const {
    std::istringstream options(game);
    for (std::string item; std::getline(options, item, ',');)
      if (item.rfind(key + "=", 0) == 0) return item.substr(key.size() + 1);
    return {};
  }
  std::string resume() const { return option("resume"); }
  // Orders the host gives its troops while the game stands, before it saves ("orders=count").
  int orders() const { return option("orders").empty() ? 0 : std::stoi(option("orders")); }
  std::string save() const { return option("save"); }
  // A client confirms its side as soon as its turn comes, before its dialog has shown the choice
  // of the player before it ("confirm=early").
  bool confirmsEarly() const { return option("confirm") == "early"; }
  // A client that chooses only once the early one's dialog is held ("confirm=after-held").
  bool waitsForHeldDialog() const { return option("confirm") == "after-held"; }
  // The host pauses the game at this minute and stands there ("pause=minute"), -1 never.
  int pauseAt() const { return option("pause").empty() ? -1 : std::stoi(option("pause")); }
  // The host is closed while it asks about a departed player, the question left unanswered ("close=question").
  bool closesOnQuestion() const { return option("close") == "question"; }
  // The machine is closed while its clock asks whether to save after a player's line was cut, the
  // question held open meanwhile: with the close box ("close=cut-box") or by a termination signal
  // the test sends ("close=cut-signal").
  std::string closeOnCut() const {
    const std::string close = option("close");
    return close.rfind("cut-", 0) == 0 ? close.substr(4) : std::string();
  }
  // At this minute the player pauses and proposes an alliance to side 1 through the game menu
  // ("ally=minute"), -1 never.
  int allyAt() const { return option("ally").empty() ? -1 : std::stoi(option("ally")); }
  // At this minute the player of side 2 (of another side: "giver=side") pauses and surrenders
  // through the game menu ("giveup=minute"), -1 never.
  int giveUpAt() const { return option("giveup").empty() ? -1 : std::stoi(option("giveup")); }
  int givingSide() const { return option("giver").empty() ? 2 : std::stoi(option("giver")); }
  // Only the player of this side proposes the alliance ("allyfrom=side"), -1 every player.
  int allyFrom() const { return option("allyfrom").empty() ? -1 : std::stoi(option("allyfrom")); }
  // The side the alliance is proposed to ("allyto=side"), side 1 when not given.
  int allyTo() const { return option("allyto").empty() ? 1 : std::stoi(option("allyto")); }
  // The player proposes to break the alliance instead of concluding one ("kind=break").
  bool breaksAlliance() const { return option("kind") == "break"; }
  // The host allies sides 1 and 2 in the condition settings ("allied=yes").
  bool alliesInConditions() const { return option("allied") == "yes"; }
  // At this minute the player sends a line to everyone through the chat window ("chat=minute"), -1 never.
  int chatAt() const { return option("chat").empty() ? -1 : std::stoi(option("chat")); }
  // At this minute the player orders its first troop to move ("order=minute"), -1 never.
  int orderAt() const { return option("order").empty() ? -1 : std::stoi(option("order")); }
  // At these minutes the player sets every troop of its side to manual or to automatic control with
  // the tool window's buttons ("manual=minute", "automatic=minute"), -1 never.
  int manualAt() const { return option("manual").empty() ? -1 : std::stoi(option("manual")); }
  int automaticAt() const { return option("automatic").empty() ? -1 : std::stoi(option("automatic")); }
  // At this minute the player pauses the game, stands until the test lets it go on and resumes
  // ("hold=minute"), -1 never.
  int holdAt() const { return option("hold").empty() ? -1 : std::stoi(option("hold")); }
  // The host sets the game's speed to this index through the game menu as the game starts
  // ("speed=index"), -1 not.
  int speed() const { return option("speed").empty() ? -1 : std::stoi(option("speed")); }
  // At this minute the player opens the speed popup and chooses the fastest speed ("ownspeed=minute"),
  // -1 never.
  int ownSpeedAt() const { return option("ownspeed").empty() ? -1 : std::stoi(option("ownspeed")); }
  // The program runs under the backend's watch, so that a termination signal the test sends mid-game
  // reaches it as it reaches the program ("signal=watched").
  bool watchesSignals() const { return option("signal") == "watched"; }
  // Every this many minutes the machine writes the whole world as it stands at the minute's redraw
  // (saved game, history, hex occupancy: <name>.state<minute>.*) for the test to compare record by
  // record ("states=count"), 0 never.
  int statesEvery() const { return option("states").empty() ? 0 : std::stoi(option("states")); }
  std::string stateStem(int minute) const { return file("state" + std::to_string(minute)); }
  // The machine plays without battle scenes and map animations, as the quiet variable asks ("quiet=yes").
  bool quiet() const { return option("quiet") == "yes"; }
  // At this minute's redraw the machine notes what its pause button and title show ("shown=minute").
  int pauseShownAt() const { return option("shown").empty() ? -1 : std::stoi(option("shown")); }
  // The machine closes with its game unsaved, as the player left it ("close=unsaved").
  bool closesUnsaved() const { return option("close") == "unsaved"; }
  // The host starts a new game on this map instead of the sample ("map=path").
  std::string map() const { return option("map").empty() ? sampleMap() : option("map"); }
  std::string file(const std::string& what) const { return folder + "/" + name + "." + what; }
};

void appendHex(std::ofstream& out, const std::vector<std::uint8_t>& bytes) {
  char hex[4];
  for (std::uint8_t b : bytes) {
    std::snprintf(hex, sizeof hex, " %02x", b);
    out << hex;
  }
  out << "\n";
}

// What the digest is made of, written out for the first minutes when a failure is being hunted:
// the dice, the batch that began the minute, each side and each troop.
void dumpWorld(KRVCGame& w, const std::string& file) {
  std::ofstream dump(file, std::ios::app);
  const int clock = w.getGameStatus().m_clock;
  dump << clock << " dice " << w.getRandomPool().getPosition(0) << " " << w.getRandomPool().getPermutation(0) << "\n";
  if (KRVCGameThread* game = w.getGameThread()) {
    dump << clock << " batch";
    appendHex(dump, game->tickThread().getLastBatch());
  }
  for (int side = 0; side < KRVCGame::kCountries; ++side) {
    const KRVCCountry& c = w.getCountry(side);
    dump << clock << " side " << side << " " << c.m_money << " " << int{c.m_control} << " " << int{c.m_playState} << " "
         << int{c.m_alliance} << "\n";
    for (int i = 0; i < w.getTroopCount(side); ++i) {
      KRVCTroop troop = w.getTroop(side, i);
      troop.deployMemo = {};
      troop.aiEvent = {};
      troop.aiTask = {};
      const auto bytes = recordToBytes(troop);
      dump << clock << " troop " << side << " " << i;
      appendHex(dump, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
  }
}

// Every game minute's digest, written at the minute's map redraw, while the world stands still;
// beside it the minute's wall-clock time and the size and fingerprint of the batch that began the
// minute, for measuring and for finding the first minute two machines took differently. Then the
// player's own step of the minute, if any.
void writeDigestEachMinute(KRVCMainWindow& main, const MachinePlan& plan, std::function<void()> playerStep = {}) {
  KRVCGame* world = &main.world();
  const std::string file = plan.file("digests"), timesFile = plan.file("times");
  MinuteWatcher::instance().attach(main, [world, plan, file, timesFile, playerStep, last = Clock::now()]() mutable {
    if (!world->isRunning()) return;
    if (playerStep) playerStep();
    const int clock = world->getGameStatus().m_clock;
    if (plan.statesEvery() > 0 && clock % plan.statesEvery() == 0) {
      std::string error;
      if (!writeFullState(*world, plan.stateStem(clock), error)) report(plan.file("state-error"), error);
    }
    std::ofstream out(file, std::ios::app);
    out << clock << " " << worldDigest(*world) << "\n";
    if (std::getenv(kKeepVariable) != nullptr && world->getGameStatus().m_clock <= 3) dumpWorld(*world, file + ".dump");
    const auto now = Clock::now();
    KRVCGameThread* game = world->getGameThread();
    std::ofstream times(timesFile, std::ios::app);
    const std::vector<std::uint8_t> batch = game ? game->tickThread().getLastBatch() : std::vector<std::uint8_t>{};
    times << world->getGameStatus().m_clock << " " << std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count()
          << " ms, batch " << batch.size() << " bytes " << fnv1a(std::string(batch.begin(), batch.end())) << "\n";
    last = now;
  });
}

// When the shots variable names a folder, the machine writes its screen there at the steps that
// show a window of the network game, for a person to look at (<name>-<what>.png).
constexpr const char* kShotsVariable = "KRV_NETUI_SHOTS";
void shot(const std::string& machine, const std::string& what) {
  if (const char* folder = std::getenv(kShotsVariable))
    platform::backend::writeDesktopPng(std::string(folder) + "/" + machine + "-" + what + ".png");
}

// Where the machine notes every box it was shown, for the test's message when it does not get on.
std::string g_boxesFile;
std::string g_machineName;
// Where the machine notes that a close asked whether to save.
std::string g_saveQuestionFile;

// The line-cut question of a machine closed while it asks: the clock's thread holds it open until
// the player has closed the program and answered what the close asks (or a termination signal came),
// then it and the next question get the answer an unanswered question gets, no.
struct HeldCutQuestion {
  std::string way;           // the plan's closeOnCut(); empty: the question is answered at once
  std::string askedFile;     // reported when the question is up, for the test and the machine's steps
  std::atomic<bool> asked{false};
  std::atomic<bool> closeAnswered{false};
  // Holds the question; false when no close came within the bound (the player answers then).
  bool holdUntilClosed() {
    report(askedFile, "asked");
    asked = true;
    const auto bound = Clock::now() + std::chrono::seconds(60);
    while (!closeAnswered.load() && !platform::backend::programEndRequested()) {
      if (Clock::now() > bound) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
};
HeldCutQuestion g_heldCut;

// Answers the cut line's questions as a player who goes on without saving.
int answerBox(HWND, const char* text, const char*, UINT type) {
  if (!g_boxesFile.empty()) std::ofstream(g_boxesFile, std::ios::app) << text << "\n";
  if ((type & 0xF) != MB_YESNO) return IDOK;
  const std::string asked(text);
  if (!g_heldCut.way.empty() && asked.find("回線が切断されました") != std::string::npos && !g_heldCut.asked.load() &&
      g_heldCut.holdUntilClosed())
    return IDNO;
  if (g_heldCut.asked.load() && asked == "ゲームを続けますか？") return IDNO;
  return asked.find("保存しますか") != std::string::npos ? IDNO : IDYES;
}

// A close that meets the game unsaved asks in a dialog of its own whether to save; answers it with
// the button given. False while it is not up.
bool answerSaveQuestion(int button) {
  HWND question = platform::findTopLevelWindow([](HWND w) {
    char caption[16] = {};
    GetWindowTextA(w, caption, sizeof caption);
    return IsWindowVisible(w) && std::strcmp(caption, "確認") == 0 && GetDlgItem(w, IDNO) != nullptr &&
           GetDlgItem(w, KRVCNetCutSideDialog::kComputer) == nullptr;
  });
  if (question != nullptr) {
    report(g_saveQuestionFile, "asked");
    static bool shown = false;
    if (!shown) shot(g_machineName, "save-question");
    shown = true;
    PostMessageA(question, WM_COMMAND, static_cast<WPARAM>(button), 0);
  }
  return question != nullptr;
}

// The closing player does not save either: a close that meets the game unsaved (a minute or a batch
// that came after the mark and before the close) is answered no.
void declineSaveQuestion() { answerSaveQuestion(IDNO); }

// Keeps a dialog's timer messages from it, and so its refresh of what arrived meanwhile.
struct DialogRefreshHold {
  static DialogRefreshHold& instance() {
    static DialogRefreshHold hold;
    return hold;
  }
  static LRESULT proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) return 0;
    return CallWindowProcA(instance().original, window, message, wParam, lParam);
  }
  void attach(HWND dialog) {
    window = dialog;
    original = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&proc)));
  }
  void detach() {
    if (window != nullptr && IsWindow(window)) SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    window = nullptr;
  }
  HWND window = nullptr;
  WNDPROC original = nullptr;
};

// Whether a side's participation list offers the entry with that item data.
bool listHolds(HWND dialog, int side, int code) {
  HWND list = GetDlgItem(dialog, KRVC_COND_PARTICIPATION + side);
  const auto count = static_cast<int>(SendMessageA(list, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    if (static_cast<int>(SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == code) return true;
  return false;
}

// Whether the condition settings show that line; what they show meanwhile is the machine's status.
bool conditionStatusIs(const MachinePlan& plan, const std::string& line) {
  const std::string shown = itemText(findWindowTitled("条件設定"), KRVC_COND_STATUS);
  report(plan.file("status"), plan.name + " conditions: " + shown);
  return shown == line;
}

void connectThroughMenu(KRVCMainWindow* window, const MachinePlan& plan) {
  report(plan.file("status"), plan.name + " opening");
  openConnectionDialog(window);
  runInLoop([plan] { report(plan.file("status"), plan.name + " connecting"); });
  if (plan.host()) {
    runInLoop([window, plan] {
      HWND d = findWindowTitled("ネットワーク接続");
      press(d, C::kOk);
      press(d, C::kOk);
      SetDlgItemTextA(d, C::kPlayerName, plan.name.c_str());
      press(d, C::kOk);
      report(plan.folder + "/port", std::to_string(window->getNetwork()->getDirectPlay()->getPlay()->GetHostPort()));
    });
    runUntil([plan] { return netPlayerTable().countPlayers() == plan.players; }, 50);
    runInLoop([] { press(findWindowTitled("ネットワーク接続"), C::kOk); });
    runUntil([] { return findWindowTitled("ゲーム選択") != nullptr; });
    runInLoop([plan] {
      PostMessageA(findWindowTitled("ゲーム選択"), WM_COMMAND,
                   plan.resume().empty() ? KRVCNetGameSelectDialog::kNewGame : KRVCNetGameSelectDialog::kResume, 0);
    });
    runUntil([] { return GetDlgItem(GetActiveWindow(), kFileDialogNameEdit) != nullptr; });
    runInLoop([plan] {
      HWND files = GetActiveWindow();
      const std::string path = plan.resume().empty() ? plan.map() : plan.resume();
      SetWindowTextA(GetDlgItem(files, kFileDialogNameEdit), path.c_str());
      SendMessageA(files, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(files, IDOK)));
    });
    runUntil([plan] { return conditionStatusIs(plan, "条件設定を行ってください。"); });
    runInLoop([plan] {
      shot(plan.name, "conditions");
      HWND d = findWindowTitled("条件設定");
      chooseParticipation(d, 0, 0x0100);
      // Only the host sets alliances: it allies the sides the clients will take, as a click would.
      if (plan.alliesInConditions()) {
        const int box = KRVC_COND_ALLIANCE + 8 * 1 + 2;
        if (IsWindowEnabled(GetDlgItem(d, box))) {
          SendMessageA(GetDlgItem(d, box), BM_SETCHECK, BST_CHECKED, 0);
          SendMessageA(d, WM_COMMAND, MAKEWPARAM(box, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, box)));
        }
      }
      press(d, KRVC_COND_OK);
    });
    // A map with more sides than players: the host settles the sides nobody took first.
    runUntil([plan] {
      if (conditionStatusIs(plan, "残りの条件設定を行ってください。")) press(findWindowTitled("条件設定"), KRVC_COND_OK);
      return conditionStatusIs(plan, "ＯＫをクリックしてゲームを開始してください。");
    }, 50);
    runInLoop([] { press(findWindowTitled("条件設定"), KRVC_COND_OK); });
  } else {
    runUntil([plan] { return exists(plan.folder + "/port"); }, 50);
    runInLoop([plan] {
      HWND d = findWindowTitled("ネットワーク接続");
      press(d, C::kOk);
      SendMessageA(GetDlgItem(d, C::kHostRole), BM_SETCHECK, BST_UNCHECKED, 0);
      SendMessageA(GetDlgItem(d, C::kClientRole), BM_SETCHECK, BST_CHECKED, 0);
      press(d, C::kOk);
      SetDlgItemTextA(d, C::kHostName, ("127.0.0.1:" + TempDir::readFile(plan.folder + "/port")).c_str());
      SetDlgItemTextA(d, C::kPlayerName, plan.name.c_str());
    });
    runUntil([] { return listCount(findWindowTitled("ネットワーク接続"), C::kHosts) == 1; }, 100);
    // The early client joins after the other one has its slot, so that its turn comes last.
    if (plan.confirmsEarly()) runUntil([plan] { return exists(plan.folder + "/joined"); }, 50);
    runInLoop([] {
      HWND d = findWindowTitled("ネットワーク接続");
      SendMessageA(GetDlgItem(d, C::kHosts), LB_SETCURSEL, 0, 0);
      press(d, C::kOk);
    });
    if (plan.waitsForHeldDialog()) runUntil([plan] {
        const KRVCNetPlayerTable::Slot* local = netPlayerTable().findLocalSlot();
        if (local == nullptr || !local->isUsed()) return false;
        report(plan.folder + "/joined", plan.name);
        return true;
      }, 50);
    if (plan.confirmsEarly()) {
      // The dialog shows what arrived at its next refresh; this player confirms before it: the
      // refresh is held back from the dialog's opening until the player has confirmed.
      runUntil([] { return findWindowTitled("条件設定") != nullptr; });
      runInLoop([plan] {
        DialogRefreshHold::instance().attach(findWindowTitled("条件設定"));
        report(plan.folder + "/held", plan.name);
      });
      runUntil([] {
        const KRVCNetPlayerTable::Slot* local = netPlayerTable().findLocalSlot();
        return local != nullptr && local->state.load() == 1;
      }, 50);
    } else {
      runUntil([plan] { return conditionStatusIs(plan, "条件設定を行ってください。"); });
      // The choice goes out once the other client's dialog stands with what it showed before.
      if (plan.waitsForHeldDialog()) runUntil([plan] { return exists(plan.folder + "/held"); }, 50);
    }
    runInLoop([plan] {
      shot(plan.name, "conditions");
      HWND d = findWindowTitled("条件設定");
      const int slot = netPlayerTable().findLocalSlot()->slotNumber.load();
      // Whether the dialog showed the choice of the player before this one when this one confirmed.
      if (plan.confirmsEarly())
        report(plan.file("picture"), listHolds(d, slot - 1, 0x0100 + slot - 1) ? "current" : "older");
      chooseParticipation(d, slot, 0x0100 + slot);
      press(d, KRVC_COND_OK);
      DialogRefreshHold::instance().detach();
    });
  }
}

// What the pause button and the title show: "1 1" when both show the game paused.
std::string pauseShown(KRVCMainWindow* window) {
  KRVCGamePanel* panel = window->getPanel();
  const auto* pause = panel == nullptr ? nullptr
                                       : dynamic_cast<qkCSkinButton*>(qkCWindow::fromHandle(
                                             GetDlgItem(panel->getHandle(), KRVCInfoPanelWindow::kPauseButton)));
  char title[256] = {};
  GetWindowTextA(window->getHandle(), title, sizeof title);
  const bool titled = std::string(title).find(KRVCMainWindow::kPausedMark) != std::string::npos;
  return std::string(pause != nullptr && pause->m_bLatched != 0 ? "1" : "0") + (titled ? " 1" : " 0");
}

// Plays until the stop minute: a paused clock (the cut line's pause) is resumed, the cut side of a
// departed player goes to the computer, and the machine leaves at its minute.
// Where the machine stands, for the test's message when it does not get on.
void reportStatus(KRVCMainWindow* window, const MachinePlan& plan, const char* stage) {
  KRVCGame& world = window->world();
  std::ostringstream status;
  status << plan.name << " " << stage << " minute " << world.getGameStatus().m_clock << " running " << world.isRunning()
         << " paused " << world.isCommandPaused() << " end asked " << window->getPendingEndAction();
  if (KRVCGameThread* game = world.getGameThread())
    status << " host " << game->isHost() << " holds " << std::hex << game->tickThread().getHoldBits() << " expected "
           << game->tickThread().getExpected() << " acknowledged " << game->tickThread().getAcknowledged() << " net holds "
           << world.getNetHoldMask() << std::dec << " batch minute " << game->tickThread().getBatchMinute()
           << " acknowledged minute " << game->getAcknowledgedMinute() << " waiting " << game->isWaiting();
  report(plan.file("status"), status.str());
  if (window->getPanel()) report(plan.file("pause-shown"), pauseShown(window));
}

// The game menu's speed popup as it shows when the player opens it: "shut" when it cannot be opened,
// "grey" when its items are greyed, else "open", then the index of the checked item (-1 none).
std::string speedMenuShown(KRVCMainWindow* window) {
  // The menu loop readies the game menu first, and a popup greyed there never opens.
  HMENU gameMenu = GetSubMenu(GetMenu(window->getHandle()), 5);
  SendMessageA(window->getHandle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(gameMenu), MAKELPARAM(5, 0));
  if ((GetMenuState(gameMenu, 9, MF_BYPOSITION) & MF_GRAYED) != 0) {
    SendMessageA(window->getHandle(), WM_EXITMENULOOP, 0, 0);
    return "shut -1";
  }
  HMENU speeds = GetSubMenu(gameMenu, 9);
  SendMessageA(window->getHandle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(speeds), MAKELPARAM(9, 0));
  bool greyed = true;
  int checked = -1;
  for (int i = 0; i < 10; ++i) {
    const UINT state = GetMenuState(speeds, commandOfSpeedIndex(i), MF_BYCOMMAND);
    greyed = greyed && (state & MF_GRAYED) != 0;
    if ((state & MF_CHECKED) != 0) checked = i;
  }
  SendMessageA(window->getHandle(), WM_EXITMENULOOP, 0, 0);
  return std::string(greyed ? "grey " : "open ") + std::to_string(checked);
}

// A menu command the player gives once the clock stands at or after the minute: the player pauses
// first and chooses it once this machine waits for its orders. False until it has been given.
struct CommandAtMinute {
  UINT command = 0;
  bool given = false;
  // Run at each minute's redraw: the player pauses in the command's minute itself. The steps below
  // come on a timer, which a loaded machine's minute messages can hold back for several minutes:
  // paused by them, the command would come that much later.
  void pauseWhenDue(KRVCMainWindow* window, int minute) {
    KRVCGame& world = window->world();
    if (!given && minute >= 0 && world.getGameStatus().m_clock >= minute && !world.isCommandPaused())
      SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0);
  }
  bool step(KRVCMainWindow* window, int minute) {
    KRVCGame& world = window->world();
    if (given || minute < 0 || world.getGameStatus().m_clock < minute) return given;
    if (!world.isCommandPaused()) {
      SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0);
      return false;
    }
    if (!window->isWaitingForLocalCountry()) return false;
    PostMessageA(window->getHandle(), WM_COMMAND, command, 0);
    given = true;
    return false;
  }
};

// The player closes the program while the clock's line-cut question is up, with the close box or
// (the test sends it) a termination signal. A client cannot save the game, so the close asks nothing
// (a save question that shows anyway is answered no).
void closeWhileCutQuestionIsUp(const MachinePlan& plan) {
  const std::string way = plan.closeOnCut();
  if (way != "signal") {
    runInLoop([] { platform::backend::requestProgramClose(); });
    g_heldCut.closeAnswered = true;
  }
  runUntil([plan, way] {
    // The window, while it is there, tells where it stands.
    if (KRVCMainWindow* window = KRVCMainWindow::get()) reportStatus(window, plan, "closing");
    if (way != "signal") declineSaveQuestion();
    return false;
  }, 50);
}

KRVCChatWindow* chatWindow() { return dynamic_cast<KRVCChatWindow*>(qkCWindow::fromHandle(findWindowTitled("チャット"))); }

// The chat window's lines, one a line, whenever their number changed.
void reportChat(const MachinePlan& plan) {
  static std::size_t reported = 0;
  KRVCChatWindow* chat = chatWindow();
  if (chat == nullptr || chat->lines().size() == reported) return;
  reported = chat->lines().size();
  std::string lines;
  for (const KRVCChatWindow::Line& line : chat->lines()) lines += line.name + " " + line.text + "\n";
  report(plan.file("chat"), lines);
}

// The first troop of a side in use; -1 none.
int firstTroop(KRVCGame& world, int side) {
  for (int i = 0; i < world.getTroopCount(side); ++i)
    if (world.getTroop(side, i).m_inUse != 0) return i;
  return -1;
}

// What a player does in play besides the menu commands: a chat line, an order, a pause held.
struct PlayerSteps {
  bool chatted = false, ordered = false, held = false, resumed = false;
  // Types a line into the chat window and sends it, once, at the plan's minute.
  void chat(const MachinePlan& plan, int clock) {
    if (chatted || plan.chatAt() < 0 || clock < plan.chatAt()) return;
    KRVCChatWindow* window = chatWindow();
    if (window == nullptr) return;
    SetDlgItemTextA(window->getHandle(), KRVCChatWindow::kInput, (plan.name + "より全員へ").c_str());
    SendMessageA(window->getHandle(), WM_COMMAND, IDOK, 0);
    chatted = true;
  }
  // Sends the side's first troop two hexes on in the first direction it can go, once, at the plan's
  // minute. Both hexes must be free: on the sample map the first direction leads onto the side's own
  // troops, where a move ends short of its target.
  void order(KRVCMainWindow* window, const MachinePlan& plan, int clock) {
    if (ordered || plan.orderAt() < 0 || clock < plan.orderAt()) return;
    KRVCGame& world = window->world();
    const int side = world.getLocalCountry();
    const int troop = side < 0 ? -1 : firstTroop(world, side);
    ordered = true;
    if (troop < 0) return;
    const KRVCTroop& t = world.getTroop(side, troop);
    const int moveType = world.getTables().getMoveType(t.m_weapon);
    const int layer = world.getTables().getDomain(t.m_weapon);
    const auto passable = [&](const KRVCPoint& p) {
      return world.isOnMap(p.x, p.y) && world.getMoveCost(p.x, p.y, moveType) > 0 && !world.isHexLayerTaken(p.x, p.y, layer);
    };
    for (int direction = 0; direction < 6; ++direction) {
      KRVCPoint near, far;
      world.getNeighbourHex(near, t.m_col, t.m_row, direction);
      if (!passable(near)) continue;
      world.getNeighbourHex(far, near.x, near.y, direction);
      if (!passable(far)) continue;
      world.issueTroopCommand(side, troop, far.x, far.y, 2, 0, 0, 0, false, nullptr);
      report(plan.file("ordered"), std::to_string(side) + " " + std::to_string(troop) + " " + std::to_string(far.x) + " " +
                                       std::to_string(far.y) + " " + std::to_string(t.m_col) + " " + std::to_string(t.m_row));
      return;
    }
  }
  // Clicks the tool window's "all manual" and "all automatic" buttons, each once, at the plan's minutes.
  bool manualSet = false, automaticSet = false;
  void setControl(KRVCMainWindow* window, const MachinePlan& plan, int clock) {
    qkCWindow* tool = window->getChild(KRVCChildTool);
    if (tool == nullptr) return;
    const auto click = [&](bool& done, int minute, int button) {
      if (done || minute < 0 || clock < minute) return;
      SendMessageA(tool->getHandle(), WM_COMMAND, static_cast<WPARAM>(button), 0);
      done = true;
      report(plan.file(button == KRVCToolWindow::kAllManual ? "manual" : "automatic"), std::to_string(clock));
    };
    click(manualSet, plan.manualAt(), KRVCToolWindow::kAllManual);
    click(automaticSet, plan.automaticAt(), KRVCToolWindow::kAllAutomatic);
  }
  // Opens the speed popup at the plan's minute and chooses the fastest speed, once: what the popup
  // showed and the game's speed after the choice.
  bool speedChosen = false;
  void chooseOwnSpeed(KRVCMainWindow* window, const MachinePlan& plan, int clock) {
    if (speedChosen || plan.ownSpeedAt() < 0 || clock < plan.ownSpeedAt()) return;
    speedChosen = true;
    const std::string shown = speedMenuShown(window);
    SendMessageA(window->getHandle(), WM_COMMAND, commandOfSpeedIndex(0), 0);
    report(plan.file("speed-menu"), shown + " " + std::to_string(window->world().environment().GameSpeed.load()));
  }
  // Pauses at the plan's minute and stands until the test lets it go on, then resumes: false while it stands.
  bool hold(KRVCMainWindow* window, const MachinePlan& plan, int clock) {
    if (resumed || plan.holdAt() < 0 || clock < plan.holdAt()) return true;
    KRVCGame& world = window->world();
    if (!held) {
      if (!world.isCommandPaused()) {
        SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0);
        return false;
      }
      held = true;
      shot(plan.name, "paused");
      report(plan.file("held"), std::to_string(clock));
      return false;
    }
    if (!exists(plan.folder + "/go-on")) return false;
    SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
    resumed = !world.isCommandPaused();
    return resumed;
  }
};

void playThroughMenu(KRVCMainWindow* window, const MachinePlan& plan) {
  // A machine that goes leaves its side to the computer: the host's question about it is answered.
  auto answerCutSide = [window, plan] {
    HWND cut = findWindowTitled("確認");
    if (cut == nullptr || GetDlgItem(cut, KRVCNetCutSideDialog::kComputer) == nullptr) return;
    if (!plan.closesOnQuestion()) {
      shot(plan.name, "cut-side");
      PostMessageA(cut, WM_COMMAND, KRVCNetCutSideDialog::kComputer, 0);
    } else if (!exists(plan.file("question")) && closeOnceComputerPlayersRest(window)) {
      report(plan.file("question"), "asked");
    }
  };
  auto proposal = std::make_shared<CommandAtMinute>(
      CommandAtMinute{static_cast<UINT>((plan.breaksAlliance() ? ID_ALLIANCE_BREAK_FIRST : ID_ALLIANCE_FIRST) + plan.allyTo())});
  const auto proposes = [window, plan] { return plan.allyFrom() < 0 || window->world().getLocalCountry() == plan.allyFrom(); };
  auto extra = std::make_shared<PlayerSteps>();
  auto surrender = std::make_shared<CommandAtMinute>(CommandAtMinute{ID_SURRENDER});
  runUntil([window] { return window->world().isRunning(); });
  // Each side's play state and alliance mask as the game starts.
  runInLoop([window, plan] {
    std::string sides;
    for (int side = 0; side < KRVCGame::kCountries; ++side) {
      const KRVCCountry& country = window->world().getCountry(side);
      sides += std::to_string(country.m_playState) + ":" + std::to_string(country.m_alliance) + " ";
    }
    report(plan.file("sides-at-start"), sides);
  });
  // Set at the stop minute's own redraw, whose digest is then written: a machine that stopped as
  // soon as its clock showed the minute would leave it unplayed and unrecorded.
  auto stopRecorded = std::make_shared<bool>(false);
  runInLoop([window, plan, proposal, surrender, proposes, stopRecorded] {
    auto stop = std::make_shared<CommandAtMinute>();
    writeDigestEachMinute(*window, plan, [window, plan, proposal, surrender, proposes, stop, stopRecorded] {
      if (proposes()) proposal->pauseWhenDue(window, plan.allyAt());
      if (window->world().getLocalCountry() == plan.givingSide()) surrender->pauseWhenDue(window, plan.giveUpAt());
      // The machine stands at its stop minute itself, not minutes later when the steps below get
      // their turn: a host that is to leave at its minute would otherwise play on with the others.
      // So does a machine at the minute it leaves: played on, the others reached their own stop
      // minute before they knew it had gone.
      stop->pauseWhenDue(window, plan.stopAt);
      if (window->world().getGameStatus().m_clock >= plan.stopAt) *stopRecorded = true;
      if (plan.pauseShownAt() >= 0 && window->world().getGameStatus().m_clock >= plan.pauseShownAt() &&
          !exists(plan.file("pause-shown-later")))
        report(plan.file("pause-shown-later"), pauseShown(window));
      if (plan.leaveAt >= 0) stop->pauseWhenDue(window, plan.leaveAt);
    });
    SendMessageA(window->getHandle(), WM_COMMAND, ID_SPEED_1, 0);
    if (plan.speed() >= 0) SendMessageA(window->getHandle(), WM_COMMAND, commandOfSpeedIndex(plan.speed()), 0);
    SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
  });
  runUntil([window, plan, answerCutSide, proposal, surrender, proposes, extra, stopRecorded] {
    KRVCGame& world = window->world();
    const int clock = world.getGameStatus().m_clock;
    reportStatus(window, plan, "playing");
    reportChat(plan);
    if (g_heldCut.asked.load()) return true;
    answerCutSide();
    if (proposes() && !proposal->step(window, plan.allyAt()) && plan.allyAt() >= 0 && clock >= plan.allyAt()) return false;
    extra->chat(plan, clock);
    extra->order(window, plan, clock);
    extra->setControl(window, plan, clock);
    extra->chooseOwnSpeed(window, plan, clock);
    if (!extra->hold(window, plan, clock)) return false;
    if (world.getLocalCountry() == plan.givingSide() && !surrender->step(window, plan.giveUpAt()) && plan.giveUpAt() >= 0 &&
        clock >= plan.giveUpAt())
      return false;
    if (plan.leaveAt >= 0 && clock >= plan.leaveAt) return true;
    if (plan.pauseAt() >= 0 && clock >= plan.pauseAt()) {
      static StandStill still;
      if (!world.isCommandPaused()) SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0);
      else if (still.check(clock)) report(plan.file("paused"), std::to_string(clock));
      return false;
    }
    if (*stopRecorded) {
      SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0);
      return true;
    }
    // A player resumes from the menu, which a notice still open keeps out of reach.
    if (world.isRunning() && world.isCommandPaused() && world.getOpenDialogCount() == 0)
      SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
    return false;
  }, 50);
  if (!plan.closeOnCut().empty()) return closeWhileCutQuestionIsUp(plan);
  if (!plan.save().empty()) {
    // The host saves the network game through its menu while every machine stands.
    runUntil([window] {
      static StandStill still;
      return still.check(window->world().getGameStatus().m_clock);
    }, 50);
    // The player gives its troops their orders again and again while the game stands: every one
    // waits in the order queue for the next minute, and the saved game keeps them.
    runInLoop([window, plan] {
      KRVCGame& world = window->world();
      const int side = world.getLocalCountry();
      const int troops = world.getTroopCount(side);
      for (int i = 0; troops > 0 && i < plan.orders(); ++i) {
        KRVCTroopCommand order = world.getTroop(side, i % troops).m_command;
        order.flags |= KRVCTroopCommand::Player;
        world.issueTroopCommand(side, i % troops, order);
      }
    });
    runInLoop([window] { PostMessageA(window->getHandle(), WM_COMMAND, ID_SAVE_GAME_AS, 0); });
    runUntil([] { return GetDlgItem(GetActiveWindow(), kFileDialogNameEdit) != nullptr; });
    runInLoop([plan] {
      HWND files = GetActiveWindow();
      SetWindowTextA(GetDlgItem(files, kFileDialogNameEdit), platform::storedPath(plan.save()).c_str());
      SendMessageA(files, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(files, IDOK)));
    });
    runUntil([plan] { return exists(plan.save()); }, 50);
  }
  // The local side and every side's control, as this machine ends its play; beside it each side's
  // play state and alliance mask.
  runInLoop([window, plan] {
    std::string controls, sides;
    for (int side = 0; side < KRVCGame::kCountries; ++side) {
      const KRVCCountry& country = window->world().getCountry(side);
      controls += std::to_string(country.m_control);
      sides += std::to_string(country.m_playState) + ":" + std::to_string(country.m_alliance) + " ";
    }
    report(plan.file("sides"), sides);
    std::string times;
    for (int side = 0; side < KRVCGame::kCountries; ++side)
      times += std::to_string(window->world().getGameStatus().m_allianceTimes[side]) + " ";
    report(plan.file("alliance-times"), times);
    // Where each side's first troop stands and where it was sent.
    std::string troops;
    for (int side = 0; side < KRVCGame::kCountries; ++side) {
      const int first = firstTroop(window->world(), side);
      if (first < 0) continue;
      const KRVCTroop& t = window->world().getTroop(side, first);
      troops += std::to_string(side) + " " + std::to_string(first) + " " + std::to_string(t.m_col) + " " + std::to_string(t.m_row) +
                " " + std::to_string(t.m_command.code) + " " + std::to_string(t.m_command.targetCol) + " " +
                std::to_string(t.m_command.targetRow) + "\n";
    }
    report(plan.file("troops"), troops);
    // The game's speed here, the clock's period, and what the speed popup shows.
    KRVCGameThread* game = window->world().getGameThread();
    report(plan.file("speed"), std::to_string(window->world().environment().GameSpeed.load()) + " " +
                                   std::to_string(game ? game->tickThread().getPeriod() : -1) + " " + speedMenuShown(window));
    reportChat(plan);
    shot(plan.name, "reached");
    report(plan.file("reached"), std::to_string(window->world().getLocalCountry()) + " " + controls);
  });
  // Until the program has closed: the question about a machine that closed first must not stand in
  // the way of this machine's own close.
  if (plan.leaveAt < 0) runUntil([plan, answerCutSide] {
      answerCutSide();
      reportChat(plan);
      return exists(plan.folder + "/stop") || exists(plan.file("stop"));
    }, 50);
  runUntil([window, plan] {
    if (!plan.closesUnsaved()) return closeOnceComputerPlayersRest(window);
    window->world().setSaved(false);
    PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
    return true;
  }, 50);
  runUntil([window, plan, answerCutSide] {
    answerCutSide();
    declineSaveQuestion();
    reportStatus(window, plan, "closing");
    return false;
  }, 50);
}

// Limits on the machines, there only to stop a hang: each machine is a sanitized program, and on a
// loaded two-core machine one test's three run beside another test's three, several times slower
// than alone (at a load of 75 on eight cores, a saved and resumed game's six starts and two games
// took over 200 s while every machine still moved). A wait fails when no machine has done anything
// for kStallAllowed; kGameAllowed bounds a test's games however slowly they move, within the
// test's own time limit (900 s in the CMakeLists), which bounds the whole, closing included.
constexpr std::chrono::seconds kStallAllowed{120};
constexpr std::chrono::seconds kGameAllowed{600};
// For the three to close once told to: a close takes about a second; three sanitized programs on
// two busy cores once needed more than ten.
constexpr std::chrono::seconds kCloseAllowed{30};

// The machines as the test sees them: processes with a plan each.
class Machines {
 public:
  explicit Machines(const std::string& folder) : m_folder(folder) {}
  ~Machines() {
    for (auto& [name, pid] : m_pids) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
  }
  void start(const std::string& role, const std::string& name, int leaveAt, int stopAt, const std::string& game = "-") {
    // The machine makes its runtime and program folders in a folder of the test's: a machine the
    // test kills leaves nothing behind.
    const std::string own = m_folder + "/" + name + "-run";
    mkdir(own.c_str(), 0700);
    const std::string plan = role + " " + name + " " + m_folder + " " + std::to_string(leaveAt) + " " + std::to_string(stopAt) + " " + game;
    const auto named = [](const char* entry, const char* variable) {
      return std::strncmp(entry, variable, std::strlen(variable)) == 0 && entry[std::strlen(variable)] == '=';
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (!named(*e, "XDG_RUNTIME_DIR") && !named(*e, kMachineVariable) && !named(*e, kGivenProcessDirVariable)) env.emplace_back(*e);
    env.push_back(std::string(kGivenProcessDirVariable) + "=" + own);
    env.push_back(std::string(kMachineVariable) + "=" + plan);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const char* argv[] = {"network_ui_tests", "--gtest_filter=NetDialogs.Machine", nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, const_cast<char**>(argv), envp.data()), 0);
    m_pids[name] = pid;
  }
  std::string file(const std::string& name, const std::string& what) const { return m_folder + "/" + name + "." + what; }
  // Waits for the condition while the machines get on; false once none has moved for
  // kStallAllowed, or past the deadline.
  bool waitFor(const std::function<bool()>& ready, Clock::time_point deadline) {
    std::string mark = progressMark();
    auto moved = Clock::now();
    while (!ready()) {
      const auto now = Clock::now();
      if (now > deadline) {
        ADD_FAILURE() << "the machines still moved at the deadline";
        return false;
      }
      if (std::string seen = progressMark(); seen != mark) {
        mark = std::move(seen);
        moved = now;
      } else if (now - moved > kStallAllowed) {
        ADD_FAILURE() << "no machine moved for " << kStallAllowed.count() << " s";
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }
  bool reached(const std::string& name) const { return exists(file(name, "reached")); }
  bool allReached() const { return reached("host") && reached("alpha") && reached("beta"); }
  // Starts the host ("host") and two clients ("alpha", "beta") to play up to stopAt, waits until all
  // three got there and lets them close; the failure names where each machine stood.
  ::testing::AssertionResult playAllTo(int stopAt, Clock::time_point deadline, const std::string& hostGame = "-",
                                       const std::string& clientGame = "-") {
    start("host", "host", -1, stopAt, hostGame);
    start("client", "alpha", -1, stopAt, clientGame);
    start("client", "beta", -1, stopAt, clientGame);
    if (!waitFor([&] { return allReached(); }, deadline)) {
      return ::testing::AssertionFailure() << statuses() << "; "
                                           << (exists(file("host", "boxes")) ? TempDir::readFile(file("host", "boxes")) : "");
    }
    if (!stopAll()) return ::testing::AssertionFailure() << "a machine did not end cleanly";
    return ::testing::AssertionSuccess();
  }
  // After the host went at minute killedAt: waits until both clients got to their end; the failure
  // names the minute and where each client stood.
  ::testing::AssertionResult clientsReachTheirEnd(int killedAt, Clock::time_point deadline) {
    if (waitFor([&] { return reached("alpha") && reached("beta"); }, deadline)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "killed at " << killedAt << "; " << status("alpha") << "; " << status("beta");
  }
  // What the machines have shown: each file with its size (digests grow a line a minute) and where
  // each machine says it stands. Any change is progress.
  std::string progressMark() const {
    std::map<std::string, std::string> files;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, ignored)) {
      const std::string name = entry.path().filename().string();
      if (!entry.is_regular_file(ignored) || name.ends_with(".part")) continue;
      files[name] = std::to_string(entry.file_size(ignored));
      if (name.ends_with(".status")) files[name] += " " + TempDir::readFile(entry.path().string());
    }
    std::string mark;
    for (const auto& [name, shown] : files) mark += name + " " + shown + "\n";
    return mark;
  }
  std::string status(const std::string& name) const {
    return exists(file(name, "status")) ? TempDir::readFile(file(name, "status")) : name + " has no status";
  }
  // Where each of the three stands, for a failure's message.
  std::string statuses() const { return status("host") + "; " + status("alpha") + "; " + status("beta"); }
  void killMachine(const std::string& name) {
    kill(m_pids[name], SIGKILL);
    waitpid(m_pids[name], nullptr, 0);
    m_pids.erase(name);
  }
  // Lets the machines close and answers whether every one ended cleanly within the time given.
  bool stopAll(std::chrono::seconds allowed = kCloseAllowed) {
    const auto deadline = Clock::now() + allowed;
    report(m_folder + "/stop", "stop");
    bool clean = true;
    while (!m_pids.empty()) clean = endsCleanly(m_pids.begin()->first, deadline) && clean;
    return clean;
  }
  // Whether the machine ends by the deadline with status 0; one still running then is killed.
  bool endsCleanly(std::string name, Clock::time_point deadline) {
    const pid_t pid = m_pids[name];
    m_pids.erase(name);
    int code = 0;
    while (waitpid(pid, &code, WNOHANG) == 0) {
      if (Clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &code, 0);
        ADD_FAILURE() << name << " did not end in time: " << status(name);
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (WIFEXITED(code) && WEXITSTATUS(code) == 0) return true;
    ADD_FAILURE() << name << " ended with status " << code;
    return false;
  }
  void signal(const std::string& name, int number) { kill(m_pids[name], number); }

 private:
  std::string m_folder;
  std::map<std::string, pid_t> m_pids;
};

// A failed test's machine files (digests, batch fingerprints, status, dumps) are copied into the
// folder the keep variable names before the test's folder goes.
class KeepIfFailed {
 public:
  explicit KeepIfFailed(const TempDir& dir) : m_dir(dir) {}
  ~KeepIfFailed() {
    const char* keep = std::getenv(kKeepVariable);
    if (keep == nullptr || !::testing::Test::HasFailure()) return;
    std::error_code ignored;
    const std::filesystem::path to =
        std::filesystem::path(keep) / std::to_string(getpid()) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(to, ignored);
    std::filesystem::copy(m_dir.path(), to, std::filesystem::copy_options::recursive, ignored);
  }

 private:
  const TempDir& m_dir;
};

// A machine's digests by minute; a minute written twice must give the same digest twice.
std::map<int, std::string> readDigests(const std::string& path) {
  std::map<int, std::string> digests;
  std::ifstream in(path);
  int clock = 0;
  std::string digest;
  while (in >> clock >> digest) {
    auto [it, added] = digests.emplace(clock, digest);
    EXPECT_TRUE(added || it->second == digest) << path << " minute " << clock;
  }
  return digests;
}

// The minute a resumed game is to play to: at least the one asked for, and a few minutes past the
// last one the host played before it saved. A loaded machine stops minutes after its stop minute,
// and a resumed game that starts past its own would play no minute at all.
int resumedStopMinute(const Machines& saving, int asked) {
  const auto played = readDigests(saving.file("host", "digests"));
  return played.empty() ? asked : std::max(asked, played.rbegin()->first + 3);
}

// Every minute that both machines played has the same digest on both; answers how many minutes
// were compared.
int compareDigests(const Machines& m, const std::string& a, const std::string& b) {
  const auto first = readDigests(m.file(a, "digests"));
  const auto second = readDigests(m.file(b, "digests"));
  int compared = 0;
  for (const auto& [clock, digest] : first) {
    const auto other = second.find(clock);
    if (other == second.end()) continue;
    EXPECT_EQ(digest, other->second) << a << " and " << b << " differ at minute " << clock;
    ++compared;
  }
  return compared;
}

// The sides the host recorded begin with `expected`; both clients recorded the same sides and
// played every minute up to stopAt as the host did.
void expectSidesAndMinutesAsTheHosts(const Machines& m, const std::string& expected, int stopAt) {
  const std::string sides = TempDir::readFile(m.file("host", "sides"));
  EXPECT_EQ(sides.substr(0, expected.size()), expected) << sides;
  for (const char* name : {"alpha", "beta"}) {
    EXPECT_EQ(TempDir::readFile(m.file(name, "sides")), sides) << name;
    EXPECT_GE(compareDigests(m, "host", name), stopAt) << name;
  }
}

// The minutes from the first one both machines recorded up to the last one given. A machine
// records from the moment its steps hook the minute's redraw, once its game runs; on a loaded
// machine its clock can be a minute or two on by then. Every minute after that is compared.
int minutesBothRecordedUpTo(const Machines& m, const std::string& a, const std::string& b, int last) {
  const auto first = readDigests(m.file(a, "digests"));
  const auto second = readDigests(m.file(b, "digests"));
  if (first.empty() || second.empty()) return last;
  return last - std::max(first.begin()->first, second.begin()->first) + 1;
}

int lastMinute(const Machines& m, const std::string& name) {
  const auto digests = readDigests(m.file(name, "digests"));
  return digests.empty() ? -1 : digests.rbegin()->first;
}

// The minutes at which both machines wrote their whole world, up to `last` (-1 every one).
std::vector<int> statesBothWrote(const Machines& m, const std::string& a, const std::string& b, int last = -1) {
  std::vector<int> minutes;
  const auto digestsA = readDigests(m.file(a, "digests"));
  const auto digestsB = readDigests(m.file(b, "digests"));
  // A machine writes its minute's digest once its state files are whole: a minute without the
  // digest (a machine killed while it wrote) is not compared.
  for (const auto& [minute, digest] : digestsA)
    if ((last < 0 || minute <= last) && digestsB.count(minute) && exists(m.file(a, "state" + std::to_string(minute) + ".rkn")) &&
        exists(m.file(b, "state" + std::to_string(minute) + ".rkn")))
      minutes.push_back(minute);
  return minutes;
}

// Every record of the two machines' worlds is the same at each minute both wrote; answers how many
// minutes were compared.
int compareStates(const Machines& m, const std::string& a, const std::string& b, int last = -1) {
  int compared = 0;
  for (int minute : statesBothWrote(m, a, b, last)) {
    const std::string state = "state" + std::to_string(minute);
    const auto differences = fullStateDifferences(m.file(a, state), m.file(b, state));
    std::string listed;
    for (const std::string& line : differences) listed += "\n  " + line;
    EXPECT_TRUE(differences.empty()) << a << " and " << b << " hold different worlds at minute " << minute << ":" << listed;
    ++compared;
  }
  return compared;
}

}  // namespace

// One machine of the tests below; runs only inside a process they start.
// Lists what differs between two machines' worlds at every minute both wrote them (play_machines.sh
// runs it when their digests differ); runs only when the compare variable names the folder and the
// two machines.
TEST_F(NetDialogs, CompareStates) {
  const char* setting = std::getenv("KRV_NETUI_COMPARE");
  if (setting == nullptr) GTEST_SKIP() << "run by play_machines.sh only";
  std::istringstream words(setting);
  std::string folder, a, b;
  ASSERT_TRUE(words >> folder >> a >> b);
  Machines m(folder);
  EXPECT_EQ(compareStates(m, a, b), static_cast<int>(statesBothWrote(m, a, b).size()));
}

TEST_F(NetDialogs, Machine) {
  const char* setting = std::getenv(kMachineVariable);
  if (setting == nullptr) GTEST_SKIP() << "started by the multi-machine tests only";
  MachinePlan plan;
  std::istringstream words(setting);
  ASSERT_TRUE(words >> plan.role >> plan.name >> plan.folder >> plan.leaveAt >> plan.stopAt >> plan.game);
  qkCApplication app;
  g_boxesFile = plan.file("boxes");
  g_saveQuestionFile = plan.file("save-question");
  g_machineName = plan.name;
  g_heldCut.way = plan.closeOnCut();
  g_heldCut.askedFile = plan.file("question");
  const platform::MessageBoxHandler previous = platform::setMessageBoxHandler(&answerBox);
  report(plan.file("status"), plan.name + " starting");
  static std::function<void()> play;
  play = [plan] {
    runProgram([plan](KRVCMainWindow& main) {
      if (std::getenv(kQuietVariable) != nullptr || plan.quiet()) playWithoutScenes(main.world());
      connectThroughMenu(&main, plan);
      playThroughMenu(&main, plan);
    });
  };
  if (plan.closeOnCut() == "signal" || plan.watchesSignals()) {
    // A termination signal reaches this machine as it reaches the program: through the backend's watch.
    char name[] = "network_ui_tests";
    char headless[] = "--headless";
    char* arguments[] = {name, headless, nullptr};
    platform::backend::runProgram(2, arguments, [](int, char**) {
      play();
      return 0;
    });
  } else {
    play();
  }
  platform::setMessageBoxHandler(previous);
}

TEST_F(NetDialogs, ThreeGamesPlayInLockstepMinuteByMinuteAndGoOnWhenAClientLeaves) {
  if (std::getenv(kMachineVariable) != nullptr) GTEST_SKIP();
  TempDir dir;
  KeepIfFailed keep(dir);
  Machines m(dir.path());
  const auto deadline = Clock::now() + kGameAllowed;
  m.start("host", "host", -1, 24);
  m.start("client", "alpha", -1, 24);
  m.start("client", "beta", 10, 24);
  ASSERT_TRUE(m.waitFor([&] { return m.allReached(); }, deadline)) << m.statuses();
  EXPECT_TRUE(m.stopAll());
  EXPECT_GE(lastMinute(m, "host"), 24);
  EXPECT_GE(lastMinute(m, "beta"), 10);
  EXPECT_LT(lastMinute(m, "beta"), 20);
  EXPECT_GE(compareDigests(m, "host", "alpha"), minutesBothRecordedUpTo(m, "host", "alpha", 24));
  EXPECT_GE(compareDigests(m, "host", "beta"), minutesBothRecordedUpTo(m, "host", "beta", 10));
  // The departed player's side went to the computer: the same minute on both remaining machines,
  // as their equal digests show.
  const std::string beta = TempDir::readFile(m.file("beta", "reached"));
  const std::string host = TempDir::readFile(m.file("host", "reached"));
  ASSERT_EQ(host.size(), 10u);
  EXPECT_EQ(host.substr(2 + std::stoul(beta.substr(0, 1)), 1), "2") << host << " / " << beta;
  EXPECT_EQ(host.substr(2), TempDir::readFile(m.file("alpha", "reached")).substr(2));
}

TEST_F(NetDialogs, AClientThatConfirmsItsSideBeforeItsDialogShowsTheOtherChoicesPlaysTheSameGameAsTheOthers) {
  if (std::getenv(kMachineVariable) != nullptr) GTEST_SKIP();
  TempDir dir;
  KeepIfFailed keep(dir);
  Machines m(dir.path());
  const auto deadline = Clock::now() + kGameAllowed;
  constexpr int kStopAt = 6;
  m.start("host", "host", -1, kStopAt);
  m.start("client", "alpha", -1, kStopAt, "confirm=after-held");
  m.start("client", "beta", -1, kStopAt, "confirm=early");
  ASSERT_TRUE(m.waitFor([&] { return m.allReached(); }, deadline)) << m.statuses();
  EXPECT_TRUE(m.stopAll());
  // Beta's dialog still offered alpha's side to the computer when beta confirmed: alpha chose only
  // once beta's dialog stood, and beta confirmed before the dialog showed the choice.
  EXPECT_EQ(TempDir::readFile(m.file("beta", "picture")), "older");
  // Every side is played as its player chose it on every machine, from the first minute on.
  const std::string host = TempDir::readFile(m.file("host", "reached"));
  ASSERT_EQ(host.size(), 10u);
  EXPECT_EQ(host.substr(2, 3), "111") << host;
  for (const char* name : {"alpha", "beta"}) {
    EXPECT_EQ(TempDir::readFile(m.file(name, "reached")).substr(2), host.substr(2)) << name;
    EXPECT_GE(compareDigests(m, "host", name), minutesBothRecordedUpTo(m, "host", name, kStopAt)) << name;
  }
}

TEST_F(NetDialogs, WhenTheHostIsKilledMidGameTheClientsGoOnInLockstepUnderTheNewHost) {
  if (std::getenv(kMachineVariable) != nullptr) GTEST_SKIP();
  TempDir dir;
  KeepIfFailed keep(dir);
  Machines m(dir.path());
  const auto deadline = Clock::now() + kGameAllowed;
  // The host is killed while its pause holds every machine at the same minute: no tick batch is on
  // its way then, which the session could deliver to one client and not to the other.
  m.start("host", "host", -1, 26, "pause=8");
  m.start("client", "alpha", -1, 26);
  m.start("client", "beta", -1, 26);
  ASSERT_TRUE(m.waitFor([&] { return exists(m.file("host", "paused")); }, deadline)) << m.statuses();
  m.killMachine("host");
  const int killedAt = lastMinute(m, "host");
  ASSERT_TRUE(m.clientsReachTheirEnd(killedAt, deadline));
  EXPECT_TRUE(m.stopAll());
  EXPECT_GE(compareDigests(m, "alpha", "beta"), minutesBothRecordedUpTo(m, "alpha", "beta", 26));
  EXPECT_GE(compareDigests(m, "host", "alpha"), minutesBothRecordedUpTo(m, "host", "alpha", killedAt));
  // The host's side is the computer's on both, made at the same minute.
  const std::string alpha = TempDir::readFile(m.file("alpha", "reached"));
  ASSERT_EQ(alpha.size(), 10u);
  EXPECT_EQ(alpha.substr(2, 1), "2") << alpha;
  EXPECT_EQ(alpha.substr(2), TempDir::readFile(m.file("beta", "reached")).substr(2));
}

TEST_F(NetDialogs, WhenTheHostIsKilledWhileTheClockRunsTheClientsGoOnInLockstepUnderTheNewHost) {
  if (std::getenv(kMachineVariable) != nullptr) GTEST_SKIP();
  TempDir dir;
  KeepIfFailed keep(dir);
  Machines m(dir.path());
  const auto deadline = Clock::now() + kGameAllowed;
  // Killed at full pace, the host may be anywhere in its minute: its batch sent to one client and
  // not yet to the other, or not sent at all.
  constexpr int kKillFrom = 8, kStopAt = 26;
  m.start("host", "host", -1, 60);
  m.start("client", "alpha", -1, kStopAt);
  m.start("client", "beta", -1, kStopAt);
  ASSERT_TRUE(m.waitFor([&] { return lastMinute(m, "host") >= kKillFrom; }, deadline)) << m.statuses();
  m.killMachine("host");
  const int killedAt = lastMinute(m, "host");
  ASSERT_TRUE(m.clientsReachTheirEnd(killedAt, deadline));
  EXPECT_TRUE(m.stopAll());
  EXPECT_GE(compareDigests(m, "alpha", "beta"), minutesBothRecordedUpTo(m, "alpha", "beta", kStopAt));
  EXPECT_GE(compareDigests(m, "host", "alpha"), minutesBothRecordedUpTo(m, "host", "alpha", killedAt));
  // Every minute from the kill to the end has its digest on both, the same on both: at least ten.
  const auto alpha = readDigests(m.file("alpha", "digests"));
  const auto beta = readDigests(m.file("beta", "digests"));
  for (int minute = killedAt; minute <= kStopAt; ++minute) {
    ASSERT_TRUE(alpha.count(minute) && beta.count(minute)) << "minute " << minute;
    EXPECT_EQ(alpha.at(minute), beta.at(minute)) << "minute " << minute;
  }
  EXPECT_GE(kStopAt - killedAt, 10);
  const std::string alphaReached = TempDir::readFile(m.file("alpha", "reached"));
  ASSERT_EQ(alphaReached.size(), 10u);
  EXPECT_EQ(alphaReached.substr(2, 1), "2") << alphaReached;
  EXPECT_EQ(alphaReached.substr(2), TempDir::readFile(m.file("beta", "reached")).substr(2));
}

TEST_F(NetDialogs, WhenTheHostIsKilledWhileAClientStandsStillForSecondsBothGoOnUnderOneNewHost) {
  if (std::getenv(kMachineVariable) != nullptr) GTEST_SKIP();
  TempDir dir;
  KeepIfFailed keep(dir);
  Machines m(dir.path());
  // Longer than a busy machine should take to answer a handshake, far shorter than the silence
  // that counts a member as gone.
  constexpr std::chrono::seconds kStill{12};
  const auto deadline = Clock::now() + kGameAllowed + kStill;
  m.start("host", "host", -1, 26, "pause=8");
  m.start("client", "alpha", -1, 26);
  m.start("client", "beta", -1, 26);
  ASSERT_TRUE(m.waitFor([&] { return exists(m.file("host", "paused")); }, deadline)) << m.statuses();
  // Alpha stands still as the host goes, whether it is the one to take over or the one to come
  // back: beta must neither host a session of its own nor be given up by alpha's.
  m.signal("alpha", SIGSTOP);
  m.killMachine("host");
  std::this_thread::sleep_for(kStill);
  m.signal("alpha", SIGCONT);
  const int killedAt = lastMinute(m, "host");
  ASSERT_TRUE(m.clientsReachTheirEnd(killedAt, deadline));
  EXPECT_TRUE(m.stopAll());
  EXPECT_GE(compareDigests(m, "alpha", "beta"), minutesBothRecordedUpTo(m, "alpha", "beta", 26));
  // Only the host's side went to the computer, at the same minute on both.
  const std::string alpha = TempDir::readFile(m.file("alpha", "reached"));
  ASSERT_EQ(alpha.size(), 10u);
  EXPECT_EQ(alpha.substr(2, 3), "211") << alpha;
  EXPECT_EQ(alpha.substr(2), TempDir::readFile(m.file("beta", "reached")).substr(2));
}

TEST_F(NetDialogs, AHostClosedWhileItAsksAboutADepartedPlayerEndsPromptly) {
  if (std::getenv(kMachineVariable) != nullptr) GTEST_SKIP();
  TempDir dir;
  Machines m(dir.path());
  const auto deadline = Clock::now() + kGameAllowed;
  // Both clients leave; the host's clock asks what becomes of the first one's side, and the host
  // is closed with the question open, which nobody will answer.
  m.start("host", "host", -1, 40, "close=question");
  m.start("client", "alpha", 4, 40);
  m.start("client", "beta", 4, 40);
  ASSERT_TRUE(m.waitFor([&] { return exists(m.file("host", "question")); }, deadline)) << m.statuses();
  // A close that hangs still fails.
  EXPECT_TRUE(m.stopAll());
}

namespace {

// Beta's line is cut (its machine killed); alpha is closed the given way while its clock asks
// whether to save after it, and must end by itself, cleanly, once that question has ended its game.
void closeAClientWhileItAsksAboutACutLine(const std::string& way) {
  TempDir dir;
  KeepIfFailed keep(dir);
  Machines m(dir.path());
  const auto deadline = Clock::now() + kGameAllowed;
  // The host stops soon after the cut and answers its own questions about the two who went while it
  // waits to be told to close; on a loaded machine that takes it longer than a plain close.
  m.start("host", "host", -1, 8);
  m.start("client", "alpha", -1, 40, "close=cut-" + way);
  m.start("client", "beta", -1, 40);
  ASSERT_TRUE(m.waitFor([&] { return lastMinute(m, "alpha") >= 4; }, deadline)) << m.statuses();
  m.killMachine("beta");
  ASSERT_TRUE(m.waitFor([&] { return exists(m.file("alpha", "question")); }, deadline)) << m.statuses();
  if (way == "signal") m.signal("alpha", SIGTERM);
  EXPECT_TRUE(m.endsCleanly("alpha", Clock::now() + kCloseAllowed));
  EXPECT_TRUE(m.stopAll(std::chrono::seconds(120)));
}

}  // namespace

TEST_F(NetDialogs, AClientClosedWhileItAsksAboutACutLineEndsOnceTheQuestionEndedItsGame) {
  if (std::getenv(kMachineVariable) != nullptr) GTEST_SKIP();
  closeAClientWhileItAsksAboutACutLine("box");
}

TEST_F(NetDialogs, AClientEndedBySignalWhileItAsksAboutACutLineEndsCleanly) {
  if (std::getenv(kMachineVariable) != nullptr) GTEST_SKIP();
  closeAClientWhileItAsksAboutACutLine("signal");
}

TEST_F(NetDialogs, ANetworkGameSavedByTheHostIsResumedByTheSameThreeInLockstep) {
  if (std::getenv(kMachineVariable) != nullptr) GTEST_SKIP();
  TempDir dir;
  const std::string saved = dir.file("network.rkn");
  const auto deadline = Clock::now() + kGameAllowed;
  std::map<int, std::string> firstRun;
  int stopAt = 12;
  {
    mkdir(dir.file("first").c_str(), 0700);
    Machines m(dir.file("first"));
    ASSERT_TRUE(m.playAllTo(6, deadline, "save=" + saved));
    EXPECT_GE(compareDigests(m, "host", "alpha"), minutesBothRecordedUpTo(m, "host", "alpha", 6));
    firstRun = readDigests(m.file("host", "digests"));
    stopAt = resumedStopMinute(m, stopAt);
  }
  ASSERT_TRUE(exists(saved));
  mkdir(dir.file("second").c_str(), 0700);
  Machines m(dir.file("second"));
  ASSERT_TRUE(m.playAllTo(stopAt, deadline, "resume=" + saved));
  const auto resumed = readDigests(m.file("host", "digests"));
  ASSERT_FALSE(resumed.empty());
  // The resumed game goes on from the saved minute, and the three stay equal minute by minute.
  EXPECT_GE(resumed.begin()->first, firstRun.rbegin()->first);
  EXPECT_GE(resumed.rbegin()->first, stopAt);
  EXPECT_GE(compareDigests(m, "host", "alpha"), stopAt - resumed.begin()->first);
  EXPECT_GE(compareDigests(m, "host", "beta"), stopAt - resumed.begin()->first);
}

TEST_F(NetDialogs, ANetworkGameSavedWithAFullOrderQueueIsResumedByTheSameThreeInLockstep) {
  if (std::getenv(kMachineVariable) != nullptr) GTEST_SKIP();
  // Twelve thousand orders wait when the host saves, as when eight players have ordered their
  // thousand troops each: the saved game is larger than 2 MB, and the first minute's tick batch
  // that carries them after the resume larger than a million bytes.
  constexpr int kOrders = 12000;
  TempDir dir;
  KeepIfFailed keep(dir);
  const std::string saved = dir.file("orders.rkn");
  const auto deadline = Clock::now() + kGameAllowed;
  int stopAt = 8;
  {
    mkdir(dir.file("first").c_str(), 0700);
    Machines m(dir.file("first"));
    ASSERT_TRUE(m.playAllTo(3, deadline, "orders=" + std::to_string(kOrders) + ",save=" + saved));
    stopAt = resumedStopMinute(m, stopAt);
  }
  struct stat file {};
  ASSERT_EQ(stat(saved.c_str(), &file), 0);
  EXPECT_GT(file.st_size, 2 * 1024 * 1024);
  mkdir(dir.file("second").c_str(), 0700);
  Machines m(dir.file("second"));
  ASSERT_TRUE(m.playAllTo(stopAt, deadline, "resume=" + saved));
  const auto resumed = readDigests(m.file("host", "digests"));
  ASSERT_FALSE(resumed.empty());
  EXPECT_GE(compareDigests(m, "host", "alpha"), stopAt - resumed.begin()->first);
  EXPECT_GE(compareDigests(m, "host", "beta"), stopAt - resumed.begin()->first);
  // The minute that carried the saved orders came to both clients whole.
  std::size_t largest = 0;
  for (const char* name : {"alpha", "beta"}) {
    std::ifstream times(m.file(name, "times"));
    std::string line;
    std::size_t ownLargest = 0;
    while (std::getline(times, line)) {
      const auto at = line.find("batch ");
      if (at != std::string::npos) ownLargest = std::max<std::size_t>(ownLargest, std::stoul(line.substr(at + 6)));
    }
    EXPECT_GT(ownLargest, 1000000u) << name;
    largest = std::max(largest, ownLargest);
  }
  EXPECT_GT(largest, 1000000u);
}

namespace {

bool boxShown(const Machines& m, const std::string& name, const std::string& text) {
  return exists(m.file(name, "boxes")) && TempDir::readFile(m.file(name, "boxes")).find(text) != std::string::npos;
}

// The client that plays the side: its local side is the first figure of what it reached.
std::string machineOfSide(const Machines& m, int side) {
  for (const char* name : {"alpha", "beta"})
    if (TempDir::readFile(m.file(name, "reached")).substr(0, 1) == std::to_string(side)) return name;
  return "none";
}

}  // namespace

TEST_F(NetDialogs, TheHostProposesAnAllianceThePlayerAskedAcceptsAndEveryMachineAppliesIt) {
  if (std::getenv(kMachineVariable) != nullptr) GTEST_SKIP();
  TempDir dir;
  KeepIfFailed keep(dir);
  Machines m(dir.path());
  const auto deadline = Clock::now() + kGameAllowed;
  // The host's clock stands while the question is open; the answer rides the batch of the next
  // minute. The machines play on well past it.
  constexpr int kStopAt = 12;
  ASSERT_TRUE(m.playAllTo(kStopAt, deadline, "ally=3"));
  const std::string asked = machineOfSide(m, 1);
  EXPECT_TRUE(boxShown(m, "host", "<" + asked + ">さんに同盟の締結を申し込みます。\nよろしいですか？"));
  EXPECT_TRUE(boxShown(m, asked, "<★host>さんから同盟締結の申し込みがありました。\n同盟締結を行いますか？")) << asked;
  EXPECT_TRUE(boxShown(m, asked, "<★host>さんからの同盟締結を受諾しました。")) << asked;
  EXPECT_TRUE(boxShown(m, "host", "<" + asked + ">さんとの同盟締結の申し込みは受諾されました。"));
  // Sides 0 and 1 are allies on every machine, side 2 stands alone; the game went on.
  expectSidesAndMinutesAsTheHosts(m, "1:3 1:3 1:4 ", kStopAt);
}

TEST_F(NetDialogs, AClientsSurrenderTakesItsSideOutOnEveryMachine) {
  if (std::getenv(kMachineVariable) != nullptr) GTEST_SKIP();
  TempDir dir;
  KeepIfFailed keep(dir);
  Machines m(dir.path());
  const auto deadline = Clock::now() + kGameAllowed;
  constexpr int kStopAt = 8;
  ASSERT_TRUE(m.playAllTo(kStopAt, deadline, "-", "giveup=3"));
  const std::string gaveUp = machineOfSide(m, 2);
  EXPECT_TRUE(boxShown(m, gaveUp, "陣営は降伏します。\nよろしいですか？")) << gaveUp;
  // Side 2 is out on every machine, the two others play on.
  expectSidesAndMinutesAsTheHosts(m, "1:1 1:2 2:4 ", kStopAt);
}

TEST_F(NetDialogs, TheHostsOwnSurrenderTakesItsSideOutOnEveryMachineAndTheClientsPlayOn) {
  if (std::getenv(kMachineVariable) != nullptr) GTEST_SKIP();
  TempDir dir;
  KeepIfFailed keep(dir);
  Machines m(dir.path());
  const auto deadline = Clock::now() + kGameAllowed;
  constexpr int kStopAt = 8;
  ASSERT_TRUE(m.playAllTo(kStopAt, deadline, "giveup=3,giver=0"));
  EXPECT_TRUE(boxShown(m, "host", "陣営は降伏します。\nよろしいですか？"));
  // Side 0 is out on every machine, the clients' sides play on.
  expectSidesAndMinutesAsTheHosts(m, "2:1 1:2 1:4 ", kStopAt);
}

TEST_F(NetDialogs, ANetworkGameSavedAfterAnAllianceIsResumedWithTheAllianceAndItsTime) {
  if (std::getenv(kMachineVariable) != nullptr) GTEST_SKIP();
  TempDir dir;
  const std::string saved = dir.file("allied.rkn");
  std::string madeAt;
  constexpr int kSavedAt = 9;
  int stopAt = kSavedAt + 4;
  const auto deadline = Clock::now() + kGameAllowed;
  {
    mkdir(dir.file("first").c_str(), 0700);
    Machines m(dir.file("first"));
    // The answer rides the batch of the minute after the proposal, whatever the load.
    ASSERT_TRUE(m.playAllTo(kSavedAt, deadline, "ally=3,save=" + saved));
    ASSERT_EQ(TempDir::readFile(m.file("host", "sides")).substr(0, 12), "1:3 1:3 1:4 ");
    madeAt = TempDir::readFile(m.file("host", "alliance-times"));
    stopAt = resumedStopMinute(m, stopAt);
  }
  ASSERT_TRUE(exists(saved));
  mkdir(dir.file("second").c_str(), 0700);
  Machines m(dir.file("second"));
  ASSERT_TRUE(m.playAllTo(stopAt, deadline, "resume=" + saved));
  // The alliance holds on every machine after the resume, and the host remembers when it was made.
  const std::string sides = TempDir::readFile(m.file("host", "sides"));
  EXPECT_EQ(sides.substr(0, 12), "1:3 1:3 1:4 ") << sides;
  for (const char* name : {"alpha", "beta"}) EXPECT_EQ(TempDir::readFile(m.file(name, "sides")), sides) << name;
  // The minute the alliance was made with side 1 (the proposal came once the host stood at minute
  // 3 or later), none with its own side.
  const std::string times = TempDir::readFile(m.file("host", "alliance-times"));
  EXPECT_EQ(times, madeAt);
  std::istringstream minutes(times);
  int own = 0, withAlly = 0;
  ASSERT_TRUE(minutes >> own >> withAlly) << times;
  EXPECT_EQ(own, -1);
  EXPECT_GE(withAlly, 3);
  EXPECT_LE(withAlly, kSavedAt);
  // Every minute of the resumed game that both recorded: a loaded client may begin recording a
  // minute or two after its clock began.
  EXPECT_GE(compareDigests(m, "host", "alpha"), minutesBothRecordedUpTo(m, "host", "alpha", stopAt));
}

namespace {

class NetPlayers : public NetDialogs {};

std::string fileOr(const Machines& m, const std::string& name, const std::string& what) {
  return exists(m.file(name, what)) ? TempDir::readFile(m.file(name, what)) : std::string();
}

// The line of a side in a machine's troops file: "side troop col row code targetCol targetRow".
std::string troopLine(const Machines& m, const std::string& name, int side) {
  std::istringstream lines(fileOr(m, name, "troops"));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(std::to_string(side) + " ", 0) == 0) return line;
  return {};
}

}  // namespace

TEST_F(NetPlayers, ThreePlayersChatOrderAllyAndPauseAndEveryMachinePlaysTheSameGame) {
  if (std::getenv(kMachineVariable) != nullptr) GTEST_SKIP();
  TempDir dir;
  KeepIfFailed keep(dir);
  Machines m(dir.path());
  const auto deadline = Clock::now() + kGameAllowed;
  constexpr int kStopAt = 12;
  // Every player chats and orders a troop at minute 2; the player of side 1 proposes an alliance to
  // the player of side 2 at minute 3; alpha pauses the game at minute 5 until the test lets it go on.
  // Every machine writes its whole world at every minute.
  const std::string clients = "chat=2,order=2,ally=3,allyfrom=1,allyto=2,shown=9";
  m.start("host", "host", -1, kStopAt, "chat=2,order=2,states=1,shown=9");
  m.start("client", "alpha", -1, kStopAt, clients + ",hold=5,states=1");
  m.start("client", "beta", -1, kStopAt, clients + ",states=1");
  ASSERT_TRUE(m.waitFor([&] { return exists(m.file("alpha", "held")); }, deadline)) << m.statuses();
  // One player's pause holds every machine: in nine seconds (at a minute a second or faster when
  // nothing holds it) none gets more than the minute under way past it.
  const int heldAt = std::stoi(TempDir::readFile(m.file("alpha", "held")));
  std::this_thread::sleep_for(std::chrono::seconds(9));
  EXPECT_LE(lastMinute(m, "host"), heldAt + 1);
  EXPECT_LE(lastMinute(m, "beta"), heldAt + 1);
  // Every machine's pause button and title show the game paused, not only the holding player's.
  for (const char* name : {"host", "alpha", "beta"}) EXPECT_EQ(fileOr(m, name, "pause-shown"), "1 1") << name;
  report(dir.path() + "/go-on", "go on");
  ASSERT_TRUE(m.waitFor([&] { return m.allReached(); }, deadline)) << m.statuses();
  EXPECT_TRUE(m.stopAll());
  // Once alpha let go, no machine shows the game paused while its clock runs: the button and the
  // title are clear at minute 9.
  for (const char* name : {"host", "alpha", "beta"}) EXPECT_EQ(fileOr(m, name, "pause-shown-later"), "0 0") << name;
  // The game went on after the pause, in lockstep on the three, record by record.
  for (const char* name : {"alpha", "beta"}) {
    EXPECT_GE(compareDigests(m, "host", name), minutesBothRecordedUpTo(m, "host", name, kStopAt)) << name;
    EXPECT_GE(compareStates(m, "host", name), minutesBothRecordedUpTo(m, "host", name, kStopAt)) << name;
  }
  // Every machine shows the three lines.
  for (const char* name : {"host", "alpha", "beta"}) {
    const std::string chat = fileOr(m, name, "chat");
    for (const char* from : {"host", "alpha", "beta"})
      EXPECT_NE(chat.find(std::string(from) + "より全員へ"), std::string::npos) << name << " lacks " << from << "'s line:\n" << chat;
  }
  // Each player's order reached every machine: its troop (which no computer moves) is on its way
  // there or has got there, the same on the three; a move that ended on the way is a fault.
  for (const char* name : {"host", "alpha", "beta"}) {
    std::istringstream ordered(fileOr(m, name, "ordered"));
    int side = -1, troop = -1, col = -1, row = -1, fromCol = -1, fromRow = -1;
    ASSERT_TRUE(ordered >> side >> troop >> col >> row >> fromCol >> fromRow) << name;
    const std::string line = troopLine(m, "host", side);
    std::istringstream shown(line);
    int shownSide, shownTroop, atCol, atRow, code, toCol, toRow;
    ASSERT_TRUE(shown >> shownSide >> shownTroop >> atCol >> atRow >> code >> toCol >> toRow) << name;
    EXPECT_EQ(shownTroop, troop) << name;
    EXPECT_TRUE((code == 2 && toCol == col && toRow == row) || (atCol == col && atRow == row))
        << name << ": " << line << " ordered from " << fromCol << "," << fromRow;
    for (const char* other : {"alpha", "beta"}) EXPECT_EQ(troopLine(m, other, side), line) << other;
  }
  // The player of side 1 asked the player of side 2, who accepted; the host's player was not asked.
  const std::string proposer = machineOfSide(m, 1), asked = machineOfSide(m, 2);
  ASSERT_NE(proposer, asked);
  EXPECT_TRUE(boxShown(m, proposer, "<" + asked + ">さんに同盟の締結を申し込みます。\nよろしいですか？")) << fileOr(m, proposer, "boxes");
  EXPECT_TRUE(boxShown(m, asked, "<" + proposer + ">さんから同盟締結の申し込みがありました。\n同盟締結を行いますか？"))
      << fileOr(m, asked, "boxes");
  EXPECT_TRUE(boxShown(m, asked, "<" + proposer + ">さんからの同盟締結を受諾しました。")) << fileOr(m, asked, "boxes");
  EXPECT_TRUE(boxShown(m, proposer, "<" + asked + ">さんとの同盟締結の申し込みは受諾されました。")) << fileOr(m, proposer, "boxes");
  EXPECT_FALSE(boxShown(m, "host", "同盟締結の申し込みがありました")) << fileOr(m, "host", "boxes");
  expectSidesAndMinutesAsTheHosts(m, "1:1 1:6 1:6 ", 0);
}

// A client that leaves mid-game, through its close box or ended by a termination signal, ends with
// status 0; the two others are told in their chat who went, the host gives its side to the computer
// and both play on in lockstep.
TEST_F(NetPlayers, AClientLeavingMidGameByCloseBoxOrSignalEndsCleanlyAndTheOthersAreToldAndPlayOn) {
  if (std::getenv(kMachineVariable) != nullptr) GTEST_SKIP();
  for (const std::string way : {"close", "signal"}) {
    SCOPED_TRACE(way);
    TempDir dir;
    KeepIfFailed keep(dir);
    Machines m(dir.path());
    const auto deadline = Clock::now() + kGameAllowed;
    constexpr int kLeaveAt = 4, kStopAt = 12;
    m.start("host", "host", -1, kStopAt);
    m.start("client", "alpha", -1, kStopAt);
    if (way == "close") {
      // Beta closes its program, its game unsaved, once it has played to its minute and noted what
      // it reached.
      m.start("client", "beta", kLeaveAt, kStopAt, "close=unsaved");
      ASSERT_TRUE(m.waitFor([&] { return m.reached("beta"); }, deadline)) << m.statuses();
    } else {
      // Beta stands at its minute (holding the others there) and is signalled once it has noted it.
      m.start("client", "beta", -1, kLeaveAt, "signal=watched");
      ASSERT_TRUE(m.waitFor([&] { return m.reached("beta"); }, deadline)) << m.statuses();
      m.signal("beta", SIGTERM);
    }
    EXPECT_TRUE(m.endsCleanly("beta", Clock::now() + kCloseAllowed));
    // A client cannot save the network game (its save items are grey): its close does not offer to.
    if (way == "close") { EXPECT_FALSE(exists(m.file("beta", "save-question"))); }
    ASSERT_TRUE(m.waitFor([&] { return m.reached("host") && m.reached("alpha"); }, deadline)) << m.statuses();
    EXPECT_TRUE(m.stopAll());
    const int left = lastMinute(m, "beta");
    EXPECT_GE(compareDigests(m, "host", "alpha"), minutesBothRecordedUpTo(m, "host", "alpha", kStopAt));
    EXPECT_GE(compareDigests(m, "host", "beta"), minutesBothRecordedUpTo(m, "host", "beta", left));
    for (const char* name : {"host", "alpha"}) {
      const std::string chat = fileOr(m, name, "chat");
      // Beta ended the match itself: its going is no line cut.
      EXPECT_NE(chat.find("beta >さんが退出しました。"), std::string::npos) << name << ":\n" << chat;
    }
    // Beta's side is the computer's on both.
    const std::string host = fileOr(m, "host", "reached");
    const int side = std::stoi(fileOr(m, "alpha", "reached").substr(0, 1)) == 1 ? 2 : 1;
    ASSERT_EQ(host.size(), 10u);
    EXPECT_EQ(host.substr(2 + side, 1), "2") << host;
    EXPECT_EQ(fileOr(m, "alpha", "reached").substr(2), host.substr(2));
  }
}

// The host leaves a game in play through its close box or ended by a termination signal: it ends
// with status 0; the clients are told in their chat that it left and asked as when a line is cut,
// and go on in lockstep under one of them as the new host (they did not: the session was closed
// under them and their game ended unsaved).
TEST_F(NetPlayers, TheHostLeavingMidGameByCloseBoxOrSignalEndsCleanlyAndTheClientsAreToldAndPlayOnUnderANewHost) {
  if (std::getenv(kMachineVariable) != nullptr) GTEST_SKIP();
  for (const std::string way : {"close", "signal"}) {
    SCOPED_TRACE(way);
    TempDir dir;
    KeepIfFailed keep(dir);
    Machines m(dir.path());
    const auto deadline = Clock::now() + kGameAllowed;
    // The host stops at minute 6 (its pause holds the others there) and leaves; the clients play to 16.
    constexpr int kHostLeavesAt = 6, kStopAt = 16;
    m.start("host", "host", -1, kHostLeavesAt, way == "signal" ? "signal=watched" : "-");
    m.start("client", "alpha", -1, kStopAt);
    m.start("client", "beta", -1, kStopAt);
    ASSERT_TRUE(m.waitFor([&] { return m.reached("host"); }, deadline)) << m.statuses();
    if (way == "close") report(m.file("host", "stop"), "stop");
    else m.signal("host", SIGTERM);
    EXPECT_TRUE(m.endsCleanly("host", Clock::now() + kCloseAllowed));
    ASSERT_TRUE(m.clientsReachTheirEnd(lastMinute(m, "host"), deadline));
    EXPECT_TRUE(m.stopAll());
    EXPECT_GE(compareDigests(m, "alpha", "beta"), minutesBothRecordedUpTo(m, "alpha", "beta", kStopAt));
    // The host's side is the computer's on both.
    const std::string alpha = fileOr(m, "alpha", "reached");
    ASSERT_EQ(alpha.size(), 10u);
    EXPECT_EQ(alpha.substr(2, 1), "2") << alpha;
    EXPECT_EQ(fileOr(m, "beta", "reached").substr(2), alpha.substr(2));
    for (const char* name : {"alpha", "beta"}) {
      const std::string chat = fileOr(m, name, "chat");
      EXPECT_NE(chat.find("さんがホストになりました。"), std::string::npos) << name << ":\n" << chat;
      // The host ended the match itself: its going is no line cut.
      EXPECT_NE(chat.find("host >さんが退出しました。"), std::string::npos) << name << ":\n" << chat;
      EXPECT_TRUE(boxShown(m, name, "hostさんが退出しました。保存しますか？")) << fileOr(m, name, "boxes");
      EXPECT_FALSE(boxShown(m, name, "ホストとの接続が失われました。")) << fileOr(m, name, "boxes");
    }
  }
}

// Sides 1 and 2, played by the two clients, are allied by the host in the condition settings; at minute 3 the
// player of side 1 breaks the alliance: a break needs nobody's consent, so the player of side 2 is
// told, not asked, and every machine applies it.
TEST_F(NetPlayers, AClientBreaksTheAllianceWithTheOtherClientWhoIsToldAndEveryMachineAppliesIt) {
  if (std::getenv(kMachineVariable) != nullptr) GTEST_SKIP();
  TempDir dir;
  KeepIfFailed keep(dir);
  Machines m(dir.path());
  const auto deadline = Clock::now() + kGameAllowed;
  constexpr int kStopAt = 8;
  ASSERT_TRUE(m.playAllTo(kStopAt, deadline, "allied=yes", "ally=3,allyfrom=1,allyto=2,kind=break"));
  const std::string proposer = machineOfSide(m, 1), asked = machineOfSide(m, 2);
  for (const char* name : {"host", "alpha", "beta"})
    EXPECT_EQ(fileOr(m, name, "sides-at-start").substr(0, 12), "1:1 1:6 1:6 ") << name;
  EXPECT_TRUE(boxShown(m, proposer, "<" + asked + ">さんとの同盟を破棄します。\nよろしいですか？")) << fileOr(m, proposer, "boxes");
  EXPECT_FALSE(boxShown(m, asked, "同盟破棄の申し込みがありました")) << fileOr(m, asked, "boxes");
  EXPECT_TRUE(boxShown(m, asked, "<" + proposer + ">さんとの同盟が破棄されました。")) << fileOr(m, asked, "boxes");
  EXPECT_TRUE(boxShown(m, proposer, "<" + asked + ">さんとの同盟を破棄しました。")) << fileOr(m, proposer, "boxes");
  EXPECT_FALSE(boxShown(m, "host", "同盟破棄の申し込みがありました")) << fileOr(m, "host", "boxes");
  expectSidesAndMinutesAsTheHosts(m, "1:1 1:2 1:4 ", 0);
}

namespace {

// The computer sides of the map below and the troops each is given at the start.
constexpr int kComputerSides[] = {3, 4};
constexpr int kTroopsAtStart = 5;

// Five sides on a 24 x 18 map: BLUE, RED and GREEN for the three players, YELLOW and PURPLE for the
// computer, rich enough to buy troops at once (the computer players plan production from the first
// minute) and placed between the players' sides, so that troops meet within the first minutes.
void writeComputerSidesMap(const std::string& path) {
  const KRVCNamedTables t(KRV_BIN_DIR);
  const int plain = t.land("平地");
  KRVCMapBuilder map(24, 18, plain, t.image(plain));
  map.name("五つの陣営").dayLimit(3);
  map.data().rules = t.data.ruleSets[0].values;
  map.side(0, "BLUE", 1, 0, 30000, 60).side(1, "RED", 2, 0, 30000, 60).side(2, "GREEN", 2, 0, 30000, 60);
  map.side(3, "YELLOW", 2, 0, 90000, 60).side(4, "PURPLE", 2, 0, 90000, 60);
  for (int s = 0; s < 5; ++s) map.productType(s, t.data.products.getProductType(0));
  const auto building = [&](int col, int row, const char* name, int side) {
    map.building(col, row, t.land(name), side, t.image(t.land(name)));
  };
  const struct {
    int col, row;
  } capitals[] = {{3, 3}, {18, 3}, {10, 14}, {6, 9}, {16, 9}};
  for (int side = 0; side < 5; ++side) {
    const int col = capitals[side].col, row = capitals[side].row;
    building(col, row, "首都", side);
    building(col + 2, row + 1, "工場", side);
    building(col - 2, row + 1, "空港", side);
    map.troop(side, t.weapon("主力戦車"), col + 1, row);
    map.troop(side, t.weapon("歩兵中隊"), col, row + 1);
    map.troop(side, t.weapon("自走榴弾砲"), col - 1, row);
    map.troop(side, t.weapon("補給トラック"), col, row - 1);
    map.troop(side, t.weapon("戦闘機"), col, row, KRVCTroop::Stored);
  }
  building(11, 6, "小都市", -1);
  map.label(0, "中央の町", 11, 6, true);
  map.equipAsPlaced(t.data.weapons);
  map.write(platform::storedPath(path).c_str());
}

// Whether the computer sides made troops: the last state the machine wrote holds more of theirs in
// use than the map gave them.
void expectComputerSidesProduced(const Machines& m, const std::string& name) {
  const auto minutes = statesBothWrote(m, name, name);
  ASSERT_FALSE(minutes.empty()) << name;
  const std::string stem = m.file(name, "state" + std::to_string(minutes.back()));
  for (int side : kComputerSides) EXPECT_GT(troopsInUse(stem, side), kTroopsAtStart) << name << " side " << side;
}

}  // namespace

// Three players and two computer sides that buy troops from the first minute, two players handing
// their troops to the computer and back with the tool window: every machine holds the same world, record by record
// (every troop of both lists, building, pillbox, side, hex occupancy, the random pool's bytes, the
// order queue and the history), at every minute.
TEST_F(NetPlayers, WithComputerSidesThatProduceEveryMachineHoldsTheSameWorldRecordByRecord) {
  if (std::getenv(kMachineVariable) != nullptr) GTEST_SKIP();
  TempDir dir;
  KeepIfFailed keep(dir);
  const std::string map = dir.file("five-sides.krm");
  writeComputerSidesMap(map);
  Machines m(dir.path());
  const auto deadline = Clock::now() + kGameAllowed;
  constexpr int kStopAt = 12;
  // The players' troops start under manual control; alpha and beta hand theirs to the computer at
  // minute 3 with the tool window, and beta takes them back at minute 5.
  m.start("host", "host", -1, kStopAt, "map=" + map + ",quiet=yes,states=1");
  m.start("client", "alpha", -1, kStopAt, "quiet=yes,states=1,automatic=3");
  m.start("client", "beta", -1, kStopAt, "quiet=yes,states=1,automatic=3,manual=5");
  ASSERT_TRUE(m.waitFor([&] { return m.allReached(); }, deadline)) << m.statuses();
  EXPECT_TRUE(m.stopAll());
  for (const char* name : {"alpha", "beta"}) EXPECT_TRUE(exists(m.file(name, "automatic"))) << name;
  EXPECT_TRUE(exists(m.file("beta", "manual")));
  // The players took sides 0 to 2, the computer 3 and 4, on every machine.
  for (const char* name : {"host", "alpha", "beta"}) EXPECT_EQ(fileOr(m, name, "reached").substr(2), "11122000") << name;
  expectComputerSidesProduced(m, "host");
  for (const char* name : {"alpha", "beta"}) {
    EXPECT_GE(compareStates(m, "host", name), minutesBothRecordedUpTo(m, "host", name, kStopAt)) << name;
    EXPECT_GE(compareDigests(m, "host", name), minutesBothRecordedUpTo(m, "host", name, kStopAt)) << name;
  }
}

// The same game with the host killed while the clock runs: the clients go on under a new host, whose
// computer players now play the computer sides and the host's side, and still hold the same world
// as each other, record by record, at every minute, as they held the host's before it went.
TEST_F(NetPlayers, WithComputerSidesWhenTheHostIsKilledTheClientsGoOnHoldingTheSameWorldRecordByRecord) {
  if (std::getenv(kMachineVariable) != nullptr) GTEST_SKIP();
  TempDir dir;
  KeepIfFailed keep(dir);
  const std::string map = dir.file("five-sides.krm");
  writeComputerSidesMap(map);
  Machines m(dir.path());
  const auto deadline = Clock::now() + kGameAllowed;
  constexpr int kKillFrom = 5, kStopAt = 18;
  m.start("host", "host", -1, 60, "map=" + map + ",quiet=yes,states=1");
  m.start("client", "alpha", -1, kStopAt, "quiet=yes,states=1");
  m.start("client", "beta", -1, kStopAt, "quiet=yes,states=1");
  ASSERT_TRUE(m.waitFor([&] { return lastMinute(m, "host") >= kKillFrom; }, deadline)) << m.statuses();
  m.killMachine("host");
  const int killedAt = lastMinute(m, "host");
  ASSERT_TRUE(m.clientsReachTheirEnd(killedAt, deadline));
  EXPECT_TRUE(m.stopAll());
  // The host's side went to the computer on both.
  const std::string alpha = fileOr(m, "alpha", "reached");
  ASSERT_EQ(alpha.size(), 10u);
  EXPECT_EQ(alpha.substr(2), "21122000");
  EXPECT_EQ(fileOr(m, "beta", "reached").substr(2), alpha.substr(2));
  expectComputerSidesProduced(m, "alpha");
  EXPECT_GE(compareStates(m, "host", "alpha", killedAt), minutesBothRecordedUpTo(m, "host", "alpha", killedAt));
  EXPECT_GE(compareStates(m, "alpha", "beta"), minutesBothRecordedUpTo(m, "alpha", "beta", kStopAt));
  EXPECT_GE(compareDigests(m, "alpha", "beta"), minutesBothRecordedUpTo(m, "alpha", "beta", kStopAt));
  // Minutes after the kill were compared, with the new host's computer players at work.
  EXPECT_GE(kStopAt - killedAt, 8);
}

// The speed is the game's: the host chose speed 3, a client's speed popup shows it checked and
// greyed, and its choice of the fastest changes nothing. When the host goes, the game goes on at
// speed 3 on both clients, and the new host's popup offers the speeds again.
TEST_F(NetDialogs, AClientsSpeedMenuShowsTheGamesSpeedGreyedAndTheNewHostKeepsIt) {
  if (std::getenv(kMachineVariable) != nullptr) GTEST_SKIP();
  TempDir dir;
  KeepIfFailed keep(dir);
  Machines m(dir.path());
  const auto deadline = Clock::now() + kGameAllowed;
  constexpr int kStopAt = 16;
  m.start("host", "host", -1, kStopAt, "pause=8,speed=2");
  m.start("client", "alpha", -1, kStopAt, "ownspeed=4");
  m.start("client", "beta", -1, kStopAt, "ownspeed=4");
  ASSERT_TRUE(m.waitFor(
      [&] {
        return exists(m.file("host", "paused")) && exists(m.file("alpha", "speed-menu")) && exists(m.file("beta", "speed-menu"));
      },
      deadline))
      << m.statuses();
  for (const char* name : {"alpha", "beta"}) EXPECT_EQ(fileOr(m, name, "speed-menu"), "grey 2 2") << name;
  m.killMachine("host");
  const int killedAt = lastMinute(m, "host");
  ASSERT_TRUE(m.clientsReachTheirEnd(killedAt, deadline));
  EXPECT_TRUE(m.stopAll());
  EXPECT_GE(compareDigests(m, "alpha", "beta"), minutesBothRecordedUpTo(m, "alpha", "beta", kStopAt));
  // 300 ms a minute on both; one of the two hosts now and offers the speeds, the other shows them greyed.
  const std::string alpha = fileOr(m, "alpha", "speed"), beta = fileOr(m, "beta", "speed");
  for (const std::string& shown : {alpha, beta}) EXPECT_EQ(shown.substr(0, 6), "2 300 ") << shown;
  EXPECT_TRUE((alpha.substr(6) == "open 2" && beta.substr(6) == "grey 2") ||
              (alpha.substr(6) == "grey 2" && beta.substr(6) == "open 2"))
      << alpha << " / " << beta;
}
