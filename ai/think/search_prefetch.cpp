/*
 * Worker threads run troops' movement searches ahead of the think passes, which collect them with
 * take() and search for themselves when that returns null. A job goes from Waiting through Running
 * and Done to Taken, or straight to Taken when the passes get to it first. One lock guards the
 * slots, the counters, the spares and the history, while the flood itself runs outside it. reach()
 * moves the window of jobs the workers choose from forward through the list. finishDecision()
 * records how far a decision read, and guessed jobs take their rings from that record. Used
 * searches come back as spares whose memory later ones take over.
 */
#include "ai/think/search_prefetch.h"

#include <algorithm>
#include <system_error>

#include "world/model/game.h"
#include "world/search/optimize_proc.h"

namespace {

// A troop of a first list as one index over all countries; -1 outside them.
int troopSlot(int country, int troop) {
  if (country < 0 || country >= KRVCGame::kCountries || troop < 0 || troop >= KRVCGame::kTroopsPerList) return -1;
  return country * KRVCGame::kTroopsPerList + troop;
}

std::atomic<KRVCSearchPrefetch::SearchStartHook> g_searchStartHook{nullptr};

constexpr std::size_t kTroopSlots = static_cast<std::size_t>(KRVCGame::kCountries) * KRVCGame::kTroopsPerList;

}  // namespace

KRVCSearchHistory::KRVCSearchHistory() : m_needs(kTroopSlots, kUnknown), m_weapons(KRVCGame::kCountries) {}

bool KRVCSearchHistory::isSeen(int country, int troop) const {
  const int slot = troopSlot(country, troop);
  return slot >= 0 && m_needs[static_cast<std::size_t>(slot)] != kUnknown;
}

// The country's own tally for the weapon comes first, then the one over all countries, and null
// means neither has counted anything. The pointer leads into a vector that note() may resize, so
// it must not be held across a call of note().
const KRVCSearchHistory::WeaponNeeds* KRVCSearchHistory::weaponNeeds(int country, int weapon) const {
  if (country < 0 || country >= KRVCGame::kCountries || weapon < 0) return nullptr;
  const auto at = [weapon](const std::vector<WeaponNeeds>& byWeapon) -> const WeaponNeeds* {
    const auto k = static_cast<std::size_t>(weapon);
    return k < byWeapon.size() && !byWeapon[k].isEmpty() ? &byWeapon[k] : nullptr;
  };
  const WeaponNeeds* own = at(m_weapons[static_cast<std::size_t>(country)]);
  return own != nullptr ? own : at(m_everySide);
}

int KRVCSearchHistory::ringsNeeded(int country, int troop, int weapon) const {
  const int slot = troopSlot(country, troop);
  if (slot < 0) return kNotSearched;
  const std::uint16_t need = m_needs[static_cast<std::size_t>(slot)];
  if (need == kUnknown) {
    const WeaponNeeds* w = weaponNeeds(country, weapon);
    return w != nullptr ? w->guess() : kWholeMapRings;
  }
  if (need == kNone) return kNotSearched;
  // No further than the weapon's recent decisions read: one that read the whole map in the first
  // minutes, before any building's distances were kept, would have a whole flood run ahead each time.
  const int own = need >= kWhole ? kWholeMapRings : need;
  // With an own need of 12 rings and a recent guess of 5 the answer is 5. A guess that the weapon
  // does not search is passed over, since this troop is known to have searched.
  const WeaponNeeds* w = weaponNeeds(country, weapon);
  const int recent = w != nullptr ? w->guess() : kWholeMapRings;
  return recent == kNotSearched ? own : std::min(own, recent);
}

// Halving makes old decisions fade, so the guess follows recent ones. near is summed again from
// the halved buckets because each rounds down: two buckets of 3 become 1 and 1, so near is 2 and
// not 3. guess() relies on near being exactly that sum. The last bucket takes every larger need,
// and farRings keeps the largest of them until halving empties that bucket.
void KRVCSearchHistory::WeaponNeeds::count(std::uint16_t need) {
  if (none + near + whole >= kHalvedAt) {
    none /= 2;
    whole /= 2;
    near = 0;
    for (std::uint32_t& n : nearByRings) near += n /= 2;
    if (nearByRings[kRingCounts - 1] == 0) farRings = 0;
  }
  if (need == kNone) {
    ++none;
  } else if (need == kWhole) {
    ++whole;
  } else {
    ++near;
    const int bucket = std::min<int>(need, kRingCounts - 1);
    ++nearByRings[bucket];
    if (bucket == kRingCounts - 1) farRings = std::max(farRings, need);
  }
}

