// The hub against members that misbehave: raw connections speak the frames directly.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <optional>
#include <thread>

#include "platform/core/kernel.h"
#include "platform/net/dplay.h"
#include "platform/net/hub.h"
#include "platform/net/member_link.h"
#include "platform/net/roster.h"
#include "platform/net/session_settings.h"
#include "platform/net/socket.h"
#include "platform/net/wire.h"

namespace {
using namespace platform::net;

const GUID kApp = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

struct Received {
  DPID from = 0;
  std::vector<BYTE> bytes;
  DWORD systemType() const { return from == DPID_SYSMSG ? reinterpret_cast<const DPMSG_GENERIC*>(bytes.data())->dwType : 0; }
  DPID systemPlayer() const { return reinterpret_cast<const DPMSG_DESTROYPLAYERORGROUP*>(bytes.data())->dpId; }
};

// A member that behaves, through the service's own interface.
class Member {
 public:
  Member() {
    DirectPlayCreate(&m_play);
    m_event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  }
  ~Member() {
    m_play->Release();
    CloseHandle(m_event);
  }
  // An empty address opens the session on all interfaces, as the program does.
  void host(const char* address = "127.0.0.1") {
    std::vector<BYTE> blob = DirectPlayCreateTcpAddress(address);
    ASSERT_EQ(m_play->InitializeConnection(blob.data(), 0), DP_OK);
    DPSESSIONDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.guidApplication = kApp;
    desc.dwMaxPlayers = 8;
    char name[] = "hub";
    desc.lpszSessionNameA = name;
    ASSERT_EQ(m_play->Open(&desc, DPOPEN_CREATE), DP_OK);
    createPlayer();
  }
  void join(WORD port, const std::string& hostAddress = "127.0.0.1") {
    std::string address = hostAddress + ":" + std::to_string(port);
    std::vector<BYTE> blob = DirectPlayCreateTcpAddress(address.c_str());
    ASSERT_EQ(m_play->InitializeConnection(blob.data(), 0), DP_OK);
    DPSESSIONDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.guidApplication = kApp;
    GUID found{};
    auto callback = [](const DPSESSIONDESC2* s, DWORD*, DWORD flags, void* context) -> BOOL {
      if (flags & DPESC_TIMEDOUT) return FALSE;
      *static_cast<GUID*>(context) = s->guidInstance;
      return TRUE;
    };
    ASSERT_EQ(m_play->EnumSessions(&desc, 0, callback, &found, 0), DP_OK);
    desc.guidInstance = found;
    ASSERT_EQ(m_play->Open(&desc, DPOPEN_JOIN), DP_OK);
    createPlayer();
  }
  std::optional<Received> next(int timeoutMs = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      Received r;
      r.bytes.resize(70000);
      DWORD size = static_cast<DWORD>(r.bytes.size());
      DPID to = 0;
      if (m_play->Receive(&r.from, &to, DPRECEIVE_ALL, r.bytes.data(), &size) == DP_OK) {
        r.bytes.resize(size);
        return r;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      WaitForSingleObject(m_event, static_cast<DWORD>(left.count()));
    }
  }
  IDirectPlay4A* play() { return m_play; }
  HANDLE event() const { return m_event; }
  DPID id() const { return m_id; }

 private:
  void createPlayer() {
    char name[] = "member";
    DPNAME dpName{sizeof(DPNAME), 0, name, nullptr};
    ASSERT_EQ(m_play->CreatePlayer(&m_id, &dpName, m_event, nullptr, 0, 0), DP_OK);
  }
  IDirectPlay4A* m_play = nullptr;
  HANDLE m_event = nullptr;
  DPID m_id = 0;
};

Guid16 appGuid() {
  Guid16 app;
  std::memcpy(app.data(), &kApp, 16);
  return app;
}

sockaddr_in loopbackAt(WORD port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

FrameWriter helloFor(HelloPurpose purpose, const Guid16& instance) {
  FrameWriter hello(FrameKind::Hello);
  hello.bytes(kHelloMagic, 4).u16(kProtocolVersion).guid(appGuid()).u8(static_cast<std::uint8_t>(purpose)).guid(instance);
  return hello;
}

// The secret a hand-played player holds, and the digest of it that rosters carry.
Guid16 secretOf(std::uint32_t player) {
  Guid16 secret{};
  for (std::size_t i = 0; i < secret.size(); ++i) secret[i] = static_cast<std::uint8_t>(player * 31 + i);
  return secret;
}

Digest32 proofOf(std::uint32_t player) {
  Guid16 secret = secretOf(player);
  return sha256(secret.data(), secret.size());
}

// The secret a hand-played player takes once it is back with a new hub, and its digest.
Guid16 nextSecretOf(std::uint32_t player) {
  Guid16 secret = secretOf(player);
  for (auto& b : secret) b = static_cast<std::uint8_t>(b ^ 0x5A);
  return secret;
}

Digest32 nextProofOf(std::uint32_t player) {
  Guid16 secret = nextSecretOf(player);
  return sha256(secret.data(), secret.size());
}

// A rejoin presenting a secret and the digest of the one that follows it.
FrameWriter rejoinWith(const Guid16& instance, std::uint32_t player, const Guid16& secret, const Digest32& next) {
  return helloFor(HelloPurpose::Rejoin, instance).u32(player).guid(secret).digest(next);
}

FrameWriter rejoinAs(const Guid16& instance, std::uint32_t player) {
  return rejoinWith(instance, player, secretOf(player), nextProofOf(player));
}

// A connection that speaks frames by hand.
class RawPeer {
 public:
  RawPeer(WORD port, const GUID& instance, const Guid16& token = Guid16{}) : m_socket(connectWithin(loopbackAt(port), 2000)) {
    Guid16 inst;
    std::memcpy(inst.data(), &instance, 16);
    write(helloFor(HelloPurpose::Join, inst).guid(token).finish());
  }
  // A connection made elsewhere, on which nothing has been said yet.
  explicit RawPeer(Socket socket) : m_socket(std::move(socket)) {}
  int fd() const { return m_socket.fd(); }
  void write(const std::string& bytes) { ASSERT_TRUE(sendAll(m_socket.fd(), bytes)); }
  std::optional<Frame> read(int timeoutMs = 5000) {
    for (;;) {
      if (auto f = m_input.next()) return f;
      pollfd p{m_socket.fd(), POLLIN, 0};
      if (::poll(&p, 1, timeoutMs) != 1) return std::nullopt;
      std::uint8_t buffer[4096];
      ssize_t n = ::recv(m_socket.fd(), buffer, sizeof buffer, 0);
      if (n <= 0) return std::nullopt;
      m_input.append(buffer, static_cast<std::size_t>(n));
    }
  }
  DPID createPlayer() {
    auto accept = read();
    EXPECT_TRUE(accept && accept->kind == FrameKind::JoinAccept);
    write(FrameWriter(FrameKind::CreatePlayer).shortText("raw", 12).digest(Digest32{}).finish());
    auto created = read();
    if (!created || created->kind != FrameKind::PlayerCreated) return 0;
    FrameReader r(created->body.data(), created->body.size());
    return r.u32();
  }
  // Takes up to size bytes that wait, without looking at them, and counts them; false once the hub
  // has closed.
  bool drainSome(std::size_t size, std::size_t* taken = nullptr) {
    std::vector<char> buffer(size);
    pollfd p{m_socket.fd(), POLLIN, 0};
    if (::poll(&p, 1, 0) != 1) return true;
    const ssize_t n = ::recv(m_socket.fd(), buffer.data(), size, 0);
    if (n > 0 && taken) *taken = static_cast<std::size_t>(n);
    return n > 0;
  }
  // Keeps what the system holds for this end small, so that what it does not take waits with the
  // hub: a loopback connection may otherwise hold tens of megabytes.
  void limitReceiveBuffer(int bytes) { ::setsockopt(m_socket.fd(), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes); }
  // True when the hub has closed the connection by now, without waiting.
  bool endedAlready() {
    pollfd p{m_socket.fd(), POLLIN, 0};
    char c;
    return ::poll(&p, 1, 0) == 1 && ::recv(m_socket.fd(), &c, 1, MSG_DONTWAIT | MSG_PEEK) == 0;
  }
  // True when the hub closed the connection.
  bool closedByHub() {
    while (auto f = read()) {
    }
    char c;
    return ::recv(m_socket.fd(), &c, 1, 0) == 0;
  }

 private:
  Socket m_socket;
  FrameAssembler m_input;
};

class HubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = sessionSettings();
    SessionSettings s = m_saved;
    s.basePort = 0;
    // A look ends as soon as the host answers; a host slowed by a busy machine can take longer than
    // the program's half second, and a join that found nothing fails.
    s.enumerationTimeoutMs = 20000;
    setSessionSettings(s);
  }
  void TearDown() override { setSessionSettings(m_saved); }
  static GUID instanceOf(IDirectPlay4A* play) {
    std::vector<BYTE> buffer(512);
    DWORD size = static_cast<DWORD>(buffer.size());
    EXPECT_EQ(play->GetSessionDesc(buffer.data(), &size), DP_OK);
    return reinterpret_cast<DPSESSIONDESC2*>(buffer.data())->guidInstance;
  }
  // The next system message of the given type, skipping others.
  static std::optional<Received> nextSystem(Member& m, DWORD type, int timeoutMs = 5000) {
    while (auto r = m.next(timeoutMs))
      if (r->systemType() == type) return r;
    return std::nullopt;
  }
  // Sends a message from one member to the other and waits until it is received there.
  static void passMessage(Member& from, Member& to, const char* text = "through") {
    ASSERT_EQ(from.play()->Send(from.id(), to.id(), DPSEND_GUARANTEED, const_cast<char*>(text), static_cast<DWORD>(std::strlen(text) + 1)), DP_OK);
    std::optional<Received> r;
    do r = to.next();
    while (r && r->from == DPID_SYSMSG);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->from, from.id());
    EXPECT_STREQ(reinterpret_cast<const char*>(r->bytes.data()), text);
  }
  SessionSettings m_saved;
};

