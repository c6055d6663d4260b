// The per-minute troop pass: housekeeping, production countdowns and one step of every troop, with
// the action states that the step drives and the hex-by-hex movement of troops.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/clock/engine_ports.h"
#include "engine/combat/combat_record.h"
#include "world/model/point.h"

class KRVCGame;
class KRVCOptimizeProc;
struct KRVCTroop;

// What the pass shows on the screen; the default is a game without windows.
class KRVCExecutorDisplay {
 public:
  virtual ~KRVCExecutorDisplay() = default;
  virtual void refreshPanelTroop() {}
  // True when the information panel shows this troop.
  virtual bool isPanelTroop(int list, int index) const { return false; }
  // The event notice of a kind for a troop; returns when it has been closed.
  virtual void showEventNotice(int kind, int list, int index) {}
  // A missile's impact: the map redraws the hex and the call returns when it has; a display that
  // finds the game stopped meanwhile throws KRVCThinkProcActionExp.
  virtual void showMissileImpact(int col, int row) {}
};

// The game clock's troop executor on the world. Every per-minute pass runs from a clean state:
// the only value kept between calls is none (the pass state lives in the troop records); the route
// search's memory is kept for reuse, and every run starts it afresh.
class KRVCWorldTroopExecutor : public KRVCTroopExecutor {
 public:
  explicit KRVCWorldTroopExecutor(KRVCExecutorDisplay* display = nullptr);
  ~KRVCWorldTroopExecutor() override;
  // It points at its own default displays: a copy would point at the original's.
  KRVCWorldTroopExecutor(const KRVCWorldTroopExecutor&) = delete;
  KRVCWorldTroopExecutor& operator=(const KRVCWorldTroopExecutor&) = delete;
  void runMinute(KRVCGame& world) override;

  // The pieces of the pass, reachable for tests on a world that is not running.
  void bind(KRVCGame& world) {
    m_world = &world;
    m_interceptRangesKnown = false;
  }
  void advanceJamming();
  void advanceProduction();
  void stepTroop(int list, int index);
  void applyJamming(int list, int index);
  void endJamming(int list, int index);

  // Movement.
  bool moveStep(int list, int index);
  bool planStepTo(int list, int index, int col, int row);
  bool stepToward(int list, int index, int targetList, int targetIndex);
  bool stepAway(int list, int index, int targetList, int targetIndex);
  int getStepDuration(int list, int index, int col, int row);

  bool isEngaged() const { return m_engaged != 0; }

  // Engagement: attacks, intercept standby, escort, and the fire met by a troop entering a hex.
  // Fights are shown through the battle display (none: a game without windows).
  void setBattleDisplay(KRVCBattleDisplay* display) override {
    m_battleDisplay = display ? display : &m_noBattleDisplay;
  }
  KRVCBattleDisplay* getBattleDisplay() const { return m_battleDisplay; }
  void attackStep(int list, int index, bool rangeSwitch);
  void interceptStandbyStep(int list, int index, bool searchSwitch);
  bool engageTarget(int list, int index, int targetList, int targetIndex, int col, int row, bool searchSwitch);
  void escortStep(int list, int index, bool searchSwitch);
  void interceptMovingTroop(int list, int index, int col, int row);
  void ambushMovingTroop(int list, int index, int col, int row);
  bool isStillMoving(int list, int index) const;
  bool startBattle(KRVCCombatRecord& record);
  bool chooseAreaTarget(int list, int index, int& targetList, int& targetIndex, int slot);
  int scoreAreaTarget(int col, int row, int domain, int side);

 private:
  bool isSideInPlay(int side) const;
  bool isPresent(int list, int index) const;
  int domainOf(const KRVCTroop& troop) const;
  void runOrder(int list, int index);
  void burnHoverFuel(int list, int index, int startCol, int startRow);
  void crashForFuel(int list, int index);

  // Action states.
  void completeAction(int list, int index, int& startCol);
  void continueAction(int list, int index);
  void startAction(int list, int index);
  void storeTroop(int list, int index);
  // The map shows the troop on its hex once more when the local player can see it there.
  void flashTroopIfSeen(int list, int index);
  bool isOutermostCarrierStored(int list, int carrier) const;
  void serviceStoredTroops(int list, int index, int depth);
  int startBuildingSupply(int list, int index);
  int startReplenish(int list, int index);
  void buildingSupplyStep(int list, int index);
  void replenishStep(int list, int index);
  void finishSplit(int list, int index);
  void mergeStep(int list, int index);
  void finishMerge(int list, int index);
  void boardStep(int list, int index);
  bool headForMeetingHex(int list, int index);
  void finishBoarding(int list, int index);
  void supplyStep(int list, int index);
  bool getBoardingCarrier(int list, int index, int& carrier) const;

  // Orders that change the map or the troop's arms, and ballistic missiles.
  bool startWorksAction(int list, int index);
  bool completeWorksAction(int list, int index);
  bool isDemolitionUnit(const KRVCTroop& troop) const;
  void beginDestroy(int list, int index);
  void destroyStep(int list, int index);
  void startArmsChange(int list, int index);
  int getArmsChangeDuration(int list, int index);
  void finishArmsChange(int list, int index);
  void seekSupplyTarget(int list, int index);
  void approachTroop(int list, int index);
  void fireMissile(int list, int index);
  void missileFlightStep(int list, int index);
  void missileImpact(int list, int index);
  void removeMissile(int list, int index);
  void disband(int list, int index);
  // Which troops stand in the way of a route search.
  enum class RouteMarks { AllTroops, AdjacentTroops, NoTroops, FriendlyLockedOnly };
  bool routeTo(int list, int index, int col, int row, RouteMarks marks, std::vector<KRVCPoint>& route, int& cost);
  void askBlockersToMakeWay(int list, int index, int col, int row);
  bool takeRoute(int list, int index, const std::vector<KRVCPoint>& route, int cost);
  void fightTarget(int list, int index, int targetList, int targetIndex, int slot);
  bool findStandbyTarget(int list, int index, int& targetList, int& targetIndex);
  int longestInterceptRange(int layer);

  // A troop made in the list being stepped (a split) may take a freed record that the loop has yet
  // to reach: it waits for the next pass as a troop appended to the list does.
  void noteTroopMade(int list, int index);

  KRVCGame* m_world = nullptr;
  int m_steppedList = -1;
  std::vector<std::uint8_t> m_madeInStep;  // by index of the list being stepped
  KRVCExecutorDisplay m_noDisplay;
  KRVCExecutorDisplay* m_display;
  KRVCBattleDisplay m_noBattleDisplay;
  KRVCBattleDisplay* m_battleDisplay = &m_noBattleDisplay;
  std::uint8_t m_engaged = 0;
  // The step planner's search, kept so that its maps are not made anew for every step.
  std::unique_ptr<KRVCOptimizeProc> m_routeSearch;
  // The longest interception range of any weapon on each layer, worked out once a minute.
  std::array<int, 5> m_longestInterceptRange{};
  bool m_interceptRangesKnown = false;
};
