// A compact copy of where every troop stands, for the movement searches: each search marks the
// troops near its start, and reading two bytes a troop instead of its whole record is what makes
// that cheap. The copy is kept only while a troop pass runs (it is taken afresh when the pass
// begins, and every write of a troop's hex inside the pass updates it); outside a pass nothing
// uses it, so the records may be set freely then.
//
// Beside the hexes the copy keeps, per troop, one word of what the searches read of the record to
// mark it (its facts, worked out by the searches). A pass is a run of steps; every record taken for
// writing (the world's non-const getTroop) counts as touched for the rest of the step, and the facts
// of a touched troop are neither given nor kept until the step ends: the searches read its record
// as they would without the copy. No write to a record can then go unseen, as long as nobody holds
// on to a record from one step into the next. Who sees a troop rests on more than its record: the
// alliances and the version of the detection map (which every sight drawn renews, a building taken
// or a troop made within the pass too) are checked at every search, and all facts are forgotten
// when a cell's terrain changes (a hex may hide troops now, or no longer).
//
// The copy serves the thread running the pass alone: a search on another thread reads the records.
#pragma once

#include <array>
#include <cstdint>
#include <thread>
#include <vector>

class KRVCGame;
struct KRVCTroop;

class KRVCTroopPositions {
 public:
  static constexpr int kLists = 16;
  static constexpr int kTroopsPerList = 1000;

  // Column in the low byte, row in the high byte, as the record holds them.
  static std::uint16_t pack(int col, int row) { return static_cast<std::uint16_t>((col & 0xFF) | (row & 0xFF) << 8); }

  KRVCTroopPositions() { clearTiles(); }

  bool isKept() const { return m_nKeepers > 0; }
  // Whether the copy is kept for the calling thread (the one running the pass).
  bool isKeptHere() const { return isKept() && std::this_thread::get_id() == m_keeper; }
  // Takes the copy from the records when the first keeper begins; nested keepers share it.
  void beginKeeping(const KRVCGame& world);
  void endKeeping();
  // Takes the records of every list afresh (a whole list cleared or loaded) while the copy is kept.
  void refreshAll(const KRVCGame& world);
  void set(int slot, int index, int col, int row);
  // The copy of one list by its list code.
  const std::uint16_t* ofList(int list) const { return m_positions[slotOf(list)].data(); }
  static int slotOf(int list);
  // Whether every troop a search may mark (alive, neither carried nor stored) stands where the copy
  // says; the searches check this in the debug build, so that a missed update shows in the tests.
  bool matchesRecords(const KRVCGame& world, int& badList, int& badIndex) const;

  // The copy bucketed by tiles of kTileSize x kTileSize hexes, so that a search visits only the
  // troops near its window instead of every troop. Each entry holds a troop's slot and index
  // (entryOf), its packed hex and a mirror of its kept facts, so that a search reads its troops in
  // one sweep; a tile's entries come in the order of slot and index. Every troop below its list's
  // count stands in the tile of its copied hex: a list grown without a placement being noted is taken in
  // by indexList when a search next asks.
  static constexpr int kTileShift = 3;
  static constexpr int kTileSize = 1 << kTileShift;
  static constexpr int kTilesPerSide = 256 >> kTileShift;  // a packed column or row is one byte
  static constexpr int kIndexBits = 10;
  static_assert(kTroopsPerList <= 1 << kIndexBits && kLists << kIndexBits <= 0x10000);
  static std::uint64_t entryOf(int slot, int index, std::uint16_t hex, std::uint32_t facts) {
    return static_cast<std::uint64_t>(facts) << 32 | static_cast<std::uint64_t>(hex) << 16 |
           static_cast<std::uint64_t>(slot << kIndexBits | index);
  }
  static int slotOfEntry(std::uint64_t entry) { return static_cast<int>((entry & 0xFFFF) >> kIndexBits); }
  static int indexOfEntry(std::uint64_t entry) { return static_cast<int>(entry & ((1u << kIndexBits) - 1)); }
  static std::uint16_t hexOfEntry(std::uint64_t entry) { return static_cast<std::uint16_t>(entry >> 16); }
  static std::uint32_t factsOfEntry(std::uint64_t entry) { return static_cast<std::uint32_t>(entry >> 32); }
  const std::vector<std::uint64_t>& tile(int tileCol, int tileRow) const { return m_tiles[tileRow * kTilesPerSide + tileCol]; }
  // The number of the tile holding a packed hex (row x tiles per side + column).
  static int tileOf(std::uint16_t hex) { return (hex >> (8 + kTileShift)) * kTilesPerSide + ((hex & 0xFF) >> kTileShift); }
  // A number that changes whenever an entry of the tile is added, removed or rewritten (its hex or
  // its kept facts), and is never given twice, by any copy: what a search worked out from a tile's
  // entries alone holds while its version does.
  std::uint64_t tileVersion(int tileCol, int tileRow) const { return m_tileVersions[tileRow * kTilesPerSide + tileCol]; }
  // A number that changes whenever the tile's troops or their hexes change (an entry added, removed
  // or moved to another hex), but not with their kept facts, and is never given twice: while it
  // holds, the tile's entries are the same troops on the same hexes, in the same order.
  std::uint64_t tilePlacesVersion(int tileCol, int tileRow) const {
    return m_tilePlacesVersions[tileRow * kTilesPerSide + tileCol];
  }
  // Takes in the troops of a list below count that the tiles do not hold yet.
  void indexList(int slot, int count) const {
    if (count > m_indexedCount[slot]) takeIntoTiles(slot, count);
  }
  // The hexes of the box (columns col0..col1, rows row0..row1, both ends included) on which the copy
  // holds a troop of a list whose slot's bit is set in slots, packed, each once, in no set order.
  // A troop on a layer of a hex stands there by its record too, and so by the copy: a walk looking
  // for such troops on the map's layers finds them on these hexes alone.
  void listHexesHolding(const KRVCGame& world, std::uint32_t slots, int col0, int row0, int col1, int row1,
                        std::vector<std::uint16_t>& out) const;
  // Whether every troop the tiles hold stands in the tile of its copied hex, in list order, with its
  // kept facts, and every troop below its list's indexed count is held once (the debug build's check
  // of the tiles).
  bool tilesMatchCopy() const;

