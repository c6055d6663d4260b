#include "platform/net/member_link.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <arpa/inet.h>

#include <thread>

#include "platform/core/kernel.h"
#include "platform/net/hub.h"
#include "platform/net/session_settings.h"

namespace platform::net {

namespace {
// What a queued message costs beyond its bytes.
constexpr std::size_t kIncomingOverhead = 64;

std::size_t costOf(const Incoming& in) { return in.data.size() + in.name.size() + kIncomingOverhead; }

long long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Reads from a blocking socket until the assembler has a frame, the time is up or stop is set.
std::optional<Frame> readFrame(int fd, FrameAssembler& input, int timeoutMs, const std::atomic<bool>* stop = nullptr) {
  long long deadline = nowMs() + timeoutMs;
  for (;;) {
    if (std::optional<Frame> frame = input.next()) return frame;
    if (input.isBad() || (stop && *stop)) return std::nullopt;
    long long left = deadline - nowMs();
    if (left <= 0) return std::nullopt;
    // A link told to stop looks up often enough not to hold its owner.
    if (stop) left = std::min(left, 100LL);
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    std::uint8_t buffer[4096];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return std::nullopt;
    input.append(buffer, static_cast<std::size_t>(n));
  }
}
}  // namespace

JoinOutcome MemberLink::join(const sockaddr_in& hub, const Guid16& application, const Guid16& instance,
                             const Guid16& ownerToken, std::unique_ptr<MemberLink>& out) {
  SessionSettings settings = sessionSettings();
  std::unique_ptr<MemberLink> link(new MemberLink());
  link->m_machine = settings.machineAddress;
  link->m_socket = connectWithin(hub, settings.connectTimeoutMs, link->sourceFor(hub));
  if (!link->m_socket.valid()) return JoinOutcome::NoConnection;
  // A hub that stops reading must not hold a sender for ever.
  timeval limit{settings.silenceLimitMs / 1000, (settings.silenceLimitMs % 1000) * 1000};
  setsockopt(link->m_socket.fd(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);

  FrameWriter hello(FrameKind::Hello);
  hello.bytes(kHelloMagic, 4).u16(kProtocolVersion).guid(application);
  hello.u8(static_cast<std::uint8_t>(HelloPurpose::Join)).guid(instance).guid(ownerToken);
  if (!sendAll(link->m_socket.fd(), hello.finish())) return JoinOutcome::NoConnection;

  std::optional<Frame> answer = readFrame(link->m_socket.fd(), link->m_input, settings.handshakeTimeoutMs);
  if (!answer) return JoinOutcome::NoConnection;
  FrameReader r(answer->body.data(), answer->body.size());
  if (answer->kind == FrameKind::JoinRefuse) {
    std::uint8_t reason = r.u8();
    switch (static_cast<RefuseReason>(reason)) {
      case RefuseReason::WrongApplication: return JoinOutcome::WrongApplication;
      case RefuseReason::NoSuchSession: return JoinOutcome::NoSuchSession;
      case RefuseReason::NewPlayersDisabled: return JoinOutcome::NewPlayersDisabled;
      case RefuseReason::Full: return JoinOutcome::Full;
    }
    return JoinOutcome::NoConnection;
  }
  Guid16 joined = r.guid();
  link->m_hostAtJoin = r.u32();
  if (answer->kind != FrameKind::JoinAccept || !r.finishedExactly() || joined != instance) {
    return JoinOutcome::NoConnection;
  }
  link->m_application = application;
  link->m_instance = instance;
  // Every member stands by to take over the hub; where it cannot listen it simply never will.
  std::uint16_t standbyPort = 0;
  link->m_standby = listenOn(link->m_machine, 0, 1, standbyPort);
  if (link->m_standby.valid() &&
      !sendAll(link->m_socket.fd(), FrameWriter(FrameKind::Standby).u16(standbyPort).finish())) {
    return JoinOutcome::NoConnection;
  }
  link->m_lastSentMs = nowMs();
  link->m_reader = std::thread([l = link.get()] { l->readLoop(); });
  out = std::move(link);
  return JoinOutcome::Joined;
}

MemberLink::~MemberLink() {
  m_stop = true;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_changed.notify_all();
  }
  m_socket.shutdownBoth();
  if (m_reader.joinable()) m_reader.join();
}

bool MemberLink::sendFrame(const FrameWriter& frame) {
  std::string bytes = frame.finish();
  if (bytes.empty() || m_lost) return false;
  m_sending.fetch_add(1);
  struct Sending {
    MemberLink& link;
    ~Sending() { link.m_sending.fetch_sub(1); }
  } sending{*this};
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_changed.notify_all();
  }
  std::lock_guard<std::mutex> guard(m_sendLock);
  if (!sendAll(m_socket.fd(), bytes)) {
    // The reader sees the broken connection too and reports the loss.
    m_socket.shutdownBoth();
    return false;
  }
  m_lastSentMs = nowMs();
  return true;
}

