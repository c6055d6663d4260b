/*
 * Keeps a copy of troop hexes in step with the records during a pass and answers box searches from
 * it. The outermost beginKeeping fills the copy through refreshAll; after that, noteTroopPlaced
 * turns a record's address into slot and index, and set refiles the troop. Positions, tile entries
 * and each troop's place within its tile describe the same thing and must change together. A
 * change to a tile's entries must also renew its version, since results worked out from a tile are
 * held valid by that number.
 */
#include "world/model/troop_positions.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "world/model/game.h"
#include "world/rules/side_maps.h"

// The header only forward-declares KRVCGame and so repeats its sizes as numbers. A mismatch fails
// here at compile time instead of overrunning the arrays.
static_assert(KRVCTroopPositions::kTroopsPerList == KRVCGame::kTroopsPerList);
static_assert(KRVCTroopPositions::kLists == 2 * KRVCGame::kCountries);

namespace {
// Every copy draws its tile versions from here, so that no two tiles anywhere share one.
std::atomic<std::uint64_t> g_lastTileVersion{0};
}  // namespace

void KRVCTroopPositions::renewTileVersion(int tile) const {
  // Only uniqueness matters, so relaxed ordering is enough. The first number given is 1, which
  // keeps 0 for a version not yet drawn.
  m_tileVersions[tile] = g_lastTileVersion.fetch_add(1, std::memory_order_relaxed) + 1;
}

void KRVCTroopPositions::renewTilePlaces(int tile) const {
  renewTileVersion(tile);
  m_tilePlacesVersions[tile] = g_lastTileVersion.fetch_add(1, std::memory_order_relaxed) + 1;
}

void KRVCTroopPositions::renewAllTileVersions() const {
  for (int tile = 0; tile < kTilesPerSide * kTilesPerSide; ++tile) renewTileVersion(tile);
}

// Puts the two lists of each country into one dense range: list 3 is slot 3, and kSecondListBase +
// 3 is slot 11.
int KRVCTroopPositions::slotOf(int list) {
  return list >= KRVCGame::kSecondListBase ? KRVCGame::kCountries + list - KRVCGame::kSecondListBase : list;
}

void KRVCTroopPositions::beginKeeping(const KRVCGame& world) {
  if (m_nKeepers++ != 0) return;
  m_keeper = std::this_thread::get_id();
  // Watched maps taken in an earlier pass are dropped here, so that each is fetched again when
  // first asked for.
  m_watchedTaken.fill(false);
  refreshAll(world);
}

const std::uint8_t* KRVCTroopPositions::watchedHexes(const KRVCGame& world, int country, int plane) const {
  if (country < 0 || country >= KRVCGame::kCountries || plane < 0 || plane >= kWatchPlanes) return nullptr;
  const int key = country * kWatchPlanes + plane;
  std::vector<std::uint8_t>& hexes = m_watched[key];
  if (!m_watchedTaken[key]) {
    const KRVCMapSize size = world.getMapSize();
    hexes.resize(static_cast<std::size_t>(size.width) * size.height);
    world.getInterceptMap().takeWatched(country, plane, size.width, size.height, hexes.data());
    m_watchedTaken[key] = true;
  }
  return hexes.data();
}

void KRVCTroopPositions::endKeeping() {
  if (--m_nKeepers != 0) return;
  endStep();
  // A default thread id matches no running thread, so noteTouched ignores writes made outside a
  // pass.
  m_keeper = std::thread::id();
}

void KRVCTroopPositions::endStep() {
  // Undoes only the marks set in this step instead of sweeping all 16,000. An entry of 3007 is
  // slot 3, index 7.
  for (const std::uint16_t at : m_touchedList) m_touched[at / kTroopsPerList][at % kTroopsPerList] = 0;
  m_touchedList.clear();
}

void KRVCTroopPositions::forgetFacts() const {
  for (auto& list : m_facts) list.fill(0);
  for (auto& tile : m_tiles) {
    // The facts sit in the high 32 bits; the mask leaves slot, index and hex. Places are
    // unchanged, so only the plain tile versions are renewed.
    for (std::uint64_t& entry : tile) entry &= 0xFFFFFFFFu;
  }
  renewAllTileVersions();
}

void KRVCTroopPositions::checkStamp(const FactsStamp& stamp) const {
  if (stamp == m_stamp) return;
  m_stamp = stamp;
  forgetFacts();
}

// Within one tile the entry is rewritten where it lies, since the order depends on slot and index,
// not on the hex. Column 9, row 17 is in tile 2 * 32 + 1 = 65; a move to column 15 stays there,
// while column 16 leads to tile 66.
void KRVCTroopPositions::set(int slot, int index, int col, int row) {
  const std::uint16_t hex = pack(col, row);
  const std::uint16_t was = m_positions[slot][index];
  m_positions[slot][index] = hex;
  const std::uint16_t place = m_placeInTile[slot][index];
  if (place != kNotInTile && tileOf(was) == tileOf(hex)) {
    m_tiles[tileOf(hex)][place] = entryOf(slot, index, hex, m_facts[slot][index]);
    // Rewriting the same hex leaves the places version alone, so results that rest only on
    // positions stay valid.
    if (was != hex) {
      renewTilePlaces(tileOf(hex));
    } else {
      renewTileVersion(tileOf(hex));
    }
    return;
  }
  // A troop placed beyond what the tiles took of its list stands somewhere now too.
  if (place != kNotInTile) removeFromTile(slot, index, was);
  addToTile(slot, index, hex);
}

