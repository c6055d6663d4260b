// The world object: the whole state of a game (map, countries, troops, buildings, labels, rules,
// clock, statistics, random pool) and the queries on who stands where. One instance exists for the
// run, reached through getGame().
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "world/data/environment.h"
#include "world/data/game_tables.h"
#include "world/data/product_type.h"
#include "world/data/rule_set.h"
#include "world/model/action_history.h"
#include "world/model/building.h"
#include "world/model/combat_record.h"
#include "world/model/command_queue.h"
#include "world/model/country.h"
#include "world/model/display_handshake.h"
#include "world/model/hex_geometry.h"
#include "world/model/hex_mask.h"
#include "world/model/map_records.h"
#include "world/model/point.h"
#include "world/model/random_pool.h"
#include "world/model/troop.h"
#include "world/model/troop_positions.h"
#include "world/model/world_hooks.h"
#include "world/model/world_tables.h"
#include "world/model/troop_ref.h"
#include "world/model/weapon_picture.h"
#include "world/search/hq_cache.h"
#include "world/search/terrain_cost_rows.h"

#include "platform/core/win_types.h"

class qkCFile;
class KRVCGameTablesView;
class KRVCCombatRules;
class KRVCDetectionMap;
class KRVCInterceptMap;
class KRVCJammingMap;
class KRVCOptimizeProc;
class KRVCGameThread;
struct KRVCMapData;
struct KRVCSavedGamePreview;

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
  // The bitmap of a loaded picture; null when this loader keeps no bitmaps (a headless world).
  virtual HBITMAP getBitmap(int i) const { return nullptr; }
};

// The user settings that the world holds: read when it is made, written back when it is destroyed.
// By default they live in section Environment of the program's INI file.
class KRVCSettingsStore {
 public:
  virtual ~KRVCSettingsStore() = default;
  virtual void readSettings() { m_environment.read(); }
  virtual void writeSettings() { m_environment.write(); }
  KRVCEnvironment& environment() { return m_environment; }
  const KRVCEnvironment& environment() const { return m_environment; }

 private:
  KRVCEnvironment m_environment;
};

// The world's network identity: versions and the checksum triples of warm.dat, weapon.dat,
// gcnt.dat and land.dat, compared when a player joins.
struct KRVCNetPlayerData {
  std::uint16_t titleVersion = 0;
  std::uint16_t programVersion = 0;
  KRVCChecksumTriple checksums[4];
};

// Base of the world: the loaded data tables and the pictures; the map editor builds on it too.
class KRVCGameData {
 public:
  // On tables made elsewhere (tests on small tables).
  KRVCGameData(const KRVCWorldTables& tables, KRVCPictureLoader* pictures);
  // On the data files of a folder (the program folder when empty), read by loadTables.
  KRVCGameData(const std::string& dataFolder, KRVCPictureLoader* pictures);
  virtual ~KRVCGameData();
  KRVCGameData(const KRVCGameData&) = delete;
  KRVCGameData& operator=(const KRVCGameData&) = delete;

  const KRVCWorldTables& getTables() const { return m_tables; }
  // The data files' tables; null for a world made on other tables.
  const KRVCGameTables* getGameTables() const { return m_pGameTables.get(); }
  KRVCGameTables* getGameTables() { return m_pGameTables.get(); }

 protected:
  // Loads the data files in their order and then their checksums; throws as KRVCGameTables does.
  void loadTables();
  void loadPictures();
  void releasePictures();

  std::string m_dataFolder;
  std::unique_ptr<KRVCGameTables> m_pGameTables;
  std::unique_ptr<KRVCGameTablesView> m_pTablesView;
  const KRVCWorldTables& m_tables;
  KRVCPictureLoader* m_pPictures;
  bool m_bPicturesLoaded = false;
};

class KRVCGame : public KRVCGameData {
 public:
  static constexpr int kCountries = 8;
  static constexpr int kTroopsPerList = 1000;
  // A chain of cargo can be no deeper than a list is long: cargo links come from files and peers,
  // and a walk down them that goes deeper has met a cycle.
  static constexpr int kMaxCargoDepth = kTroopsPerList;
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

  // A world on tables made elsewhere (tests on small tables).
  KRVCGame(const KRVCWorldTables& tables, KRVCSettingsStore& settings, KRVCPictureLoader* pictures = nullptr);
  // The game's world: the data files of dataFolder (the program folder when empty) are loaded and
  // the program folder's save folders made. A data file that cannot be read throws its qkCError*.
  KRVCGame(const std::string& dataFolder, KRVCSettingsStore& settings, KRVCPictureLoader* pictures = nullptr);
  ~KRVCGame() override;

  void setHooks(KRVCWorldHooks* hooks) { m_pHooks = hooks ? hooks : &m_noHooks; }
  KRVCWorldHooks& hooks() { return *m_pHooks; }
  KRVCEnvironment& environment() { return m_settings.environment(); }
  const KRVCEnvironment& environment() const { return m_settings.environment(); }
  const KRVCNetPlayerData& getNetPlayerData() const { return m_netPlayerData; }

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
  const KRVCMapInfo& getMapInfo() const { return m_mapInfo; }
  // Hex marks (u16 per hex), indexed like the cells.
  std::uint16_t* getHexMarks() { return m_pHexMarks.get(); }

