// The game as its program is built, with a scripted player who skips the opening, starts a new game
// on the map named by the first argument, lets it run the given number of game minutes at the
// fastest speed and closes the game: the measuring script reads its time and peak memory.
// With --phases it also prints, per game minute, where the minute's time went (milliseconds); with
// --png <file> it writes the desktop as the game left it. The phases end with the minute's work
// over the minutes played in full: its average, the troop step's share and the longest minute, and
// then the movement floods of the run per place that asked for them.
// Usage: krv_measure_game_map <map.krm> [minutes] [--phases] [--png <file>]
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <string>

#include "engine/clock/minute_timing.h"
#include "framework/app/application.h"
#include "platform/backend/compositor.h"
#include "platform/backend/program.h"
#include "platform/core/allocator_setup.h"
#include "platform/core/paths.h"
#include "platform/core/timer.h"
#include "platform/core/window.h"
#include "shell/app/game_start.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "world/model/game.h"
#include "world/search/flood_count.h"

qkCApplication g_application;

namespace {

std::string g_mapPath;
int g_minutes = 3;
bool g_failed = false;
bool g_ended = false;

// Sums each phase per minute; printed as one table at the end.
class PhaseTable : public KRVCMinuteRecorder {
 public:
  void record(int minute, KRVCMinutePhase phase, double value) override {
    std::lock_guard<std::mutex> guard(m_lock);
    m_rows[minute][static_cast<std::size_t>(phase)] += value;
  }
  void print() const {
    std::lock_guard<std::mutex> guard(m_lock);
    static const char* const kNames[] = {"orders", "troops", "sidemaps", "redraw", "prodwake",
                                         "thinkwait", "tickwait", "think", "mapdraw", "draws"};
    static_assert(std::size(kNames) == static_cast<std::size_t>(KRVCMinutePhase::Count));
    std::printf("%6s", "minute");
    for (const char* name : kNames) std::printf(" %9s", name);
    std::printf(" %9s\n", "clock");
    for (const auto& [minute, row] : m_rows) {
      std::printf("%6d", minute);
      for (double v : row) std::printf(" %9.2f", v);
      // The clock thread's own minute: its work and its two waits, without the think passes and
      // the drawing that run beside it.
      double clock = 0;
      for (KRVCMinutePhase p : {KRVCMinutePhase::Orders, KRVCMinutePhase::TroopStep, KRVCMinutePhase::SideMaps,
                                KRVCMinutePhase::RedrawWait, KRVCMinutePhase::ProductionWake,
                                KRVCMinutePhase::ThinkWait, KRVCMinutePhase::TickWait})
        clock += row[static_cast<std::size_t>(p)];
      std::printf(" %9.2f\n", clock);
    }
    printSummary();
  }

 private:
  // The minute's work as the pace sees it: what the clock thread does before it may start the next
  // minute, without the redraw handshake and the tick's own wait (the orders, the troop step, the
  // side maps, waking the computer players and waiting for their passes). Over the minutes played
  // in full: the row of the last minute, which the run stops in, is left out.
  void printSummary() const {
    if (m_rows.size() < 2) return;
    double work = 0;
    double troops = 0;
    double longest = -1;
    int longestMinute = 0;
    int minutes = 0;
    for (auto row = m_rows.begin(); std::next(row) != m_rows.end(); ++row) {
      const auto& v = row->second;
      double minuteWork = 0;
      for (KRVCMinutePhase p : {KRVCMinutePhase::Orders, KRVCMinutePhase::TroopStep, KRVCMinutePhase::SideMaps,
                                KRVCMinutePhase::ProductionWake, KRVCMinutePhase::ThinkWait})
        minuteWork += v[static_cast<std::size_t>(p)];
      work += minuteWork;
      troops += v[static_cast<std::size_t>(KRVCMinutePhase::TroopStep)];
      if (minuteWork > longest) {
        longest = minuteWork;
        longestMinute = row->first;
      }
      ++minutes;
    }
    std::printf("minutes %d-%d: work %.1f ms a minute on average (troop step %.1f), longest %.1f ms (minute %d)\n",
                m_rows.begin()->first, m_rows.begin()->first + minutes - 1, work / minutes, troops / minutes, longest,
                longestMinute);
  }

