#include "world/model/game.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "platform/core/files.h"
#include "world/data/data_path.h"
#include "world/model/game_tables_view.h"
#include "world/rules/combat_rules.h"
#include "world/rules/detection_map.h"
#include "world/rules/side_maps.h"

namespace {
KRVCGame* g_pGame = nullptr;
}  // namespace

KRVCGame* getGame() { return g_pGame; }

const char* const KRVCPictureLoader::kPictureFiles[kPictureCount] = {
    "land32_base.bmp", "land32_build.bmp", "land16_base.bmp", "land16_build.bmp", "category.bmp", "hq1.bmp",
    "hq2.bmp",         "hqc1.bmp",         "hqc2.bmp",         "unit32.bmp",       "exnum.bmp",    "panel_btn.bmp",
};

KRVCGameData::KRVCGameData(const KRVCWorldTables& tables, KRVCPictureLoader* pictures)
    : m_tables(tables), m_pPictures(pictures) {}

KRVCGameData::KRVCGameData(const std::string& dataFolder, KRVCPictureLoader* pictures)
    : m_dataFolder(dataFolder),
      m_pGameTables(std::make_unique<KRVCGameTables>()),
      m_pTablesView(std::make_unique<KRVCGameTablesView>(*m_pGameTables)),
      m_tables(*m_pTablesView),
      m_pPictures(pictures) {}

KRVCGameData::~KRVCGameData() { releasePictures(); }

void KRVCGameData::loadTables() {
  if (m_pGameTables) m_pGameTables->loadAll(m_dataFolder);
}

void KRVCGameData::loadPictures() {
  if (m_pPictures == nullptr) return;
  int loaded = 0;
  try {
    for (; loaded < KRVCPictureLoader::kPictureCount; ++loaded) m_pPictures->load(loaded, KRVCPictureLoader::kPictureFiles[loaded]);
  } catch (...) {
    for (int i = 0; i < loaded; ++i) m_pPictures->release(i);
    throw;
  }
  m_bPicturesLoaded = true;
}

void KRVCGameData::releasePictures() {
  if (!m_bPicturesLoaded) return;
  for (int i = 0; i < KRVCPictureLoader::kPictureCount; ++i) m_pPictures->release(i);
  m_bPicturesLoaded = false;
}

KRVCGame::KRVCGame(const KRVCWorldTables& tables, KRVCSettingsStore& settings, KRVCPictureLoader* pictures)
    : KRVCGameData(tables, pictures), m_settings(settings) {
  constructWorld();
}

KRVCGame::KRVCGame(const std::string& dataFolder, KRVCSettingsStore& settings, KRVCPictureLoader* pictures)
    : KRVCGameData(dataFolder, pictures), m_settings(settings) {
  m_pTablesView->setGame(this);
  constructWorld();
}

void KRVCGame::constructWorld() {
  if (g_pGame != nullptr) throw std::logic_error("only one world may exist");
  m_capturePair[0] = m_capturePair[1] = 255;
  m_gameStatus.m_localCountry = -1;
  for (auto& time : m_gameStatus.m_allianceTimes) time = -1;
  // The per-hex arrays and the troop lists are allocated once and never moved, so a hex index or a
  // (list, index) pair stays valid for the whole run.
  m_pCells = std::make_unique<KRVCMapCell[]>(kMaxHexes);
  m_pOccupancy = std::make_unique<KRVCHexOccupancy[]>(kMaxHexes);
  m_pHexMarks = std::make_unique<std::uint16_t[]>(kMaxHexes);
  for (int c = 0; c < kCountries; ++c) {
    m_firstLists[c] = std::make_unique<KRVCTroop[]>(kTroopsPerList);
    m_secondLists[c] = std::make_unique<KRVCTroop[]>(kTroopsPerList);
  }
  m_pLabels = std::make_unique<KRVCMapLabel[]>(kLabelSlots);
  m_history.attach(this);
  // The data files, then their checksums (the tables load gcnt.dat before summing it, so a first
  // run sums the file it has just made).
  loadTables();
  m_netPlayerData.titleVersion = static_cast<std::uint16_t>(getTitleVersion());
  m_netPlayerData.programVersion = static_cast<std::uint16_t>(getProgramVersion());
  if (m_pGameTables) {
    for (int i = 0; i < 4; ++i) m_netPlayerData.checksums[i] = m_pGameTables->checksums[i];
  }
  loadPictures();
  m_rules.setNumber = 0;
  m_settings.readSettings();
  if (m_pGameTables) ensureSaveFolders();
  resetSelectionCursors();
  g_pGame = this;
  createSideMaps();
}

