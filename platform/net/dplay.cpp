/*
 * Implements the DirectPlay calls with a hub that the hosting process runs and a link through
 * which each member, the host included, talks to it. InitializeConnection comes first; Open then
 * creates a hub and joins it, or joins a session that EnumSessions has found before. CreatePlayer,
 * Send and Receive go through the link until Close. Host-only calls ask ownHub, which also answers
 * for a hub taken over later. The state sits in Impl, where the list of found sessions is shared
 * with a background thread under foundLock.
 */
#include "platform/net/dplay.h"

#include <arpa/inet.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/net/enumerate.h"
#include "platform/net/hub.h"
#include "platform/net/member_link.h"
#include "platform/net/session_settings.h"
#include "platform/net/socket.h"

// Service provider identifiers of our own choosing.
const GUID DPSPGUID_TCPIP = {0x4b52560a, 0x7463, 0x7001, {0x8a, 0x31, 0x54, 0x43, 0x50, 0x49, 0x50, 0x00}};
// InitializeConnection refuses this provider with DPERR_INVALIDPARAMS, and EnumConnections does
// not offer it.
const GUID DPSPGUID_IPX = {0x4b52560a, 0x6970, 0x7802, {0x8a, 0x31, 0x49, 0x50, 0x58, 0x00, 0x00, 0x00}};

namespace {
using namespace platform::net;

// Longer text is cut when an address blob is made and refused when one is read. The limit has to
// stay within what the blob's two length bytes can hold.
constexpr std::size_t kMaxAddressText = 1024;

// Copies the bytes as they lie in memory, without reordering the fields, so toGuid gives back
// exactly the same GUID.
Guid16 toGuid16(const GUID& g) {
  Guid16 out;
  std::memcpy(out.data(), &g, 16);
  return out;
}

GUID toGuid(const Guid16& g) {
  GUID out;
  std::memcpy(&out, g.data(), 16);
  return out;
}

// Open returns these codes to its caller as they are; a value outside the list becomes
// DPERR_GENERIC.
HRESULT joinResult(JoinOutcome outcome) {
  switch (outcome) {
    case JoinOutcome::Joined: return DP_OK;
    case JoinOutcome::NoConnection: return DPERR_NOCONNECTION;
    case JoinOutcome::WrongApplication: return DPERR_UNKNOWNAPPLICATION;
    case JoinOutcome::NoSuchSession: return DPERR_NOSESSIONS;
    case JoinOutcome::NewPlayersDisabled: return DPERR_NONEWPLAYERS;
    case JoinOutcome::Full: return DPERR_CANTADDPLAYER;
  }
  return DPERR_GENERIC;
}

// Bytes that Receive needs for a message, and the writing of it.
std::size_t neededSize(const Incoming& in) {
  switch (in.type) {
    case Incoming::Type::Message: return in.data.size();
    // The name follows the structure with its terminator, so "Ann" adds 4 bytes. These sizes must
    // agree with what writeMessage writes, as Receive checks the buffer against them alone.
    case Incoming::Type::PlayerCreated: return sizeof(DPMSG_CREATEPLAYERORGROUP) + in.name.size() + 1;
    case Incoming::Type::PlayerDestroyed: return sizeof(DPMSG_DESTROYPLAYERORGROUP);
    case Incoming::Type::PlayerDataSet: return sizeof(DPMSG_SETPLAYERORGROUPDATA) + in.data.size();
    case Incoming::Type::SessionLost: return sizeof(DPMSG_SESSIONLOST);
    case Incoming::Type::HostMigrated: return sizeof(DPMSG_HOST);
  }
  return 0;
}

// out must hold neededSize(in) bytes and be aligned for the DPMSG_ structures built in it. Name
// and data pointers in a message point into that same buffer, so they go stale if the receiver
// copies the bytes elsewhere or reuses the buffer.
void writeMessage(const Incoming& in, BYTE* out) {
  switch (in.type) {
    case Incoming::Type::Message:
      if (!in.data.empty()) std::memcpy(out, in.data.data(), in.data.size());
      return;
    case Incoming::Type::PlayerCreated: {
      auto* m = new (out) DPMSG_CREATEPLAYERORGROUP{};
      char* name = reinterpret_cast<char*>(out + sizeof *m);
      std::memcpy(name, in.name.c_str(), in.name.size() + 1);
      m->dwType = DPSYS_CREATEPLAYERORGROUP;
      m->dwPlayerType = DPPLAYERTYPE_PLAYER;
      m->dpId = in.player;
      m->dpnName = DPNAME{sizeof(DPNAME), 0, name, nullptr};
      return;
    }
    case Incoming::Type::PlayerDestroyed:
      new (out) DPMSG_DESTROYPLAYERORGROUP{DPSYS_DESTROYPLAYERORGROUP, DPPLAYERTYPE_PLAYER, in.player};
      return;
    case Incoming::Type::PlayerDataSet: {
      BYTE* data = out + sizeof(DPMSG_SETPLAYERORGROUPDATA);
      if (!in.data.empty()) std::memcpy(data, in.data.data(), in.data.size());
      new (out) DPMSG_SETPLAYERORGROUPDATA{DPSYS_SETPLAYERORGROUPDATA, DPPLAYERTYPE_PLAYER, in.player, data,
                                           static_cast<DWORD>(in.data.size())};
      return;
    }
    case Incoming::Type::SessionLost:
      new (out) DPMSG_SESSIONLOST{DPSYS_SESSIONLOST};
      return;
    case Incoming::Type::HostMigrated:
      new (out) DPMSG_HOST{DPSYS_HOST};
      return;
  }
}
}  // namespace

