/*
 * One event pointer is kept behind a mutex, and whichever of signal and withdraw clears it first
 * under the lock decides whether the event is set; a signal with nothing handed does nothing.
 */
#include "shell/main/handed_wait.h"

#include "framework/base/thread.h"

void KRVCHandedWait::hand(qkCEvent* event) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_event = event;
}

void KRVCHandedWait::signal() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_event != nullptr) m_event->set();
  m_event = nullptr;
}

void KRVCHandedWait::withdraw(qkCEvent* event) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_event == event) m_event = nullptr;
}

bool KRVCHandedWait::isHanded() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_event != nullptr;
}

KRVCHandedWait& endReportWait() {
  static KRVCHandedWait wait;
  return wait;
}

KRVCHandedWait& incomeWait() {
  static KRVCHandedWait wait;
  return wait;
}