void KRVCGame::ensureSaveFolders() {
  // A folder that exists is left alone; one that cannot be made is no error here: saving into it
  // reports the failure when it happens.
  for (const char* folder : {"save", "NetSave", "NetSave\\LogFile", "save\\autosave", "save\\autosave\\Timesave"}) {
    const std::string path = makeDataPath(folder, KRVCDataFolderProgram);
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) CreateDirectoryA(path.c_str(), nullptr);
  }
}

KRVCGame::~KRVCGame() {
  if (g_pGame == this) g_pGame = nullptr;
  m_pRedrawMask.reset();
  releasePictures();
  m_pCells.reset();
  m_pOccupancy.reset();
  m_pHexMarks.reset();
  for (int c = 0; c < kCountries; ++c) {
    m_firstLists[c].reset();
    m_secondLists[c].reset();
  }
  m_pLabels.reset();
  m_settings.writeSettings();
}

const KRVCProductType& KRVCGame::getProductType(int id) const {
  static const KRVCProductType kNone{};
  if (m_pGameTables == nullptr) return kNone;
  return m_pGameTables->products.getProductType(id);
}

bool KRVCGame::setRuleSet(int index) {
  if (m_pGameTables == nullptr || index < 0 || index >= KRVC_RULE_SET_COUNT) return false;
  m_rules = m_pGameTables->ruleSets[index].values;
  return true;
}

void KRVCGame::issueTroopCommand(int side, int troop, const KRVCTroopCommand& given) {
  KRVCTroopCommand order = given;
  if (!screenOrderOfPass(side, troop, order)) return;
  m_bSaved = 0;
  if (order.flags & KRVCTroopCommand::Player) m_queue.appendPlayerOrder(side, troop, order);
  if (m_pHooks->submitTroopCommand(side, troop, order)) return;
  m_queue.appendMinuteOrder(side, troop, order);
}

bool KRVCGame::setMapSize(int width, int height) {
  if (width < 1 || height < 1 || width > KRVCMapInfo::kMaxSize || height > KRVCMapInfo::kMaxSize) return false;
  m_mapInfo.m_width = static_cast<std::uint8_t>(width);
  m_mapInfo.m_height = static_cast<std::uint8_t>(height);
  std::fill_n(m_pCells.get(), kMaxHexes, KRVCMapCell{});
  std::fill_n(m_pOccupancy.get(), kMaxHexes, KRVCHexOccupancy{});
  std::fill_n(m_pHexMarks.get(), kMaxHexes, std::uint16_t{0});
  noteTerrainChanged();
  resetRedrawMask();
  return true;
}

int KRVCGame::getMoveCost(int col, int row, int moveType) const {
  const KRVCMapCell& cell = getCell(col, row);
  const int own = m_tables.getLandMoveCost(cell.m_land, moveType);
  const int roadLand = m_tables.getSpecialLand(KRVCWorldTables::RoadLand);
  int road = 0;
  if (cell.m_roads != 0 && roadLand >= 0 && m_tables.getLandCategory(cell.m_land) < 10) {
    road = m_tables.getLandMoveCost(roadLand, moveType);
  }
  if (own == 0) return road;
  if (road == 0) return own;
  return own < road ? own : road;
}

bool KRVCGame::isFriendlyCountry(int a, int b) const {
  if (a == b) return true;
  if (a < 0 || a >= kCountries || b < 0 || b >= 8) return false;
  return (m_countries[a].m_alliance >> b) & 1;
}

