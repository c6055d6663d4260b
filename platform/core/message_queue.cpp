/*
 * Carries posted messages, sent messages, input and timers to the window procedures of the owning
 * thread. Producers append to a thread's ThreadQueue under the one desktop lock and notify its
 * wake condition; takeMessage, behind GetMessageA, PeekMessageA and WaitMessage, scans the sources
 * in a fixed order and sleeps on that condition. WM_QUIT, WM_PAINT and WM_TIMER are built on
 * demand from a flag, update rectangles and due times. The desktop lock is released around window
 * and timer procedures, the input cooker and mouse hooks, so window pointers and queue positions
 * must be looked up again afterwards.
 */
#include "platform/core/message_queue.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "platform/core/kernel.h"
#include "platform/core/rect.h"
#include "platform/core/window_state.h"

using namespace platform::detail;

namespace {

// Atomic because the setters replace these without taking the desktop lock, while other threads
// may be in the message loop.
std::atomic<InputCooker> g_cooker{nullptr};
std::atomic<platform::MessageWaitObserver> g_waitObserver{nullptr};
std::atomic<platform::DisplayChangeStep> g_displayChangeStep{nullptr};

// A filter of -1 takes only messages posted to the thread itself.
const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));

// Only the pair 0, 0 means unfiltered; a first above last matches nothing.
bool inRange(UINT message, UINT first, UINT last) {
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

// A null filter takes everything, thread messages included; a real window as filter never matches
// a thread message, whose window is null.
bool windowMatchesLocked(HWND filter, HWND window) {
  if (filter == kThreadMessagesOnly) return window == nullptr;
  return !filter || filter == window || (window && isDescendantLocked(filter, window));
}

DWORD messageTime() { return static_cast<DWORD>(nowMs()); }

bool postLocked(ThreadQueue& queue, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!queue.alive) return false;
  // A full queue refuses the newcomer and keeps what it has. The time and cursor position stored
  // below are those of posting, not of retrieval.
  if (queue.posted.size() >= kPostedMessageLimit) {
    SetLastError(ERROR_NOT_ENOUGH_QUOTA);
    return false;
  }
  queue.posted.push_back(MSG{window, message, wParam, lParam, messageTime(), state().cursorPos});
  queue.wake.notify_all();
  return true;
}

// Only reports a window and leaves its update rectangle alone, so WM_PAINT is offered again on
// later calls until something else empties that rectangle. A top-level window comes before its
// descendants.
HWND findPaintWindowLocked(const ThreadQueue& queue, HWND filter) {
  std::vector<HWND> order;
  for (HWND top : state().topLevels) {
    order.push_back(top);
    collectDescendantsLocked(top, order);
  }
  for (HWND handle : order) {
    Window& w = requireWindow(handle);
    if (w.threadId == queue.threadId && !IsRectEmpty(&w.update) && isVisibleLocked(w) &&
        windowMatchesLocked(filter, handle))
      return handle;
  }
  return nullptr;
}

void remember(ThreadQueue& queue, const MSG& msg) {
  queue.lastMessageTime = static_cast<LONG>(msg.time);
  queue.lastMessagePoint = msg.pt;
}

// Restart means the lock was released on the way, so the queue may have changed and takeMessage
// must begin again with sent messages.
enum class InputScan { Found, NotFound, Restart };

