#include "network/dplay.h"

#include <time.h>

#include <cstdio>
#include <thread>

#include "network/net_thread.h"
#include "world/model/game.h"

const GUID KRVC_NET_APP_GUID = {0x6b7276a1, 0x4e45, 0x5450, {0x4c, 0x41, 0x59, 0x2d, 0x4b, 0x52, 0x56, 0x01}};

DPlay::DPlay(KRVCNetPlayerTable& table) : m_table(table) {}

DPlay::~DPlay() {
  if (m_thread || m_directPlay) stop();
}

void DPlay::waitWhileStopping() const {
  while (m_stopping.load()) std::this_thread::yield();
}

bool DPlay::isLaunchedByLobby() {
  createDirectPlay();
  bool launched = false;
  try {
    launched = m_directPlay->isLobbyLaunched();
  } catch (...) {
    m_directPlay.reset();
    throw;
  }
  m_directPlay->release();
  m_directPlay.reset();
  return launched;
}

bool DPlay::createDirectPlay() {
  if (!m_directPlay) {
    m_directPlay = std::make_unique<qkCDirectPlay>();
    m_directPlay->setApplication(&KRVC_NET_APP_GUID);
  }
  return true;
}

bool DPlay::startThread() {
  if (!m_thread) {
    m_thread = std::make_unique<KRVCNetThread>(*this);
    m_thread->start();
  }
  return true;
}

bool DPlay::start() {
  waitWhileStopping();
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char name[64];
  std::snprintf(name, sizeof name, "NetSave/LogFile/%04d%02d%02d%02d%02d.txt", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min);
  m_logFile = name;
  writeNetLog("-----< ログ記録開始 >-----", true);
  createDirectPlay();
  startThread();
  return true;
}

bool DPlay::selectConnection(const void* connection) {
  waitWhileStopping();
  createDirectPlay();
  m_directPlay->release();
  return m_directPlay->initialize(connection);
}

void DPlay::stop() {
  m_stopping = true;
  shell().sessionStopping();
  m_table.clear();
  if (m_thread) {
    m_thread->wait(INFINITE);
    m_thread.reset();
  }
  if (m_directPlay) {
    m_directPlay->release();
    m_directPlay.reset();
  }
  m_stopping = false;
}

bool DPlay::send(DPID to, DWORD flags, const void* data, DWORD size) {
  qkCDirectPlay* play = m_directPlay.get();
  if (play == nullptr) return false;
  if (play->send(to, flags, const_cast<void*>(data), size) == DP_OK) return true;
  writeNetLog("DPlay::send error!", false);
  return false;
}

void DPlay::postEvent(KRVCNetEvent event, DPID player) {
  if (HWND listener = m_listener.load()) shell().postEvent(listener, event, player);
}

void DPlay::sendEvent(KRVCNetEvent event, DPID player) {
  if (HWND listener = m_listener.load()) shell().sendEvent(listener, event, player);
}

void DPlay::reportLineCut(DPID player, const char* reason) {
  std::string name;
  m_table.getPlayerName(player, name);
  shell().showLineCut(m_listener.load(), name + "さんの回線が切断されました。" + (reason ? reason : ""));
}

void DPlay::writeNetLog(const std::string& text, bool truncate) {
  const KRVCGame* world = m_world.load();
  if (world == nullptr || world->environment().NetworkLog == 0 || m_logFile.empty()) return;
  std::FILE* file = std::fopen(m_logFile.c_str(), truncate ? "w" : "a");
  if (file == nullptr) return;
  std::fprintf(file, "%s\n", text.c_str());
  std::fclose(file);
}