  // Countries and rules.
  KRVCCountry& getCountry(int n) { return m_countries[n]; }
  const KRVCCountry& getCountry(int n) const { return m_countries[n]; }
  KRVCGameStatus& getGameStatus() { return m_gameStatus; }
  const KRVCGameStatus& getGameStatus() const { return m_gameStatus; }
  std::uint8_t getRuleValue(int option) const { return m_rules.options[option]; }
  bool isRuleOn(int option) const { return getRuleValue(option) == 1; }
  void setRuleValue(int option, std::uint8_t value) { m_rules.options[option] = value; }
  KRVCRuleValues& getRuleValues() { return m_rules; }
  const KRVCRuleValues& getRuleValues() const { return m_rules; }
  // The production type country n buys from in this game.
  KRVCProductType& getCountryProductType(int n) { return m_countryProductTypes[n]; }
  // Built-in type id below 200, else user slot id - 200; an all-zero record for an id that names none.
  const KRVCProductType& getProductType(int id) const;
  // Copies rule set index into the game's rule block (and its number); false for a bad index or
  // a world without the data files' rule sets.
  bool setRuleSet(int index);
  bool takesPart(int n) const { return m_countries[n].m_control != KRVCCountry::NotTakingPart; }
  // Taking part and still in play.
  bool isCountryAlive(int n) const { return takesPart(n) && m_countries[n].m_playState == KRVCCountry::InPlay; }
  int getLocalCountry() const { return m_gameStatus.m_localCountry; }
  // A side this machine's player commands: a human side, and in a network game only the own one.
  bool isCommandedHere(int country) const {
    return getCountry(country).m_control == KRVCCountry::Human && (!isNetworkGame() || getLocalCountry() == country);
  }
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
  // Where the troops stand, as the movement searches read it while a troop pass runs. Code that
  // sets a troop's hex (or a whole record) calls noteTroopPlaced with the record afterwards;
  // code that rewrites whole lists calls noteTroopListsReplaced.
  const KRVCTroopPositions& getTroopPositions() const { return m_troopPositions; }
  KRVCTroopPositions& getTroopPositions() { return m_troopPositions; }
  void noteTroopPlaced(const KRVCTroop& troop);
  void noteTroopListsReplaced();
  // The entry costs and bridges that the movement searches of a troop pass read. Code that writes
  // a cell's terrain or roads, or changes which buildings stand where on what terrain, calls
  // noteTerrainChanged afterwards. The troops' kept facts go too: terrain may hide a troop.
  const KRVCTerrainCostRows& getTerrainCostRows() const { return m_terrainCostRows; }
  KRVCTerrainCostRows& getTerrainCostRows() { return m_terrainCostRows; }
  void noteTerrainChanged() const {
    m_terrainCostRows.forget();
    if (m_troopPositions.isKept()) m_troopPositions.forgetFacts();
  }
  // The troop when the list code is valid and the index below the list's count, else null.
  KRVCTroop* findTroop(int list, int index);
  const KRVCTroop* findTroop(int list, int index) const;
  // The troop of a packed reference (world/model/troop_ref.h), or null.
  const KRVCTroop* findTroop(KRVCUnpackedTroopRef ref) const { return findTroop(ref.list, ref.index); }
  // As findTroop, but null for a freed record too: for code that acts on the troop or with it.
  // A freed record keeps its last values, which only reports of the lost troop still read.
  KRVCTroop* findLiveTroop(int list, int index);
  const KRVCTroop* findLiveTroop(int list, int index) const;
  int countLiveTroops(int list) const;
  // Takes the first free record of the list (raising the count when it lies beyond it) and marks it
  // in use; -1 when all records are taken.
  int allocateTroop(int list);
  // Takes a record as allocateTroop does and stations it in the building, flagged as stored; -1 and
  // nothing changed when the list or the building is full, so no troop is left standing nowhere.
  int allocateStoredTroop(int list, KRVCBuilding& building);
  // The troop carried in a cargo slot, or null when the slot is empty or names no troop of the list.
  const KRVCTroop* getCargoTroop(int list, const KRVCTroop& carrier, int slot) const;
  // The record indexes of the live troops aboard a carrier, slot by slot.
  std::vector<int> getCargoIndexes(int list, const KRVCTroop& carrier) const;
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
  const std::vector<KRVCPillbox>& getPillboxes() const { return m_pillboxes; }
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
  bool canHeliLoadAt(int col, int row) const { return hasLoadingFlag(col, row, KRVCLandHelicopterLoad); }
  bool canVtolLoadAt(int col, int row) const { return hasLoadingFlag(col, row, KRVCLandVtolLoad); }
  bool canAirUnloadAt(int col, int row) const { return hasLoadingFlag(col, row, KRVCLandAirUnload); }

  // Side maps: detection, interception and jamming, made for the map size with the redraw mask.
  KRVCDetectionMap& getDetectionMap() { return *m_pDetectionMap; }
  const KRVCDetectionMap& getDetectionMap() const { return *m_pDetectionMap; }
  KRVCInterceptMap& getInterceptMap() { return *m_pInterceptMap; }
  const KRVCInterceptMap& getInterceptMap() const { return *m_pInterceptMap; }
  KRVCJammingMap& getJammingMap() { return *m_pJammingMap; }
  const KRVCJammingMap& getJammingMap() const { return *m_pJammingMap; }

