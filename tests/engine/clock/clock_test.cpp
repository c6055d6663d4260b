#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/clock/engine_hooks.h"
#include "engine/clock/minute_timing.h"
#include "engine/clock/think_thread.h"
#include "engine/clock/tick_thread.h"
#include "platform/core/crt_random.h"
#include "platform/core/kernel.h"
#include "platform/core/paths.h"
#include "tests/support/temp_dir.h"
#include "tests/world/files/map_world_fixture.h"
#include "world/data/data_path.h"
#include "world/data/environment.h"
#include "world/files/saved_game.h"

namespace {

// Time that passes only when the tick thread waits: every tick is instant and its delay recorded.
class VirtualTimer : public KRVCTickTimer {
 public:
  std::uint32_t now() override { return m_now.load(); }
  void waitTimer(std::uint32_t delay) override {
    record(delays, delay);
    m_now += delay;
  }
  void sleep(std::uint32_t milliseconds) override {
    record(sleeps, milliseconds);
    m_now += milliseconds;
  }
  void cancel() override {}
  void advance(std::uint32_t ms) { m_now += ms; }
  std::vector<std::uint32_t> take(std::vector<std::uint32_t>& from) {
    std::lock_guard<std::mutex> guard(m_mutex);
    return std::exchange(from, {});
  }
  std::vector<std::uint32_t> delays, sleeps;

 private:
  void record(std::vector<std::uint32_t>& to, std::uint32_t v) {
    std::lock_guard<std::mutex> guard(m_mutex);
    to.push_back(v);
  }
  std::atomic<std::uint32_t> m_now{1000};
  std::mutex m_mutex;
};

// The windows as a recorder; the map redraws at once.
class RecordingUi : public KRVCEngineUi {
 public:
  void requestMapRedraw(KRVCGameThread& thread) override {
    note("redraw");
    thread.releaseTick();
  }
  void refreshPanel() override {
    note("panel");
    {
      std::lock_guard<std::mutex> guard(mutex);
      betweenMinutes = false;
    }
    if (onMinute && getGame()->isRunning()) onMinute(getGame()->getGameStatus().m_clock);
  }
  // Only the clock's pauses: a resume refreshes the button too, on the test's own thread.
  void refreshPanelPauseButton() override {
    if (std::this_thread::get_id() != testThread && getGame()->isCommandPaused()) note("pause");
  }
  void showEndReport() override { note("end report"); }
  void gameEnded() override { note("ended"); }
  void setGameCursor(bool on) override {
    if (onGameCursor) onGameCursor(on);
  }
  void showIncome(int side, int income) override { note("income"); }
  bool isMainWindowShown() const override { return true; }
  // Comes after the clock has acknowledged the minute and paused if it pauses.
  void retireWithdrawnSides() override {
    std::lock_guard<std::mutex> guard(mutex);
    betweenMinutes = true;
    changed.notify_all();
  }
  // Called before the clock is started or resumed.
  void expectMinute() {
    std::lock_guard<std::mutex> guard(mutex);
    betweenMinutes = false;
  }

  void note(const std::string& what) {
    std::lock_guard<std::mutex> guard(mutex);
    trace.push_back(what);
    changed.notify_all();
  }
  void waitFor(const std::function<bool()>& ready) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, ready);
  }
  bool waitFor(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, limit, ready);
  }
  std::vector<std::string> takeTrace() {
    std::lock_guard<std::mutex> guard(mutex);
    return std::exchange(trace, {});
  }

  std::function<void(int)> onMinute;  // on the game thread, after the clock advanced
  std::function<void(bool)> onGameCursor;
  const std::thread::id testThread = std::this_thread::get_id();
  bool betweenMinutes = false;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> trace;
};