  // A troop's facts as last kept (0 when none are known or the troop was touched in this step).
  std::uint32_t factsOf(int slot, int index) const { return m_facts[slot][index]; }
  // Keeps the facts of a troop not touched in this step. The copy is a cache of the records: the
  // searches, which see the world as const, fill it.
  void keepFacts(int slot, int index, std::uint32_t facts) const {
    if (m_touched[slot][index] != 0) return;
    m_facts[slot][index] = facts;
    mirrorFacts(slot, index);
  }
  // What the facts were worked out from beyond the troops' own records: the alliances, which
  // decide whose sight counts for whom, and the version of the detection map.
  struct FactsStamp {
    std::uint64_t alliances = 0;
    std::uint64_t sight = 0;
    bool operator==(const FactsStamp&) const = default;
  };
  // The searches' check that the stamp is still what it was; all facts are forgotten when it is not.
  void checkStamp(const FactsStamp& stamp) const;
  // A record was taken for writing; only the thread running the pass counts (others only read).
  void noteTouched(int list, int index) {
    if (std::this_thread::get_id() != m_keeper) return;
    const int slot = slotOf(list);
    m_facts[slot][index] = 0;
    mirrorFacts(slot, index);
    if (m_touched[slot][index] != 0) return;
    m_touched[slot][index] = 1;
    m_touchedList.push_back(static_cast<std::uint16_t>(slot * kTroopsPerList + index));
  }
  // The end of a step of the pass: the touched troops' facts are worked out afresh when next asked.
  void endStep();
  // Forgets every troop's facts: something they were worked out from, shared by all troops (the
  // side maps), has changed.
  void forgetFacts() const;

  // One byte a hex (column + row x width), not 0 where the country sees an interceptor cover the hex
  // on the plane, as the world's isHexWatched says; taken when first asked in the pass, since the
  // interception map is redrawn only between passes. Null for a country or plane without a map.
  const std::uint8_t* watchedHexes(const KRVCGame& world, int country, int plane) const;

 private:
  void takeIntoTiles(int slot, int count) const;
  void addToTile(int slot, int index, std::uint16_t hex) const;
  void removeFromTile(int slot, int index, std::uint16_t hex) const;
  // Copies a troop's kept facts into its tile's entry.
  void mirrorFacts(int slot, int index) const {
    const std::uint16_t place = m_placeInTile[slot][index];
    if (place == kNotInTile) return;
    const int tile = tileOf(m_positions[slot][index]);
    const std::uint64_t entry = entryOf(slot, index, m_positions[slot][index], m_facts[slot][index]);
    if (m_tiles[tile][place] == entry) return;
    m_tiles[tile][place] = entry;
    renewTileVersion(tile);
  }
  void clearTiles() const;
  void renewTileVersion(int tile) const;
  // Renews the tile's version and its places version.
  void renewTilePlaces(int tile) const;
  void renewAllTileVersions() const;

  int m_nKeepers = 0;
  std::thread::id m_keeper;
  std::array<std::array<std::uint16_t, kTroopsPerList>, kLists> m_positions{};
  mutable std::array<std::array<std::uint32_t, kTroopsPerList>, kLists> m_facts{};
  std::array<std::array<std::uint8_t, kTroopsPerList>, kLists> m_touched{};
  std::vector<std::uint16_t> m_touchedList;
  // The tiles, and per troop where its entry lies in its tile (kNotInTile when it has none). They
  // are a cache of the copy, grown by the searches, which see the world as const.
  static constexpr std::uint16_t kNotInTile = 0xFFFF;
  mutable std::array<std::vector<std::uint64_t>, kTilesPerSide * kTilesPerSide> m_tiles;
  mutable std::array<std::array<std::uint16_t, kTroopsPerList>, kLists> m_placeInTile;
  mutable std::array<int, kLists> m_indexedCount{};
  mutable std::array<std::uint64_t, kTilesPerSide * kTilesPerSide> m_tileVersions{};
  mutable std::array<std::uint64_t, kTilesPerSide * kTilesPerSide> m_tilePlacesVersions{};
  mutable FactsStamp m_stamp;
  static constexpr int kWatchPlanes = 6;
  mutable std::array<std::vector<std::uint8_t>, 8 * kWatchPlanes> m_watched;
  mutable std::array<bool, 8 * kWatchPlanes> m_watchedTaken{};
};

// Keeps the copy for the lifetime of the scope (a troop pass).
class KRVCTroopPositionsKept {
 public:
  explicit KRVCTroopPositionsKept(KRVCGame& world);
  ~KRVCTroopPositionsKept();
  KRVCTroopPositionsKept(const KRVCTroopPositionsKept&) = delete;
  KRVCTroopPositionsKept& operator=(const KRVCTroopPositionsKept&) = delete;

 private:
  KRVCGame& m_world;
};