// The blob is the provider's 16 bytes, two length bytes with the low one first, then the text
// without a terminator. A text of 300 characters stores 0x2C and 0x01 and makes a blob of 318
// bytes. A null argument counts as empty text.
std::vector<BYTE> DirectPlayCreateTcpAddress(const char* addresses) {
  std::string text = addresses ? addresses : "";
  if (text.size() > kMaxAddressText) text.resize(kMaxAddressText);
  std::vector<BYTE> blob(sizeof(GUID) + 2 + text.size());
  std::memcpy(blob.data(), &DPSPGUID_TCPIP, sizeof(GUID));
  blob[16] = static_cast<BYTE>(text.size() & 0xFF);
  blob[17] = static_cast<BYTE>(text.size() >> 8);
  if (!text.empty()) std::memcpy(blob.data() + 18, text.data(), text.size());
  return blob;
}

// What the public object keeps behind its pointer. A non-null link means that a session is open;
// hub is set only in the process that created the session.
struct IDirectPlay4A::Impl {
  bool initialized = false;
  std::string addresses;

  std::mutex foundLock;
  std::vector<FoundSession> found;
  std::thread enumeration;
  // True from the moment a background look is claimed until its result is in found, so that no
  // second one starts beside it.
  std::atomic<bool> enumerating{false};

  // Only the calling threads of the owner touch these; sends and receives read them while a
  // session is open, and Open and Close are not called concurrently with them.
  std::unique_ptr<SessionHub> hub;
  std::unique_ptr<MemberLink> link;
  std::string sessionName;
  DWORD sessionFlags = 0;
  DWORD maxPlayers = 0;
  // Set on the thread that stops the session; the last holder of the object may close it on another.
  std::atomic<bool> handOver{false};
  GUID instance{};
  GUID application{};

  // The search runs before the lock is taken, so EnumSessions can copy the old list meanwhile.
  // addresses needs no lock: InitializeConnection sets it once, and EnumSessions refuses to start
  // a look before that.
  void refresh(const Guid16& app) {
    std::vector<FoundSession> now = enumerateSessions(addresses, app);
    std::lock_guard<std::mutex> guard(foundLock);
    found = std::move(now);
  }

  // Also needed before enumeration is assigned again, because assigning to a std::thread that is
  // still joinable ends the program.
  void finishEnumeration() {
    if (enumeration.joinable()) enumeration.join();
  }

  void leave() {
    // abandon has to come before link.reset(), since a hub that was taken over is reached through
    // the link. The flag is cleared so that it does not carry over to a later session on the same
    // object.
    if (handOver) {
      if (SessionHub* own = ownHub()) own->abandon();
      handOver = false;
    }
    // The link leaves while the hub it may be connected to still exists. With no session open both
    // resets do nothing, so the destructor may call this after Close.
    link.reset();
    hub.reset();
  }

  // The hub this process runs: the one it opened, or the one it took over when the host went.
  SessionHub* ownHub() const {
    // Null for a plain member, which is how the host-only calls tell that they must refuse.
    if (hub) return hub.get();
    return link ? link->adoptedHub() : nullptr;
  }
};

