// The sides' decision searches run ahead on worker threads while the passes decide in side order.
// A full-scale game (128 x 128, eight sides of 1,000 troops) played with the workers and without must
// leave, after every minute, the same troop and side records, the same queued orders and the same
// random cursor; and an abort in the middle of the passes ends them at once, keeping what they
// submitted.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "ai/players/computer_players.h"
#include "ai/think/search_prefetch.h"
#include "ai/think/think_proc.h"
#include "bench/ai/ai_bench_world.h"
#include "tests/ai/decision_trace.h"
#include "tools/selfplay/headless_match.h"
#include "world/model/record_io.h"
#include "world/search/optimize_proc.h"

namespace {

// The opening minute, when every side pairs its carried troops, to the first five-minute target choice.
constexpr int kMinutes = 6;

struct MinuteState {
  std::uint64_t world = 0;
  std::uint64_t queue = 0;
  std::int32_t randomPosition = 0;
  std::int32_t randomPermutation = 0;
  bool operator==(const MinuteState&) const = default;
};

template <class Record>
void addRecord(DecisionTrace& trace, const Record& record) {
  for (std::uint8_t byte : recordToBytes(record)) trace.add(byte);
}

MinuteState stateOf(KRVCGame& world) {
  DecisionTrace records;
  for (int side = 0; side < KRVCGame::kCountries; ++side) {
    addRecord(records, world.getCountry(side));
    for (int i = 0; i < world.getTroopCount(side); ++i) addRecord(records, world.getTroop(side, i));
  }
  DecisionTrace orders;
  const KRVCCommandQueue& queue = world.getCommandQueue();
  for (int list = 0; list < KRVCCommandQueue::kLists; ++list) {
    orders.add(list);
    for (int i = 0; i < queue.getCount(list); ++i) addRecord(orders, queue.getEntry(list, i));
  }
  const KRVCRandomPool& pool = world.getRandomPool();
  return {records.value(), orders.value(), pool.getPosition(0), pool.getPermutation(0)};
}

// Every per-hex answer of a search, in one value.
std::uint64_t searchMaps(const KRVCGame& world, const KRVCOptimizeProc& search) {
  DecisionTrace trace;
  const KRVCMapSize size = world.getMapSize();
  for (int row = 0; row < size.height; ++row) {
    for (int col = 0; col < size.width; ++col) {
      for (int v : {int{search.getCost(col, row)}, int{search.getSteps(col, row)}, int{search.getTravelMinutes(col, row)},
                    int{search.getHexFlags(col, row)}, int{search.getOccupants(col, row)}})
        trace.add(v);
    }
  }
  return trace.value();
}

TEST(SearchPrefetch, GivesTheJobsSearchesAsRunAtTheDecisionAndLeavesTheRestToThePass) {
  AiBenchWorld bench(40, 4, 100);
  KRVCGame& world = *bench.world;
  std::vector<KRVCSearchPrefetch::Job> jobs;
  std::vector<std::array<int, 2>> decisions;
  for (int side = 0; side < 4; ++side) {
    for (int i = 0; i < 40; ++i) {
      decisions.push_back({side, i});
      if (i % 3 != 1) jobs.push_back({side, i});
    }
  }
  std::atomic<bool> abort{false};
  KRVCSearchHistory history;
  KRVCSpareSearches spares;
  KRVCSearchPrefetch prefetch(world, jobs, 4, abort, history, spares);
  int taken = 0;
  for (const auto& [side, i] : decisions) {
    prefetch.reach(side, i);
    // Every third troop's search is waited for, so that some are surely run ahead; the rest are taken at once,
    // run ahead, running or not yet started.
    if (i % 3 == 0) {
      for (int poll = 0; poll < 10000 && !prefetch.isDone(side, i); ++poll) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      EXPECT_TRUE(prefetch.isDone(side, i)) << side << "/" << i;
    }
    std::unique_ptr<KRVCOptimizeProc> search = prefetch.take(side, i);
    // A troop that is no job is searched by the pass itself; a job's search may also be left to it
    // when no worker has come to it yet.
    if (i % 3 == 1) {
      EXPECT_EQ(search, nullptr) << side << "/" << i;
    }
    if (search == nullptr) continue;
    ++taken;
    // Run ahead, and mostly in the memory of an earlier troop's search, it reads as one run now.
    EXPECT_EQ(searchMaps(world, *search), searchMaps(world, *runTroopSearch(world, side, i, false))) << side << "/" << i;
    // A second take of the same troop finds nothing.
    EXPECT_EQ(prefetch.take(side, i), nullptr);
    prefetch.finishDecision(side, i, world.getTroop(side, i).m_weapon, kWholeMapRings);
    prefetch.recycle(std::move(search));
  }
  EXPECT_GT(taken, 0);
  EXPECT_FALSE(spares.empty());
  EXPECT_EQ(history.ringsNeeded(0, 0, world.getTroop(0, 0).m_weapon), kWholeMapRings);
}

// Waits up to ten seconds for the troop's search to be run ahead.
bool becomesDone(KRVCSearchPrefetch& prefetch, int side, int troop) {
  for (int poll = 0; poll < 10000 && !prefetch.isDone(side, troop); ++poll) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return prefetch.isDone(side, troop);
}

TEST(SearchPrefetch, WholeMapSearchesGoAheadNearOnesWaitForThePassesAndTheHeldOnesAreBounded) {
  AiBenchWorld bench(40, 1, 40);
  KRVCGame& world = *bench.world;
  constexpr int kWorkers = 2;
  constexpr int kHeld = kWorkers * KRVCSearchPrefetch::kHeldPerWorker;
  constexpr int kNearLead = kWorkers * KRVCSearchPrefetch::kNearAheadPerWorker;
  static_assert(kNearLead + 6 < kWorkers * KRVCSearchPrefetch::kAheadPerWorker, "the whole-map jobs lie within the window");
  // Troops read three rings, but for two whole-map ones just past the near lead.
  const int whole[] = {kNearLead + 2, kNearLead + 4};
  std::vector<KRVCSearchPrefetch::Job> jobs;
  for (int i = 0; i < kNearLead + 6; ++i) jobs.push_back({0, i, i == whole[0] || i == whole[1] ? kWholeMapRings : 3});
  std::atomic<bool> abort{false};
  KRVCSearchHistory history;
  KRVCSpareSearches spares;
  KRVCSearchPrefetch prefetch(world, jobs, kWorkers, abort, history, spares);
  // At the first decision the first jobs run ahead, as many as may be held.
  for (int i = 0; i < kHeld; ++i) EXPECT_TRUE(becomesDone(prefetch, 0, i)) << i;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(prefetch.isDone(0, kHeld));
  // Each search taken frees a place for the next: the near ones within the lead, then the whole-map
  // ones past it, while the near ones past the lead wait for the passes.
  for (int i = 0; i < kNearLead; ++i) {
    ASSERT_TRUE(becomesDone(prefetch, 0, i)) << i;
    ASSERT_NE(prefetch.take(0, i), nullptr) << i;
  }
  for (int i : whole) EXPECT_TRUE(becomesDone(prefetch, 0, i)) << i;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  for (int i : {kNearLead, kNearLead + 1, kNearLead + 3, kNearLead + 5}) EXPECT_FALSE(prefetch.isDone(0, i)) << i;
  // The passes come to them: they run ahead now, and a search taken is the one a decision would run.
  prefetch.reach(0, kNearLead);
  EXPECT_TRUE(becomesDone(prefetch, 0, kNearLead + 1));
  std::unique_ptr<KRVCOptimizeProc> search = prefetch.take(0, kNearLead + 1);
  ASSERT_NE(search, nullptr);
  EXPECT_TRUE(isExactWithin(world, *search, 3));
  EXPECT_EQ(searchMaps(world, *runTroopSearchWithin(world, 0, kNearLead + 1, 3)), searchMaps(world, *search));
}

// The worker on the held-up job waits here until the test lets it go, as one whose core a busy
// machine took away would; at most half a minute, so that a pass that never gives up fails the test
// instead of waiting for it for ever.
std::atomic<int> g_heldTroop{-1};
std::atomic<bool> g_letGo{false};
void holdUpOneSearch(int, int troop) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (troop == g_heldTroop.load() && !g_letGo.load() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(SearchPrefetch, ASearchRunningFarLongerThanItsKindIsLeftToThePassAndDroppedByItsWorker) {
  AiBenchWorld bench(128, 1, 20);
  KRVCGame& world = *bench.world;
  // Whole-map jobs on a step or two of fuel, done in no time; the one after the timed ones is held up.
  constexpr int kQuick = KRVCSearchPrefetch::kTimedSearches;
  std::vector<KRVCSearchPrefetch::Job> jobs;
  for (int i = 0; i <= kQuick + 1; ++i) {
    world.getTroop(0, i).m_fuel = 1;
    jobs.push_back({0, i});
  }
  g_heldTroop = kQuick;
  g_letGo = false;
  KRVCSearchPrefetch::setSearchStartHookForTesting(holdUpOneSearch);
  std::atomic<bool> abort{false};
  KRVCSearchHistory history;
  KRVCSpareSearches spares;
  KRVCSearchPrefetch prefetch(world, jobs, 1, abort, history, spares);
  // Ends before the prefetch, whose end waits for its worker: a failed check lets the worker go.
  struct LetGoAtTheEnd {
    ~LetGoAtTheEnd() {
      g_letGo = true;
      KRVCSearchPrefetch::setSearchStartHookForTesting(nullptr);
    }
  } letGoAtTheEnd;
  for (int i = 0; i < kQuick; ++i) {
    prefetch.reach(0, i);
    ASSERT_TRUE(becomesDone(prefetch, 0, i)) << i;
    ASSERT_NE(prefetch.take(0, i), nullptr) << i;
  }
  prefetch.reach(0, kQuick);
  for (int poll = 0; poll < 10000 && !prefetch.isRunning(0, kQuick); ++poll) std::this_thread::sleep_for(std::chrono::microseconds(100));
  ASSERT_TRUE(prefetch.isRunning(0, kQuick));
  // Held up by the measure of its kind: the pass runs it itself, and its worker goes on to the next.
  EXPECT_EQ(prefetch.take(0, kQuick), nullptr);
  g_letGo = true;
  // The one worker starts the next job once the held-up search is over.
  EXPECT_TRUE(becomesDone(prefetch, 0, kQuick + 1));
  EXPECT_FALSE(prefetch.isDone(0, kQuick));
  prefetch.reach(0, kQuick + 1);
  EXPECT_NE(prefetch.take(0, kQuick + 1), nullptr);
}

TEST(SearchPrefetch, TheWorkersAreAsManyAsTheCoresTheProgramMayRunOn) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  std::vector<int> cores;
  for (int cpu = 0; cpu < CPU_SETSIZE && cores.size() < 2; ++cpu) {
    if (CPU_ISSET(cpu, &before)) cores.push_back(cpu);
  }
  // A program pinned to one core of a larger machine runs every search in its passes; on two, two workers.
  for (std::size_t pinned = 1; pinned <= cores.size(); ++pinned) {
    cpu_set_t some;
    CPU_ZERO(&some);
    for (std::size_t k = 0; k < pinned; ++k) CPU_SET(cores[k], &some);
    ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
    EXPECT_EQ(KRVCComputerPlayers::defaultSearchThreads(), pinned == 1 ? 0 : 2) << pinned;
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
}

TEST(SearchPrefetch, HistoryRunsAheadAsFarAsTheTroopOrItsWeaponRecentlyRead) {
  constexpr int kNone = KRVCSearchHistory::kNotSearched;
  constexpr int kWhole = kWholeMapRings;
  // Decisions noted as (side, troop, weapon, rings) before the guess for (side, troop, weapon).
  struct Case {
    const char* what;
    std::vector<std::array<int, 4>> noted;
    std::array<int, 3> asked;
    int expected;
  };
  auto many = [](int side, int weapon, int rings, int count, int firstTroop) {
    std::vector<std::array<int, 4>> noted;
    for (int k = 0; k < count; ++k) noted.push_back({side, firstTroop + k, weapon, rings});
    return noted;
  };
  auto joined = [](std::vector<std::array<int, 4>> a, const std::vector<std::array<int, 4>>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const Case cases[] = {
      {"nothing known", {}, {1, 7, 4}, kWhole},
      {"the troop's own last read", {{1, 7, 4, 9}}, {1, 7, 4}, 9},
      {"the troop's own last ran none", {{1, 7, 4, 9}, {1, 7, 4, kNone}}, {1, 7, 4}, kNone},
      {"a troop not seen reads as its weapon did", {{1, 8, 4, 12}}, {1, 30, 4}, 12},
      {"another weapon is not known", {{1, 8, 4, 12}}, {1, 30, 5}, kWhole},
      {"a side without decisions of the weapon takes every side's", {{1, 8, 4, 12}}, {2, 30, 4}, 12},
      {"a side's own decisions come before every side's", {{1, 8, 4, 12}, {2, 8, 4, 5}}, {2, 30, 4}, 5},
      {"one far read does not make every guess far", {{1, 8, 4, 12}, {1, 9, 4, 12}, {1, 10, 4, 180}}, {1, 30, 4}, 12},
      {"the ring half the searching decisions read within", {{1, 8, 4, 3}, {1, 9, 4, 12}, {1, 10, 4, 20}, {1, 11, 4, 40}}, {1, 30, 4}, 12},
      {"most read the whole map", {{1, 8, 4, 12}, {1, 9, 4, kWhole}, {1, 10, 4, kWhole}}, {1, 30, 4}, kWhole},
      {"most ran no search", {{1, 8, 4, 12}, {1, 9, 4, kNone}, {1, 10, 4, kNone}}, {1, 30, 4}, kNone},
      {"the weapon's recent decisions count, not its first ones",
       joined(many(1, 4, kWhole, 300, 0), many(1, 4, 11, 200, 300)), {1, 999, 4}, 11},
      {"a troop's own whole read goes no further than its weapon's recent reads",
       joined({{1, 7, 4, kWhole}}, many(1, 4, 11, 5, 100)), {1, 7, 4}, 11},
      {"a troop's own near read stays when its weapon reads further", joined({{1, 7, 4, 6}}, many(1, 4, kWhole, 5, 100)),
       {1, 7, 4}, 6},
  };
  for (const Case& c : cases) {
    KRVCSearchHistory history;
    for (const auto& [side, troop, weapon, rings] : c.noted) history.note(side, troop, weapon, rings);
    EXPECT_EQ(history.ringsNeeded(c.asked[0], c.asked[1], c.asked[2]), c.expected) << c.what;
  }
  KRVCSearchHistory history;
  history.note(-1, 0, 0, 3);  // no such side: ignored
  EXPECT_FALSE(history.isSeen(-1, 0));
  EXPECT_FALSE(history.isSeen(2, 5));
  history.note(2, 5, 0, kNone);
  EXPECT_TRUE(history.isSeen(2, 5));
  EXPECT_EQ(history.ringsNeeded(8, 0, 0), kNone);  // no such side
}

TEST(SearchPrefetch, AGuessedJobIsGuessedAgainFromTheDecisionsTheMinuteAddedWhenAWorkerWouldStartIt) {
  AiBenchWorld bench(40, 1, 40);
  KRVCGame& world = *bench.world;
  // The guess is by weapon: the jobs and decisions below all count as the tank's.
  const int weapon = AiBenchTables::kTank;
  // Nothing is known at the start of the pass: every troop is guessed to read the whole map.
  std::vector<KRVCSearchPrefetch::Job> jobs;
  for (int i = 0; i < 40; ++i) jobs.push_back({0, i, kWholeMapRings, weapon, true});
  std::atomic<bool> abort{false};
  KRVCSearchHistory history;
  KRVCSpareSearches spares;
  KRVCSearchPrefetch prefetch(world, jobs, 1, abort, history, spares);
  ASSERT_TRUE(becomesDone(prefetch, 0, 0));
  std::unique_ptr<KRVCOptimizeProc> first = prefetch.take(0, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(isExactWithin(world, *first, kWholeMapRings));
  // The first decisions of the weapon read three rings: a job started later is flooded that far.
  for (int i = 0; i < 3; ++i) {
    prefetch.reach(0, i);
    prefetch.finishDecision(0, i, weapon, 3);
  }
  prefetch.reach(0, 20);
  ASSERT_TRUE(becomesDone(prefetch, 0, 20));
  std::unique_ptr<KRVCOptimizeProc> near = prefetch.take(0, 20);
  ASSERT_NE(near, nullptr);
  EXPECT_FALSE(isExactWithin(world, *near, kWholeMapRings));
  EXPECT_EQ(searchMaps(world, *runTroopSearchWithin(world, 0, 20, 3)), searchMaps(world, *near));
  // Once most of them run no search, the later jobs are not run ahead: their passes search themselves.
  // (Those within the near lead of troop 20 may have started already; those past it had not.)
  const int pastTheLead = 20 + KRVCSearchPrefetch::kNearAheadPerWorker;
  for (int i = 3; i < 10; ++i) prefetch.finishDecision(0, i, weapon, KRVCSearchHistory::kNotSearched);
  prefetch.reach(0, pastTheLead);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  for (int i = pastTheLead; i < 40; ++i) EXPECT_FALSE(prefetch.isDone(0, i) || prefetch.isRunning(0, i)) << i;
  EXPECT_EQ(prefetch.take(0, pastTheLead), nullptr);
}

std::vector<MinuteState> playFullScale(int searchThreads) {
  AiBenchWorld bench(128, 8, 1000);
  KRVCHeadlessMatch match(*bench.world);
  match.players().setSearchThreads(searchThreads);
  std::vector<MinuteState> states;
  for (int minute = 0; minute < kMinutes; ++minute) {
    match.playMinute();
    states.push_back(stateOf(*bench.world));
  }
  return states;
}

// A full-scale game played in a child process while the caller plays another: the two games share
// nothing, and a process holds one world at a time. The child sends its minutes' states through a
// pipe and ends without running the parent's exit handlers.
class GameInChild {
 public:
  explicit GameInChild(int searchThreads) {
    int ends[2];
    if (pipe(ends) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      close(ends[0]);
      const std::vector<MinuteState> states = playFullScale(searchThreads);
      const auto* bytes = reinterpret_cast<const char*>(states.data());
      std::size_t left = states.size() * sizeof(MinuteState);
      while (left > 0) {
        const ssize_t written = write(ends[1], bytes, left);
        if (written <= 0) _exit(2);
        bytes += written;
        left -= static_cast<std::size_t>(written);
      }
      _exit(0);
    }
    close(ends[1]);
    m_readEnd = ends[0];
  }
  // The child's states once it has ended; a failure when it could not start or did not end cleanly.
  ::testing::AssertionResult finish(std::vector<MinuteState>& states) {
    if (m_pid <= 0) return ::testing::AssertionFailure() << "no child process: " << std::strerror(errno);
    std::vector<char> bytes;
    char buffer[4096];
    for (ssize_t got; (got = read(m_readEnd, buffer, sizeof buffer)) > 0;) bytes.insert(bytes.end(), buffer, buffer + got);
    close(m_readEnd);
    int status = 0;
    waitpid(m_pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || bytes.size() % sizeof(MinuteState) != 0)
      return ::testing::AssertionFailure() << "the child's game ended with status " << status << " after " << bytes.size() << " bytes";
    states.resize(bytes.size() / sizeof(MinuteState));
    std::memcpy(states.data(), bytes.data(), bytes.size());
    return ::testing::AssertionSuccess();
  }

 private:
  pid_t m_pid = -1;
  int m_readEnd = -1;
};

TEST(ParallelThink, FullScaleGameMatchesTheSingleThreadMinuteByMinute) {
  // The two games side by side: at this scale each takes minutes under the sanitizers.
  GameInChild singleThread(0);
  const std::vector<MinuteState> parallel = playFullScale(KRVCComputerPlayers::kMaxSearchThreads);
  std::vector<MinuteState> single;
  ASSERT_TRUE(singleThread.finish(single));
  ASSERT_EQ(single.size(), parallel.size());
  for (std::size_t minute = 0; minute < single.size(); ++minute) {
    EXPECT_EQ(single[minute].world, parallel[minute].world) << "troop or side records differ after minute " << minute;
    EXPECT_EQ(single[minute].queue, parallel[minute].queue) << "queued orders differ after minute " << minute;
    EXPECT_EQ(single[minute].randomPosition, parallel[minute].randomPosition) << "minute " << minute;
    EXPECT_EQ(single[minute].randomPermutation, parallel[minute].randomPermutation) << "minute " << minute;
  }
  // The game moved: orders were given and random numbers drawn, so the comparison compared something.
  EXPECT_NE(single.front().queue, single.back().queue);
  EXPECT_NE(single.front().randomPosition, single.back().randomPosition);
}

// The filling minute list's orders as (side, troop, code) triples.
std::vector<std::array<int, 3>> queuedOrders(const KRVCGame& world) {
  std::vector<std::array<int, 3>> out;
  const KRVCCommandQueue& queue = world.getCommandQueue();
  const int list = queue.fillingList();
  for (int i = 0; i < queue.getCount(list); ++i) {
    const KRVCQueuedCommand entry = queue.getEntry(list, i);
    out.push_back({entry.side, entry.troop, entry.order.code});
  }
  return out;
}

// Every side's pass of one minute, with the searches run ahead; abort is set after delay (never when
// delay is negative).
std::vector<std::array<int, 3>> thinkOneMinute(std::chrono::milliseconds delay) {
  AiBenchWorld bench(64, 8, 300);
  bench.world->getGameStatus().m_clock = 1;
  KRVCComputerPlayers players;
  players.setSearchThreads(KRVCComputerPlayers::kMaxSearchThreads);
  std::atomic<bool> abort{false};
  std::thread stopper;
  if (delay.count() >= 0) {
    stopper = std::thread([&] {
      std::this_thread::sleep_for(delay);
      abort = true;
    });
  }
  {
    KRVCThinkPasses passes(players, *bench.world, 0xFF, abort);
    for (int side = 0; side < KRVCGame::kCountries && !abort; ++side) players.think(*bench.world, side, abort);
  }
  if (stopper.joinable()) stopper.join();
  return queuedOrders(*bench.world);
}

TEST(ParallelThink, AbortEndsThePassesAndKeepsWhatTheySubmitted) {
  const std::vector<std::array<int, 3>> whole = thinkOneMinute(std::chrono::milliseconds(-1));
  ASSERT_FALSE(whole.empty());
  for (int delay : {0, 2, 20}) {
    const std::vector<std::array<int, 3>> cut = thinkOneMinute(std::chrono::milliseconds(delay));
    // What the stopped passes submitted is the start of what the whole passes submit.
    ASSERT_LE(cut.size(), whole.size()) << "delay " << delay;
    EXPECT_TRUE(std::equal(cut.begin(), cut.end(), whole.begin())) << "delay " << delay;
  }
}

}  // namespace
