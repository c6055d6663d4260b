#include "platform/net/hub.h"

#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <list>
#include <random>
#include <vector>

#include "platform/net/digest.h"
#include "platform/net/member_queue.h"
#include "platform/net/session_settings.h"

namespace platform::net {

namespace {
using Clock = std::chrono::steady_clock;

long long millisSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

std::atomic<bool> g_readingHeldForTesting{false};
std::atomic<int> g_acceptFailures{0};
std::atomic<std::size_t> g_longestBacklog{0};

void noteBacklog(std::size_t bytes) {
  std::size_t longest = g_longestBacklog.load();
  while (bytes > longest && !g_longestBacklog.compare_exchange_weak(longest, bytes)) {
  }
}
}  // namespace

void holdMemberReadingForTesting(bool held) { g_readingHeldForTesting = held; }

std::size_t longestBacklogForTesting() { return g_longestBacklog.exchange(0); }

int acceptFailuresForTesting() { return g_acceptFailures.load(); }

Guid16 randomGuid() {
  Guid16 g{};
  if (getrandom(g.data(), g.size(), 0) != static_cast<ssize_t>(g.size())) {
    std::random_device device;
    for (auto& b : g) b = static_cast<std::uint8_t>(device());
  }
  return g;
}

struct SessionHub::Connection {
  enum class Phase { AwaitHello, Member, Closing };
  Socket socket;
  Phase phase = Phase::AwaitHello;
  FrameAssembler input;
  MemberQueue output;
  Clock::time_point since = Clock::now();
  Clock::time_point lastHeard = Clock::now();
  Clock::time_point lastSent = Clock::now();
  bool owner = false;
  std::uint32_t player = 0;
  // Creation order of the player; system messages about a player go only to members whose own
  // player is older, so a member always hears of a player's creation before of its data.
  std::uint64_t order = 0;
  bool dropped = false;
  // The member's address as the hub sees it, the hub's own address as the member reaches it, and
  // the port where the member stands by to take over.
  std::uint32_t address = 0;
  std::uint32_t hubAddress = 0;
  std::uint16_t standbyPort = 0;
  // Last time the queue for this member was empty or shrank.
  Clock::time_point lastProgress = Clock::now();
  // Whether this member's backlog is long (it went over the backlog length and has not come down to
  // a quarter of it since).
  bool holding = false;
  // Numbers this connection among the hub's, as the sender of what waits in the others' queues.
  std::uint64_t serial = 0;
  // The member's reading: all it has taken, and how far that had come when something last began to
  // wait for it and at the end of each window since, as far back as the slow-reader limit needs;
  // whether over that stretch it took at least the reading pace.
  std::uint64_t taken = 0;
  struct Reading {
    Clock::time_point at;
    std::uint64_t taken;
  };
  std::deque<Reading> readings;
  bool keepsPace = true;
  // Since when its backlog is long.
  Clock::time_point holdingSince = Clock::now();
  // Not read this round: what it sends waits in its own connection.
  bool readHeld = false;
  // Digest of the player's secret, which it presents when it comes back to a new hub.
  Digest32 proof{};
  // Made by the hosting process for its own member, past the listening socket.
  bool own = false;
};

namespace {
// Past this many bytes waiting for one member its backlog is long. While it reads at the pace, the
// hub stops reading from whoever sent most of that backlog: a member that sends faster than the
// others read is slowed down by its own connection, and nobody who reads is dropped for it. One
// that reads below the pace holds nobody back: it alone waits, and goes (see SessionSettings).
constexpr std::size_t kBacklogBytes = 1u << 20;
// A long backlog is over once it is down to this.
constexpr std::size_t kBacklogCleared = kBacklogBytes / 4;
// What the hub reads from one member before it turns to the next.
constexpr std::size_t kReadShare = 65536;
// A member's reading is noted at the end of windows at least this long.
constexpr int kRateWindowMs = 1000;
// After accepting failed for want of descriptors or memory the listening socket is left alone this
// long: it stays readable, and polling it would only spin.
constexpr int kAcceptRestMs = 200;

std::uint32_t peerAddress(int fd) {
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return 0;
  return peer.sin_addr.s_addr;
}
}  // namespace

// State touched only by the hub's thread.
struct SessionHub::State {
  SessionHub& hub;
  SessionSettings settings = sessionSettings();
  std::list<Connection> connections;
  std::uint32_t nextPlayerId;
  std::uint64_t nextOrder = 1;
  std::uint64_t nextSerial = 1;
  // Once closed (its host gone or leaving) the session takes no one new.
  bool closed = false;
  // Players of a session taken over that may still come back, until the time runs out.
  std::vector<RosterEntry> expected;
  Clock::time_point expectedUntil;
  // The listening socket is not polled before this (see kAcceptRestMs).
  Clock::time_point acceptRestUntil = Clock::now();