// Moves every troop with a destination one hex a minute towards it, stalling at random.
class StepExecutor : public KRVCTroopExecutor {
 public:
  void runMinute(KRVCGame& world) override {
    if (ui) ui->note("step");
    if (onStep) onStep();
    if (timer) timer->advance(workMs);
    for (int s = 0; s < KRVCGame::kCountries; ++s) {
      for (int i = 0; i < world.getTroopCount(s); ++i) {
        KRVCTroop& t = world.getTroop(s, i);
        const KRVCPoint dest = t.m_command.points[KRVCTroopCommand::kPointCount - 1];
        if (t.m_inUse != 1 || dest.x == 0) continue;
        if (world.getRandom(0, 99) < 25) continue;
        auto toward = [](int from, int to) { return from + (to > from) - (to < from); };
        t.m_col = static_cast<std::uint8_t>(toward(t.m_col, dest.x - 1));
        t.m_row = static_cast<std::uint8_t>(toward(t.m_row, dest.y - 1));
        if (t.m_col == dest.x - 1 && t.m_row == dest.y - 1) {
          t.m_command.points[KRVCTroopCommand::kPointCount - 1] = KRVCPoint();
          world.getHistory().addArrival(s, i, 0);
        }
      }
    }
  }
  RecordingUi* ui = nullptr;
  VirtualTimer* timer = nullptr;
  std::uint32_t workMs = 0;
  std::function<void()> onStep;  // on the game thread, at the start of the step
};

// Every 7 minutes each computer side sends its first troop to a random hex.
class RandomAi : public KRVCThinkProcedures {
 public:
  bool think(KRVCGame& world, int side, const std::atomic<bool>& abort) override {
    if (world.getCountry(side).m_control != KRVCCountry::Computer || world.getGameStatus().m_clock % 7 != 0) return false;
    const int col = world.getRandom(0, 7), row = world.getRandom(0, 5);
    world.issueTroopCommand(side, 0, col, row, 2, 0, 0, 0, true, nullptr);
    return false;
  }
  void planProduction(KRVCGame& world, int side) override {}
};