TEST_F(HubTest, AMalformedFrameDropsOnlyItsSender) {
  struct Case {
    const char* what;
    std::string frame;
  } cases[] = {
      {"zero length", std::string(4, '\0')},
      {"length over the limit", std::string(4, '\xFF')},
      {"unknown kind", FrameWriter(static_cast<FrameKind>(0x7F)).finish()},
      {"send without recipient", FrameWriter(FrameKind::Send).u16(1).finish()},
      {"a second player", FrameWriter(FrameKind::CreatePlayer).shortText("again", 12).digest(Digest32{}).finish()},
      {"a system message from a member", FrameWriter(FrameKind::SysDestroyPlayer).u32(1).finish()},
      {"a member putting out another", FrameWriter(FrameKind::DestroyRemote).u32(1).finish()},
      {"player data longer than said", FrameWriter(FrameKind::SetPlayerData).u16(2).u32(0).finish()},
  };
  Member host, client;
  host.host();
  WORD port = host.play()->GetHostPort();
  client.join(port);
  ASSERT_TRUE(nextSystem(host, DPSYS_CREATEPLAYERORGROUP));
  GUID instance = instanceOf(host.play());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawPeer raw(port, instance);
    DPID rawId = raw.createPlayer();
    ASSERT_NE(rawId, 0u);
    raw.write(c.frame);
    EXPECT_TRUE(raw.closedByHub());
    auto gone = nextSystem(client, DPSYS_DESTROYPLAYERORGROUP);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->systemPlayer(), rawId);
    // The others go on.
    ASSERT_NO_FATAL_FAILURE(passMessage(client, host, "still here"));
  }
}

TEST_F(HubTest, TheHubStampsTheTrueSender) {
  Member host;
  host.host();
  RawPeer raw(host.play()->GetHostPort(), instanceOf(host.play()));
  DPID rawId = raw.createPlayer();
  // The body names no sender: whatever the peer writes after the recipient is payload.
  raw.write(FrameWriter(FrameKind::Send).u32(host.id()).u32(host.id()).finish());
  std::optional<Received> r;
  do r = host.next();
  while (r && r->from == DPID_SYSMSG);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->from, rawId);
}

TEST_F(HubTest, ASilentPeerIsFoundDeadAndItsPlayerDestroyed) {
  SessionSettings s = sessionSettings();
  s.pingIntervalMs = 100;
  // Short, but long enough for the host's own member, which does answer, to be heard on a busy
  // machine; the wait for the end below is longer still.
  s.silenceLimitMs = 2500;
  setSessionSettings(s);
  Member host;
  host.host();
  RawPeer raw(host.play()->GetHostPort(), instanceOf(host.play()));
  DPID rawId = raw.createPlayer();
  // The raw peer never answers the hub's pings.
  auto gone = nextSystem(host, DPSYS_DESTROYPLAYERORGROUP);
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->systemPlayer(), rawId);
}

TEST_F(HubTest, ReceiveReportsTheSizeNeededAndKeepsTheMessage) {
  Member host, client;
  host.host();
  client.join(host.play()->GetHostPort());
  std::vector<BYTE> big(3000, 0x5A);
  ASSERT_EQ(client.play()->Send(client.id(), host.id(), DPSEND_GUARANTEED, big.data(), 3000), DP_OK);
  ASSERT_TRUE(nextSystem(host, DPSYS_CREATEPLAYERORGROUP));
  BYTE small[16];
  DWORD size = sizeof small;
  DPID from = 0, to = 0;
  HRESULT result;
  while ((result = host.play()->Receive(&from, &to, DPRECEIVE_ALL, small, &size)) == DPERR_NOMESSAGES) {
    ASSERT_EQ(WaitForSingleObject(host.event(), 5000), WAIT_OBJECT_0);
  }
  EXPECT_EQ(result, DPERR_BUFFERTOOSMALL);
  EXPECT_EQ(size, 3000u);
  auto r = host.next();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->bytes, big);
  std::vector<BYTE> tooBig(kMaxFrameBody, 0);
  EXPECT_EQ(client.play()->Send(client.id(), 0, 0, tooBig.data(), kMaxFrameBody), DPERR_SENDTOOBIG);
}

TEST_F(HubTest, TheLargestMessageTheHubCanRelayArrivesAndOneByteMoreFailsAtTheSender) {
  Member host, client;
  host.host();
  client.join(host.play()->GetHostPort());
  ASSERT_TRUE(nextSystem(host, DPSYS_CREATEPLAYERORGROUP));
  // The relayed frame is longer than the sent one; sizes the hub could not pass on must fail here.
  for (DWORD size : {kMaxMessageSize + 1, kMaxMessageSize + 2, kMaxMessageSize + 4}) {
    std::vector<BYTE> bytes(size, 1);
    EXPECT_EQ(client.play()->Send(client.id(), host.id(), 0, bytes.data(), size), DPERR_SENDTOOBIG) << size;
  }
  std::vector<BYTE> largest(kMaxMessageSize, 0x33);
  ASSERT_EQ(client.play()->Send(client.id(), host.id(), 0, largest.data(), kMaxMessageSize), DP_OK);
  auto r = host.next();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->from, client.id());
  EXPECT_EQ(r->bytes, largest);
}

TEST_F(HubTest, PlacesAreCountedByPlayersAndAClosedSessionTakesNoOne) {
  in_addr loopback{htonl(INADDR_LOOPBACK)};
  std::unique_ptr<SessionHub> hub = SessionHub::open(loopback, 0, 1, appGuid(), "two places", 2);
  ASSERT_TRUE(hub);
  GUID instance;
  std::memcpy(&instance, hub->instance().data(), 16);
  auto owner = std::make_unique<RawPeer>(hub->port(), instance, hub->ownerToken());
  ASSERT_NE(owner->createPlayer(), 0u);
  // A connection that joined and made no player holds no place.
  RawPeer idle(hub->port(), instance);
  ASSERT_TRUE(idle.read());
  RawPeer second(hub->port(), instance);
  EXPECT_NE(second.createPlayer(), 0u);
  EXPECT_EQ(hub->currentPlayers(), 2u);
  // Now the session is full: the idle connection cannot make a third player.
  idle.write(FrameWriter(FrameKind::CreatePlayer).shortText("late", 12).digest(Digest32{}).finish());
  EXPECT_TRUE(idle.closedByHub());
  EXPECT_EQ(hub->currentPlayers(), 2u);

  // Without its host the session is over; newcomers are turned away.
  owner.reset();
  EXPECT_TRUE(second.closedByHub());
  RawPeer newcomer(hub->port(), instance);
  auto answer = newcomer.read();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->kind, FrameKind::JoinRefuse);
}

// What a raw member takes for messages of the given size: each arrives in a frame, with length, kind,
// sender and receiver before the message.
constexpr std::size_t deliveredBytes(int messages, std::size_t size) { return messages * (size + 13); }