  // Visibility (the detection map and the rules of sight).
  // These write the detection map under the world's critical section, so that the map window,
  // which reads it there, never sees a plane half rebuilt.
  void updateVisibility();
  void addBuildingSight(int building);
  void addListSight(int country);
  void addTroopSight(int col, int row, int list, int index);
  bool isTroopVisibleTo(int country, int list, int index) const;
  bool isTroopVisibleAt(int country, int list, int index, int col, int row) const;
  bool isTroopVisibleToMask(int mask, int list, int index) const;
  // The same under the world's critical section, for the UI thread's drawing.
  bool isTroopVisibleLocked(int mask, int list, int index);
  bool isVisibleToMask(int mask, int list, int index, int col, int row) const;
  // The countries among `countries` (a bit each) to which the troop is visible, as isTroopVisibleTo
  // answers for each of them.
  int getCountriesSeeingTroop(int countries, int list, int index) const;
  bool isTroopVisibleTo(int country, const KRVCTroopRef& troop) const { return isTroopVisibleTo(country, troop.list, troop.index); }
  bool isTroopVisibleToMask(int mask, const KRVCTroopRef& troop) const {
    return isTroopVisibleToMask(mask, troop.list, troop.index);
  }

  // Interception and jamming cover, and the supply lines.
  void updateInterceptJamMaps();
  void clearJammingMarks();
  // The side's bit in the interception map's flag plane of the layer at the hex.
  bool isHexWatched(int side, int col, int row, int plane) const;
  void updateSupplyLines();
  void markSupplyNetwork(int country);
  void clearSupplyLineBytes();
  void requestSupplyLineUpdate() { m_bSupplyLinesDirty = 1; }
  bool isSupplyLineUpdateRequested() const { return m_bSupplyLinesDirty != 0; }

  // Combat's weapon questions, installed by the engine; asking before that is a logic error.
  void setCombatRules(std::unique_ptr<KRVCCombatRules> rules);
  const KRVCCombatRules& getCombatRules() const;

  // Economy and production. Layer masks: 1 high air, 2 low air, 4 ground, 8 sea surface, 16 underwater.
  int getTroopValue(int country) const;
  int getProductionLayers(int col, int row, int country) const;
  bool canProduceAnyAt(int col, int row, int ownerValue, int layerMask) const;
  // The record index of the new troop, -1 (and nothing changed) when refused.
  int produceTroop(int col, int row, int country, int weapon, bool inBuilding, int index);
  int findFreeTroopSlot(int country) const;
  // Takes the amount, or what there is; returns the money left.
  std::uint32_t spendMoney(int country, std::uint32_t amount);

  // Order availability: bit c of the mask for each order code c (0..22) the troop may be given
  // with target hex (col, row).
  int getAvailableCommands(int list, int index, int col, int row) const;
  bool isCommandAvailable(int list, int index, int col, int row, int code) const;
  int getCommandGroupMask(int list, int index) const;
  bool canAttackTroop(int country, int index, int targetList, int targetIndex, bool ignoreAllyRule, bool ballisticOnly) const;
  bool canAttackTroopFrom(int country, int index, int col, int row, int targetList, int targetIndex, bool ballisticOnly,
                          bool ignoreAllyRule) const;
  bool canBuildingAttackTroop(int building, int targetList, int targetIndex, bool ignoreAllyRule) const;
  // Packed references: list code in the low 16 bits, index in the high 16 bits.
  void listAttackTargets(int country, int index, std::vector<std::uint32_t>& out, bool firstOnly) const;
  void listAttackTargetsAt(int country, int index, int col, int row, std::vector<std::uint32_t>& out) const;
  bool canOccupy(int list, int index, int col, int row, bool strict) const;
  bool canDestroyAt(int country, int col, int row, bool strict) const;
  void listDestroyTargets(std::vector<KRVCPoint>& out, int list, int index, int col, int row) const;
  void listRepairTargets(std::vector<KRVCPoint>& out, int list, int index, int col, int row) const;
  void listSupplyTargets(int list, int index, int col, int row, std::vector<std::uint32_t>& out, bool withNeighbours) const;
  bool canSupplyAtBuilding(int list, int index, int col, int row, bool needCheck) const;
  bool canRefillAtBuilding(int list, int index, int col, int row) const;
  bool canStore(int list, int index, int col, int row) const;
  void listCarriersAt(int list, int index, int col, int row, std::vector<std::uint32_t>& onHex,
                      std::vector<std::uint32_t>& inBuilding) const;
  // The hexes of the troops it could merge with after its route to (col, row), within the fuel left.
  void listMergePartners(int list, int index, int col, int row, std::vector<KRVCPoint>& out) const;
  bool canMoveTo(int list, int index, int col, int row) const;
  bool canCommandTroop(int list, int index) const;
  bool isHighSpeedMove(int list, int index) const;
  bool isInterceptOn(int list, int index) const;
  bool isOccupyTargeted(int country, int building) const;
  // The activity lock of joint actions; carriers of a busy troop hold 5.
  void lockTroopChain(int list, int index, int value);
  // The order entry's current route search, which the split and merge orders' tests read; null when
  // none. stepsBefore: the hexes the route took before the search's start.
  void setRouteSearch(const KRVCOptimizeProc* search, int stepsBefore = 0) {
    m_pRouteSearch = search;
    m_nRouteStepsBefore = search != nullptr ? stepsBefore : 0;
  }
  void unlockTroopChain(int list, int index);
  bool hasBusyCargo(int list, int index) const;
  // Troop B may join troop A: two different troops of one list, neither carrying cargo, of the same
  // weapon and pack, A's weapon having several units per troop and B fewer than that.
  bool canMergeTroops(int listA, int troopA, int listB, int troopB) const;

