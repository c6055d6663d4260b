// Building a playable world from a map file: the file is read and checked whole before the world
// is touched, so a refused map leaves the game in memory as it was.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "world/files/content_check.h"
#include "world/files/map_file.h"
#include "world/model/game.h"
#include "world/model/record_stream.h"

namespace {

std::string checkMapContents(const KRVCWorldTables& tables, const KRVCMapData& map) {
  const int w = map.info.m_width;
  const int h = map.info.m_height;
  for (const KRVCMapHex& hex : map.hexes) {
    if (std::string reason = checkLandIndex(tables, hex.land); !reason.empty()) return reason;
    if (hex.owner > kMapCountries) return "建物の所属が正しくありません";
  }
  for (const KRVCMapCountry& country : map.countries) {
    if (country.control > KRVCCountry::Computer) return "陣営の参戦設定が正しくありません";
  }
  if (std::string reason = checkLabels(map.labels.data(), static_cast<int>(map.labels.size()), w, h); !reason.empty())
    return reason;
  for (const auto& list : map.troops) {
    std::string reason = checkTroopList(tables, list.data(), static_cast<int>(list.size()), w, h);
    if (reason.empty()) reason = checkCarriedTroops(list.data(), static_cast<int>(list.size()));
    if (!reason.empty()) return reason;
  }
  return {};
}

}  // namespace

bool KRVCGame::loadMapFile(const char* path) {
  KRVCMapData map;
  KRVCMapFileDescriptor reader;
  reader.assign(&map);
  if (!reader.readFile(path)) {
    m_lastFileError = reader.getError();
    // A missing file or one that is no map at all is the caller's to report; a damaged one is
    // reported here with what is wrong with it.
    if (!m_lastFileError.empty()) KRVCFormatError(m_lastFileError).report(nullptr);
    return false;
  }
  return buildFromMapData(map);
}

bool KRVCGame::loadMapData(const std::uint8_t* image, std::size_t length) {
  KRVCMapData map;
  KRVCMapFileDescriptor reader;
  reader.assign(&map);
  if (!reader.parse({image, length})) {
    m_lastFileError = reader.getError().empty() ? std::string("マップファイルではありません") : reader.getError();
    KRVCFormatError(m_lastFileError).report(nullptr);
    return false;
  }
  return buildFromMapData(map);
}

bool KRVCGame::buildFromMapData(const KRVCMapData& map) {
  m_lastFileError = checkMapContents(m_tables, map);
  if (!m_lastFileError.empty()) {
    KRVCFormatError(m_lastFileError).report(nullptr);
    return false;
  }
  clearGameData();
  convertMap(map);
  if (!buildFromMap()) return false;
  armMissileBases(map);
  // A game begun from a map is a new game, not a resumed one.
  m_currentSavePath.clear();
  return true;
}

void KRVCGame::armMissileBases(const KRVCMapData& map) {
  // The editor stores a building's missile on its hex; a number beyond the weapon table names none.
  for (KRVCBuilding& b : m_buildings) {
    const int kind = map.hexes[static_cast<std::size_t>(b.m_col + b.m_row * map.info.m_width)].missileKind;
    b.m_missileWeapon = static_cast<std::uint16_t>(kind >= 1 && kind <= m_tables.getWeaponCount() ? kind : 0);
  }
}