  explicit State(SessionHub& h) : hub(h) {
    // Ids start at a random point so that ids of an earlier session are not mistaken for new ones;
    // they only grow, so none is ever given twice in a session.
    Guid16 r = randomGuid();
    nextPlayerId = 0x100 + ((r[0] | (r[1] << 8) | (r[2] << 16)) & 0x3FFFFFF);
    expected = h.m_expected;
    // Each comes back once it has noticed that the old hub is gone, which a busy machine may take
    // long to do; like any member, it counts as gone only after silence as long as the limit.
    expectedUntil = Clock::now() + std::chrono::milliseconds(settings.silenceLimitMs);
    for (const RosterEntry& e : expected) {
      // New players of the session taken over must not repeat an old one's id or order.
      nextPlayerId = std::max(nextPlayerId, e.player + 1);
      nextOrder = std::max<std::uint64_t>(nextOrder, e.order + 1);
    }
  }

  // from: the serial of the member whose message this is, 0 for the hub's own.
  void queue(Connection& c, const FrameWriter& frame, std::uint64_t from = 0) {
    if (c.dropped) return;
    c.output.push(frame.finish(), from);
    c.lastSent = Clock::now();
    noteBacklog(c.output.size());
    // A member that does not read is not allowed to make the hub hold without bound, in bytes or in
    // the record of who sent them.
    if (c.output.heldBytes() > settings.maxQueuedBytesPerMember) drop(c);
  }

  // A member on the hub's own machine comes over the loopback or from the very address it reached
  // the hub at; that address is no use to members elsewhere.
  static bool onThisMachine(const Connection& c) {
    return c.address == htonl(INADDR_LOOPBACK) || (c.address != 0 && c.address == c.hubAddress);
  }

  // Whether a roster of the session taken over placed a member on this hub's machine: at the
  // loopback, or where it placed this hub's own player.
  bool namesThisMachine(std::uint32_t address) const {
    return address == htonl(INADDR_LOOPBACK) || (address != 0 && address == hub.m_ownAddress);
  }

  Connection* findPlayer(std::uint32_t id) {
    for (Connection& c : connections)
      if (!c.dropped && c.player == id && id != 0) return &c;
    return nullptr;
  }

  std::uint32_t hostPlayer() {
    if (hub.m_adoptedHost != 0) return hub.m_adoptedHost;
    for (Connection& c : connections)
      if (!c.dropped && c.owner) return c.player;
    return 0;
  }

