// The world object: the whole state of a game (map, countries, troops, buildings, labels, rules,
// clock, statistics, random pool) and the queries on who stands where. One instance exists for the
// run, reached through getGame().
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "world/model/building.h"
#include "world/model/country.h"
#include "world/model/hex_geometry.h"
#include "world/model/hex_mask.h"
#include "world/model/map_records.h"
#include "world/model/point.h"
#include "world/model/random_pool.h"
#include "world/model/troop.h"
#include "world/model/world_tables.h"
#include "world/search/hq_cache.h"

// The pictures the world loads from the bmp folder; the graphics layer provides the real loader, a
// headless world runs without one.
class KRVCPictureLoader {
 public:
  static constexpr int kPictureCount = 12;
  static const char* const kPictureFiles[kPictureCount];
  virtual ~KRVCPictureLoader() = default;
  // Loads picture i from its file in the bmp folder; a file that cannot be read throws a qkCFileError.
  virtual void load(int i, const char* fileName) = 0;
  virtual void release(int i) = 0;
};

// Who sees which troop: the side maps answer it.
class KRVCVisibility {
 public:
  virtual ~KRVCVisibility() = default;
  virtual bool isVisibleToMask(int mask, const KRVCTroopRef& troop) const = 0;
};

// Which hexes known hostile interceptors cover, per side and layer: the interception map answers it.
class KRVCInterceptionView {
 public:
  virtual ~KRVCInterceptionView() = default;
  // The side's bit in the flag plane of the layer at the hex.
  virtual bool isWatched(int side, int col, int row, int plane) const = 0;
};

// The user settings that the world holds: read when it is made, written back when it is destroyed.
class KRVCSettingsStore {
 public:
  virtual ~KRVCSettingsStore() = default;
  virtual void readSettings() = 0;
  virtual void writeSettings() = 0;
};

// Base of the world: the loaded data tables and the pictures; the map editor builds on it too.
class KRVCGameData {
 public:
  KRVCGameData(const KRVCWorldTables& tables, KRVCPictureLoader* pictures);
  virtual ~KRVCGameData();
  KRVCGameData(const KRVCGameData&) = delete;
  KRVCGameData& operator=(const KRVCGameData&) = delete;

  const KRVCWorldTables& getTables() const { return m_tables; }

 protected:
  void loadPictures();
  void releasePictures();

  const KRVCWorldTables& m_tables;
  KRVCPictureLoader* m_pPictures;
  bool m_bPicturesLoaded = false;
};

class KRVCGame : public KRVCGameData {
 public:
  static constexpr int kCountries = 8;
  static constexpr int kTroopsPerList = 1000;
  static constexpr int kSecondListBase = 100;
  static constexpr int kMaxHexes = KRVCMapInfo::kMaxSize * KRVCMapInfo::kMaxSize;
  static constexpr int kLabelSlots = 500;
  static constexpr int kRuleStacking = 17;
  static constexpr int kRuleZoc = 1;
  static constexpr int kRuleZocNeedsWeapon = 2;
  static constexpr int kRuleFatigue = 11;
  static constexpr int kRuleExperience = 12;
  static constexpr int kRuleCarryLimit = 27;
  static constexpr int kRuleSupplyLines = 38;

  KRVCGame(const KRVCWorldTables& tables, KRVCSettingsStore& settings, KRVCPictureLoader* pictures = nullptr);
  ~KRVCGame() override;

  static int getTitleVersion() { return 11; }
  static int getProgramVersion() { return 101; }
  static int getPanelWidth() { return 216; }

