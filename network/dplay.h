// The network session manager: the one owner of the session wrapper, the network thread and the
// registration of the window that listens for session events; it writes the network log.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "framework/net/direct_play.h"
#include "network/net_player_table.h"
#include "network/net_shell.h"

class KRVCGame;
class KRVCGameThread;
class KRVCNetThread;

// The application identifier of the game's sessions: only copies of the game find each other.
extern const GUID KRVC_NET_APP_GUID;

class DPlay {
 public:
  // The game's manager works on the process's table; tests give each member its own.
  explicit DPlay(KRVCNetPlayerTable& table = netPlayerTable());
  ~DPlay();
  DPlay(const DPlay&) = delete;
  DPlay& operator=(const DPlay&) = delete;

  bool isLaunchedByLobby();
  bool createDirectPlay();
  bool startThread();
  bool start();
  bool selectConnection(const void* connection);
  // Ends the session; never from the network thread, which it waits for.
  void stop();
  // Ends the session on purpose: the others hear that this player ends the match before his line
  // goes, and tell it from a cut line.
  void leave();
  bool send(DPID to, DWORD flags, const void* data, DWORD size);
  void postEvent(KRVCNetEvent event, DPID player);
  void sendEvent(KRVCNetEvent event, DPID player);
  void reportLineCut(DPID player, const char* reason);
  // How a player's going is told after his name: he ended the match, or his line was cut.
  const char* departureText(DPID player) const;
  // One line of the network log (nothing unless NetworkLog is on and a session started one).
  void writeNetLog(const std::string& text, bool truncate);

  void setListener(HWND window) { m_listener = window; }
  HWND getListener() const { return m_listener; }
  void setWorld(KRVCGame* world) { m_world = world; }
  KRVCGame* getWorld() const { return m_world; }
  // The running game's clock, null between games.
  void setGameThread(KRVCGameThread* thread) { m_gameThread = thread; }
  KRVCGameThread* getGameThread() const { return m_gameThread; }
  void setShell(KRVCNetShell* shell) { m_shell = shell ? shell : &m_noShell; }
  KRVCNetShell& shell() { return *m_shell; }
  KRVCNetPlayerTable& table() { return m_table; }
  // For the thread that starts and stops the session, and the network thread itself.
  qkCDirectPlay* getDirectPlay() const { return m_directPlay.get(); }
  KRVCNetThread* getThread() const { return m_thread.get(); }
  // For other threads (the game clock's lockstep port): the thread object stays alive while the
  // caller holds it, even when the session is stopped meanwhile.
  std::shared_ptr<KRVCNetThread> shareThread() const;
  const std::string& getLogFileName() const { return m_logFile; }

 private:
  void waitWhileStopping() const;

  KRVCNetPlayerTable& m_table;
  // Guards the two pointers; the objects are shared so that a sender on another thread keeps
  // what it uses alive while stop lets go of them.
  mutable std::mutex m_objectsLock;
  std::shared_ptr<KRVCNetThread> m_thread;
  std::shared_ptr<qkCDirectPlay> m_directPlay;
  std::atomic<HWND> m_listener{nullptr};
  std::atomic<KRVCGame*> m_world{nullptr};
  std::atomic<KRVCGameThread*> m_gameThread{nullptr};
  KRVCNetShell m_noShell;
  KRVCNetShell* m_shell = &m_noShell;
  std::atomic<bool> m_stopping{false};
  std::string m_logFile;
};
