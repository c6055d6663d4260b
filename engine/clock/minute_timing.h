// An opt-in record of where each game minute's time goes, for the measuring tools. Nothing is timed
// unless a recorder is installed; then the clock, the think thread and the map window report each
// phase of the minute with the minute it belongs to.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

enum class KRVCMinutePhase {
  Orders,          // the queued orders applied
  TroopStep,       // every troop's step (the executor)
  SideMaps,        // visibility, interception and jamming maps, supply lines
  RedrawWait,      // from asking the map for its redraw to its release
  ProductionWake,  // the computer players woken
  ThinkWait,       // from the acknowledgement to the computer players' release
  TickWait,        // from then on until the tick starts the next minute
  ThinkPasses,     // the think thread's passes (beside the clock)
  MapDraw,         // the map window composing and presenting its picture (user-interface thread)
  MapDrawCount,    // how many times it did (counted, not timed)
  Count
};

class KRVCMinuteRecorder {
 public:
  virtual ~KRVCMinuteRecorder() = default;
  // Called on the thread that did the work; milliseconds, or 1 per event for counted phases.
  virtual void record(int minute, KRVCMinutePhase phase, double value) = 0;
};

// The recorder stays installed until replaced; the caller keeps it alive meanwhile.
void installMinuteRecorder(KRVCMinuteRecorder* recorder);
KRVCMinuteRecorder* minuteRecorder();

// Times a scope into one phase when a recorder is installed; costs one load otherwise.
class KRVCMinuteTimer {
 public:
  KRVCMinuteTimer(int minute, KRVCMinutePhase phase) : m_recorder(minuteRecorder()), m_minute(minute), m_phase(phase) {
    if (m_recorder) m_start = std::chrono::steady_clock::now();
  }
  ~KRVCMinuteTimer() { stop(); }
  // Ends the timing early (later calls do nothing).
  void stop() {
    if (!m_recorder) return;
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - m_start;
    m_recorder->record(m_minute, m_phase, spent.count());
    m_recorder = nullptr;
  }
  KRVCMinuteTimer(const KRVCMinuteTimer&) = delete;
  KRVCMinuteTimer& operator=(const KRVCMinuteTimer&) = delete;

 private:
  KRVCMinuteRecorder* m_recorder;
  int m_minute;
  KRVCMinutePhase m_phase;
  std::chrono::steady_clock::time_point m_start;
};
