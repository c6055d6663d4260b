// The session wrapper used by network play: choosing a connection, the lobby check, hosting or
// joining a session, the local player, closing the session to newcomers, and sending and receiving.
// It knows nothing of the game's messages. Failures of creation and release are thrown as
// qkCDirectPlayError; the other operations report by their result.
#pragma once

#include <atomic>
#include <string>

#include "framework/net/direct_play_error.h"
#include "framework/net/direct_play_lists.h"
#include "platform/net/dplay.h"

class qkCDirectPlay {
 public:
  // Flags of every session this wrapper opens.
  static constexpr DWORD kSessionFlags = DPSESSION_KEEPALIVE | DPSESSION_MIGRATEHOST;

  qkCDirectPlay();
  ~qkCDirectPlay();
  qkCDirectPlay(const qkCDirectPlay&) = delete;
  qkCDirectPlay& operator=(const qkCDirectPlay&) = delete;

  void createLobby();
  HRESULT getConnectionSettings();
  bool isLobbyLaunched();
  bool connectFromLobby();
  void releaseLobby();

  bool initialize(const void* connection);
  bool initializeConnection(const void* connection);
  void release();

  void hostSession(const char* name, DWORD maxPlayers);
  bool joinSessionById(const GUID* instance);
  bool joinSession(const qkCDirectPlaySession* session);
  void createPlayer(const char* shortName);
  void destroyPlayer(DPID id);
  void closeToNewPlayers();
  void closeSession();
  HRESULT fetchSessionDesc();
  void storeSessionDesc();

  bool enumConnections(qkCDirectPlayConnectionList* list);
  bool enumSessions(qkCDirectPlaySessionList* list, DWORD flags);

  HRESULT setPlayerData(void* data, DWORD size, DWORD flags);
  HRESULT receive(DPID* from, DPID* to, DWORD flags, void* buffer, DWORD* size);
  HRESULT send(DPID to, DWORD flags, void* data, DWORD size);
  // Waits until a message may be waiting for the local player; true when one arrived in the time.
  // The receive loop waits here instead of polling.
  bool waitForMessage(DWORD milliseconds);

  void setApplication(const GUID* application) { m_pApplication = application; }
  const GUID* getApplication() const { return m_pApplication; }
  IDirectPlay4A* getPlay() const { return m_pPlay; }
  const DPLCONNECTION* getConnectionSettingsBuffer() const { return m_pConnection; }
  const DPSESSIONDESC2* getSessionDescBuffer() const { return m_pSessionDesc; }
  bool isHost() const { return m_bHost != 0; }
  // Network play marks the machine host when it takes over a running game.
  void setHost(bool host) { m_bHost = host ? 1 : 0; }
  DPID getLocalPlayer() const { return m_dpidLocal; }
  // The host's player as the session service names it (after a host migration too); 0 none.
  DPID getHostPlayer() const { return m_pPlay ? m_pPlay->GetHostPlayer() : 0; }
  bool isPlayerCreated() const { return m_bPlayerCreated != 0; }
  bool isJoined() const { return m_bJoined != 0; }
  bool isHosting() const { return m_bHosting != 0; }
  const std::string& getSessionName() const { return m_sessionName; }

 private:
  void freeConnectionSettings();
  void freeSessionDesc();
  DPSESSIONDESC2 describeSession(DWORD maxPlayers) const;

  IDirectPlay4A* m_pPlay = nullptr;
  IDirectPlayLobby3A* m_pLobby = nullptr;
  DPLCONNECTION* m_pConnection = nullptr;
  DPSESSIONDESC2* m_pSessionDesc = nullptr;
  // The session's state is read by the network thread's receive loop while the thread that opens
  // and closes the session changes it: the loop touches the session only once it sees it open.
  std::atomic<BYTE> m_bHost{0};
  std::atomic<DPID> m_dpidLocal{0};
  const GUID* m_pApplication = nullptr;
  std::atomic<BYTE> m_bPlayerCreated{0};
  std::atomic<BYTE> m_bJoined{0};
  std::atomic<BYTE> m_bHosting{0};
  std::string m_sessionName;
  // Set by the session service whenever a message arrives for the local player.
  HANDLE m_hArrival = nullptr;
};

BOOL EnumConnectionsCallback(const GUID* serviceProvider, void* connection, DWORD size, const DPNAME* name,
                             DWORD flags, void* list);
BOOL EnumSessionsCallback(const DPSESSIONDESC2* session, DWORD* timeout, DWORD flags, void* list);
