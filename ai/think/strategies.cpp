// The strategy of each unit class: an ordered chain of tries that the troop's stance reorders or
// extends. The first try that succeeds ends the chain.
#include <functional>
#include <vector>

#include "ai/think/think_proc.h"
#include "world/model/game.h"

namespace {
using Try = std::function<bool()>;
using Chain = std::vector<Try>;

bool runChain(const Chain& chain) {
  for (const Try& t : chain)
    if (t()) return true;
  return false;
}

int stanceOf(int country, int i) { return getGame()->getTroop(country, i).m_strategy; }
}  // namespace

bool KRVCThinkProc::runStrategy(int i) {
  using Strategy = bool (KRVCThinkProc::*)(int);
  // Built afresh for every decision, as the table has no state of its own.
  Strategy table[57];
  auto set = [&](std::initializer_list<int> classes, Strategy s) {
    for (int c : classes) table[c] = s;
  };
  set({0}, &KRVCThinkProc::thinkInterceptor);
  set({1}, &KRVCThinkProc::thinkFighter);
  set({2, 3}, &KRVCThinkProc::thinkStrikeAircraft);
  set({4}, &KRVCThinkProc::thinkVtol);
  set({5}, &KRVCThinkProc::thinkBomber);
  set({6}, &KRVCThinkProc::thinkElectronicWarfare);
  set({7, 8, 16}, &KRVCThinkProc::thinkRecon);
  set({9}, &KRVCThinkProc::thinkAntiSubmarinePatrol);
  set({10, 50, 52}, &KRVCThinkProc::thinkTransport);
  set({11}, &KRVCThinkProc::thinkTanker);
  set({12}, &KRVCThinkProc::thinkMissileInterceptor);
  set({13}, &KRVCThinkProc::thinkAttackHelicopter);
  set({14, 15}, &KRVCThinkProc::thinkTransportHelicopter);
  set({17, 18}, &KRVCThinkProc::thinkAntiSubmarineHelicopter);
  set({19}, &KRVCThinkProc::thinkTank);
  set({20}, &KRVCThinkProc::thinkInfantryFightingVehicle);
  set({21}, &KRVCThinkProc::thinkPersonnelCarrier);
  set({22}, &KRVCThinkProc::thinkScoutCar);
  set({23}, &KRVCThinkProc::thinkTankDestroyer);
  set({24}, &KRVCThinkProc::thinkSelfPropelledGun);
  set({25, 29}, &KRVCThinkProc::thinkTowedGun);
  set({26}, &KRVCThinkProc::thinkRocketArtillery);
  set({27}, &KRVCThinkProc::thinkSurfaceMissileVehicle);
  set({28}, &KRVCThinkProc::thinkAntiAircraftVehicle);
  set({30}, &KRVCThinkProc::thinkSelfPropelledSam);
  set({31}, &KRVCThinkProc::thinkSamVehicle);
  set({32}, &KRVCThinkProc::thinkAntiShipMissileVehicle);
  set({33}, &KRVCThinkProc::thinkBallisticMissileVehicle);
  set({34}, &KRVCThinkProc::thinkWarhead);
  set({35}, &KRVCThinkProc::thinkRadarVehicle);
  set({36}, &KRVCThinkProc::thinkSupplyVehicle);
  set({37}, &KRVCThinkProc::thinkInfantry);
  set({38}, &KRVCThinkProc::thinkEngineers);
  set({39}, &KRVCThinkProc::thinkHeadquarters);
  set({40, 41, 42, 43, 44}, &KRVCThinkProc::thinkWarship);
  set({45, 46, 47, 54, 56}, &KRVCThinkProc::thinkLightWarship);
  set({48, 49}, &KRVCThinkProc::thinkCarrier);
  set({51}, &KRVCThinkProc::thinkHovercraft);
  set({53}, &KRVCThinkProc::thinkSupplyShip);
  set({55}, &KRVCThinkProc::thinkStrategicSubmarine);
  const int k = unitClassOf(i);
  if (k < 0 || k > 56) return false;
  return (this->*table[k])(i);
}

// The shared steps: the threat step (defend the headquarters against infantry next to it) and the
// stance step (stance 2 defends a base, stance 3 scouts).
#define KRV_TRY(call) [&] { return call; }