void KRVCTroopPositions::addToTile(int slot, int index, std::uint16_t hex) const {
  // A tile's entries stay in list order (slot, then index), so that a search meets the troops of
  // one list in a run.
  std::vector<std::uint64_t>& tile = m_tiles[tileOf(hex)];
  // The entry's low 16 bits are its sort key: slot 2, index 5 gives 2 * 1024 + 5 = 2053. The
  // search for its place starts at the back, so troops taken in by rising slot and index go
  // straight to the end.
  const std::uint64_t entry = entryOf(slot, index, hex, m_facts[slot][index]);
  std::size_t at = tile.size();
  while (at > 0 && (tile[at - 1] & 0xFFFF) > (entry & 0xFFFF)) --at;
  tile.insert(tile.begin() + static_cast<std::ptrdiff_t>(at), entry);
  renewTilePlaces(tileOf(hex));
  // Inserting shifts the entries behind, so the recorded places from here on must be rewritten.
  for (std::size_t k = at; k < tile.size(); ++k) m_placeInTile[slotOfEntry(tile[k])][indexOfEntry(tile[k])] = static_cast<std::uint16_t>(k);
}

// The hex must be the one the entry was filed under, which is why set passes the old one. Entries
// behind the gap move up and get new places.
void KRVCTroopPositions::removeFromTile(int slot, int index, std::uint16_t hex) const {
  std::vector<std::uint64_t>& tile = m_tiles[tileOf(hex)];
  const std::size_t at = m_placeInTile[slot][index];
  tile.erase(tile.begin() + static_cast<std::ptrdiff_t>(at));
  renewTilePlaces(tileOf(hex));
  for (std::size_t k = at; k < tile.size(); ++k) m_placeInTile[slotOfEntry(tile[k])][indexOfEntry(tile[k])] = static_cast<std::uint16_t>(k);
  m_placeInTile[slot][index] = kNotInTile;
}

void KRVCTroopPositions::takeIntoTiles(int slot, int count) const {
  for (int i = m_indexedCount[slot]; i < count; ++i) {
    // set may already have filed a troop beyond the indexed count; skipping it keeps it from being
    // held twice.
    if (m_placeInTile[slot][i] == kNotInTile) addToTile(slot, i, m_positions[slot][i]);
  }
  m_indexedCount[slot] = count;
}

