// The strategy of each unit class: an ordered chain of tries that the troop's stance reorders or
// extends. Every chain is a row of one table of steps, each a try and the stance (or threat) it
// applies under; one runner walks them, and the first try that succeeds ends the chain.
#include <cstdint>
#include <span>

#include "ai/think/think_proc.h"
#include "world/model/game.h"

namespace {

// Each value stands for one call in runTry, with its extra arguments fixed there, so several
// values can share a method: AttackChance1 and AttackChance2 both end in tryAttackChance, with 1
// and 2. A new value needs its own case in runTry, as without one the step counts as a failed try
// and the chain passes over it.
enum class Try : std::uint8_t {
  DefendHq, StanceStep, DefendBase, ScoutBuilding, AttackChance1, AttackChance2, AttackFromPlace,
  BombBuildingInReach, BombBuildingInMoveRange, FetchInfantry, DeliverInfantry, EscortInfantry, EscortTransport,
  PatrolPort, WatchBuilding, WatchAnyBuilding, PickUpBoarder, UnloadCargo, SupplyTroops, GuardHq, GuardObjective,
  BoardNearCarrier, BoardAnyCarrier, Deploy, DeployNearHq, FireMissile, DeployRadar, BoardAirTransport,
  DemolishBuilding, RepairBuilding, CaptureNextTo, CaptureInRange, MergeIntoOccupier, BoardWaitingCarrier,
  StayAboard, MeetCarrier, Advance, AdvanceFriendly, AdvanceByStance,
};

// When a step applies: always, under enemy infantry at the headquarters, or by the troop's stance.
enum class When : std::uint8_t { Always, Threat, Attack, NotAttack, Defend, Scout, Destroy, NotDestroy, Repair, NotRepair };

// The default lets a row write {GuardHq} for a step that applies under every stance, and
// {AttackChance2, W::Attack} for one that is limited.
struct Step {
  Try what;
  When when = When::Always;
};

// Put first in the rows that use it, so an enemy at the headquarters is answered before the
// troop's stance is looked at. When tryDefendHq fails, the chain simply goes on with the next
// step.
constexpr Step kThreat{Try::DefendHq, When::Threat};

// Attack and NotAttack, Destroy and NotDestroy, Repair and NotRepair are exact opposites. A row
// can therefore list the same try at two places under such a pair, and one walk makes it at just
// one of them: the pair moves the try without repeating it.
bool applies(const KRVCThinkProc& p, When when, int stance) {
  switch (when) {
    case When::Always: return true;
    // Asked when the walk gets to the step, not once for the pass. It is the one condition that
    // looks at neither the stance nor the troop.
    case When::Threat: return p.isEnemyInfantryAtHq();
    case When::Attack: return stance == KRVCStrategyAttack;
    case When::NotAttack: return stance != KRVCStrategyAttack;
    case When::Defend: return stance == KRVCStrategyDefend;
    case When::Scout: return stance == KRVCStrategyScout;
    case When::Destroy: return stance == KRVCStrategyDestroy;
    case When::NotDestroy: return stance != KRVCStrategyDestroy;
    case When::Repair: return stance == KRVCStrategyRepair;
    case When::NotRepair: return stance != KRVCStrategyRepair;
  }
  // Reached only by a value that has no case above; its step is then left out of the chain.
  return false;
}

// Passes on the try's own result, and true ends the troop's chain. The stance matters to only two
// of the tries, StanceStep and AdvanceByStance; the others are chosen by the row alone.
bool runTry(KRVCThinkProc& p, int i, Try what, int stance) {
  switch (what) {
    case Try::DefendHq: return p.tryDefendHq(i);
    // The stance step: stance 2 defends a base, stance 3 scouts.
    case Try::StanceStep:
      // Under any other stance neither method is called and the step fails, so the chain moves on.
      // A defending troop whose tryDefendBase fails does not scout instead, since the second half
      // asks for a different stance.
      return (stance == KRVCStrategyDefend && p.tryDefendBase(i)) || (stance == KRVCStrategyScout && p.tryScoutBuilding(i));
    case Try::DefendBase: return p.tryDefendBase(i);
    case Try::ScoutBuilding: return p.tryScoutBuilding(i);
    case Try::AttackChance1: return p.tryAttackChance(i, 1);
    case Try::AttackChance2: return p.tryAttackChance(i, 2);
    case Try::AttackFromPlace: return p.tryAttackFromPlace(i);
    case Try::BombBuildingInReach: return p.tryBombBuilding(i, false, -1);
    case Try::BombBuildingInMoveRange: return p.tryBombBuilding(i, false, 1);
    case Try::FetchInfantry: return p.tryFetchInfantry(i);
    case Try::DeliverInfantry: return p.tryDeliverInfantry(i);
    case Try::EscortInfantry: return p.tryEscortInfantry(i);
    case Try::EscortTransport: return p.tryEscortTransport(i);
    case Try::PatrolPort: return p.tryPatrolPort(i);
    case Try::WatchBuilding: return p.tryWatchBuilding(i, false);
    case Try::WatchAnyBuilding: return p.tryWatchBuilding(i, true);
    case Try::PickUpBoarder: return p.tryPickUpBoarder(i);
    case Try::UnloadCargo: return p.tryUnloadCargo(i);
    case Try::SupplyTroops: return p.trySupplyTroops(i);
    case Try::GuardHq: return p.tryGuardHq(i);
    case Try::GuardObjective: return p.tryGuardObjective(i);
    case Try::BoardNearCarrier: return p.tryBoardCarrier(i, true);
    case Try::BoardAnyCarrier: return p.tryBoardCarrier(i, false);
    case Try::Deploy: return p.tryDeploy(i, false);
    case Try::DeployNearHq: return p.tryDeploy(i, true);
    case Try::FireMissile: return p.tryFireMissile(i);
    case Try::DeployRadar: return p.tryDeployRadar(i);
    case Try::BoardAirTransport: return p.tryBoardAirTransport(i);
    case Try::DemolishBuilding: return p.tryDemolishBuilding(i);
    case Try::RepairBuilding: return p.tryRepairBuilding(i);
    case Try::CaptureNextTo: return p.tryCapture(i, 1);
    case Try::CaptureInRange: return p.tryCapture(i, 0);
    case Try::MergeIntoOccupier: return p.tryMergeIntoOccupier(i);
    case Try::BoardWaitingCarrier: return p.tryBoardWaitingCarrier(i);
    case Try::StayAboard: return p.tryStayAboard(i);
    case Try::MeetCarrier: return p.tryMeetCarrier(i);
    case Try::Advance: return p.tryAdvance(i, false);
    case Try::AdvanceFriendly: return p.tryAdvance(i, true);
    // Settles the flag from the stance: a defending troop makes the same call as AdvanceFriendly,
    // any other the same call as Advance.
    case Try::AdvanceByStance: return p.tryAdvance(i, stance == KRVCStrategyDefend);
  }
  return false;
}

// Walks the row in order and stops at the first success, so the order of a row is its priority.
// False means that each step either did not apply or failed, which lets a caller go on to another
// row with ||.
bool runSteps(KRVCThinkProc& p, int i, std::span<const Step> steps) {
  // Read once before the walk, so all steps of a row are judged by the same stance even if a try
  // were to change the troop's.
  const int stance = getGame()->getTroop(p.getCountry(), i).m_strategy;
  for (const Step& step : steps)
    if (applies(p, step.when, stance) && runTry(p, i, step.what, stance)) return true;
  return false;
}

// For the think methods that choose between whole rows by stance, before runSteps reads the same
// field for the steps.
int stanceOf(int country, int i) { return getGame()->getTroop(country, i).m_strategy; }

}  // namespace