  // Map.
  KRVCMapSize getMapSize() const { return {m_mapInfo.m_width, m_mapInfo.m_height}; }
  // Sets an empty map of the given size (at most 128 x 128); false and nothing changed otherwise.
  bool setMapSize(int width, int height);
  bool isOnMap(int col, int row) const { return ::isOnMap(col, row, getMapSize()); }
  KRVCMapCell& getCell(int col, int row) { return m_pCells[hexIndex(col, row, getMapSize())]; }
  const KRVCMapCell& getCell(int col, int row) const { return m_pCells[hexIndex(col, row, getMapSize())]; }
  KRVCHexOccupancy& getOccupancy(int col, int row) { return m_pOccupancy[hexIndex(col, row, getMapSize())]; }
  const KRVCHexOccupancy& getOccupancy(int col, int row) const { return m_pOccupancy[hexIndex(col, row, getMapSize())]; }
  void getNeighbourHex(KRVCPoint& out, int col, int row, int direction) const {
    ::getNeighbourHex(out, col, row, direction, getMapSize());
  }
  int getMoveCost(int col, int row, int moveType) const;
  KRVCMapInfo& getMapInfo() { return m_mapInfo; }

  // Countries and rules.
  KRVCCountry& getCountry(int n) { return m_countries[n]; }
  const KRVCCountry& getCountry(int n) const { return m_countries[n]; }
  KRVCGameStatus& getGameStatus() { return m_gameStatus; }
  std::uint8_t getRuleValue(int option) const { return m_ruleValues[1 + option]; }
  bool isRuleOn(int option) const { return getRuleValue(option) == 1; }
  void setRuleValue(int option, std::uint8_t value) { m_ruleValues[1 + option] = value; }
  bool isFriendlyCountry(int a, int b) const;
  int getFriendMask(int country) const;

  // Troop lists: code 0-7 the first list of a country, 100-107 its second list.
  static bool isValidListCode(int list) {
    return (list >= 0 && list < kCountries) || (list >= kSecondListBase && list < kSecondListBase + kCountries);
  }
  static int countryOfList(int list) { return list >= kSecondListBase ? list - kSecondListBase : list; }
  int getTroopCount(int list) const;
  KRVCTroop& getTroop(int list, int index);
  const KRVCTroop& getTroop(int list, int index) const;
  // The troop when the list code is valid and the index below the list's count, else null.
  KRVCTroop* findTroop(int list, int index);
  const KRVCTroop* findTroop(int list, int index) const;
  int countLiveTroops(int list) const;
  // Takes the first free record of the list (raising the count when it lies beyond it) and marks it
  // in use; -1 when all records are taken.
  int allocateTroop(int list);
  // Takes a record as allocateTroop does and stations it in the building, flagged as stored; -1 and
  // nothing changed when the list or the building is full, so no troop is left standing nowhere.
  int allocateStoredTroop(int list, KRVCBuilding& building);
  // The troop carried in a cargo slot, or null when the slot is empty or names no troop of the list.
  const KRVCTroop* getCargoTroop(int list, const KRVCTroop& carrier, int slot) const;
  // True when every cargo and carrier link of the list names a troop of the list and no chain of
  // cargo leads back to a troop already in it; readers of outside data refuse a list that fails.
  bool checkCargoLinks(int list) const;
  void refillAllTroops();

  // Buildings, pillboxes and labels.
  std::vector<KRVCBuilding>& getBuildings() { return m_buildings; }
  const std::vector<KRVCBuilding>& getBuildings() const { return m_buildings; }
  KRVCBuilding* findBuildingAt(int col, int row);
  const KRVCBuilding* findBuildingAt(int col, int row) const;
  std::vector<KRVCPillbox>& getPillboxes() { return m_pillboxes; }
  KRVCMapLabel& getLabel(int slot) { return m_pLabels[slot]; }
  bool isLabelSlotUsed(int slot) const { return m_pLabels[slot].m_text[0] != 0; }
  int getLabelCount() const;
  void clearLabels();