// Finds the first input event that matches; raw mouse events are cooked on the way, in order.
InputScan scanInput(std::unique_lock<std::mutex>& lock, ThreadQueue& queue, MSG* out, HWND filter, UINT first,
                    UINT last, bool remove) {
  for (std::size_t i = 0; i < queue.input.size(); ++i) {
    InputEvent& event = queue.input[i];
    if (event.cooking) continue;  // a procedure called while cooking it is asking again
    if (!event.cooked) {
      InputCooker cooker = g_cooker.load();
      if (!cooker) {
        event.cooked = true;
      } else {
        // The flag makes a message loop nested inside the cooker skip this event. The cooker gets
        // a copy because the queue can change while unlocked, which may leave the reference
        // dangling.
        event.cooking = true;
        InputEvent copy = event;
        lock.unlock();
        CookResult result = CookResult::Eaten;
        try {
          result = cooker(copy);
        } catch (...) {
          // Drops the event, which would otherwise stay marked as cooking and be skipped for ever,
          // and retakes the lock so that the caller's state is as it was on entry.
          lock.lock();
          std::erase_if(queue.input, [&](const InputEvent& e) { return e.serial == copy.serial; });
          throw;
        }
        lock.lock();
        // Searched by serial, since the event may have moved or gone while the lock was free.
        auto it = std::find_if(queue.input.begin(), queue.input.end(),
                               [&](const InputEvent& e) { return e.serial == copy.serial; });
        if (it != queue.input.end()) {
          if (result == CookResult::Ready) {
            *it = copy;
            // The copy was made with cooking set, so writing it back brings the flag along and it
            // has to be cleared.
            it->cooking = false;
            it->cooked = true;
          } else {
            queue.input.erase(it);
          }
        }
        return InputScan::Restart;
      }
    }
    // Filtering comes after cooking and looks at the message as the cooker left it. A cooked event
    // that does not match keeps its place for a later call.
    if (!inRange(event.msg.message, first, last) || !windowMatchesLocked(filter, event.msg.hwnd)) continue;
    // Copied now because the erase below invalidates the reference.
    MSG msg = event.msg;
    LRESULT hitTest = event.hitTest;
    bool isMouse = event.mouse;
    // A peek changes neither the key state nor calls the mouse hooks; both wait until the event is
    // really taken.
    if (!remove) {
      *out = msg;
      return InputScan::Found;
    }
    queue.input.erase(queue.input.begin() + static_cast<std::ptrdiff_t>(i));
    updateThreadKeyStateLocked(queue, msg);
    if (isMouse) {
      lock.unlock();
      // The event has already left the queue here, so one eaten by a hook is simply gone and the
      // search starts over.
      bool eaten = callMouseHooks(msg, hitTest);
      lock.lock();
      if (eaten) return InputScan::Restart;
    }
    *out = msg;
    return InputScan::Found;
  }
  return InputScan::NotFound;
}

// The heart of GetMessageA and PeekMessageA.
bool takeMessage(MSG* out, HWND filter, UINT first, UINT last, bool remove, bool wait) {
  DesktopState& s = state();
  std::unique_lock lock(s.lock);
  auto queue = currentQueueLocked();
  // Every wake-up or restart begins again at the top, so a message sent meanwhile overtakes
  // whatever else is waiting.
  for (;;) {
    while (!queue->sent.empty()) runOneSentMessage(lock, *queue);

    for (auto it = queue->posted.begin(); it != queue->posted.end(); ++it) {
      if (inRange(it->message, first, last) && windowMatchesLocked(filter, it->hwnd)) {
        *out = *it;
        if (remove) queue->posted.erase(it);
        remember(*queue, *out);
        return true;
      }
    }

    InputScan scan = scanInput(lock, *queue, out, filter, first, last, remove);
    if (scan == InputScan::Restart) continue;
    if (scan == InputScan::Found) {
      remember(*queue, *out);
      return true;
    }

    // Quitting is a flag, not a queued message: it is seen only once no posted message or input
    // passes the filters, and a peek leaves it set.
    if (queue->quit) {
      *out = MSG{nullptr, WM_QUIT, queue->quitCode, 0, messageTime(), s.cursorPos};
      if (remove) queue->quit = false;
      return true;
    }

    // The count spares the walk over all windows when this thread has nothing to paint.
    if (queue->windowsNeedingPaint > 0 && inRange(WM_PAINT, first, last)) {
      if (HWND window = findPaintWindowLocked(*queue, filter)) {
        *out = MSG{window, WM_PAINT, 0, 0, messageTime(), s.cursorPos};
        return true;
      }
    }

    std::uint64_t now = nowMs();
    std::uint64_t earliest = UINT64_MAX;
    if (inRange(WM_TIMER, first, last)) {
      // The timer due longest goes first: a handler slower than its period keeps its own timer
      // due on every pass, and must not starve the timers after it.
      WindowTimer* oldest = nullptr;
      for (WindowTimer& timer : queue->timers) {
        if (!windowMatchesLocked(filter, timer.window)) continue;
        // The strict comparison lets the earlier entry win a tie, which together with the move to
        // the back makes equal timers alternate.
        if (!oldest || timer.due < oldest->due) oldest = &timer;
      }
      if (oldest && oldest->due <= now) {
        *out = MSG{oldest->window, WM_TIMER, oldest->id, reinterpret_cast<LPARAM>(oldest->procedure),
                   static_cast<DWORD>(now), s.cursorPos};
        if (remove) {
          // Rescheduled from now: a timer that fell behind fires once, not once per missed period.
          // It goes to the back, so that timers due at the same time take turns.
          WindowTimer fired = *oldest;
          // With a period of 100, a timer due at 1000 but taken at 1350 is next due at 1450.
          fired.due = now + fired.period;
          // The erase invalidates oldest, which points into this vector; hence the copy made
          // first.
          queue->timers.erase(queue->timers.begin() + (oldest - queue->timers.data()));
          queue->timers.push_back(fired);
        }
        remember(*queue, *out);
        return true;
      }
      // Only a timer not yet due gets here, so earliest is later than now and the subtraction for
      // the wait below cannot wrap.
      if (oldest) earliest = oldest->due;
    }

    if (!wait) return false;
    if (auto observer = g_waitObserver.load()) observer();
    // No matching timer means sleeping until notified. Either wait releases the desktop lock, and
    // a needless wake-up costs just one more pass.
    if (earliest == UINT64_MAX) {
      queue->wake.wait(lock);
    } else {
      queue->wake.wait_for(lock, std::chrono::milliseconds(earliest - now));
    }
  }
}

