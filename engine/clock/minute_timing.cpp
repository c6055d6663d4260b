/*
 * Publishes the recorder pointer with release and acquire, so a reader sees it fully constructed.
 */
#include "engine/clock/minute_timing.h"

namespace {
std::atomic<KRVCMinuteRecorder*> g_recorder{nullptr};
}

void installMinuteRecorder(KRVCMinuteRecorder* recorder) { g_recorder.store(recorder, std::memory_order_release); }

KRVCMinuteRecorder* minuteRecorder() { return g_recorder.load(std::memory_order_acquire); }