IDirectPlay4A::IDirectPlay4A() : m_impl(new Impl()) {}

IDirectPlay4A::~IDirectPlay4A() {
  // The background thread works on the raw m_impl pointer, so it has to be joined before the
  // delete.
  m_impl->leave();
  m_impl->finishEnumeration();
  delete m_impl;
}

HRESULT DirectPlayCreate(IDirectPlay4A** out) {
  if (!out) return DPERR_INVALIDPARAMS;
  *out = new IDirectPlay4A();
  return DP_OK;
}

// No reference count is kept: the first call deletes the object, which must therefore come from
// DirectPlayCreate or another plain new.
ULONG IDirectPlay4A::Release() {
  delete this;
  return 0;
}

// 0 while no session is open.
DPID IDirectPlay4A::GetHostPlayer() const { return m_impl->link ? m_impl->link->hostPlayer() : 0; }

WORD IDirectPlay4A::GetHostPort() const { return m_impl->ownHub() ? m_impl->ownHub()->port() : 0; }

// The blob and the name are locals, so the callback must copy what it wants to keep. Its return
// value is not used, as there is no second provider to go on to.
HRESULT IDirectPlay4A::EnumConnections(const GUID*, LPDPENUMCONNECTIONSCALLBACK callback, void* context, DWORD) {
  if (!callback) return DPERR_INVALIDPARAMS;
  // TCP/IP is the only provider here.
  std::vector<BYTE> blob = DirectPlayCreateTcpAddress("");
  char shortName[] = "TCP/IP";
  DPNAME name{sizeof(DPNAME), 0, shortName, nullptr};
  callback(&DPSPGUID_TCPIP, blob.data(), static_cast<DWORD>(blob.size()), &name, 0, context);
  return DP_OK;
}

// No size comes with connection, so it must point to a complete blob as DirectPlayCreateTcpAddress
// lays it out: 18 bytes and then as many as the length says. It succeeds once per object, and a
// refused blob leaves the object uninitialised.
HRESULT IDirectPlay4A::InitializeConnection(const void* connection, DWORD) {
  if (!connection) return DPERR_INVALIDPARAMS;
  if (m_impl->initialized) return DPERR_ALREADYINITIALIZED;
  const BYTE* blob = static_cast<const BYTE*>(connection);
  GUID provider;
  std::memcpy(&provider, blob, sizeof provider);
  if (!(provider == DPSPGUID_TCPIP)) return DPERR_INVALIDPARAMS;
  // Low byte first, the reverse of the split in DirectPlayCreateTcpAddress: 0x2C and 0x01 give
  // 300.
  std::size_t length = blob[16] | (blob[17] << 8);
  if (length > kMaxAddressText) return DPERR_INVALIDPARAMS;
  m_impl->addresses.assign(reinterpret_cast<const char*>(blob + 18), length);
  m_impl->initialized = true;
  return DP_OK;
}

// Reports the found sessions through the callback, then calls it once more with a null description
// to mark the end. The timeout is only shown to the callback: it does not limit the search, and
// what the callback writes there is not read back.
HRESULT IDirectPlay4A::EnumSessions(DPSESSIONDESC2* desc, DWORD timeout, LPDPENUMSESSIONSCALLBACK2 callback,
                                    void* context, DWORD flags) {
  if (!desc || !callback) return DPERR_INVALIDPARAMS;
  if (!m_impl->initialized) return DPERR_UNINITIALIZED;
  if (flags & DPENUMSESSIONS_STOPASYNC) return DP_OK;
  Guid16 app = toGuid16(desc->guidApplication);
  if (flags & DPENUMSESSIONS_ASYNC) {
    // Answers at once from what the last look found, and starts the next look in the background.
    if (!m_impl->enumerating.exchange(true)) {
      // The earlier thread has already cleared enumerating, so this join hardly waits.
      m_impl->finishEnumeration();
      m_impl->enumeration = std::thread([impl = m_impl, app] {
        impl->refresh(app);
        impl->enumerating = false;
      });
    }
  } else {
    // Waits for a background look first, so that its older result cannot replace the one fetched
    // here.
    m_impl->finishEnumeration();
    m_impl->refresh(app);
  }
  // The callbacks work on a copy, made under the lock and used after its release. A callback may
  // then call Open, which takes foundLock itself and would otherwise deadlock.
  std::vector<FoundSession> found;
  {
    std::lock_guard<std::mutex> guard(m_impl->foundLock);
    found = m_impl->found;
  }
  for (const FoundSession& s : found) {
    // A session with 4 of 4 players, or one closed to new players, is reported only with
    // DPENUMSESSIONS_ALL.
    bool open = !(s.flags & kSessionNewPlayersDisabled) && s.currentPlayers < s.maxPlayers;
    if (!open && !(flags & DPENUMSESSIONS_ALL)) continue;
    // Gives the callback a writable string of its own; like entry, it is gone after the call.
    std::string name = s.name;
    DPSESSIONDESC2 entry{};
    entry.dwSize = sizeof entry;
    entry.dwFlags = s.flags | DPSESSION_KEEPALIVE | DPSESSION_MIGRATEHOST;
    entry.guidInstance = toGuid(s.instance);
    entry.guidApplication = desc->guidApplication;
    entry.dwMaxPlayers = s.maxPlayers;
    entry.dwCurrentPlayers = s.currentPlayers;
    entry.lpszSessionNameA = name.data();
    DWORD wait = timeout;
    // A callback that answers FALSE ends the listing at once, without the closing call.
    if (!callback(&entry, &wait, 0, context)) return DP_OK;
  }
  DWORD wait = timeout;
  callback(nullptr, &wait, DPESC_TIMEDOUT, context);
  return DP_OK;
}

