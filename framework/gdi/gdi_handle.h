// One owned GDI object: a font, a bitmap, a palette or another object, deleted with its holder.
#pragma once

#include <utility>

#include "platform/gfx/gdi.h"

class qkCGdiHandle {
 public:
  qkCGdiHandle() = default;
  explicit qkCGdiHandle(HGDIOBJ handle) : m_hObject(handle) {}
  ~qkCGdiHandle() { release(); }
  qkCGdiHandle(const qkCGdiHandle&) = delete;
  qkCGdiHandle& operator=(const qkCGdiHandle&) = delete;

  // Deletes the held object, if any, and clears the holder.
  void release() {
    if (m_hObject) DeleteObject(std::exchange(m_hObject, nullptr));
  }
  // Deletes the held object and holds another.
  void reset(HGDIOBJ handle) {
    release();
    m_hObject = handle;
  }
  // Gives up ownership without deleting.
  HGDIOBJ detach() { return std::exchange(m_hObject, nullptr); }
  HGDIOBJ get() const { return m_hObject; }
  bool isEmpty() const { return m_hObject == nullptr; }

 private:
  HGDIOBJ m_hObject = nullptr;
};