TEST_F(HubTest, AFloodingMemberIsSlowedAndNoReaderIsDroppedOrHeldUp) {
  SessionSettings s = sessionSettings();
  s.maxQueuedBytesPerMember = 2u << 20;
  // The slow reader below takes bytes but never answers a ping: on a busy machine the run lasts long
  // enough for it to count as silent, which is not what this test is about.
  s.silenceLimitMs = 3600 * 1000;
  setSessionSettings(s);
  Member host, flooder, other;
  host.host();
  flooder.join(host.play()->GetHostPort());
  other.join(host.play()->GetHostPort());
  // A member that reads, but slowly.
  RawPeer slow(host.play()->GetHostPort(), instanceOf(host.play()));
  ASSERT_NE(slow.createPlayer(), 0u);
  std::atomic<bool> draining{true};
  std::atomic<bool> slowClosed{false};
  std::atomic<std::size_t> slowTook{0};
  std::thread drain([&] {
    while (draining) {
      std::size_t took = 0;
      if (!slow.drainSome(16384, &took)) {
        slowClosed = true;
        return;
      }
      slowTook += took;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  ASSERT_TRUE(nextSystem(flooder, DPSYS_CREATEPLAYERORGROUP));
  // The hub reads nobody while the flood begins, as it does not read a sender that filled a reader's
  // backlog: the flood waits in the flooder's connection, and the urgent message comes behind it. A hub that keeps up
  // on its own would leave nothing for the urgent message to pass.
  struct ReadingHeld {
    ReadingHeld() { holdMemberReadingForTesting(true); }
    ~ReadingHeld() { release(); }
    void release() { holdMemberReadingForTesting(false); }
  } held;
  constexpr int kFloodMessages = 6000;
  constexpr std::size_t kFloodSize = 2000;
  // Far more than the hub reads from one member in a round; the hub may read one round's share
  // before it sees the hold.
  constexpr int kWaitingBeforeUrgent = 200;
  std::atomic<int> sent{0};
  std::thread flood([&] {
    std::vector<BYTE> bulk(kFloodSize, 0x11);
    for (int i = 0; i < kFloodMessages; ++i) {
      if (flooder.play()->Send(flooder.id(), 0, 0, bulk.data(), static_cast<DWORD>(bulk.size())) != DP_OK) break;
      sent = i + 1;
    }
  });
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (sent < kWaitingBeforeUrgent && std::chrono::steady_clock::now() < bound) std::this_thread::yield();
  char text[] = "urgent";
  const int sentBeforeUrgent = sent.load();
  ASSERT_EQ(other.play()->Send(other.id(), host.id(), 0, text, sizeof text), DP_OK);
  held.release();
  std::optional<Received> r;
  int floodedFirst = 0;
  for (;;) {
    r = host.next();
    ASSERT_TRUE(r) << "after " << floodedFirst << " flood messages, " << sent.load() << " sent";
    ASSERT_NE(r->systemType(), DPSYS_DESTROYPLAYERORGROUP);
    ASSERT_NE(r->systemType(), DPSYS_SESSIONLOST);
    if (r->from == other.id()) break;
    ++floodedFirst;
  }
  // Relayed in turn, the urgent message passes the flood's backlog: first-come relaying would hand
  // the host every flood message sent before it first. Counted, not timed, so a busy machine does
  // not decide it.
  EXPECT_GE(sentBeforeUrgent, kWaitingBeforeUrgent) << "the flooder's connection took no more";
  EXPECT_LT(floodedFirst, sentBeforeUrgent);
  flood.join();
  EXPECT_EQ(sent.load(), kFloodMessages);
  // Sent is not yet relayed: much of the flood still waits in the connections. The slow reader goes
  // on reading until all of it has come through, since one that stops reading is rightly dropped.
  const std::size_t flooded = deliveredBytes(kFloodMessages, kFloodSize);
  const auto throughBound = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (slowTook < flooded && !slowClosed && std::chrono::steady_clock::now() < throughBound)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  draining = false;
  drain.join();
  // The slow reader was never put out, though several times its limit passed through to it.
  EXPECT_FALSE(slowClosed.load());
  EXPECT_GE(slowTook.load(), flooded);
  while (auto more = host.next(200)) EXPECT_NE(more->systemType(), DPSYS_DESTROYPLAYERORGROUP);
}

// Host migration: the host runs in a process of its own, which the test kills.
constexpr const char* kHostVariable = "KRV_MIGRATION_HOST_FILE";
// Set when the host plays on a machine of its own, at this address.
constexpr const char* kHostMachineVariable = "KRV_MIGRATION_HOST_MACHINE";

// Lets the members that join from here on play on the machine at the address.
void playOnMachine(const char* address) {
  SessionSettings s = sessionSettings();
  ASSERT_EQ(inet_pton(AF_INET, address, &s.machineAddress), 1);
  setSessionSettings(s);
}

TEST_F(HubTest, HostProcess) {
  const char* file = std::getenv(kHostVariable);
  if (file == nullptr) GTEST_SKIP() << "started by the migration tests only";
  const char* machine = std::getenv(kHostMachineVariable);
  Member host;
  if (machine != nullptr) {
    ASSERT_NO_FATAL_FAILURE(playOnMachine(machine));
    host.host("");
  } else {
    host.host();
  }
  {
    std::ofstream out(std::string(file) + ".tmp");
    out << host.play()->GetHostPort() << " " << host.id() << "\n";
  }
  std::rename((std::string(file) + ".tmp").c_str(), file);
  // Serves until the test kills it.
  std::this_thread::sleep_for(std::chrono::seconds(60));
}

// The host's process (HubTest.HostProcess), started by a migration test; it dies with the test at
// the latest.
class HostInItsOwnProcess {
 public:
  HostInItsOwnProcess() = default;
  HostInItsOwnProcess(const HostInItsOwnProcess&) = delete;
  HostInItsOwnProcess& operator=(const HostInItsOwnProcess&) = delete;
  ~HostInItsOwnProcess() { kill(); }
  // Starts the host, on the machine at the address when one is given, and waits for its session.
  void start(const char* machine = nullptr) {
    char path[] = "/tmp/krv-migration-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    std::remove(path);
    setenv(kHostVariable, path, 1);
    if (machine != nullptr) setenv(kHostMachineVariable, machine, 1);
    const char* argv[] = {"platform_net_tests", "--gtest_filter=HubTest.HostProcess", nullptr};
    int spawned = posix_spawn(&m_pid, "/proc/self/exe", nullptr, nullptr, const_cast<char**>(argv), environ);
    unsetenv(kHostVariable);
    unsetenv(kHostMachineVariable);
    ASSERT_EQ(spawned, 0);
    // Up to two minutes: a busy machine can take many seconds to start the host's process.
    for (int i = 0; i < 2400 && port == 0; ++i) {
      std::ifstream in(path);
      if (!(in >> port >> hostId)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::remove(path);
    ASSERT_NE(port, 0u);
  }
  // The host vanishes without a word, as when its machine fails.
  void kill() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = 0;
  }

  WORD port = 0;
  DPID hostId = 0;

 private:
  pid_t m_pid = 0;
};

TEST_F(HubTest, WhenTheHostDiesTheLowestPlayerTakesOverAndTheOthersKeepTheirIds) {
  if (std::getenv(kHostVariable) != nullptr) GTEST_SKIP();
  HostInItsOwnProcess hostProcess;
  ASSERT_NO_FATAL_FAILURE(hostProcess.start());
  const WORD port = hostProcess.port;
  const DPID hostId = hostProcess.hostId;

  Member first, second;
  first.join(port);
  second.join(port);
  ASSERT_LT(first.id(), second.id());
  auto seen = nextSystem(first, DPSYS_CREATEPLAYERORGROUP);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->systemPlayer(), second.id());
  // Each learns who could take over from the roster the hub sends after the new player's creation;
  // a message relayed after it in the same stream shows that it has arrived.
  passMessage(second, first);
  passMessage(first, second);
  EXPECT_EQ(first.play()->GetHostPort(), 0);
  EXPECT_EQ(first.play()->GetHostPlayer(), hostId);
  EXPECT_EQ(second.play()->GetHostPlayer(), hostId);

  hostProcess.kill();
  auto gone = nextSystem(first, DPSYS_DESTROYPLAYERORGROUP);
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->systemPlayer(), hostId);
  EXPECT_TRUE(nextSystem(first, DPSYS_HOST));
  gone = nextSystem(second, DPSYS_DESTROYPLAYERORGROUP);
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->systemPlayer(), hostId);
  EXPECT_NE(first.play()->GetHostPort(), 0);
  // The service names the new host to everyone, so that only its claim is believed.
  EXPECT_EQ(first.play()->GetHostPlayer(), first.id());
  EXPECT_EQ(second.play()->GetHostPlayer(), first.id());

  // Both go on under the new host with the ids they had, in both directions.
  char text[] = "after";
  ASSERT_EQ(second.play()->Send(second.id(), first.id(), 0, text, sizeof text), DP_OK);
  std::optional<Received> r;
  do r = first.next();
  while (r && r->from == DPID_SYSMSG);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->from, second.id());
  EXPECT_STREQ(reinterpret_cast<const char*>(r->bytes.data()), "after");
  ASSERT_EQ(first.play()->Send(first.id(), 0, 0, text, sizeof text), DP_OK);
  do r = second.next();
  while (r && r->from == DPID_SYSMSG);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->from, first.id());
  // Nobody else was lost on the way.
  while (auto more = second.next(300)) EXPECT_NE(more->systemType(), DPSYS_SESSIONLOST);
}

// Two copies on the host's machine and one elsewhere, as testers play: the copy beside the host
// reaches it over the loopback, an address that would lead the member elsewhere to its own machine.
// Whichever of the two takes over, the other reaches it and is taken back.
TEST_F(HubTest, WhenTheHostDiesACopyOnItsMachineAndAMemberElsewhereGoOnUnderEitherOfThem) {
  if (std::getenv(kHostVariable) != nullptr) GTEST_SKIP();
  // Every 127.0.0.x reaches this host; machines of their own stand by and speak from their address.
  constexpr const char* kHostMachine = "127.0.0.3";
  constexpr const char* kElsewhere = "127.0.0.2";
  // Each case runs to its end on its own, so that one's failure does not hide the other's.
  auto hostDies = [&](bool besideTakesOver) {
    SCOPED_TRACE(besideTakesOver ? "the copy beside the host takes over" : "the member elsewhere takes over");
    HostInItsOwnProcess host;
    ASSERT_NO_FATAL_FAILURE(host.start(kHostMachine));
    Member beside, elsewhere;
    auto joinBeside = [&] {
      ASSERT_NO_FATAL_FAILURE(playOnMachine(kHostMachine));
      ASSERT_NO_FATAL_FAILURE(beside.join(host.port, "127.0.0.1"));
    };
    auto joinElsewhere = [&] {
      ASSERT_NO_FATAL_FAILURE(playOnMachine(kElsewhere));
      ASSERT_NO_FATAL_FAILURE(elsewhere.join(host.port, kHostMachine));
    };
    // The first to join has the lower player, which takes over.
    if (besideTakesOver) {
      ASSERT_NO_FATAL_FAILURE(joinBeside());
      ASSERT_NO_FATAL_FAILURE(joinElsewhere());
    } else {
      ASSERT_NO_FATAL_FAILURE(joinElsewhere());
      ASSERT_NO_FATAL_FAILURE(joinBeside());
    }
    Member& successor = besideTakesOver ? beside : elsewhere;
    Member& other = besideTakesOver ? elsewhere : beside;
    ASSERT_LT(successor.id(), other.id());
    // The roster comes with the second player's creation; messages relayed after it show it in.
    ASSERT_TRUE(nextSystem(successor, DPSYS_CREATEPLAYERORGROUP));
    ASSERT_NO_FATAL_FAILURE(passMessage(other, successor));
    ASSERT_NO_FATAL_FAILURE(passMessage(successor, other));

    host.kill();
    // Long enough for a busy machine to notice the loss and take over.
    EXPECT_TRUE(nextSystem(successor, DPSYS_HOST, 30000));
    auto gone = nextSystem(other, DPSYS_DESTROYPLAYERORGROUP, 30000);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->systemPlayer(), host.hostId);
    EXPECT_NE(successor.play()->GetHostPort(), 0);
    EXPECT_EQ(other.play()->GetHostPort(), 0);
    EXPECT_EQ(successor.play()->GetHostPlayer(), successor.id());
    EXPECT_EQ(other.play()->GetHostPlayer(), successor.id());
    // One session goes on with both players, in both directions.
    ASSERT_NO_FATAL_FAILURE(passMessage(other, successor, "after"));
    ASSERT_NO_FATAL_FAILURE(passMessage(successor, other, "after"));
    while (auto more = other.next(300)) EXPECT_NE(more->systemType(), DPSYS_SESSIONLOST);
  };
  hostDies(true);
  hostDies(false);
}

// A session taken over by the member of player 101 after the hub of player 100 went.
constexpr std::uint32_t kGoneHost = 100, kSuccessor = 101;

// The roster the members held when the hub went; the successor stands by on the socket given back.
// The neighbours are further players behind the same address.
Roster rosterOfTheGoneHost(Socket& successorStandby, std::initializer_list<std::uint32_t> neighbours = {}) {
  std::uint16_t port = 0;
  successorStandby = listenOn(in_addr{htonl(INADDR_LOOPBACK)}, 0, 1, port);
  Roster roster;
  roster.host = kGoneHost;
  roster.maxPlayers = 8;
  roster.name = "taken over";
  roster.members.push_back({kGoneHost, htonl(INADDR_LOOPBACK), 1, 1, proofOf(kGoneHost)});
  roster.members.push_back({kSuccessor, htonl(INADDR_LOOPBACK), port, 2, proofOf(kSuccessor)});
  std::uint16_t neighbourPort = 2;
  for (std::uint32_t player : neighbours) {
    roster.members.push_back({player, htonl(INADDR_LOOPBACK), neighbourPort, neighbourPort + 1u, proofOf(player)});
    ++neighbourPort;
  }
  return roster;
}

// The successor's hub, taken over from the roster of the gone host and its neighbours.
std::unique_ptr<SessionHub> adoptAfterTheGoneHost(const Guid16& instance, std::initializer_list<std::uint32_t> neighbours) {
  Socket standby;
  Roster previous = rosterOfTheGoneHost(standby, neighbours);
  if (!standby.valid()) return nullptr;
  return SessionHub::adopt(std::move(standby), appGuid(), instance, previous, kSuccessor);
}