// Turns the troop's unit class into the think method for it and returns that method's result: true
// when a try succeeded, false when the chain ran out or the class is outside the table.
bool KRVCThinkProc::runStrategy(int i) {
  using Strategy = bool (KRVCThinkProc::*)(int);
  // Built afresh for every decision, as the table has no state of its own.
  Strategy table[57];
  // The table starts without values, so the calls below must between them name every class from 0
  // to 56, as they do, each once. A class dropped from the lists would leave its entry
  // indeterminate, and the call at the end would go through it.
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
  // Must come before the table is indexed. The bound 56 is the last of the 57 entries, so the
  // array size, this check and the lists above have to change together.
  if (k < 0 || k > 56) return false;
  return (this->*table[k])(i);
}

// The chains of the unit classes, one row each.
namespace {
using enum Try;
using W = When;

constexpr Step kInterceptor[] = {{StanceStep}, {AttackChance1}, {Advance}};
constexpr Step kFighter[] = {{StanceStep}, {AttackChance2}, {Advance}};
// The paired steps place bombing around the attack. Under the destroy stance the order is bomb,
// AttackChance2, advance; under any other it is AttackChance2, bomb, advance.
constexpr Step kStrikeAircraft[] = {kThreat, {StanceStep}, {BombBuildingInReach, W::Destroy}, {AttackChance2},
                                    {BombBuildingInReach, W::NotDestroy}, {Advance}};
constexpr Step kVtol[] = {kThreat, {StanceStep}, {FetchInfantry}, {AttackChance2}, {Advance}};
// The later bombing step has no condition, so a troop with the destroy stance gets two bombing
// tries: first with 1 as the last argument, then, if both attacks fail as well, with -1.
constexpr Step kBomber[] = {kThreat, {StanceStep}, {BombBuildingInMoveRange, W::Destroy}, {AttackFromPlace}, {AttackChance1},
                            {BombBuildingInReach}, {Advance}};
constexpr Step kElectronicWarfare[] = {{StanceStep}, {Advance}};
constexpr Step kRecon[] = {{StanceStep}, {WatchBuilding}, {AdvanceByStance}};
// StanceStep only ever defends here, as scouting troops are given the next row. WatchAnyBuilding
// stands after the advance as a last resort, for when the narrower watch and the advance have both
// failed.
constexpr Step kAntiSubmarinePatrol[] = {{StanceStep}, {AttackChance1}, {EscortTransport}, {PatrolPort}, {WatchBuilding},
                                         {AdvanceByStance}, {WatchAnyBuilding}};
// Used under the scout stance alone, so ScoutBuilding needs no condition. The port patrol goes
// ahead of it, and the row has no attack step.
constexpr Step kAntiSubmarinePatrolScouting[] = {{PatrolPort}, {ScoutBuilding}, {EscortTransport}, {WatchBuilding}, {Advance},
                                                 {WatchAnyBuilding}};
// There is no advance at the end: with nobody to pick up and nothing to unload the chain fails,
// and runStrategy returns false for the troop.
constexpr Step kTransport[] = {{ScoutBuilding, W::Scout}, {PickUpBoarder}, {UnloadCargo}};
// Only the scout stance changes this row. The advance is the friendly one under every stance,
// unlike AdvanceByStance.
constexpr Step kTanker[] = {{ScoutBuilding, W::Scout}, {SupplyTroops}, {AdvanceFriendly}};
constexpr Step kMissileInterceptor[] = {{StanceStep}, {AttackFromPlace}, {AttackChance1}, {AdvanceFriendly}};
constexpr Step kAttackHelicopter[] = {kThreat, {StanceStep}, {AttackFromPlace}, {AttackChance2}, {EscortInfantry}, {Advance}};
constexpr Step kTransportHelicopter[] = {{StanceStep}, {FetchInfantry}, {DeliverInfantry}, {AdvanceByStance}};
// Without a StanceStep, the defend stance shows only in the last step, where it turns the advance
// into the friendly one.
constexpr Step kAntiSubmarineHelicopter[] = {{EscortTransport}, {PatrolPort}, {WatchBuilding}, {AdvanceByStance}};
constexpr Step kAntiSubmarineHelicopterScouting[] = {{PatrolPort}, {ScoutBuilding}, {EscortTransport}, {WatchBuilding}, {Advance}};
// Tanks guard the headquarters first and board a near carrier before escorting infantry; stance 1
// attacks before guarding objectives.
constexpr Step kTank[] = {kThreat, {GuardHq}, {StanceStep}, {AttackFromPlace, W::Attack}, {AttackChance2, W::Attack},
                          {GuardObjective}, {AttackFromPlace, W::NotAttack}, {AttackChance2, W::NotAttack},
                          {BoardNearCarrier}, {EscortInfantry}, {Advance}, {BoardAnyCarrier}};
// The rest of the guns' chain after their optional threat and headquarters steps.
constexpr Step kGroundGuard[] = {{StanceStep}, {AttackFromPlace, W::Attack}, {AttackChance2, W::Attack}, {GuardObjective},
                                 {AttackFromPlace, W::NotAttack}, {AttackChance2, W::NotAttack}, {EscortInfantry},
                                 {BoardNearCarrier}, {Advance}, {BoardAnyCarrier}};
// Rows of a single step, so that the gun classes can put either, both or neither in front of
// kGroundGuard without a copy of that long row for each combination.
constexpr Step kThreatStep[] = {kThreat};
constexpr Step kGuardHqStep[] = {{GuardHq}};
// An attacking troop tries AttackChance1 before it looks for infantry to carry, and still has
// AttackChance2 after that; troops of other stances have only the later one.
constexpr Step kInfantryFightingVehicle[] = {kThreat, {AttackChance1, W::Attack}, {StanceStep}, {FetchInfantry}, {DeliverInfantry},
                                             {AttackChance2}, {BoardNearCarrier}, {Advance}, {BoardAnyCarrier}};
// The same attack stands here twice. Under the attack stance it comes first and, if it fails, is
// tried again once fetching and delivering have failed too; under other stances only the second
// place counts.
constexpr Step kPersonnelCarrier[] = {{AttackChance1, W::Attack}, {StanceStep}, {FetchInfantry}, {DeliverInfantry}, {AttackChance1},
                                      {BoardNearCarrier}, {AdvanceByStance}, {BoardAnyCarrier}};
// The attack stance is the only one under which this row has an attack step.
constexpr Step kScoutCar[] = {{AttackChance1, W::Attack}, {StanceStep}, {EscortInfantry}, {BoardNearCarrier}, {Advance},
                              {BoardAnyCarrier}};
constexpr Step kTankDestroyer[] = {kThreat, {StanceStep}, {AttackFromPlace}, {AttackChance2}, {EscortInfantry}, {BoardNearCarrier},
                                   {Advance}, {BoardAnyCarrier}};
// Transformable weapons set up at a firing position; they have no stance steps.
constexpr Step kDeployableAdvancingFriendly[] = {{Deploy}, {AttackFromPlace}, {BoardNearCarrier}, {AdvanceFriendly}, {BoardAnyCarrier}};
// Differs from the row above only in its advance, which is not the friendly one.
constexpr Step kTowedGun[] = {{Deploy}, {AttackFromPlace}, {BoardNearCarrier}, {Advance}, {BoardAnyCarrier}};
constexpr Step kSamVehicle[] = {{DeployNearHq}, {AttackFromPlace}, {BoardNearCarrier}, {AdvanceFriendly}, {BoardAnyCarrier}};
// Firing comes before deploying, so a troop that can fire does not go on to look for another
// position. AttackFromPlace is left out.
constexpr Step kBallisticMissileVehicle[] = {{FireMissile}, {Deploy}, {BoardNearCarrier}, {AdvanceFriendly}, {BoardAnyCarrier}};
constexpr Step kRadarVehicle[] = {{DeployRadar}, {BoardNearCarrier}, {AdvanceFriendly}, {BoardAnyCarrier}};
constexpr Step kSupplyVehicle[] = {{ScoutBuilding, W::Scout}, {SupplyTroops}, {BoardNearCarrier}, {AdvanceByStance}, {BoardAnyCarrier}};
// Stances 4 and 6 move demolition and repair ahead of capturing, and not again later.
constexpr Step kInfantry[] = {kThreat, {BoardAirTransport}, {AttackFromPlace, W::Attack}, {AttackChance1, W::Attack},
                              {StanceStep}, {DemolishBuilding, W::Destroy}, {RepairBuilding, W::Repair}, {CaptureNextTo},
                              {MergeIntoOccupier}, {BoardWaitingCarrier}, {StayAboard}, {CaptureInRange},
                              {RepairBuilding, W::NotRepair}, {DemolishBuilding, W::NotDestroy}, {BoardNearCarrier},
                              {AdvanceByStance}, {MeetCarrier}, {BoardAnyCarrier}};
// Repair has no condition, so demolition moves around it: under the destroy stance it is demolish,
// then repair, and otherwise repair, then demolish. The repair stance itself changes nothing in
// this row.
constexpr Step kEngineers[] = {{AttackFromPlace, W::Attack}, {AttackChance1, W::Attack}, {StanceStep},
                               {DemolishBuilding, W::Destroy}, {RepairBuilding}, {DemolishBuilding, W::NotDestroy},
                               {BoardNearCarrier}, {AdvanceByStance}, {BoardAnyCarrier}};
// Scouting and defending are written as separate steps in place of StanceStep because escorting
// lies between them: a scouting ship scouts before it escorts, a defending one escorts before it
// defends.
constexpr Step kWarship[] = {kThreat, {ScoutBuilding, W::Scout}, {EscortTransport}, {DefendBase, W::Defend}, {AttackFromPlace},
                             {AttackChance2}, {Advance}};
constexpr Step kLightWarship[] = {{StanceStep}, {AttackFromPlace}, {AttackChance2}, {Advance}};
// Both attack steps need the attack stance; under any other the row holds only the stance step and
// the advance.
constexpr Step kCarrier[] = {{AttackFromPlace, W::Attack}, {AttackChance1, W::Attack}, {StanceStep}, {Advance}};
// Infantry already being carried goes first, ahead of picking up more. As with kTransport, no
// advance follows when all steps fail.
constexpr Step kHovercraft[] = {{ScoutBuilding, W::Scout}, {DeliverInfantry}, {PickUpBoarder}, {UnloadCargo}};
constexpr Step kSupplyShip[] = {{ScoutBuilding, W::Scout}, {SupplyTroops}};
constexpr Step kStrategicSubmarine[] = {{StanceStep}, {FireMissile}, {AttackFromPlace}, {AttackChance2}, {Advance}};
}  // namespace

