/*
 * Keeps the pending update rectangle of each window and turns it into erase and paint messages.
 * InvalidateRect records an area, UpdateWindow sends WM_PAINT for it, and the handler takes it
 * with BeginPaint and finishes with EndPaint. Window records and the installed provider are
 * guarded by the one state lock; functions ending in Locked expect the caller to hold it. Messages
 * and provider callbacks run after the lock is released, because handlers call back into these
 * same functions.
 */
#include "platform/core/paint.h"

#include "platform/core/message_queue.h"
#include "platform/core/rect.h"
#include "platform/core/window_state.h"

using namespace platform::detail;

namespace {

// Allocated once and not deleted, so painting late in program shutdown still finds it. The
// reference is unguarded: hold the state lock while using it.
platform::PaintProvider& provider() {
  static auto* p = new platform::PaintProvider;
  return *p;
}

// Returns a copy, so its callbacks can run without the lock and a replacement installed meanwhile
// does not pull them away.
platform::PaintProvider currentProvider() {
  std::lock_guard guard(state().lock);
  return provider();
}

// Records the area and passes it down the tree; a window that is not visible ends the descent for
// its whole branch.
void invalidateLocked(Window& w, const RECT& area, bool erase) {
  if (!isVisibleLocked(w)) return;
  setUpdateLocked(w, area, erase);
  // Without WS_CLIPCHILDREN the parent's painting covers its children, so they repaint too: all
  // of what the parent will paint, which is one rectangle grown around every area still pending.
  if (w.style & WS_CLIPCHILDREN) return;
  const RECT painted = w.update;
  for (HWND child : w.children) {
    Window& c = requireWindow(child);
    RECT childArea = painted;
    // From the parent's client coordinates to the child's: with the child's client area at (30,
    // 20), {50, 40, 100, 90} becomes {20, 20, 70, 70}.
    OffsetRect(&childArea, -c.client.left, -c.client.top);
    invalidateLocked(c, childArea, erase);
  }
}

// The whole client area of the window and of every descendant, as when it appears or moves.
void invalidateTreeLocked(Window& w, bool erase) {
  if (!isVisibleLocked(w)) return;
  setUpdateLocked(w, RECT{0, 0, rectWidth(w.client), rectHeight(w.client)}, erase);
  for (HWND child : w.children) invalidateTreeLocked(requireWindow(child), erase);
}

}  // namespace

namespace platform {
void invalidateWindowTree(HWND window, bool erase) {
  std::lock_guard guard(state().lock);
  if (Window* w = findWindow(window)) invalidateTreeLocked(*w, erase);
}
}  // namespace platform

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  std::lock_guard guard(state().lock);
  // Without a window the given rectangle plays no part; each top-level window gets its whole
  // client area.
  if (!window) {
    for (HWND top : state().topLevels) {
      Window& w = requireWindow(top);
      invalidateLocked(w, RECT{0, 0, rectWidth(w.client), rectHeight(w.client)}, erase != FALSE);
    }
    return TRUE;
  }
  Window* w = findWindow(window);
  if (!w) return FALSE;
  RECT area = rect ? *rect : RECT{0, 0, rectWidth(w->client), rectHeight(w->client)};
  invalidateLocked(*w, area, erase != FALSE);
  return TRUE;
}

BOOL ValidateRect(HWND window, const RECT* rect) {
  std::lock_guard guard(state().lock);
  Window* w = findWindow(window);
  if (!w) return FALSE;
  if (!rect) {
    clearUpdateLocked(*w);
    return TRUE;
  }
  // The pending area is one rectangle: what is left of it is kept whole unless a side is cut off.
  RECT rest;
  // For a pending {0, 0, 100, 50}, validating {0, 0, 40, 50} leaves {40, 0, 100, 50}, while
  // validating {20, 10, 40, 30} cuts off no side and leaves it all pending. FALSE means nothing
  // remains.
  if (SubtractRect(&rest, &w->update, rect)) {
    if (!EqualRect(&rest, &w->update)) {
      // Read before the clear and handed back with the remaining area, so a pending erase survives
      // a partial validation.
      bool erase = w->eraseUpdate;
      clearUpdateLocked(*w);
      setUpdateLocked(*w, rest, erase);
    }
  } else {
    clearUpdateLocked(*w);
  }
  return TRUE;
}

BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase) {
  bool sendErase = false;
  RECT update{};
  {
    std::lock_guard guard(state().lock);
    Window* w = findWindow(window);
    if (!w) return FALSE;
    update = w->update;
    if (erase && w->eraseUpdate && !IsRectEmpty(&update)) {
      // Dropped under the lock before the message goes out, so one erase request is not answered
      // twice. The area itself stays pending; BeginPaint or ValidateRect removes it.
      w->eraseUpdate = false;
      sendErase = true;
    }
  }
  if (rect) *rect = update;
  if (sendErase) {
    platform::PaintProvider p = currentProvider();
    HDC dc = p.beginPaint ? p.beginPaint(window, update) : nullptr;
    SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    if (dc && p.endPaint) p.endPaint(window, dc);
  }
  return IsRectEmpty(&update) ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND window) {
  std::vector<HWND> order;
  {
    std::lock_guard guard(state().lock);
    if (!findWindow(window)) return FALSE;
    order.push_back(window);
    collectDescendantsLocked(window, order);
  }
  // The handles were gathered first, the window itself in front. A paint handler may destroy, hide
  // or validate windows further on, so each is looked up again just before its message.
  for (HWND w : order) {
    bool needsPaint;
    {
      std::lock_guard guard(state().lock);
      Window* record = findWindow(w);
      needsPaint = record && isVisibleLocked(*record) && !IsRectEmpty(&record->update);
    }
    if (needsPaint) SendMessageA(w, WM_PAINT, 0, 0);
  }
  return TRUE;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  if (!paint) return nullptr;
  *paint = PAINTSTRUCT{};
  bool erase;
  {
    std::lock_guard guard(state().lock);
    Window* w = findWindow(window);
    if (!w) return nullptr;
    // Taking the area and clearing it happen under one lock, so an invalidation from another
    // thread falls either into this paint or into the next one.
    paint->rcPaint = w->update;
    erase = w->eraseUpdate;
    // Validated before the erase, so an erase handler sees no pending area.
    clearUpdateLocked(*w);
  }
  platform::PaintProvider p = currentProvider();
  paint->hdc = p.beginPaint ? p.beginPaint(window, paint->rcPaint) : nullptr;
  // Without a pending erase, fErase keeps the FALSE from the reset above.
  if (erase) paint->fErase = SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) ? FALSE : TRUE;
  return paint->hdc;
}

// Hands the context back to the provider. The area was already validated by BeginPaint, so
// anything invalidated during painting stays pending.
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
  if (!paint) return FALSE;
  platform::PaintProvider p = currentProvider();
  if (paint->hdc && p.endPaint) p.endPaint(window, paint->hdc);
  return TRUE;
}

namespace platform {

void setPaintProvider(PaintProvider replacement) {
  std::lock_guard guard(detail::state().lock);
  provider() = std::move(replacement);
}

LRESULT defaultEraseBackground(HWND window, HDC dc) {
  HBRUSH brush = reinterpret_cast<HBRUSH>(GetClassLongPtrA(window, GCLP_HBRBACKGROUND));
  // The 0 travels back through WM_ERASEBKGND to BeginPaint, which then reports fErase as TRUE.
  if (!brush || !dc) return 0;
  PaintProvider p = currentProvider();
  return p.eraseBackground && p.eraseBackground(window, dc, brush) ? 1 : 0;
}

}  // namespace platform