std::uint64_t fnv1a(const std::string& bytes, std::uint64_t h = 1469598103934665603ull) {
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

class ClockTest : public MapWorldTest {
 protected:
  void SetUp() override {
    world->environment().WriteHistory = 1;
    KRVCMapBuilder map = threeSides();
    map.dayLimit(1);
    map.troop(0, Tank, 3, 3);
    map.troop(0, Tank, 0, 0);
    map.troop(1, Tank, 5, 3);
    map.troop(2, Tank, 1, 5);
    ASSERT_TRUE(load(map));
    platform::crtSrand(20240611);
    world->getRandomPool().fill();
    makeEngine();
  }
  void TearDown() override { dropEngine(); }

  void makeEngine() {
    executor.ui = &ui;
    executor.timer = &timer;
    KRVCEnginePorts ports;
    ports.ui = &ui;
    ports.executor = &executor;
    ports.ai = &ai;
    ports.timer = &timer;
    thread = std::make_unique<KRVCGameThread>(*world, ports);
    hooks.attach(thread.get());
    world->setHooks(&hooks);
    thread->start();
  }
  void dropEngine() {
    if (!thread) return;
    if (world->isRunning()) world->resetGame();
    world->setHooks(nullptr);
    thread.reset();
  }
  // Waits until the clock stands paused between two minutes with the computer players done.
  void waitPaused() {
    ui.waitFor([this] { return ui.betweenMinutes && world->isCommandPaused(); });
    thread->thinkThread().waitPassDone();
  }
  // Plays on until the clock stands paused after minute target.
  void playTo(int target) {
    pauseAt = target;
    ui.expectMinute();
    thread->resumeClock();
    waitPaused();
    ASSERT_EQ(world->getGameStatus().m_clock, target);
  }
  std::string saveBytes(const std::string& name) {
    const std::string path = dir.file(name);
    EXPECT_TRUE(world->saveGame(path.c_str(), false, false)) << world->getLastFileError();
    return TempDir::readFile(path) + TempDir::readFile(path.substr(0, path.size() - 3) + "hst");
  }
  // The player's script: orders enter through the submission point as the map window gives them.
  void playerScript(int clock) {
    if (clock == pauseAt) thread->pauseClock(false);
    if (clock == 3) world->issueTroopCommand(0, 0, 7, 0, 2, 0, 0, 0, false, nullptr);
    if (clock == 40) world->issueTroopCommand(0, 1, 5, 5, 2, 0, 0, 0, false, nullptr);
    if (clock == 41) world->issueTroopCommand(0, 1, 2, 5, 2, 0, 0, 0, false, nullptr);
  }

  TempDir dir;
  VirtualTimer timer;
  RecordingUi ui;
  StepExecutor executor;
  RandomAi ai;
  KRVCEngineHooks hooks;
  std::unique_ptr<KRVCGameThread> thread;
  std::atomic<int> pauseAt{-1};
};

TEST_F(ClockTest, APassRunsItsStepsInOrderAndEveryRunStartsPaused) {
  ui.expectMinute();
  world->startGame(false);
  waitPaused();
  EXPECT_EQ(ui.takeTrace(), (std::vector<std::string>{"panel", "step", "redraw", "pause"}));
  EXPECT_EQ(thread->tickThread().getHoldBits(), 1);
  EXPECT_TRUE(thread->isWaitingForLocalCountry());
  EXPECT_EQ(world->getHourStatsList().size(), 1u);

  pauseAt = 1;
  ui.onMinute = [this](int clock) { playerScript(clock); };
  ui.expectMinute();
  thread->resumeClock();
  waitPaused();
  EXPECT_EQ(ui.takeTrace(), (std::vector<std::string>{"panel", "pause", "step", "redraw"}));
}

// The measuring tools' record of a minute: each of its phases once, with the minute it belongs to;
// the wait for the next minute is told once that minute starts. The clock counts as playing its
// minute during the troop step and not once it waits between minutes.
TEST_F(ClockTest, AMinuteRecorderHearsEveryPhaseOfTheMinuteOnce) {
  struct Recorder : KRVCMinuteRecorder {
    void record(int minute, KRVCMinutePhase phase, double value) override {
      std::lock_guard<std::mutex> guard(lock);
      if (value < 0) negative = true;
      ++counts[{minute, phase}];
    }
    int count(int minute, KRVCMinutePhase phase) {
      std::lock_guard<std::mutex> guard(lock);
      return counts[{minute, phase}];
    }
    std::mutex lock;
    std::map<std::pair<int, KRVCMinutePhase>, int> counts;
    bool negative = false;
  } recorder;
  struct Installed {
    explicit Installed(KRVCMinuteRecorder* r) { installMinuteRecorder(r); }
    ~Installed() { installMinuteRecorder(nullptr); }
  } installed(&recorder);
  std::atomic<int> stepsPlaying{0}, steps{0};
  executor.onStep = [&] {
    ++steps;
    if (thread->isPlayingMinute()) ++stepsPlaying;
  };

  ui.onMinute = [this](int clock) { playerScript(clock); };
  ui.expectMinute();
  world->startGame(false);
  waitPaused();
  EXPECT_FALSE(thread->isPlayingMinute());
  playTo(1);
  EXPECT_EQ(steps.load(), 2);
  EXPECT_EQ(stepsPlaying.load(), 2);
  EXPECT_FALSE(thread->isPlayingMinute());
  for (KRVCMinutePhase phase : {KRVCMinutePhase::Orders, KRVCMinutePhase::TroopStep, KRVCMinutePhase::SideMaps,
                                KRVCMinutePhase::RedrawWait, KRVCMinutePhase::ProductionWake, KRVCMinutePhase::ThinkPasses,
                                KRVCMinutePhase::ThinkWait, KRVCMinutePhase::TickWait})
    EXPECT_EQ(recorder.count(0, phase), 1) << static_cast<int>(phase);
  EXPECT_EQ(recorder.count(1, KRVCMinutePhase::TroopStep), 1);
  EXPECT_EQ(recorder.count(1, KRVCMinutePhase::TickWait), 0) << "minute 1 still waits for the next one";
  EXPECT_FALSE(recorder.negative);
}

TEST_F(ClockTest, SpeedSetsThePeriodAndSlowMinutesGetTheFloor) {
  ui.onMinute = [this](int clock) { playerScript(clock); };
  world->environment().GameSpeed = 0;
  ui.expectMinute();
  world->startGame(false);
  waitPaused();
  playTo(4);
  // The tick after the pause may already have timed its period while it waits for the release.
  const std::vector<std::uint32_t> first = timer.take(timer.delays);
  ASSERT_GE(first.size(), 4u);
  for (std::uint32_t delay : first) EXPECT_EQ(delay, 100u);

  for (auto [speed, period] : {std::pair{9, 1000}, std::pair{4, 500}, std::pair{10, 500}}) {
    thread->setGameSpeed(speed);
    EXPECT_EQ(thread->tickThread().getPeriod(), period) << speed;
  }
  // A minute that works longer than the period is followed 40 ms after it.
  executor.workMs = 700;
  KRVCTickThread::noteClick();
  playTo(6);
  const std::vector<std::uint32_t> slow = timer.take(timer.delays);
  EXPECT_EQ(std::count(slow.begin(), slow.end(), 40u), static_cast<long>(slow.size()) - (slow.front() == 40u ? 0 : 1));
  EXPECT_GE(std::count(slow.begin(), slow.end(), 40u), 1);
  EXPECT_EQ(timer.take(timer.sleeps), (std::vector<std::uint32_t>{100}));
}

TEST_F(ClockTest, StopEndsTheRunWithoutTheReportAndTheThreadTakesTheNextOne) {
  ui.expectMinute();
  world->startGame(false);
  waitPaused();
  world->resetGame();
  std::vector<std::string> trace = ui.takeTrace();
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "end report"), 0);
  EXPECT_FALSE(thread->thinkThread().isAborted() && !thread->thinkThread().isIdle());

  KRVCMapBuilder map = threeSides();
  map.troop(0, Tank, 3, 3);
  ASSERT_TRUE(load(map));
  ui.expectMinute();
  world->startGame(false);
  waitPaused();
  EXPECT_EQ(world->getGameStatus().m_clock, 0);
}

