/*
 * Keeps the records behind window handles and the per-thread queues, and answers questions of
 * geometry, visibility and ancestry about them. Handles resolve through a slot table that yields
 * null for a stale value, and the parent walks rely on that to stop at a window that has gone. The
 * lookup, geometry and update functions take no lock themselves and expect the caller to hold the
 * desktop lock; currentQueue and the cleanup at thread exit acquire it on their own. A thread's
 * queue is made on first use, and when the thread ends its windows and queue leave the shared
 * state under one hold of the lock.
 */
#include "platform/core/window_state.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include <strings.h>

#include "platform/core/kernel.h"
#include "platform/core/rect.h"

namespace platform::detail {
namespace {

// Handle layout: slot index + 1 in the low bits, the slot's generation above them, so a reused slot
// gives a new handle.
constexpr unsigned kIndexBits = 20;
// The low part of an issued handle runs from 1 to 0xFFFFF, so zero there means no slot.
constexpr std::uintptr_t kIndexMask = (std::uintptr_t{1} << kIndexBits) - 1;

// Null selects the steady clock; nowMs reads this without the desktop lock, hence the atomic.
std::atomic<MessageClock> g_clock{nullptr};

// Drops what a thread leaves behind when it ends: its windows go quietly (their procedures may
// belong to objects that are already gone), and senders waiting on it are released with 0.
struct QueueOwner {
  std::shared_ptr<ThreadQueue> queue;
  ~QueueOwner() {
    if (!queue) return;
    DesktopState& s = state();
    std::lock_guard guard(s.lock);
    queue->alive = false;
    for (auto& sent : queue->sent) sent->answer(0);
    queue->sent.clear();
    std::vector<HWND> owned;
    for (auto& slot : s.slots)
      if (slot.window && slot.window->threadId == queue->threadId) owned.push_back(slot.window->handle);
    // Unlinking finishes before any record is released, so a parent owned by the same thread can
    // still be found while its children leave its list.
    for (HWND window : owned) {
      Window* w = findWindow(window);
      if (!w) continue;
      if (w->parent) {
        if (Window* p = findWindow(w->parent)) std::erase(p->children, window);
      } else {
        std::erase(s.topLevels, window);
      }
      if (s.focus == window) s.focus = nullptr;
      if (s.active == window) s.active = nullptr;
      if (s.capture == window) s.capture = nullptr;
      w->windowClass->windowCount--;
    }
    for (HWND window : owned)
      if (findWindow(window)) releaseHandle(window);
    std::erase_if(s.queues, [&](const auto& entry) { return entry.second == queue; });
  }
};
thread_local QueueOwner t_queue;

}  // namespace

DesktopState& state() {
  // Never destroyed: threads may still end after static destruction has begun.
  static DesktopState* s = new DesktopState;
  return *s;
}

// Handle 0x300005 means generation 3, slot index 4. Once that slot is reused its window carries
// 0x400005, the comparison fails and the old handle gives null. The pointer survives growth of the
// table, since records are held by unique_ptr, but not releaseHandle.
Window* findWindow(HWND window) {
  auto value = reinterpret_cast<std::uintptr_t>(window);
  std::uintptr_t index = value & kIndexMask;
  if (index == 0) return nullptr;
  DesktopState& s = state();
  if (index > s.slots.size()) return nullptr;
  auto& slot = s.slots[index - 1];
  if (!slot.window || slot.window->handle != window) return nullptr;
  return slot.window.get();
}

Window& requireWindow(HWND window) { return *findWindow(window); }

// Takes ownership of the record and reuses the most recently freed slot first. Raising the
// generation before composing the handle makes the first use of slot 0 give 0x100001. A full table
// answers null.
HWND allocateHandle(std::unique_ptr<Window> window) {
  DesktopState& s = state();
  std::uint32_t index;
  if (!s.freeSlots.empty()) {
    index = s.freeSlots.back();
    s.freeSlots.pop_back();
  } else {
    if (s.slots.size() >= kIndexMask) return nullptr;
    s.slots.emplace_back();
    index = static_cast<std::uint32_t>(s.slots.size() - 1);
  }
  auto& slot = s.slots[index];
  slot.generation++;
  auto value = (static_cast<std::uintptr_t>(slot.generation) << kIndexBits) | (index + 1);
  window->handle = reinterpret_cast<HWND>(value);
  slot.window = std::move(window);
  return slot.window->handle;
}

// Needs a live handle. The caller must already have removed it from its parent's children or the
// top-level list and from focus, active and capture, because only the slot is emptied here.
void releaseHandle(HWND window) {
  DesktopState& s = state();
  auto index = (reinterpret_cast<std::uintptr_t>(window) & kIndexMask) - 1;
  // Must precede the reset, or the queue would go on counting a window that no longer exists.
  clearUpdateLocked(*s.slots[index].window);
  s.slots[index].window.reset();
  s.freeSlots.push_back(static_cast<std::uint32_t>(index));
}

std::shared_ptr<ThreadQueue> findQueue(DWORD threadId) {
  for (auto& [id, queue] : state().queues)
    if (id == threadId) return queue;
  return nullptr;
}

// A name may be an atom stored in the pointer value, which must not be read as a string; real
// names compare without regard to case.
std::shared_ptr<WindowClass> findClass(LPCSTR name) {
  if (!name) return nullptr;
  for (auto& c : state().classes) {
    if (IS_INTRESOURCE(name) ? c->atom == reinterpret_cast<std::uintptr_t>(name)
                             : strcasecmp(c->name.c_str(), name) == 0)
      return c;
  }
  return nullptr;
}

bool isVisibleLocked(const Window& window) {
  for (const Window* w = &window; w; w = w->parent ? findWindow(w->parent) : nullptr)
    if (!(w->style & WS_VISIBLE) || (w->style & WS_MINIMIZE)) return false;
  return true;
}

bool isEnabledLocked(const Window& window) { return !(window.style & WS_DISABLED); }

// Each client rectangle is relative to the parent's client area, so the offsets add up: a child at
// (10, 20) in a top-level client at (100, 120) starts at (110, 140).
POINT clientOriginLocked(const Window& window) {
  POINT origin{window.client.left, window.client.top};
  for (const Window* w = window.parent ? findWindow(window.parent) : nullptr; w;
       w = w->parent ? findWindow(w->parent) : nullptr) {
    origin.x += w->client.left;
    origin.y += w->client.top;
  }
  return origin;
}

RECT screenClientLocked(const Window& window) {
  POINT origin = clientOriginLocked(window);
  return RECT{origin.x, origin.y, origin.x + rectWidth(window.client), origin.y + rectHeight(window.client)};
}

RECT screenRectLocked(const Window& window) {
  RECT r = window.rect;
  if (window.parent) {
    if (Window* p = findWindow(window.parent)) {
      POINT origin = clientOriginLocked(*p);
      OffsetRect(&r, origin.x, origin.y);
    }
  }
  return r;
}

HWND topLevelOfLocked(HWND window) {
  Window* w = findWindow(window);
  while (w && w->parent) w = findWindow(w->parent);
  return w ? w->handle : nullptr;
}

// A window is not its own descendant.
bool isDescendantLocked(HWND ancestor, HWND window) {
  Window* w = findWindow(window);
  while (w && w->parent) {
    if (w->parent == ancestor) return true;
    w = findWindow(w->parent);
  }
  return false;
}

void collectDescendantsLocked(HWND parent, std::vector<HWND>& out) {
  Window* p = findWindow(parent);
  if (!p) return;
  for (HWND child : p->children) {
    out.push_back(child);
    collectDescendantsLocked(child, out);
  }
}

// The pending area is one bounding box: {0,0,10,10} joined with {50,50,60,60} becomes {0,0,60,60}.
// The paint count rises only when the area was empty, so it counts windows, not calls.
void setUpdateLocked(Window& window, const RECT& area, bool erase) {
  RECT clientArea{0, 0, rectWidth(window.client), rectHeight(window.client)};
  RECT clipped;
  if (!IntersectRect(&clipped, &area, &clientArea)) return;
  bool wasEmpty = IsRectEmpty(&window.update);
  UnionRect(&window.update, &window.update, &clipped);
  window.eraseUpdate = window.eraseUpdate || erase;
  if (wasEmpty) {
    window.queue->windowsNeedingPaint++;
    window.queue->wake.notify_all();
  }
}

void clearUpdateLocked(Window& window) {
  if (!IsRectEmpty(&window.update)) window.queue->windowsNeedingPaint--;
  SetRectEmpty(&window.update);
  window.eraseUpdate = false;
}

std::shared_ptr<ThreadQueue> currentQueueLocked() {
  if (!t_queue.queue) {
    t_queue.queue = std::make_shared<ThreadQueue>(GetCurrentThreadId());
    state().queues.emplace_back(t_queue.queue->threadId, t_queue.queue);
  }
  return t_queue.queue;
}

std::shared_ptr<ThreadQueue> currentQueue() {
  std::lock_guard guard(state().lock);
  return currentQueueLocked();
}

std::uint64_t nowMs() {
  if (MessageClock clock = g_clock.load()) return clock();
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

}  // namespace platform::detail

namespace platform {
void setMessageClockForTesting(MessageClock clock) { detail::g_clock.store(clock); }
}  // namespace platform