namespace {
void addThreat(KRVCThinkProc& p, int i, Chain& c) {
  if (p.isEnemyInfantryAtHq()) c.push_back([&p, i] { return p.tryDefendHq(i); });
}
void addStance(KRVCThinkProc& p, int i, Chain& c, bool withDefend = true) {
  const int s = stanceOf(p.getCountry(), i);
  if (s == KRVCStrategyDefend && withDefend) c.push_back([&p, i] { return p.tryDefendBase(i); });
  if (s == KRVCStrategyScout) c.push_back([&p, i] { return p.tryScoutBuilding(i); });
}
}  // namespace

bool KRVCThinkProc::thinkInterceptor(int i) {
  Chain c;
  addStance(*this, i, c);
  c.push_back(KRV_TRY(tryAttackChance(i, 1)));
  c.push_back(KRV_TRY(tryAdvance(i, false)));
  return runChain(c);
}

bool KRVCThinkProc::thinkFighter(int i) {
  Chain c;
  addStance(*this, i, c);
  c.push_back(KRV_TRY(tryAttackChance(i, 2)));
  c.push_back(KRV_TRY(tryAdvance(i, false)));
  return runChain(c);
}

bool KRVCThinkProc::thinkStrikeAircraft(int i) {
  Chain c;
  addThreat(*this, i, c);
  addStance(*this, i, c);
  if (stanceOf(m_country, i) == KRVCStrategyDestroy) c.push_back(KRV_TRY(tryBombBuilding(i, false, -1)));
  c.push_back(KRV_TRY(tryAttackChance(i, 2)));
  if (stanceOf(m_country, i) != KRVCStrategyDestroy) c.push_back(KRV_TRY(tryBombBuilding(i, false, -1)));
  c.push_back(KRV_TRY(tryAdvance(i, false)));
  return runChain(c);
}

bool KRVCThinkProc::thinkVtol(int i) {
  Chain c;
  addThreat(*this, i, c);
  addStance(*this, i, c);
  c.push_back(KRV_TRY(tryFetchInfantry(i)));
  c.push_back(KRV_TRY(tryAttackChance(i, 2)));
  c.push_back(KRV_TRY(tryAdvance(i, false)));
  return runChain(c);
}

bool KRVCThinkProc::thinkBomber(int i) {
  Chain c;
  addThreat(*this, i, c);
  addStance(*this, i, c);
  if (stanceOf(m_country, i) == KRVCStrategyDestroy) c.push_back(KRV_TRY(tryBombBuilding(i, false, 1)));
  c.push_back(KRV_TRY(tryAttackFromPlace(i)));
  c.push_back(KRV_TRY(tryAttackChance(i, 1)));
  c.push_back(KRV_TRY(tryBombBuilding(i, false, -1)));
  c.push_back(KRV_TRY(tryAdvance(i, false)));
  return runChain(c);
}

bool KRVCThinkProc::thinkElectronicWarfare(int i) {
  Chain c;
  addStance(*this, i, c);
  c.push_back(KRV_TRY(tryAdvance(i, false)));
  return runChain(c);
}

bool KRVCThinkProc::thinkRecon(int i) {
  const bool friendly = stanceOf(m_country, i) == KRVCStrategyDefend;
  Chain c;
  addStance(*this, i, c);
  c.push_back(KRV_TRY(tryWatchBuilding(i, false)));
  c.push_back(KRV_TRY(tryAdvance(i, friendly)));
  return runChain(c);
}

bool KRVCThinkProc::thinkAntiSubmarinePatrol(int i) {
  const int s = stanceOf(m_country, i);
  Chain c;
  if (s == KRVCStrategyScout) {
    c = {KRV_TRY(tryPatrolPort(i)), KRV_TRY(tryScoutBuilding(i)), KRV_TRY(tryEscortTransport(i)),
         KRV_TRY(tryWatchBuilding(i, false)), KRV_TRY(tryAdvance(i, false)), KRV_TRY(tryWatchBuilding(i, true))};
    return runChain(c);
  }
  addStance(*this, i, c);
  const bool friendly = s == KRVCStrategyDefend;
  c.push_back(KRV_TRY(tryAttackChance(i, 1)));
  c.push_back(KRV_TRY(tryEscortTransport(i)));
  c.push_back(KRV_TRY(tryPatrolPort(i)));
  c.push_back(KRV_TRY(tryWatchBuilding(i, false)));
  c.push_back(KRV_TRY(tryAdvance(i, friendly)));
  c.push_back(KRV_TRY(tryWatchBuilding(i, true)));
  return runChain(c);
}

