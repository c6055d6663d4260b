// Hooks that keep the orders the windows hand to the engine, so that a test sees that a window's
// change reaches the world only as an order, and then applies them as a minute of a network game
// applies its batch.
#pragma once

#include <vector>

#include "world/model/command_queue.h"
#include "world/model/game.h"
#include "world/model/troop_producer.h"
#include "world/model/world_hooks.h"

class KRVCOrderRecorder : public KRVCWorldHooks {
 public:
  bool submitTroopCommand(int side, int troop, const KRVCTroopCommand& order) override {
    entries.push_back({side, troop, order});
    return true;
  }
  // The recorded orders of the code.
  int count(int code) const {
    int n = 0;
    for (const Entry& e : entries) n += e.order.code == code ? 1 : 0;
    return n;
  }
  // Applies the recorded orders in a queue of their own (the game's own lists are left as they
  // are) and forgets them.
  void applyTo(KRVCGame& world) {
    class NoProducer : public KRVCTroopProducer {
     public:
      int produceTroop(int, int, int, int, bool, int) override { return -1; }
    } producer;
    KRVCCommandQueue batch;
    for (const Entry& e : entries) batch.appendMinuteOrder(e.side, e.troop, e.order);
    batch.flipSelector();
    batch.applyOrders(world, producer, true);
    entries.clear();
  }
  struct Entry {
    int side, troop;
    KRVCTroopCommand order;
  };
  std::vector<Entry> entries;
};
