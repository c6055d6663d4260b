// The participants of a network game and the session state as the game sees it: eight slots, the
// session phase, the host's and the local player's ids and the network and host flags. Several
// threads read and write it without a protocol lock, so every field is a whole atomic value and the
// names sit behind their own small lock.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/dplay.h"

// The session phase.
enum KRVCNetPhase : std::int32_t {
  NETPHASE_GATHERING = 0,
  NETPHASE_GAME_OVER = 1,  // after a game's end report, until a further game
  NETPHASE_ENTRY_CLOSED = 2,
  NETPHASE_RECEIVING = 3,
  NETPHASE_CONDITIONS = 4,
  NETPHASE_PLAYING = 5,
  NETPHASE_END_REPORT = 6,  // the end report of a game shows
};

// A plain copy of a slot, as handed in and out of the table.
struct KRVCNetPlayerSlot {
  static constexpr std::uint8_t kNoSide = 8;
  static constexpr std::uint8_t kCutInGame = 2;

  std::int32_t slotNumber = -1;
  DPID playerId = 0;
  std::uint8_t state = 0;  // 0 waiting, 1 setting conditions, 2 side chosen
  std::uint8_t side = kNoSide;
  std::uint8_t cutMark = 0;
  std::uint32_t lastKeepAlive = 0;
  std::string name;

  bool isUsed() const { return slotNumber != -1; }
};

class KRVCNetPlayerTable {
 public:
  static constexpr int kSlots = 8;

  // One slot kept in the table; copy() gives a consistent picture of it.
  class Slot {
   public:
    std::atomic<std::int32_t> slotNumber{-1};
    std::atomic<DPID> playerId{0};
    std::atomic<std::uint8_t> state{0};
    std::atomic<std::uint8_t> side{KRVCNetPlayerSlot::kNoSide};
    std::atomic<std::uint8_t> cutMark{0};
    std::atomic<std::uint32_t> lastKeepAlive{0};

    bool isUsed() const { return slotNumber.load() != -1; }
    std::string getName() const;
    void setName(const std::string& name);
    KRVCNetPlayerSlot copy() const;

   private:
    friend class KRVCNetPlayerTable;
    mutable std::mutex m_nameLock;
    std::string m_name;
  };

  KRVCNetPlayerTable();
  KRVCNetPlayerTable(const KRVCNetPlayerTable&) = delete;
  KRVCNetPlayerTable& operator=(const KRVCNetPlayerTable&) = delete;

  void clear();
  void clearSlots();
  // The first free slot takes the record; returns its index, or kSlots (full flag set) when none
  // is free. localPlayer is the local DirectPlay player's id (0 when there is none).
  int addPlayer(const KRVCNetPlayerSlot& record, DPID localPlayer);
  // The record goes to slot index itself, so that every machine numbers the slots as the host does.
  void placePlayer(int index, const KRVCNetPlayerSlot& record, DPID localPlayer);
  void setReady(DPID id, bool ready);
  bool isReady(int index) const;
  int countReady() const;
  void setHost(DPID id) { hostId = id; }
  int countPlayers() const;
  bool copySlot(DPID id, KRVCNetPlayerSlot& out) const;
  Slot* findSlot(DPID id);
  const Slot* findSlot(DPID id) const;
  // Null for an index outside 0..7.
  Slot* slotAt(int index);
  const Slot* slotAt(int index) const;
  // Null when the player has no slot.
  Slot* findLocalSlot() { return findSlot(localId); }
  Slot* findHostSlot() { return findSlot(hostId); }
  Slot* findSideSlot(int side);
  bool allReady() const;
  // The display names: "★" for the host, the slot's mark before play, the bare name in play.
  void getSlotName(int index, std::string& out) const;
  void getPlayerName(DPID id, std::string& out) const;
  // Keeps the display name of a player who left, for the lines about it still on their way: a new
  // host's list may give the player's slot to another before they are shown.
  void rememberLeaver(DPID id);
  // A player who said he is ending the match before his line went: his going is no cut line. Only a
  // player with a slot is noted, once.
  void noteEnding(DPID id);
  bool isEnding(DPID id) const;

  std::atomic<std::uint8_t> savedGame{0};
  std::atomic<std::uint8_t> dataReady{0};
  std::atomic<std::uint8_t> networkOn{0};
  std::atomic<std::uint8_t> isHost{0};
  std::atomic<std::int32_t> phase{NETPHASE_GATHERING};
  std::atomic<DPID> hostId{0};
  // The host as the session service names it; only its word counts as the host's.
  std::atomic<DPID> serviceHostId{0};
  std::atomic<DPID> localId{0};
  std::atomic<std::uint16_t> readyMask{0};
  std::atomic<std::uint8_t> full{0};

 private:
  std::string displayName(const Slot& slot, int markIndex) const;
  std::array<Slot, kSlots> m_slots;
  mutable std::mutex m_leaverLock;
  std::vector<std::pair<DPID, std::string>> m_leavers;
  std::vector<DPID> m_ending;
};

// The process's table, made before main runs.
KRVCNetPlayerTable& netPlayerTable();
