#include "engine/clock/command_mailbox.h"

void KRVCCommandMailbox::post(int code) {
  std::lock_guard<std::mutex> guard(m_mutex);
  if (code > m_pending) m_pending = code;
  m_changed.notify_all();
}

int KRVCCommandMailbox::take() {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait(lock, [this] { return m_pending >= 0; });
  const int code = m_pending;
  m_pending = -1;
  return code;
}

int KRVCCommandMailbox::takeRunCommand() {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait(lock, [this] { return m_pending >= 0; });
  const int code = m_pending;
  m_pending = -1;
  m_busy = code == Run;
  return code;
}

void KRVCCommandMailbox::endRun() {
  std::lock_guard<std::mutex> guard(m_mutex);
  if (m_pending != Quit) m_pending = -1;
  m_busy = false;
  m_changed.notify_all();
}

void KRVCCommandMailbox::discardPending() {
  std::lock_guard<std::mutex> guard(m_mutex);
  if (m_pending != Quit) m_pending = -1;
  m_changed.notify_all();
}

void KRVCCommandMailbox::waitIdle() {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait(lock, [this] { return !m_busy; });
}

bool KRVCCommandMailbox::isBusy() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_busy;
}

bool KRVCCommandMailbox::hasPending() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_pending >= 0;
}
