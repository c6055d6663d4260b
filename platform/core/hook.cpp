/*
 * Keeps one process-wide list of mouse hooks and works out from it the chain for the calling
 * thread. callMouseHooks starts only the first procedure; the later ones run only if each
 * procedure passes the call on through CallNextHookEx.
 */
#include "platform/core/hook.h"

#include <algorithm>
#include <vector>

#include "platform/core/kernel.h"
#include "platform/core/message_queue.h"
#include "platform/core/window_state.h"

using namespace platform::detail;

namespace {

struct Hook {
  HHOOK handle;
  HOOKPROC procedure;
  DWORD threadId;  // 0: every thread
};

// Guarded by the desktop lock; the newest hook is called first.
std::vector<Hook>& hooks() {
  static auto* list = new std::vector<Hook>;
  return *list;
}
std::uintptr_t g_nextHook = 0;

// The hooks that apply to the calling thread, in calling order (lock held).
std::vector<Hook> chainForCurrentThread() {
  DWORD self = GetCurrentThreadId();
  std::vector<Hook> chain;
  // Hooks for this thread come before those for every thread, newest first within each group.
  // Installing A for all, B for this thread and C for all gives B, C, A.
  for (auto it = hooks().rbegin(); it != hooks().rend(); ++it)
    if (it->threadId == self) chain.push_back(*it);
  for (auto it = hooks().rbegin(); it != hooks().rend(); ++it)
    if (it->threadId == 0) chain.push_back(*it);
  return chain;
}

}  // namespace

HHOOK SetWindowsHookExA(int type, HOOKPROC procedure, HINSTANCE, DWORD threadId) {
  if (type != WH_MOUSE || !procedure) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard guard(state().lock);
  // Counting up before use makes the first handle 1, so it differs from the null that reports
  // failure.
  auto handle = reinterpret_cast<HHOOK>(++g_nextHook);
  hooks().push_back(Hook{handle, procedure, threadId});
  return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  std::lock_guard guard(state().lock);
  return std::erase_if(hooks(), [&](const Hook& h) { return h.handle == hook; }) ? TRUE : FALSE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  HOOKPROC next = nullptr;
  {
    // The chain is built afresh at each call, so a hook that has been removed in the meantime is
    // not found and the result is 0. The lock is dropped before the procedure runs.
    std::lock_guard guard(state().lock);
    auto chain = chainForCurrentThread();
    auto it = std::find_if(chain.begin(), chain.end(), [&](const Hook& h) { return h.handle == hook; });
    if (it != chain.end() && ++it != chain.end()) next = it->procedure;
  }
  return next ? next(code, wParam, lParam) : 0;
}

namespace platform::detail {

bool callMouseHooks(const MSG& msg, LRESULT hitTest) {
  HOOKPROC first = nullptr;
  {
    std::lock_guard guard(state().lock);
    auto chain = chainForCurrentThread();
    if (chain.empty()) return false;
    first = chain.front().procedure;
  }
  // This lives on the stack, so a procedure may use the pointer only during the call.
  MOUSEHOOKSTRUCT info{msg.pt, msg.hwnd, static_cast<UINT>(hitTest), 0};
  return first(HC_ACTION, msg.message, reinterpret_cast<LPARAM>(&info)) != 0;
}

}  // namespace platform::detail