  // Every member hears who could take over, whenever that changes, and where each is as it can
  // reach them: a member on the hub's machine is named by the hub's address as the recipient
  // reaches the hub.
  void sendRoster() {
    Roster roster;
    roster.host = hostPlayer();
    roster.maxPlayers = hub.m_maxPlayers;
    roster.flags = hub.m_flags.load();
    roster.name = hub.m_name;
    std::vector<bool> here;
    for (Connection& c : connections)
      if (!c.dropped && c.player != 0 && c.standbyPort != 0 && c.phase == Connection::Phase::Member) {
        roster.members.push_back({c.player, c.address, c.standbyPort, static_cast<std::uint32_t>(c.order), c.proof});
        here.push_back(onThisMachine(c));
      }
    for (const RosterEntry& e : expected) {
      roster.members.push_back(e);
      here.push_back(namesThisMachine(e.address));
    }
    for (Connection& c : connections) {
      if (c.dropped || c.player == 0 || c.phase != Connection::Phase::Member) continue;
      for (std::size_t i = 0; i < here.size(); ++i)
        if (here[i]) roster.members[i].address = c.hubAddress;
      queue(c, writeRoster(roster));
    }
  }

  // Players of a taken-over session that did not come back in time are gone.
  void expireExpected() {
    if (expected.empty() || Clock::now() < expectedUntil) return;
    std::vector<RosterEntry> missing = std::move(expected);
    expected.clear();
    for (const RosterEntry& e : missing) {
      hub.m_players.fetch_sub(1);
      for (Connection& other : connections)
        if (!other.dropped && other.player != 0) queue(other, FrameWriter(FrameKind::SysDestroyPlayer).u32(e.player));
    }
    sendRoster();
  }

  // Tells the other members that c's player is gone.
  void playerGone(Connection& c) {
    if (c.player == 0) return;
    std::uint32_t id = c.player;
    c.player = 0;
    hub.m_players.fetch_sub(1);
    for (Connection& other : connections)
      if (&other != &c && other.player != 0) queue(other, FrameWriter(FrameKind::SysDestroyPlayer).u32(id));
    sendRoster();
  }

  void drop(Connection& c) {
    if (c.dropped) return;
    c.dropped = true;
    playerGone(c);
    c.socket.close();
    // Without its host the session cannot go on: every member is told it is closed.
    if (c.owner) closeAll();
  }

  void closeAll() {
    closed = true;
    for (Connection& c : connections) {
      if (c.dropped || c.phase == Connection::Phase::Closing) continue;
      queue(c, FrameWriter(FrameKind::Closed).u8(1));
      c.phase = Connection::Phase::Closing;
    }
  }

  void refuse(Connection& c, RefuseReason reason) {
    queue(c, FrameWriter(FrameKind::JoinRefuse).u8(static_cast<std::uint8_t>(reason)));
    c.phase = Connection::Phase::Closing;
  }

  void onHello(Connection& c, FrameReader& r) {
    char magic[4];
    for (char& m : magic) m = static_cast<char>(r.u8());
    std::uint16_t version = r.u16();
    Guid16 application = r.guid();
    auto purpose = static_cast<HelloPurpose>(r.u8());
    if (!r.ok() || std::memcmp(magic, kHelloMagic, 4) != 0) return drop(c);
    if (version != kProtocolVersion || application != hub.m_application) {
      return refuse(c, RefuseReason::WrongApplication);
    }
    if (purpose == HelloPurpose::Enumerate) {
      if (!r.finishedExactly()) return drop(c);
      queue(c, FrameWriter(FrameKind::SessionInfo)
                   .guid(hub.m_instance)
                   .u32(hub.m_maxPlayers)
                   .u32(hub.m_players.load())
                   .u32(hub.m_flags.load())
                   .shortText(hub.m_name, kMaxSessionName));
      c.phase = Connection::Phase::Closing;
      return;
    }
    Guid16 instance = r.guid();
    if (purpose == HelloPurpose::Rejoin) {
      std::uint32_t player = r.u32();
      Guid16 secret = r.guid();
      Digest32 next = r.digest();
      if (!r.finishedExactly()) return drop(c);
      if (instance != hub.m_instance || closed) return refuse(c, RefuseReason::NoSuchSession);
      return onRejoin(c, player, secret, next);
    }
    Guid16 token = r.guid();
    if (purpose != HelloPurpose::Join || !r.finishedExactly()) return drop(c);
    if (instance != hub.m_instance || closed) return refuse(c, RefuseReason::NoSuchSession);
    bool owner = token == hub.m_ownerToken && hub.m_adoptedHost == 0;
    for (Connection& other : connections) owner = owner && !(other.owner && !other.dropped);
    if (!owner) {
      if (hub.m_flags.load() & kSessionNewPlayersDisabled) return refuse(c, RefuseReason::NewPlayersDisabled);
      // Places are taken by players; a connection that has joined without one holds none.
      if (hub.m_players.load() >= hub.m_maxPlayers) return refuse(c, RefuseReason::Full);
      // But each holds a descriptor and a share of the hub's rounds: only so many may wait at once,
      // and the one that has waited longest gives way, as a member makes its player at once.
      int playerless = 0;
      Connection* oldest = nullptr;
      for (Connection& other : connections) {
        if (other.dropped || other.phase != Connection::Phase::Member || other.player != 0 || other.owner) continue;
        ++playerless;
        if (!oldest || other.since < oldest->since) oldest = &other;
      }
      if (playerless >= settings.maxPlayerlessMembers) {
        if (!oldest) return refuse(c, RefuseReason::Full);
        drop(*oldest);
      }
    }
    c.owner = owner;
    c.phase = Connection::Phase::Member;
    queue(c, FrameWriter(FrameKind::JoinAccept).guid(hub.m_instance).u32(hostPlayer()));
  }