void KRVCGame::convertMap(const KRVCMapData& map) {
  m_mapInfo = map.info;
  for (int k = 0; k < kCountries; ++k) {
    const KRVCMapCountry& from = map.countries[k];
    KRVCCountry& to = m_countries[k];
    // The run totals at the end of the record are left to the first run of the game.
    const auto received = to.m_moneyReceived;
    const auto spent = to.m_moneySpent;
    const auto produced = to.m_unitsProduced;
    const auto lost = to.m_unitsLost;
    to = KRVCCountry{};
    std::memcpy(to.m_name, from.name, sizeof(to.m_name));
    terminateText(to.m_name);
    to.m_aiLevel = from.aiLevel;
    to.m_control = from.control;
    to.m_productTypeId = from.productTypeId;
    to.m_alliance = from.alliance;
    if (from.control != KRVCCountry::NotTakingPart) to.m_alliance = static_cast<std::uint8_t>(to.m_alliance | 1 << k);
    to.m_bgm = from.bgm;
    to.m_troopLimit = from.troopLimit;
    to.m_money = from.money;
    const bool taking = from.control != KRVCCountry::NotTakingPart;
    to.m_playState = taking ? KRVCCountry::InPlay : KRVCCountry::NotInPlay;
    to.m_marketIndex = taking ? 100 : 0;
    to.m_moneyReceived = received;
    to.m_moneySpent = spent;
    to.m_unitsProduced = produced;
    to.m_unitsLost = lost;
  }
  m_rules = map.rules;
  for (int i = 0; i < map.hexCount(); ++i) {
    const KRVCMapHex& hex = map.hexes[static_cast<std::size_t>(i)];
    KRVCMapCell& cell = m_pCells[i];
    cell.m_land = hex.land;
    cell.m_image = hex.image;
    cell.m_roads = hex.roads;
    cell.m_mapByte = hex.lines;
    // The owner waits here until buildBuildings turns it into a building number.
    m_pOccupancy[i].m_building = hex.owner;
  }
  noteTerrainChanged();
  std::copy(map.labels.begin(), map.labels.end(), m_pLabels.get());
  for (int n = 0; n < kCountries; ++n) {
    std::copy(map.troops[n].begin(), map.troops[n].end(), m_firstLists[n].get());
    for (std::size_t i = 0; i < map.troops[n].size(); ++i) terminateText(m_firstLists[n][i].m_name);
  }
  noteTroopListsReplaced();
  // A map without (all of) its production types leaves the rest as the previous game had them.
  std::copy_n(map.productTypes.begin(), map.productTypeCount, m_countryProductTypes.begin());
}

void KRVCGame::clearGameData() {
  std::fill_n(m_pCells.get(), kMaxHexes, KRVCMapCell{});
  noteTerrainChanged();
  std::fill_n(m_pOccupancy.get(), kMaxHexes, KRVCHexOccupancy{});
  std::fill_n(m_pHexMarks.get(), kMaxHexes, std::uint16_t{0});
  clearLabels();
  for (int n = 0; n < kCountries; ++n) {
    m_firstCounts[n] = 0;
    m_secondCounts[n] = 0;
    std::fill_n(m_firstLists[n].get(), kTroopsPerList, KRVCTroop{});
    std::fill_n(m_secondLists[n].get(), kTroopsPerList, KRVCTroop{});
  }
  m_buildings.clear();
  m_pillboxes.clear();
  m_viewOrigin[0] = m_viewOrigin[1] = 0;
  m_randomPool.fill();
  m_hourStats.clear();
  m_history.clear();
  m_gameStatus.m_clock = 0;
  m_gameStatus.m_viewerMask = 0;
  m_gameStatus.m_viewerBit = 0;
  m_gameStatus.m_gameOver = 0;
  for (auto& time : m_gameStatus.m_allianceTimes) time = -1;
}

bool KRVCGame::buildFromMap() {
  buildBuildings();
  computeShoreMasks();
  indexLabels();
  placeTroops(false);
  refillAllTroops();
  int participants = 0;
  for (int n = 0; n < kCountries; ++n) participants |= takesPart(n) ? 1 << n : 0;
  for (int n = 0; n < kCountries; ++n) {
    if (takesPart(n)) m_countries[n].m_alliance = static_cast<std::uint8_t>(m_countries[n].m_alliance & participants);
  }
  resetRedrawMask();
  m_gameStatus.m_localCountry = -1;
  return true;
}

void KRVCGame::turnIntoLargeCity(int col, int row) {
  const int largeCity = m_tables.getSpecialLand(KRVCWorldTables::LargeCityLand);
  // Without a large-city terrain the capital keeps its own terrain.
  if (largeCity < 0) return;
  KRVCMapCell& cell = getCell(col, row);
  cell.m_land = static_cast<std::uint8_t>(largeCity);
  cell.m_image = static_cast<std::uint16_t>(m_tables.getLandImage(largeCity));
  if (KRVCBuilding* building = findBuildingAt(col, row)) {
    building->m_land = static_cast<std::uint8_t>(largeCity);
    building->m_durability = static_cast<std::uint8_t>(std::min<int>(building->m_durability, m_tables.getLandDurability(largeCity)));
    building->m_occupation = static_cast<std::uint8_t>(std::min<int>(building->m_occupation, m_tables.getLandOccupation(largeCity)));
  }
  noteTerrainChanged();
}