// The first roster the peer hears from now on.
std::optional<Roster> nextRosterHeard(RawPeer& peer) {
  while (auto frame = peer.read()) {
    FrameReader r(frame->body.data(), frame->body.size());
    if (frame->kind != FrameKind::Roster) continue;
    if (std::optional<Roster> roster = readRoster(r)) return roster;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> destroyedPlayer(const Frame& frame) {
  if (frame.kind != FrameKind::SysDestroyPlayer) return std::nullopt;
  FrameReader r(frame.body.data(), frame.body.size());
  return r.u32();
}

TEST_F(HubTest, APlayerThatComesBackLateToTheNewHubIsTakenBackAndOneThatNeverComesGoesAfterTheSilenceLimit) {
  SessionSettings s = sessionSettings();
  // Coming back after twice the handshake time is late, but far from silent.
  s.handshakeTimeoutMs = 200;
  s.silenceLimitMs = 10000;
  setSessionSettings(s);
  constexpr std::uint32_t kLate = 102, kNeverBack = 103;
  Socket standby;
  Roster previous = rosterOfTheGoneHost(standby, {kLate, kNeverBack});
  ASSERT_TRUE(standby.valid());
  const Guid16 instance = randomGuid();
  const auto started = std::chrono::steady_clock::now();
  std::unique_ptr<SessionHub> hub = SessionHub::adopt(std::move(standby), appGuid(), instance, previous, kSuccessor);
  ASSERT_TRUE(hub);
  RawPeer own(hub->connectOwnMember());
  own.write(rejoinAs(instance, kSuccessor).finish());
  auto answer = own.read();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->kind, FrameKind::JoinAccept);

  std::this_thread::sleep_for(std::chrono::milliseconds(5 * s.handshakeTimeoutMs));
  RawPeer late(connectWithin(loopbackAt(hub->port()), 2000));
  late.write(rejoinAs(instance, kLate).finish());
  answer = late.read();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->kind, FrameKind::JoinAccept);

  // Both keep speaking; the player that never came back is the one reported gone, once the limit
  // has passed.
  std::optional<std::uint32_t> destroyed;
  while (!destroyed && std::chrono::steady_clock::now() - started < std::chrono::milliseconds(4 * s.silenceLimitMs)) {
    late.write(FrameWriter(FrameKind::Ping).finish());
    own.write(FrameWriter(FrameKind::Ping).finish());
    while (auto frame = own.read(200))
      if ((destroyed = destroyedPlayer(*frame))) break;
  }
  ASSERT_TRUE(destroyed);
  EXPECT_EQ(*destroyed, kNeverBack);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(s.silenceLimitMs));
  EXPECT_EQ(hub->currentPlayers(), 2u);
}

in_addr addressOf(const char* text) {
  in_addr address{};
  inet_pton(AF_INET, text, &address);
  return address;
}

// The new hub's machine is 127.0.0.3, where the old roster placed the new host's player; it stands
// by on all interfaces, as members do. 127.0.0.2 and 127.0.0.4 are other machines.
TEST_F(HubTest, APlayerComesBackToTheNewHubOnlyFromWhereTheRosterPlacedItAndHearsWhereTheOthersAre) {
  constexpr std::uint32_t kOnThisMachine = 102, kAtTheLoopback = 103, kElsewhere = 104;
  const std::uint32_t here = addressOf("127.0.0.3").s_addr, there = addressOf("127.0.0.2").s_addr;
  std::uint16_t port = 0;
  Socket standby = listenOn(in_addr{htonl(INADDR_ANY)}, 0, 1, port);
  ASSERT_TRUE(standby.valid());
  Roster previous;
  previous.host = kGoneHost;
  previous.maxPlayers = 8;
  previous.members = {{kGoneHost, here, 1, 1, proofOf(kGoneHost)},
                      {kSuccessor, here, port, 2, proofOf(kSuccessor)},
                      {kOnThisMachine, here, 3, 3, proofOf(kOnThisMachine)},
                      {kAtTheLoopback, htonl(INADDR_LOOPBACK), 4, 4, proofOf(kAtTheLoopback)},
                      {kElsewhere, there, 5, 5, proofOf(kElsewhere)}};
  const Guid16 instance = randomGuid();
  std::unique_ptr<SessionHub> hub = SessionHub::adopt(std::move(standby), appGuid(), instance, previous, kSuccessor);
  ASSERT_TRUE(hub);
  auto at = [&](const char* address) {
    sockaddr_in a = loopbackAt(hub->port());
    a.sin_addr = addressOf(address);
    return a;
  };
  struct Case {
    const char* what;
    std::uint32_t player;
    const char* to;
    const char* from;  // null: the system chooses, which over the loopback is the loopback
    bool takenBack;
  } cases[] = {
      {"a player of this machine, from another", kOnThisMachine, "127.0.0.3", "127.0.0.2", false},
      {"a player elsewhere, from this machine", kElsewhere, "127.0.0.1", nullptr, false},
      {"a player elsewhere, from a third machine", kElsewhere, "127.0.0.3", "127.0.0.4", false},
      {"a player of this machine, over the loopback", kOnThisMachine, "127.0.0.1", nullptr, true},
      {"a player placed at the loopback, from this machine's address", kAtTheLoopback, "127.0.0.3", "127.0.0.3", true},
      {"a player elsewhere, from its address", kElsewhere, "127.0.0.3", "127.0.0.2", true},
  };
  std::vector<std::unique_ptr<RawPeer>> back;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto peer = std::make_unique<RawPeer>(
        connectWithin(at(c.to), 2000, c.from ? addressOf(c.from) : in_addr{htonl(INADDR_ANY)}));
    peer->write(rejoinAs(instance, c.player).finish());
    auto answer = peer->read();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->kind, c.takenBack ? FrameKind::JoinAccept : FrameKind::JoinRefuse);
    back.push_back(std::move(peer));
  }
  // The last one back, elsewhere, hears every player of this machine, back or still expected, at
  // the address it reached this hub at, and itself where it is.
  std::optional<Roster> roster;
  while (auto frame = back.back()->read()) {
    FrameReader r(frame->body.data(), frame->body.size());
    if (frame->kind == FrameKind::Roster && (roster = readRoster(r)) && roster->members.size() == 4) break;
  }
  ASSERT_TRUE(roster);
  ASSERT_EQ(roster->members.size(), 4u);
  for (const RosterEntry& e : roster->members) EXPECT_EQ(e.address, e.player == kElsewhere ? there : here) << e.player;
}

// Waits for the link's next message.
std::optional<Incoming> nextIncoming(MemberLink& link, int timeoutMs = 20000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    std::optional<Incoming> taken;
    link.takeOldest([&](const Incoming& in) {
      taken = in;
      return true;
    });
    if (taken || std::chrono::steady_clock::now() > deadline) return taken;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// A member joined to a hub the test plays by hand.
struct HandPlayedSession {
  std::unique_ptr<MemberLink> member;
  // The hub's end of the member's connection: dropping it is the hub vanishing, as a killed host's does.
  std::unique_ptr<RawPeer> hub;
  // The digest of the member's secret, as its player's creation carried it.
  Digest32 proof{};
};

// Lets one member join with the given player and hands it the roster, with the member's place to
// stand by added.
HandPlayedSession joinAHandPlayedHub(const Guid16& instance, std::uint32_t player, Roster roster) {
  HandPlayedSession session;
  std::uint16_t port = 0;
  Socket listening = listenOn(in_addr{htonl(INADDR_LOOPBACK)}, 0, 1, port);
  JoinOutcome joined = JoinOutcome::NoConnection;
  std::thread joining([&] { joined = MemberLink::join(loopbackAt(port), appGuid(), instance, Guid16{}, session.member); });
  pollfd p{listening.fd(), POLLIN, 0};
  ::poll(&p, 1, 20000);
  session.hub = std::make_unique<RawPeer>(Socket(::accept(listening.fd(), nullptr, nullptr)));
  RawPeer& hub = *session.hub;
  auto hello = hub.read();
  if (hello && hello->kind == FrameKind::Hello) hub.write(FrameWriter(FrameKind::JoinAccept).guid(instance).u32(roster.host).finish());
  joining.join();
  auto standby = joined == JoinOutcome::Joined ? hub.read() : std::nullopt;
  if (!standby || standby->kind != FrameKind::Standby) {
    ADD_FAILURE() << "the member did not join or does not stand by";
    return {};
  }
  FrameReader r(standby->body.data(), standby->body.size());
  std::uint16_t standbyPort = r.u16();
  std::uint32_t created = 0;
  std::thread creating([&] { session.member->createPlayer("member", created); });
  if (auto creation = hub.read(); creation && creation->kind == FrameKind::CreatePlayer) {
    FrameReader c(creation->body.data(), creation->body.size());
    c.shortText(kMaxPlayerName);
    session.proof = c.digest();
  }
  hub.write(FrameWriter(FrameKind::PlayerCreated).u32(player).finish());
  creating.join();
  roster.members.push_back({player, htonl(INADDR_LOOPBACK), standbyPort, player, session.proof});
  hub.write(writeRoster(roster).finish());
  // Frames are handled in order: once this message is in, so is the roster.
  hub.write(FrameWriter(FrameKind::Deliver).u32(roster.host).u32(player).u8(1).finish());
  std::optional<Incoming> message = nextIncoming(*session.member);
  if (created != player || !message || message->type != Incoming::Type::Message) {
    ADD_FAILURE() << "the member has no player or no roster";
    return {};
  }
  return session;
}

TEST_F(HubTest, AMemberWaitsForTheSuccessorThatAnswersLateAndTakesOverOnlyWhenTheSuccessorIsGone) {
  enum class Successor { AnswersLate, TurnsTheMemberAway, IsGone };
  struct Case {
    const char* what;
    Successor successor;
    // What the member makes of it: its first message, and whether its process now runs the hub.
    Incoming::Type first;
    bool hosts;
  } cases[] = {
      {"answers late", Successor::AnswersLate, Incoming::Type::PlayerDestroyed, false},
      // It went on without this member's player: a second session beside it would wait for the
      // first one's members and take them for cut.
      {"turns the member away", Successor::TurnsTheMemberAway, Incoming::Type::SessionLost, false},
      {"is gone", Successor::IsGone, Incoming::Type::PlayerDestroyed, true},
  };
  constexpr std::uint32_t kMember = 102;
  const SessionSettings usual = sessionSettings();
  SessionSettings hurried = usual;
  // Short, so that an answer after it is late; silence is far longer.
  hurried.handshakeTimeoutMs = 300;
  hurried.silenceLimitMs = 20000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Socket successorStandby;
    Roster roster = rosterOfTheGoneHost(successorStandby);
    ASSERT_TRUE(successorStandby.valid());
    const Guid16 instance = randomGuid();
    std::unique_ptr<SessionHub> successorHub;
    // The join waits for the test's answers under the usual settings; the short ones hold from the
    // hub's end on.
    setSessionSettings(usual);
    HandPlayedSession session = joinAHandPlayedHub(instance, kMember, roster);
    ASSERT_TRUE(session.member);
    MemberLink& member = *session.member;
    setSessionSettings(hurried);
    if (c.successor == Successor::IsGone) successorStandby.close();
    session.hub.reset();
    if (c.successor != Successor::IsGone) {
      // The successor's machine is busy: it notices the loss long after the member.
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      Roster known = roster;
      if (c.successor == Successor::AnswersLate)
        known.members.push_back({kMember, htonl(INADDR_LOOPBACK), 3, kMember, session.proof});
      successorHub = SessionHub::adopt(std::move(successorStandby), appGuid(), instance, known, kSuccessor);
      ASSERT_TRUE(successorHub);
    }
    std::optional<Incoming> first = nextIncoming(member);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->type, c.first);
    if (c.first == Incoming::Type::PlayerDestroyed) {
      EXPECT_EQ(first->player, kGoneHost);
    }
    EXPECT_EQ(member.adoptedHub() != nullptr, c.hosts);
    EXPECT_EQ(member.isLost(), c.first == Incoming::Type::SessionLost);
    if (c.successor == Successor::AnswersLate) {
      EXPECT_EQ(member.hostPlayer(), kSuccessor);
    }
    session.member.reset();
  }
}

