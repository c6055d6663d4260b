// What the network tests do as the connection dialog would on another machine: host a session on the
// service or join one at a loopback port, with the table filled as the dialog fills it.
#pragma once

#include <array>
#include <cstdint>

#include "network/net_messages.h"
#include "network/net_player_table.h"

class DPlay;

using KRVCNetPlayerBytes = std::array<std::uint8_t, kNetPlayerDataSize>;

// Opens a session at 127.0.0.1, creates the player, publishes its data and takes slot 0 as host.
void hostTestSession(DPlay& dplay, KRVCNetPlayerTable& table, const KRVCNetPlayerBytes& data, const char* name);
// Joins the one session found at 127.0.0.1:port and publishes the player's data; false when there
// is no single session or the join is refused.
bool joinTestSession(DPlay& dplay, KRVCNetPlayerTable& table, WORD port, const KRVCNetPlayerBytes& data, const char* name);