bool MemberLink::createPlayer(const std::string& shortName, std::uint32_t& id) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_player != 0 || m_awaitingPlayer) return false;
    m_awaitingPlayer = true;
    m_createdId = 0;
  }
  m_secret = randomGuid();
  bool sent = sendFrame(FrameWriter(FrameKind::CreatePlayer)
                            .shortText(shortName, kMaxPlayerName)
                            .digest(sha256(m_secret.data(), m_secret.size())));
  std::unique_lock<std::mutex> lock(m_lock);
  if (sent) {
    m_changed.wait_for(lock, std::chrono::milliseconds(sessionSettings().handshakeTimeoutMs),
                       [this] { return m_createdId != 0 || m_lost; });
  }
  m_awaitingPlayer = false;
  if (m_createdId == 0) return false;
  id = m_createdId;
  m_player = id;
  return true;
}

bool MemberLink::destroyPlayer() {
  if (m_player == 0) return false;
  if (!sendFrame(FrameWriter(FrameKind::DestroyPlayer))) return false;
  m_player = 0;
  return true;
}

bool MemberLink::destroyRemotePlayer(std::uint32_t id) {
  return sendFrame(FrameWriter(FrameKind::DestroyRemote).u32(id));
}

bool MemberLink::setPlayerData(const void* data, std::size_t size) {
  if (m_player == 0 || size > kMaxPlayerData) return false;
  return sendFrame(FrameWriter(FrameKind::SetPlayerData).u16(static_cast<std::uint16_t>(size)).bytes(data, size));
}

bool MemberLink::send(std::uint32_t to, const void* data, std::size_t size) {
  if (m_player == 0 || size > kMaxMessageSize) return false;
  return sendFrame(FrameWriter(FrameKind::Send).u32(to).bytes(data, size));
}

bool MemberLink::takeOldest(const std::function<bool(const Incoming&)>& look) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_queue.empty()) return false;
  if (look(m_queue.front())) {
    m_queuedBytes -= costOf(m_queue.front());
    m_queue.pop_front();
    // The reader may be waiting for room.
    m_changed.notify_all();
  }
  return true;
}

std::size_t MemberLink::queuedBytes() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_queuedBytes;
}

bool MemberLink::roomToRead(const SessionSettings& settings) const {
  if (m_queuedBytes <= settings.maxQueuedIncomingBytes) return true;
  // A program that waits in a send for a hub that reads nobody takes nothing meanwhile; were this
  // member to stop reading too, the hub would wait for it and it for the hub. So it reads on while a
  // send waits, up to a few times the bound: the hub sends little while it holds.
  return m_sending.load() > 0 && m_queuedBytes <= 4 * settings.maxQueuedIncomingBytes;
}

void MemberLink::waitForRoom() {
  const SessionSettings settings = sessionSettings();
  std::unique_lock<std::mutex> lock(m_lock);
  m_changed.wait_for(lock, std::chrono::milliseconds(std::max(10, settings.pingIntervalMs / 2)),
                     [&] { return m_stop || roomToRead(settings); });
}

void MemberLink::setArrivalEvent(HANDLE event) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_arrivalEvent = event;
  if (event && !m_queue.empty()) SetEvent(event);
}

void MemberLink::push(Incoming message) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_queuedBytes += costOf(message);
  m_queue.push_back(std::move(message));
  if (m_arrivalEvent) SetEvent(m_arrivalEvent);
}

void MemberLink::lose() {
  if (m_lost.exchange(true)) return;
  m_socket.shutdownBoth();
  Incoming lost;
  lost.type = Incoming::Type::SessionLost;
  push(std::move(lost));
  std::lock_guard<std::mutex> guard(m_lock);
  m_changed.notify_all();
}

