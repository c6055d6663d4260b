// The hub against members that misbehave: raw connections speak the frames directly.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <optional>

#include "platform/core/kernel.h"
#include "platform/net/dplay.h"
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
  void host() {
    std::vector<BYTE> blob = DirectPlayCreateTcpAddress("127.0.0.1");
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
  void join(WORD port) {
    std::string address = "127.0.0.1:" + std::to_string(port);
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

// A connection that speaks frames by hand.
class RawPeer {
 public:
  RawPeer(WORD port, const GUID& instance) {
    sockaddr_in hub{};
    hub.sin_family = AF_INET;
    hub.sin_port = htons(port);
    hub.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_socket = connectWithin(hub, 2000);
    Guid16 app, inst;
    std::memcpy(app.data(), &kApp, 16);
    std::memcpy(inst.data(), &instance, 16);
    write(FrameWriter(FrameKind::Hello).bytes(kHelloMagic, 4).u16(kProtocolVersion).guid(app).u8(1).guid(inst).guid(Guid16{}).finish());
  }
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
    write(FrameWriter(FrameKind::CreatePlayer).shortText("raw", 12).finish());
    auto created = read();
    if (!created || created->kind != FrameKind::PlayerCreated) return 0;
    FrameReader r(created->body.data(), created->body.size());
    return r.u32();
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
  static std::optional<Received> nextSystem(Member& m, DWORD type) {
    while (auto r = m.next())
      if (r->systemType() == type) return r;
    return std::nullopt;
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
      {"a second player", FrameWriter(FrameKind::CreatePlayer).shortText("again", 12).finish()},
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
    char text[] = "still here";
    ASSERT_EQ(client.play()->Send(client.id(), host.id(), DPSEND_GUARANTEED, text, sizeof text), DP_OK);
    std::optional<Received> r;
    do r = host.next();
    while (r && r->from == DPID_SYSMSG);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->from, client.id());
    EXPECT_STREQ(reinterpret_cast<const char*>(r->bytes.data()), "still here");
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
  s.silenceLimitMs = 800;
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

}  // namespace