bool KRVCThinkProc::thinkInterceptor(int i) { return runSteps(*this, i, kInterceptor); }
bool KRVCThinkProc::thinkFighter(int i) { return runSteps(*this, i, kFighter); }
bool KRVCThinkProc::thinkStrikeAircraft(int i) { return runSteps(*this, i, kStrikeAircraft); }
bool KRVCThinkProc::thinkVtol(int i) { return runSteps(*this, i, kVtol); }
bool KRVCThinkProc::thinkBomber(int i) { return runSteps(*this, i, kBomber); }
bool KRVCThinkProc::thinkElectronicWarfare(int i) { return runSteps(*this, i, kElectronicWarfare); }
bool KRVCThinkProc::thinkRecon(int i) { return runSteps(*this, i, kRecon); }
bool KRVCThinkProc::thinkAntiSubmarinePatrol(int i) {
  const bool scouting = stanceOf(m_country, i) == KRVCStrategyScout;
  // The rows hold 6 and 7 steps and so are arrays of different types. Naming the span on one
  // branch makes the other convert to it; without that both would decay to plain pointers and the
  // length would be lost.
  return runSteps(*this, i, scouting ? std::span<const Step>(kAntiSubmarinePatrolScouting) : kAntiSubmarinePatrol);
}
bool KRVCThinkProc::thinkTransport(int i) { return runSteps(*this, i, kTransport); }
bool KRVCThinkProc::thinkTanker(int i) { return runSteps(*this, i, kTanker); }
bool KRVCThinkProc::thinkMissileInterceptor(int i) { return runSteps(*this, i, kMissileInterceptor); }
bool KRVCThinkProc::thinkAttackHelicopter(int i) { return runSteps(*this, i, kAttackHelicopter); }
bool KRVCThinkProc::thinkTransportHelicopter(int i) { return runSteps(*this, i, kTransportHelicopter); }
// Chooses its row before the walk in the same way as thinkAntiSubmarinePatrol, here between 5
// steps for scouting and 4 otherwise.
bool KRVCThinkProc::thinkAntiSubmarineHelicopter(int i) {
  const bool scouting = stanceOf(m_country, i) == KRVCStrategyScout;
  return runSteps(*this, i, scouting ? std::span<const Step>(kAntiSubmarineHelicopterScouting) : kAntiSubmarineHelicopter);
}
bool KRVCThinkProc::thinkTank(int i) { return runSteps(*this, i, kTank); }
bool KRVCThinkProc::thinkInfantryFightingVehicle(int i) { return runSteps(*this, i, kInfantryFightingVehicle); }
bool KRVCThinkProc::thinkPersonnelCarrier(int i) { return runSteps(*this, i, kPersonnelCarrier); }
bool KRVCThinkProc::thinkScoutCar(int i) { return runSteps(*this, i, kScoutCar); }
bool KRVCThinkProc::thinkTankDestroyer(int i) { return runSteps(*this, i, kTankDestroyer); }
// The || joins three rows into one chain: each is walked only when the one before it had no
// success, so the threat and the headquarters come before everything in kGroundGuard.
bool KRVCThinkProc::thinkSelfPropelledGun(int i) {
  return runSteps(*this, i, kThreatStep) || runSteps(*this, i, kGuardHqStep) || runSteps(*this, i, kGroundGuard);
}
// This class and the two after it share kGroundGuard and differ in what precedes it: the threat
// step here, the headquarters step in the next, nothing in the third. A change to that row reaches
// all four classes that use it.
bool KRVCThinkProc::thinkRocketArtillery(int i) { return runSteps(*this, i, kThreatStep) || runSteps(*this, i, kGroundGuard); }
bool KRVCThinkProc::thinkAntiAircraftVehicle(int i) { return runSteps(*this, i, kGuardHqStep) || runSteps(*this, i, kGroundGuard); }
bool KRVCThinkProc::thinkSelfPropelledSam(int i) { return runSteps(*this, i, kGroundGuard); }
bool KRVCThinkProc::thinkSurfaceMissileVehicle(int i) { return runSteps(*this, i, kDeployableAdvancingFriendly); }
bool KRVCThinkProc::thinkTowedGun(int i) { return runSteps(*this, i, kTowedGun); }
bool KRVCThinkProc::thinkSamVehicle(int i) { return runSteps(*this, i, kSamVehicle); }
// Shares its row with thinkSurfaceMissileVehicle, so editing the row changes both classes.
bool KRVCThinkProc::thinkAntiShipMissileVehicle(int i) { return runSteps(*this, i, kDeployableAdvancingFriendly); }
bool KRVCThinkProc::thinkBallisticMissileVehicle(int i) { return runSteps(*this, i, kBallisticMissileVehicle); }
// A warhead flies by itself; reporting success keeps its task.
bool KRVCThinkProc::thinkWarhead(int) { return true; }
bool KRVCThinkProc::thinkRadarVehicle(int i) { return runSteps(*this, i, kRadarVehicle); }
bool KRVCThinkProc::thinkSupplyVehicle(int i) { return runSteps(*this, i, kSupplyVehicle); }
bool KRVCThinkProc::thinkInfantry(int i) { return runSteps(*this, i, kInfantry); }
bool KRVCThinkProc::thinkEngineers(int i) { return runSteps(*this, i, kEngineers); }
// A single try with no row: the stance plays no part, and when there is no attack from where it
// stands, the decision fails with no advance to follow.
bool KRVCThinkProc::thinkHeadquarters(int i) { return tryAttackFromPlace(i); }
bool KRVCThinkProc::thinkWarship(int i) { return runSteps(*this, i, kWarship); }
bool KRVCThinkProc::thinkLightWarship(int i) { return runSteps(*this, i, kLightWarship); }
bool KRVCThinkProc::thinkCarrier(int i) { return runSteps(*this, i, kCarrier); }
bool KRVCThinkProc::thinkHovercraft(int i) { return runSteps(*this, i, kHovercraft); }
bool KRVCThinkProc::thinkSupplyShip(int i) { return runSteps(*this, i, kSupplyShip); }
bool KRVCThinkProc::thinkStrategicSubmarine(int i) { return runSteps(*this, i, kStrategicSubmarine); }
