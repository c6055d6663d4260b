/*
 * Picks the message for a DirectSound error code and hands it to qkCError::report, ignoring the
 * caller's text.
 */
#include "framework/sound/direct_sound_error.h"

const char* qkCDirectSoundError::textOf(int code) {
  if (code == CreateFailed) return "DirectSoundの初期化に失敗しました\nサウンドデバイスは使用できません";
  return "DirectSoundでエラーが発生しました";
}

int qkCDirectSoundError::report(HWND owner, const char*) { return qkCError::report(owner, textOf(m_nCode)); }
