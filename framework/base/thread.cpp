#include "framework/base/thread.h"

#include "framework/app/application.h"
#include "platform/core/kernel.h"

qkCEvent::qkCEvent(int code, bool manualReset)
    : m_nCode(code), m_hEvent(CreateEventA(nullptr, manualReset ? TRUE : FALSE, FALSE, nullptr)) {}

qkCEvent::~qkCEvent() {
  if (m_hEvent) CloseHandle(m_hEvent);
}

void qkCEvent::set() { SetEvent(m_hEvent); }
void qkCEvent::reset() { ResetEvent(m_hEvent); }
bool qkCEvent::wait(DWORD milliseconds) { return WaitForSingleObject(m_hEvent, milliseconds) == WAIT_OBJECT_0; }

// What the running thread touches after its body returns; shared so it outlives the object.
struct qkCThread::SharedState {
  std::atomic<bool> stopRequest{false};
  std::atomic<bool> finished{false};
  qkCEvent completion{0, false};
  // Set once start() has stored the thread's handle and id: a body that deletes its own object
  // must not run before those writes into the object are done.
  qkCEvent launched{0, true};
  qkCThread* owner = nullptr;
};

bool qkCThread::isStopRequested() const { return m_state->stopRequest.load(); }
bool qkCThread::isFinished() const { return m_state->finished.load(); }

qkCThread::qkCThread() : m_state(std::make_shared<SharedState>()) { m_state->owner = this; }

qkCThread::~qkCThread() {
  m_state->stopRequest = true;
  // The body runs on this object: it is never freed while the body may still run. A body that
  // deletes its own object has reached its end and is not waited for.
  if (m_bStarted && !m_state->finished && GetCurrentThreadId() != m_dwThreadId) m_state->completion.wait(INFINITE);
  if (m_hThread) CloseHandle(m_hThread);
}

DWORD qkCThread::threadProc(void* parameter) {
  auto* start = static_cast<std::shared_ptr<SharedState>*>(parameter);
  std::shared_ptr<SharedState> state = *start;
  delete start;
  state->launched.wait(INFINITE);
  seedRandom();
  state->owner->run();
  state->finished = true;
  state->completion.set();
  return 0;
}

bool qkCThread::start() {
  m_bStarted = true;
  m_state->stopRequest = false;
  m_state->finished = false;
  m_state->launched.reset();
  auto* parameter = new std::shared_ptr<SharedState>(m_state);
  m_hThread = CreateThread(nullptr, 0, &qkCThread::threadProc, parameter, 0, &m_dwThreadId);
  if (!m_hThread) {
    // Nothing will ever run: count as finished so that wait and the destructor do not hang.
    delete parameter;
    m_state->finished = true;
    m_state->completion.set();
    return false;
  }
  // From here on the body may delete this object: nothing of it is touched after the release.
  m_state->launched.set();
  return true;
}

bool qkCThread::wait(DWORD milliseconds) {
  if (!m_bStarted) return true;
  m_state->stopRequest = true;
  if (m_state->finished) {
    m_state->completion.wait(0);  // consume a pending signal
    return true;
  }
  return m_state->completion.wait(milliseconds) || m_state->finished;
}
