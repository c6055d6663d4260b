// One troop: the 206-byte record that map files and saved games store, and the small rule queries
// and updates on it. The methods read the weapon table, the rules and the map through the world.
#pragma once

#include <cstdint>
#include <string>

#include "world/model/record_io.h"
#include "world/model/troop_command.h"

// The computer player's words of the troop record (saved with it, so plans survive a load).
// Its standing task: what the troop is doing and on which target.
struct KRVCAiTask {
  std::uint16_t kind = 0;  // 0 none
  std::uint16_t targetA = 0;
  std::uint16_t targetB = 0;
  std::uint16_t extra = 0;
  template <class Io>
  constexpr void transfer(Io& io) {
    io.field(kind);
    io.field(targetA);
    io.field(targetB);
    io.field(extra);
  }
};

// The kinds of a troop's standing task (the computer player's).
enum KRVCAiTaskKind : std::uint16_t {
  KRVCAiTaskNone = 0, KRVCAiTaskAdvance = 1, KRVCAiTaskAttackChance = 2, KRVCAiTaskAttackFromPlace = 3,
  KRVCAiTaskCapture = 4, KRVCAiTaskDeploy = 5, KRVCAiTaskPackUp = 6, KRVCAiTaskResupply = 7,
  KRVCAiTaskReplenish = 8, KRVCAiTaskSupplyTroops = 9, KRVCAiTaskDestroyBuilding = 10, KRVCAiTaskGarrison = 11,
  KRVCAiTaskFetchInfantry = 12, KRVCAiTaskBoardWaitingCarrier = 13, KRVCAiTaskMeetCarrier = 14,
  KRVCAiTaskBoardCarrier = 15, KRVCAiTaskPickUpBoarder = 16, KRVCAiTaskUnloadCargo = 17,
  KRVCAiTaskDeployRadar = 19, KRVCAiTaskRepairBuilding = 20, KRVCAiTaskEscortTransport = 21,
  KRVCAiTaskGuardObjective = 22, KRVCAiTaskWatchBuilding = 23, KRVCAiTaskMakeWay = 24, KRVCAiTaskPatrolPort = 25,
  KRVCAiTaskDefendBase = 26, KRVCAiTaskScoutBuilding = 27, KRVCAiTaskEscortInfantry = 28, KRVCAiTaskGuardHq = 29,
  KRVCAiTaskDefendHq = 30, KRVCAiTaskMerge = 31,
};

// Drops the task when it names the troop record (list, index), whose troop is gone and whose record
// a new troop takes: the holder (a troop of holderList) then chooses a task afresh instead of
// following the newcomer. True when it dropped it.
bool forgetNamedTroop(KRVCAiTask& task, int holderList, int list, int index);

// Where a transformable troop means to set up.
struct KRVCDeployMemo {
  std::uint16_t kind = 0;  // 12 deploying
  std::uint16_t building = 0;  // 1-based, 0 none
  std::uint16_t col = 0;
  std::uint16_t row = 0;
  template <class Io>
  constexpr void transfer(Io& io) {
    io.field(kind);
    io.field(building);
    io.field(col);
    io.field(row);
  }
};

// A message for the troop's next decision, from the engine or the computer player.
struct KRVCAiEvent {
  std::uint16_t kind = 0;
  std::uint16_t hex = 0;  // row * 256 + column
  template <class Io>
  constexpr void transfer(Io& io) {
    io.field(kind);
    io.field(hex);
  }
};

struct KRVCTroop {
  // The computer player's task of moving the troop out of another's way; the troop is then not free
  // for a new order.
  static constexpr std::uint16_t kAiTaskMakeWay = KRVCAiTaskMakeWay;
  enum Flag : std::uint16_t {
    Carried = 0x0002,
    Carrying = 0x0004,
    Stored = 0x0008,
    ManualControl = 0x1000,
    MissileInFlight = 0x8000,
  };
  static constexpr int kSlotCount = 5;
  static constexpr int kCargoSlots = 6;
  static constexpr int kMaxExperience = 2550;
  static constexpr int kMaxFatigue = 50;