  // A member of a session whose hub has gone comes back with the player it had. Only a player the
  // roster named may come back, once, with the secret whose digest the roster carried, and only from
  // the address it had; one the roster placed on this machine comes from this machine by whatever
  // way it takes. The new host's own player comes back only by the connection made for it. Back, it
  // is known by the digest of its next secret, which every member hears in the roster.
  void onRejoin(Connection& c, std::uint32_t player, const Guid16& secret, const Digest32& next) {
    auto it = std::find_if(expected.begin(), expected.end(), [&](const RosterEntry& e) { return e.player == player; });
    if (it == expected.end()) return refuse(c, RefuseReason::NoSuchSession);
    if (c.own != (player == hub.m_adoptedHost)) return refuse(c, RefuseReason::NoSuchSession);
    bool fromHere = c.own || (onThisMachine(c) && namesThisMachine(it->address));
    if (c.address != it->address && !fromHere) return refuse(c, RefuseReason::NoSuchSession);
    if (!sameDigest(sha256(secret.data(), secret.size()), it->proof)) return refuse(c, RefuseReason::NoSuchSession);
    c.proof = next;
    c.phase = Connection::Phase::Member;
    c.player = it->player;
    c.order = it->order;
    c.standbyPort = player == hub.m_adoptedHost ? 0 : it->port;
    c.owner = player == hub.m_adoptedHost;
    expected.erase(it);
    queue(c, FrameWriter(FrameKind::JoinAccept).guid(hub.m_instance).u32(hostPlayer()));
    sendRoster();
  }