bool KRVCThinkProc::thinkTransport(int i) {
  Chain c;
  if (stanceOf(m_country, i) == KRVCStrategyScout) c.push_back(KRV_TRY(tryScoutBuilding(i)));
  c.push_back(KRV_TRY(tryPickUpBoarder(i)));
  c.push_back(KRV_TRY(tryUnloadCargo(i)));
  return runChain(c);
}

bool KRVCThinkProc::thinkTanker(int i) {
  Chain c;
  if (stanceOf(m_country, i) == KRVCStrategyScout) c.push_back(KRV_TRY(tryScoutBuilding(i)));
  c.push_back(KRV_TRY(trySupplyTroops(i)));
  c.push_back(KRV_TRY(tryAdvance(i, true)));
  return runChain(c);
}

bool KRVCThinkProc::thinkMissileInterceptor(int i) {
  Chain c;
  addStance(*this, i, c);
  c.push_back(KRV_TRY(tryAttackFromPlace(i)));
  c.push_back(KRV_TRY(tryAttackChance(i, 1)));
  c.push_back(KRV_TRY(tryAdvance(i, true)));
  return runChain(c);
}

bool KRVCThinkProc::thinkAttackHelicopter(int i) {
  Chain c;
  addThreat(*this, i, c);
  addStance(*this, i, c);
  c.push_back(KRV_TRY(tryAttackFromPlace(i)));
  c.push_back(KRV_TRY(tryAttackChance(i, 2)));
  c.push_back(KRV_TRY(tryEscortInfantry(i)));
  c.push_back(KRV_TRY(tryAdvance(i, false)));
  return runChain(c);
}

bool KRVCThinkProc::thinkTransportHelicopter(int i) {
  const bool friendly = stanceOf(m_country, i) == KRVCStrategyDefend;
  Chain c;
  addStance(*this, i, c);
  c.push_back(KRV_TRY(tryFetchInfantry(i)));
  c.push_back(KRV_TRY(tryDeliverInfantry(i)));
  c.push_back(KRV_TRY(tryAdvance(i, friendly)));
  return runChain(c);
}

bool KRVCThinkProc::thinkAntiSubmarineHelicopter(int i) {
  const int s = stanceOf(m_country, i);
  Chain c;
  if (s == KRVCStrategyScout) {
    c = {KRV_TRY(tryPatrolPort(i)), KRV_TRY(tryScoutBuilding(i)), KRV_TRY(tryEscortTransport(i)),
         KRV_TRY(tryWatchBuilding(i, false)), KRV_TRY(tryAdvance(i, false))};
    return runChain(c);
  }
  const bool friendly = s == KRVCStrategyDefend;
  c.push_back(KRV_TRY(tryEscortTransport(i)));
  c.push_back(KRV_TRY(tryPatrolPort(i)));
  c.push_back(KRV_TRY(tryWatchBuilding(i, false)));
  c.push_back(KRV_TRY(tryAdvance(i, friendly)));
  return runChain(c);
}

// Tanks and self-propelled guns: guard the headquarters first; stance 1 attacks before guarding
// objectives.
namespace {
bool thinkGroundGuard(KRVCThinkProc& p, int i, bool threat, bool guardHq) {
  const int s = stanceOf(p.getCountry(), i);
  Chain c;
  if (threat) addThreat(p, i, c);
  if (guardHq) c.push_back([&p, i] { return p.tryGuardHq(i); });
  addStance(p, i, c);
  const Try fromPlace = [&p, i] { return p.tryAttackFromPlace(i); };
  const Try chance = [&p, i] { return p.tryAttackChance(i, 2); };
  if (s == KRVCStrategyAttack) {
    c.push_back(fromPlace);
    c.push_back(chance);
  }
  c.push_back([&p, i] { return p.tryGuardObjective(i); });
  if (s != KRVCStrategyAttack) {
    c.push_back(fromPlace);
    c.push_back(chance);
  }
  c.push_back([&p, i] { return p.tryEscortInfantry(i); });
  c.push_back([&p, i] { return p.tryBoardCarrier(i, true); });
  c.push_back([&p, i] { return p.tryAdvance(i, false); });
  c.push_back([&p, i] { return p.tryBoardCarrier(i, false); });
  return runChain(c);
}
}  // namespace

