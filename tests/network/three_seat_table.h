// A session's player table as one of three machines sees it: the host, this machine and another
// player, each playing the side its id names (100 → side 0); a stranger is in no seat.
#pragma once

#include "network/net_player_table.h"

constexpr DPID kHost = 100, kLocal = 200, kOther = 300, kStranger = 999;

inline void seatThreeMachines(KRVCNetPlayerTable& table, bool host, int phase) {
  table.clear();
  table.networkOn = 1;
  table.isHost = host ? 1 : 0;
  table.phase = phase;
  table.setHost(kHost);
  table.serviceHostId = kHost;
  table.localId = host ? kHost : kLocal;
  for (DPID id : {kHost, kLocal, kOther}) {
    KRVCNetPlayerSlot s;
    s.playerId = id;
    s.state = 2;
    s.side = static_cast<std::uint8_t>(id / 100 - 1);
    s.name = "p";
    table.addPlayer(s, 0);
  }
}
