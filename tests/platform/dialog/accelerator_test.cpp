/*
 * Checks that an accelerator table turns exactly the right key messages into WM_COMMAND. The test
 * registers a table and a focus window, then for each case sets the Control key through injected
 * input and hands TranslateAcceleratorA a message built by hand. The window procedure stores the
 * command's WPARAM in a global, which the test clears before each call and compares after it.
 */
#include <gtest/gtest.h>

#include "platform/ui/accelerator.h"
#include "platform/ui/input.h"
#include "platform/ui/window_manager.h"

namespace {

WPARAM g_lastCommand = 0;
LRESULT commandProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND) g_lastCommand = wp;
  return DefWindowProcA(w, m, wp, lp);
}

TEST(Accelerators, KeysMatchWithTheirModifiersOnly) {
  platform::ui::registerAcceleratorTable(MAKEINTRESOURCEA(131), {{FVIRTKEY | FCONTROL, 'S', 501},
                                                                 {FVIRTKEY, VK_F1, 502},
                                                                 {0, 'q', 503}});
  EXPECT_EQ(LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(132)), nullptr);
  // The text "#131" names the same resource as the integer 131.
  HACCEL table = LoadAcceleratorsA(nullptr, "#131");
  ASSERT_NE(table, nullptr);
  WNDCLASSA c;
  c.lpfnWndProc = &commandProc;
  c.lpszClassName = "AccelTestWindow";
  RegisterClassA(&c);
  HWND window = CreateWindowExA(0, "AccelTestWindow", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  SetFocus(window);  // keys, and with them the key state, go to the focus window

  // Modifiers must match both ways: S needs Control, and F1 with Control is no match. The entry
  // for q lacks FVIRTKEY, so it answers to a WM_CHAR and not to a WM_KEYDOWN of the Q key.
  struct Case {
    bool control;
    UINT message;
    WPARAM key;
    WORD command;  // 0: not an accelerator
  } cases[] = {
      {true, WM_KEYDOWN, 'S', 501}, {false, WM_KEYDOWN, 'S', 0},  {false, WM_KEYDOWN, VK_F1, 502},
      {true, WM_KEYDOWN, VK_F1, 0}, {false, WM_KEYUP, VK_F1, 0},  {false, WM_CHAR, 'q', 503},
      {false, WM_KEYDOWN, 'Q', 0},
  };
  for (const Case& k : cases) {
    platform::ui::injectKey(VK_CONTROL, k.control);
    MSG taken;  // the key state follows the messages taken from the queue
    while (PeekMessageA(&taken, nullptr, 0, 0, PM_REMOVE)) {
    }
    g_lastCommand = 0;
    MSG msg{window, k.message, k.key, 0, 0, {}};
    EXPECT_EQ(TranslateAcceleratorA(window, table, &msg), k.command ? 1 : 0) << k.key;
    // The 1 in the high word marks a command that came from an accelerator; without a match the 0
    // set above must still be there.
    EXPECT_EQ(g_lastCommand, k.command ? MAKEWPARAM(k.command, 1) : 0) << k.key;
  }
  platform::ui::injectKey(VK_CONTROL, false);
  MSG drain;
  while (PeekMessageA(&drain, nullptr, 0, 0, PM_REMOVE)) {
  }
  EXPECT_TRUE(DestroyAcceleratorTable(table));
  DestroyWindow(window);
}

}  // namespace
