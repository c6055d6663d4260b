/*
 * Answers each message box through one process-wide handler or, when none is installed, prints it
 * to standard error and picks the default button. The button list derived from the type decides
 * that fallback answer.
 */
#include "platform/core/message_box.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/core/cp932.h"

namespace platform {

namespace {
std::mutex g_handlerLock;
MessageBoxHandler g_handler;

}  // namespace

std::vector<int> messageBoxButtons(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard<std::mutex> guard(g_handlerLock);
  std::swap(g_handler, handler);
  return handler;
}

int defaultButtonOf(UINT type) {
  auto buttons = messageBoxButtons(type);
  // The default-button bits start at bit 8: MB_DEFBUTTON2 (0x100) gives index 1, IDNO for
  // MB_YESNO. An index past the last button falls back to the first.
  std::size_t index = (type & MB_DEFMASK) >> 8;
  return index < buttons.size() ? buttons[index] : buttons[0];
}

}  // namespace platform

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if (!caption) caption = kDefaultMessageBoxCaption;
  platform::MessageBoxHandler handler;
  {
    // Copied out so the lock is free while the box is open; otherwise a handler that shows another
    // box would deadlock.
    std::lock_guard<std::mutex> guard(platform::g_handlerLock);
    handler = platform::g_handler;
  }
  if (handler) return handler(owner, text ? text : "", caption, type);
  std::fprintf(stderr, "[%s] %s\n", cp932::toUtf8(caption).c_str(),
               cp932::toUtf8(text ? text : "").c_str());
  return platform::defaultButtonOf(type);
}