in_addr MemberLink::sourceFor(const sockaddr_in& destination) const {
  if (destination.sin_addr.s_addr == htonl(INADDR_LOOPBACK)) return in_addr{htonl(INADDR_ANY)};
  return m_machine;
}

SessionHub* MemberLink::adoptedHub() const { return m_adoptedHub.get(); }

std::uint32_t MemberLink::hostPlayer() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_roster.host != 0 ? m_roster.host : m_hostAtJoin;
}

MemberLink::RejoinOutcome MemberLink::rejoin(const sockaddr_in& hub, int connectMs) {
  SessionSettings settings = sessionSettings();
  long long deadline = nowMs() + connectMs;
  // The successor notices the loss at about the same time as this member; it may need a moment
  // before its hub listens.
  while (!m_stop && nowMs() < deadline) {
    Socket socket = connectWithin(hub, std::min<int>(settings.connectTimeoutMs, 500), sourceFor(hub));
    if (!socket.valid()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    if (std::optional<RejoinOutcome> outcome = rejoinOn(socket)) return *outcome;
  }
  return RejoinOutcome::Unreachable;
}

std::optional<MemberLink::RejoinOutcome> MemberLink::rejoinOn(Socket& socket) {
  SessionSettings settings = sessionSettings();
  timeval limit{settings.silenceLimitMs / 1000, (settings.silenceLimitMs % 1000) * 1000};
  setsockopt(socket.fd(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  FrameWriter hello(FrameKind::Hello);
  hello.bytes(kHelloMagic, 4).u16(kProtocolVersion).guid(m_application);
  // Whoever hosts now sees the secret: once back, the player holds a new one that nobody has seen.
  const Guid16 next = randomGuid();
  hello.u8(static_cast<std::uint8_t>(HelloPurpose::Rejoin)).guid(m_instance).u32(m_player.load()).guid(m_secret);
  hello.digest(sha256(next.data(), next.size()));
  if (!sendAll(socket.fd(), hello.finish())) return std::nullopt;
  FrameAssembler input;
  // The socket stood where the successor listens, so its process runs: on a busy machine it may
  // notice the loss and answer late, and only silence as long as the hub bears from a member
  // makes this member look further. Turning to another successor would split the session.
  std::optional<Frame> answer = readFrame(socket.fd(), input, settings.silenceLimitMs, &m_stop);
  if (!answer) return std::nullopt;
  FrameReader r(answer->body.data(), answer->body.size());
  if (answer->kind != FrameKind::JoinAccept) return RejoinOutcome::Refused;
  Guid16 joined = r.guid();
  std::uint32_t host = r.u32();
  if (!r.finishedExactly() || joined != m_instance) return RejoinOutcome::Refused;
  {
    std::lock_guard<std::mutex> guard(m_sendLock);
    m_socket = std::move(socket);
  }
  m_input = std::move(input);
  m_secret = next;
  std::lock_guard<std::mutex> guard(m_lock);
  m_roster.host = host;
  return RejoinOutcome::Accepted;
}

bool MemberLink::migrate() {
  Roster roster;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    roster = m_roster;
  }
  std::uint32_t self = m_player.load();
  if (self == 0 || roster.host == 0 || roster.host == self) return false;
  int wait = sessionSettings().handshakeTimeoutMs;
  for (const RosterEntry& next : successors(roster)) {
    if (m_stop) return false;
    RejoinOutcome outcome;
    if (next.player == self) {
      std::unique_ptr<SessionHub> hub = SessionHub::adopt(std::move(m_standby), m_application, m_instance, roster, self);
      if (!hub) return false;
      // The member reaches its own hub by a connection made for it, which no stranger waiting at
      // the standby port can crowd out.
      Socket own = hub->connectOwnMember();
      if (!own.valid() || rejoinOn(own) != RejoinOutcome::Accepted) return false;
      outcome = RejoinOutcome::Accepted;
      m_adoptedHub = std::move(hub);
    } else {
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(next.port);
      address.sin_addr.s_addr = next.address;
      outcome = rejoin(address, wait);
    }
    // A successor that turns this member away has gone on without its player; taking over in
    // another place would only make a second session that waits for the first one's members.
    if (outcome == RejoinOutcome::Refused) return false;
    if (outcome == RejoinOutcome::Unreachable) continue;
    Incoming gone;
    gone.type = Incoming::Type::PlayerDestroyed;
    gone.player = roster.host;
    gone.to = self;
    push(std::move(gone));
    if (next.player == self) {
      Incoming host;
      host.type = Incoming::Type::HostMigrated;
      host.to = self;
      push(std::move(host));
    }
    return true;
  }
  return false;
}

void MemberLink::readLoop() {
  // Frames that came with the join answer.
  while (std::optional<Frame> frame = m_input.next()) handle(*frame);
  for (;;) {
    readUntilGone();
    if (m_stop || m_lost || m_closedByHub || !migrate()) break;
    while (std::optional<Frame> frame = m_input.next()) handle(*frame);
  }
  if (!m_stop) lose();
}

void MemberLink::readUntilGone() {
  SessionSettings settings = sessionSettings();
  long long lastHeard = nowMs();
  while (!m_stop && !m_lost) {
    bool room;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      room = roomToRead(settings);
    }
    if (!room) {
      // The program is behind: what the hub sends waits with the hub, whose rule for slow readers
      // then holds. Meanwhile the hub is not silent, this member is not reading.
      waitForRoom();
      lastHeard = nowMs();
      if (nowMs() - m_lastSentMs >= settings.pingIntervalMs) sendFrame(FrameWriter(FrameKind::Ping));
      continue;
    }
    pollfd p{m_socket.fd(), POLLIN, 0};
    int ready = ::poll(&p, 1, std::max(10, settings.pingIntervalMs / 2));
    if (m_stop) return;
    if (ready > 0) {
      std::uint8_t buffer[65536];
      ssize_t n = ::recv(m_socket.fd(), buffer, sizeof buffer, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      lastHeard = nowMs();
      m_input.append(buffer, static_cast<std::size_t>(n));
      while (!m_lost) {
        std::optional<Frame> frame = m_input.next();
        if (!frame) break;
        handle(*frame);
      }
      if (m_input.isBad()) return;
    }
    if (nowMs() - lastHeard > settings.silenceLimitMs) return;
    if (nowMs() - m_lastSentMs >= settings.pingIntervalMs) sendFrame(FrameWriter(FrameKind::Ping));
  }
}

void MemberLink::handle(const Frame& frame) {
  FrameReader r(frame.body.data(), frame.body.size());
  Incoming in;
  switch (frame.kind) {
    case FrameKind::PlayerCreated: {
      std::uint32_t id = r.u32();
      if (!r.finishedExactly() || id == 0) return lose();
      std::lock_guard<std::mutex> guard(m_lock);
      if (m_awaitingPlayer) m_createdId = id;
      m_changed.notify_all();
      return;
    }
    case FrameKind::Deliver: {
      in.from = r.u32();
      in.to = r.u32();
      in.data = r.rest();
      if (!r.ok() || in.from == 0) return lose();
      // A message to all players reaches this member's player.
      if (in.to == 0) in.to = m_player;
      return push(std::move(in));
    }
    case FrameKind::SysCreatePlayer:
      in.type = Incoming::Type::PlayerCreated;
      in.player = r.u32();
      in.name = r.shortText(kMaxPlayerName);
      break;
    case FrameKind::SysDestroyPlayer:
      in.type = Incoming::Type::PlayerDestroyed;
      in.player = r.u32();
      break;
    case FrameKind::SysSetPlayerData: {
      in.type = Incoming::Type::PlayerDataSet;
      in.player = r.u32();
      std::uint16_t size = r.u16();
      in.data = r.rest();
      if (in.data.size() != size) return lose();
      break;
    }
    case FrameKind::Ping:
      if (!r.finishedExactly()) return lose();
      sendFrame(FrameWriter(FrameKind::Pong));
      return;
    case FrameKind::Pong:
      return;
    case FrameKind::Roster: {
      std::optional<Roster> roster = readRoster(r);
      if (!roster) return lose();
      std::lock_guard<std::mutex> guard(m_lock);
      m_roster = std::move(*roster);
      return;
    }
    case FrameKind::Closed:
      m_closedByHub = true;
      return lose();
    default:
      return lose();
  }
  if (!r.finishedExactly() || in.player == 0) return lose();
  in.to = m_player;
  push(std::move(in));
}

}  // namespace platform::net
