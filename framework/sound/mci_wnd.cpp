/*
 * Wraps the system's movie window class, which the first object registers; a process-wide flag
 * spares later objects the registration, and destruction is requested by message.
 */
#include "framework/sound/mci_wnd.h"

#include <atomic>
#include <cstdint>

namespace {
std::atomic<std::uint8_t> g_classRegistered{0};
}

qkCMCIWnd::qkCMCIWnd(qkCWindow* parent) : qkCWindow(MCIWND_WINDOW_CLASS, parent, 0) {
  if (!g_classRegistered) {
    MCIWndRegisterClass();
    g_classRegistered = 1;
  }
}

BOOL qkCMCIWnd::destroy() {
  SendMessageA(m_hWnd, WM_CLOSE, 0, 0);
  return TRUE;
}

int qkCMCIWnd::onMessage(qkCMessage&) { return 0; }

bool qkCMCIWnd::isClassRegistered() { return g_classRegistered != 0; }