bool filterIsUsable(HWND filter) {
  if (!filter || filter == kThreadMessagesOnly) return true;
  // Takes the desktop lock itself, so it has to run before takeMessage locks the same
  // non-recursive mutex.
  std::lock_guard guard(state().lock);
  Window* w = findWindow(filter);
  return w && w->threadId == GetCurrentThreadId();
}

// Puts a message sent from the calling thread into the window's thread's queue, where it runs
// before posted messages.
std::shared_ptr<SentMessage> queueSentLocked(Window& w, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Shared between the receiver's queue and the sender, so it lives until both let go;
  // SendNotifyMessageA drops its reference at once.
  auto sent = std::make_shared<SentMessage>();
  *sent = SentMessage{window, message, wParam, lParam, 0, false, currentQueueLocked()};
  w.queue->sent.push_back(sent);
  w.queue->wake.notify_all();
  return sent;
}

}  // namespace

namespace platform::detail {

// Expects the lock held and returns with it held. The message is popped before its procedure runs,
// so a nested message loop goes on to the next one instead of running this one twice.
void runOneSentMessage(std::unique_lock<std::mutex>& lock, ThreadQueue& queue) {
  std::shared_ptr<SentMessage> sent = queue.sent.front();
  queue.sent.pop_front();
  WNDPROC procedure = nullptr;
  // The window is looked up again because it may have been destroyed since the send; the procedure
  // then stays null and the answer is 0.
  if (Window* w = findWindow(sent->window); w && w->threadId == queue.threadId) procedure = w->procedure;
  // Completes the send even when the procedure throws, so that the sender is released with 0.
  struct Completion {
    std::unique_lock<std::mutex>& lock;
    ThreadQueue& queue;
    SentMessage& sent;
    LRESULT result = 0;
    ~Completion() {
      // After a throw the lock is still released, and both the depth and the answer need it.
      if (!lock.owns_lock()) lock.lock();
      queue.sendDepth--;
      sent.answer(result);
    }
  } completion{lock, queue, *sent};
  // Raised before the early return too, since the destructor lowers it on every path. A count
  // rather than a flag, as sent messages can nest.
  queue.sendDepth++;
  if (!procedure) return;
  lock.unlock();
  completion.result = procedure(sent->window, sent->message, sent->wParam, sent->lParam);
  lock.lock();
}

void updateThreadKeyStateLocked(ThreadQueue& queue, const MSG& msg) {
  auto set = [&](int vk, bool down) {
    BYTE& key = queue.keyState[vk & 0xFF];
    // The low bit flips only when the key goes from up to down, so auto-repeat leaves it alone:
    // from 0x00, down gives 0x81, a repeat 0x81, up 0x01, and the next down 0x80.
    if (down && !(key & 0x80)) key ^= 0x01;
    key = static_cast<BYTE>(down ? (key | 0x80) : (key & ~0x80));
  };
  switch (msg.message) {
    // VK_PACKET carries a character rather than a physical key, so it leaves the table untouched.
    case WM_KEYDOWN: case WM_SYSKEYDOWN: if (msg.wParam != VK_PACKET) set(static_cast<int>(msg.wParam), true); break;
    case WM_KEYUP: case WM_SYSKEYUP: if (msg.wParam != VK_PACKET) set(static_cast<int>(msg.wParam), false); break;
    // A double-click message takes the place of the second button-down, so it counts as a press.
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: set(VK_LBUTTON, true); break;
    case WM_LBUTTONUP: set(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: set(VK_RBUTTON, true); break;
    case WM_RBUTTONUP: set(VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: set(VK_MBUTTON, true); break;
    case WM_MBUTTONUP: set(VK_MBUTTON, false); break;
    default: break;
  }
}

void setInputCooker(InputCooker cooker) { g_cooker.store(cooker); }

void queueInputLocked(const InputEvent& event) {
  Window* w = findWindow(event.msg.hwnd);
  // Input for a vanished window or a finished thread is dropped without an error.
  if (!w || !w->queue->alive) return;
  ThreadQueue& queue = *w->queue;
  // Mouse moves not yet taken merge into one, as the pointer only matters where it ends.
  if (event.mouse && event.msg.message == WM_MOUSEMOVE && !queue.input.empty()) {
    // Only the newest event may absorb a move; merging past a click would change their order. One
    // being cooked is excluded because the cooker's copy would overwrite the newer position.
    InputEvent& last = queue.input.back();
    if (last.mouse && !last.cooked && !last.cooking && last.msg.message == WM_MOUSEMOVE &&
        last.msg.hwnd == event.msg.hwnd) {
      // The merged event keeps the serial of the one it replaces, so serials still follow queue
      // order.
      std::uint64_t serial = last.serial;
      last = event;
      last.serial = serial;
      queue.wake.notify_all();
      return;
    }
  }
  if (queue.input.size() >= kPostedMessageLimit) return;
  queue.input.push_back(event);
  queue.input.back().serial = ++queue.nextInputSerial;
  queue.wake.notify_all();
}

}  // namespace platform::detail

void platform::setMessageWaitObserver(MessageWaitObserver observer) { g_waitObserver.store(observer); }

void platform::setDisplayChangeStep(DisplayChangeStep step) { g_displayChangeStep.store(step); }

BOOL GetMessageA(MSG* msg, HWND window, UINT first, UINT last) {
  if (!msg || !filterIsUsable(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  takeMessage(msg, window, first, last, true, true);
  return msg->message == WM_QUIT ? 0 : 1;
}

BOOL PeekMessageA(MSG* msg, HWND window, UINT first, UINT last, UINT removeFlags) {
  if (!msg || !filterIsUsable(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Only the PM_REMOVE bit counts. Even a peek that finds nothing runs the sent messages that are
  // waiting.
  return takeMessage(msg, window, first, last, (removeFlags & PM_REMOVE) != 0, false) ? TRUE : FALSE;
}

BOOL WaitMessage() {
  MSG ignored;
  // Looks without removing, so the message is still there for the next GetMessageA. Sent messages
  // are run on the way but do not end the wait.
  takeMessage(&ignored, nullptr, 0, 0, false, true);
  return TRUE;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DesktopState& s = state();
  std::lock_guard guard(s.lock);
  if (!window) return postLocked(*currentQueueLocked(), nullptr, message, wParam, lParam) ? TRUE : FALSE;
  Window* w = findWindow(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return postLocked(*w->queue, window, message, wParam, lParam) ? TRUE : FALSE;
}

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  DesktopState& s = state();
  std::lock_guard guard(s.lock);
  auto queue = findQueue(threadId);
  if (!queue) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  return postLocked(*queue, nullptr, message, wParam, lParam) ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode) {
  DesktopState& s = state();
  std::lock_guard guard(s.lock);
  auto queue = currentQueueLocked();
  // Repeated calls before the flag is taken yield a single WM_QUIT with the last exit code.
  queue->quit = true;
  queue->quitCode = static_cast<WPARAM>(static_cast<INT_PTR>(exitCode));
  queue->wake.notify_all();
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DesktopState& s = state();
  std::unique_lock lock(s.lock);
  Window* w = findWindow(window);
  if (!w) {
    lock.unlock();
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (w->threadId == GetCurrentThreadId()) {
    // Read before unlocking, because w may be destroyed as soon as the lock is free.
    WNDPROC procedure = w->procedure;
    lock.unlock();
    return procedure(window, message, wParam, lParam);
  }
  auto self = currentQueueLocked();
  std::shared_ptr<SentMessage> sent = queueSentLocked(*w, window, message, wParam, lParam);
  // While waiting, run what other threads send to this one: two threads sending to each other
  // would otherwise wait for ever.
  while (!sent->done) {
    if (!self->sent.empty()) {
      runOneSentMessage(lock, *self);
    } else {
      self->wake.wait(lock);
    }
  }
  return sent->result;
}

BOOL SendNotifyMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  {
    // The scope ends the lock before the code below, as SendMessageA takes it again.
    std::lock_guard guard(state().lock);
    Window* w = findWindow(window);
    if (w && w->threadId != GetCurrentThreadId()) {
      queueSentLocked(*w, window, message, wParam, lParam);
      return TRUE;
    }
  }
  // A window of this thread (or none) is sent to as SendMessageA does.
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  SendMessageA(window, message, wParam, lParam);
  return TRUE;
}

BOOL InSendMessage() {
  std::lock_guard guard(state().lock);
  return currentQueueLocked()->sendDepth > 0 ? TRUE : FALSE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  std::unique_lock lock(state().lock);
  if (msg->message == WM_TIMER && msg->lParam) {
    // Only a procedure that belongs to a live timer is called: a posted WM_TIMER cannot jump
    // anywhere it likes.
    auto queue = currentQueueLocked();
    auto procedure = reinterpret_cast<TIMERPROC>(msg->lParam);
    // Window, id and procedure must all match, so a timer killed after its message was taken is
    // not called any more.
    bool known = std::any_of(queue->timers.begin(), queue->timers.end(), [&](const WindowTimer& t) {
      return t.window == msg->hwnd && t.id == msg->wParam && t.procedure == procedure;
    });
    lock.unlock();
    if (known) procedure(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  Window* w = findWindow(msg->hwnd);
  // A message for another thread's window is ignored, so a procedure runs only on its own thread.
  if (!w || w->threadId != GetCurrentThreadId()) return 0;
  if (auto step = msg->message == WM_DISPLAYCHANGE ? g_displayChangeStep.load() : nullptr) {
    lock.unlock();
    step(msg->hwnd);
    lock.lock();
    // The step ran unlocked and may have destroyed the window or changed its procedure, so both
    // are read afresh.
    w = findWindow(msg->hwnd);
    if (!w) return 0;
  }
  WNDPROC procedure = w->procedure;
  lock.unlock();
  return procedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LONG GetMessageTime() {
  std::lock_guard guard(state().lock);
  return currentQueueLocked()->lastMessageTime;
}

DWORD GetMessagePos() {
  std::lock_guard guard(state().lock);
  POINT p = currentQueueLocked()->lastMessagePoint;
  // Packs x into the low word and y into the high word: (300, 200) becomes 0x00C8012C.
  return static_cast<DWORD>(MAKELONG(p.x, p.y));
}

namespace {
// The queue that holds the window's timers (a thread timer's: the calling thread's); null, with
// ERROR_INVALID_WINDOW_HANDLE, for a window that does not exist.
std::shared_ptr<ThreadQueue> timerQueueLocked(HWND window) {
  if (!window) return currentQueueLocked();
  Window* w = findWindow(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return w->queue;
}
}  // namespace

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure) {
  DesktopState& s = state();
  std::lock_guard guard(s.lock);
  std::shared_ptr<ThreadQueue> queue = timerQueueLocked(window);
  if (!queue) return 0;
  if (!window) {
    // A thread timer keeps its id only if it already exists; otherwise a new id is assigned, and
    // KillTimer needs the returned one.
    bool existing = id != 0 && std::any_of(queue->timers.begin(), queue->timers.end(), [&](const WindowTimer& t) {
                      return t.window == nullptr && t.id == id;
                    });
    if (!existing) id = ++queue->nextThreadTimerId;
  }
  elapse = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, 0x7FFFFFFF);
  std::uint64_t due = nowMs() + elapse;
  // Setting an existing timer again replaces its period and procedure and restarts its countdown.
  auto it = std::find_if(queue->timers.begin(), queue->timers.end(),
                         [&](const WindowTimer& t) { return t.window == window && t.id == id; });
  if (it != queue->timers.end()) {
    *it = WindowTimer{window, id, elapse, due, procedure};
  } else {
    queue->timers.push_back(WindowTimer{window, id, elapse, due, procedure});
  }
  // A thread already asleep has to work out its wait anew, as this timer may be due sooner.
  queue->wake.notify_all();
  // Zero would read as failure, so a window timer with id 0 reports 1; it is still stored, and
  // killed, under 0.
  return window && id == 0 ? 1 : id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  DesktopState& s = state();
  std::lock_guard guard(s.lock);
  std::shared_ptr<ThreadQueue> queue = timerQueueLocked(window);
  if (!queue) return FALSE;
  // No queued WM_TIMER has to be removed with it, since those messages are built from this list
  // when asked for.
  auto removed = std::erase_if(queue->timers, [&](const WindowTimer& t) { return t.window == window && t.id == id; });
  if (removed == 0) {
    SetLastError(ERROR_TIMER_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}
