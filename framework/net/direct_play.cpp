/*
 * Wraps a DirectPlay session from connection to shutdown. The interface comes either from
 * initialize, after which a session is hosted or joined, or from connectFromLobby, which returns
 * with the session already open. A local player is created next, and its id is the sender of
 * outgoing data. Shutdown runs in the order player, session, interface, since each step needs the
 * next one still in place. Errors are thrown as heap pointers, so whoever catches one deletes it.
 */
#include "framework/net/direct_play.h"

#include "platform/core/kernel.h"

namespace {
const GUID kNoGuid{};
}  // namespace

// An auto-reset event, not signalled at first: each successful wait clears it again.
qkCDirectPlay::qkCDirectPlay() { m_hArrival = CreateEventA(nullptr, FALSE, FALSE, nullptr); }

qkCDirectPlay::~qkCDirectPlay() {
  // A destructor cannot pass failures on: they are dropped as the session goes away anyway.
  try {
    // Has to come before closeSession, which clears the flag that destroyPlayer(0) checks.
    destroyPlayer(0);
  } catch (qkCError* error) {
    delete error;
  }
  closeSession();
  release();
  try {
    releaseLobby();
  } catch (qkCError* error) {
    delete error;
  }
  // Closed last, because the session service was given this event and may signal it until the
  // session is gone.
  if (m_hArrival) CloseHandle(m_hArrival);
}

void qkCDirectPlay::freeConnectionSettings() {
  delete[] reinterpret_cast<BYTE*>(m_pConnection);
  m_pConnection = nullptr;
}

void qkCDirectPlay::freeSessionDesc() {
  delete[] reinterpret_cast<BYTE*>(m_pSessionDesc);
  m_pSessionDesc = nullptr;
}

void qkCDirectPlay::createLobby() {
  // An existing lobby object is kept, so repeated calls do no harm.
  if (m_pLobby) return;
  if (DirectPlayLobbyCreate(&m_pLobby) != DP_OK || !m_pLobby) {
    m_pLobby = nullptr;
    throw new qkCDirectPlayError(qkCDirectPlayError::LobbyCreate, static_cast<const char*>(nullptr));
  }
}

// Asks twice: the call without a buffer reports the size, the second fills the buffer. Any first
// result other than DPERR_BUFFERTOOSMALL goes straight to the caller and leaves the old buffer
// alone.
HRESULT qkCDirectPlay::getConnectionSettings() {
  if (!m_pLobby) return DPERR_NOTLOBBIED;
  DWORD size = 0;
  HRESULT result = m_pLobby->GetConnectionSettings(0, nullptr, &size);
  if (result != DPERR_BUFFERTOOSMALL) return result;
  freeConnectionSettings();
  // Never smaller than the structure, so that its fixed fields lie within the allocation whatever
  // size was reported.
  m_pConnection = reinterpret_cast<DPLCONNECTION*>(new BYTE[size < sizeof(DPLCONNECTION) ? sizeof(DPLCONNECTION) : size]);
  return m_pLobby->GetConnectionSettings(0, m_pConnection, &size);
}

// Only a check: the lobby object and the settings are released again, so connectFromLobby fetches
// them anew. Not being started from a lobby is a normal false; other failures throw.
bool qkCDirectPlay::isLobbyLaunched() {
  createLobby();
  HRESULT result = getConnectionSettings();
  releaseLobby();
  if (result == DP_OK) return true;
  if (result == DPERR_NOTLOBBIED) return false;
  throw new qkCDirectPlayError(qkCDirectPlayError::LobbyCreate, static_cast<const char*>(nullptr));
}

bool qkCDirectPlay::connectFromLobby() {
  createLobby();
  HRESULT result = getConnectionSettings();
  if (result != DP_OK) {
    releaseLobby();
    if (result == DPERR_NOTLOBBIED) return false;
    throw new qkCDirectPlayError(qkCDirectPlayError::LobbyCreate, static_cast<const char*>(nullptr));
  }
  if (m_pConnection->lpSessionDesc) {
    const char* name = m_pConnection->lpSessionDesc->lpszSessionNameA;
    m_sessionName = name ? name : "";
    m_pConnection->lpSessionDesc->dwFlags = kSessionFlags;
  }
  if (m_pConnection->dwFlags & DPLCONNECTION_CREATESESSION) m_bHost = 1;
  // The changed session flags take effect only once written back, so this precedes ConnectEx.
  m_pLobby->SetConnectionSettings(0, 0, m_pConnection);
  void* play = nullptr;
  // With DPCONNECT_RETURNSTATUS the call reports its progress instead of waiting, so it is
  // repeated until the result is final.
  do {
    result = m_pLobby->ConnectEx(DPCONNECT_RETURNSTATUS, nullptr, &play, nullptr);
  } while (result == DPERR_CONNECTING || result == static_cast<HRESULT>(0x88770078u));
  if (result == DP_OK && play) {
    m_pPlay = static_cast<IDirectPlay4A*>(play);
    // Marks the session open so that closeSession will close it. The lobby object is kept on
    // success.
    m_bJoined = 1;
    return true;
  }
  releaseLobby();
  throw new qkCDirectPlayError(qkCDirectPlayError::LobbyConnect, static_cast<const char*>(nullptr));
}

