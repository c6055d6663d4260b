// Worker threads and events with a command value.
#pragma once

#include <atomic>
#include <memory>

#include "platform/core/win_types.h"

// An event that carries a command value: the signalling side sets the code, then the event.
class qkCEvent {
 public:
  qkCEvent(int code, bool manualReset);
  ~qkCEvent();
  qkCEvent(const qkCEvent&) = delete;
  qkCEvent& operator=(const qkCEvent&) = delete;

  void signal(int code) {
    m_nCode = code;
    set();
  }
  void set();
  void reset();
  // True when signalled within the time.
  bool wait(DWORD milliseconds);
  HANDLE getHandle() const { return m_hEvent; }

  std::atomic<int> m_nCode;
  HANDLE m_hEvent;
};

// Base of every worker thread: the subclass's run is the body and polls isStopRequested(). A
// subclass stops its thread (wait) in its own destructor, before its members are gone.
class qkCThread {
 public:
  qkCThread();
  // Asks a running thread to stop and waits for its body to end (unless the body itself deletes
  // the object); the state the thread writes after its body outlives this object.
  virtual ~qkCThread();
  qkCThread(const qkCThread&) = delete;
  qkCThread& operator=(const qkCThread&) = delete;

  virtual void run() = 0;

  // False when the thread could not be created; the object then counts as finished.
  bool start();
  // Sets the stop request and waits for the end; true at once when never started or already
  // finished; false only on time-out.
  bool wait(DWORD milliseconds);

  bool isStopRequested() const;
  bool isStarted() const { return m_bStarted; }
  bool isFinished() const;
  DWORD getThreadId() const { return m_dwThreadId; }

 private:
  struct SharedState;
  static DWORD threadProc(void* parameter);

  std::shared_ptr<SharedState> m_state;
  DWORD m_dwThreadId = 0;
  HANDLE m_hThread = nullptr;
  bool m_bStarted = false;
};
