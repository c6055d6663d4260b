// The queue applies a minute with one look-up per order; these cases check, on generated lists,
// that it applies exactly the orders the rule names, in the same order, with the same troops as a
// plain reading of the rule that scans the lists for every order.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/world/files/map_world_fixture.h"
#include "world/model/action_codes.h"
#include "world/model/command_queue.h"
#include "world/model/troop_producer.h"

namespace {

constexpr int kSides = 4;  // 0-2 take part, 3 does not
constexpr int kSlots = 10;

bool isProduction(int code) { return code == KRVCActionProduce || code == KRVCActionProduceStored; }

// Makes the troop in the asked slot when the slot exists; nothing on the map's top row (no money).
class SlotProducer : public KRVCTroopProducer {
 public:
  explicit SlotProducer(KRVCGame& world) : m_world(world) {}
  int produceTroop(int col, int row, int side, int weapon, bool, int index) override {
    if (row == 0 || index >= m_world.getTroopCount(side)) return -1;
    KRVCTroop& t = m_world.getTroop(side, index);
    t.m_inUse = 1;
    t.m_weapon = static_cast<std::uint16_t>(weapon);
    t.m_col = static_cast<std::uint8_t>(col);
    t.m_row = static_cast<std::uint8_t>(row);
    return index;
  }