int KRVCGame::getFriendMask(int country) const {
  // Country 8 (no side) has no alliance record of its own: only its own bit.
  int mask = country >= 0 && country < kCountries ? m_countries[country].m_alliance : 0;
  if (isFriendlyCountry(country, 8)) mask |= 0x100;
  return mask;
}

int KRVCGame::getTroopCount(int list) const {
  if (list >= kSecondListBase) return m_secondCounts[list - kSecondListBase];
  return m_firstCounts[list];
}

KRVCTroop& KRVCGame::getTroop(int list, int index) {
  // A record handed out for writing: the searches of a troop pass read it afresh for the rest of
  // the step.
  if (m_troopPositions.isKept()) m_troopPositions.noteTouched(list, index);
  return list >= kSecondListBase ? m_secondLists[list - kSecondListBase][index] : m_firstLists[list][index];
}

const KRVCTroop& KRVCGame::getTroop(int list, int index) const {
  return list >= kSecondListBase ? m_secondLists[list - kSecondListBase][index] : m_firstLists[list][index];
}

KRVCTroop* KRVCGame::findTroop(int list, int index) {
  if (!isValidListCode(list) || index < 0 || index >= getTroopCount(list)) return nullptr;
  return &getTroop(list, index);
}

const KRVCTroop* KRVCGame::findTroop(int list, int index) const {
  if (!isValidListCode(list) || index < 0 || index >= getTroopCount(list)) return nullptr;
  return &getTroop(list, index);
}

KRVCTroop* KRVCGame::findLiveTroop(int list, int index) {
  KRVCTroop* t = findTroop(list, index);
  return t != nullptr && t->m_inUse != 0 ? t : nullptr;
}

const KRVCTroop* KRVCGame::findLiveTroop(int list, int index) const {
  const KRVCTroop* t = findTroop(list, index);
  return t != nullptr && t->m_inUse != 0 ? t : nullptr;
}

int KRVCGame::countLiveTroops(int list) const {
  int n = 0;
  for (int i = 0; i < getTroopCount(list); ++i) n += getTroop(list, i).m_inUse == 1 ? 1 : 0;
  return n;
}

int KRVCGame::allocateTroop(int list) {
  if (!isValidListCode(list)) return -1;
  int& count = list >= kSecondListBase ? m_secondCounts[list - kSecondListBase] : m_firstCounts[list];
  // A record that a waiting production order has claimed stays the order's. Only in a game of one
  // machine: each machine of a network game knows its own player's claims alone, so every machine
  // takes the first free record alike, and an order whose record went is refused when it applies.
  // Held until the record is taken, so that no production claims it in between.
  const std::lock_guard<std::recursive_mutex> claims(m_queue.getLock());
  const int first = list < kCountries && !isNetworkGame() ? m_queue.findUnclaimedTroopSlot(*this, list) : 0;
  if (first < 0) return -1;
  for (int i = first; i < kTroopsPerList; ++i) {
    KRVCTroop& t = getTroop(list, i);
    if (i < count && t.m_inUse != 0) continue;
    if (i < count) forgetOrdersNaming(list, i);
    t = KRVCTroop{};
    t.m_inUse = 1;
    noteTroopPlaced(t);
    if (i >= count) count = i + 1;
    return i;
  }
  return -1;
}

void KRVCGame::forgetOrdersNaming(int list, int index) {
  // Orders keep a troop as (list, index): one still naming the troop that held this record would
  // act on the new troop.
  m_queue.forgetTroop(list, index);
  const std::lock_guard<std::mutex> lock(m_thinkPassLock);
  if (m_thinkingThread != std::thread::id{} && m_thinkingThread != std::this_thread::get_id()) {
    m_recordsTakenInPass.push_back({list, index, std::this_thread::get_id()});
    m_bRecordsTakenInPass.store(true, std::memory_order_release);
    return;
  }
  forgetTroopsNaming(list, index);
}

void KRVCGame::beginThinkPass() {
  const std::lock_guard<std::mutex> lock(m_thinkPassLock);
  m_thinkingThread = std::this_thread::get_id();
}

