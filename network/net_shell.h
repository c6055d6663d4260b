// What network play asks of the windows: the listening window's events, the main window's chat
// relays and the condition dialog's side states. The defaults are what a session without windows
// does (events go to the listener by the platform's messages, the rest is dropped).
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/message_queue.h"
#include "platform/net/dplay.h"

// WM_USER + 10105: wParam a KRVCNetEvent, lParam a player id or 0.
constexpr UINT WM_NET_EVENT = 0x0400 + 10105;

enum KRVCNetEvent : int {
  NETEVENT_PLAYER_JOINED = 1,
  NETEVENT_PLAYER_LEFT = 2,
  NETEVENT_VERSION_MISMATCH = 3,
  NETEVENT_REFUSED = 4,
  NETEVENT_BECAME_HOST = 5,
  NETEVENT_CANNOT_JOIN = 6,
  // The session is gone for good: the host left and nobody could take over.
  NETEVENT_SESSION_LOST = 7,
  // A map or saved game has arrived whole and waits to be loaded (to the main window only).
  NETEVENT_DATA_ARRIVED = 8,
  // Changes of the world arrived and wait to be made (to the main window only).
  NETEVENT_WORLD_UPDATES = 9,
};

// Flags of a chat line: to some participants only, a notice, an own line with its recipients.
enum KRVCChatLineFlag : std::uint8_t { kChatToSome = 1, kChatNotice = 2, kChatWithRecipients = 4 };

class KRVCNetThread;

class KRVCNetShell {
 public:
  virtual ~KRVCNetShell() = default;
  virtual void postEvent(HWND listener, KRVCNetEvent event, DPID player) {
    PostMessageA(listener, WM_NET_EVENT, static_cast<WPARAM>(event), static_cast<LPARAM>(player));
  }
  // Waits until the listener has handled the event.
  virtual void sendEvent(HWND listener, KRVCNetEvent event, DPID player) {
    SendMessageA(listener, WM_NET_EVENT, static_cast<WPARAM>(event), static_cast<LPARAM>(player));
  }
  // The session is ending: the main window closes the chat and stops its watchdog.
  virtual void sessionStopping() {}
  // The session was lost (the host went and nobody could take over): the network game must end.
  virtual void sessionLost() {}
  // A map or saved game has arrived whole: KRVCNetThread::loadArrivedData must run. Without windows
  // it runs here; the main window runs it on its own thread, where the world's message about a bad
  // file belongs.
  virtual void loadArrivedData(KRVCNetThread& thread);
  // Changes of the world arrived: KRVCNetThread::applyWorldUpdates must run on the thread that owns
  // the world. Without windows there is no such thread and it runs here, on the network thread.
  virtual void applyWorldUpdates(KRVCNetThread& thread);
  // The line-cut box, owned by the listener (or the active window when null).
  virtual void showLineCut(HWND owner, const std::string& text) {}
  // The chat window is shown or hidden (the network dialogs' "チャットウィンドウ" box).
  virtual void showChat(bool show) {}
  // Chat relays of the main window.
  virtual void postChatText(DPID from, const std::string& text, std::uint8_t flags) {}
  virtual void addChatLine(DPID from, const std::string& text) {}
  virtual void updateChatMembers() {}
  virtual void removeChatMember(int member) {}
  virtual void showChatSideMarks() {}
  virtual void showChatPlayerMarks() {}
  // The condition dialog.
  virtual void notifyConditionsReceived() {}
  virtual void getSideEntryStates(std::uint8_t states[8]) {
    for (int i = 0; i < 8; ++i) states[i] = 0;
  }
  virtual void setSideEntryStates(const std::uint8_t states[8]) {}
};
