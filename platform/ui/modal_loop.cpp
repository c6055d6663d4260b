/*
 * Pumps messages in a nested loop while an owner window is disabled, and keeps a shared list of
 * which thread holds which owner. The constructor disables and records the owner, run() dispatches
 * until a procedure calls end() or WM_QUIT arrives, and the destructor enables the owner and
 * passes the quit on. Construct and destroy a loop on one thread, because its list entry is
 * matched by the current thread.
 */
#include "platform/ui/modal_loop.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/core/kernel.h"
#include "platform/ui/window_manager.h"

namespace platform::ui {

namespace {

// The owners the running loops hold disabled, with each loop's thread.
std::mutex g_holdsLock;
std::vector<std::pair<HWND, DWORD>> g_holds;

}  // namespace

DWORD threadOfModalLoopHolding(HWND owner) {
  std::lock_guard guard(g_holdsLock);
  auto hold = std::find_if(g_holds.begin(), g_holds.end(), [owner](const auto& h) { return h.first == owner; });
  return hold == g_holds.end() ? 0 : hold->second;
}

ModalLoop::ModalLoop(HWND owner) : m_owner(owner) {
  // An owner that is already disabled is left unrecorded, so of two nested loops on one owner only
  // the outer one enables it.
  if (owner && IsWindow(owner) && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    m_disabledOwner = true;
    std::lock_guard guard(g_holdsLock);
    g_holds.emplace_back(owner, GetCurrentThreadId());
  }
}

ModalLoop::~ModalLoop() {
  restoreOwner();
  if (m_quit) PostQuitMessage(static_cast<int>(m_quitCode));
}

INT_PTR ModalLoop::run(const std::function<bool(MSG&)>& preTranslate) {
  MSG msg;
  while (!m_ended) {
    BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      m_quit = true;
      m_quitCode = msg.wParam;
      m_ended = true;
      break;
    }
    if (got < 0) continue;
    if (preTranslate && preTranslate(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return m_result;
}

void ModalLoop::end(INT_PTR result) {
  m_result = result;
  m_ended = true;
  // Wakes the loop when the end comes from a message sent by another thread.
  PostMessageA(nullptr, WM_NULL, 0, 0);
}

void ModalLoop::restoreOwner() {
  if (m_disabledOwner) {
    std::lock_guard guard(g_holdsLock);
    std::erase(g_holds, std::pair{m_owner, GetCurrentThreadId()});
  }
  // The lock is released by now: EnableWindow sends messages, and a handler may ask for the
  // holding thread.
  if (m_disabledOwner && IsWindow(m_owner)) EnableWindow(m_owner, TRUE);
  m_disabledOwner = false;
}

}  // namespace platform::ui