bool KRVCThinkProc::thinkTank(int i) {
  // The tank's chain has no escort step before boarding: escort comes after boarding near.
  const int s = stanceOf(m_country, i);
  Chain c;
  addThreat(*this, i, c);
  c.push_back(KRV_TRY(tryGuardHq(i)));
  addStance(*this, i, c);
  if (s == KRVCStrategyAttack) {
    c.push_back(KRV_TRY(tryAttackFromPlace(i)));
    c.push_back(KRV_TRY(tryAttackChance(i, 2)));
  }
  c.push_back(KRV_TRY(tryGuardObjective(i)));
  if (s != KRVCStrategyAttack) {
    c.push_back(KRV_TRY(tryAttackFromPlace(i)));
    c.push_back(KRV_TRY(tryAttackChance(i, 2)));
  }
  c.push_back(KRV_TRY(tryBoardCarrier(i, true)));
  c.push_back(KRV_TRY(tryEscortInfantry(i)));
  c.push_back(KRV_TRY(tryAdvance(i, false)));
  c.push_back(KRV_TRY(tryBoardCarrier(i, false)));
  return runChain(c);
}

bool KRVCThinkProc::thinkInfantryFightingVehicle(int i) {
  Chain c;
  addThreat(*this, i, c);
  if (stanceOf(m_country, i) == KRVCStrategyAttack) c.push_back(KRV_TRY(tryAttackChance(i, 1)));
  addStance(*this, i, c);
  c.push_back(KRV_TRY(tryFetchInfantry(i)));
  c.push_back(KRV_TRY(tryDeliverInfantry(i)));
  c.push_back(KRV_TRY(tryAttackChance(i, 2)));
  c.push_back(KRV_TRY(tryBoardCarrier(i, true)));
  c.push_back(KRV_TRY(tryAdvance(i, false)));
  c.push_back(KRV_TRY(tryBoardCarrier(i, false)));
  return runChain(c);
}

bool KRVCThinkProc::thinkPersonnelCarrier(int i) {
  const bool friendly = stanceOf(m_country, i) == KRVCStrategyDefend;
  Chain c;
  if (stanceOf(m_country, i) == KRVCStrategyAttack) c.push_back(KRV_TRY(tryAttackChance(i, 1)));
  addStance(*this, i, c);
  c.push_back(KRV_TRY(tryFetchInfantry(i)));
  c.push_back(KRV_TRY(tryDeliverInfantry(i)));
  c.push_back(KRV_TRY(tryAttackChance(i, 1)));
  c.push_back(KRV_TRY(tryBoardCarrier(i, true)));
  c.push_back(KRV_TRY(tryAdvance(i, friendly)));
  c.push_back(KRV_TRY(tryBoardCarrier(i, false)));
  return runChain(c);
}

bool KRVCThinkProc::thinkScoutCar(int i) {
  Chain c;
  if (stanceOf(m_country, i) == KRVCStrategyAttack) c.push_back(KRV_TRY(tryAttackChance(i, 1)));
  addStance(*this, i, c);
  c.push_back(KRV_TRY(tryEscortInfantry(i)));
  c.push_back(KRV_TRY(tryBoardCarrier(i, true)));
  c.push_back(KRV_TRY(tryAdvance(i, false)));
  c.push_back(KRV_TRY(tryBoardCarrier(i, false)));
  return runChain(c);
}

bool KRVCThinkProc::thinkTankDestroyer(int i) {
  Chain c;
  addThreat(*this, i, c);
  addStance(*this, i, c);
  c.push_back(KRV_TRY(tryAttackFromPlace(i)));
  c.push_back(KRV_TRY(tryAttackChance(i, 2)));
  c.push_back(KRV_TRY(tryEscortInfantry(i)));
  c.push_back(KRV_TRY(tryBoardCarrier(i, true)));
  c.push_back(KRV_TRY(tryAdvance(i, false)));
  c.push_back(KRV_TRY(tryBoardCarrier(i, false)));
  return runChain(c);
}