void KRVCGame::buildBuildings() {
  // Built aside and swapped in under the lock: windows and the think thread read these lists under
  // it, and a list growing in place moves its storage.
  std::vector<KRVCBuilding> buildings;
  std::vector<KRVCPillbox> pillboxes;
  const KRVCMapSize size = getMapSize();
  for (int row = 0; row < size.height; ++row) {
    for (int col = 0; col < size.width; ++col) {
      KRVCHexOccupancy& occupancy = getOccupancy(col, row);
      KRVCMapCell& cell = getCell(col, row);
      const int category = m_tables.getLandCategory(cell.m_land);
      if (category <= KRVCLandStructure) {
        occupancy.m_building = 0;
        if (category == KRVCLandPillbox) {
          KRVCPillbox pillbox;
          pillbox.m_col = col;
          pillbox.m_row = row;
          pillbox.m_durability = static_cast<std::uint8_t>(m_tables.getLandDurability(cell.m_land));
          pillboxes.push_back(pillbox);
        }
        continue;
      }
      int owner = occupancy.m_building;
      occupancy.m_building = 0;
      if (owner != 0 && !takesPart(owner - 1)) {
        owner = 0;
        // The building number is not set yet, so only the cell changes here; the building is
        // then made on the large city's terrain with its full values.
        if (category == KRVCLandCapital) turnIntoLargeCity(col, row);
      }
      KRVCBuilding building;
      building.m_land = cell.m_land;
      building.m_owner = static_cast<std::uint8_t>(owner);
      building.m_col = col;
      building.m_row = row;
      building.m_durability = static_cast<std::uint8_t>(m_tables.getLandDurability(cell.m_land));
      building.m_occupation = static_cast<std::uint8_t>(m_tables.getLandOccupation(cell.m_land));
      building.m_startOwner = static_cast<std::uint8_t>(owner);
      buildings.push_back(building);
      occupancy.m_building = static_cast<std::uint16_t>(buildings.size());
    }
  }
  {
    const std::lock_guard<std::mutex> lock(m_criticalSection);
    m_buildings.swap(buildings);
    m_pillboxes.swap(pillboxes);
  }
  noteTerrainChanged();
}

void KRVCGame::computeShoreMasks() {
  const KRVCMapSize size = getMapSize();
  auto isWater = [this](int land) {
    const int category = std::min(m_tables.getLandCategory(land), static_cast<int>(KRVCLandStructure));
    return category == KRVCLandShallows || category == KRVCLandSea;
  };
  for (int row = 0; row < size.height; ++row) {
    for (int col = 0; col < size.width; ++col) {
      KRVCHexOccupancy& occupancy = getOccupancy(col, row);
      occupancy.m_shoreMask = 0;
      if (!isWater(getCell(col, row).m_land)) continue;
      for (int d = 0; d < kHexDirections; ++d) {
        KRVCPoint n;
        getNeighbourHex(n, col, row, d);
        if (n.x >= 0 && !isWater(getCell(n.x, n.y).m_land)) occupancy.m_shoreMask = static_cast<std::uint8_t>(occupancy.m_shoreMask | 1 << d);
      }
    }
  }
}

int KRVCGame::indexLabels() {
  const int count = getLabelCount();
  for (int i = 0; i < count; ++i) {
    const KRVCMapLabel& label = m_pLabels[i];
    // An empty slot is no label: numbering it would hide a real label on its hex (usually 0, 0).
    if (label.m_text[0] == 0 || !isOnMap(label.m_col, label.m_row)) continue;
    getOccupancy(label.m_col, label.m_row).m_label = static_cast<std::uint16_t>(i + 1);
  }
  return count;
}