void qkCDirectPlay::releaseLobby() {
  freeConnectionSettings();
  if (m_pLobby) m_pLobby->Release();
  m_pLobby = nullptr;
}

// False does not mean that the interface is missing: it is also the result for a null connection,
// where initializeConnection has to follow later.
bool qkCDirectPlay::initialize(const void* connection) {
  if (m_pPlay) release();
  if (DirectPlayCreate(&m_pPlay) != DP_OK || !m_pPlay) {
    m_pPlay = nullptr;
    throw new qkCDirectPlayError(qkCDirectPlayError::DirectPlay3Create, static_cast<const char*>(nullptr));
  }
  return connection ? initializeConnection(connection) : false;
}

bool qkCDirectPlay::initializeConnection(const void* connection) {
  return m_pPlay && m_pPlay->InitializeConnection(connection, 0) == DP_OK;
}

// Does not close the session. It clears the flags and the interface that closeSession depends on,
// so closeSession has to run first.
void qkCDirectPlay::release() {
  freeSessionDesc();
  freeConnectionSettings();
  if (m_pPlay) m_pPlay->Release();
  m_pPlay = nullptr;
  m_bPlayerCreated = 0;
  m_bJoined = 0;
  m_bHosting = 0;
}

// Shared by hosting, joining and searching; the last two pass 0 players. Without an application
// set, the GUID stays all zero.
DPSESSIONDESC2 qkCDirectPlay::describeSession(DWORD maxPlayers) const {
  DPSESSIONDESC2 desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = kSessionFlags;
  desc.guidApplication = m_pApplication ? *m_pApplication : kNoGuid;
  desc.dwMaxPlayers = maxPlayers;
  return desc;
}

void qkCDirectPlay::hostSession(const char* name, DWORD maxPlayers) {
  m_sessionName = name ? name : "";
  DPSESSIONDESC2 desc = describeSession(maxPlayers);
  // Points into m_sessionName, so the name must be assigned first and stay unchanged during Open.
  desc.lpszSessionNameA = m_sessionName.data();
  if (!m_pPlay || m_pPlay->Open(&desc, DPOPEN_CREATE) != DP_OK) {
    throw new qkCDirectPlayError(qkCDirectPlayError::SessionCreate, static_cast<const char*>(nullptr));
  }
  m_bHosting = 1;
}

// The return value is the only sign of failure, since isJoined reports true afterwards either way.
// A null instance leaves the GUID zero.
bool qkCDirectPlay::joinSessionById(const GUID* instance) {
  DPSESSIONDESC2 desc = describeSession(0);
  if (instance) desc.guidInstance = *instance;
  const bool opened = m_pPlay && m_pPlay->Open(&desc, DPOPEN_JOIN) == DP_OK;
  // Set whatever the result, so that the next closeSession closes; only after the attempt, as the
  // receive loop starts on the session when it sees it.
  m_bJoined = 1;
  return opened;
}

bool qkCDirectPlay::joinSession(const qkCDirectPlaySession* session) {
  if (!session) return joinSessionById(nullptr);
  m_sessionName = session->getSessionName();
  return joinSessionById(&session->getInstance());
}

void qkCDirectPlay::createPlayer(const char* shortName) {
  std::string name = shortName ? shortName : "";
  DPNAME dpName{sizeof(DPNAME), 0, name.data(), nullptr};
  DPID id = 0;
  // Passing m_hArrival makes the service signal it for this player's messages, which is what
  // waitForMessage waits on.
  const bool created = m_pPlay && m_pPlay->CreatePlayer(&id, &dpName, m_hArrival, nullptr, 0, 0) == DP_OK;
  if (!created) {
    throw new qkCDirectPlayError(qkCDirectPlayError::PlayerCreate, static_cast<const char*>(nullptr));
  }
  // The id is stored before the flag, so a thread that sees the player as created also finds its
  // id.
  m_dpidLocal = id;
  m_bPlayerCreated = 1;
}

