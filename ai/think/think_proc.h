// The tactical half of the computer player: one think pass of one side, made once per game minute
// on the AI thread. A pass chooses the side's target, checks the threat to its headquarters and then
// decides a tenth of its troops, each by a chain of tries that ends at the first one that gives an
// order or finds the troop's standing task still valid. It acts only through computer orders and the
// AI-only words of the troop and side records.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ai/think/decision_search.h"
#include "world/model/action_codes.h"
#include "world/model/hex_geometry.h"
#include "world/model/point.h"
#include "world/model/troop.h"
#include "world/search/troop_range_scan.h"

class KRVCBuildingCostScan;
class KRVCClaimHolders;
class KRVCKeptBuildingDistances;
class KRVCKeptDecisionReads;
class KRVCGame;
class KRVCOptimizeProc;
class KRVCSearchPrefetch;
class KRVCWorldTables;
struct KRVCTroop;
struct KRVCBuilding;
struct KRVCHexScanResult;

// Stances a troop can be given (the troop record's strategy byte).
enum KRVCTroopStrategy : std::uint8_t {
  KRVCStrategyFree = 0, KRVCStrategyAttack = 1, KRVCStrategyDefend = 2, KRVCStrategyScout = 3,
  KRVCStrategyDestroy = 4, KRVCStrategyCapture = 5, KRVCStrategyRepair = 6,
};

// Unit classes the tries single out.
enum KRVCAiUnitClass : int {
  KRVCClassTanker = 11, KRVCClassTank = 19, KRVCClassScoutCar = 22, KRVCClassAntiShipMissile = 32, KRVCClassRadar = 35,
  KRVCClassInfantry = 37, KRVCClassCarrier = 48,
};

// Per-class thresholds of the fixed tries.
int getFuelThreshold(int unitClass);
// The order code of advance moves by unit class (4 intercept or 2 move).
int getAdvanceMoveCode(int unitClass);
// A ring walk's radius cut to the farthest hex of a map of that size from the centre (col, row): the
// rings past it hold no hex, so the walk visits the same hexes in the same order, while a troop's
// fuel taken as radius would walk thousands of empty rings.
int cutRadiusToMap(const KRVCMapSize& size, int col, int row, int radius);

class KRVCThinkProc {
 public:
  static constexpr int kAbortResult = 3;
  static constexpr int kNoTarget = 8;

  KRVCThinkProc(int country, const std::atomic<bool>* abortFlag);
  ~KRVCThinkProc();
  KRVCThinkProc(const KRVCThinkProc&) = delete;
  KRVCThinkProc& operator=(const KRVCThinkProc&) = delete;

  // One pass; 0, or 3 when the abort flag ended it early.
  int think();
  bool thinkTroop(int i);

  void chooseTargetCountry();
  void checkHqThreat();
  void pairCarriedTroops();
  // The first troop index of this minute's window.
  static int windowStart(int clock, int country);
  // The troops the country's pass of this minute decides, in their order: those of the window that
  // live and that no local player steers. Nothing a pass does changes the list.
  static std::vector<int> passTroops(const KRVCGame& world, int country);
  // Whether a troop of a side this machine's player commands is the player's to steer: taken under
  // manual control, or on the player's own order. The pass leaves such a troop alone.
  static bool isSteeredByPlayer(const KRVCTroop& t);
  // Decision searches run ahead for this pass (may be null: each is run where it is needed).
  void setSearchPrefetch(KRVCSearchPrefetch* prefetch) { m_prefetch = prefetch; }

  bool isTaskValid(int i, int kind);
  void setTask(int i, int kind, int targetA, int targetB, int extra);