// Both branches work on locals and move the link into m_impl last, after a successful join. A
// failed Open therefore leaves no session behind and can be tried again. DPOPEN_CREATE is tested
// first and wins if both flags are set.
HRESULT IDirectPlay4A::Open(DPSESSIONDESC2* desc, DWORD flags) {
  if (!desc) return DPERR_INVALIDPARAMS;
  if (!m_impl->initialized) return DPERR_UNINITIALIZED;
  if (m_impl->link) return DPERR_ALREADYINITIALIZED;
  SessionSettings settings = sessionSettings();
  Guid16 app = toGuid16(desc->guidApplication);
  if (flags & DPOPEN_CREATE) {
    in_addr bind{};
    bind.s_addr = htonl(INADDR_ANY);
    std::uint16_t port = settings.basePort;
    int count = settings.portCount;
    // The first address names where to listen; an address written with a port asks for that port.
    std::string first = m_impl->addresses.substr(0, m_impl->addresses.find_first_of(",; \t"));
    if (!first.empty()) {
      std::string host;
      std::uint16_t given = 0;
      if (!splitHostPort(first, host, given)) return DPERR_CANTCREATESESSION;
      std::vector<in_addr> resolved = resolveHost(host);
      if (resolved.empty()) return DPERR_CANTCREATESESSION;
      bind = resolved.front();
      // A port written in the address replaces basePort, and the count of 1 keeps the hub from
      // being offered any other port. Without one the configured range stays.
      if (given) {
        port = given;
        count = 1;
      }
    }
    std::string name = desc->lpszSessionNameA ? desc->lpszSessionNameA : "";
    std::unique_ptr<SessionHub> hub = SessionHub::open(bind, port, count, app, name, desc->dwMaxPlayers);
    if (!hub) return DPERR_CANTCREATESESSION;
    sockaddr_in own{};
    own.sin_family = AF_INET;
    own.sin_port = htons(hub->port());
    // A hub listening on all interfaces is reached over loopback, as INADDR_ANY names no
    // destination; one bound to a single address has to be reached at that address.
    own.sin_addr.s_addr = bind.s_addr == htonl(INADDR_ANY) ? htonl(INADDR_LOOPBACK) : bind.s_addr;
    std::unique_ptr<MemberLink> link;
    // The host is a member of its own session and joins through the same link as the others,
    // showing the hub's owner token. If that fails, the local hub is destroyed on return.
    if (MemberLink::join(own, app, hub->instance(), hub->ownerToken(), link) != JoinOutcome::Joined) {
      return DPERR_CANTCREATESESSION;
    }
    m_impl->sessionName = hub->name();
    m_impl->maxPlayers = hub->maxPlayers();
    m_impl->instance = toGuid(hub->instance());
    // DPSESSION_NEWPLAYERSDISABLED is kept by the hub alone, and GetSessionDesc adds it back from
    // there. Kept here as well, it would still be reported after the hub had dropped it.
    m_impl->sessionFlags = desc->dwFlags & ~DPSESSION_NEWPLAYERSDISABLED;
    hub->setSessionFlags(0);
    m_impl->hub = std::move(hub);
    m_impl->link = std::move(link);
  } else if (flags & DPOPEN_JOIN) {
    // Only the instance is looked up, and only in the list of the last look, so EnumSessions must
    // have found the session first. Name, player limit and flags then come from that entry, not
    // from desc.
    Guid16 wanted = toGuid16(desc->guidInstance);
    std::optional<FoundSession> session;
    {
      std::lock_guard<std::mutex> guard(m_impl->foundLock);
      for (const FoundSession& s : m_impl->found)
        if (s.instance == wanted) session = s;
    }
    if (!session) return DPERR_NOSESSIONS;
    std::unique_ptr<MemberLink> link;
    HRESULT result = joinResult(MemberLink::join(session->hub, app, wanted, Guid16{}, link));
    if (result != DP_OK) return result;
    m_impl->sessionName = session->name;
    m_impl->maxPlayers = session->maxPlayers;
    m_impl->instance = desc->guidInstance;
    m_impl->sessionFlags = session->flags | DPSESSION_KEEPALIVE | DPSESSION_MIGRATEHOST;
    m_impl->link = std::move(link);
  } else {
    return DPERR_INVALIDPARAMS;
  }
  m_impl->application = desc->guidApplication;
  return DP_OK;
}

