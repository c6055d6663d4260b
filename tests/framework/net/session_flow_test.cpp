// A host and two clients in one process, over 127.0.0.1.
#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/net/session_settings.h"
#include "tests/framework/net/peer.h"

namespace {

class SessionFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = platform::net::sessionSettings();
    platform::net::SessionSettings s = m_saved;
    s.basePort = 0;  // any free port; clients are given it
    // A look ends as soon as the host answers; a host slowed by a busy machine can take longer than
    // the program's half second, and a join that found nothing fails.
    s.enumerationTimeoutMs = 20000;
    platform::net::setSessionSettings(s);
    host = std::make_unique<Peer>();
    host->host("ホスト");
  }
  void TearDown() override { platform::net::setSessionSettings(m_saved); }

  std::unique_ptr<Peer> joined(const char* name, BYTE dataMark) {
    auto p = std::make_unique<Peer>();
    EXPECT_TRUE(p->join(host->port(), name));
    BYTE data[52] = {dataMark};
    p->play.setPlayerData(data, sizeof data, DPSET_GUARANTEED);
    return p;
  }
  static void expectSystem(Peer& p, DWORD type, DPID player) {
    auto r = p.next();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->systemType(), type);
    EXPECT_EQ(r->systemPlayer(), player);
  }

  std::unique_ptr<Peer> host;
  platform::net::SessionSettings m_saved;
};

TEST_F(SessionFlow, ClientsFindAndJoinAndEveryoneHearsOfNewPlayersBeforeTheirData) {
  Peer looker;
  looker.look(host->port());
  qkCDirectPlaySessionList sessions;
  EXPECT_TRUE(looker.play.enumSessions(&sessions, 0));
  ASSERT_EQ(sessions.getCount(), 1);
  EXPECT_STREQ(sessions.get(0)->getSessionName(), "ホスト");
  EXPECT_EQ(sessions.get(0)->getDesc().dwMaxPlayers, 8u);
  EXPECT_EQ(sessions.get(0)->getDesc().dwCurrentPlayers, 1u);

  auto c1 = joined("one", 1);
  auto c2 = joined("two", 2);
  DPID ids[] = {host->id(), c1->id(), c2->id()};
  for (DPID id : ids) EXPECT_NE(id, 0u);
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_NE(ids[1], ids[2]);
  EXPECT_NE(ids[0], ids[2]);
  EXPECT_TRUE(c1->play.isJoined());
  EXPECT_EQ(c1->play.getSessionName(), "ホスト");

  for (Peer* p : {host.get(), c1.get()}) {
    if (p == host.get()) {
      auto created = p->next();
      ASSERT_TRUE(created);
      ASSERT_EQ(created->systemType(), DPSYS_CREATEPLAYERORGROUP);
      auto* m = reinterpret_cast<const DPMSG_CREATEPLAYERORGROUP*>(created->bytes.data());
      EXPECT_EQ(m->dpId, c1->id());
      EXPECT_STREQ(m->dpnName.lpszShortNameA, "one");
      auto data = p->next();
      ASSERT_TRUE(data);
      ASSERT_EQ(data->systemType(), DPSYS_SETPLAYERORGROUPDATA);
      auto* d = reinterpret_cast<const DPMSG_SETPLAYERORGROUPDATA*>(data->bytes.data());
      EXPECT_EQ(d->dpId, c1->id());
      ASSERT_EQ(d->dwDataSize, 52u);
      EXPECT_EQ(static_cast<const BYTE*>(d->lpData)[0], 1);
    }
    expectSystem(*p, DPSYS_CREATEPLAYERORGROUP, c2->id());
    expectSystem(*p, DPSYS_SETPLAYERORGROUPDATA, c2->id());
  }
  // No one hears of its own player.
  EXPECT_FALSE(c2->next(200));
}