void KRVCGame::endThinkPass() {
  const std::lock_guard<std::mutex> lock(m_thinkPassLock);
  for (const RecordTakenInPass& taken : m_recordsTakenInPass) {
    forgetTroopsNaming(taken.list, taken.index);
    // The new troop's computer-player fields are those a new troop has: what the pass wrote there
    // came from a record being written.
    KRVCTroop& t = getTroop(taken.list, taken.index);
    t.aiTask = KRVCAiTask{};
    t.aiEvent = KRVCAiEvent{};
  }
  m_recordsTakenInPass.clear();
  m_bRecordsTakenInPass.store(false, std::memory_order_release);
  m_thinkingThread = {};
}

bool KRVCGame::screenOrderOfPass(int side, int troop, KRVCTroopCommand& order) {
  if (!m_bRecordsTakenInPass.load(std::memory_order_acquire) || (order.flags & KRVCTroopCommand::Player) != 0) return true;
  const std::lock_guard<std::mutex> lock(m_thinkPassLock);
  const std::thread::id self = std::this_thread::get_id();
  for (const RecordTakenInPass& taken : m_recordsTakenInPass) {
    // The thread that took the record knows the troop it put there.
    if (taken.taker == self) continue;
    if (side == taken.list && troop == taken.index) return false;
    forgetNamedTroop(order, taken.list, taken.index);
  }
  return true;
}

void KRVCGame::forgetTroopsNaming(int list, int index) {
  for (int c = 0; c < kCountries; ++c)
    for (const int holderList : {c, c + kSecondListBase})
      for (int i = 0; i < getTroopCount(holderList); ++i) {
        const KRVCTroop& holder = std::as_const(*this).getTroop(holderList, i);
        if (holder.m_inUse == 0) continue;
        if (holder.m_command.code != KRVCActionNone) {
          KRVCTroopCommand order = holder.m_command;
          if (forgetNamedTroop(order, list, index)) getTroop(holderList, i).m_command = order;
        }
        // A computer player's task too: it would go on with the new troop.
        if (holder.aiTask.kind != KRVCAiTaskNone) {
          KRVCAiTask task = holder.aiTask;
          if (forgetNamedTroop(task, holderList, list, index)) getTroop(holderList, i).aiTask = task;
        }
      }
  // A troop lost aboard leaves its place in its carrier's cargo (of the same list) naming the record:
  // the new troop would be counted, moved, unloaded and lost as that carrier's cargo.
  for (int i = 0; i < getTroopCount(list); ++i) {
    KRVCTroop& carrier = getTroop(list, i);
    if (carrier.m_inUse == 0) continue;
    if (carrier.holdsCargoLink(index)) carrier.removeCarried(list, index);
  }
}

int KRVCGame::allocateStoredTroop(int list, KRVCBuilding& building) {
  if (!isValidListCode(list) || !building.hasFreeSlot()) return -1;
  const int index = allocateTroop(list);
  if (index < 0) return -1;
  building.addStationed(list, index);
  KRVCTroop& t = getTroop(list, index);
  t.m_flags |= KRVCTroop::Stored;
  t.m_col = static_cast<std::uint8_t>(building.m_col);
  t.m_row = static_cast<std::uint8_t>(building.m_row);
  noteTroopPlaced(t);
  return index;
}

const KRVCTroop* KRVCGame::getCargoTroop(int list, const KRVCTroop& carrier, int slot) const {
  const int link = carrier.m_cargo[slot];
  if (link == 0) return nullptr;
  // A passenger lost aboard leaves its link until its record is taken again: its place is free.
  return findLiveTroop(list, link - 1);
}

std::vector<int> KRVCGame::getCargoIndexes(int list, const KRVCTroop& carrier) const {
  std::vector<int> indexes;
  for (int slot = 0; slot < KRVCTroop::kCargoSlots; ++slot)
    if (getCargoTroop(list, carrier, slot)) indexes.push_back(carrier.m_cargo[slot] - 1);
  return indexes;
}