void IDirectPlay4A::HandOverOnClose() { m_impl->handOver = true; }

HRESULT IDirectPlay4A::Close() {
  m_impl->leave();
  return DP_OK;
}

// id is written only after the link has created the player, and the arrival event is handed over
// only then, so a refused creation changes neither.
HRESULT IDirectPlay4A::CreatePlayer(DPID* id, DPNAME* name, HANDLE event, void* data, DWORD dataSize, DWORD) {
  if (!id) return DPERR_INVALIDPARAMS;
  if (!m_impl->link) return DPERR_CANTCREATEPLAYER;
  std::string shortName = name && name->lpszShortNameA ? name->lpszShortNameA : "";
  std::uint32_t created = 0;
  if (!m_impl->link->createPlayer(shortName, created)) return DPERR_CANTCREATEPLAYER;
  m_impl->link->setArrivalEvent(event);
  if (data && dataSize) m_impl->link->setPlayerData(data, dataSize);
  *id = created;
  return DP_OK;
}

HRESULT IDirectPlay4A::DestroyPlayer(DPID id) {
  MemberLink* link = m_impl->link.get();
  if (!link || id == 0) return DPERR_INVALIDPLAYER;
  if (id == link->localPlayer()) {
    // Handing the session over, the host's player goes with its hub, as when its machine went:
    // gone first, it would leave the members a session without a host to take over from.
    if (m_impl->handOver && m_impl->ownHub() != nullptr) return DP_OK;
    return link->destroyPlayer() ? DP_OK : DPERR_INVALIDPLAYER;
  }
  // Only the host may put another player out of the session.
  if (!m_impl->ownHub()) return DPERR_ACCESSDENIED;
  return link->destroyRemotePlayer(id) ? DP_OK : DPERR_INVALIDPLAYER;
}

HRESULT IDirectPlay4A::SetPlayerData(DPID id, void* data, DWORD size, DWORD) {
  MemberLink* link = m_impl->link.get();
  // A member may set data for its own player only. A null pointer is accepted when size is 0.
  if (!link || id == 0 || id != link->localPlayer()) return DPERR_INVALIDPLAYER;
  if (size > kMaxPlayerData || (size && !data)) return DPERR_INVALIDPARAMS;
  return link->setPlayerData(data, size) ? DP_OK : DPERR_SESSIONLOST;
}