bool KRVCThinkProc::thinkSelfPropelledGun(int i) { return thinkGroundGuard(*this, i, true, true); }
bool KRVCThinkProc::thinkRocketArtillery(int i) { return thinkGroundGuard(*this, i, true, false); }
bool KRVCThinkProc::thinkAntiAircraftVehicle(int i) { return thinkGroundGuard(*this, i, false, true); }
bool KRVCThinkProc::thinkSelfPropelledSam(int i) { return thinkGroundGuard(*this, i, false, false); }

// Transformable weapons set up at a firing position; they have no stance steps.
namespace {
bool thinkDeployable(KRVCThinkProc& p, int i, bool nearHq, bool friendlyAdvance) {
  Chain c = {[&p, i, nearHq] { return p.tryDeploy(i, nearHq); }, [&p, i] { return p.tryAttackFromPlace(i); },
             [&p, i] { return p.tryBoardCarrier(i, true); }, [&p, i, friendlyAdvance] { return p.tryAdvance(i, friendlyAdvance); },
             [&p, i] { return p.tryBoardCarrier(i, false); }};
  return runChain(c);
}
}  // namespace

bool KRVCThinkProc::thinkSurfaceMissileVehicle(int i) { return thinkDeployable(*this, i, false, true); }
bool KRVCThinkProc::thinkTowedGun(int i) { return thinkDeployable(*this, i, false, false); }
bool KRVCThinkProc::thinkSamVehicle(int i) { return thinkDeployable(*this, i, true, true); }
bool KRVCThinkProc::thinkAntiShipMissileVehicle(int i) { return thinkDeployable(*this, i, false, true); }

bool KRVCThinkProc::thinkBallisticMissileVehicle(int i) {
  Chain c = {KRV_TRY(tryFireMissile(i)), KRV_TRY(tryDeploy(i, false)), KRV_TRY(tryBoardCarrier(i, true)),
             KRV_TRY(tryAdvance(i, true)), KRV_TRY(tryBoardCarrier(i, false))};
  return runChain(c);
}

// A warhead flies by itself; reporting success keeps its task.
bool KRVCThinkProc::thinkWarhead(int) { return true; }

bool KRVCThinkProc::thinkRadarVehicle(int i) {
  Chain c = {KRV_TRY(tryDeployRadar(i)), KRV_TRY(tryBoardCarrier(i, true)), KRV_TRY(tryAdvance(i, true)),
             KRV_TRY(tryBoardCarrier(i, false))};
  return runChain(c);
}

bool KRVCThinkProc::thinkSupplyVehicle(int i) {
  const bool friendly = stanceOf(m_country, i) == KRVCStrategyDefend;
  Chain c;
  if (stanceOf(m_country, i) == KRVCStrategyScout) c.push_back(KRV_TRY(tryScoutBuilding(i)));
  c.push_back(KRV_TRY(trySupplyTroops(i)));
  c.push_back(KRV_TRY(tryBoardCarrier(i, true)));
  c.push_back(KRV_TRY(tryAdvance(i, friendly)));
  c.push_back(KRV_TRY(tryBoardCarrier(i, false)));
  return runChain(c);
}

bool KRVCThinkProc::thinkInfantry(int i) {
  const int s = stanceOf(m_country, i);
  Chain c;
  addThreat(*this, i, c);
  c.push_back(KRV_TRY(tryBoardAirTransport(i)));
  if (s == KRVCStrategyAttack) {
    c.push_back(KRV_TRY(tryAttackFromPlace(i)));
    c.push_back(KRV_TRY(tryAttackChance(i, 1)));
  }
  if (s == KRVCStrategyDefend) c.push_back(KRV_TRY(tryDefendBase(i)));
  if (s == KRVCStrategyScout) c.push_back(KRV_TRY(tryScoutBuilding(i)));
  if (s == KRVCStrategyDestroy) c.push_back(KRV_TRY(tryDemolishBuilding(i)));
  if (s == KRVCStrategyRepair) c.push_back(KRV_TRY(tryRepairBuilding(i)));
  c.push_back(KRV_TRY(tryCapture(i, 1)));
  c.push_back(KRV_TRY(tryMergeIntoOccupier(i)));
  c.push_back(KRV_TRY(tryBoardWaitingCarrier(i)));
  c.push_back(KRV_TRY(tryStayAboard(i)));
  c.push_back(KRV_TRY(tryCapture(i, 0)));
  if (s != KRVCStrategyRepair) c.push_back(KRV_TRY(tryRepairBuilding(i)));
  if (s != KRVCStrategyDestroy) c.push_back(KRV_TRY(tryDemolishBuilding(i)));
  c.push_back(KRV_TRY(tryBoardCarrier(i, true)));
  c.push_back(KRV_TRY(tryAdvance(i, s == KRVCStrategyDefend)));
  c.push_back(KRV_TRY(tryMeetCarrier(i)));
  c.push_back(KRV_TRY(tryBoardCarrier(i, false)));
  return runChain(c);
}

