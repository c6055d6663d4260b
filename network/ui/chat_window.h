// The chat window of a network game: the participants' lines and the session's notices, an input
// line, and a destination box per participant. Lines reach it posted by the main window; it sends
// its own lines through the session.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "framework/window/window.h"
#include "platform/net/dplay.h"

class DPlay;

class KRVCChatWindow : public qkCWindow {
 public:
  static constexpr const char* kClassName = "CHAT_WIN";
  static constexpr int kMaxLines = 50;
  static constexpr int kRowBytes = 64;
  static constexpr int kRowHeight = 12;
  enum Control { kLog = 1000, kInput = 1001, kSend = 1002, kFirstBox = 1003, kBeep = 1011, kFirstMark = 1012 };
  enum Flag : std::uint8_t { kToSome = 1, kNotice = 2, kWithRecipients = 4 };

  struct Line {
    DPID player = 0;
    std::string name;
    std::string text;
    std::uint8_t flags = 0;
    std::vector<std::pair<int, std::string>> recipients;  // slot, display name
  };

  // ring plays the chat's ring (sound 15) through the main window's sound player.
  KRVCChatWindow(qkCWindow* owner, DPlay& session, std::function<void()> ring);
  ~KRVCChatWindow() override;

  void show(int command);
  void sendChatMessage();
  void addLine(DPID player, const std::string& text, std::uint8_t flags);
  void addNotice(DPID player, const std::string& text) { addLine(player, text, kNotice); }

  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

  const std::deque<Line>& lines() const { return m_lines; }
  std::uint16_t getRecipientMask() const { return m_recipientMask; }
  bool showsSideMarks() const { return m_bSideMarks; }
  // Whether mark i shows its participant's side holding the game (the normal look) rather than
  // taking part (the pressed look).
  bool showsHolding(int box) const { return box >= 0 && box < 8 && m_holdingLook[static_cast<std::size_t>(box)]; }
  // The number of 12-pixel rows a line takes.
  static int rowsOf(const Line& line);

 private:
  void createChildren();
  void showMembers(UINT message);
  void drawLine(const DRAWITEMSTRUCT& item);
  void drawMark(const DRAWITEMSTRUCT& item);
  // The twice-a-second look at the sides that hold the game: a mark is repainted when its look changes.
  void refreshMarkLooks();
  // The participant of box i: the slot i before play, the player of side i in play; -1 none.
  int slotOfBox(int box) const;
  HWND item(int id) const { return GetDlgItem(m_hWnd, id); }

  DPlay& m_session;
  std::function<void()> m_ring;
  std::uint16_t m_recipientMask = 0;
  bool m_bShown = false;
  bool m_bSideMarks = false;
  std::uint8_t m_lastOwnMask = 0;
  std::deque<Line> m_lines;
  std::array<bool, 8> m_holdingLook{};
  UINT_PTR m_nTimer = 0;
};