void KRVCGame::placeTroops(bool savedGame) {
  auto highWater = [this](int list) {
    for (int i = kTroopsPerList - 1; i >= 0; --i) {
      if (getTroop(list, i).m_inUse != 0) return i + 1;
    }
    return 0;
  };
  // Stored troops of a new map that found no room in a building on their hex.
  std::vector<KRVCTroopRef> unhoused;
  for (int n = 0; n < kCountries; ++n) {
    m_firstCounts[n] = highWater(n);
    for (int i = 0; i < m_firstCounts[n]; ++i) {
      KRVCTroop& t = getTroop(n, i);
      // Fatigue above its top would make a troop fit again by the fitness test: files give at most 50.
      t.m_fatigue = std::min<std::uint16_t>(t.m_fatigue, KRVCTroop::kMaxFatigue);
      if (t.m_inUse == 0 || !isOnMap(t.m_col, t.m_row)) continue;
      const int layer = m_tables.getDomain(t.m_weapon);
      if (t.getAliveState() != 0) {
        if (!t.hasFlag(KRVCTroop::Carried) && !t.hasFlag(KRVCTroop::Stored)) {
          setHexTroop(t.m_col, t.m_row, layer, n + 1, i);
        } else if (t.hasFlag(KRVCTroop::Stored) && !savedGame) {
          KRVCBuilding* building = findBuildingAt(t.m_col, t.m_row);
          if (building == nullptr || !building->addStationed(n, i))
            unhoused.push_back(KRVCTroopRef{static_cast<std::int16_t>(n), static_cast<std::int16_t>(i), 0});
        }
      } else if (!isRuleOn(KRVCRuleStoring)) {
        setHexProducingTroop(t.m_col, t.m_row, layer, n + 1, i);
      }
    }
    const int second = kSecondListBase + n;
    m_secondCounts[n] = highWater(second);
    for (int i = 0; i < m_secondCounts[n]; ++i) {
      const KRVCTroop& t = getTroop(second, i);
      if (t.m_inUse == 0 || !isOnMap(t.m_col, t.m_row)) continue;
      if (!t.hasFlag(KRVCTroop::Carried) && !t.hasFlag(KRVCTroop::Stored))
        setHexTroop(t.m_col, t.m_row, m_tables.getDomain(t.m_weapon), second, i);
    }
  }
  if (savedGame) return;
  // The editor lets a map hold troops that the game has no place for: a stored troop whose hex has
  // no building or no free slot, and a troop whose hex slot a later troop of the map took (the
  // editor shows the later one there). Left so, they would be in play on no hex and in no building.
  // A stored one stands on its hex when that is free; a troop with no place at all is left out of
  // the game with its cargo, as the map shows it nowhere.
  bool changed = false;
  for (int n = 0; n < kCountries; ++n) {
    for (int i = 0; i < m_firstCounts[n]; ++i) {
      const KRVCTroop& t = getTroop(n, i);
      if (t.m_inUse == 0 || !isOnMap(t.m_col, t.m_row) || t.getAliveState() == 0) continue;
      if (t.hasFlag(KRVCTroop::Carried) || t.hasFlag(KRVCTroop::Stored)) continue;
      if (isHexLayerHeldBy(t.m_col, t.m_row, m_tables.getDomain(t.m_weapon), n, i)) continue;
      eraseTroop(n, i);
      changed = true;
    }
  }
  for (const KRVCTroopRef& ref : unhoused) {
    KRVCTroop& t = getTroop(ref.list, ref.index);
    if (t.m_inUse == 0) continue;
    const int layer = m_tables.getDomain(t.m_weapon);
    if (isHexLayerTaken(t.m_col, t.m_row, layer)) {
      eraseTroop(ref.list, ref.index);
    } else {
      t.m_flags = static_cast<std::uint16_t>(t.m_flags & ~KRVCTroop::Stored);
      setHexTroop(t.m_col, t.m_row, layer, ref.list + 1, ref.index);
    }
    changed = true;
  }
  if (!changed) return;
  for (int n = 0; n < kCountries; ++n) {
    while (m_firstCounts[n] > 0 && getTroop(n, m_firstCounts[n] - 1).m_inUse == 0) --m_firstCounts[n];
  }
  noteTroopListsReplaced();
}