  // Occupancy and relations.
  bool getHexTroop(int col, int row, int layer, KRVCTroopRef& out) const;
  bool getHexProducingTroop(int col, int row, int layer, KRVCTroopRef& out) const;
  void setHexTroop(int col, int row, int layer, int listValue, int index);
  void setHexProducingTroop(int col, int row, int layer, int listValue, int index);
  bool isHexLayerTaken(int col, int row, int layer) const;
  bool isHexLayerProducing(int col, int row, int layer) const;
  int listHexTroops(int col, int row, std::vector<KRVCTroopRef>& out) const;
  int listStationedTroops(int col, int row, std::vector<KRVCTroopRef>& out) const;
  // Appends list code (low 16 bits) and index (high 16 bits) of every troop carried, depth first.
  void appendCargoTroops(int list, int index, std::vector<std::uint32_t>& out) const;
  bool hasHostileTroopAt(int col, int row, int country) const;
  bool isHexLayerHostile(int col, int row, int layer, int country) const;
  bool hasFriendlyTroopAt(int col, int row, int layer, int country) const;
  bool isHexLayerHeldBy(int col, int row, int layer, int list, int index) const;
  bool isHexLayerHeldByOther(int col, int row, int layer, int list, int index) const;
  bool isHexLayerBlocked(int col, int row, int layer, int list, int index) const;
  bool hasVisibleTroopAt(int col, int row, int countryMask, bool includeProduction) const;
  bool isInEnemyZoc(int col, int row, int listOrCountry, int targetKind) const;
  bool isTroopAdjacent(int col, int row, int list, int index, bool includeStationedAndCargo) const;
  int getLabelAt(int col, int row) const;
  int findPillbox(int col, int row) const;
  bool canHeliLoadAt(int col, int row) const { return hasLoadingFlag(col, row, KRVCLandHeliLoad); }
  bool canVtolLoadAt(int col, int row) const { return hasLoadingFlag(col, row, KRVCLandVtolLoad); }
  bool canAirUnloadAt(int col, int row) const { return hasLoadingFlag(col, row, KRVCLandAirUnload); }

  // Visibility of a troop to a country or a viewer mask, answered by the side maps once they are
  // set; a world without them (fog of war not computed) sees every troop.
  bool isTroopVisibleTo(int country, const KRVCTroopRef& troop) const;
  bool isTroopVisibleToMask(int mask, const KRVCTroopRef& troop) const;
  void setVisibility(const KRVCVisibility* visibility) { m_pVisibility = visibility; }

  // Interception cover, answered by the interception map once it is set; without one no hex is covered.
  bool isHexWatched(int side, int col, int row, int plane) const {
    return m_pInterception != nullptr && m_pInterception->isWatched(side, col, row, plane);
  }
  void setInterception(const KRVCInterceptionView* interception) { m_pInterception = interception; }

  // Hex marks of the order entry; a change sets the hex's redraw bit.
  std::uint16_t getHexMark(int col, int row) const { return m_pHexMarks[hexIndex(col, row, getMapSize())]; }
  void setHexMark(int col, int row, int bits);
  void clearHexMark(int col, int row, int bits);
  void clearHexMarkAll(int bits);

  // Headquarters positions and the movement distances from them, each distance map built on first use.
  KRVCPoint getHqPosition(int country) const;
  void setHqPosition(int country, const KRVCPoint& hex);
  // Movement cost from the country's headquarters to the hex for the move type; -1 when it cannot be
  // reached, when the country has no headquarters or when an argument is out of range.
  int getHqDistance(int country, int moveType, int col, int row);
  // The first capital hex, row by row, whose building the country owns; (-1, -1) none.
  KRVCPoint findCapitalHex(int country) const;
  // Takes each country's headquarters from its capital and drops every distance map.
  void rebuildHqCache();

  // Random draws: every random decision of a game comes through here.
  std::int32_t getRandom(std::int32_t low, std::int32_t high) { return m_randomPool.draw(0, low, high); }
  KRVCRandomPool& getRandomPool() { return m_randomPool; }

  // Redraw mask, replaced (and set whole) when a map is built or a game starts.
  void resetRedrawMask();
  KRVCHexMask* getRedrawMask() { return m_pRedrawMask.get(); }