bool KRVCThinkProc::thinkEngineers(int i) {
  const int s = stanceOf(m_country, i);
  Chain c;
  if (s == KRVCStrategyAttack) {
    c.push_back(KRV_TRY(tryAttackFromPlace(i)));
    c.push_back(KRV_TRY(tryAttackChance(i, 1)));
  }
  addStance(*this, i, c);
  if (s == KRVCStrategyDestroy) {
    c.push_back(KRV_TRY(tryDemolishBuilding(i)));
    c.push_back(KRV_TRY(tryRepairBuilding(i)));
  } else {
    c.push_back(KRV_TRY(tryRepairBuilding(i)));
    c.push_back(KRV_TRY(tryDemolishBuilding(i)));
  }
  c.push_back(KRV_TRY(tryBoardCarrier(i, true)));
  c.push_back(KRV_TRY(tryAdvance(i, s == KRVCStrategyDefend)));
  c.push_back(KRV_TRY(tryBoardCarrier(i, false)));
  return runChain(c);
}

bool KRVCThinkProc::thinkHeadquarters(int i) { return tryAttackFromPlace(i); }

bool KRVCThinkProc::thinkWarship(int i) {
  const int s = stanceOf(m_country, i);
  Chain c;
  addThreat(*this, i, c);
  if (s == KRVCStrategyScout) c.push_back(KRV_TRY(tryScoutBuilding(i)));
  c.push_back(KRV_TRY(tryEscortTransport(i)));
  if (s == KRVCStrategyDefend) c.push_back(KRV_TRY(tryDefendBase(i)));
  c.push_back(KRV_TRY(tryAttackFromPlace(i)));
  c.push_back(KRV_TRY(tryAttackChance(i, 2)));
  c.push_back(KRV_TRY(tryAdvance(i, false)));
  return runChain(c);
}

bool KRVCThinkProc::thinkLightWarship(int i) {
  Chain c;
  addStance(*this, i, c);
  c.push_back(KRV_TRY(tryAttackFromPlace(i)));
  c.push_back(KRV_TRY(tryAttackChance(i, 2)));
  c.push_back(KRV_TRY(tryAdvance(i, false)));
  return runChain(c);
}

bool KRVCThinkProc::thinkCarrier(int i) {
  Chain c;
  if (stanceOf(m_country, i) == KRVCStrategyAttack) {
    c.push_back(KRV_TRY(tryAttackFromPlace(i)));
    c.push_back(KRV_TRY(tryAttackChance(i, 1)));
  }
  addStance(*this, i, c);
  c.push_back(KRV_TRY(tryAdvance(i, false)));
  return runChain(c);
}

bool KRVCThinkProc::thinkHovercraft(int i) {
  Chain c;
  if (stanceOf(m_country, i) == KRVCStrategyScout) c.push_back(KRV_TRY(tryScoutBuilding(i)));
  c.push_back(KRV_TRY(tryDeliverInfantry(i)));
  c.push_back(KRV_TRY(tryPickUpBoarder(i)));
  c.push_back(KRV_TRY(tryUnloadCargo(i)));
  return runChain(c);
}

bool KRVCThinkProc::thinkSupplyShip(int i) {
  Chain c;
  if (stanceOf(m_country, i) == KRVCStrategyScout) c.push_back(KRV_TRY(tryScoutBuilding(i)));
  c.push_back(KRV_TRY(trySupplyTroops(i)));
  return runChain(c);
}

bool KRVCThinkProc::thinkStrategicSubmarine(int i) {
  Chain c;
  addStance(*this, i, c);
  c.push_back(KRV_TRY(tryFireMissile(i)));
  c.push_back(KRV_TRY(tryAttackFromPlace(i)));
  c.push_back(KRV_TRY(tryAttackChance(i, 2)));
  c.push_back(KRV_TRY(tryAdvance(i, false)));
  return runChain(c);
}