  // Unit-class strategies.
  bool runStrategy(int i);
  bool thinkInterceptor(int i);
  bool thinkFighter(int i);
  bool thinkStrikeAircraft(int i);
  bool thinkVtol(int i);
  bool thinkBomber(int i);
  bool thinkElectronicWarfare(int i);
  bool thinkRecon(int i);
  bool thinkAntiSubmarinePatrol(int i);
  bool thinkTransport(int i);
  bool thinkTanker(int i);
  bool thinkMissileInterceptor(int i);
  bool thinkAttackHelicopter(int i);
  bool thinkTransportHelicopter(int i);
  bool thinkAntiSubmarineHelicopter(int i);
  bool thinkTank(int i);
  bool thinkInfantryFightingVehicle(int i);
  bool thinkPersonnelCarrier(int i);
  bool thinkScoutCar(int i);
  bool thinkTankDestroyer(int i);
  bool thinkSelfPropelledGun(int i);
  bool thinkTowedGun(int i);
  bool thinkRocketArtillery(int i);
  bool thinkSurfaceMissileVehicle(int i);
  bool thinkAntiAircraftVehicle(int i);
  bool thinkSelfPropelledSam(int i);
  bool thinkSamVehicle(int i);
  bool thinkAntiShipMissileVehicle(int i);
  bool thinkBallisticMissileVehicle(int i);
  bool thinkWarhead(int i);
  bool thinkRadarVehicle(int i);
  bool thinkSupplyVehicle(int i);
  bool thinkInfantry(int i);
  bool thinkEngineers(int i);
  bool thinkHeadquarters(int i);
  bool thinkWarship(int i);
  bool thinkLightWarship(int i);
  bool thinkCarrier(int i);
  bool thinkHovercraft(int i);
  bool thinkSupplyShip(int i);
  bool thinkStrategicSubmarine(int i);

  // Combat tries.
  bool tryAttackChance(int i, int factor);
  bool tryAttackFromPlace(int i);
  bool tryDefendHq(int i);
  bool tryFireMissile(int i);
  bool tryBombBuilding(int i, bool includeNeutral, int factor);
  bool tryAnswerEvent(int i);
  bool attackBlocker(int i);

  // Capture, building and deployment tries.
  // Whether troop i may take the target at its claim (a distance or cost): false when another troop
  // holds it at a claim not much larger; troops holding it at a much larger one give it up.
  bool claimTarget(int claim, int i, int target, const KRVCClaimHolders& holders);
  bool tryCapture(int i, int mode);
  bool tryMerge(int i);
  bool tryMergeIntoOccupier(int i);
  bool tryRepairBuilding(int i);
  bool tryDemolishBuilding(int i);
  bool tryGarrisonBuilding(int i, bool friendly);
  bool tryGuardObjective(int i);
  bool tryGuardHq(int i);
  bool tryDefendBase(int i);
  bool tryDeploy(int i, bool nearHq);
  bool tryDeployRadar(int i);

  // Supply, transport and escort tries.
  bool tryResupply(int i, int fuelThreshold, int ammoThreshold);
  bool tryReplenish(int i, int unitLimit);
  bool trySupplyTroops(int i);
  bool tryMakeWay(int i);
  bool moveToOpenHex(int i);
  bool tryBoardCarrier(int i, bool near);
  bool tryBoardAirTransport(int i);
  bool tryPickUpBoarder(int i);
  bool tryUnloadCargo(int i);
  bool tryFetchInfantry(int i);
  bool tryBoardWaitingCarrier(int i);
  bool tryMeetCarrier(int i);
  bool tryStayAboard(int i);
  bool tryDeliverInfantry(int i);
  bool tryEscortInfantry(int i);
  bool tryEscortTransport(int i);

  // Advance and scouting tries.
  int chooseMoveCode(int i);
  bool isAdvancingOnTarget(int i);
  void markAdvancing(int i);
  bool tryAdvance(int i, bool friendly);
  bool advanceOverLand(int i, bool friendly);
  bool advanceBySea(int i, KRVCPoint* chosen = nullptr);
  bool tryWatchBuilding(int i, bool all);
  bool tryScoutBuilding(int i);
  bool tryPatrolPort(int i);

  int getCountry() const { return m_country; }
  bool isEnemyNearHq() const { return m_enemyNearHq != 0; }
  bool isEnemyInfantryAtHq() const { return m_enemyInfantryAtHq != 0; }
  int getAiLevel() const { return m_aiLevel; }
  // The decision's movement search once it has run; null between troops.
  KRVCOptimizeProc* getSearch() const { return m_search.get(); }
  // Runs a decision's search for troop i without the rest of the decision (tries tested alone).
  void prepareSearch(int i);

 private:
  // The tests' view of a decision's search, asked as the tries ask it.
  friend struct KRVCThinkProcDecisionProbe;