// Meant to be called twice: with a null buffer it stores the needed size and returns
// DPERR_BUFFERTOOSMALL, then it fills a buffer of that size. The session name goes behind the
// structure, so "Race" adds 5 bytes, and lpszSessionNameA points into the caller's buffer.
HRESULT IDirectPlay4A::GetSessionDesc(void* buffer, DWORD* size) {
  if (!size) return DPERR_INVALIDPARAMS;
  if (!m_impl->link) return DPERR_NOSESSIONS;
  DWORD needed = static_cast<DWORD>(sizeof(DPSESSIONDESC2) + m_impl->sessionName.size() + 1);
  if (!buffer || *size < needed) {
    *size = needed;
    return DPERR_BUFFERTOOSMALL;
  }
  auto* desc = new (buffer) DPSESSIONDESC2{};
  char* name = static_cast<char*>(buffer) + sizeof(DPSESSIONDESC2);
  std::memcpy(name, m_impl->sessionName.c_str(), m_impl->sessionName.size() + 1);
  desc->dwSize = sizeof(DPSESSIONDESC2);
  SessionHub* hub = m_impl->ownHub();
  desc->dwFlags = m_impl->sessionFlags | (hub ? hub->sessionFlags() : 0);
  desc->guidInstance = m_impl->instance;
  desc->guidApplication = m_impl->application;
  desc->dwMaxPlayers = m_impl->maxPlayers;
  // The count comes from the hub, so a member that does not run it reports 0.
  desc->dwCurrentPlayers = hub ? hub->currentPlayers() : 0;
  desc->lpszSessionNameA = name;
  *size = needed;
  return DP_OK;
}

// Takes only the flags from desc; name, player limit and identifiers are ignored. The flags are
// split as in Open: the new-players bit goes to the hub, the rest stays here.
HRESULT IDirectPlay4A::SetSessionDesc(DPSESSIONDESC2* desc, DWORD) {
  if (!desc) return DPERR_INVALIDPARAMS;
  SessionHub* hub = m_impl->ownHub();
  if (!hub) return DPERR_ACCESSDENIED;
  hub->setSessionFlags(desc->dwFlags & DPSESSION_NEWPLAYERSDISABLED);
  m_impl->sessionFlags = desc->dwFlags & ~DPSESSION_NEWPLAYERSDISABLED;
  return DP_OK;
}

// The sender has to be this process's own player. Empty messages are allowed, and a refusal by the
// link is reported as a lost session.
HRESULT IDirectPlay4A::Send(DPID from, DPID to, DWORD, void* data, DWORD size) {
  MemberLink* link = m_impl->link.get();
  if (!link || from == 0 || from != link->localPlayer()) return DPERR_INVALIDPLAYER;
  if (size && !data) return DPERR_INVALIDPARAMS;
  if (size > kMaxMessageSize) return DPERR_SENDTOOBIG;
  return link->send(to, data, size) ? DP_OK : DPERR_SESSIONLOST;
}

HRESULT IDirectPlay4A::Receive(DPID* from, DPID* to, DWORD, void* data, DWORD* size) {
  if (!from || !to || !size) return DPERR_INVALIDPARAMS;
  MemberLink* link = m_impl->link.get();
  if (!link) return DPERR_NOMESSAGES;
  HRESULT result = DPERR_NOMESSAGES;
  // A null or short buffer gets the needed size and DPERR_BUFFERTOOSMALL, and the lambda answers
  // false to say that the message was not taken; true follows only once it is written out.
  // Everything but a player's message is reported as coming from DPID_SYSMSG.
  link->takeOldest([&](const Incoming& in) {
    std::size_t needed = neededSize(in);
    if (!data || *size < needed) {
      *size = static_cast<DWORD>(needed);
      result = DPERR_BUFFERTOOSMALL;
      return false;
    }
    writeMessage(in, static_cast<BYTE*>(data));
    *size = static_cast<DWORD>(needed);
    *from = in.type == Incoming::Type::Message ? in.from : DPID_SYSMSG;
    *to = in.to;
    result = DP_OK;
    return true;
  });
  return result;
}

HRESULT DirectPlayLobbyCreate(IDirectPlayLobby3A** out) {
  if (!out) return DPERR_INVALIDPARAMS;
  *out = new IDirectPlayLobby3A();
  return DP_OK;
}

// No program is ever started from a lobby here, so the size is 0 and the answer DPERR_NOTLOBBIED.
HRESULT IDirectPlayLobby3A::GetConnectionSettings(DWORD, void*, DWORD* size) {
  if (size) *size = 0;
  return DPERR_NOTLOBBIED;
}

HRESULT IDirectPlayLobby3A::SetConnectionSettings(DWORD, DWORD, DPLCONNECTION*) { return DPERR_NOTLOBBIED; }

HRESULT IDirectPlayLobby3A::ConnectEx(DWORD, const GUID*, void** out, void*) {
  // Cleared so that a caller that looks at the pointer despite the error finds null.
  if (out) *out = nullptr;
  return DPERR_NOTLOBBIED;
}

// As with IDirectPlay4A, the first Release deletes the object.
ULONG IDirectPlayLobby3A::Release() {
  delete this;
  return 0;
}