  void onMemberFrame(Connection& c, const Frame& frame) {
    FrameReader r(frame.body.data(), frame.body.size());
    switch (frame.kind) {
      case FrameKind::CreatePlayer: {
        std::string name = r.shortText(kMaxPlayerName);
        Digest32 proof = r.digest();
        if (!r.finishedExactly() || c.player != 0) return drop(c);
        c.proof = proof;
        if (hub.m_players.load() >= hub.m_maxPlayers && !c.owner) {
          queue(c, FrameWriter(FrameKind::Closed).u8(3));
          c.phase = Connection::Phase::Closing;
          return;
        }
        c.player = nextPlayerId++;
        if (nextPlayerId == 0) nextPlayerId = 1;
        c.order = nextOrder++;
        hub.m_players.fetch_add(1);
        queue(c, FrameWriter(FrameKind::PlayerCreated).u32(c.player));
        for (Connection& other : connections)
          if (&other != &c && other.player != 0)
            queue(other, FrameWriter(FrameKind::SysCreatePlayer).u32(c.player).shortText(name, kMaxPlayerName));
        sendRoster();
        return;
      }
      case FrameKind::Standby: {
        std::uint16_t port = r.u16();
        if (!r.finishedExactly() || port == 0) return drop(c);
        c.standbyPort = port;
        if (c.player != 0) sendRoster();
        return;
      }
      case FrameKind::SetPlayerData: {
        std::uint16_t size = r.u16();
        std::vector<std::uint8_t> data = r.rest();
        if (!r.ok() || size != data.size() || size > kMaxPlayerData || c.player == 0) return drop(c);
        for (Connection& other : connections)
          if (&other != &c && other.player != 0 && other.order < c.order)
            queue(other, FrameWriter(FrameKind::SysSetPlayerData).u32(c.player).u16(size).bytes(data.data(), size), c.serial);
        return;
      }
      case FrameKind::DestroyPlayer:
        if (!r.finishedExactly() || c.player == 0) return drop(c);
        return playerGone(c);
      case FrameKind::DestroyRemote: {
        std::uint32_t id = r.u32();
        if (!r.finishedExactly() || !c.owner) return drop(c);
        Connection* target = findPlayer(id);
        if (target == &c) return playerGone(c);
        if (!target) return;
        queue(*target, FrameWriter(FrameKind::Closed).u8(2));
        playerGone(*target);
        target->phase = Connection::Phase::Closing;
        return;
      }
      case FrameKind::Send: {
        std::uint32_t to = r.u32();
        if (!r.ok()) return drop(c);
        // A member without a player has no one to speak as; its message goes nowhere.
        if (c.player == 0) return;
        FrameWriter deliver(FrameKind::Deliver);
        deliver.u32(c.player).u32(to).bytes(frame.body.data() + 4, frame.body.size() - 4);
        if (to == 0) {
          for (Connection& other : connections)
            if (&other != &c && other.player != 0 && other.phase == Connection::Phase::Member) queue(other, deliver, c.serial);
        } else if (Connection* target = findPlayer(to); target && target->phase == Connection::Phase::Member) {
          queue(*target, deliver, c.serial);
        }
        return;
      }
      case FrameKind::Ping:
        if (!r.finishedExactly()) return drop(c);
        queue(c, FrameWriter(FrameKind::Pong));
        return;
      case FrameKind::Pong:
        if (!r.finishedExactly()) return drop(c);
        return;
      default:
        return drop(c);
    }
  }

