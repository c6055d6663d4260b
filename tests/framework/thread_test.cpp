#include "framework/base/thread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/core/kernel.h"

namespace {

// Runs until asked to stop, or returns at once.
class Worker : public qkCThread {
 public:
  explicit Worker(bool loop) : m_loop(loop) {}
  ~Worker() override { wait(INFINITE); }
  void run() override {
    ++runs;
    while (m_loop && !isStopRequested()) Sleep(1);
  }
  std::atomic<int> runs{0};

 private:
  bool m_loop;
};

TEST(Thread, WaitOnANeverStartedThreadReturnsAtOnceWithoutStopRequest) {
  Worker worker(true);
  EXPECT_TRUE(worker.wait(INFINITE));
  EXPECT_FALSE(worker.isStopRequested());
}

TEST(Thread, WaitStopsARunningThread) {
  Worker worker(true);
  ASSERT_TRUE(worker.start());
  EXPECT_TRUE(worker.wait(5000));
  EXPECT_TRUE(worker.isFinished());
  EXPECT_EQ(worker.runs, 1);
}

TEST(Thread, ZeroWaitDoesNotBlockAndFinishedThreadsAnswerEveryWait) {
  Worker worker(false);
  ASSERT_TRUE(worker.start());
  while (!worker.isFinished()) Sleep(1);
  EXPECT_TRUE(worker.wait(0));
  // A second wait on a finished thread must not hang, also with no time limit.
  EXPECT_TRUE(worker.wait(INFINITE));
}

TEST(Thread, ZeroWaitOnARunningThreadTimesOut) {
  class Blocked : public qkCThread {
   public:
    qkCEvent go{0, true};
    void run() override { go.wait(INFINITE); }
  } blocked;
  ASSERT_TRUE(blocked.start());
  EXPECT_FALSE(blocked.wait(0));
  EXPECT_TRUE(blocked.isStopRequested());
  blocked.go.set();
  EXPECT_TRUE(blocked.wait(5000));
}

TEST(Thread, FailedCreationCountsAsFinished) {
  Worker worker(true);
  platform::failNextThreadCreation();
  EXPECT_FALSE(worker.start());
  EXPECT_TRUE(worker.wait(INFINITE));
  EXPECT_EQ(worker.runs, 0);
}

TEST(Thread, DestroyingARunningThreadLetsItEndFirst) {
  // The body does not touch the object, as a body may not once its owner is being destroyed; the
  // thread's own bookkeeping after the body must not touch freed memory either (ASan watches).
  static qkCEvent entered(0, true);
  entered.reset();  // set by an earlier run of the test in this process
  class Sleeper : public qkCThread {
   public:
    void run() override {
      entered.set();
      Sleep(30);
    }
  };
  DWORD start = GetTickCount();
  {
    Sleeper thread;
    ASSERT_TRUE(thread.start());
    ASSERT_TRUE(entered.wait(5000));
  }
  EXPECT_GE(GetTickCount() - start, 25u);
}

TEST(Thread, TheObjectOfABodyThatRunsLongIsNotFreedUnderIt) {
  // The body ignores the stop request for longer than any grace a destructor might give, then reads
  // its object's stop request through the base, the part that lives until the base destructor
  // returns (ASan watches).
  static qkCEvent entered(0, true);
  static std::atomic<bool> sawStop{false};
  entered.reset();  // set by an earlier run of the test in this process
  sawStop = false;
  class Slow : public qkCThread {
   public:
    void run() override {
      qkCThread* self = this;
      entered.set();
      Sleep(5500);
      sawStop = self->isStopRequested();
    }
  };
  auto* thread = new Slow;
  ASSERT_TRUE(thread->start());
  ASSERT_TRUE(entered.wait(5000));
  delete thread;
  EXPECT_TRUE(sawStop);
}

TEST(Thread, ABodyThatDeletesItsOwnObjectEnds) {
  // The body may run before start() has returned: many rounds give a freed object written by
  // start() (or a body waiting for itself) a fair chance to show under the sanitizers.
  static qkCEvent gone(0, false);
  class SelfDeleting : public qkCThread {
   public:
    void run() override {
      delete this;
      gone.set();
    }
  };
  for (int round = 0; round < 200; ++round) {
    auto* thread = new SelfDeleting;
    ASSERT_TRUE(thread->start());
    ASSERT_TRUE(gone.wait(5000)) << "round " << round;
  }
}

TEST(Thread, EventCarriesItsCode) {
  qkCEvent event(0, false);
  event.signal(2);
  EXPECT_TRUE(event.wait(0));
  EXPECT_EQ(event.m_nCode, 2);
  EXPECT_FALSE(event.wait(0));
}

}  // namespace
