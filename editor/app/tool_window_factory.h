// The factory of a tool window that is built from the document with the main window as its host
// and shows itself: registerChildFactory(kind, makeToolChild<Window>) wires one in.
#pragma once

#include "editor/app/main_window.h"

template <class Window>
qkCWindow* makeToolChild(KRVMECMainWindow& main, bool /*visible: these windows show themselves*/) {
  // Made on the heap: the window deletes itself when it is destroyed.
  auto* window = new Window(main.document(), main);
  if (!window->getHandle()) {
    delete window;
    return nullptr;
  }
  return window;
}