// Takes the median need of the decisions that searched, with whole-map reads counted as farther
// than any bucket. Three needs of 2 rings, one of 5 and two whole make 6 searched; at 2 rings the
// count within is 3, and 2 * 3 reaches 6, so the guess is 2. With five whole reads and three near
// ones no bucket reaches half, and the whole map is the answer.
int KRVCSearchHistory::WeaponNeeds::guess() const {
  if (none > near && none > whole) return kNotSearched;
  const std::uint32_t searched = near + whole;
  std::uint32_t within = 0;
  for (int rings = 0; rings < kRingCounts; ++rings) {
    within += nearByRings[rings];
    if (2 * within >= searched) return rings < kRingCounts - 1 ? rings : farRings;
  }
  return kWholeMapRings;
}

// Negative rings record a decision that read no search, and rings from kWhole up are stored as the
// whole map. The troop's entry is overwritten, while the weapon's tallies add up. A weapon outside
// 0 to 0xFFFF leaves the tallies alone, which also bounds how far the vectors grow.
void KRVCSearchHistory::note(int country, int troop, int weapon, int rings) {
  const int slot = troopSlot(country, troop);
  if (slot < 0) return;
  std::uint16_t need = kWhole;
  if (rings < 0) {
    need = kNone;
  } else if (rings < kWhole) {
    need = static_cast<std::uint16_t>(rings);
  }
  m_needs[static_cast<std::size_t>(slot)] = need;
  if (weapon < 0 || weapon > 0xFFFF) return;
  const auto k = static_cast<std::size_t>(weapon);
  std::vector<WeaponNeeds>& side = m_weapons[static_cast<std::size_t>(country)];
  if (k >= side.size()) side.resize(k + 1);
  if (k >= m_everySide.size()) m_everySide.resize(k + 1);
  side[k].count(need);
  m_everySide[k].count(need);
}

KRVCSearchPrefetch::KRVCSearchPrefetch(const KRVCGame& world, std::vector<Job> jobs, int workers,
                                       const std::atomic<bool>& abort, KRVCSearchHistory& history,
                                       KRVCSpareSearches& spares)
    : m_world(world),
      m_jobs(std::move(jobs)),
      m_jobIndex(kTroopSlots, -1),
      m_ahead(static_cast<std::size_t>(workers > 0 ? workers : 1) * kAheadPerWorker),
      m_nearLead(static_cast<std::size_t>(workers > 0 ? workers : 1) * kNearAheadPerWorker),
      m_heldLimit(static_cast<std::size_t>(workers > 0 ? workers : 1) * kHeldPerWorker),
      m_spareLimit(workers > 0 ? m_heldLimit + 1 : 0),
      m_abort(abort),
      m_history(history),
      m_spares(spares),
      m_slots(m_jobs.size()) {
  for (std::size_t k = 0; k < m_jobs.size(); ++k) {
    const int slot = troopSlot(m_jobs[k].country, m_jobs[k].troop);
    if (slot < 0) continue;
    int& index = m_jobIndex[static_cast<std::size_t>(slot)];
    // A troop listed twice is found by its first job.
    if (index < 0) index = static_cast<int>(k);
  }
  // The threads start last, since work() reads the jobs, slots and limits at once.
  for (int w = 0; w < workers; ++w) {
    try {
      m_workers.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      // No more threads to be had: the workers there are do the work, or the passes do it all.
      break;
    }
  }
}

KRVCSearchPrefetch::~KRVCSearchPrefetch() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // Set under the lock so that a worker between testing its condition and falling asleep cannot
    // miss the wake. A search under way still runs to its end before the join returns.
    m_stop = true;
  }
  m_workReady.notify_all();
  for (std::thread& worker : m_workers) worker.join();
}

int KRVCSearchPrefetch::jobOf(int country, int troop) const {
  const int slot = troopSlot(country, troop);
  return slot < 0 ? -1 : m_jobIndex[static_cast<std::size_t>(slot)];
}

