/*
 * Exercises the DirectPlay wrapper without a second process or a live session. It covers three
 * stages: no DirectPlay object yet, an object without a connection, and a connection taken from
 * the enumerated list. Depending on the call, failure shows as a false result, an HRESULT or a
 * thrown error. The last test checks the text shown for the error codes.
 */
#include "framework/net/direct_play.h"

#include <gtest/gtest.h>

#include "tests/support/message_box_recorder.h"

namespace {

TEST(DirectPlayWrapper, WithoutASessionNothingHappensAndTransfersFail) {
  qkCDirectPlay play;
  EXPECT_FALSE(play.isLobbyLaunched());
  EXPECT_EQ(play.getConnectionSettingsBuffer(), nullptr);
  EXPECT_FALSE(play.connectFromLobby());
  play.destroyPlayer(0);  // no local player: nothing to do
  play.closeToNewPlayers();
  DPID from = 0, to = 0;
  DWORD size = 4;
  char buffer[4];
  EXPECT_EQ(play.send(0, DPSEND_GUARANTEED, buffer, 4), E_FAIL);
  EXPECT_EQ(play.receive(&from, &to, DPRECEIVE_ALL, buffer, &size), E_FAIL);
  EXPECT_FALSE(play.enumConnections(nullptr));
  // The return value tells about the connection, not the object. That is why receive below changes
  // from E_FAIL to DPERR_NOMESSAGES although this call returned false.
  EXPECT_FALSE(play.initialize(nullptr));  // an object, but no connection
  EXPECT_NE(play.getPlay(), nullptr);
  EXPECT_EQ(play.receive(&from, &to, DPRECEIVE_ALL, buffer, &size), DPERR_NOMESSAGES);
}

TEST(DirectPlayWrapper, FailuresThrowTheirCodes) {
  qkCDirectPlay play;
  // Errors are thrown as pointers and belong to whoever catches them, so the code is read before
  // the delete. A result of -1 means that nothing was thrown.
  auto codeOf = [](auto action) {
    try {
      action();
    } catch (qkCError* error) {
      int code = error->getCode();
      delete error;
      return code;
    }
    return -1;
  };
  EXPECT_EQ(codeOf([&] { play.hostSession("x", 8); }), qkCDirectPlayError::SessionCreate);
  EXPECT_EQ(codeOf([&] { play.createPlayer("x"); }), qkCDirectPlayError::PlayerCreate);
  // Unlike id 0 in the test above, a real player id with no session behind it is an error.
  EXPECT_EQ(codeOf([&] { play.destroyPlayer(5); }), qkCDirectPlayError::PlayerDestroy);
  play.initialize(nullptr);
  // Hosting needs a chosen connection.
  EXPECT_EQ(codeOf([&] { play.hostSession("x", 8); }), qkCDirectPlayError::SessionCreate);
  EXPECT_FALSE(play.isHosting());
}

TEST(DirectPlayWrapper, TheConnectionListHoldsTcpIpOnly) {
  qkCDirectPlay play;
  // The false result is ignored on purpose: the object it leaves behind is all that enumeration
  // needs.
  play.initialize(nullptr);
  qkCDirectPlayConnectionList list;
  EXPECT_TRUE(play.enumConnections(&list));
  ASSERT_EQ(list.getCount(), 1);
  EXPECT_EQ(list.get(0)->getType(), 1);
  EXPECT_EQ(list.get(0)->getShortName(), "TCP/IP");
  // The connection comes from the list entry, so it is used before the list is cleared.
  EXPECT_TRUE(play.initializeConnection(list.get(0)->getConnection()));
  list.clear();
  EXPECT_EQ(list.getCount(), 0);
}

TEST(DirectPlayWrapper, ReportsShowTheTextOfTheirCode) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {0, "ロビーの作成に失敗しました"},
      {3, "プレイヤの作成に失敗しました"},
      {4, "DirectPlay3Aの作成に失敗しました"},
      {6, "DirectPlayのセッションの作成に失敗しました"},
      {8, "DirectPlayのプレイヤの破棄に失敗しました"},
      {10, "DirectPlayのプレイヤのグループへの追加に失敗しました"},
      {11, "DirectPlayでエラーが発生しました"},
  };
  MessageBoxRecorder boxes;
  // The cast gives the null its type. With no text supplied, the error has to show the message
  // belonging to its code.
  for (const Case& c : cases) qkCDirectPlayError(c.code, static_cast<const char*>(nullptr)).report(nullptr);
  auto shown = boxes.boxes();
  // This must stop the test on a mismatch, because the loop below indexes cases by the number of
  // boxes shown.
  ASSERT_EQ(shown.size(), std::size(cases));
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].text, cases[i].text);
    EXPECT_EQ(shown[i].caption, "");
  }
}

}  // namespace