  std::uint8_t m_inUse = 0;
  char m_name[35] = {};
  std::uint16_t m_weapon = 0;
  std::uint8_t m_strength = 0;
  std::uint8_t m_col = 0;
  std::uint8_t m_row = 0;
  std::uint8_t m_pack = 0;
  std::uint8_t m_ammo[kSlotCount] = {};
  std::uint8_t m_reserved47 = 0;
  std::uint16_t m_fuel = 0;
  std::uint16_t m_flags = 0;
  std::uint16_t m_experience = 0;
  std::uint16_t m_fatigue = 0;
  std::uint16_t m_cargo[kCargoSlots] = {};  // index + 1 of a carried troop of the same list
  std::uint16_t m_carrier = 0;              // index + 1 of the carrying troop
  KRVCDeployMemo deployMemo;  // group 0 of clearActionState
  KRVCAiEvent aiEvent;        // group 4
  KRVCAiTask aiTask;          // group 7
  std::uint8_t m_jammedBy = 0;
  std::uint8_t m_reserved91 = 0;
  KRVCTroopCommand m_command;
  std::uint16_t m_countdown = 0;
  std::uint8_t m_actionState = 0;
  std::uint8_t m_nextCol = 0;  // + 1
  std::uint8_t m_nextRow = 0;  // + 1
  std::uint8_t m_reserved185 = 0;
  std::uint16_t m_reload[kSlotCount] = {};
  std::uint8_t m_reserved196 = 0;
  std::uint8_t m_fuelCountdown = 0;
  std::uint16_t m_fatigueRecovery = 0;
  std::uint8_t m_strategy = 0;
  std::uint8_t m_activityLock = 0;
  std::uint8_t m_actionPhase = 0;
  std::uint8_t m_jammingCountdown = 0;
  std::uint16_t m_workValue = 0;

  template <class Io>
  constexpr void transfer(Io& io) {
    io.field(m_inUse);
    io.field(m_name);
    io.field(m_weapon);
    io.field(m_strength);
    io.field(m_col);
    io.field(m_row);
    io.field(m_pack);
    io.field(m_ammo);
    io.field(m_reserved47);
    io.field(m_fuel);
    io.field(m_flags);
    io.field(m_experience);
    io.field(m_fatigue);
    io.field(m_cargo);
    io.field(m_carrier);
    io.field(deployMemo);
    io.field(aiEvent);
    io.field(aiTask);
    io.field(m_jammedBy);
    io.field(m_reserved91);
    io.field(m_command);
    io.field(m_countdown);
    io.field(m_actionState);
    io.field(m_nextCol);
    io.field(m_nextRow);
    io.field(m_reserved185);
    io.field(m_reload);
    io.field(m_reserved196);
    io.field(m_fuelCountdown);
    io.field(m_fatigueRecovery);
    io.field(m_strategy);
    io.field(m_activityLock);
    io.field(m_actionPhase);
    io.field(m_jammingCountdown);
    io.field(m_workValue);
  }

  bool hasFlag(std::uint16_t flag) const { return (m_flags & flag) != 0; }

  // State and control.
  // Inline: the movement searches ask it of every troop near them.
  std::uint8_t getAliveState() const {
    // A troop in production or being placed is not on the map yet.
    if (m_inUse != 0 && (m_actionState == KRVCStateOrdered || m_actionState == KRVCStateProducing)) return 0;
    return m_inUse;
  }
  int getUnits() const;
  // Units in the low half, remainder in the high half; tenths of the unit for one-unit weapons.
  std::uint64_t getUnitsAndRemainder() const;
  int getFineUnits() const { return static_cast<int>(getUnitsAndRemainder() & 0xFFFFFFFFu); }
  int getFullStrength() const;
  void setManualControl() { m_flags |= ManualControl; }
  void clearManualControl() { m_flags &= static_cast<std::uint16_t>(~ManualControl); }
  bool isFitForAction() const;
  void clearCommand();
  int clearActionState(int kind);
  bool isCommandLocked() const;
  std::string getServiceStateText() const;
  void getActionIconCell(int& x, int& y) const;
  std::uint8_t getCommandTargetTroop(int& list, int& index) const;

