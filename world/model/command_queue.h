// The order queue between the windows, the computer players, the network and the game clock: the
// player's list, two alternating minute lists and a fourth list that the saved form keeps.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "world/model/record_io.h"
#include "world/model/troop_command.h"

class qkCFile;
class KRVCGame;
class KRVCTroopProducer;
enum class KRVCProductionRefusal : std::uint8_t;

struct KRVCQueuedCommand {
  std::uint16_t side = 0;  // list code: 0-7 first list, 100-107 second list
  std::uint16_t troop = 0;
  KRVCTroopCommand order;
  // The host's snapshot of the troop, written just before a tick batch goes out.
  std::uint8_t strength = 0;
  std::uint8_t col = 0;
  std::uint8_t row = 0;
  std::uint8_t reserved95 = 0;
  std::uint16_t fuel = 0;
  std::uint16_t status = 0;

  template <class Io>
  constexpr void transfer(Io& io) {
    io.field(side);
    io.field(troop);
    io.field(order);
    io.field(strength);
    io.field(col);
    io.field(row);
    io.field(reserved95);
    io.field(fuel);
    io.field(status);
  }
};
static_assert(recordFileSize<KRVCQueuedCommand>() == 100);

// A production order not applied yet: what it will cost and where it will stand.
struct KRVCWaitingProduction {
  int col = 0, row = 0, weapon = 0;
  bool stored = false;
  int troop = -1;  // the record it claims
};

class KRVCCommandQueue {
 public:
  static constexpr int kLists = 4;
  static constexpr int kGrowStep = 100;
  enum List { PlayerList = 0, MinuteListA = 1, MinuteListB = 2, SpareList = 3 };
  // A saved list never holds more orders than every troop of every list could be given twice.
  static constexpr int kMaxSavedEntries = 2 * 16 * 1000;

  void clear();
  // Takes over the other queue's lists and selector (a queue read from a saved game); the other
  // queue is left empty.
  void replaceWith(KRVCCommandQueue& other);
  // Appends under the lock; the snapshot bytes of the new entry are zero.
  void appendTo(int list, int side, int troop, const KRVCTroopCommand& order);
  void appendPlayerOrder(int side, int troop, const KRVCTroopCommand& order) { appendTo(PlayerList, side, troop, order); }
  void appendMinuteOrder(int side, int troop, const KRVCTroopCommand& order);
  // Appends the orders (side, troop and order of each entry; their snapshot bytes zero, as
  // appendMinuteOrder makes them) to the filling list in their order. The list grows once, to the
  // step that holds them all: a batch of a resumed game may bring tens of thousands of orders to a
  // list that the saved game filled, and growing step by step would copy the list each hundred.
  void appendMinuteOrders(std::span<const KRVCQueuedCommand> entries);
  // The order of the last player-list entry for the troop, or null.
  const KRVCTroopCommand* findPlayerCommand(int side, int troop) const;