// What a member presents when it comes back to a new hub: its secret and the digest of the next.
struct Presented {
  std::uint32_t player = 0;
  Guid16 secret{};
  Digest32 next{};
};

std::optional<Presented> readRejoinHello(RawPeer& hub) {
  auto hello = hub.read();
  if (!hello || hello->kind != FrameKind::Hello) return std::nullopt;
  FrameReader r(hello->body.data(), hello->body.size());
  for (int i = 0; i < 4; ++i) r.u8();
  r.u16();
  r.guid();
  if (r.u8() != static_cast<std::uint8_t>(HelloPurpose::Rejoin)) return std::nullopt;
  r.guid();
  Presented p;
  p.player = r.u32();
  p.secret = r.guid();
  p.next = r.digest();
  if (!r.finishedExactly()) return std::nullopt;
  return p;
}

// A hand-played hub's end of the connection a member makes to where the hub stood by.
std::unique_ptr<RawPeer> acceptAt(Socket& standby) {
  pollfd p{standby.fd(), POLLIN, 0};
  if (::poll(&p, 1, 20000) != 1) return nullptr;
  return std::make_unique<RawPeer>(Socket(::accept(standby.fd(), nullptr, nullptr)));
}

// Whoever hosts after a change has seen the secret the member presented there; once back, the
// member holds a new one, and at the next change it presents that one, whose digest it gave.
TEST_F(HubTest, AMemberBackWithANewHubPresentsANewSecretAtTheNextChange) {
  constexpr std::uint32_t kMember = 102, kThird = 50;
  Socket successorStandby;
  Roster roster = rosterOfTheGoneHost(successorStandby);
  ASSERT_TRUE(successorStandby.valid());
  const Guid16 instance = randomGuid();
  HandPlayedSession session = joinAHandPlayedHub(instance, kMember, roster);
  ASSERT_TRUE(session.member);
  session.hub.reset();
  std::unique_ptr<RawPeer> successor = acceptAt(successorStandby);
  ASSERT_TRUE(successor);
  std::optional<Presented> first = readRejoinHello(*successor);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->player, kMember);
  EXPECT_TRUE(sameDigest(sha256(first->secret.data(), first->secret.size()), session.proof));
  EXPECT_FALSE(sameDigest(first->next, session.proof));
  successor->write(FrameWriter(FrameKind::JoinAccept).guid(instance).u32(kSuccessor).finish());
  // The successor's roster: another member, lower than this one, stands by to take over next.
  std::uint16_t thirdPort = 0;
  Socket thirdStandby = listenOn(in_addr{htonl(INADDR_LOOPBACK)}, 0, 1, thirdPort);
  ASSERT_TRUE(thirdStandby.valid());
  Roster next;
  next.host = kSuccessor;
  next.maxPlayers = 8;
  next.name = "taken over";
  next.members = {{kThird, htonl(INADDR_LOOPBACK), thirdPort, 3, Digest32{}},
                  {kMember, htonl(INADDR_LOOPBACK), 9, kMember, first->next}};
  successor->write(writeRoster(next).finish());
  successor->write(FrameWriter(FrameKind::Deliver).u32(kSuccessor).u32(kMember).u8(1).finish());
  std::optional<Incoming> message;
  while ((message = nextIncoming(*session.member)) && message->type != Incoming::Type::Message) {
    ASSERT_NE(message->type, Incoming::Type::SessionLost);
  }
  ASSERT_TRUE(message);
  // The successor goes as well: the member comes back to the third with the secret that followed.
  successor.reset();
  std::unique_ptr<RawPeer> third = acceptAt(thirdStandby);
  ASSERT_TRUE(third);
  std::optional<Presented> second = readRejoinHello(*third);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->player, kMember);
  EXPECT_TRUE(sameDigest(sha256(second->secret.data(), second->secret.size()), first->next));
  EXPECT_NE(second->secret, first->secret);
  EXPECT_FALSE(sameDigest(second->next, first->next));
  third.reset();
  session.member.reset();
}

class SessionHandOver : public HubTest {};

// A host that hands the session over before it leaves (its player destroyed first, as the program
// leaves) is taken over as when its machine failed: the members hear its player go and the lowest
// becomes the host, nobody loses the session, and both go on with their ids.
TEST_F(SessionHandOver, TheLowestPlayerTakesOverAndNobodyLosesTheSession) {
  Member host, first, second;
  host.host();
  const DPID hostId = host.id();
  first.join(host.play()->GetHostPort());
  second.join(host.play()->GetHostPort());
  ASSERT_LT(first.id(), second.id());
  ASSERT_TRUE(nextSystem(first, DPSYS_CREATEPLAYERORGROUP));
  passMessage(second, first);
  passMessage(first, second);
  host.play()->HandOverOnClose();
  ASSERT_EQ(host.play()->DestroyPlayer(hostId), DP_OK);
  host.play()->Close();
  auto gone = nextSystem(first, DPSYS_DESTROYPLAYERORGROUP);
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->systemPlayer(), hostId);
  EXPECT_TRUE(nextSystem(first, DPSYS_HOST));
  gone = nextSystem(second, DPSYS_DESTROYPLAYERORGROUP);
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->systemPlayer(), hostId);
  EXPECT_EQ(second.play()->GetHostPlayer(), first.id());
  passMessage(second, first);
  passMessage(first, second);
  while (auto more = first.next(300)) EXPECT_NE(more->systemType(), DPSYS_SESSIONLOST);
  while (auto more = second.next(300)) EXPECT_NE(more->systemType(), DPSYS_SESSIONLOST);
}

TEST_F(HubTest, WhenTheHostClosesTheSessionNobodyTakesOver) {
  Member host, first, second;
  host.host();
  first.join(host.play()->GetHostPort());
  second.join(host.play()->GetHostPort());
  ASSERT_TRUE(nextSystem(first, DPSYS_CREATEPLAYERORGROUP));
  host.play()->Close();
  EXPECT_TRUE(nextSystem(first, DPSYS_SESSIONLOST));
  EXPECT_TRUE(nextSystem(second, DPSYS_SESSIONLOST));
  EXPECT_EQ(first.play()->GetHostPort(), 0);
}

// Hostile peers against the hub's limits.

// Raw connections that say nothing, kept at a count while the test runs: whichever the other end
// closes is made again.
class SilentCrowd {
 public:
  SilentCrowd(WORD port, int count) : m_port(port), m_count(count) {
    m_thread = std::thread([this] {
      std::vector<Socket> open;
      while (!m_stop) {
        open.erase(std::remove_if(open.begin(), open.end(),
                                  [](Socket& s) {
                                    pollfd p{s.fd(), POLLIN, 0};
                                    char c;
                                    return ::poll(&p, 1, 0) == 1 && ::recv(s.fd(), &c, 1, MSG_DONTWAIT) <= 0;
                                  }),
                   open.end());
        while (!m_stop && static_cast<int>(open.size()) < m_count) {
          Socket s = startConnect(loopbackAt(m_port));
          if (!s.valid()) break;
          open.push_back(std::move(s));
        }
        m_filled = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }
  ~SilentCrowd() {
    m_stop = true;
    m_thread.join();
  }
  bool filled() const { return m_filled; }

 private:
  WORD m_port;
  int m_count;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_filled{false};
  std::thread m_thread;
};

// The standby ports are in every member's roster: strangers that crowd the successor's port in
// silence must not keep its own member (nor the others) from the hub it takes over.
TEST_F(HubTest, SilentConnectionsOnTheSuccessorsStandbyPortDoNotDefeatTheTakeOver) {
  Member host, first, second;
  host.host();
  const DPID hostId = host.id();
  first.join(host.play()->GetHostPort());
  second.join(host.play()->GetHostPort());
  ASSERT_LT(first.id(), second.id());
  // A member of the session learns where the successor stands by from the roster.
  RawPeer spy(host.play()->GetHostPort(), instanceOf(host.play()));
  ASSERT_NE(spy.createPlayer(), 0u);
  WORD standby = 0;
  while (standby == 0) {
    auto frame = spy.read();
    ASSERT_TRUE(frame);
    FrameReader r(frame->body.data(), frame->body.size());
    if (frame->kind != FrameKind::Roster) continue;
    if (auto roster = readRoster(r))
      for (const RosterEntry& e : roster->members)
        if (e.player == first.id()) standby = e.port;
  }
  ASSERT_NO_FATAL_FAILURE(passMessage(second, first));
  ASSERT_NO_FATAL_FAILURE(passMessage(first, second));
  SilentCrowd crowd(standby, sessionSettings().maxPendingConnections + 1);
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!crowd.filled() && std::chrono::steady_clock::now() < bound) std::this_thread::yield();
  ASSERT_TRUE(crowd.filled());

  host.play()->HandOverOnClose();
  ASSERT_EQ(host.play()->DestroyPlayer(hostId), DP_OK);
  host.play()->Close();
  EXPECT_TRUE(nextSystem(first, DPSYS_HOST, 30000));
  auto gone = nextSystem(second, DPSYS_DESTROYPLAYERORGROUP, 30000);
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->systemPlayer(), hostId);
  EXPECT_EQ(second.play()->GetHostPlayer(), first.id());
  ASSERT_NO_FATAL_FAILURE(passMessage(second, first, "after"));
  ASSERT_NO_FATAL_FAILURE(passMessage(first, second, "after"));
  while (auto more = first.next(300)) EXPECT_NE(more->systemType(), DPSYS_SESSIONLOST);
  while (auto more = second.next(300)) EXPECT_NE(more->systemType(), DPSYS_SESSIONLOST);
}

// Behind one address (one machine, one NAT) the address tells nobody apart: only the player's own
// secret brings it back, and the new host's own player comes back only by the hub's own connection.
TEST_F(HubTest, ARejoinFromTheSameAddressNeedsThePlayersOwnSecret) {
  constexpr std::uint32_t kNeighbour = 102;
  const Guid16 instance = randomGuid();
  std::unique_ptr<SessionHub> hub = adoptAfterTheGoneHost(instance, {kNeighbour});
  ASSERT_TRUE(hub);
  struct Case {
    const char* what;
    std::uint32_t player;
    Guid16 secret;
    bool byTheOwnConnection;
    bool takenBack;
  } cases[] = {
      {"a neighbour with no secret", kNeighbour, Guid16{}, false, false},
      {"a neighbour with another player's secret", kNeighbour, secretOf(kSuccessor), false, false},
      {"the new host's player, from its own machine but not by its connection", kSuccessor, secretOf(kSuccessor), false, false},
      {"the new host's player by its connection, with a wrong secret", kSuccessor, secretOf(kNeighbour), true, false},
      {"the player itself", kNeighbour, secretOf(kNeighbour), false, true},
      {"the new host's own member", kSuccessor, secretOf(kSuccessor), true, true},
  };
  std::vector<std::unique_ptr<RawPeer>> back;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto peer = std::make_unique<RawPeer>(c.byTheOwnConnection ? hub->connectOwnMember()
                                                               : connectWithin(loopbackAt(hub->port()), 2000));
    peer->write(rejoinWith(instance, c.player, c.secret, nextProofOf(c.player)).finish());
    auto answer = peer->read();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->kind, c.takenBack ? FrameKind::JoinAccept : FrameKind::JoinRefuse);
    back.push_back(std::move(peer));
  }
  // The roster the players hear carries the digests, never a secret: of the players back, the
  // digest of the secret each takes next.
  std::optional<Roster> roster = nextRosterHeard(*back.back());
  ASSERT_TRUE(roster);
  ASSERT_FALSE(roster->members.empty());
  for (const RosterEntry& e : roster->members) {
    EXPECT_TRUE(sameDigest(e.proof, nextProofOf(e.player))) << e.player;
  }
}