  // Way-points.
  bool getNextWaypoint(int& col, int& row);
  bool hasNoFurtherWaypoints() const;
  void removeWaypoint(int col, int row);

  // Ammunition, fuel and supply.
  int getAmmo(int slot) const { return m_ammo[slot]; }
  int getMaxAmmo(int slot) const;
  int getAmmoPrice(int slot) const;
  int useAmmo(int slot);
  int getReloadCounter(int slot) const { return m_reload[slot]; }
  void tickReloadCounters();
  int getFuelCapacity() const;
  bool needsFuel() const;
  bool needsAmmo() const;
  bool needsCombatAmmo() const;
  bool needsReplenishment() const;
  int getFuelPercent() const;
  int getAmmoPercent() const;
  bool hasSupplyAmmo() const;
  void setPack(int pack);
  int getMoveRange() const;
  int resetFuelCountdown();
  int getSupplyCost() const;
  int getReplenishCost(int country) const;
  bool canSupply(int list, int index, int col, int row) const;

  // Weapons and sensing.
  bool canFireBallisticMissile() const;
  bool canAttackKind(int kind) const;
  int getMaxRangeAgainst(int kind) const;
  int findBallisticMissileSlot() const;
  int findEngineeringSlot() const;
  int findEcmSlot() const;
  int getSearchRange(int layer) const;

  // Experience.
  void gainBattleExperience();
  void gainExperience10();
  void gainExperience50();
  int getRank() const;
  // The rank a troop holds at the given experience.
  static int rankAt(int experience);
  int getRankProgress() const;
  void getRankProgressValues(int& gained, int& needed) const;

  // Carrying: cargo lives in the carrier's own list.
  bool canCarry(int carryBit, int list) const;
  bool addCarried(int list, int index);
  void removeCarried(int list, int index);
  // Clears Carrying once no live troop is aboard.
  void dropCarryingIfEmpty(int list);
  // Whether a cargo slot links to the troop of this record index (live or lost aboard).
  bool holdsCargoLink(int index) const {
    for (const std::uint16_t slot : m_cargo)
      if (slot == index + 1) return true;
    return false;
  }
  void moveCarriedWith(int list);
  bool canTakeAboard(int list, int index, bool requireFreeSlot) const;
  bool canTakeAboardNested(int list, int index, bool needSupply, bool requireFreeSlot) const;

  // Strength.
  void setStrength(int list, int strength, int attacker);

  // Action durations in game minutes.
  int getActionDuration() const;
  int getDestroyDuration() const;
  int getRepairDuration() const;
  int getTransformDuration() const;
  int getCaptureDuration() const;
  int getSupplyDuration() const;
  int getReplenishDuration() const;
  int getArmsChangeDuration() const;
  int getMergeDuration() const;
  int getSplitDuration() const;
  int getLoadDuration() const;
  int getDisbandDuration() const;
  int getPillboxDuration() const;
  int getBridgeDuration() const;
  int getJammingDuration() const;
  int getMoveStepDuration(int col, int row) const;

  bool isActivityLockHeld(int list, int index) const;

 private:
  int findSlotOfType(int armamentType) const;
  bool placeSuitsLoading(int list) const;
  bool canTakeAboardHere(int list, int index, bool requireFreeSlot) const;
  bool canTakeAboardNestedGuarded(int list, int index, bool needSupply, bool requireFreeSlot, int depth) const;
  void moveCarriedGuarded(int list, int depth);
  void setStrengthGuarded(int list, int strength, int attacker, int depth);
};
static_assert(recordFileSize<KRVCTroop>() == 206);

int getTroopRankOf(int list, int index);
