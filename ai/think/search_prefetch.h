// The movement searches of the troops that a minute's think passes decide, run ahead on worker
// threads while the passes go on. A troop's decision search reads only what no think pass writes
// (the map, where the troops stand, their weapons, fuel and flags, what each side sees), so a search
// run ahead gives the same maps as one run where the decision needs it. The passes themselves stay
// one after the other in side order: the random draws and the orders they make come early in a pass
// and in an order peers share, and the searches are nine tenths of a pass's time.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ai/think/decision_search.h"

class KRVCGame;
class KRVCOptimizeProc;

// Finished searches kept for their memory: a search's maps are a few hundred kilobytes, and taking
// fresh ones for every search on several threads at once costs more in page faults than the
// searches gain.
using KRVCSpareSearches = std::vector<std::unique_ptr<KRVCOptimizeProc>>;

// Whether each troop's last decision ran its search, and how far from the troop it read it. A troop
// decides every ten minutes and mostly asks for what it asked for the last time, so only those
// searches and the searches of troops not seen yet are run ahead, each as far as it was read: a
// search run ahead for nothing takes a core from the rest of the machine. A troop not seen yet is
// taken to read as far as the recent decisions of its side's troops of its weapon did (those of
// every side while its own side has none yet), or to run no search when most of those ran none: a
// weapon whose troops mostly decide without a search would otherwise have a whole flood run ahead
// for each of them the first time it is seen.
class KRVCSearchHistory {
 public:
  static constexpr int kNotSearched = -1;

  KRVCSearchHistory();
  // The rings the troop's next decision is expected to read (kWholeMapRings: beyond any ring), or
  // kNotSearched when it is expected to run no search.
  int ringsNeeded(int country, int troop, int weapon) const;
  // Whether the troop's own last decision is known (its next is then expected to read as that did).
  bool isSeen(int country, int troop) const;
  // rings: as far as the decision read its search, kNotSearched when it ran none.
  void note(int country, int troop, int weapon, int rings);

 private:
  static constexpr std::uint16_t kUnknown = 0xFFFF;
  static constexpr std::uint16_t kNone = 0xFFFE;
  static constexpr std::uint16_t kWhole = 0xFFFD;
  // Per side and weapon, the recent decisions: those that ran no search, those that read their search
  // near the troop, counted by how far they read, and those that read further. The guess is no
  // search when most ran none, else the ring that half of those that searched read within, else the
  // whole flood: a flood that far, run again where a decision reads further, costs far less than a
  // whole flood for each, and one decision reading far must not make every later guess a whole
  // flood. Counts are halved as they grow, so the guess follows the game as it changes (at first no
  // building's distances are kept, and decisions read further than they later do).
  struct WeaponNeeds {
    static constexpr int kRingCounts = 64;  // the last counts every ring from kRingCounts - 1 on
    static constexpr std::uint32_t kHalvedAt = 128;
    std::uint32_t none = 0;
    std::uint32_t near = 0;
    std::uint32_t whole = 0;
    std::uint32_t nearByRings[kRingCounts] = {};
    std::uint16_t farRings = 0;  // the farthest near read in the last count
    bool isEmpty() const { return none == 0 && near == 0 && whole == 0; }
    void count(std::uint16_t need);
    int guess() const;
  };
  // The side's decisions of the weapon, or every side's while the side has none; null when none at all.
  const WeaponNeeds* weaponNeeds(int country, int weapon) const;
  std::vector<std::uint16_t> m_needs;
  std::vector<std::vector<WeaponNeeds>> m_weapons;  // per country, by weapon
  std::vector<WeaponNeeds> m_everySide;             // by weapon
};

class KRVCSearchPrefetch {
 public:
  struct Job {
    int country = 0;
    int troop = 0;
    int rings = kWholeMapRings;  // how far the decision is expected to read the search
    // Rings guessed by the history: guessed again when a worker would start the job, as the passes
    // of the minute have added their decisions since, and run ahead only while a search is expected.
    int weapon = -1;
    bool guessed = false;
  };
  // How many searches may be held at once per worker: running, or finished and not yet taken. Each
  // is some 250 KB of maps on a full map, so this bounds the memory the workers take.
  static constexpr int kHeldPerWorker = 2;
  // How far past the decision the passes have reached a worker may start a search, per worker.
  // Whole-map searches take ten times as long as near ones: a window of the next few jobs would
  // fill with finished near ones while the passes wait on a whole one and the workers stand idle
  // (on the full map the passes spent most of the minute waiting so). So the whole-map jobs go
  // furthest ahead, and a near job is started only once the passes are within kNearAheadPerWorker
  // jobs per worker of it; one they reach unstarted they run themselves. Now that most jobs are
  // near, a lead of one job per worker left the passes running most near searches themselves: at
  // eight, the full map's think passes took a sixth less time.
  static constexpr int kAheadPerWorker = 16;
  static constexpr int kNearAheadPerWorker = 8;