void KRVCTroopPositions::listHexesHolding(const KRVCGame& world, std::uint32_t slots, int col0, int row0, int col1, int row1,
                                          std::vector<std::uint16_t>& out) const {
  out.clear();
  // A packed column or row is one byte, so the box is cut to 0..255. A box that ends up empty
  // returns with out cleared.
  col0 = std::max(col0, 0);
  row0 = std::max(row0, 0);
  col1 = std::min(col1, 255);
  row1 = std::min(row1, 255);
  if (col1 < col0 || row1 < row0) return;
  for (int slot = 0; slot < kLists; ++slot) {
    if (((slots >> slot) & 1) == 0) continue;
    const int list = slot < KRVCGame::kCountries ? slot : KRVCGame::kSecondListBase + slot - KRVCGame::kCountries;
    // Must run before the tiles are read, or troops added to a list without a noted placement
    // would be missed.
    indexList(slot, world.getTroopCount(list));
  }
  for (int tileRow = row0 >> kTileShift; tileRow <= row1 >> kTileShift; ++tileRow) {
    for (int tileCol = col0 >> kTileShift; tileCol <= col1 >> kTileShift; ++tileCol) {
      for (const std::uint64_t entry : tile(tileCol, tileRow)) {
        if (((slots >> slotOfEntry(entry)) & 1) == 0) continue;
        const std::uint16_t hex = hexOfEntry(entry);
        const int col = hex & 0xFF;
        const int row = hex >> 8;
        // Tiles may reach beyond the box: columns 5 to 9 visit tiles that cover 0 to 15, so each
        // hex is tested itself.
        if (col >= col0 && col <= col1 && row >= row0 && row <= row1) out.push_back(hex);
      }
    }
  }
  // Troops of several lists or layers may share a hex.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

// The constructor relies on this too: m_placeInTile has no initial value of its own, and 0 would
// mean a valid place.
void KRVCTroopPositions::clearTiles() const {
  for (auto& tile : m_tiles) tile.clear();
  for (auto& list : m_placeInTile) list.fill(kNotInTile);
  m_indexedCount.fill(0);
  for (int tile = 0; tile < kTilesPerSide * kTilesPerSide; ++tile) renewTilePlaces(tile);
}

bool KRVCTroopPositions::tilesMatchCopy() const {
  std::size_t held = 0;
  for (std::size_t t = 0; t < m_tiles.size(); ++t) {
    for (std::size_t k = 0; k < m_tiles[t].size(); ++k) {
      const std::uint64_t entry = m_tiles[t][k];
      const int slot = slotOfEntry(entry);
      const int index = indexOfEntry(entry);
      // The range tests come first because slot and index are used as array subscripts right
      // after.
      if (slot >= kLists || index >= kTroopsPerList || m_placeInTile[slot][index] != k) return false;
      if (k > 0 && (m_tiles[t][k - 1] & 0xFFFF) >= (entry & 0xFFFF)) return false;
      if (hexOfEntry(entry) != m_positions[slot][index] || tileOf(hexOfEntry(entry)) != static_cast<int>(t)) return false;
      if (factsOfEntry(entry) != m_facts[slot][index]) return false;
      ++held;
    }
  }
  std::size_t placed = 0;
  for (int slot = 0; slot < kLists; ++slot) {
    for (int i = 0; i < kTroopsPerList; ++i) {
      if (m_placeInTile[slot][i] != kNotInTile) {
        ++placed;
      } else if (i < m_indexedCount[slot]) {
        return false;
      }
    }
  }
  // The first loop proves each entry right; equal counts then rule out a recorded place with no
  // entry behind it.
  return held == placed;
}

// Facts are cleared first so that the new entries are built with none. Each list's hexes are
// copied before takeIntoTiles, which files troops by them.
void KRVCTroopPositions::refreshAll(const KRVCGame& world) {
  forgetFacts();
  clearTiles();
  for (int c = 0; c < KRVCGame::kCountries; ++c) {
    for (int list : {c, KRVCGame::kSecondListBase + c}) {
      auto& positions = m_positions[slotOf(list)];
      const int count = world.getTroopCount(list);
      for (int i = 0; i < count; ++i) {
        const KRVCTroop& t = world.getTroop(list, i);
        positions[i] = pack(t.m_col, t.m_row);
      }
      takeIntoTiles(slotOf(list), count);
    }
  }
}

// Stops at the first mismatch and names it in badList and badIndex, which stay untouched when all
// agree.
bool KRVCTroopPositions::matchesRecords(const KRVCGame& world, int& badList, int& badIndex) const {
  for (int c = 0; c < KRVCGame::kCountries; ++c) {
    for (int list : {c, KRVCGame::kSecondListBase + c}) {
      const auto& positions = m_positions[slotOf(list)];
      const int count = world.getTroopCount(list);
      for (int i = 0; i < count; ++i) {
        const KRVCTroop& t = world.getTroop(list, i);
        if (t.getAliveState() != 1 || t.hasFlag(KRVCTroop::Carried) || t.hasFlag(KRVCTroop::Stored)) continue;
        if (positions[i] == pack(t.m_col, t.m_row)) continue;
        badList = list;
        badIndex = i;
        return false;
      }
    }
  }
  return true;
}

KRVCTroopPositionsKept::KRVCTroopPositionsKept(KRVCGame& world) : m_world(world) {
  m_world.getTroopPositions().beginKeeping(world);
  m_world.getTerrainCostRows().beginKeeping();
}

// Ends the two keepings in the reverse of the order in which they began.
KRVCTroopPositionsKept::~KRVCTroopPositionsKept() {
  m_world.getTerrainCostRows().endKeeping();
  m_world.getTroopPositions().endKeeping();
}

void KRVCGame::noteTroopPlaced(const KRVCTroop& troop) {
  if (!m_troopPositions.isKept()) return;
  // The record is found by its address: the writers hold the record, not always its list and index.
  const auto at = reinterpret_cast<std::uintptr_t>(&troop);
  for (int c = 0; c < kCountries; ++c) {
    for (int list : {c, kSecondListBase + c}) {
      const KRVCTroop* first = list >= kSecondListBase ? m_secondLists[c].get() : m_firstLists[c].get();
      if (first == nullptr) continue;
      const auto begin = reinterpret_cast<std::uintptr_t>(first);
      // Addresses are compared as integers because ordering pointers into different arrays is
      // unspecified. A troop object outside the lists, such as a local copy, matches none and
      // changes nothing.
      if (at < begin || at >= begin + sizeof(KRVCTroop) * kTroopsPerList) continue;
      const int index = static_cast<int>((at - begin) / sizeof(KRVCTroop));
      m_troopPositions.set(KRVCTroopPositions::slotOf(list), index, troop.m_col, troop.m_row);
      return;
    }
  }
}

void KRVCGame::noteTroopListsReplaced() {
  // Outside a pass nothing needs doing, as the next beginKeeping reads the records afresh.
  if (m_troopPositions.isKept()) m_troopPositions.refreshAll(*this);
}