 private:
  KRVCGame& m_world;
};

struct QueueLists {
  std::vector<KRVCQueuedCommand> players, applied, filling;
};

// How often each way through the rule was taken, so the generated lists are known to reach them.
struct PathCounts {
  int matched = 0, overtaken = 0, playerStands = 0, produced = 0, madeAhead = 0, changed = 0, requeued = 0;
};

// The rule as it reads: each order scans the player list, or the orders before it, for its troop.
void applyByTheRule(KRVCGame& world, KRVCTroopProducer& producer, bool network, QueueLists& q, PathCounts& paths) {
  std::vector<KRVCQueuedCommand> madeThisMinute;  // the productions that made their troop
  for (std::size_t i = 0; i < q.applied.size(); ++i) {
    const KRVCQueuedCommand& e = q.applied[i];
    if (e.side >= KRVCGame::kCountries || !world.isCountryAlive(e.side)) continue;
    const int code = e.order.code;
    bool fresh = false;
    // A player's production that makes nothing has had its answer: its copy is not tried again.
    const auto refuse = [&] {
      if (network || !(e.order.flags & KRVCTroopCommand::Player)) return;
      for (std::size_t k = q.players.size(); k-- > 0;) {
        KRVCQueuedCommand& p = q.players[k];
        if (p.side != e.side || p.troop != e.troop) continue;
        if (KRVCCommandQueue::sameOrder(p.order, e.order)) p.order.code = KRVCActionApplied;
        break;
      }
    };
    if (isProduction(code)) {
      KRVCTroop* waiting = world.findTroop(e.side, e.troop);
      if (waiting && waiting->m_inUse) {
        // The order's own troop: made this minute by an earlier copy of the same order, or made
        // ahead of the order, in production and never ordered.
        bool own = (waiting->m_actionState == KRVCStateOrdered || waiting->m_actionState == KRVCStateProducing) &&
                   waiting->m_weapon == e.order.argument1 && waiting->m_command.code == KRVCActionNone;
        for (const KRVCQueuedCommand& m : madeThisMinute)
          own = own || (m.side == e.side && m.troop == e.troop && KRVCCommandQueue::sameOrder(m.order, e.order));
        if (!own) {
          refuse();
          continue;
        }
        paths.madeAhead += waiting->m_command.code == KRVCActionNone;
        waiting->m_actionState = KRVCStateOrdered;
      } else {
        if (e.order.argument1 < 0 || e.order.argument1 >= world.getTables().getWeaponCount() ||
            !world.isOnMap(e.order.targetCol, e.order.targetRow)) {
          continue;
        }
        if (e.troop >= KRVCGame::kTroopsPerList) {
          refuse();
          continue;
        }
        const int made = producer.produceTroop(e.order.targetCol, e.order.targetRow, e.side, e.order.argument1,
                                               code == KRVCActionProduceStored, e.troop);
        const KRVCTroop* placed = made < 0 ? nullptr : world.findTroop(e.side, made);
        if (!placed || !placed->m_inUse) {
          refuse();
          continue;
        }
        KRVCTroop& t = world.getTroop(e.side, made);
        t.setPack(e.order.argument2);
        t.setManualControl();
        world.getHistory().addProductionStart(e.side, made);
        madeThisMinute.push_back(e);
        fresh = true;
        ++paths.produced;
      }
      // The record's troop begins with this order: the later orders aiming at the record, and the
      // player's copies of such orders, name no troop.
      for (std::size_t j = i + 1; j < q.applied.size(); ++j) forgetNamedTroop(q.applied[j].order, e.side, e.troop);
      for (KRVCQueuedCommand& p : q.players) forgetNamedTroop(p.order, e.side, e.troop);
    }
    bool matched = false;
    if (!network) {
      bool skip = false;
      for (std::size_t k = q.players.size(); k-- > 0;) {
        KRVCQueuedCommand& p = q.players[k];
        if (p.side != e.side || p.troop != e.troop) continue;
        if (KRVCCommandQueue::sameOrder(p.order, e.order)) {
          p.order.code = KRVCActionApplied;
          matched = true;
          ++paths.matched;
        } else if (!fresh) {
          skip = true;
          ++paths.overtaken;
        }
        break;
      }
      if (skip) continue;
    } else if (!(e.order.flags & KRVCTroopCommand::Player) && !isProduction(code)) {
      bool skip = false;
      for (std::size_t j = 0; j < i && !skip; ++j) {
        const KRVCQueuedCommand& earlier = q.applied[j];
        skip = earlier.side == e.side && earlier.troop == e.troop && (earlier.order.flags & KRVCTroopCommand::Player) &&
               !isProduction(earlier.order.code);
      }
      if (skip) {
        ++paths.playerStands;
        continue;
      }
    }
    KRVCTroop* t = e.troop < KRVCGame::kTroopsPerList ? world.findTroop(e.side, e.troop) : nullptr;
    if (!t || !t->m_inUse || KRVCCommandQueue::sameOrder(t->m_command, e.order)) continue;
    t->m_command = e.order;
    t->m_actionPhase = 0;
    t->m_countdown = 0;
    if (t->m_actionState != KRVCStateOrdered && t->m_actionState != KRVCStateProducing) t->m_actionState = KRVCStateIdle;
    if (matched) {
      t->clearActionState(7);
      t->m_activityLock = 0;
    }
    ++paths.changed;
  }
  if (network) {
    q.players.clear();
  } else {
    std::vector<KRVCQueuedCommand> kept;
    for (std::size_t i = 0; i < q.players.size(); ++i) {
      const KRVCQueuedCommand& p = q.players[i];
      if (p.order.code == KRVCActionApplied || p.side >= KRVCGame::kCountries || !world.isCountryAlive(p.side)) continue;
      bool newer = false;
      for (std::size_t j = i + 1; j < q.players.size(); ++j) newer = newer || (q.players[j].side == p.side && q.players[j].troop == p.troop);
      if (newer) continue;
      kept.push_back(p);
      q.filling.push_back(p);
      ++paths.requeued;
    }
    q.players = kept;
  }
  q.applied.clear();
}

class OrderQueueRule : public MapWorldTest {
 protected:
  void SetUp() override {
    KRVCMapBuilder map = threeSides();
    ASSERT_TRUE(load(map));
    for (int s = 0; s < kSides; ++s) {
      while (world->getTroopCount(s) < kSlots) world->allocateTroop(s);
    }
  }
  KRVCCommandQueue& queue() { return world->getCommandQueue(); }