  // Starts `workers` threads on the jobs, nearest first as above. They stop taking jobs once abort is set.
  // spares: searches to run the jobs in, and where recycle leaves them (used under the lock).
  KRVCSearchPrefetch(const KRVCGame& world, std::vector<Job> jobs, int workers, const std::atomic<bool>& abort,
                     KRVCSearchHistory& history, KRVCSpareSearches& spares);
  // Waits for the searches under way (each is short) and drops the rest.
  ~KRVCSearchPrefetch();
  KRVCSearchPrefetch(const KRVCSearchPrefetch&) = delete;
  KRVCSearchPrefetch& operator=(const KRVCSearchPrefetch&) = delete;

  // The passes have come to the troop's decision: the searches of earlier jobs are no longer wanted.
  void reach(int country, int troop);
  // The troop's decision search: the one run ahead, after waiting for it while it runs; null when
  // the troop is no job or no worker has started it (it is then no worker's any more), and the
  // caller runs it itself. A search still running long after searches of its kind are usually done
  // has a worker held up (on a busy machine the worker's core is taken away for milliseconds): it
  // is left to its worker, which drops it, and the caller runs it itself too.
  std::unique_ptr<KRVCOptimizeProc> take(int country, int troop);
  // How long a search of its kind runs before take counts it held up: this many times the mean of
  // those done so far, once there are kTimedSearches of them. Whole-map searches differ by troop by
  // about twice the mean at most; far longer ones were held up, and only those are run twice.
  static constexpr int kHeldUpFactor = 5;
  static constexpr int kTimedSearches = 8;
  // Whether the troop's search has been run ahead and waits to be taken, or is being run.
  bool isDone(int country, int troop);
  bool isRunning(int country, int troop);
  // The troop's decision is over; rings: as far as it read its search (KRVCSearchHistory::note).
  void finishDecision(int country, int troop, int weapon, int rings);
  // A search the passes are done with, kept for a later job.
  void recycle(std::unique_ptr<KRVCOptimizeProc> search);
  // A kept search for the passes to run one in themselves; null when none is kept.
  std::unique_ptr<KRVCOptimizeProc> spare();
  // Called on a worker as it starts a job's search, before running it: a test holds a worker up
  // there as a busy machine would. Null (the default) calls nothing.
  using SearchStartHook = void (*)(int country, int troop);
  static void setSearchStartHookForTesting(SearchStartHook hook);

 private:
  enum class SlotState { Waiting, Running, Done, Taken };
  struct Slot {
    SlotState state = SlotState::Waiting;
    std::unique_ptr<KRVCOptimizeProc> search;
    std::chrono::steady_clock::time_point started;
  };
  // The running times of the searches done, per kind (whole-map or near), for take (under the lock).
  struct RunTimes {
    std::chrono::steady_clock::duration total{};
    int count = 0;
  };
  RunTimes& runTimesOf(std::size_t job) { return m_runTimes[m_jobs[job].rings >= kWholeMapRings ? 1 : 0]; }
  void noteRunTime(std::size_t job, std::chrono::steady_clock::duration time);
  // When the job's running search counts as held up; the latest time point when not yet known.
  std::chrono::steady_clock::time_point heldUpAt(std::size_t job);

  int jobOf(int country, int troop) const;
  bool hasState(int country, int troop, SlotState state);
  // The job a worker should start next, kNoJob when none may start now (under the lock).
  std::size_t nextJob();
  // A held search has been taken or dropped: a waiting worker may start another (under the lock).
  // True when a worker waits, to be woken once the lock is let go.
  bool releaseHeld();
  // A spare for each search that may be held and one for the passes' own: once the first minute has
  // made them, the workers take no fresh memory (fresh maps cost more in page faults than they
  // gain), and memory kept beyond that only adds to the program's size.
  std::size_t spareLimit() const { return m_spareLimit; }
  void work();

  const KRVCGame& m_world;
  std::vector<Job> m_jobs;  // a guessed job's rings are written under the lock until it starts
  std::vector<int> m_jobIndex;  // per country and troop: its job, -1 none
  const std::size_t m_ahead;
  const std::size_t m_nearLead;
  const std::size_t m_heldLimit;
  const std::size_t m_spareLimit;
  const std::atomic<bool>& m_abort;
  KRVCSearchHistory& m_history;  // the passes' thread alone writes it, under the lock
  KRVCSpareSearches& m_spares;

  static constexpr std::size_t kNoJob = static_cast<std::size_t>(-1);

  std::mutex m_lock;
  std::condition_variable m_workReady;   // workers: a job may be started, or the end
  std::condition_variable m_searchDone;  // the passes: the awaited search is over
  std::size_t m_awaited = kNoJob;
  RunTimes m_runTimes[2];
  std::vector<Slot> m_slots;
  std::size_t m_reached = 0;  // the job of the decision the passes are at
  std::size_t m_held = 0;     // searches running or finished and not yet taken
  std::size_t m_idle = 0;     // workers waiting for a job
  bool m_stop = false;
  std::vector<std::thread> m_workers;
};