  mutable std::mutex m_lock;
  std::map<int, std::array<double, static_cast<std::size_t>(KRVCMinutePhase::Count)>> m_rows;
};

// The movement floods of the run per place that asked for them: how many a minute and how many
// queue entries they took, which do not depend on the machine's load as times do. The troop step's
// route floods that found no route are also shown apart (":noroute").
void printFloodTable(int minutes) {
  const KRVCFloodTallies tallies = floodTallies();
  const double perMinute = minutes > 0 ? 1.0 / minutes : 0.0;
  std::printf("%-22s %10s %10s %16s %14s %12s\n", "flood site", "floods", "a minute", "entries a minute", "entries/flood",
              "ms a minute");
  KRVCFloodTally total;
  for (std::size_t i = 0; i < tallies.size(); ++i) {
    const KRVCFloodTally& t = tallies[i];
    total.floods += t.floods;
    total.spread += t.spread;
    total.nanoseconds += t.nanoseconds;
    if (t.floods == 0) continue;
    std::printf("%-22s %10llu %10.1f %16.0f %14.1f %12.2f\n", floodSiteName(static_cast<KRVCFloodSite>(i)),
                static_cast<unsigned long long>(t.floods), t.floods * perMinute, t.spread * perMinute,
                static_cast<double>(t.spread) / t.floods, t.nanoseconds * perMinute / 1e6);
    if (t.missed > 0) {
      const std::string missed = std::string(floodSiteName(static_cast<KRVCFloodSite>(i))) + ":noroute";
      std::printf("%-22s %10llu %10.1f %16.0f %14.1f %12.2f\n", missed.c_str(), static_cast<unsigned long long>(t.missed),
                  t.missed * perMinute, t.missedSpread * perMinute, static_cast<double>(t.missedSpread) / t.missed,
                  t.missedNanoseconds * perMinute / 1e6);
    }
  }
  std::printf("%-22s %10llu %10.1f %16.0f %14s %12.2f\n", "all", static_cast<unsigned long long>(total.floods),
              total.floods * perMinute, total.spread * perMinute, "", total.nanoseconds * perMinute / 1e6);
}

PhaseTable g_phases;
bool g_printPhases = false;
std::string g_pngPath;

// Steps run from the message loop, one after another; a step answers false to be tried again.
std::deque<std::function<bool()>> g_steps;
constexpr UINT_PTR kStepTimer = 1;

LRESULT stepProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_TIMER || wParam != kStepTimer) return DefWindowProcA(window, message, wParam, lParam);
  KillTimer(window, kStepTimer);
  if (g_steps.empty()) return 0;
  const bool done = g_steps.front()();
  if (done) g_steps.pop_front();
  if (!g_steps.empty()) SetTimer(window, kStepTimer, done ? 0 : 20, nullptr);
  return 0;
}

void startSteps() {
  WNDCLASSA c{};
  c.lpfnWndProc = &stepProc;
  c.lpszClassName = "KrvMeasureSteps";
  RegisterClassA(&c);
  HWND window = CreateWindowExA(0, "KrvMeasureSteps", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  SetTimer(window, kStepTimer, 0, nullptr);
}

}  // namespace

void qkCApplication::run() {
  KRVCGameStartOptions options;
  options.afterStart = [](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    g_steps.push_back([window] {
      window->buildGameLayout();
      return true;
    });
    g_steps.push_back([window, game] {
      if (!game->loadMapFile(g_mapPath.c_str())) {
        std::fprintf(stderr, "the map could not be read: %s\n", game->getLastFileError().c_str());
        g_failed = true;
        PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
        g_steps.clear();
        return true;
      }
      game->setCurrentSavePath("");
      // The minutes' work is measured, not the fights' pictures, which play for seconds each, nor
      // the notices of a building taken or the income, which stay up for seconds within the minute.
      game->environment().ShowFight = 0;
      game->environment().MapOnBombAnim = 0;
      game->environment().ShowBuildDialog = 0;
      game->environment().ShowIncome = 0;
      game->startGame(false);
      window->setTitleText();
      return true;
    });
    // Every game starts paused after its first minute; then the fastest speed and go.
    g_steps.push_back([game] { return game->isCommandPaused(); });
    g_steps.push_back([window] {
      SendMessageA(window->getHandle(), WM_COMMAND, ID_SPEED_1, 0);
      SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
      return true;
    });
    // A game decided before the last minute shows its end report, which waits for the player: the
    // run then ends there instead of waiting for minutes that never come.
    g_steps.push_back([game] {
      const KRVCGameStatus& status = game->getGameStatus();
      g_ended = status.m_gameOver != 0 || status.m_clock / 1440 + 1 > game->getMapInfo().m_dayLimit;
      return g_ended || status.m_clock >= g_minutes;
    });
    g_steps.push_back([window] {
      if (!g_ended) SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0);
      return true;
    });
    g_steps.push_back([game, window] { return g_ended || (game->isCommandPaused() && window->isWaitingForLocalCountry()); });
    g_steps.push_back([game] {
      if (g_ended) std::printf("the game ended before the last minute\n");
      std::printf("game minutes run: %d\n", game->getGameStatus().m_clock);
      if (g_printPhases) {
        installMinuteRecorder(nullptr);
        g_phases.print();
        printFloodTable(game->getGameStatus().m_clock);
      }
      if (!g_pngPath.empty() && !platform::backend::writeDesktopPng(g_pngPath))
        std::fprintf(stderr, "the picture could not be written: %s\n", g_pngPath.c_str());
      // Nothing to keep: ended as a termination signal ends it, without a question (a computer
      // player's order after the pause could make the game unsaved again).
      platform::backend::requestProgramEnd();
      return true;
    });
    startSteps();
  };
  runGame(options);
}

int main(int argc, char** argv) {
  // As the game's own main does, so that the memory measured is the game's.
  platform::limitAllocatorArenas();
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <map.krm> [minutes] [--phases] [--png <file>]\n", argv[0]);
    return 2;
  }
  g_mapPath = platform::storedPath(argv[1]);
  if (argc > 2) g_minutes = std::atoi(argv[2]);
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--phases") == 0) {
      g_printPhases = true;
      installMinuteRecorder(&g_phases);
    } else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
      g_pngPath = argv[++i];
    }
  }
  // The program folder is the game's, where its data and pictures are.
  platform::setModuleFileNameForTesting(platform::storedPath(std::string(KRV_BIN_DIR) + "/game"));
  int code = platform::backend::runProgram(argc, argv, qkCMain);
  return g_failed ? 1 : code;
}