  std::vector<KRVCQueuedCommand> listOf(int list) {
    std::vector<KRVCQueuedCommand> out;
    for (int i = 0; i < queue().getCount(list); ++i) out.push_back(queue().getEntry(list, i));
    return out;
  }
  std::vector<KRVCTroop> troops() {
    std::vector<KRVCTroop> out;
    for (int s = 0; s < kSides; ++s)
      for (int i = 0; i < kSlots; ++i) out.push_back(world->getTroop(s, i));
    return out;
  }
  void restore(const std::vector<KRVCTroop>& saved) {
    for (int s = 0; s < kSides; ++s)
      for (int i = 0; i < kSlots; ++i) world->getTroop(s, i) = saved[static_cast<std::size_t>(s * kSlots + i)];
  }

  // A small pool of orders, so that the same order comes up again for the same troop.
  KRVCTroopCommand randomOrder(std::mt19937& rng, bool player) {
    KRVCTroopCommand order;
    const int codes[] = {KRVCActionWait, KRVCActionMove, KRVCActionMove, KRVCActionAttack, KRVCActionProduce,
                         KRVCActionProduceStored};
    order.code = static_cast<std::uint16_t>(codes[rng() % std::size(codes)]);
    order.flags = player ? KRVCTroopCommand::Player : KRVCTroopCommand::Intercept;
    order.targetCol = static_cast<std::int16_t>(1 + rng() % 2);
    order.targetRow = static_cast<std::int16_t>(rng() % 3);  // row 0: the producer refuses
    if (rng() % 8 == 0) order.targetCol = 40;                // off the map
    if (isProduction(order.code)) {
      order.argument1 = static_cast<std::int16_t>(rng() % 5 == 0 ? 7 : rng() % 2);  // 7: no such weapon
      order.argument2 = static_cast<std::int16_t>(rng() % 3);
    }
    return order;
  }
  // Mostly sides that play, some that do not or no side at all; mostly slots that exist.
  static void randomTroop(std::mt19937& rng, int& side, int& troop) {
    const int sides[] = {0, 0, 1, 1, 2, 3, 100, 9};
    side = sides[rng() % std::size(sides)];
    troop = static_cast<int>(rng() % (kSlots + 2));
    if (rng() % 16 == 0) troop = 1000 + static_cast<int>(rng() % 3);
  }

  void randomTroops(std::mt19937& rng) {
    for (int s = 0; s < kSides; ++s) {
      for (int i = 0; i < kSlots; ++i) {
        KRVCTroop& t = world->getTroop(s, i);
        t.m_inUse = rng() % 5 != 0;
        t.m_weapon = static_cast<std::uint16_t>(rng() % 2);
        const std::uint8_t states[] = {KRVCStateIdle, KRVCStateWaiting, KRVCStateOrdered, KRVCStateProducing};
        t.m_actionState = states[rng() % std::size(states)];
        t.m_countdown = static_cast<std::uint16_t>(rng() % 4);
        t.m_activityLock = static_cast<std::uint8_t>(rng() % 2);
        t.m_command = randomOrder(rng, false);
        if (rng() % 4 == 0) t.m_command = KRVCTroopCommand{};  // never ordered: made ahead of its order
      }
    }
    world->getCountry(2).m_playState = rng() % 4 == 0 ? KRVCCountry::NotInPlay : KRVCCountry::InPlay;
  }