// Id 0 stands for the local player and does nothing when there is none. Its flag is cleared before
// the attempt, so a failed call is not repeated by a later destroyPlayer(0).
void qkCDirectPlay::destroyPlayer(DPID id) {
  if (id == 0) {
    if (!m_bPlayerCreated) return;
    id = m_dpidLocal;
    m_bPlayerCreated = 0;
  }
  if (!m_pPlay || m_pPlay->DestroyPlayer(id) != DP_OK) {
    throw new qkCDirectPlayError(qkCDirectPlayError::PlayerDestroy, static_cast<const char*>(nullptr));
  }
}

// Reads the current description, adds one flag and writes it back, so the other settings survive.
// It goes by m_bHosting, which hostSession sets, not by m_bHost.
void qkCDirectPlay::closeToNewPlayers() {
  if (!m_bHosting) return;
  if (fetchSessionDesc() != DP_OK) return;
  m_pSessionDesc->dwFlags |= DPSESSION_NEWPLAYERSDISABLED;
  storeSessionDesc();
}

void qkCDirectPlay::closeSession() {
  if ((m_bHosting || m_bJoined) && m_pPlay) m_pPlay->Close();
  m_bHosting = 0;
  m_bJoined = 0;
  // The local player leaves with the session.
  m_bPlayerCreated = 0;
}

// Frees the old description first, so pointers from getSessionDescBuffer become invalid with each
// call.
HRESULT qkCDirectPlay::fetchSessionDesc() {
  freeSessionDesc();
  if (!m_pPlay) return E_FAIL;
  DWORD size = 0;
  HRESULT result = m_pPlay->GetSessionDesc(nullptr, &size);
  if (result != DPERR_BUFFERTOOSMALL) return result;
  m_pSessionDesc = reinterpret_cast<DPSESSIONDESC2*>(new BYTE[size]);
  return m_pPlay->GetSessionDesc(m_pSessionDesc, &size);
}

void qkCDirectPlay::storeSessionDesc() {
  if (m_bHosting && m_pPlay && m_pSessionDesc) m_pPlay->SetSessionDesc(m_pSessionDesc, 0);
}

bool qkCDirectPlay::enumConnections(qkCDirectPlayConnectionList* list) {
  if (!m_pPlay) return false;
  m_pPlay->EnumConnections(m_pApplication, EnumConnectionsCallback, list, 0);
  return true;
}

BOOL EnumConnectionsCallback(const GUID* serviceProvider, void* connection, DWORD size, const DPNAME* name, DWORD,
                             void* list) {
  // Only TCP/IP and IPX get a type; other providers keep 0 and are skipped. TRUE continues the
  // enumeration, and the list takes ownership of the new entry.
  BYTE type = 0;
  if (serviceProvider && *serviceProvider == DPSPGUID_TCPIP) type = 1;
  if (serviceProvider && *serviceProvider == DPSPGUID_IPX) type = 2;
  if (type && list) {
    static_cast<qkCDirectPlayConnectionList*>(list)->add(new qkCDirectPlayConnection(connection, size, name, type));
  }
  return TRUE;
}

bool qkCDirectPlay::enumSessions(qkCDirectPlaySessionList* list, DWORD flags) {
  if (!m_pPlay) return false;
  DPSESSIONDESC2 desc = describeSession(0);
  // True means only that the user did not cancel: other errors and an empty result count as true
  // as well.
  return m_pPlay->EnumSessions(&desc, 0, EnumSessionsCallback, list, flags) != DPERR_USERCANCEL;
}

BOOL EnumSessionsCallback(const DPSESSIONDESC2* session, DWORD*, DWORD flags, void* list) {
  // The service makes this call when the search time is over; FALSE ends the search instead of
  // starting another round.
  if (flags & DPESC_TIMEDOUT) return FALSE;
  if (session && list) static_cast<qkCDirectPlaySessionList*>(list)->add(new qkCDirectPlaySession(*session));
  return TRUE;
}

HRESULT qkCDirectPlay::setPlayerData(void* data, DWORD size, DWORD flags) {
  if (!m_pPlay) return E_FAIL;
  return m_pPlay->SetPlayerData(m_dpidLocal, data, size, flags);
}

HRESULT qkCDirectPlay::receive(DPID* from, DPID* to, DWORD flags, void* buffer, DWORD* size) {
  if (!m_pPlay) return E_FAIL;
  return m_pPlay->Receive(from, to, flags, buffer, size);
}

HRESULT qkCDirectPlay::send(DPID to, DWORD flags, void* data, DWORD size) {
  if (!m_pPlay) return E_FAIL;
  return m_pPlay->Send(m_dpidLocal, to, flags, data, size);
}

bool qkCDirectPlay::waitForMessage(DWORD milliseconds) {
  // Several arrivals before a wait leave a single signal, so one true may stand for more than one
  // message.
  return WaitForSingleObject(m_hArrival, milliseconds) == WAIT_OBJECT_0;
}