// The hub that took a player back saw its secret. At the next change of host the player comes back
// only with the secret that followed it, whose digest the new roster carries; the one it presented
// before serves nobody, neither the hub that saw it nor anyone it told.
TEST_F(HubTest, APlayerBackWithANewHubComesBackAtTheNextChangeOnlyWithTheSecretThatFollowed) {
  constexpr std::uint32_t kNeighbour = 102;
  const Guid16 instance = randomGuid();
  std::unique_ptr<SessionHub> first = adoptAfterTheGoneHost(instance, {kNeighbour});
  ASSERT_TRUE(first);
  RawPeer own(first->connectOwnMember());
  own.write(rejoinAs(instance, kSuccessor).finish());
  RawPeer neighbour(connectWithin(loopbackAt(first->port()), 2000));
  neighbour.write(rejoinAs(instance, kNeighbour).finish());
  auto answer = neighbour.read();
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->kind, FrameKind::JoinAccept);
  // The roster every member hears once the neighbour is back: the first the neighbour hears.
  std::optional<Roster> heard = nextRosterHeard(neighbour);
  ASSERT_TRUE(heard);
  ASSERT_EQ(heard->members.size(), 1u);
  EXPECT_EQ(heard->members[0].player, kNeighbour);
  EXPECT_FALSE(sameDigest(heard->members[0].proof, proofOf(kNeighbour)));
  // The first new host goes; its own player takes over again elsewhere, from the roster it heard.
  heard->members.push_back({kGoneHost, htonl(INADDR_LOOPBACK), 1, 1, proofOf(kGoneHost)});
  std::uint16_t port = 0;
  Socket secondStandby = listenOn(in_addr{htonl(INADDR_LOOPBACK)}, 0, 1, port);
  ASSERT_TRUE(secondStandby.valid());
  heard->host = kSuccessor;
  std::unique_ptr<SessionHub> second = SessionHub::adopt(std::move(secondStandby), appGuid(), instance, *heard, kGoneHost);
  ASSERT_TRUE(second);
  struct Case {
    const char* what;
    Guid16 secret;
    bool takenBack;
  } cases[] = {
      {"the secret the first new host saw", secretOf(kNeighbour), false},
      {"the secret that followed it", nextSecretOf(kNeighbour), true},
  };
  std::vector<std::unique_ptr<RawPeer>> back;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto peer = std::make_unique<RawPeer>(connectWithin(loopbackAt(second->port()), 2000));
    peer->write(rejoinWith(instance, kNeighbour, c.secret, proofOf(kNeighbour)).finish());
    auto answer = peer->read();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->kind, c.takenBack ? FrameKind::JoinAccept : FrameKind::JoinRefuse);
    back.push_back(std::move(peer));
  }
}

// A receiving end for a member that behaves: takes every message as it comes and checks that the
// flood arrives whole and in order.
class FloodReceiver {
 public:
  FloodReceiver(Member& member, DPID flooder) : m_member(member), m_flooder(flooder) {
    m_thread = std::thread([this] {
      while (!m_stop) {
        auto r = m_member.next(100);
        if (!r) continue;
        if (r->from == DPID_SYSMSG) {
          if (r->systemType() == DPSYS_DESTROYPLAYERORGROUP) {
            m_destroyed.push_back(r->systemPlayer());
            ++m_destroyedCount;
          }
          if (r->systemType() == DPSYS_SESSIONLOST) m_lost = true;
          continue;
        }
        if (r->from != m_flooder || r->bytes.size() < 4) continue;
        std::uint32_t index;
        std::memcpy(&index, r->bytes.data(), 4);
        if (index != static_cast<std::uint32_t>(m_received.load())) m_outOfOrder = true;
        m_received = index + 1;
      }
    });
  }
  ~FloodReceiver() { stop(); }
  void stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
  }
  int received() const { return m_received; }
  bool outOfOrder() const { return m_outOfOrder; }
  bool lost() const { return m_lost; }
  int destroyedSoFar() const { return m_destroyedCount; }
  // Only after stop.
  const std::vector<DPID>& destroyed() const { return m_destroyed; }

 private:
  Member& m_member;
  DPID m_flooder;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_received{0};
  std::atomic<bool> m_outOfOrder{false};
  std::atomic<bool> m_lost{false};
  std::atomic<int> m_destroyedCount{0};
  std::vector<DPID> m_destroyed;
  std::thread m_thread;
};