  void readFrom(Connection& c) {
    // One share per member and round, handled before the next member is read: a member that
    // sends without pause cannot keep the hub from the others.
    std::uint8_t buffer[kReadShare];
    for (;;) {
      ssize_t n = ::recv(c.socket.fd(), buffer, sizeof buffer, 0);
      if (n > 0) {
        c.lastHeard = Clock::now();
        c.input.append(buffer, static_cast<std::size_t>(n));
        break;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (n < 0 && errno == EINTR) continue;
      return drop(c);
    }
    while (!c.dropped) {
      std::optional<Frame> frame = c.input.next();
      if (!frame) break;
      // What a closing connection still sends is of no interest.
      if (c.phase == Connection::Phase::Closing) continue;
      if (c.phase == Connection::Phase::AwaitHello) {
        if (frame->kind != FrameKind::Hello) return drop(c);
        FrameReader r(frame->body.data(), frame->body.size());
        onHello(c, r);
      } else {
        onMemberFrame(c, *frame);
      }
    }
    if (c.input.isBad()) drop(c);
  }

  void writeTo(Connection& c) {
    while (!c.output.empty()) {
      ssize_t n = ::send(c.socket.fd(), c.output.bytes().data(), c.output.size(), MSG_NOSIGNAL);
      if (n > 0) {
        c.output.take(static_cast<std::size_t>(n));
        c.taken += static_cast<std::size_t>(n);
        c.lastProgress = Clock::now();
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      if (n < 0 && errno == EINTR) continue;
      return drop(c);
    }
    if (c.phase == Connection::Phase::Closing) drop(c);
  }

  void acceptNew() {
    for (;;) {
      int fd = ::accept4(hub.m_listen.fd(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        // Out of descriptors or memory: what waits stays waiting, and the socket stays readable.
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
          g_acceptFailures.fetch_add(1);
          acceptRestUntil = Clock::now() + std::chrono::milliseconds(kAcceptRestMs);
        }
        return;
      }
      int pending = 0;
      Connection* oldest = nullptr;
      for (Connection& c : connections) {
        if (c.dropped || c.own || c.phase != Connection::Phase::AwaitHello) continue;
        ++pending;
        if (!oldest || c.since < oldest->since) oldest = &c;
      }
      // The one that has waited longest without a word goes for the newcomer: strangers that hold
      // every place in silence cannot keep a member who speaks at once from coming back.
      if (pending >= settings.maxPendingConnections) {
        if (!oldest) {
          ::close(fd);
          continue;
        }
        drop(*oldest);
      }
      connections.emplace_back();
      connections.back().serial = nextSerial++;
      connections.back().socket = Socket(fd);
      connections.back().address = peerAddress(fd);
      connections.back().hubAddress = boundAddress(fd).s_addr;
    }
  }

  // The connections made for the own member come in past the listening socket and its limits.
  void takeOwnConnections() {
    std::vector<Socket> made;
    {
      std::lock_guard<std::mutex> guard(hub.m_ownLock);
      made.swap(hub.m_ownPending);
    }
    for (Socket& socket : made) {
      connections.emplace_back();
      Connection& c = connections.back();
      c.serial = nextSerial++;
      c.socket = std::move(socket);
      c.own = true;
      // It is this machine's, as if over the loopback.
      c.address = c.hubAddress = htonl(INADDR_LOOPBACK);
    }
  }

  int pollTimeoutNow() const {
    int t = pollTimeout();
    long long rest = -millisSince(acceptRestUntil);
    if (rest > 0) t = std::min<int>(t, static_cast<int>(rest) + 1);
    return t;
  }

  // True while some member has more waiting for it than the backlog allows.
  bool backlogged() const {
    for (const Connection& c : connections)
      if (!c.dropped && c.output.size() > kBacklogBytes) return true;
    return false;
  }

  // Whether the hub holds off reading from c: its messages make up most of the long backlog of a
  // member that reads at the pace. A member that reads below it holds nobody back.
  bool heldBack(const Connection& c) const {
    for (const Connection& r : connections) {
      if (r.dropped || &r == &c || r.output.size() <= kBacklogBytes || !r.keepsPace) continue;
      if (r.output.waitingFrom(c.serial) * 2 > r.output.size()) return true;
    }
    return false;
  }

  // Measures how fast c reads: only while something waits for it, since one that has taken all
  // there was keeps up, however little came. Judged over the whole stretch the slow-reader limit
  // looks at, not window by window: a member that takes a burst now and then, and little between,
  // does not start afresh with each burst, and one that reads steadily does not fall below the pace
  // for a window because what it took came in lumps.
  void measureReading(Connection& c) {
    const auto now = Clock::now();
    if (c.output.empty() || c.readings.empty()) {
      c.readings.assign(1, {now, c.taken});
      if (c.output.empty()) c.keepsPace = true;
      return;
    }
    if (now - c.readings.back().at < std::chrono::milliseconds(kRateWindowMs)) return;
    c.readings.push_back({now, c.taken});
    // The latest reading at least the limit ago starts the stretch; older ones are needed no more.
    const auto limit = std::chrono::milliseconds(settings.slowReaderLimitMs);
    while (c.readings.size() > 2 && now - c.readings[1].at >= limit) c.readings.pop_front();
    const Connection::Reading& first = c.readings.front();
    const long long stretchMs = std::chrono::duration_cast<std::chrono::milliseconds>(now - first.at).count();
    const auto judgedMs = static_cast<std::uint64_t>(std::min<long long>(stretchMs, settings.slowReaderLimitMs));
    c.keepsPace = (c.taken - first.taken) * 1000 >= static_cast<std::uint64_t>(settings.minReadingBytesPerSecond) * judgedMs;
  }

  // Whether c's backlog has been long for the slow-reader limit, and c took less than the pace over
  // all that last stretch.
  bool readsBelowThePace(const Connection& c) const {
    const auto limit = std::chrono::milliseconds(settings.slowReaderLimitMs);
    const auto now = Clock::now();
    return c.holding && !c.keepsPace && now - c.holdingSince >= limit && !c.readings.empty() &&
           now - c.readings.front().at >= limit;
  }

  void checkTimers() {
    expireExpected();
    for (Connection& c : connections) {
      if (c.dropped) continue;
      if (c.output.empty()) c.lastProgress = Clock::now();
      if (c.output.size() > kBacklogBytes && !c.holding) {
        c.holding = true;
        c.holdingSince = Clock::now();
      } else if (c.output.size() <= kBacklogCleared) {
        c.holding = false;
      }
      measureReading(c);
      // A member whose backlog stays long while it reads below the pace goes. The host's own member
      // is no peer: without it there is no session to wait in.
      if (!c.owner && readsBelowThePace(c)) {
        drop(c);
        continue;
      }
      // While the hub does not read a member, it cannot be heard.
      if (c.readHeld) c.lastHeard = Clock::now();
      // A member that takes nothing of what waits for it is not reading: it goes, so that the
      // others are read again.
      if (millisSince(c.lastProgress) > settings.silenceLimitMs) {
        drop(c);
        continue;
      }
      if (c.phase == Connection::Phase::AwaitHello && millisSince(c.since) > settings.handshakeTimeoutMs) {
        drop(c);
      } else if (c.phase == Connection::Phase::Closing && millisSince(c.lastSent) > settings.handshakeTimeoutMs) {
        drop(c);
      } else if (c.phase == Connection::Phase::Member) {
        if (millisSince(c.lastHeard) > settings.silenceLimitMs) {
          drop(c);
        } else if (millisSince(c.lastSent) >= settings.pingIntervalMs) {
          queue(c, FrameWriter(FrameKind::Ping));
        }
      }
    }
  }

  int pollTimeout() const {
    int t = std::min(settings.pingIntervalMs, settings.handshakeTimeoutMs);
    // A long backlog is looked at every window: who reads at the pace, and who is held back for it.
    if (backlogged()) t = std::min(t, 2 * kRateWindowMs);
    return std::max(10, t / 2);
  }
};

std::unique_ptr<SessionHub> SessionHub::open(in_addr bindAddress, std::uint16_t firstPort, int portCount,
                                             const Guid16& application, const std::string& name,
                                             std::uint32_t maxPlayers) {
  std::unique_ptr<SessionHub> hub(new SessionHub());
  hub->m_listen = listenOn(bindAddress, firstPort, portCount, hub->m_port);
  if (!hub->m_listen.valid() || hub->m_wake.readFd() < 0) return nullptr;
  hub->m_instance = randomGuid();
  hub->m_ownerToken = randomGuid();
  hub->m_application = application;
  hub->m_name = name.substr(0, name.find('\0'));
  hub->m_maxPlayers = maxPlayers;
  hub->start();
  return hub;
}

std::unique_ptr<SessionHub> SessionHub::adopt(Socket standby, const Guid16& application, const Guid16& instance,
                                              const Roster& previous, std::uint32_t self) {
  std::unique_ptr<SessionHub> hub(new SessionHub());
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  if (!standby.valid() || ::getsockname(standby.fd(), reinterpret_cast<sockaddr*>(&bound), &length) != 0 ||
      hub->m_wake.readFd() < 0) {
    return nullptr;
  }
  hub->m_listen = std::move(standby);
  hub->m_port = ntohs(bound.sin_port);
  hub->m_instance = instance;
  hub->m_ownerToken = randomGuid();
  hub->m_application = application;
  hub->m_name = previous.name;
  hub->m_maxPlayers = previous.maxPlayers;
  hub->m_flags = previous.flags;
  hub->m_adoptedHost = self;
  for (const RosterEntry& e : previous.members)
    if (e.player == self) hub->m_ownAddress = e.address;
  hub->m_expected = successors(previous);
  hub->m_players = static_cast<std::uint32_t>(hub->m_expected.size());
  hub->start();
  return hub;
}

void SessionHub::start() {
  m_thread = std::thread([this] { serve(); });
}

SessionHub::~SessionHub() {
  m_stop = true;
  m_wake.wake();
  if (m_thread.joinable()) m_thread.join();
}

void SessionHub::abandon() {
  m_abandoned = true;
  m_stop = true;
  m_wake.wake();
  if (m_thread.joinable()) m_thread.join();
}

std::string SessionHub::name() const { return m_name; }

Socket SessionHub::connectOwnMember() {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return Socket();
  Socket hubEnd(ends[0]);
  setNonBlocking(hubEnd.fd(), true);
  {
    std::lock_guard<std::mutex> guard(m_ownLock);
    m_ownPending.push_back(std::move(hubEnd));
  }
  m_wake.wake();
  return Socket(ends[1]);
}

void SessionHub::serve() {
  State state(*this);
  while (!m_stop) {
    state.takeOwnConnections();
    std::vector<pollfd> fds;
    fds.push_back({m_wake.readFd(), POLLIN, 0});
    const bool accepting = Clock::now() >= state.acceptRestUntil;
    fds.push_back({m_listen.fd(), static_cast<short>(accepting ? POLLIN : 0), 0});
    std::vector<Connection*> polled;
    const bool heldForTesting = g_readingHeldForTesting.load();
    for (Connection& c : state.connections) {
      c.readHeld = c.phase == Connection::Phase::Member && (heldForTesting || state.heldBack(c));
      const bool read = !c.readHeld;
      fds.push_back({c.socket.fd(), static_cast<short>((read ? POLLIN : 0) | (c.output.empty() ? 0 : POLLOUT)), 0});
      polled.push_back(&c);
    }
    // Held for a test, the hub looks for its release often: nothing else would wake it.
    if (::poll(fds.data(), fds.size(), heldForTesting ? 10 : state.pollTimeoutNow()) < 0 && errno != EINTR) break;
    if (fds[0].revents) m_wake.drain();
    if (accepting && (fds[1].revents & POLLIN)) state.acceptNew();
    for (std::size_t i = 0; i < polled.size(); ++i) {
      Connection& c = *polled[i];
      short events = fds[i + 2].revents;
      if (!c.dropped && (events & (POLLIN | POLLHUP | POLLERR)) && (fds[i + 2].events & POLLIN)) state.readFrom(c);
      if (!c.dropped && !c.output.empty()) state.writeTo(c);
    }
    state.checkTimers();
    for (Connection& c : state.connections)
      if (!c.dropped && !c.output.empty()) state.writeTo(c);
    state.connections.remove_if([](const Connection& c) { return c.dropped; });
  }
  // Abandoned, the members hear nothing: the connections end with the state.
  if (m_abandoned) return;
  // Last words: every member hears that the session is closed, as far as that can be sent at once.
  state.closeAll();
  for (Connection& c : state.connections) {
    if (c.dropped) continue;
    setNonBlocking(c.socket.fd(), false);
    timeval limit{0, 200000};
    setsockopt(c.socket.fd(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sendAll(c.socket.fd(), c.output.bytes());
  }
}

}  // namespace platform::net
