// TranslateMessage: characters from key presses, for a Japanese keyboard layout without IME; text
// committed by an input method arrives as VK_PACKET key events carrying one CP932 character.
#include <cctype>

#include "platform/core/message_queue.h"
#include "platform/core/window_state.h"

using namespace platform::detail;

namespace {

bool keyDown(int vk) { return (currentQueueLocked()->keyState[vk] & 0x80) != 0; }

// The character of a key, or 0 when it has none.
int characterOf(int vk, bool shift, bool control) {
  if (control) return (vk >= 'A' && vk <= 'Z') ? vk - 'A' + 1 : 0;
  if (vk >= 'A' && vk <= 'Z') return shift ? vk : std::tolower(vk);
  if (vk >= '0' && vk <= '9') {
    static const char kShiftedDigits[] = "\0!\"#$%&'()";  // 0 has no shifted character here
    return shift ? kShiftedDigits[vk - '0'] : vk;
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return '0' + (vk - VK_NUMPAD0);
  switch (vk) {
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    case VK_SPACE: return ' ';
    case 0xBC: return shift ? '<' : ',';
    case 0xBD: return shift ? '=' : '-';
    case 0xBE: return shift ? '>' : '.';
    case 0xBF: return shift ? '?' : '/';
    default: return 0;
  }
}

}  // namespace

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  UINT charMessage = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  int vk = static_cast<int>(msg->wParam & 0xFF);
  if (vk == VK_PACKET) {
    // A double-byte character reaches a window as two messages: lead byte, then trail byte.
    unsigned code = HIWORD(msg->lParam);
    if (code > 0xFF) PostMessageA(msg->hwnd, charMessage, code >> 8, msg->lParam);
    PostMessageA(msg->hwnd, charMessage, code & 0xFF, msg->lParam);
    return TRUE;
  }
  bool shift, control;
  {
    std::lock_guard guard(state().lock);
    shift = keyDown(VK_SHIFT);
    control = keyDown(VK_CONTROL);
  }
  if (int c = characterOf(vk, shift, control)) PostMessageA(msg->hwnd, charMessage, static_cast<WPARAM>(c), msg->lParam);
  return TRUE;
}