bool KRVCGame::checkCargoLinks(int list) const {
  if (!isValidListCode(list)) return false;
  return checkTroopCargoLinks(&getTroop(list, 0), getTroopCount(list));
}

bool checkTroopCargoLinks(const KRVCTroop* troops, int count) {
  for (int i = 0; i < count; ++i) {
    const KRVCTroop& t = troops[i];
    if (t.m_carrier > count) return false;
    for (std::uint16_t link : t.m_cargo) {
      if (link > count) return false;
    }
  }
  // Walk from every troop down its cargo; meeting a troop still on the path means a cycle.
  std::vector<std::uint8_t> state(static_cast<std::size_t>(count), 0);  // 0 new, 1 on the path, 2 done
  std::vector<std::pair<int, int>> stack;
  for (int root = 0; root < count; ++root) {
    if (state[root] != 0) continue;
    stack.push_back({root, 0});
    state[root] = 1;
    while (!stack.empty()) {
      auto& [troop, slot] = stack.back();
      if (slot == KRVCTroop::kCargoSlots) {
        state[troop] = 2;
        stack.pop_back();
        continue;
      }
      const int link = troops[troop].m_cargo[slot++];
      if (link == 0) continue;
      const int next = link - 1;
      if (state[next] == 1) return false;
      if (state[next] == 0) {
        state[next] = 1;
        stack.push_back({next, 0});
      }
    }
  }
  return true;
}

void KRVCGame::refillAllTroops() {
  for (int list = 0; list < kCountries; ++list) {
    for (int i = 0; i < getTroopCount(list); ++i) {
      KRVCTroop& t = getTroop(list, i);
      if (t.m_inUse != 1) continue;
      t.m_strength = static_cast<std::uint8_t>(t.getFullStrength());
      t.setPack(t.m_pack);
    }
  }
}

KRVCBuilding* KRVCGame::findBuildingAt(int col, int row) {
  return const_cast<KRVCBuilding*>(static_cast<const KRVCGame*>(this)->findBuildingAt(col, row));
}

const KRVCBuilding* KRVCGame::findBuildingAt(int col, int row) const {
  if (!isOnMap(col, row)) return nullptr;
  const int number = getOccupancy(col, row).m_building;
  if (number < 1 || number > static_cast<int>(m_buildings.size())) return nullptr;
  return &m_buildings[number - 1];
}

int KRVCGame::getLabelCount() const {
  for (int slot = kLabelSlots - 1; slot >= 0; --slot) {
    if (isLabelSlotUsed(slot)) return slot + 1;
  }
  return 0;
}

void KRVCGame::clearLabels() { std::fill_n(m_pLabels.get(), kLabelSlots, KRVCMapLabel{}); }

void KRVCGame::resetRedrawMask() {
  m_pRedrawMask = std::make_unique<KRVCHexMask>(m_mapInfo.m_width, m_mapInfo.m_height);
  m_pRedrawMask->setAll();
  createSideMaps();
}

void KRVCGame::createSideMaps() {
  m_pDetectionMap = std::make_unique<KRVCDetectionMap>(*this);
  m_pInterceptMap = std::make_unique<KRVCInterceptMap>(*this);
  m_pJammingMap = std::make_unique<KRVCJammingMap>(*this);
  // A new map is seen as the rules say from the start, not only after the clock's first minute.
  updateVisibility();
}

void KRVCGame::recordKills(int country, int units) {
  if (m_hourStats.empty() || country < 0 || country >= kCountries) return;
  m_hourStats.back().m_country[country].kills += units;
  m_bHourStatsChanged = 1;
}

void KRVCGame::recordLosses(int country, int weapon, int units) {
  if (m_hourStats.empty() || country < 0 || country >= kCountries) return;
  auto& block = m_hourStats.back().m_country[country];
  block.losses += units;
  block.valueLost += units * m_tables.getPrice(weapon);
  m_bHourStatsChanged = 1;
}

void KRVCGame::resetSelectionCursors() {
  for (auto& cursors : m_selectionCursors) cursors.fill(-1);
}