TEST_F(SessionFlow, MessagesArriveInOrderStampedWithTheSenderAndBroadcastsAreNotEchoed) {
  auto c1 = joined("one", 0);
  auto c2 = joined("two", 0);
  constexpr int kCount = 300;
  for (int i = 0; i < kCount; ++i) ASSERT_TRUE(c1->sendText(host->id(), "m" + std::to_string(i)));
  ASSERT_TRUE(c1->sendText(DPID_ALLPLAYERS, "to all"));
  int expected = 0;
  while (expected < kCount) {
    auto r = host->next();
    ASSERT_TRUE(r);
    if (r->from == DPID_SYSMSG) continue;
    EXPECT_EQ(r->from, c1->id());
    EXPECT_EQ(r->to, host->id());
    ASSERT_EQ(r->text(), "m" + std::to_string(expected++));
  }
  auto broadcast = host->next();
  ASSERT_TRUE(broadcast);
  EXPECT_EQ(broadcast->text(), "to all");
  auto atTwo = c2->nextMessage();
  ASSERT_TRUE(atTwo);
  EXPECT_EQ(atTwo->text(), "to all");
  EXPECT_EQ(atTwo->from, c1->id());
  // The hub keeps one order: had the broadcast come back to its sender, it would be before this.
  ASSERT_TRUE(host->sendText(c1->id(), "after"));
  auto atOne = c1->nextMessage();
  ASSERT_TRUE(atOne);
  EXPECT_EQ(atOne->text(), "after");
}

TEST_F(SessionFlow, ALateJoinerIsRefusedOnceTheSessionIsClosedToNewPlayers) {
  host->play.closeToNewPlayers();
  Peer late;
  late.look(host->port());
  qkCDirectPlaySessionList available, all;
  late.play.enumSessions(&available, 0);
  EXPECT_EQ(available.getCount(), 0);
  late.play.enumSessions(&all, DPENUMSESSIONS_ALL);
  ASSERT_EQ(all.getCount(), 1);
  EXPECT_TRUE(all.get(0)->getDesc().dwFlags & DPSESSION_NEWPLAYERSDISABLED);
  EXPECT_FALSE(late.play.joinSession(all.get(0)));
  EXPECT_TRUE(late.play.isJoined());  // set even when the join fails, so that closing closes
}

TEST_F(SessionFlow, DeparturesAreSeenByEveryoneWhoRemains) {
  auto c1 = joined("one", 0);
  auto c2 = joined("two", 0);
  DPID one = c1->id(), two = c2->id();
  while (host->next(300)) {
  }
  while (c1->next(100)) {
  }
  c2.reset();  // leaves: destroys its player and closes
  expectSystem(*host, DPSYS_DESTROYPLAYERORGROUP, two);
  expectSystem(*c1, DPSYS_DESTROYPLAYERORGROUP, two);

  // The host puts a player out: the others hear of it, the player's own session is lost.
  auto c3 = joined("three", 0);
  while (host->next(300)) {
  }
  while (c1->next(300)) {
  }
  host->play.destroyPlayer(c3->id());
  expectSystem(*c1, DPSYS_DESTROYPLAYERORGROUP, c3->id());
  auto lost = c3->next();
  ASSERT_TRUE(lost);
  EXPECT_EQ(lost->systemType(), DPSYS_SESSIONLOST);
  // A client may not put anyone out.
  try {
    c1->play.destroyPlayer(host->id());
    ADD_FAILURE() << "no error";
  } catch (qkCError* error) {
    EXPECT_EQ(error->getCode(), qkCDirectPlayError::PlayerDestroy);
    delete error;
  }
  EXPECT_NE(one, 0u);
}

TEST_F(SessionFlow, WhenTheHostLeavesEveryClientIsToldTheSessionIsLost) {
  auto c1 = joined("one", 0);
  auto c2 = joined("two", 0);
  host.reset();
  for (Peer* p : {c1.get(), c2.get()}) {
    std::optional<Received> r;
    do r = p->next();
    while (r && r->systemType() != DPSYS_SESSIONLOST);
    ASSERT_TRUE(r);
    EXPECT_NE(p->play.send(DPID_ALLPLAYERS, DPSEND_GUARANTEED, const_cast<char*>("x"), 1), DP_OK);
  }
}

TEST_F(SessionFlow, AnIdleSessionUsesAlmostNoProcessorTime) {
  auto c1 = joined("one", 0);
  auto c2 = joined("two", 0);
  std::atomic<bool> stop{false};
  // A receive loop as the network thread runs it.
  std::thread receiver([&] {
    while (!stop) {
      Received r;
      r.bytes.resize(2048);
      DWORD size = 2048;
      if (c1->play.receive(&r.from, &r.to, DPRECEIVE_ALL, r.bytes.data(), &size) != DP_OK) c1->play.waitForMessage(100);
    }
  });
  timespec before{}, after{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
  stop = true;
  receiver.join();
  double used = (after.tv_sec - before.tv_sec) + (after.tv_nsec - before.tv_nsec) / 1e9;
  // A polling loop would take a whole core for the whole second.
  EXPECT_LT(used, 0.2);
}

}  // namespace
