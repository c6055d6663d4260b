#include "framework/base/error.h"

#include <atomic>

#include "framework/app/application.h"
#include "framework/base/char_buffer.h"
#include "platform/core/message_box.h"
#include "platform/core/paths.h"

namespace {
std::atomic<bool> g_systemCaptionWithoutMessage{false};
}  // namespace

qkCError::qkCError(int code, const qkCCharBuffer* message) : m_nCode(code) {
  if (message) m_message = message->getText();
}

qkCError::qkCError(int code, const char* message) : m_nCode(code) {
  if (message) m_message = message;
}

void qkCError::useSystemCaptionWithoutMessage(bool use) { g_systemCaptionWithoutMessage = use; }

int qkCError::report(HWND owner, const char* text) {
  if (!owner) owner = qkCApplication::mainWindowHandle();
  // A null caption is the box's own default; an empty one shows no caption.
  const char* caption = m_message.empty() && g_systemCaptionWithoutMessage ? nullptr : m_message.c_str();
  return MessageBoxA(owner, text ? text : "", caption, MB_OK);
}

const char* qkCFileError::textOf(int code) {
  switch (code) {
    case Open: return "ファイルのオープンに失敗しました";
    case Read: return "ファイルの読み込みに失敗しました";
    case Write: return "ファイルの書き込みに失敗しました";
    case Seek: return "ファイルのシークに失敗しました";
    case Close: return "ファイルのクローズに失敗しました";
    default: return "ファイルエラーが発生しました";
  }
}

int qkCFileError::report(HWND owner, const char*) {
  // The caption names the file: shown in the form every other path is shown to the player.
  if (m_message.find_first_of("\\/") != std::string::npos) m_message = platform::shownPath(m_message);
  return qkCError::report(owner, textOf(m_nCode));
}
