// Accelerator tables: keys that become commands of a window before the focus window sees them.
#pragma once

#include "platform/core/message_queue.h"
#include "platform/ui/resources.h"

// A table registered under that name; null when there is none.
HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name);
HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// A key message that matches an entry becomes WM_COMMAND (low word the command, high word 1) sent
// to window; returns TRUE then, and the message must not be dispatched.
int TranslateAcceleratorA(HWND window, HACCEL table, const MSG* msg);