  // World access.
  KRVCTroop& troop(int i);
  const KRVCTroop* findTroop(int i) const;
  int weaponOf(int i);
  int unitClassOf(int i);
  int domainOf(int i);
  bool isAlive(int i) const;
  bool hasOrder(int i);
  bool hasMovementGoal(int i);
  bool isAtOrderTarget(int i);
  void issue(int i, int col, int row, int code, int argument1 = 0, int argument2 = 0);
  bool canCommand(int i);
  int targetCountry() const;
  KRVCPoint hqPosition() const;
  const KRVCBuilding* building(int number) const;
  bool isBuildingFriendly(int number) const;
  bool isBuildingNeutralOrForeign(int number) const;
  bool isEnemyCountry(int other) const;
  int enemyOwnerMask() const;
  std::unique_ptr<KRVCOptimizeProc> makeSearch(int i, bool troopAware);
  // The decision's movement search, run on first use: many decisions end on a standing task before
  // any try needs it. Nothing a try writes (orders, tasks, memos) is read by the search, so running
  // it late gives the same maps. Null outside a decision and without prepareSearch.
  KRVCOptimizeProc* decisionSearch() { return decisionSearchWithin(kWholeMapRings); }
  // The same search for a try that reads its costs only within `rings` of the troop: there they are
  // those of the whole flood, which runs only once a try reads further.
  KRVCOptimizeProc* decisionSearchWithin(int rings);
  // The same search for a try that reads its costs only at the given hexes, as far as `rings` from
  // the troop: there they are those of the whole flood, which stops once they are final.
  KRVCOptimizeProc* decisionSearchAt(const std::vector<KRVCPoint>& hexes, int rings);
  // Gives a building scan troop i's decision costs at the buildings it accepts within `rings`: the
  // kept building distances' when they are sure of each, else the decision search's, stopped there.
  // kept holds the kept ones and must outlive the scan's run.
  void giveBuildingCosts(int i, KRVCBuildingCostScan& scan, int rings, KRVCKeptDecisionReads& kept);
  // The same for a scan reading at the hexes within `radius` of building b whether the decision
  // reaches them (b reached at costToBuilding, as a building scan read it).
  void giveReachAround(int i, int b, int costToBuilding, int radius, KRVCTroopRangeScan& scan, KRVCKeptDecisionReads& kept);
  // Whether a try reads its decision at buildings from the kept building distances: while its search
  // is not yet the whole flood.
  bool mayReadKeptDistances() const;
  // Whether the troop's whole flood reaches each of the hexes near centre, which it reaches at
  // costToCentre, read from the kept distances into kept; false when they cannot say for one.
  bool readKeptReachNear(int i, KRVCPoint centre, int costToCentre, const std::vector<KRVCPoint>& hexes,
                         KRVCKeptDecisionReads& kept);
  // The same for the hexes `ring` hexes from centre; false also when the troop's cost to it is not
  // sure, or its map is not kept and newMaps maps have been flooded for the read already.
  bool readKeptReachRing(int i, KRVCPoint centre, int ring, int& newMaps, KRVCKeptDecisionReads& kept);
  // The kept building distances, checked against the world once a pass.
  KRVCKeptBuildingDistances& keptDistances();
  // Takes the due decision search from the workers, or runs it now with run (given a spare search
  // to reuse, or null); it then counts as exact nowhere yet.
  void startDueSearch(const std::function<std::unique_ptr<KRVCOptimizeProc>(std::unique_ptr<KRVCOptimizeProc>)>& run);
  // The hexes within `radius` of (col, row).
  std::vector<KRVCPoint> hexesWithin(int col, int row, int radius) const;
  // The farthest troop i's weapons reach against any kind of target: what a probe for a firing hex
  // around a target reads beyond it.
  int farthestFiringRange(int i);
  bool hasDecisionSearch() const { return m_search != nullptr || m_searchTroop >= 0; }
  // Troop i's own movement search, to read: the decision search when it is i's (the same search,
  // not run twice), else one run now and kept in made (a troop's try tested alone).
  const KRVCOptimizeProc& ownSearch(int i, std::unique_ptr<KRVCOptimizeProc>& made);
  // Radii cut to the map (cutRadiusToMap). scanRadius, for scans around troop i, cuts only while the
  // decision search is given to the scan: a scan without one also takes the radius as its own
  // search's step limit.
  int ringsOnMap(int col, int row, int radius) const;
  int scanRadius(int i, int radius);
  void shuffle(std::vector<int>& items);
  bool isAircraft(int i);

  // Whether a hex holds a building of the side under a victory-condition label: the objective base
  // scan accepts nothing else, so without one its walk over the map is skipped. Buildings and
  // labels do not change during a pass, so the answer is kept for the pass.
  bool hasObjectiveBase();
  // The side's troops, in list order, whose weapon has a cargo slot, or that are in use and fly
  // high: a pass changes no troop's weapon nor takes one into use, so each list is made once a pass.
  enum class SideTroops { CargoSlots, HighAir, Count };
  const std::vector<int>& sideTroopsWith(SideTroops kind);
  // Drops what is kept for a pass only.
  void forgetPassTables();
  // Whether (col, row) or a hex next to it holds a building.
  bool hasBuildingNextTo(int col, int row) const;

