#include "engine/clock/command_mailbox.h"

#include <chrono>

void KRVCCommandMailbox::post(int code) {
  std::lock_guard<std::mutex> guard(m_mutex);
  if (code == Run) {
    ++m_runs;
  } else if (code > m_stop) {
    m_stop = code;
  }
  m_changed.notify_all();
}

int KRVCCommandMailbox::take() {
  std::unique_lock<std::mutex> lock(m_mutex);
  return takeLocked(lock);
}

int KRVCCommandMailbox::takeRunCommand() {
  std::unique_lock<std::mutex> lock(m_mutex);
  // Taken and marked busy at once: a stop that finds the thread idle must not miss a run taken
  // just before it.
  const int code = takeLocked(lock);
  m_busy = code == Run;
  return code;
}

int KRVCCommandMailbox::takeOrWake() {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait(lock, [this] { return m_stop >= 0 || m_runs > 0 || m_woken; });
  if (m_woken) {
    m_woken = false;
    return Woken;
  }
  return takeLocked(lock);
}

void KRVCCommandMailbox::wake() {
  std::lock_guard<std::mutex> guard(m_mutex);
  m_woken = true;
  m_changed.notify_all();
}

int KRVCCommandMailbox::takeLocked(std::unique_lock<std::mutex>& lock) {
  m_changed.wait(lock, [this] { return m_stop >= 0 || m_runs > 0; });
  int code = Run;
  if (m_stop >= 0) {
    code = m_stop;
    m_stop = -1;
  } else {
    --m_runs;
  }
  m_changed.notify_all();
  return code;
}

void KRVCCommandMailbox::endRun() {
  std::lock_guard<std::mutex> guard(m_mutex);
  m_runs = 0;
  if (m_stop != Quit) m_stop = -1;
  m_busy = false;
  m_changed.notify_all();
}

void KRVCCommandMailbox::finishPass() {
  std::lock_guard<std::mutex> guard(m_mutex);
  m_busy = false;
  m_changed.notify_all();
}

void KRVCCommandMailbox::discardPending() {
  std::lock_guard<std::mutex> guard(m_mutex);
  m_runs = 0;
  if (m_stop != Quit) m_stop = -1;
  m_changed.notify_all();
}

void KRVCCommandMailbox::waitIdle() {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait(lock, [this] { return !m_busy; });
}

bool KRVCCommandMailbox::waitIdleFor(int milliseconds) {
  std::unique_lock<std::mutex> lock(m_mutex);
  return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return !m_busy; });
}

void KRVCCommandMailbox::waitDrained() {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait(lock, [this] { return !m_busy && m_runs == 0 && m_stop < 0; });
}

bool KRVCCommandMailbox::isBusy() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_busy;
}

bool KRVCCommandMailbox::hasPending() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_runs > 0 || m_stop >= 0;
}

bool KRVCCommandMailbox::hasStop() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_stop >= 0;
}
