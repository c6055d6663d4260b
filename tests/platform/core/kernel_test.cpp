/*
 * Checks the Win32-style events, mutexes, threads, ticks and random numbers of the platform layer
 * through their return codes. Most waits use a timeout of zero, so they test an object's state
 * without blocking. The mutex test needs a second thread, whose exit code carries its finding back
 * to the test body.
 */
#include "platform/core/kernel.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/core/crt_random.h"

namespace {

TEST(Kernel, AutoResetEventWakesOneWaitManualResetStaysSet) {
  HANDLE autoEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE manualEvent = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT);
  SetEvent(autoEvent);
  EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(autoEvent, 10), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(manualEvent, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manualEvent, 0), WAIT_OBJECT_0);
  ResetEvent(manualEvent);
  HANDLE both[] = {autoEvent, manualEvent};
  SetEvent(manualEvent);
  // The earlier wait consumed the auto-reset event's signal, so only index 1 is set. Waiting for
  // both therefore times out.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(CloseHandle(autoEvent));
  EXPECT_TRUE(CloseHandle(manualEvent));
}

TEST(Kernel, ClosedHandlesAreRefusedAndNeverReused) {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  CloseHandle(event);
  EXPECT_FALSE(SetEvent(event));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
  // Created straight after the close, when a recycled handle value would be most likely to show
  // up.
  HANDLE next = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  EXPECT_NE(next, event);
  CloseHandle(next);
}

// Runs on the second thread and returns 7 if another thread holds the mutex, or 1 for any other
// wait result.
DWORD holdMutex(void* p) {
  HANDLE mutex = static_cast<HANDLE>(p);
  return WaitForSingleObject(mutex, 0) == WAIT_TIMEOUT ? 7 : 1;
}

TEST(Kernel, NamedMutexIsSharedAndOwnedPerThread) {
  HANDLE first = CreateMutexA(nullptr, TRUE, "LMT_MUT_TEST");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  HANDLE second = CreateMutexA(nullptr, FALSE, "LMT_MUT_TEST");
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);  // recursive for the owner
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, holdMutex, second, 0, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, GetCurrentThreadId());
  EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, 7u);
  // Ownership was taken twice, at creation and by the recursive wait. It is counted per thread,
  // not per handle, so two releases succeed through either handle and the third fails.
  EXPECT_TRUE(ReleaseMutex(first));
  EXPECT_TRUE(ReleaseMutex(second));
  EXPECT_FALSE(ReleaseMutex(first));
  for (HANDLE h : {first, second, thread}) CloseHandle(h);
}

TEST(Kernel, ThreadCreationFailureCanBeInjected) {
  platform::failNextThreadCreation();
  EXPECT_EQ(CreateThread(nullptr, 0, holdMutex, nullptr, 0, nullptr), nullptr);
}

TEST(Kernel, CrtGeneratorFollowsTheClassicSequencePerThread) {
  platform::crtSrand(1);
  EXPECT_EQ(platform::crtRand(), 41);
  EXPECT_EQ(platform::crtRand(), 18467);
  EXPECT_EQ(platform::crtRand(), 6334);
}

TEST(Kernel, TickCountAdvances) {
  DWORD start = GetTickCount();
  Sleep(20);
  // Unsigned subtraction stays correct when the counter wraps. The limit is below the 20 ms slept
  // to allow for a coarse tick.
  EXPECT_GE(GetTickCount() - start, 15u);
}

}  // namespace