  // Task queries over the side's own live troops, in list order.
  bool hasTaskOn(int kind, int target, int except = -1) const;
  bool hasTaskOnWhere(int kind, int target, int except, int field, int value) const;
  int countTaskOn(int kind, int target, int except = -1, int attackGroup = -1) const;
  // Index + 1 of the first (or last) troop with the task, 0 none.
  int firstWithTask(int kind, int target, int except = -1) const;
  int lastWithTask(int kind, int target, int except = -1) const;

  // Shared pieces of the tries.
  void issueMerge(int i, int partner);
  bool pickGuardHex(int col, int row, bool tank, const KRVCOptimizeProc& search, KRVCPoint& out);
  bool pickDefenceHex(int col, int row, const KRVCOptimizeProc& search, int moveType, KRVCPoint& out);
  bool pickScoutHex(int number, const KRVCOptimizeProc& search, int layer, int moveRange, KRVCPoint& out);
  bool pickStepTowards(KRVCOptimizeProc& search, int i, const KRVCPoint& goal, KRVCPoint& out);
  // keptRead, when given: the reach around the infantry's goal is read from the kept distances alone
  // (newMaps counts the maps flooded for it), and where they cannot say, the try does nothing and
  // sets unsure.
  struct KeptEscortRead {
    int newMaps = 0;
    bool unsure = false;
  };
  bool escortInfantry(int i, int infantry, KeptEscortRead* keptRead = nullptr);
  bool escortTransport(int i, int transport);
  bool isTransportIdle(int transport);
  bool isMobileForm(int i);
  // Whether troop i's order aims at a hex of the map that no troop holds on its layer.
  bool isOrderTargetFree(int i);
  bool acceptSupplier(int i, int supplier, int col, int row);
  void orderSupplier(int i, int supplier);
  bool orderBuildingSupply(int i, int col, int row);
  bool issueAdvanceAt(int i, const KRVCPoint& hex);
  // Orders troop i to set up on a random reached hex of the rings minimumRing..radius around centre,
  // noted in its deployMemo for the building, with the task; false when no hex is reached.
  bool deployAround(int i, const KRVCPoint& centre, int minimumRing, int radius, int building, int taskKind);
  // Notes in troop i's deployMemo a random hex its move type can enter within 4 of the building
  // (1-based), without road or building and at most max(fromHq, 4) from the headquarters; false when
  // there is none.
  bool noteFiringHexNear(int i, int number, int fromHq);
  // The building a demolition scan result names by the hex packed in its extra word (column low,
  // row high), with that hex; 0 when none stands there or the side already goes to take it.
  int demolitionTarget(const KRVCHexScanResult& result, KRVCPoint& hex) const;

  KRVCGame& m_world;
  const KRVCWorldTables& m_tables;
  int m_country;
  int m_aiLevel = 0;
  bool m_localHuman = false;  // a side this machine's player commands: its steered troops are the player's
  std::uint8_t m_enemyNearHq = 0;
  std::uint8_t m_enemyInfantryAtHq = 0;
  const std::atomic<bool>* m_abortFlag;
  std::unique_ptr<KRVCOptimizeProc> m_search;
  int m_searchTroop = -1;  // the troop whose decision search is due but has not run yet
  int m_searchExactRings = 0;  // m_search is known to be exact within these rings
  std::vector<KRVCPoint> m_searchAtHexes;  // the hexes asked of m_search by decisionSearchAt
  int m_searchReadRings = -1;  // how far this decision has read its search; -1 not at all
  bool m_keptChecked = false;  // the kept building distances were checked against the world
  std::vector<int> m_targetKinds;  // the weapons' target kinds, gathered on first use in a pass
  int m_objectiveBase = -1;  // hasObjectiveBase: -1 not yet known this pass
  bool m_inPass = false;
  mutable KRVCMapSize m_farthestSize{};
  mutable std::vector<int> m_farthest;  // ringsOnMap: per hex the farthest distance on the map, -1 not yet known
  std::vector<int> m_sideTroops[static_cast<int>(SideTroops::Count)];
  bool m_sideTroopsKnown[static_cast<int>(SideTroops::Count)] = {};
  KRVCSearchPrefetch* m_prefetch = nullptr;
};