  int getCount(int list) const;
  int getCapacity(int list) const;
  KRVCQueuedCommand getEntry(int list, int i) const;
  std::int16_t getSelector() const;
  void setSelector(std::int16_t selector);
  // The tick's swap of the minute lists' roles, for a minute that begins when its orders are applied.
  void flipSelector();
  int fillingList() const { return m_selector == 0 ? MinuteListA : MinuteListB; }
  int appliedList() const { return m_selector == 0 ? MinuteListB : MinuteListA; }
  int appliedCount() const { return getCount(appliedList()); }
  // A copy of the list to be applied next; stamp (may be null) writes the host's snapshot into each
  // stored entry first, under the lock, so no append can grow the list meanwhile.
  template <class Stamp>
  std::vector<KRVCQueuedCommand> appliedEntries(Stamp stamp) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    auto& list = m_lists[appliedList()];
    for (auto& entry : list) stamp(entry);
    return list;
  }
  std::vector<KRVCQueuedCommand> appliedEntries() {
    return appliedEntries([](KRVCQueuedCommand&) {});
  }
  int totalCount() const;

  static bool sameOrder(const KRVCTroopCommand& a, const KRVCTroopCommand& b);
  // Applies the list that has just stopped filling to the troops at the start of a game minute;
  // production orders for free slots make their troop through producer.
  void applyOrders(KRVCGame& world, KRVCTroopProducer& producer, bool networkGame);
  // The production orders of the side still waiting to be applied (every list, each order once),
  // for the production dialog to count against the side's money, troop limit, slots and hexes.
  std::vector<KRVCWaitingProduction> waitingProductions(const KRVCGame& world, int side) const;
  // Takes back the player's production order for the side's record before any minute has applied it
  // (each copy of it in every list); false when there is none, or its troop is made. Only where this
  // machine alone holds the order: a network game's order is on its way to, or with, the others.
  bool withdrawProduction(const KRVCGame& world, int side, int troop);
  // The first record of the side's first list that holds no troop and that no production order in
  // any list has claimed (-1 when none): a production is ordered into it, and every machine makes
  // the troop there when it applies the order.
  int findUnclaimedTroopSlot(const KRVCGame& world, int side) const;
  // A freed record (list, index) is taken by a new troop. Every queued order was given before: one
  // for the troop lost there reaches no troop (a production order that claimed the record is
  // refused, and told, when it applies), and one aiming at that troop names none, as
  // forgetNamedTroop makes it. In a network game the host's filling list is its next batch, and
  // every other list is alike on all machines or applied by none; the list being applied is left
  // to its production order (a game saved by an older version may hold a troop made ahead of it).
  void forgetTroop(int list, int index);
  // Whoever holds this lock and the world's critical section takes this one first, as applying the
  // orders does when a production order makes its troop.
  std::recursive_mutex& getLock() const { return m_lock; }

  // The saved form: i32 entry size, four (i32 count, entries), i16 selector. A stored entry size
  // other than 100 is taken as the stored form of a shorter or longer entry. The selector stored is
  // the one of the minute the world stands in: see m_swappedAhead.
  void save(qkCFile& file) const;
  // Reads the saved form; throws a qkCFileError* for a short or implausible one and then leaves the
  // queue as it was. The fourth list is read past: it holds nothing this queue applies, and orders
  // kept there would claim money and records for ever.
  void load(qkCFile& file);

 private:
  class TroopIndex;
  void push(int list, const KRVCQueuedCommand& entry);
  // positions holds, per troop, the newest player-list entry (single-player) or the first player
  // order of the applied list (network game).
  bool applyEntry(KRVCGame& world, KRVCTroopProducer& producer, bool networkGame, const KRVCQueuedCommand& e,
                  std::size_t position, TroopIndex& positions);
  // Applies the minute under the lock; returns the sent production orders that no batch brought.
  std::vector<KRVCQueuedCommand> applyOrdersLocked(KRVCGame& world, KRVCTroopProducer& producer, bool networkGame);
  // Whether the troop in the production order's record is the order's own: made this minute by an
  // earlier copy of the order, or made ahead of its order by an older version (a saved game).
  bool isOrdersOwnTroop(const KRVCGame& world, const KRVCQueuedCommand& e) const;
  // The orders after the one being applied that aim at the record, and the player's copies of
  // orders that do, name no troop.
  void forgetAimsAtAppliedRecord(int list, int index);
  void compactPlayerList(const KRVCGame& world);
  // Before a network minute clears the player's list: keeps its production orders that the applied
  // batch did not bring and lets go those it brought (made or refused). Returns those that stayed
  // away too long: lost with a host that left, they are to be sent again.
  std::vector<KRVCQueuedCommand> keepUnbatchedProductions(const std::vector<KRVCQueuedCommand>& applied);
  // Each production order this machine holds, the sent ones kept included; under the lock.
  template <class Visit>
  void forEachProductionOrder(Visit visit) const;
  // A player's production order that makes nothing: its player reads why in the history, and the
  // order is not tried again. Returns false, the order being done with.
  bool refuseProduction(KRVCGame& world, bool networkGame, const KRVCQueuedCommand& e, KRVCProductionRefusal reason,
                        TroopIndex& positions);

  // Re-entrant: applying the orders re-queues player orders through the appends.
  mutable std::recursive_mutex m_lock;
  std::array<std::vector<KRVCQueuedCommand>, kLists> m_lists;
  std::int16_t m_selector = 0;
  // The tick has swapped the lists for the next minute, whose orders have not been applied yet. A
  // save between two minutes may be written after that swap (the tick swaps as soon as the computer
  // players let the minute go, while the save waits for their pass to end), and the resumed game's
  // tick swaps them once more: so the save stores the lists in the roles they had before the swap,
  // or the resumed game would apply the saved minute's orders a minute late.
  bool m_swappedAhead = false;
  // The list applyOrders has taken out, and the first of its entries not yet applied.
  std::vector<KRVCQueuedCommand>* m_pApplying = nullptr;
  std::size_t m_nextApplied = 0;
  // The production orders refused, and those that made their troop, while the current minute is
  // applied; each held as its side, record and order bytes, so that a minute of many orders looks
  // each up once.
  using EntrySet = std::unordered_set<std::string>;
  EntrySet m_refusedThisMinute;
  EntrySet m_madeThisMinute;
  // A network game's player production orders that a minute cleared from the player's list before
  // the host's batch brought them back (sent as the host's last batch left): they still claim their
  // money and record until a batch brings them. Only this machine's view; never saved or applied:
  // one sent again is an order like any the player gives.
  struct SentProduction {
    KRVCQueuedCommand entry;
    int minutesUnseen = 0;
  };
  // The order leaves ahead of this machine's acknowledgement of the next minute, so the batch after
  // that one brings it. One that these minutes did not bring went with a host that left: it is sent
  // again, to be made or refused on every machine alike.
  static constexpr int kMinutesUnbatched = 3;
  std::vector<SentProduction> m_sentProductions;
};