  // Hourly statistics.
  std::vector<KRVCHourStats>& getHourStatsList() { return m_hourStats; }
  const KRVCHourStats& getHourStats(int i) const { return m_hourStats[i]; }
  void recordKills(int country, int units);
  void recordLosses(int country, int weapon, int units);

  // Selection cursors and the open-dialog counter.
  void resetSelectionCursors();
  int getOpenDialogCount() const { return m_nOpenDialogs; }
  void addOpenDialog(int delta) { m_nOpenDialogs += delta; }

  std::mutex& getCriticalSection() { return m_criticalSection; }

  // Running state: a game runs from its start to its reset; the network layer marks its session.
  bool isRunning() const { return m_bRunning == 1; }
  void setRunning(bool running) { m_bRunning = running ? 1 : 0; }
  void setNetworkSession(bool inSession) { m_bNetworkSession = inSession; }
  bool isNetworkGame() const { return m_bRunning == 1 && m_bNetworkSession; }

 private:
  int hexLayer(int layer) const { return isRuleOn(kRuleStacking) ? layer : 0; }
  const KRVCTroop* troopOfRef(const KRVCTroopRef& ref) const { return findTroop(ref.list, ref.index); }
  bool hasLoadingFlag(int col, int row, int flag) const;
  void appendCargoGuarded(int list, int index, std::vector<std::uint32_t>& out, int depth) const;

  KRVCSettingsStore& m_settings;
  const KRVCVisibility* m_pVisibility = nullptr;
  const KRVCInterceptionView* m_pInterception = nullptr;

  // Map and sides.
  KRVCMapInfo m_mapInfo;
  std::array<KRVCCountry, kCountries> m_countries{};
  std::array<int, kCountries> m_firstCounts{};
  std::array<std::unique_ptr<KRVCTroop[]>, kCountries> m_firstLists;
  std::array<int, kCountries> m_secondCounts{};
  std::array<std::unique_ptr<KRVCTroop[]>, kCountries> m_secondLists;
  KRVCGameStatus m_gameStatus;

  // Map arrays, allocated once for the largest map.
  std::unique_ptr<KRVCMapCell[]> m_pCells;
  std::unique_ptr<KRVCHexOccupancy[]> m_pOccupancy;
  std::unique_ptr<std::uint16_t[]> m_pHexMarks;
  std::int32_t m_movingMarkList = -1;
  std::int32_t m_movingMarkIndex = -1;

  std::uint8_t m_ruleValues[40] = {};

  // Map contents.
  std::vector<KRVCBuilding> m_buildings;
  std::unique_ptr<KRVCMapLabel[]> m_pLabels;
  std::vector<KRVCPillbox> m_pillboxes;

  KRVCRandomPool m_randomPool;

  // Game events.
  std::uint8_t m_victoryFlags = 0;
  std::uint8_t m_capturePair[2] = {255, 255};
  std::vector<KRVCHourStats> m_hourStats;
  std::uint8_t m_bHourStatsChanged = 0;

  // View.
  std::int16_t m_viewOrigin[2] = {};
  std::string m_currentSavePath;
  std::int32_t m_nZoom = 0;
  std::uint8_t m_viewSwitches[6] = {0, 1, 255, 255, 7, 7};
  std::unique_ptr<KRVCHexMask> m_pRedrawMask;
  std::array<KRVCHqCache, kCountries> m_hqCaches;

  // Running game.
  std::uint8_t m_bRunning = 0;
  bool m_bNetworkSession = false;
  std::int32_t m_nGameSpeed = 0;

  std::array<std::array<std::int32_t, kCountries>, 2> m_selectionCursors{};
  std::int32_t m_nOpenDialogs = 0;
  std::uint16_t m_pendingNegotiations = 0;
  std::uint16_t m_localRequests = 0;
  std::uint8_t m_bSupplyLinesDirty = 0;
  std::mutex m_criticalSection;
};

// The one world of the running program; null while none exists.
KRVCGame* getGame();
