/*
 * Runs real message boxes and answers them by keyboard, checking the button chosen and that the
 * owner is disabled only while the box is up. showMessageBoxWindow blocks, so the test stores the
 * keys in a global and posts WM_APP to the owner beforehand; typistProc then injects them during
 * the box's loop. The Escape answers are also checked directly, without a window.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/input.h"
#include "platform/ui/message_box_window.h"
#include "platform/ui/window_manager.h"

namespace {

std::vector<int> g_keys;
bool g_ownerWasDisabled = false;
HWND g_owner = nullptr;

// Types the keys once the box's loop runs: the posted message arrives inside it.
LRESULT typistProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_APP) {
    // Has to be read while the box is up, as the owner is enabled again by the time the call
    // returns.
    g_ownerWasDisabled = g_owner && !IsWindowEnabled(g_owner);
    for (int key : g_keys) {
      platform::ui::injectKey(key, true);
      platform::ui::injectKey(key, false);
    }
    return 0;
  }
  return DefWindowProcA(w, m, wp, lp);
}

TEST(MessageBoxWindow, KeysChooseTheButtons) {
  WNDCLASSA c;
  c.lpfnWndProc = &typistProc;
  c.lpszClassName = "BoxTypist";
  RegisterClassA(&c);
  g_owner = CreateWindowExA(0, "BoxTypist", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                            nullptr, nullptr, nullptr);
  // Right moves from Yes to No. Left from Retry, the first button, wraps to Cancel, the last. With
  // a lone OK button Escape means OK.
  struct Case {
    UINT type;
    std::vector<int> keys;
    int answer;
  } cases[] = {
      {MB_OKCANCEL, {VK_RETURN}, IDOK},
      {MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, {VK_RETURN}, IDNO},
      {MB_OKCANCEL | MB_ICONEXCLAMATION, {VK_ESCAPE}, IDCANCEL},
      {MB_YESNOCANCEL, {VK_RIGHT, VK_RETURN}, IDNO},
      {MB_RETRYCANCEL, {VK_LEFT, VK_SPACE}, IDCANCEL},
      {MB_OK | MB_ICONHAND, {VK_ESCAPE}, IDOK},
      {MB_YESNO, {VK_ESCAPE, VK_RETURN}, IDYES},  // no Cancel: Escape does nothing
  };
  for (const Case& k : cases) {
    g_keys = k.keys;
    g_ownerWasDisabled = false;
    // Posted first, because the next call does not return until a button is chosen.
    PostMessageA(g_owner, WM_APP, 0, 0);
    EXPECT_EQ(platform::ui::showMessageBoxWindow(g_owner, "本文", "見出し", k.type), k.answer) << k.type;
    EXPECT_TRUE(g_ownerWasDisabled);
    EXPECT_TRUE(IsWindowEnabled(g_owner));
  }
  DestroyWindow(g_owner);
  g_owner = nullptr;
}

TEST(MessageBoxWindow, EscapeAnswersFollowTheButtons) {
  EXPECT_EQ(platform::ui::messageBoxEscapeAnswer(MB_OK), IDOK);
  EXPECT_EQ(platform::ui::messageBoxEscapeAnswer(MB_YESNOCANCEL), IDCANCEL);
  // 0 stands for no answer: none of these three buttons is Cancel.
  EXPECT_EQ(platform::ui::messageBoxEscapeAnswer(MB_ABORTRETRYIGNORE), 0);
}

}  // namespace