// Waits until both receivers have the whole flood, or the bound has passed.
void waitForTheWholeFlood(const FloodReceiver& a, const FloodReceiver& b, int messages,
                          std::chrono::steady_clock::time_point bound) {
  while ((a.received() < messages || b.received() < messages) && std::chrono::steady_clock::now() < bound)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Sends count numbered messages of the given size, on a thread of its own: broadcasts, or to one.
class Flood {
 public:
  // pauseMs: the pause after each message, as the game paces its maps and saved games.
  Flood(Member& from, int count, std::size_t size, DPID to = 0, int pauseMs = 0) {
    m_thread = std::thread([&from, count, size, to, pauseMs, this] {
      std::vector<BYTE> bulk(size, 0x11);
      for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(count) && !m_stop; ++i) {
        std::memcpy(bulk.data(), &i, 4);
        if (from.play()->Send(from.id(), to, 0, bulk.data(), static_cast<DWORD>(bulk.size())) != DP_OK) return;
        m_sent = static_cast<int>(i) + 1;
        if (pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
      }
    });
  }
  ~Flood() { join(); }
  // Sends nothing after the message under way.
  void stop() { m_stop = true; }
  void join() {
    if (m_thread.joinable()) m_thread.join();
  }
  int sent() const { return m_sent; }

 private:
  std::atomic<int> m_sent{0};
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

// A member that reads nothing, or a trickle, goes once its backlog has been long for the limit, and
// the others' traffic arrives whole and in order.
TEST_F(HubTest, AMemberThatReadsNothingOrATrickleHoldsTheOthersOnlySoLong) {
  struct Case {
    const char* what;
    std::size_t bytesPerSecond;
  } cases[] = {{"reads nothing", 0}, {"reads 16 KiB a second", 16384}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SessionSettings s = sessionSettings();
    s.slowReaderLimitMs = 1500;
    // Far longer than the wait below: the old rule, which dropped only a member whose queue took
    // nothing for this long, cannot end the hold in time.
    s.silenceLimitMs = 90000;
    setSessionSettings(s);
    Member host, flooder, honest;
    host.host();
    flooder.join(host.play()->GetHostPort());
    honest.join(host.play()->GetHostPort());
    RawPeer slow(host.play()->GetHostPort(), instanceOf(host.play()));
    const DPID slowId = slow.createPlayer();
    ASSERT_NE(slowId, 0u);
    ASSERT_NO_FATAL_FAILURE(passMessage(flooder, honest));
    ASSERT_NO_FATAL_FAILURE(passMessage(flooder, host));
    std::atomic<bool> reading{true};
    std::thread trickle([&] {
      while (reading && c.bytesPerSecond > 0) {
        if (!slow.drainSome(c.bytesPerSecond / 10)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
    // Far more than the connections' buffers hold, so that the slow member's backlog grows.
    constexpr int kMessages = 6000;
    FloodReceiver atHost(host, flooder.id()), atHonest(honest, flooder.id());
    Flood flood(flooder, kMessages, 2000);
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    waitForTheWholeFlood(atHost, atHonest, kMessages, bound);
    EXPECT_EQ(atHost.received(), kMessages);
    EXPECT_EQ(atHonest.received(), kMessages);
    // The others had it all while the slow member stayed; it goes once the limit has passed.
    while ((atHost.destroyedSoFar() == 0 || atHonest.destroyedSoFar() == 0) && std::chrono::steady_clock::now() < bound)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    reading = false;
    trickle.join();
    // Ended by its own limit, not by the old rule's long silence.
    EXPECT_TRUE(slow.closedByHub());
    flood.join();
    EXPECT_EQ(flood.sent(), kMessages);
    atHost.stop();
    atHonest.stop();
    EXPECT_FALSE(atHost.outOfOrder());
    EXPECT_FALSE(atHonest.outOfOrder());
    EXPECT_FALSE(atHonest.lost());
    EXPECT_EQ(atHost.destroyed(), std::vector<DPID>{slowId});
    EXPECT_EQ(atHonest.destroyed(), std::vector<DPID>{slowId});
  }
}

// A member whose backlog is long and that reads nothing holds nobody back while it stays: the
// flood that fills its backlog reaches the others whole, and the others' messages pass at once.
TEST_F(HubTest, AMemberThatReadsNothingHoldsNobodyBackWhileItsBacklogIsLong) {
  SessionSettings s = sessionSettings();
  // It stays for the whole test: everything below passes while its backlog is long.
  s.slowReaderLimitMs = 3600 * 1000;
  s.silenceLimitMs = 3600 * 1000;
  setSessionSettings(s);
  Member host, flooder, honest;
  host.host();
  flooder.join(host.play()->GetHostPort());
  honest.join(host.play()->GetHostPort());
  auto slow = std::make_unique<RawPeer>(host.play()->GetHostPort(), instanceOf(host.play()));
  ASSERT_NE(slow->createPlayer(), 0u);
  ASSERT_NO_FATAL_FAILURE(passMessage(flooder, honest));
  ASSERT_NO_FATAL_FAILURE(passMessage(flooder, host));
  // Far more than the backlog and the connections' buffers hold.
  constexpr int kMessages = 12000;
  FloodReceiver atHost(host, flooder.id()), atHonest(honest, flooder.id());
  Flood flood(flooder, kMessages, 2000);
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  waitForTheWholeFlood(atHost, atHonest, kMessages, bound);
  EXPECT_EQ(atHost.received(), kMessages);
  EXPECT_EQ(atHonest.received(), kMessages);
  atHost.stop();
  atHonest.stop();
  EXPECT_FALSE(atHost.outOfOrder());
  EXPECT_FALSE(atHonest.outOfOrder());
  const bool allPassed = atHost.received() == kMessages && atHonest.received() == kMessages;
  if (allPassed) {
    ASSERT_NO_FATAL_FAILURE(passMessage(honest, host, "to the host"));
    ASSERT_NO_FATAL_FAILURE(passMessage(host, honest, "to a member"));
    EXPECT_FALSE(slow->endedAlready());
  }
  // Gone, it holds nothing back in any case: the flood ends.
  slow.reset();
  flood.join();
}

// A member that reads steadily, if slower than a sender sends, is never dropped for its backlog,
// however short the limit: the hub slows down the sender instead, and everything arrives.
TEST_F(HubTest, AMemberThatReadsAtThePaceIsNeverDroppedAndTheFasterSenderIsSlowedInstead) {
  SessionSettings s = sessionSettings();
  // The old rule dropped a member whose backlog did not come down by three quarters of a mebibyte
  // within the limit: one and a half mebibytes a second here, more than this member reads.
  s.slowReaderLimitMs = 500;
  s.minReadingBytesPerSecond = 16u << 10;
  s.silenceLimitMs = 3600 * 1000;
  setSessionSettings(s);
  Member host, flooder;
  host.host();
  flooder.join(host.play()->GetHostPort());
  RawPeer steady(host.play()->GetHostPort(), instanceOf(host.play()));
  steady.limitReceiveBuffer(65536);
  const DPID steadyId = steady.createPlayer();
  ASSERT_NE(steadyId, 0u);
  ASSERT_NO_FATAL_FAILURE(passMessage(flooder, host));
  // Far more than the connections' buffers hold, so that the member's backlog grows.
  constexpr int kMessages = 8000;
  constexpr std::size_t kSize = 2000;
  constexpr std::size_t kFlooded = deliveredBytes(kMessages, kSize);
  std::atomic<std::size_t> taken{0};
  std::atomic<bool> reading{true};
  std::atomic<bool> closed{false};
  // About 800 KiB a second, fifty times the pace set above.
  std::thread reader([&] {
    while (reading && taken < kFlooded) {
      std::size_t before = 0;
      if (!steady.drainSome(81920, &before)) {
        closed = true;
        return;
      }
      taken += before;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  FloodReceiver atHost(host, flooder.id());
  // To this member alone: nobody else's reading slows the sender down.
  Flood flood(flooder, kMessages, kSize, steadyId);
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (taken < kFlooded && !closed && std::chrono::steady_clock::now() < bound)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  reading = false;
  reader.join();
  flood.join();
  EXPECT_FALSE(closed.load());
  EXPECT_GE(taken.load(), kFlooded);
  EXPECT_EQ(flood.sent(), kMessages);
  EXPECT_FALSE(steady.endedAlready());
  atHost.stop();
  EXPECT_TRUE(atHost.destroyed().empty());
}

// A member that reads in bursts, a few seconds' worth of the pace at once now and then and nothing
// between, reads below the pace however many of its seconds reached it: it goes once its backlog has
// been long for the limit.
TEST_F(HubTest, AMemberThatReadsInBurstsBelowThePaceGoes) {
  SessionSettings s = sessionSettings();
  // The limit shortened; the pace as the program has it. A burst every 4.5 s: any stretch of the
  // limit holds two at most, less than the pace asks for it, while every burst alone makes its
  // second's reading reach the pace.
  s.slowReaderLimitMs = 7000;
  s.silenceLimitMs = 3600 * 1000;
  setSessionSettings(s);
  constexpr std::size_t kBurst = 96u << 10;
  constexpr auto kBetweenBursts = std::chrono::milliseconds(4500);
  Member host, sender;
  host.host();
  sender.join(host.play()->GetHostPort());
  RawPeer bursty(host.play()->GetHostPort(), instanceOf(host.play()));
  bursty.limitReceiveBuffer(65536);
  const DPID burstyId = bursty.createPlayer();
  ASSERT_NE(burstyId, 0u);
  ASSERT_NO_FATAL_FAILURE(passMessage(sender, host));
  std::atomic<bool> reading{true};
  std::atomic<bool> closed{false};
  std::thread reader([&] {
    auto next = std::chrono::steady_clock::now() + kBetweenBursts;
    while (reading) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (std::chrono::steady_clock::now() < next) continue;
      next += kBetweenBursts;
      // The burst takes what comes as fast as it comes.
      std::size_t burst = 0;
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
      while (burst < kBurst && std::chrono::steady_clock::now() < until) {
        std::size_t taken = 0;
        if (!bursty.drainSome(kBurst - burst, &taken)) {
          closed = true;
          return;
        }
        burst += taken;
      }
    }
  });
  FloodReceiver atHost(host, sender.id());
  // Far more than the backlog and the connections' buffers hold.
  Flood flood(sender, 6000, 2000, burstyId);
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  while (!closed && atHost.destroyedSoFar() == 0 && std::chrono::steady_clock::now() < bound)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  reading = false;
  reader.join();
  EXPECT_TRUE(bursty.closedByHub());
  flood.join();
  atHost.stop();
  EXPECT_EQ(atHost.destroyed(), std::vector<DPID>{burstyId});
}

// With the figures the program ships: a member that reads a little above the pace while a saved
// game goes out to it at the game's pace is never dropped for its backlog, however long that stays
// long, also when it reads in lumps. The hub holds the sender instead as soon as the backlog is long,
// and goes on holding it, so that the backlog stays there.
TEST_F(HubTest, AtTheShippedFiguresAMemberReadingAboveThePaceStaysAndTheSenderIsHeldAtTheLongBacklog) {
  const SessionSettings shipped;
  SessionSettings s = sessionSettings();
  s.slowReaderLimitMs = shipped.slowReaderLimitMs;
  s.minReadingBytesPerSecond = shipped.minReadingBytesPerSecond;
  s.maxQueuedBytesPerMember = shipped.maxQueuedBytesPerMember;
  s.silenceLimitMs = 3600 * 1000;
  setSessionSettings(s);
  // A backlog is long above a mebibyte; the hub reads up to 64 KiB of a sender before it looks again.
  constexpr std::size_t kLong = 1u << 20, kReadShare = 64u << 10;
  // The game's transfers: 1 KiB chunks with a 10 ms pause.
  constexpr std::size_t kChunk = 1024;
  constexpr int kPauseMs = 10;
  const std::size_t pace = s.minReadingBytesPerSecond * 5 / 4;
  in_addr loopback{htonl(INADDR_LOOPBACK)};
  std::unique_ptr<SessionHub> hub = SessionHub::open(loopback, 0, 1, appGuid(), "paced", 8);
  ASSERT_TRUE(hub);
  GUID instance;
  std::memcpy(&instance, hub->instance().data(), 16);
  RawPeer sender(hub->port(), instance);
  ASSERT_NE(sender.createPlayer(), 0u);
  // The reader comes by a connection on the hub's machine, whose system keeps little of what it has
  // not taken: what it leaves waits with the hub, and the backlog grows from the first mebibyte on.
  auto reader = std::make_unique<RawPeer>(hub->connectOwnMember());
  Guid16 inst;
  std::memcpy(inst.data(), &instance, 16);
  reader->write(helloFor(HelloPurpose::Join, inst).guid(Guid16{}).finish());
  const DPID readerId = reader->createPlayer();
  ASSERT_NE(readerId, 0u);
  longestBacklogForTesting();
  std::atomic<bool> sending{true};
  std::thread paced([&] {
    const std::string chunk = FrameWriter(FrameKind::Send).u32(readerId).bytes(std::string(kChunk, 'x').data(), kChunk).finish();
    while (sending) {
      if (!sendAll(sender.fd(), chunk)) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    }
  });
  // The reader takes a little above the pace, two seconds' worth at a time, as a program that is
  // busy between its reads does.
  std::atomic<bool> reading{true};
  std::atomic<bool> closed{false};
  std::thread steady([&] {
    const auto every = std::chrono::seconds(2);
    auto next = std::chrono::steady_clock::now() + every;
    while (reading) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (std::chrono::steady_clock::now() < next) continue;
      next += every;
      std::size_t lump = 0;
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
      while (lump < 2 * pace && std::chrono::steady_clock::now() < until) {
        std::size_t got = 0;
        if (!reader->drainSome(2 * pace - lump, &got)) {
          closed = true;
          return;
        }
        lump += got;
      }
    }
  });
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  std::size_t longest = 0;
  while (longest <= kLong && !closed && std::chrono::steady_clock::now() < bound) {
    longest = std::max(longest, longestBacklogForTesting());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GT(longest, kLong) << "the backlog never became long";
  // Past the limit with the backlog long: the member stays.
  const auto stay = std::chrono::steady_clock::now() + std::chrono::milliseconds(s.slowReaderLimitMs + 1500);
  while (!closed && std::chrono::steady_clock::now() < stay) {
    longest = std::max(longest, longestBacklogForTesting());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  longest = std::max(longest, longestBacklogForTesting());
  EXPECT_FALSE(closed.load());
  EXPECT_FALSE(reader->endedAlready());
  // The sender was held where the backlog became long: what waited for the member never grew past
  // the mark by more than one read of the sender.
  EXPECT_LE(longest, kLong + kReadShare + 2 * kChunk);
  // Gone, the reader holds nothing back: the sender's waiting send ends.
  reading = false;
  steady.join();
  sending = false;
  reader.reset();
  paced.join();
}

// What the hub holds for a member that does not read is bounded with the record of who sent each
// part of it: a peer that makes the hub's own messages and its own short ones take turns in that
// backlog makes the record grow by a third of the bytes, and the member goes before the two together
// pass the bound.
TEST_F(HubTest, TheBoundOnWhatWaitsForAMemberCountsTheRecordOfWhoSentIt) {
  SessionSettings s = sessionSettings();
  s.maxQueuedBytesPerMember = 2u << 20;
  s.slowReaderLimitMs = 3600 * 1000;
  s.silenceLimitMs = 3600 * 1000;
  setSessionSettings(s);
  in_addr loopback{htonl(INADDR_LOOPBACK)};
  std::unique_ptr<SessionHub> hub = SessionHub::open(loopback, 0, 1, appGuid(), "bounded", 8);
  ASSERT_TRUE(hub);
  GUID instance;
  std::memcpy(&instance, hub->instance().data(), 16);
  Guid16 inst;
  std::memcpy(inst.data(), &instance, 16);
  // The member that reads nothing comes by a connection on the hub's machine, whose system keeps
  // little of what it has not taken.
  RawPeer idle(hub->connectOwnMember());
  idle.write(helloFor(HelloPurpose::Join, inst).guid(Guid16{}).finish());
  const DPID idleId = idle.createPlayer();
  ASSERT_NE(idleId, 0u);
  RawPeer peer(hub->port(), instance);
  ASSERT_NE(peer.createPlayer(), 0u);
  // The peer takes at once all the hub sends it.
  std::atomic<bool> draining{true};
  std::thread drain([&] {
    while (draining) {
      pollfd p{peer.fd(), POLLIN, 0};
      if (::poll(&p, 1, 20) == 1 && !peer.drainSome(1 << 20)) return;
    }
  });
  longestBacklogForTesting();
  // Each empty message to the idle member, followed by a standby port that makes the hub send the
  // roster to everyone: far more than the bound and the connection's buffers together, in slices the
  // peer's own reading keeps up with.
  const std::string pair = FrameWriter(FrameKind::Send).u32(idleId).finish() + FrameWriter(FrameKind::Standby).u16(1234).finish();
  std::string slice;
  for (int i = 0; i < 1000; ++i) slice += pair;
  for (int i = 0; i < 40 && hub->currentPlayers() == 2; ++i) {
    peer.write(slice);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The idle member goes; the peer stays.
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (hub->currentPlayers() == 2 && std::chrono::steady_clock::now() < bound)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(hub->currentPlayers(), 1u);
  EXPECT_TRUE(idle.closedByHub());
  const std::size_t longest = longestBacklogForTesting();
  draining = false;
  drain.join();
  // The bytes alone reached three quarters of the bound at most: the record made up the rest.
  EXPECT_GT(longest, s.maxQueuedBytesPerMember / 2);
  EXPECT_LT(longest, s.maxQueuedBytesPerMember * 7 / 8);
}

// A member whose program takes nothing keeps only so much of what the hub relays; the rest waits
// with the hub, and arrives whole and in order once the program reads again.
TEST_F(HubTest, AMemberKeepsOnlySoMuchOfWhatItsProgramHasNotTaken) {
  SessionSettings s = sessionSettings();
  s.maxQueuedIncomingBytes = 1u << 20;
  // Nobody is dropped here: the member's program is only late.
  s.slowReaderLimitMs = 3600 * 1000;
  s.silenceLimitMs = 3600 * 1000;
  setSessionSettings(s);
  Member host, flooder;
  host.host();
  flooder.join(host.play()->GetHostPort());
  // The late member's own link, whose queue the test watches.
  Guid16 instance;
  const GUID hostInstance = instanceOf(host.play());
  std::memcpy(instance.data(), &hostInstance, 16);
  std::unique_ptr<MemberLink> late;
  ASSERT_EQ(MemberLink::join(loopbackAt(host.play()->GetHostPort()), appGuid(), instance, Guid16{}, late), JoinOutcome::Joined);
  std::uint32_t lateId = 0;
  ASSERT_TRUE(late->createPlayer("late", lateId));
  ASSERT_NO_FATAL_FAILURE(passMessage(flooder, host));
  // Far more than the bound and the connections' buffers together.
  constexpr int kMessages = 12000;
  constexpr std::size_t kSize = 2000;
  FloodReceiver atHost(host, flooder.id());
  Flood flood(flooder, kMessages, kSize);
  // The program of the late member takes nothing for a while: what it keeps meanwhile stays within
  // the bound and one read of the connection.
  const std::size_t ceiling = s.maxQueuedIncomingBytes + 65536 + 64 * (65536 / kSize + 1);
  auto queued = [&] { return late->queuedBytes(); };
  const auto reach = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (queued() < s.maxQueuedIncomingBytes && flood.sent() < kMessages && std::chrono::steady_clock::now() < reach)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The hub goes on taking the flood for the host meanwhile: the late member alone waits.
  std::size_t most = 0;
  const auto watch = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (flood.sent() < kMessages && std::chrono::steady_clock::now() < watch) {
    most = std::max(most, queued());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  most = std::max(most, queued());
  EXPECT_LE(most, ceiling);
  EXPECT_EQ(flood.sent(), kMessages) << "the sender was held for a member that does not read";
  // Now the program reads: everything arrives, whole and in order.
  int received = 0;
  bool inOrder = true;
  while (received < kMessages) {
    std::optional<Incoming> r = nextIncoming(*late, 30000);
    ASSERT_TRUE(r) << received;
    ASSERT_NE(r->type, Incoming::Type::SessionLost);
    if (r->type != Incoming::Type::Message || r->from != flooder.id()) continue;
    ASSERT_EQ(r->data.size(), kSize);
    std::uint32_t index;
    std::memcpy(&index, r->data.data(), 4);
    inOrder = inOrder && index == static_cast<std::uint32_t>(received);
    ++received;
  }
  EXPECT_TRUE(inOrder);
  flood.join();
  EXPECT_EQ(flood.sent(), kMessages);
  const auto all = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (atHost.received() < kMessages && std::chrono::steady_clock::now() < all)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  atHost.stop();
  EXPECT_EQ(atHost.received(), kMessages);
  EXPECT_FALSE(atHost.outOfOrder());
}

// Joined connections without a player hold descriptors and the hub's rounds: of a thousand only
// the latest few are kept, and an honest member still joins and plays.
TEST_F(HubTest, AThousandConnectionsThatJoinWithoutAPlayerLeaveTheSessionOpenToOthers) {
  Member host;
  host.host();
  const WORD port = host.play()->GetHostPort();
  const GUID instance = instanceOf(host.play());
  std::vector<std::unique_ptr<RawPeer>> joined;
  for (int i = 0; i < 1000; ++i) {
    auto peer = std::make_unique<RawPeer>(port, instance);
    auto answer = peer->read();
    ASSERT_TRUE(answer) << i;
    ASSERT_EQ(answer->kind, FrameKind::JoinAccept) << i;
    // The hub put out whom it put out before it answered this one.
    joined.erase(std::remove_if(joined.begin(), joined.end(), [](auto& p) { return p->endedAlready(); }), joined.end());
    joined.push_back(std::move(peer));
  }
  EXPECT_EQ(static_cast<int>(joined.size()), sessionSettings().maxPlayerlessMembers);
  Member honest;
  ASSERT_NO_FATAL_FAILURE(honest.join(port));
  ASSERT_NO_FATAL_FAILURE(passMessage(honest, host));
  ASSERT_NO_FATAL_FAILURE(passMessage(host, honest));
  // The latest of them may still make its player and take a place like anyone.
  RawPeer& latest = *joined.back();
  latest.write(FrameWriter(FrameKind::CreatePlayer).shortText("late", 12).digest(Digest32{}).finish());
  std::optional<Frame> created;
  while ((created = latest.read()) && created->kind != FrameKind::PlayerCreated) {
  }
  ASSERT_TRUE(created);
  EXPECT_EQ(host.play()->GetHostPort(), port);
}

// Out of descriptors, the hub cannot accept what waits at its socket, which stays readable: it
// leaves the socket alone for a while instead of spinning on it, and takes the connections once
// descriptors are free again.
TEST_F(HubTest, AHubThatCannotAcceptForWantOfDescriptorsRestsAndTakesTheWaitingLater) {
  Member host;
  host.host();
  const WORD port = host.play()->GetHostPort();
  const GUID instance = instanceOf(host.play());
  Socket waiting(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  ASSERT_TRUE(waiting.valid());
  rlimit usual{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &usual), 0);
  // The lowest free descriptor: with the limit there no new one can be made in this process.
  const int lowestFree = ::dup(0);
  ASSERT_GE(lowestFree, 0);
  ::close(lowestFree);
  const int before = acceptFailuresForTesting();
  rlimit scarce = usual;
  scarce.rlim_cur = static_cast<rlim_t>(lowestFree);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &scarce), 0);
  sockaddr_in address = loopbackAt(port);
  ::connect(waiting.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address);
  const auto seen = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (acceptFailuresForTesting() == before && std::chrono::steady_clock::now() < seen)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const int first = acceptFailuresForTesting();
  // A second of looking: a hub that polled the socket on would try thousands of times.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const int after = acceptFailuresForTesting();
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &usual), 0);
  EXPECT_GT(first, before);
  EXPECT_LE(after - first, 20);
  // Descriptors are free again: the connection that waited is taken and joins.
  RawPeer peer(std::move(waiting));
  Guid16 inst;
  std::memcpy(inst.data(), &instance, 16);
  peer.write(helloFor(HelloPurpose::Join, inst).guid(Guid16{}).finish());
  auto answer = peer.read(20000);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->kind, FrameKind::JoinAccept);
}

}  // namespace
