// The factory of a tool window that is built from the document with the main window as its host
// and shows itself: registerChildFactory(kind, makeToolChild<Window>) wires one in.
#pragma once

#include "editor/app/main_window.h"
#include "platform/ui/window_manager.h"

template <class Window>
qkCWindow* makeToolChild(KRVMECMainWindow& main, bool visible) {
  // Made on the heap: the window deletes itself when it is destroyed.
  auto* window = new Window(main.document(), main);
  if (!window->getHandle()) {
    delete window;
    return nullptr;
  }
  // Most of these windows show themselves; the troop palette may start hidden.
  ShowWindow(window->getHandle(), visible ? SW_SHOW : SW_HIDE);
  return window;
}
