#include "ai/players/computer_players.h"

#include "ai/production/production_planner.h"
#include "ai/think/think_proc.h"

bool KRVCComputerPlayers::think(KRVCGame&, int side, const std::atomic<bool>& abort) {
  KRVCThinkProc proc(side, &abort);
  proc.think();
  return proc.isEnemyNearHq();
}

void KRVCComputerPlayers::planProduction(KRVCGame&, int side) {
  KRVCProductionPlanner planner(side);
  planner.run();
}
