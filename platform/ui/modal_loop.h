// The nested message loop of modal dialogs, message boxes and menus. While it runs, the owner is
// disabled; other windows of the thread keep receiving posted and sent messages and timers. A
// WM_QUIT ends the loop and is posted again so that the outer loop sees it too.
#pragma once

#include <functional>

#include "platform/core/message_queue.h"

namespace platform::ui {

class ModalLoop {
 public:
  // Disables the owner (when given and enabled) for the life of the loop.
  explicit ModalLoop(HWND owner);
  ~ModalLoop();
  ModalLoop(const ModalLoop&) = delete;
  ModalLoop& operator=(const ModalLoop&) = delete;

  // Runs until end() or WM_QUIT. Each message goes first to preTranslate (when given), which
  // returns true when it has handled it; the others are translated and dispatched.
  INT_PTR run(const std::function<bool(MSG&)>& preTranslate = {});
  // Ends the loop with a result; may be called from a procedure the loop dispatched to.
  void end(INT_PTR result);
  bool ended() const { return m_ended; }
  bool quitReceived() const { return m_quit; }
  // Enables the owner again now, before the modal window goes away, so activation returns to it.
  void restoreOwner();

 private:
  HWND m_owner = nullptr;
  bool m_disabledOwner = false;
  bool m_ended = false;
  bool m_quit = false;
  WPARAM m_quitCode = 0;
  INT_PTR m_result = 0;
};

// The thread whose modal loop holds the window disabled now, or 0.
DWORD threadOfModalLoopHolding(HWND owner);

}  // namespace platform::ui
