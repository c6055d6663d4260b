/*
 * Both functions start the session service, set its address and create the local player before
 * publishing that player's data. The host enters itself in its table, while a joiner leaves its
 * slots unfilled here.
 */
#include "tests/network/session_members.h"

#include <string>

#include "framework/net/direct_play.h"
#include "network/dplay.h"

namespace {
void publish(qkCDirectPlay& play, const KRVCNetPlayerBytes& data) {
  play.setPlayerData(const_cast<std::uint8_t*>(data.data()), static_cast<DWORD>(data.size()), DPSET_GUARANTEED);
}
}  // namespace

void hostTestSession(DPlay& dplay, KRVCNetPlayerTable& table, const KRVCNetPlayerBytes& data, const char* name) {
  dplay.start();
  const auto blob = DirectPlayCreateTcpAddress("127.0.0.1");
  qkCDirectPlay& play = *dplay.getDirectPlay();
  play.initialize(blob.data());
  play.hostSession("host", 8);
  play.createPlayer(name);
  publish(play, data);
  table.networkOn = 1;
  table.isHost = 1;
  KRVCNetPlayerSlot own;
  own.playerId = play.getLocalPlayer();
  own.name = name;
  // Passing the same id twice marks this record as the local player; in an empty table it lands in
  // slot 0.
  table.addPlayer(own, own.playerId);
  table.setHost(own.playerId);
}

bool joinTestSession(DPlay& dplay, KRVCNetPlayerTable& table, WORD port, const KRVCNetPlayerBytes& data, const char* name) {
  dplay.start();
  const std::string address = "127.0.0.1:" + std::to_string(port);
  const auto blob = DirectPlayCreateTcpAddress(address.c_str());
  qkCDirectPlay& play = *dplay.getDirectPlay();
  play.initialize(blob.data());
  qkCDirectPlaySessionList sessions;
  play.enumSessions(&sessions, 0);
  // Zero or several sessions fail here, before a player exists or networkOn is set, though dplay
  // stays started.
  if (sessions.getCount() != 1 || !play.joinSession(sessions.get(0))) return false;
  play.createPlayer(name);
  // Set before publishing, so the table already counts as networked when the data goes out.
  table.networkOn = 1;
  publish(play, data);
  return true;
}
