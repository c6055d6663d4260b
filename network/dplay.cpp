/*
 * Starts and stops a network session and passes its events on to the window. A start names the log
 * file, makes the session wrapper and then the network thread; a stop waits for that thread before
 * it lets go of both. Senders on other threads copy a shared pointer under m_objectsLock and work
 * on the copy, so a stop cannot destroy an object in use. m_stopping holds back a new start or
 * connection choice until a running stop is done.
 */
#include "network/dplay.h"

#include <time.h>

#include <cstdio>
#include <thread>

#include "network/net_thread.h"
#include "platform/core/paths.h"
#include "world/data/data_path.h"
#include "world/model/game.h"

const GUID KRVC_NET_APP_GUID = {0x6b7276a1, 0x4e45, 0x5450, {0x4c, 0x41, 0x59, 0x2d, 0x4b, 0x52, 0x56, 0x01}};

DPlay::DPlay(KRVCNetPlayerTable& table) : m_table(table) {}

DPlay::~DPlay() {
  if (m_thread || m_directPlay) stop();
}

// Must not be reached from the thread that runs stop, for instance out of the shell's
// sessionStopping call: the flag would stay set and the loop would not end.
void DPlay::waitWhileStopping() const {
  while (m_stopping.load()) std::this_thread::yield();
}

// The wrapper serves only this question and is dropped on both ways out, even when it existed
// before the call, so ask before a session is set up.
bool DPlay::isLaunchedByLobby() {
  createDirectPlay();
  bool launched = false;
  try {
    launched = m_directPlay->isLobbyLaunched();
  } catch (...) {
    std::lock_guard<std::mutex> guard(m_objectsLock);
    m_directPlay.reset();
    throw;
  }
  m_directPlay->release();
  std::lock_guard<std::mutex> guard(m_objectsLock);
  m_directPlay.reset();
  return launched;
}

bool DPlay::createDirectPlay() {
  if (!m_directPlay) {
    // The wrapper gets its application id before it is published, so other threads do not see it
    // half set up.
    auto play = std::make_shared<qkCDirectPlay>();
    play->setApplication(&KRVC_NET_APP_GUID);
    std::lock_guard<std::mutex> guard(m_objectsLock);
    m_directPlay = std::move(play);
  }
  return true;
}

bool DPlay::startThread() {
  if (!m_thread) {
    auto thread = std::make_shared<KRVCNetThread>(*this);
    {
      std::lock_guard<std::mutex> guard(m_objectsLock);
      // Published before it runs, so shareThread already finds the object when the thread begins
      // its work.
      m_thread = thread;
    }
    thread->start();
  }
  return true;
}

std::shared_ptr<KRVCNetThread> DPlay::shareThread() const {
  std::lock_guard<std::mutex> guard(m_objectsLock);
  return m_thread;
}

bool DPlay::start() {
  waitWhileStopping();
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char name[64];
  // tm_year counts from 1900 and tm_mon from 0: 5 March 2024, 09:07 gives 202403050907.txt. Two
  // starts within the same minute share a name, and the later one empties the file.
  std::snprintf(name, sizeof name, "NetSave\\LogFile\\%04d%02d%02d%02d%02d.txt", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
  // Beside the program, where the game makes its log folder; not wherever the program was started.
  m_logFile = makeDataPath(name);
  writeNetLog("-----< ログ記録開始 >-----", true);
  createDirectPlay();
  startThread();
  return true;
}

bool DPlay::selectConnection(const void* connection) {
  waitWhileStopping();
  createDirectPlay();
  // Lets go of an earlier choice first, so a connection can be selected again on the same wrapper.
  m_directPlay->release();
  return m_directPlay->initialize(connection);
}

void DPlay::stop() {
  // A host that leaves a game in play leaves it to the others, who go on under a new host as when
  // its machine went; before and after play the session ends with it.
  if (m_table.isHost.load() != 0 && m_table.phase.load() == NETPHASE_PLAYING) {
    std::lock_guard<std::mutex> guard(m_objectsLock);
    if (m_directPlay != nullptr && m_directPlay->getPlay() != nullptr) m_directPlay->getPlay()->HandOverOnClose();
  }
  // Set before the shell is told and the table is cleared, so a start on another thread waits from
  // here on.
  m_stopping = true;
  shell().sessionStopping();
  m_table.clear();
  // The thread works through this object, so it must have ended before the pointers are moved out
  // below.
  if (m_thread) m_thread->wait(INFINITE);
  // The clock and the world no longer belong to a session.
  m_gameThread = nullptr;
  if (KRVCGame* world = m_world.load()) world->setNetworkSession(false);
  std::shared_ptr<KRVCNetThread> thread;
  std::shared_ptr<qkCDirectPlay> play;
  {
    std::lock_guard<std::mutex> guard(m_objectsLock);
    thread = std::move(m_thread);
    play = std::move(m_directPlay);
  }
  // A sender on another thread may still hold them; the last holder leaves the session.
  thread.reset();
  play.reset();
  m_stopping = false;
}

void DPlay::leave() {
  std::shared_ptr<qkCDirectPlay> play;
  {
    std::lock_guard<std::mutex> guard(m_objectsLock);
    play = m_directPlay;
  }
  // Only someone in a session has others to tell. The notice must go out before stop, which ends
  // the thread that sends it.
  if (play != nullptr && (play->isJoined() || play->isHosting()))
    if (std::shared_ptr<KRVCNetThread> thread = shareThread()) thread->sendGameEnd(1, 0);
  stop();
}

// Sends outside the lock, so a slow send does not block stop or other senders. False means either
// no session or a failed send; only the failure is logged.
bool DPlay::send(DPID to, DWORD flags, const void* data, DWORD size) {
  std::shared_ptr<qkCDirectPlay> play;
  {
    std::lock_guard<std::mutex> guard(m_objectsLock);
    play = m_directPlay;
  }
  if (play == nullptr) return false;
  if (play->send(to, flags, const_cast<void*>(data), size) == DP_OK) return true;
  writeNetLog("DPlay::send error!", false);
  return false;
}

void DPlay::postEvent(KRVCNetEvent event, DPID player) {
  // Without a listener the event is dropped, not kept for a later window.
  if (HWND listener = m_listener.load()) shell().postEvent(listener, event, player);
}

void DPlay::sendEvent(KRVCNetEvent event, DPID player) {
  if (HWND listener = m_listener.load()) shell().sendEvent(listener, event, player);
}

const char* DPlay::departureText(DPID player) const {
  return m_table.isEnding(player) ? "さんが退出しました。" : "さんの回線が切断されました。";
}

void DPlay::reportLineCut(DPID player, const char* reason) {
  std::string name;
  m_table.getPlayerName(player, name);
  shell().showLineCut(m_listener.load(), name + departureText(player) + (reason ? reason : ""));
}

void DPlay::writeNetLog(const std::string& text, bool truncate) {
  const KRVCGame* world = m_world.load();
  if (world == nullptr || world->environment().NetworkLog == 0 || m_logFile.empty()) return;
  // Opened and closed for each line, so earlier lines are already in the file if the program ends
  // abruptly.
  std::FILE* file = std::fopen(platform::hostPath(m_logFile).c_str(), truncate ? "w" : "a");
  if (file == nullptr) return;
  std::fprintf(file, "%s\n", text.c_str());
  std::fclose(file);
}
