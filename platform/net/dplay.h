// The session service in the shape the system's network code expects of DirectPlay: the same type
// names, flag values and result codes where that code relies on them, over the TCP hub and member
// links of this folder. A hosting process runs the hub; every process, the host's included, is a
// member with one local player. There is no lobby on this platform.
#pragma once

#include <cstring>
#include <vector>

#include "platform/core/win_types.h"

using HRESULT = LONG;
using DPID = DWORD;

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
static_assert(sizeof(GUID) == 16);
inline bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

constexpr HRESULT S_OK = 0;
constexpr HRESULT DP_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT DPERR_GENERIC = E_FAIL;
constexpr HRESULT DPERR_INVALIDPARAMS = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DPERR_ALREADYINITIALIZED = static_cast<HRESULT>(0x88770005u);
constexpr HRESULT DPERR_ACCESSDENIED = static_cast<HRESULT>(0x8877000Au);
constexpr HRESULT DPERR_BUFFERTOOSMALL = static_cast<HRESULT>(0x8877001Eu);
constexpr HRESULT DPERR_CANTADDPLAYER = static_cast<HRESULT>(0x88770028u);
constexpr HRESULT DPERR_CANTCREATEPLAYER = static_cast<HRESULT>(0x8877003Cu);
constexpr HRESULT DPERR_CANTCREATESESSION = static_cast<HRESULT>(0x88770046u);
constexpr HRESULT DPERR_INVALIDPLAYER = static_cast<HRESULT>(0x88770096u);
constexpr HRESULT DPERR_NOCONNECTION = static_cast<HRESULT>(0x887700AAu);
constexpr HRESULT DPERR_NOMESSAGES = static_cast<HRESULT>(0x887700BEu);
constexpr HRESULT DPERR_NOSESSIONS = static_cast<HRESULT>(0x887700C8u);
constexpr HRESULT DPERR_SENDTOOBIG = static_cast<HRESULT>(0x887700E6u);
constexpr HRESULT DPERR_USERCANCEL = static_cast<HRESULT>(0x88770118u);
constexpr HRESULT DPERR_SESSIONLOST = static_cast<HRESULT>(0x8877012Cu);
constexpr HRESULT DPERR_UNINITIALIZED = static_cast<HRESULT>(0x88770136u);
constexpr HRESULT DPERR_NONEWPLAYERS = static_cast<HRESULT>(0x88770140u);
constexpr HRESULT DPERR_CONNECTING = static_cast<HRESULT>(0x8877015Eu);
constexpr HRESULT DPERR_UNKNOWNAPPLICATION = static_cast<HRESULT>(0x887701A4u);
constexpr HRESULT DPERR_NOTLOBBIED = static_cast<HRESULT>(0x8877042Eu);

constexpr DPID DPID_SYSMSG = 0;
constexpr DPID DPID_ALLPLAYERS = 0;

constexpr DWORD DPSESSION_NEWPLAYERSDISABLED = 0x1;
constexpr DWORD DPSESSION_MIGRATEHOST = 0x4;
constexpr DWORD DPSESSION_KEEPALIVE = 0x40;

constexpr DWORD DPOPEN_JOIN = 0x1;
constexpr DWORD DPOPEN_CREATE = 0x2;

constexpr DWORD DPSEND_GUARANTEED = 0x1;
constexpr DWORD DPRECEIVE_ALL = 0x1;
constexpr DWORD DPSET_GUARANTEED = 0x2;

constexpr DWORD DPENUMSESSIONS_AVAILABLE = 0x1;
constexpr DWORD DPENUMSESSIONS_ALL = 0x2;
constexpr DWORD DPENUMSESSIONS_ASYNC = 0x10;
constexpr DWORD DPENUMSESSIONS_STOPASYNC = 0x20;
constexpr DWORD DPESC_TIMEDOUT = 0x1;

constexpr DWORD DPPLAYERTYPE_PLAYER = 1;

constexpr DWORD DPLCONNECTION_CREATESESSION = 0x2;
constexpr DWORD DPCONNECT_RETURNSTATUS = 0x80;

// System message types: the first DWORD of a message whose sender is DPID_SYSMSG.
constexpr DWORD DPSYS_CREATEPLAYERORGROUP = 0x0003;
constexpr DWORD DPSYS_DESTROYPLAYERORGROUP = 0x0005;
constexpr DWORD DPSYS_ADDPLAYERTOGROUP = 0x0007;
constexpr DWORD DPSYS_DELETEPLAYERFROMGROUP = 0x0021;
constexpr DWORD DPSYS_SESSIONLOST = 0x0031;
constexpr DWORD DPSYS_HOST = 0x0101;
constexpr DWORD DPSYS_SETPLAYERORGROUPDATA = 0x0102;

struct DPNAME {
  DWORD dwSize;
  DWORD dwFlags;
  char* lpszShortNameA;
  char* lpszLongNameA;
};