// Called with the lock held. m_held counts searches running or finished but not yet collected,
// which bounds the memory they take. Guessed rings are worked out anew at each look, so a job
// passed over as not searched can be chosen later. Near searches are cheap and start only close to
// the passes: with m_reached 10, m_nearLead 4 and m_ahead 16, jobs 10 to 13 may run at any size,
// but 14 to 25 only as whole-map floods.
std::size_t KRVCSearchPrefetch::nextJob() {
  if (m_held >= m_heldLimit) return kNoJob;
  const std::size_t end = std::min(m_jobs.size(), m_reached + m_ahead);
  for (std::size_t k = m_reached; k < end; ++k) {
    if (m_slots[k].state != SlotState::Waiting) continue;
    Job& job = m_jobs[k];
    if (job.guessed) job.rings = m_history.ringsNeeded(job.country, job.troop, job.weapon);
    if (job.rings == KRVCSearchHistory::kNotSearched) continue;
    if (k < m_reached + m_nearLead || job.rings >= kWholeMapRings) return k;
  }
  return kNoJob;
}

bool KRVCSearchPrefetch::releaseHeld() {
  --m_held;
  return m_idle > 0;
}

void KRVCSearchPrefetch::reach(int country, int troop) {
  const int job = jobOf(country, troop);
  if (job < 0) return;
  // Declared outside the locked block, so the searches in it are freed after the lock is released.
  std::vector<std::unique_ptr<KRVCOptimizeProc>> dropped;
  bool wake = false;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    const std::size_t k = static_cast<std::size_t>(job);
    // The window moves only forward: reaching an earlier job again changes nothing.
    if (k <= m_reached) return;
    for (std::size_t j = m_reached; j < k; ++j) {
      Slot& slot = m_slots[j];
      if (slot.state == SlotState::Done) {
        if (slot.search != nullptr && m_spares.size() < spareLimit()) {
          m_spares.push_back(std::move(slot.search));
        } else if (slot.search != nullptr) {
          dropped.push_back(std::move(slot.search));
        }
        --m_held;
      }
      // A search still running is dropped by its worker once it sees it is no longer wanted.
      if (slot.state == SlotState::Waiting || slot.state == SlotState::Done) slot.state = SlotState::Taken;
    }
    m_reached = k;
    // The window has moved and searches may have been let go: one waiting worker looks for a job
    // and wakes the next if there is more.
    wake = m_idle > 0 && nextJob() != kNoJob;
  }
  if (wake) m_workReady.notify_one();
}

std::unique_ptr<KRVCOptimizeProc> KRVCSearchPrefetch::take(int country, int troop) {
  const int job = jobOf(country, troop);
  if (job < 0) return nullptr;
  std::unique_lock<std::mutex> lock(m_lock);
  Slot& slot = m_slots[static_cast<std::size_t>(job)];
  // Tells the worker which job's end to signal. There is room for one job, so only one pass may
  // wait here at a time.
  m_awaited = static_cast<std::size_t>(job);
  const auto over = [&] { return slot.state != SlotState::Running; };
  // For a job that is not running the deadline has no effect, as the condition is tested before
  // any sleep.
  const std::chrono::steady_clock::time_point heldUp = heldUpAt(static_cast<std::size_t>(job));
  const bool ended = heldUp == std::chrono::steady_clock::time_point::max() ? (m_searchDone.wait(lock, over), true)
                                                                            : m_searchDone.wait_until(lock, heldUp, over);
  m_awaited = kNoJob;
  if (!ended) {
    // Held up: its worker drops it once done.
    slot.state = SlotState::Taken;
    return nullptr;
  }
  const SlotState was = slot.state;
  slot.state = SlotState::Taken;
  // A job no worker had started is now closed to them, so the caller's own search is not done
  // twice. A Done job can also yield null, when its search threw.
  if (was != SlotState::Done) return nullptr;
  std::unique_ptr<KRVCOptimizeProc> search = std::move(slot.search);
  const bool wake = releaseHeld();
  // The worker woken takes the lock at once instead of waking into it while the pass still holds it.
  lock.unlock();
  if (wake) m_workReady.notify_one();
  return search;
}

std::chrono::steady_clock::time_point KRVCSearchPrefetch::heldUpAt(std::size_t job) {
  const RunTimes& times = runTimesOf(job);
  // Too few runs give no mean to judge by, so the pass waits for as long as the search takes.
  if (times.count < kTimedSearches) return std::chrono::steady_clock::time_point::max();
  return m_slots[job].started + kHeldUpFactor * (times.total / times.count);
}