// The player resumes the clock the moment its own first pause shows, while that pause is still
// taking its hold: the resume waits for the hold and releases it, and the clock goes on. Let go
// before it, the hold would keep the clock standing with the pause off.
TEST_F(ClockTest, AResumeAsTheClockPausesItselfReleasesTheHold) {
  struct Player {
    std::thread thread;
    std::atomic<bool> launched{false}, resumed{false};
  };
  auto player = std::make_shared<Player>();
  ui.onGameCursor = [this, player](bool on) {
    // The clock's pause turns the cursor off between its flags and its hold.
    if (on || player->launched || !world->isCommandPaused()) return;
    player->thread = std::thread([this, player] {
      thread->resumeClock();
      player->resumed = true;
    });
    player->launched = true;
    // Time for the resume to run through, unless it waits for this pause.
    for (int i = 0; i < 20 && !player->resumed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };
  pauseAt = 1;
  ui.onMinute = [this](int clock) { playerScript(clock); };
  ui.expectMinute();
  world->startGame(false);
  for (int i = 0; i < 10000 && !(player->launched && player->resumed); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(player->launched && player->resumed);
  player->thread.join();
  // The clock goes on and pauses again after minute 1, as the script asks (at once: its time is
  // virtual).
  EXPECT_TRUE(ui.waitFor([this] { return ui.betweenMinutes && world->isCommandPaused() && world->getGameStatus().m_clock == 1; },
                         std::chrono::seconds(10)));
}

// A save asked from another thread while a minute is played: the asking thread keeps running its
// wait step, and the clock writes the file once the minute has ended, as the paused world stands.
// A save asked as the clock stops is answered too, with the world as the stopped run left it.
class SaveDuringMinuteTest : public ClockTest {
 protected:
  // Holds the game thread at the start of the troop step of minute blockAt until release().
  void holdStepAt(int minute) {
    blockAt = minute;
    executor.onStep = [this] {
      std::unique_lock<std::mutex> lock(stepLock);
      if (world->getGameStatus().m_clock != blockAt) return;
      inStep = true;
      stepChanged.notify_all();
      stepChanged.wait(lock, [this] { return released; });
    };
  }
  void waitInStep() {
    std::unique_lock<std::mutex> lock(stepLock);
    stepChanged.wait(lock, [this] { return inStep; });
  }
  void release() {
    std::lock_guard<std::mutex> guard(stepLock);
    released = true;
    stepChanged.notify_all();
  }
  // Asks for the save on a thread of its own; returns once the request waits.
  void askSave(const std::string& name) {
    finished = false;
    writtenOnClock = false;
    playingWhenWritten = true;
    const int start = waitSteps.load();
    saver = std::thread([this, name] {
      answer = thread->runBetweenMinutes(
          [this, name] {
            playingWhenWritten = thread->isPlayingMinute();
            writtenOnClock = GetCurrentThreadId() == thread->getThreadId();
            clockWhenWritten = world->getGameStatus().m_clock;
            bytes = saveBytes(name);
            return true;
          },
          [this] {
            ++waitSteps;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          });
      finished = true;
    });
    while (waitSteps.load() == start && !finished.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  int blockAt = -1;
  std::mutex stepLock;
  std::condition_variable stepChanged;
  bool inStep = false, released = false;
  std::thread saver;
  std::atomic<int> waitSteps{0};
  std::atomic<bool> finished{false};
  bool answer = false, playingWhenWritten = true, writtenOnClock = false;
  int clockWhenWritten = -1;
  std::string bytes;
};

TEST_F(SaveDuringMinuteTest, ASaveAskedDuringAMinuteHoldsTheWorldAfterIt) {
  ui.expectMinute();
  world->startGame(false);
  waitPaused();
  ui.onMinute = [this](int clock) { playerScript(clock); };
  holdStepAt(5);
  pauseAt = 5;
  ui.expectMinute();
  thread->resumeClock();
  waitInStep();
  ASSERT_TRUE(thread->isPlayingMinute());
  askSave("asked.rkd");
  release();
  saver.join();
  waitPaused();
  EXPECT_TRUE(answer);
  EXPECT_TRUE(writtenOnClock);
  EXPECT_FALSE(playingWhenWritten);
  EXPECT_EQ(clockWhenWritten, 5);
  EXPECT_EQ(world->getGameStatus().m_clock, 5);
  EXPECT_EQ(bytes, saveBytes("paused.rkd"));

  // Paused, the clock writes a save at once, again as the world stands.
  askSave("again.rkd");
  saver.join();
  EXPECT_TRUE(answer);
  EXPECT_TRUE(writtenOnClock);
  EXPECT_EQ(bytes, saveBytes("paused.rkd"));
}

TEST_F(SaveDuringMinuteTest, ASaveAskedAsTheClockStopsIsAnswered) {
  ui.expectMinute();
  world->startGame(false);
  waitPaused();
  holdStepAt(2);
  ui.expectMinute();
  thread->resumeClock();
  waitInStep();
  askSave("stopping.rkd");
  release();
  world->resetGame();
  saver.join();
  EXPECT_TRUE(answer);
  EXPECT_FALSE(playingWhenWritten);
  EXPECT_FALSE(bytes.empty());

  // No run on: the save is written at once on the asking thread.
  askSave("idle.rkd");
  saver.join();
  EXPECT_TRUE(answer);
  EXPECT_FALSE(writtenOnClock);
}

// A stop that comes as the clock finishes its minute: the tick thread ends its run before the
// clock acknowledges the minute. The late acknowledgement must not start a tick run that nobody
// stops: the stop returns.
TEST_F(ClockTest, AStopAsTheClockFinishesItsMinuteReturns) {
  // Holds the clock right after the map released minute 2, before it acknowledges that minute.
  struct HoldAfterRedraw : KRVCMinuteRecorder {
    void record(int minute, KRVCMinutePhase phase, double) override {
      if (minute != 2 || phase != KRVCMinutePhase::RedrawWait) return;
      std::unique_lock<std::mutex> lock(mutex);
      held = true;
      changed.notify_all();
      changed.wait(lock, [this] { return released; });
    }
    void waitHeld() {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, [this] { return held; });
    }
    void release() {
      std::lock_guard<std::mutex> guard(mutex);
      released = true;
      changed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false, released = false;
  } hold;
  struct Installed {
    explicit Installed(KRVCMinuteRecorder* r) { installMinuteRecorder(r); }
    ~Installed() { installMinuteRecorder(nullptr); }
  } installed(&hold);

  ui.expectMinute();
  world->startGame(false);
  waitPaused();
  ui.expectMinute();
  thread->resumeClock();
  hold.waitHeld();
  std::future<void> stopped = std::async(std::launch::async, [this] { world->resetGame(); });
  // The stop ends the tick thread's run first, then waits for the clock.
  thread->tickThread().waitIdle();
  hold.release();
  // Only a stop that never returns takes this long; the tick thread is then stopped again so that
  // the test ends.
  if (stopped.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    ADD_FAILURE() << "the stop still waits for a tick run started after it";
    thread->tickThread().stop();
  }
  stopped.get();
  EXPECT_FALSE(world->isRunning());
  EXPECT_FALSE(thread->tickThread().isWaitingForCommand());
}

TEST_F(ClockTest, GoldenRunAndSaveLoadContinueGiveTheSameGame) {
  ui.onMinute = [this](int clock) { playerScript(clock); };
  ui.expectMinute();
  world->startGame(false);
  waitPaused();
  playTo(60);
  const std::string midPath = dir.file("mid.rkd");
  ASSERT_TRUE(world->saveGame(midPath.c_str(), false, false));
  playTo(150);
  const std::string straight = saveBytes("straight.rkd");
  EXPECT_GT(world->getHistoryCount(), 0);
  EXPECT_EQ(fnv1a(straight), 0x35e945f62e4785efull) << std::hex << fnv1a(straight);

  // The same game saved at minute 60, loaded and played on.
  dropEngine();
  ASSERT_TRUE(world->loadGame(midPath.c_str(), false));
  makeEngine();
  ui.expectMinute();
  world->startGame(true);
  waitPaused();
  EXPECT_EQ(world->getGameStatus().m_clock, 60);
  playTo(150);
  const std::string resumed = saveBytes("resumed.rkd");
  const auto firstDifference = std::mismatch(resumed.begin(), resumed.end(), straight.begin(), straight.end());
  EXPECT_TRUE(resumed == straight) << "first difference at byte " << (firstDifference.first - resumed.begin()) << " of "
                                   << resumed.size();
}

// A computer player that buys as the production planner does: it takes the record and spends the
// money when it plans, and the order follows. Side 1 plans in every minute.
class BuyingAi : public KRVCThinkProcedures {
 public:
  bool think(KRVCGame&, int, const std::atomic<bool>&) override { return false; }
  void planProduction(KRVCGame& world, int side) override {
    const int index = world.produceTroop(6, 1, side, Tank, false, -1);
    if (index < 0) return;
    ++plans;
    world.issueTroopCommand(side, index, 6, 1, KRVCActionProduce, 0, Tank, world.getTroop(side, index).m_pack, true, nullptr);
  }
  std::atomic<int> plans{0};
};

// Saves of a minute whose computer players have already thought and bought: the player's, taken
// while the clock stands paused, and the timed autosave. Each loaded game goes on as the straight
// one does, and nobody buys that minute twice.
TEST_F(ClockTest, AGameSavedAfterTheComputerPlayersMinuteResumesWithoutThinkingItAgain) {
  const std::string previous = platform::moduleFileName();
  platform::setModuleFileNameForTesting(platform::storedPath(dir.file("game")));
  std::filesystem::create_directories(platform::hostPath(makeDataPath("save\\autosave\\Timesave")));
  initEnvironmentKey("AutoSaveInterval").writeInt(3);
  world->environment().AutoSave = 1;
  BuyingAi buyer;
  world->setRuleValue(KRVCRuleProduction, 1);
  dropEngine();
  auto useBuyer = [&] {
    KRVCEnginePorts ports;
    ports.ui = &ui;
    ports.executor = &executor;
    ports.ai = &buyer;
    ports.timer = &timer;
    thread = std::make_unique<KRVCGameThread>(*world, ports);
    hooks.attach(thread.get());
    world->setHooks(&hooks);
    thread->start();
  };
  useBuyer();
  ui.onMinute = [this](int clock) { playerScript(clock); };
  ui.expectMinute();
  world->startGame(false);
  waitPaused();
  playTo(9);  // side 1 plans in minute 9 (9 mod 8 = 1)
  const int plansBefore = buyer.plans.load();
  ASSERT_GT(plansBefore, 0);
  const std::string paused = dir.file("paused.rkd");
  ASSERT_TRUE(world->saveGame(paused.c_str(), false, false));
  playTo(12);
  const std::string straight = saveBytes("straight.rkd");
  const int straightPlans = buyer.plans.load() - plansBefore;
  ASSERT_GT(straightPlans, 0);

  for (const std::string& saved : {paused, makeTimedAutosavePath(9)}) {
    SCOPED_TRACE(saved);
    dropEngine();
    ASSERT_TRUE(world->loadGame(saved.c_str(), false));
    ASSERT_EQ(world->getGameStatus().m_clock, 9);
    buyer.plans = 0;
    world->environment().AutoSave = 0;
    useBuyer();
    ui.expectMinute();
    world->startGame(true);
    waitPaused();
    EXPECT_EQ(buyer.plans.load(), 0) << "minute 9 was planned before the save";
    playTo(12);
    EXPECT_EQ(buyer.plans.load(), straightPlans);
    EXPECT_TRUE(saveBytes("resumed.rkd") == straight);
  }
  platform::setModuleFileNameForTesting(previous);
}

// The autosaves a player relies on: one per interval, named by day, hour and minute and holding
// that minute, and the one of each resume from the command-mode pause, holding the paused minute.
TEST_F(ClockTest, AutosavesFollowTheIntervalAndEveryResume) {
  const std::string previous = platform::moduleFileName();
  platform::setModuleFileNameForTesting(platform::storedPath(dir.file("game")));
  std::filesystem::create_directories(platform::hostPath(makeDataPath("save\\autosave\\Timesave")));
  initEnvironmentKey("AutoSaveInterval").writeInt(2);
  world->environment().AutoSave = 1;
  auto exists = [](const std::string& stored) { return std::filesystem::exists(platform::hostPath(stored)); };
  ui.onMinute = [this](int clock) {
    if (clock == pauseAt) thread->pauseClock(false);
  };
  ui.expectMinute();
  world->startGame(false);
  waitPaused();
  playTo(5);
  playTo(6);
  for (int clock = 0; clock <= 6; ++clock) {
    EXPECT_EQ(exists(makeTimedAutosavePath(clock)), clock == 2 || clock == 4 || clock == 6) << clock;
  }
  dropEngine();
  for (const auto& [path, clock] : {std::pair{makeTimedAutosavePath(4), 4}, std::pair{makeUserEndAutosavePath(), 5}}) {
    ASSERT_TRUE(world->loadGame(path.c_str(), false)) << path;
    EXPECT_EQ(world->getGameStatus().m_clock, clock) << path;
  }
  platform::setModuleFileNameForTesting(previous);
}

TEST_F(ClockTest, OrdersFromManyThreadsLandWholeInTheAlternatingLists) {
  KRVCCommandQueue& queue = world->getCommandQueue();
  constexpr int kThreads = 4, kOrders = 500;
  std::vector<std::thread> senders;
  for (int n = 0; n < kThreads; ++n) {
    senders.emplace_back([this, n] {
      for (int i = 0; i < kOrders; ++i) world->issueTroopCommand(n, i, 1, 1, 2, 0, i, 0, true, nullptr);
    });
  }
  int flips = 0;
  for (; flips < 200; ++flips) queue.flipSelector();
  for (auto& t : senders) t.join();
  EXPECT_EQ(queue.getCount(KRVCCommandQueue::MinuteListA) + queue.getCount(KRVCCommandQueue::MinuteListB), kThreads * kOrders);
  // Within each list every sender's orders keep their order.
  for (int list : {KRVCCommandQueue::MinuteListA, KRVCCommandQueue::MinuteListB}) {
    std::vector<int> last(kThreads, -1);
    for (int i = 0; i < queue.getCount(list); ++i) {
      const KRVCQueuedCommand e = queue.getEntry(list, i);
      EXPECT_GT(e.order.argument1, last[e.side]);
      last[e.side] = e.order.argument1;
    }
  }
}

}  // namespace