struct DPSESSIONDESC2 {
  DWORD dwSize;
  DWORD dwFlags;
  GUID guidInstance;
  GUID guidApplication;
  DWORD dwMaxPlayers;
  DWORD dwCurrentPlayers;
  char* lpszSessionNameA;
  char* lpszPasswordA;
  DWORD_PTR dwReserved1;
  DWORD_PTR dwReserved2;
  DWORD_PTR dwUser1;
  DWORD_PTR dwUser2;
  DWORD_PTR dwUser3;
  DWORD_PTR dwUser4;
};

// The lobby's connection settings; only the parts the system reads.
struct DPLCONNECTION {
  DWORD dwSize;
  DWORD dwFlags;
  DPSESSIONDESC2* lpSessionDesc;
  DPNAME* lpPlayerName;
  GUID guidSP;
  void* lpAddress;
  DWORD dwAddressSize;
};

// System messages as Receive writes them; pointers point into the receive buffer itself.
struct DPMSG_GENERIC {
  DWORD dwType;
};
struct DPMSG_CREATEPLAYERORGROUP {
  DWORD dwType;
  DWORD dwPlayerType;
  DPID dpId;
  DWORD dwCurrentPlayers;
  void* lpData;
  DWORD dwDataSize;
  DPNAME dpnName;
  DPID dpIdParent;
  DWORD dwFlags;
};
struct DPMSG_DESTROYPLAYERORGROUP {
  DWORD dwType;
  DWORD dwPlayerType;
  DPID dpId;
};
struct DPMSG_SETPLAYERORGROUPDATA {
  DWORD dwType;
  DWORD dwPlayerType;
  DPID dpId;
  void* lpData;
  DWORD dwDataSize;
};
struct DPMSG_HOST {
  DWORD dwType;
};
struct DPMSG_SESSIONLOST {
  DWORD dwType;
};

extern const GUID DPSPGUID_TCPIP;
extern const GUID DPSPGUID_IPX;

using LPDPENUMCONNECTIONSCALLBACK = BOOL (*)(const GUID* serviceProvider, void* connection, DWORD connectionSize,
                                             const DPNAME* name, DWORD flags, void* context);
using LPDPENUMSESSIONSCALLBACK2 = BOOL (*)(const DPSESSIONDESC2* session, DWORD* timeout, DWORD flags,
                                           void* context);

// A TCP/IP connection blob naming the hosts to look at: host names or IPv4 addresses with an
// optional ":port", separated by commas; empty for 127.0.0.1. A host opens its session on the
// first address (all interfaces when empty).
std::vector<BYTE> DirectPlayCreateTcpAddress(const char* addresses);

class IDirectPlay4A {
 public:
  HRESULT EnumConnections(const GUID* application, LPDPENUMCONNECTIONSCALLBACK callback, void* context,
                          DWORD flags);
  HRESULT InitializeConnection(const void* connection, DWORD flags);
  HRESULT EnumSessions(DPSESSIONDESC2* desc, DWORD timeout, LPDPENUMSESSIONSCALLBACK2 callback, void* context,
                       DWORD flags);
  HRESULT Open(DPSESSIONDESC2* desc, DWORD flags);
  HRESULT Close();
  // The event is set whenever a message arrives for the player.
  HRESULT CreatePlayer(DPID* id, DPNAME* name, HANDLE event, void* data, DWORD dataSize, DWORD flags);
  HRESULT DestroyPlayer(DPID id);
  HRESULT SetPlayerData(DPID id, void* data, DWORD size, DWORD flags);
  HRESULT GetSessionDesc(void* buffer, DWORD* size);
  HRESULT SetSessionDesc(DPSESSIONDESC2* desc, DWORD flags);
  HRESULT Send(DPID from, DPID to, DWORD flags, void* data, DWORD size);
  HRESULT Receive(DPID* from, DPID* to, DWORD flags, void* data, DWORD* size);
  // Deletes the object; the session is left first.
  ULONG Release();
  // The next Close of a session this process hosts leaves it to the other members, who take it over
  // as when the host's machine went, instead of telling them that it is closed.
  void HandOverOnClose();

  // The port that a hosted session listens on; 0 when not hosting.
  WORD GetHostPort() const;
  // The player of the process that runs the session's hub, as the service knows it (it changes when
  // the host migrates); 0 when no session is open or the host has no player yet.
  DPID GetHostPlayer() const;

 private:
  friend HRESULT DirectPlayCreate(IDirectPlay4A** out);
  struct Impl;
  IDirectPlay4A();
  ~IDirectPlay4A();
  Impl* m_impl;
};

// Stands in for creating the DirectPlay object: null and an error when it cannot be made.
HRESULT DirectPlayCreate(IDirectPlay4A** out);

// No lobby launches a program on this platform: the lobby answers DPERR_NOTLOBBIED.
class IDirectPlayLobby3A {
 public:
  HRESULT GetConnectionSettings(DWORD appId, void* buffer, DWORD* size);
  HRESULT SetConnectionSettings(DWORD flags, DWORD appId, DPLCONNECTION* settings);
  HRESULT ConnectEx(DWORD flags, const GUID* interfaceId, void** out, void* outer);
  ULONG Release();

 private:
  friend HRESULT DirectPlayLobbyCreate(IDirectPlayLobby3A** out);
  IDirectPlayLobby3A() = default;
};

HRESULT DirectPlayLobbyCreate(IDirectPlayLobby3A** out);
