// The player's order entry on the map: the troop whose order is being entered, its movement-range
// search, the clicked route with its path, the marks that show the reachable area, the route and
// the possible targets, the preview of a new route leg, and the troop list of the map's popups.
// Everything here runs on the user-interface thread; the clock reads only the world's route-entry
// flag.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "world/model/point.h"

class KRVCGame;
class KRVCOptimizeProc;

// One clicked hex of the route.
struct KRVCRouteStep {
  std::int32_t col = 0;
  std::int32_t row = 0;
  std::int16_t steps = 0;       // hexes from the troop along the route, accumulated
  std::int16_t minutes = 0;     // travel minutes, accumulated
  std::uint16_t firstPoint = 0; // path points that existed before this step
};

// What the entry asks of the windows: the map window and the information panel.
class KRVCOrderEntryView {
 public:
  virtual ~KRVCOrderEntryView() = default;
  virtual void refreshMap() {}                                // WM_MAP_REFRESH
  virtual void redrawHexes(const std::vector<KRVCPoint>&) {}  // redraw now and present
  virtual void showPanelTroop(int list, int index) {}
  // The entry ended: panel, troop list, hex, terrain defence and side information refresh.
  virtual void entryEnded() {}
  // The route preview's move sound: not started again while it still sounds.
  virtual void playSound(int id) {}
  virtual std::uint32_t now() { return 0; }
  virtual void sleep(std::uint32_t milliseconds) {}
};

class KRVCOrderEntry {
 public:
  // Hex marks of the order entry.
  enum Mark : std::uint16_t {
    MarkReach = 0x0001, MarkReachFast = 0x0002, MarkPath = 0x0004, MarkTarget = 0x0008, MarkStart = 0x0010,
    MarkRouteEnd = 0x0020, MarkPendingTarget = 0x0200, MarkLateFast = 0x0400, MarkLateNormal = 0x2000,
    MarkQueuedFastEnd = 0x0800, MarkQueuedFast = 0x1000, MarkQueuedEnd = 0x4000, MarkQueued = 0x8000,
  };
  enum Mode { ModeNone = 0, ModeSplit = 1, ModeFire = 2, ModeDestroy = 3, ModeBridge = 4, ModeAttack = 5, ModeMerge = 7,
              ModeRepair = 8, ModeSupply = 9, ModeRoute = 10, ModeCommandWindow = 11 };

  KRVCOrderEntry(KRVCGame& world, KRVCOrderEntryView& view);
  ~KRVCOrderEntry();
  KRVCOrderEntry(const KRVCOrderEntry&) = delete;
  KRVCOrderEntry& operator=(const KRVCOrderEntry&) = delete;

  void beginTroopCommand(int list, int index);
  // False (and the entry's marks and search gone) when the troop or its side is gone.
  bool refreshTroopCommand();
  void showMoveRange(int steps, int minutes, bool keepMarks);
  void showQueuedRoute(int list, int index);
  int getRouteCostTo(int col, int row) const;
  void addRouteStep(int col, int row, bool markPath);
  // Removes the last step and gives the new end of the route.
  KRVCPoint removeRouteStep();
  void markCommandTargets(int col, int row);
  void endTroopCommand();
  // The route end marker runs along the path to the clicked hex while the clock stands still.
  void previewRouteTo(int col, int row);
  void cancelCommandMarks();

  bool isInMoveRange(int col, int row) const;
  bool isTargetMarked(int col, int row) const;
  bool isActive() const { return m_pSearch != nullptr; }

  int getList() const { return m_nList; }
  int getIndex() const { return m_nIndex; }
  int getCommandMode() const { return m_nMode; }
  void setCommandMode(int mode) { m_nMode = mode; }
  const std::vector<KRVCRouteStep>& getRouteSteps() const { return m_steps; }
  const std::vector<KRVCPoint>& getPathPoints() const { return m_path; }
  void clearRoute() {
    m_steps.clear();
    m_path.clear();
  }
  // The route's end: the last step's hex, or the troop's hex.
  KRVCPoint getRouteEnd() const;
  // The clicked hexes of the route, its end last, as the submission point takes them.
  std::vector<KRVCPoint> getRoutePoints() const;
  const KRVCOptimizeProc* getSearch() const { return m_pSearch.get(); }

  // The popup menus' troop list: list code in the low 16 bits, index in the high 16 bits.
  void clearMenuTroops() { m_menuTroops.clear(); }
  int addMenuTroop(int list, int index);
  bool getMenuTroop(int position, int& list, int& index) const;
  int getMenuTroopCount() const { return static_cast<int>(m_menuTroops.size()); }

 private:
  void markTargetsOfMode(int col, int row);
  void markReach(int lastMinutes);
  KRVCPoint troopHex() const;

  KRVCGame& m_world;
  KRVCOrderEntryView& m_view;
  int m_nList = -1;
  int m_nIndex = -1;
  std::unique_ptr<KRVCOptimizeProc> m_pSearch;
  std::vector<KRVCPoint> m_path;
  std::vector<KRVCRouteStep> m_steps;
  int m_nFuelBudget = 0;
  int m_nMode = ModeNone;
  std::vector<std::uint32_t> m_menuTroops;
};

// True when every troop in use of the lists 0..7 is carried or stored.
bool isMapFreeOfTroops(const KRVCGame& world);
// True when no troop in use of the lists 0..7 is stored.
bool hasNoStoredTroop(const KRVCGame& world);
