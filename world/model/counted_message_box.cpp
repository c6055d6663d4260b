/*
 * Keeps m_nOpenDialogs raised while MessageBoxA blocks, since its modal loop still dispatches
 * messages to the game's windows.
 */
#include "platform/core/message_box.h"
#include "world/model/game.h"

int KRVCGame::showCountedMessageBox(HWND owner, const char* text, const char* caption, UINT type) const {
  ++m_nOpenDialogs;
  const int answer = MessageBoxA(owner, text, caption, type);
  --m_nOpenDialogs;
  return answer;
}
