// A process's side of a loopback session in tests: the wrapper and a bounded receive.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "framework/net/direct_play.h"

// One received message with its bytes cut to the size that arrived. A sender of DPID_SYSMSG marks
// a message of the session itself; for a player's message systemType() gives 0 without looking at
// the bytes.
struct Received {
  DPID from = 0;
  DPID to = 0;
  std::vector<BYTE> bytes;
  DWORD systemType() const {
    return from == DPID_SYSMSG ? reinterpret_cast<const DPMSG_GENERIC*>(bytes.data())->dwType : 0;
  }
  // Create, destroy and set-data messages all hold the player id at the same offset, so one cast
  // serves the three. Use it for those types only; nothing here checks the type.
  DPID systemPlayer() const { return reinterpret_cast<const DPMSG_DESTROYPLAYERORGROUP*>(bytes.data())->dpId; }
  std::string text() const { return std::string(bytes.begin(), bytes.end()); }
};

// Hosts and clients must carry the same application id, or a client's search would not find the
// session.
inline const GUID kTestApp = {0x4b525601, 0x0001, 0x0002, {9, 8, 7, 6, 5, 4, 3, 2}};

class Peer {
 public:
  Peer() { play.setApplication(&kTestApp); }

  void host(const char* name) {
    std::vector<BYTE> blob = DirectPlayCreateTcpAddress("127.0.0.1");
    play.initialize(blob.data());
    play.hostSession(name, 8);
    play.createPlayer(name);
  }
  // Needs the DirectPlay object, so call it only after host() or look().
  WORD port() const { return play.getPlay()->GetHostPort(); }

  void look(WORD port) {
    std::string address = "127.0.0.1:" + std::to_string(port);
    std::vector<BYTE> blob = DirectPlayCreateTcpAddress(address.c_str());
    play.initialize(blob.data());
  }
  // Joins the first session found and creates the player; false when the join was refused.
  bool join(WORD port, const char* name) {
    look(port);
    qkCDirectPlaySessionList sessions;
    play.enumSessions(&sessions, 0);
    if (!play.joinSession(sessions.get(0))) return false;
    play.createPlayer(name);
    return true;
  }

  // Tries to receive before looking at the clock, so a waiting message is returned even with a
  // timeout of 0, and one that arrives during the last wait is still picked up. Any result other
  // than DP_OK counts as nothing yet.
  std::optional<Received> next(int timeoutMs = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      Received r;
      r.bytes.resize(2048);
      // The size goes in as the room available and comes back as the message's length, so it is
      // set afresh on each pass.
      DWORD size = static_cast<DWORD>(r.bytes.size());
      if (play.receive(&r.from, &r.to, DPRECEIVE_ALL, r.bytes.data(), &size) == DP_OK) {
        r.bytes.resize(size);
        return r;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      play.waitForMessage(static_cast<DWORD>(left.count()));
    }
  }
  // The next message from a player, passing over the session's own messages.
  std::optional<Received> nextMessage() {
    std::optional<Received> r;
    // Each call to next() has its own five seconds, so a stream of system messages can make the
    // whole wait longer.
    do r = next();
    while (r && r->from == DPID_SYSMSG);
    return r;
  }
  bool sendText(DPID to, const std::string& text) {
    // The length excludes any terminator, matching text(), which rebuilds the string from the byte
    // count alone.
    return play.send(to, DPSEND_GUARANTEED, const_cast<char*>(text.data()), static_cast<DWORD>(text.size())) == DP_OK;
  }
  DPID id() const { return play.getLocalPlayer(); }

  qkCDirectPlay play;
};
