// The order codes a troop's command carries and the action states its record goes through:
// one definition for the world, the executor and the windows.
#pragma once

#include <cstdint>

// The code stored in `KRVCTroopCommand::code` and in the order queue's entries.
enum KRVCActionCode : std::uint16_t {
  KRVCActionNone = 0,
  KRVCActionWait = 1,
  KRVCActionMove = 2,
  KRVCActionMoveSecond = 3,
  KRVCActionIntercept = 4,
  KRVCActionAttack = 5,
  KRVCActionFire = 6,
  KRVCActionDestroy = 7,
  KRVCActionRepair = 8,
  KRVCActionTransform = 9,
  KRVCActionOccupy = 10,
  KRVCActionSupply = 11,
  KRVCActionReplenish = 12,
  KRVCActionChangeArms = 13,
  KRVCActionMerge = 14,
  KRVCActionSplit = 15,
  KRVCActionBoard = 16,
  KRVCActionStore = 17,
  KRVCActionDisband = 18,
  KRVCActionPillbox = 19,
  KRVCActionBridge = 20,
  KRVCActionJam = 21,
  KRVCActionMenuMove = 22,
  KRVCActionApplied = 23,  // in the queue's player list: an entry already applied
  KRVCActionProduce = 24,
  KRVCActionProduceStored = 25,
  KRVCActionSurrender = 26,
  KRVCActionRename = 27,
  KRVCActionSupplyAtBuilding = 28,
  KRVCActionSeekSupply = 29,
  KRVCActionApproach = 30,
  KRVCActionEscort = 31,
  // A player's own setting of a troop (its control by hand or by the computer, its stance): applied
  // to the record when the minute's orders are, never the troop's order, so it has no order name.
  KRVCActionTroopControl = 32,
};

// The action state byte of a troop record. 10, 16, 17, 20 and 32 are never assigned.
enum KRVCActionState : std::uint8_t {
  KRVCStateIdle = 0,
  KRVCStateMoving = 1,
  KRVCStateInterceptStandby = 2,
  KRVCStateWaiting = 3,
  KRVCStateRepairing = 4,
  KRVCStateTransforming = 5,
  KRVCStateOccupying = 6,
  KRVCStateApproachingSupplier = 7,
  KRVCStateBuildingSupply = 8,
  KRVCStateReplenishing = 9,
  KRVCStateChangingArms = 11,
  KRVCStateApproachingPartner = 12,
  KRVCStateSplitting = 13,
  KRVCStateBuildingPillbox = 14,
  KRVCStateBuildingBridge = 15,
  KRVCStateApproachingCarrier = 18,
  KRVCStateDestroying = 19,
  KRVCStateAttacking = 21,
  KRVCStateFiring = 22,
  KRVCStateMissileInFlight = 23,
  KRVCStateOrdered = 24,    // ordered for production
  KRVCStateProducing = 25,  // in production
  KRVCStateSeekingSupply = 26,
  KRVCStateEscorting = 27,
  KRVCStateCarrierSupply = 28,
  KRVCStateMerging = 29,
  KRVCStateGoingAboard = 30,
  KRVCStateTroopSupply = 31,
  KRVCStateDisbanding = 33,
  KRVCStateApproachingArmsCarrier = 34,
  KRVCStateGoingAboardForArms = 35,
};