  // One minute's orders: the player's (kept in the player list too, unless the game is networked)
  // with a copy in the minute list that may be missing in a game of one machine, and the
  // computer's, some repeating an order already given to the troop. In a network game the host's
  // batch brings every player order: one that never comes is sent again, which this rule leaves out.
  void queueMinute(std::mt19937& rng, bool network, std::vector<KRVCQueuedCommand>& given) {
    const int orders = static_cast<int>(rng() % 24);
    for (int n = 0; n < orders; ++n) {
      int side, troop;
      KRVCTroopCommand order;
      const bool player = rng() % 3 == 0;
      if (!given.empty() && rng() % 3 == 0) {
        const KRVCQueuedCommand& again = given[rng() % given.size()];
        side = again.side;
        troop = again.troop;
        order = again.order;
      } else {
        randomTroop(rng, side, troop);
        order = randomOrder(rng, player);
      }
      const bool playerOrder = (order.flags & KRVCTroopCommand::Player) != 0;
      if (playerOrder && (!network || rng() % 4 == 0)) queue().appendPlayerOrder(side, troop, order);
      if (!playerOrder || network || rng() % 5 != 0) queue().appendMinuteOrder(side, troop, order);
      KRVCQueuedCommand entry;
      entry.side = static_cast<std::uint16_t>(side);
      entry.troop = static_cast<std::uint16_t>(troop);
      entry.order = order;
      given.push_back(entry);
    }
  }
};

std::string bytesOf(const KRVCQueuedCommand& e) {
  const auto bytes = recordToBytes(e);
  return std::string(bytes.begin(), bytes.end());
}

void expectSameList(const std::vector<KRVCQueuedCommand>& actual, const std::vector<KRVCQueuedCommand>& expected,
                    const std::string& what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_EQ(bytesOf(actual[i]), bytesOf(expected[i])) << what << " entry " << i;
}

TEST_F(OrderQueueRule, GeneratedMinutesEndAsThePlainRuleEndsThem) {
  SlotProducer producer(*world);
  PathCounts paths;
  for (bool network : {false, true}) {
    for (unsigned seed = 1; seed <= 150; ++seed) {
      std::mt19937 rng(seed);
      randomTroops(rng);
      queue().clear();
      std::vector<KRVCQueuedCommand> given;
      for (int minute = 0; minute < 4; ++minute) {
        const std::string where = std::string(network ? "network" : "single-player") + " seed " + std::to_string(seed) +
                                  " minute " + std::to_string(minute);
        queueMinute(rng, network, given);
        queue().flipSelector();
        QueueLists expected{listOf(KRVCCommandQueue::PlayerList), listOf(queue().appliedList()), listOf(queue().fillingList())};
        const std::vector<KRVCTroop> before = troops();
        const int appliedList = queue().appliedList(), storage = queue().getCapacity(appliedList);

        queue().applyOrders(*world, producer, network);
        EXPECT_EQ(queue().getCapacity(appliedList), storage) << where << ": an emptied list keeps its storage";
        const std::vector<KRVCTroop> after = troops();
        const QueueLists actual{listOf(KRVCCommandQueue::PlayerList), listOf(queue().appliedList()), listOf(queue().fillingList())};

        restore(before);
        applyByTheRule(*world, producer, network, expected, paths);
        for (std::size_t i = 0; i < after.size(); ++i) {
          const auto got = recordToBytes(after[i]), want = recordToBytes(world->getTroop(static_cast<int>(i) / kSlots, static_cast<int>(i) % kSlots));
          ASSERT_TRUE(got == want) << where << " troop " << i / kSlots << "/" << i % kSlots;
        }
        expectSameList(actual.players, expected.players, where + " player list");
        expectSameList(actual.applied, expected.applied, where + " applied list");
        expectSameList(actual.filling, expected.filling, where + " filling list");
        if (HasFailure()) return;
      }
    }
  }
  // Every way through the rule was taken.
  EXPECT_GT(paths.matched, 0);
  EXPECT_GT(paths.overtaken, 0);
  EXPECT_GT(paths.playerStands, 0);
  EXPECT_GT(paths.produced, 0);
  EXPECT_GT(paths.madeAhead, 0);
  EXPECT_GT(paths.changed, 0);
  EXPECT_GT(paths.requeued, 0);
}

}  // namespace