  // Hex marks of the order entry; a change sets the hex's redraw bit.
  std::uint16_t getHexMark(int col, int row) const { return m_pHexMarks[hexIndex(col, row, getMapSize())]; }
  void setHexMark(int col, int row, int bits);
  void clearHexMark(int col, int row, int bits);
  void clearHexMarkAll(int bits);
  // Mark 0x80 on the hex, and the troop that the map window draws moving there.
  void setMovingTroopMark(int col, int row, int list, int index);
  int getMovingMarkList() const { return m_movingMarkList; }
  int getMovingMarkIndex() const { return m_movingMarkIndex; }

  // Headquarters positions and the movement distances from them, each distance map built on first use.
  KRVCPoint getHqPosition(int country) const;
  const KRVCHqCache& getHqCache(int country) const { return m_hqCaches[country]; }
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
  // One of the items, each as likely; the list must not be empty.
  template <class T>
  const T& getRandomItem(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(getRandom(0, static_cast<std::int32_t>(items.size()) - 1))];
  }

  // Redraw mask (set whole) and side maps, replaced when a map is built or a game starts.
  void resetRedrawMask();
  KRVCHexMask* getRedrawMask() { return m_pRedrawMask.get(); }

  // Hourly statistics.
  std::vector<KRVCHourStats>& getHourStatsList() { return m_hourStats; }
  const KRVCHourStats& getHourStats(int i) const { return m_hourStats[i]; }
  void recordKills(int country, int units);
  void recordLosses(int country, int weapon, int units);
  void recordHourStats();
  void recordTroopStats();
  // Owners are country + 1, 0 neutral; oldLand -1 when the terrain did not change.
  void recordBuildingTransfer(int newOwner, int land, int oldOwner, bool intact, int oldLand);
  void recordIncomeLoss(int country, int land);
  void recordIncomeGain(int country, int land);
  bool hasHourStatsChanged() const { return m_bHourStatsChanged != 0; }
  void clearHourStatsChanged() { m_bHourStatsChanged = 0; }
  int countUnits(int list) const;
  // Counts no further than atMost: the victory check after every troop step only asks for one.
  int countActiveTroops(int list, int atMost = std::numeric_limits<int>::max()) const;
  int countPlacementTroops(int list) const;
  int countBuildings(int country) const;
  int getIncome(int country) const;

  // Orders and history.
  KRVCCommandQueue& getCommandQueue() { return m_queue; }
  const KRVCCommandQueue& getCommandQueue() const { return m_queue; }
  KRVCActionHistory& getHistory() { return m_history; }
  int getHistoryCount() const { return m_history.getCount(); }
  KRVCHistoryEvent getHistoryEntry(int i) const { return m_history.getEntry(i); }
  void clearHistory() { m_history.clear(); }
  // The single submission point of every order. A player's order (computer false) takes its
  // way-points from the entered route, given as its steps with the route's end last; a computer
  // order takes the first eight of its way-points. Both may be null. The block goes to the player
  // list (a player's order) and then to the engine's order route.
  void issueTroopCommand(int side, int troop, int targetCol, int targetRow, int code, int flags, int argument1,
                         int argument2, bool computer, const std::vector<KRVCPoint>* waypoints);
  // The same for a block already built: the player list for a player's order (flag bit 15), then the
  // engine's order route, or the filling minute list when no engine runs.
  void issueTroopCommand(int side, int troop, const KRVCTroopCommand& order);

  // Map files (loading leaves a built world that is not running).
  bool loadMapFile(const char* path);
  bool loadMapData(const std::uint8_t* image, std::size_t length);
  void clearGameData();
  bool buildFromMap();
  void buildBuildings();
  void computeShoreMasks();
  int indexLabels();
  void placeTroops(bool savedGame);
  // Why the last map or saved game was refused ("" after a success).
  const std::string& getLastFileError() const { return m_lastFileError; }

  // Saved games.
  bool saveGame(const char* path, bool remember, bool network);
  // Writes the history beside a saved game; a failure is reported as the history file's own.
  void saveHistoryCompanion(const char* savedGamePath);
  bool loadGame(const char* path, bool network);
  bool loadGameFromMemory(const std::uint8_t* image, std::size_t length, bool network);
  bool readSavedGame(qkCFile& stream, bool network);
  // The preview the load dialogs show; false for a missing file, a wrong kind or a damaged file
  // (which is reported).
  bool peekSavedGame(const char* path, KRVCSavedGamePreview& out, bool network) const;

  // Music: the user's own files in the bgm folder (not anthems), and the file of a track (1-8 the
  // music of country 0-7, 9 victory, 10 defeat, 11 opening, 12 ending, else the start jingle).
  void collectUserBgmFiles();
  const std::vector<std::string>& getUserBgmNames() const { return m_userBgmNames; }
  const std::vector<std::string>& getUserBgmPaths() const { return m_userBgmPaths; }
  bool isAnthemFile(const std::string& path) const;
  void getMusicFilePath(std::string& out, int track) const;
  // Draws the weapon's 32 x 32 picture at (x, y) of the target, for the country's colours; black is
  // transparent when asked. With ShowUnitIcon on the picture comes from its sheet in the munit
  // folder (read once; a sheet that cannot be read leaves the cell empty and never throws),
  // otherwise from the held unit32.bmp. Safe to call from several threads.
  void drawWeaponPicture(HDC target, int x, int y, int country, int weapon, bool transparent) const;
  // The developer check that every troop stands where the map says and the map names no troop
  // twice or none; the report ("" when all is well) is shown in a message box when the developer
  // switch is on.
  std::string collectGhostTroopReport() const;
  void checkGhostTroops() const;
  const std::string& getCurrentSavePath() const { return m_currentSavePath; }
  // A client of a resumed network game holds a blank path: the game is the host's, no file of its own.
  bool hasSaveFile() const { return m_currentSavePath.find_first_not_of(' ') != std::string::npos; }
  // The file the running game came from or went to; the clock resumes a game that has one.
  void setCurrentSavePath(const std::string& path) { m_currentSavePath = path; }
  void setViewOrigin(int col, int row) {
    m_viewOrigin[0] = static_cast<std::int16_t>(col);
    m_viewOrigin[1] = static_cast<std::int16_t>(row);
  }
  KRVCPoint getViewOrigin() const { return {m_viewOrigin[0], m_viewOrigin[1]}; }
  // The map view's zoom (0 draws 32-pixel hexes, any other value 16-pixel ones) and its six view
  // switches: hex frame, supply lines, detection layer mask, troop layer mask, jamming view mask,
  // interception view mask.
  enum ViewSwitch { ViewHexFrame = 0, ViewSupplyLines, ViewDetectionLayers, ViewTroopLayers, ViewJamming, ViewInterception };
  int getZoom() const { return m_nZoom; }
  void setZoom(int zoom) { m_nZoom = zoom; }
  std::uint8_t getViewSwitch(int i) const { return m_viewSwitches[i]; }
  void setViewSwitch(int i, std::uint8_t value) { m_viewSwitches[i] = value; }

  // Start, reset and the viewpoint.
  void startGame(bool loaded);
  void resetGame();
  std::uint16_t getNetHoldMask() const { return m_netHoldMask; }
  void setNetHoldMask(std::uint16_t mask) { m_netHoldMask = mask; }
  // Single-byte updates of the hold mask from the network and window threads.
  void holdNetSides(int bits) { m_netHoldMask.fetch_or(static_cast<std::uint16_t>(bits & 0xFF)); }
  void releaseNetSides(int bits) { m_netHoldMask.fetch_and(static_cast<std::uint16_t>(~(bits & 0xFF))); }

  // Flags of a running game that the clock, the windows and the order entry share.
  bool isSaved() const { return m_bSaved != 0; }
  void setSaved(bool saved) { m_bSaved = saved ? 1 : 0; }
  bool isCommandPaused() const { return m_bCommandPause != 0; }
  void setCommandPaused(bool paused) { m_bCommandPause = paused ? 1 : 0; }
  bool isUserPaused() const { return m_bUserPause != 0; }
  void setUserPaused(bool paused) { m_bUserPause = paused ? 1 : 0; }
  bool hasEndReport() const { return m_bEndReport != 0; }
  void setEndReport(bool shown) { m_bEndReport = shown ? 1 : 0; }
  bool isRouteEntryActive() const { return m_bRouteEntry != 0; }
  void setRouteEntryActive(bool active) { m_bRouteEntry = active ? 1 : 0; }
  void selectLocalCountry();
  void updateViewerMasks();
  void setLocalCountry(int n) { m_gameStatus.m_localCountry = static_cast<std::int16_t>(n); }

  // Troop removal: destroyTroop books the loss and raises the troop-lost flag, eraseTroop leaves
  // no trace; both take the troop's cargo with it and leave its hex slot to the caller.
  void destroyTroop(int list, int index);
  void eraseTroop(int list, int index);

  // Effects of finished actions on buildings and sides. occupyBuilding: true when the building was
  // captured, or is the troop's own and whole again; repairBuilding: true when the building is whole.
  void transformTroop(int list, int index);
  void supplyAtBuilding(int building, int list, int index);
  void buyFuel(int list, int index);
  void buyAmmo(int list, int index, bool skipEngineering);
  // True when paid, or when there was nothing to add.
  bool replenishTroop(int list, int index);
  // Moves amount (strength) of the merging troop into its partner of the same list, up to ten units.
  void mergeTroops(int list, int index, int partner, int amount);
  void boardCarrier(int list, int index, int carrier);
  // Fills the receiver from a supplier troop of the same list, which spends one supply shot.
  void supplyFromTroop(int list, int index, int supplier);
  bool stationTroop(int list, int index);
  bool occupyBuilding(int list, int index);
  bool repairBuilding(int list, int index, int col, int row);
  void breakAlliances(int country);

  // Arms change: the price of refilling a pack's slots (0 unless supply costs money), and the
  // change itself, which keeps the old pack when the side cannot pay.
  int getArmsChangeCost(int list, int index, int pack) const;
  void changeArms(int list, int index, int pack);
  // A demolition hit on the building or pillbox of (col, row); true when it was destroyed. The
  // destroyer may be a missile of a second list.
  bool destroyAt(int list, int index, int col, int row);
  // The demolition slot a troop fires at (col, row) (-1 for demolition units and warheads, which
  // need none) and the damage of one hit there.
  int getDestroySlot(int list, int index, int col, int row) const;
  int getDestroyDamage(int list, int index, int col, int row) const;
  void buildPillbox(int list, int index);
  void removePillbox(int list, int index, int col, int row);
  void buildBridge(int list, int index, int col, int row);
  // A copy of the troop with amount strength on (col, row); the new index, -1 when refused (the
  // amount must leave the troop something, the hex layer must be free, the list must have room).
  int splitTroop(int list, int index, int col, int row, int amount);
  void disbandTroop(int list, int index);
  // Takes the troop out of the building it is stored in and out of the carrier that carries it
  // (flags, the building's slot, the carrier's cargo link). Returns what it left: bit 0 a building,
  // bit 1 a carrier; 0 when it was in neither.
  enum Shelter { LeftBuilding = 1, LeftCarrier = 2 };
  int leaveShelter(int list, int index);
  void startJamming(int list, int index);
  void applyJammingMarks(int list, int index);
  // The surrender of a side between two minutes: its notice, then the side taken out. A network
  // game takes the side out on the clock's thread at the minute the host's batch names, and shows
  // the notice on the windows' thread meanwhile.
  void surrenderCountry(int country);
  void showSurrenderNotice(int country);
  void takeOutSurrenderedCountry(int country);

  // Ballistic missiles. Target kinds: a list code 0..7 for a troop, 8 a building, 9 a pillbox.
  enum MissileTarget { BuildingTarget = 8, PillboxTarget = 9 };
  // The hex of a target; false when the target names nothing.
  bool getTargetPosition(KRVCPoint& out, int kind, int target) const;
  // Launches the shooter's missile (shooter list 8: building index, no shot booked); false when no
  // launch hex is free or the shooter has no missile weapon.
  bool launchMissile(int list, int index, int kind, int target);
  // The missile record's target, as the launch stored it.
  static void getMissileTarget(const KRVCTroop& missile, int& kind, int& target);

  // The fight in progress or last fought, and whether each side of it scored a critical hit.
  KRVCCombatRecordData& getCombatRecord() { return m_combatRecord; }
  const KRVCCombatRecordData& getCombatRecord() const { return m_combatRecord; }
  std::uint8_t getCriticalHit(int side) const { return m_criticalHit[side]; }
  void setCriticalHit(int side, bool hit) { m_criticalHit[side] = hit ? 1 : 0; }

  // Victory, defeat and elimination.
  enum VictoryFlag : std::uint8_t { HeadquartersFell = 1, LabelBuildingChanged = 2, TroopLost = 4 };
  std::uint8_t getVictoryFlags() const { return m_victoryFlags; }
  void raiseVictoryFlags(std::uint8_t flags) { m_victoryFlags |= flags; }
  void clearVictoryFlags() {
    m_victoryFlags = 0;
    m_capturePair[0] = m_capturePair[1] = 255;
  }
  void setCapturePair(int a, int b) {
    m_capturePair[0] = static_cast<std::uint8_t>(a);
    m_capturePair[1] = static_cast<std::uint8_t>(b);
  }
  void checkVictory(bool notices);
  void transferFallenHeadquarters(int country);
  void destroyCountry(int country);
  // The developer's tools. deployTroop puts a full-strength troop of the weapon at the end of the
  // side's first list and on the hex; false (nothing changed) over the side's troop limit, on
  // terrain the weapon cannot enter or on a hex layer already held. The others act on every troop of
  // a hex (fuel + 1; experience 200 and 40 % strength) or on its building (durability 10); false off
  // the map. editRulesAsDeveloper replaces the running game's rules. All are refused (false) in a
  // network game, and change the world where the clock's world stands still, under the world's lock.
  bool deployTroop(int col, int row, int side, int weapon);
  bool addFuelAt(int col, int row);
  bool setStrengthAt(int col, int row);
  bool damageBuildingAt(int col, int row);
  bool editRulesAsDeveloper(const KRVCRuleValues& rules);
  // Makes the building on (col, row) a large city, as a fallen or abandoned capital becomes one.
  void turnIntoLargeCity(int col, int row);

  // Diplomacy (kind 1 conclude, 0 dissolve). The entries that peers reach check their input: a
  // value out of range, or a sender (player id, -1 for this machine) that does not play the side
  // it speaks for, is ignored.
  enum AllianceKind { Dissolve = 0, Conclude = 1 };
  void requestAlliance(int kind, int proposer, int target, int senderCountry = -1);
  void answerAllianceRequest(int kind, int proposer, int target, bool accepted, int senderCountry = -1);
  void applyAllianceResult(int kind, int proposer, int target, bool accepted);
  void notifyAllianceBusy(int kind, int proposer, int target);
  void notifyAllianceRequest(int kind, int proposer, int target);
  bool leavesEnemyCountry(int mask) const;
  // The alliance times are those of the local side. A loaded game holds the times of the side that
  // was local where it was saved (a resumed network game: the host's); when this machine plays
  // another side, it keeps only the time it shares with that side and knows no other.
  void adoptAllianceTimesOf(int savedLocal);
  std::uint16_t getPendingNegotiations() const { return m_pendingNegotiations; }
  std::uint16_t& localRequests() { return m_localRequests; }

  // Selection cursors and the open-dialog counter.
  void resetSelectionCursors();
  // The one open-dialog count of the game: the UI, game and tick threads change it, the game
  // thread polls it; the game's window context counts into it.
  int getOpenDialogCount() const { return m_nOpenDialogs.load(); }
  void addOpenDialog(int delta) { m_nOpenDialogs += delta; }
  std::atomic<std::int32_t>& openDialogCounter() { return m_nOpenDialogs; }
  // A message box of the world, counted as an open dialog while it is shown, as every box of the
  // game is: the clock's own pop-ups wait for it.
  int showCountedMessageBox(HWND owner, const char* text, const char* caption, UINT type) const;

  std::mutex& getCriticalSection() { return m_criticalSection; }
  // The computer players' pass, on the thread that runs it. The pass reads and writes the troops'
  // tasks, orders and cargo: a record taken again on another thread meanwhile (a production dialog)
  // leaves the troops naming its lost troop as they are until the pass ends, and the end rewrites them
  // and clears the computer players' fields of the new troop. The pass's orders given after the
  // record was taken do not reach the new troop (screenOrderOfPass).
  void beginThinkPass();
  void endThinkPass();
  // A short read of what the game thread reshapes under the critical section (the detection map,
  // the building, pillbox and hourly lists): the windows copy what they draw here, then paint.
  template <typename Read>
  auto readLocked(Read&& read) const {
    const std::lock_guard<std::mutex> lock(m_criticalSection);
    return read();
  }

  // Display hand-offs of the game thread: each posts its request to the map window and waits until
  // the window has shown it. False when the game is not running (nothing is posted), or when it
  // stopped during the wait; the caller then abandons what it was doing.
  bool showBomb(int col, int row, int first, int second);
  bool showTroopFlash(int col, int row, int list, int index);
  bool showExplosion(int col, int row, int kind, int size);
  bool showDoubleExplosion(int col, int row, int col2, int row2);
  bool showMegaBomb(int col, int row);
  bool showDamageNumbers(const KRVCDamageNumber* record);
  bool requestHexRedraw(int col, int row);
  // The map window's answer to the request numbered `ticket` (the number its message carried); the
  // end of any wait when the game stops or is reset.
  void signalDisplayDone(std::uint32_t ticket) { m_displayHandshake.signalDone(ticket); }
  bool isDisplayAwaited(std::uint32_t ticket) const { return m_displayHandshake.isAwaited(ticket); }
  bool copyDisplayDamageNumbers(std::uint32_t ticket, KRVCDamageNumber (&out)[2]) const {
    return m_displayHandshake.copyDamageNumbers(ticket, out);
  }
  void cancelDisplayWait() { m_displayHandshake.cancel(); }
  void reopenDisplayWait() { m_displayHandshake.reopen(); }

  // A new game may replace this one: none runs, or the clock stands waiting for this player's orders.
  bool canStartNewGame() const;
  // The next troop of the local country that can take an order, and the next building it owns,
  // after the country's selection cursor; shown on the map and in the panel.
  void selectNextTroop();
  void selectNextBuilding();
  // Stores the speed index (0 fastest .. 9) and hands it to the clock.
  void setGameSpeed(int speed);
  KRVCGameThread* getGameThread() const { return m_pHooks->getGameThread(); }
  // Rule 36: the clock stands while the player enters an order.
  bool isClockStoppedWhileCommanding() const { return isRuleOn(36); }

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
  void createSideMaps();
  bool hasReachableNeighbour(int list, int index, int col, int row) const;
  bool isAboard(int list, int index) const;
  const KRVCTroopCommand* findLatestCommand(int list, int index) const;
  // A freed record is taken again: the orders that still name its lost troop, given to troops or
  // waiting in the queue, name none, the computer players' tasks naming it are dropped, and a
  // carrier it was lost aboard no longer holds it as cargo.
  void forgetOrdersNaming(int list, int index);
  // Its part in the troops' records: their orders, tasks and cargo.
  void forgetTroopsNaming(int list, int index);
  // A computer order given during a pass after another thread took a record: false for one to the
  // troop in that record, and one aimed at that troop is made to name none (the pass read the record
  // while it was written).
  bool screenOrderOfPass(int side, int troop, KRVCTroopCommand& order);

  void constructWorld();
  void checkVictoryLabels(const std::function<void(int, int)>& showNotice);
  // Destroys the troops stationed in the building and those in production on its hex; given a
  // captor, production of the captor and its friends goes on.
  void removeTroopsAtBuilding(KRVCBuilding& building, int captor = -1);
  void centreViewOnHeadquarters();
  // Takes every troop of the sides that do not take part off the map and out of their lists,
  // without statistics.
  void removeTroopsOfAbsentSides();
  bool buildFromMapData(const KRVCMapData& map);
  void convertMap(const KRVCMapData& map);
  void armMissileBases(const KRVCMapData& map);
  void ensureSaveFolders();
  void destroyTroopGuarded(int list, int index, bool withStatistics, int depth);
  bool isPlayedByHuman(int country) const;
  // The building notices show when the main window can and a human plays one of the sides.
  bool shouldShowWorksNotice(int country, int owner) const;
  void destroyBuilding(KRVCBuilding& building, int list, int index);
  void clearStationedUnfriendly();
  void retargetOrdersAfterAlliance(int newAlly);
  bool isSenderOf(int senderCountry, int side) const;
  bool requestDisplay(KRVCDisplayRequest request, std::intptr_t wParam, std::intptr_t lParam,
                      const KRVCDamageNumber* record = nullptr);

  KRVCSettingsStore& m_settings;
  KRVCWorldHooks m_noHooks;
  KRVCWorldHooks* m_pHooks = &m_noHooks;
  std::unique_ptr<KRVCCombatRules> m_pCombatRules;
  const KRVCOptimizeProc* m_pRouteSearch = nullptr;
  int m_nRouteStepsBefore = 0;
  KRVCDisplayHandshake m_displayHandshake;
  std::unique_ptr<KRVCDetectionMap> m_pDetectionMap;
  // The sight marks themselves, for callers that hold the critical section.
  void markBuildingSight(int building);
  void markListSight(int country);
  void markTroopSight(int col, int row, int list, int index);
  std::unique_ptr<KRVCInterceptMap> m_pInterceptMap;
  std::unique_ptr<KRVCJammingMap> m_pJammingMap;
  KRVCNetPlayerData m_netPlayerData;
  KRVCCommandQueue m_queue;
  KRVCActionHistory m_history;
  std::string m_lastFileError;
  std::vector<std::string> m_userBgmNames;
  std::vector<std::string> m_userBgmPaths;
  mutable KRVCUnitSheets m_unitSheets;

  // Map and sides.
  KRVCMapInfo m_mapInfo;
  std::array<KRVCCountry, kCountries> m_countries{};
  std::array<int, kCountries> m_firstCounts{};
  std::array<std::unique_ptr<KRVCTroop[]>, kCountries> m_firstLists;
  std::array<int, kCountries> m_secondCounts{};
  std::array<std::unique_ptr<KRVCTroop[]>, kCountries> m_secondLists;
  KRVCTroopPositions m_troopPositions;
  KRVCTerrainCostRows m_terrainCostRows;
  KRVCGameStatus m_gameStatus;

  // Map arrays, allocated once for the largest map.
  std::unique_ptr<KRVCMapCell[]> m_pCells;
  std::unique_ptr<KRVCHexOccupancy[]> m_pOccupancy;
  std::unique_ptr<std::uint16_t[]> m_pHexMarks;
  std::int32_t m_movingMarkList = -1;
  std::int32_t m_movingMarkIndex = -1;

  KRVCRuleValues m_rules{};
  std::array<KRVCProductType, kCountries> m_countryProductTypes{};

  // Map contents.
  std::vector<KRVCBuilding> m_buildings;
  std::unique_ptr<KRVCMapLabel[]> m_pLabels;
  std::vector<KRVCPillbox> m_pillboxes;

  KRVCRandomPool m_randomPool;

  // Game events.
  std::uint8_t m_victoryFlags = 0;
  std::uint8_t m_capturePair[2] = {255, 255};
  KRVCCombatRecordData m_combatRecord;
  std::uint8_t m_criticalHit[2] = {};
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
  std::atomic<std::uint16_t> m_netHoldMask = 0;
  std::atomic<std::uint8_t> m_bSaved = 0;
  std::atomic<std::uint8_t> m_bCommandPause = 0;
  std::atomic<std::uint8_t> m_bUserPause = 0;
  std::atomic<std::uint8_t> m_bEndReport = 0;
  std::atomic<std::uint8_t> m_bRouteEntry = 0;

  std::array<std::array<std::int32_t, kCountries>, 2> m_selectionCursors{};
  // The boxes on the screen, not the world's state: a const query of the world may show one.
  mutable std::atomic<std::int32_t> m_nOpenDialogs{0};
  std::uint16_t m_pendingNegotiations = 0;
  // The request each side under negotiation was asked (by its target), so that an answer names the
  // side that asked and the kind it asked for: -1 where none waits.
  struct PendingRequest {
    std::int8_t kind = -1, proposer = -1;
  };
  std::array<PendingRequest, kCountries> m_pendingRequests{};
  std::uint16_t m_localRequests = 0;
  std::uint8_t m_bSupplyLinesDirty = 0;
  mutable std::mutex m_criticalSection;
  // Runs a developer's change (see deployTroop).
  bool developerChange(const std::function<bool()>& change);
  // The thread of the computer players' pass under way (none between passes), and the records taken
  // again on other threads meanwhile; a leaf lock.
  std::mutex m_thinkPassLock;
  std::thread::id m_thinkingThread;
  struct RecordTakenInPass {
    int list;
    int index;
    std::thread::id taker;
  };
  std::vector<RecordTakenInPass> m_recordsTakenInPass;
  // Set while m_recordsTakenInPass holds a record: the orders of a pass look at the list only then.
  std::atomic<bool> m_bRecordsTakenInPass{false};
};

// True when every cargo and carrier link of the count troops names one of them and no chain of cargo
// leads back to a troop already in it.
bool checkTroopCargoLinks(const KRVCTroop* troops, int count);

// The one world of the running program; null while none exists.
KRVCGame* getGame();
// The sound-effect volume setting of the running program's world (0 without one).
int getSeVolume();
