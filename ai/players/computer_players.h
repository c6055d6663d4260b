// The computer players as the game clock calls them: one think pass of a side, and its production.
#pragma once

#include "engine/clock/engine_ports.h"

class KRVCComputerPlayers : public KRVCThinkProcedures {
 public:
  // True when the pass saw an enemy near the side's headquarters.
  bool think(KRVCGame& world, int side, const std::atomic<bool>& abort) override;
  void planProduction(KRVCGame& world, int side) override;
};