void KRVCSearchPrefetch::noteRunTime(std::size_t job, std::chrono::steady_clock::duration time) {
  RunTimes& times = runTimesOf(job);
  // A held-up search would stretch the mean it is judged by: it counts as no more than twice the mean.
  if (times.count >= kTimedSearches) time = std::min(time, 2 * (times.total / times.count));
  times.total += time;
  ++times.count;
}

bool KRVCSearchPrefetch::isDone(int country, int troop) { return hasState(country, troop, SlotState::Done); }

bool KRVCSearchPrefetch::isRunning(int country, int troop) { return hasState(country, troop, SlotState::Running); }

// The answer holds for the moment of the call: a running search may be done by the time the caller
// acts on it.
bool KRVCSearchPrefetch::hasState(int country, int troop, SlotState state) {
  const int job = jobOf(country, troop);
  if (job < 0) return false;
  std::lock_guard<std::mutex> guard(m_lock);
  return m_slots[static_cast<std::size_t>(job)].state == state;
}

void KRVCSearchPrefetch::finishDecision(int country, int troop, int weapon, int rings) {
  // The history has no lock of its own, and workers read it in nextJob() under this one.
  std::lock_guard<std::mutex> guard(m_lock);
  m_history.note(country, troop, weapon, rings);
}

void KRVCSearchPrefetch::recycle(std::unique_ptr<KRVCOptimizeProc> search) {
  if (search == nullptr) return;
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_spares.size() < spareLimit()) m_spares.push_back(std::move(search));
}

std::unique_ptr<KRVCOptimizeProc> KRVCSearchPrefetch::spare() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_spares.empty()) return nullptr;
  std::unique_ptr<KRVCOptimizeProc> search = std::move(m_spares.back());
  m_spares.pop_back();
  return search;
}

void KRVCSearchPrefetch::setSearchStartHookForTesting(SearchStartHook hook) { g_searchStartHook.store(hook); }

void KRVCSearchPrefetch::work() {
  std::unique_lock<std::mutex> lock(m_lock);
  for (;;) {
    std::size_t k = kNoJob;
    ++m_idle;
    // The condition also picks the job, leaving it in k. The lock is then held until the slot is
    // marked Running, so no two workers claim the same one.
    m_workReady.wait(lock, [&] { return m_stop || m_abort.load() || (k = nextJob()) != kNoJob; });
    --m_idle;
    if (m_stop || m_abort.load()) return;
    m_slots[k].state = SlotState::Running;
    m_slots[k].started = std::chrono::steady_clock::now();
    ++m_held;
    // Wakes are passed on from worker to worker, each to a job of its own.
    const bool wakeNext = m_idle > 0 && nextJob() != kNoJob;
    std::unique_ptr<KRVCOptimizeProc> search;
    if (!m_spares.empty()) {
      search = std::move(m_spares.back());
      m_spares.pop_back();
    }
    lock.unlock();
    if (wakeNext) m_workReady.notify_one();
    // Runs on the worker's thread without the lock. Reading m_jobs[k] here is sound because
    // nextJob() rewrites the rings of Waiting jobs only.
    if (const SearchStartHook hook = g_searchStartHook.load()) hook(m_jobs[k].country, m_jobs[k].troop);
    try {
      search = runTroopSearchWithin(m_world, m_jobs[k].country, m_jobs[k].troop, m_jobs[k].rings, std::move(search));
    } catch (...) {
      // Out of memory here is no reason to end the game: the pass runs the search itself.
      search.reset();
    }
    const auto finished = std::chrono::steady_clock::now();
    lock.lock();
    Slot& slot = m_slots[k];
    noteRunTime(k, finished - slot.started);
    bool wakeWorker = false;
    // Passed over by the passes, or left to them as held up.
    if (k < m_reached || slot.state == SlotState::Taken) {
      slot.state = SlotState::Taken;
      if (search != nullptr && m_spares.size() < spareLimit()) m_spares.push_back(std::move(search));
      wakeWorker = releaseHeld();
    } else {
      // The search keeps its place in m_held until take() or reach() lets it go.
      slot.search = std::move(search);
      slot.state = SlotState::Done;
    }
    const bool wakePass = m_awaited == k;
    // search is still set here only when it was unwanted and the spares were full.
    if (wakePass || wakeWorker || search != nullptr) {
      // Those woken find the lock free; a search not kept is freed outside it.
      lock.unlock();
      if (wakePass) m_searchDone.notify_one();
      if (wakeWorker) m_workReady.notify_one();
      search.reset();
      lock.lock();
    }
  }
}
