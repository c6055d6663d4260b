// The height of a chat line: as many 12-pixel rows as its characters take when laid out in rows of
// 64 bytes, where a double-byte character never starts in a row's last byte.
#include <gtest/gtest.h>

#include <string>

#include "network/ui/chat_window.h"

namespace {

using W = KRVCChatWindow;

W::Line line(DPID player, const std::string& name, const std::string& text, std::uint8_t flags,
             std::vector<std::pair<int, std::string>> recipients = {}) {
  W::Line l;
  l.player = player;
  l.name = name;
  l.text = text;
  l.flags = flags;
  l.recipients = std::move(recipients);
  return l;
}

}  // namespace

TEST(NetChatRows, ALineTakesTheRowsItsCharactersAreDrawnIn) {
  const std::string a63(63, 'a');
  const struct {
    const char* what;
    W::Line line;
    int rows;
  } cases[] = {
      {"empty notice", line(0, "", "", W::kNotice), 1},
      {"64 bytes of notice", line(0, "", std::string(64, 'a'), W::kNotice), 1},
      {"65 bytes of notice", line(0, "", std::string(65, 'a'), W::kNotice), 2},
      // "<" + "ab" + ">:" and 59 bytes: 64.
      {"line to all, full row", line(7, "ab", ">:" + std::string(59, 'a'), 0), 1},
      {"line to all, one more", line(7, "ab", ">:" + std::string(60, 'a'), 0), 2},
      // ">>" + "x" + "," + "y" + ":" and 58 bytes: 64; the own name is not drawn, and there is no
      // separator after the last recipient.
      {"own line to two, full row", line(7, "me", ":" + std::string(58, 'a'), W::kToSome | W::kWithRecipients, {{1, "x"}, {2, "y"}}), 1},
      {"own line to two, one more", line(7, "me", ":" + std::string(59, 'a'), W::kToSome | W::kWithRecipients, {{1, "x"}, {2, "y"}}), 2},
      // The sender's name and ">>:": no mark in front.
      {"received line to some", line(7, "bc", ">>:" + std::string(59, 'a'), W::kToSome), 1},
      // 128 bytes, but the double-byte character cannot start in byte 63: it opens the second row,
      // which then has no room for the last byte.
      {"double-byte at a row's end", line(0, "", a63 + "あ" + a63, W::kNotice), 3},
  };
  for (const auto& c : cases) EXPECT_EQ(W::rowsOf(c.line), c.rows) << c.what;
}
