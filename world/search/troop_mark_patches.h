// The marks that the troops of one tile of a troop pass's compact copy leave on a movement search's
// flag and occupant maps, kept between the searches of the pass. A tile's marks are worked out from
// its entries alone (hex, list, index and kept facts of each troop) and from how the search marks
// (its side, its layer, the target kind its zones read, the lists it marks and the rules), so they
// hold as long as the tile's version does and the search marks the same way: the step planner's
// searches of one side mark the same tiles again and again while only a few troops move. A version
// also moves when nothing a way reads has changed (a troop touched in a step has its facts forgotten
// and worked out again, the same): a patch then holds while the tile's entries, as its way reads
// them, are those it was worked out from.
#pragma once

#include <xmmintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "world/model/point.h"
#include "world/model/troop_positions.h"

class KRVCTroopMarkPatches {
 public:
  static constexpr int kTiles = KRVCTroopPositions::kTilesPerSide * KRVCTroopPositions::kTilesPerSide;

  // How a search marks: everything beyond a tile's entries that the marks read.
  struct Way {
    std::int32_t country = -1;
    std::int32_t attackKind = -1;  // the kind whose attack decides a zone, -1 when none is read
    std::int32_t ownLayerBits = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool stacking = false;
    bool zoc = false;
    bool zocNeedsWeapon = false;
    // Per slot of the copy: the list's code, how many of its troops are marked (0: none) and as what.
    std::array<std::int32_t, KRVCTroopPositions::kLists> lists{};
    std::array<std::int32_t, KRVCTroopPositions::kLists> counts{};
    std::array<std::uint8_t, KRVCTroopPositions::kLists> classFlags{};
    std::array<std::uint16_t, KRVCTroopPositions::kLists> occupantBits{};
    bool operator==(const Way&) const = default;
  };

  // The marks of a tile's span, row by row from the span's first hex: the flags and occupants of
  // kRowHexes hexes a row, those beyond the span 0. A search's maps take a whole row of them with a
  // few wide ORs, where a list of the marked hexes cost a read and two writes each.
  static constexpr int kRowHexes = 16;
  static constexpr int kSpanRows = KRVCTroopPositions::kTileSize + 2;
  static_assert(KRVCTroopPositions::kTileSize + 2 <= kRowHexes, "a span's row fits in a patch's row");
  struct Marks {
    int firstRow = 0;  // the rows of the span holding any mark, [firstRow, endRow)
    int endRow = 0;
    alignas(16) std::array<std::array<std::uint8_t, kRowHexes>, kSpanRows> flags{};
    alignas(16) std::array<std::array<std::uint16_t, kRowHexes>, kSpanRows> occupants{};
    bool operator==(const Marks&) const = default;
  };
  // The hexes of a tile's troops that fill them, as the marking lists them, packed as the copy packs
  // hexes. A tile's few are kept in its patch itself, so that taking them reads nothing elsewhere;
  // only troops sharing hexes (more than the tile has hexes) take room beyond.
  struct Fills {
    static constexpr int kInPlace = KRVCTroopPositions::kTileSize * KRVCTroopPositions::kTileSize;
    int count = 0;
    std::array<std::uint16_t, kInPlace> inPlace{};
    std::vector<std::uint16_t> beyond;
    void assign(const KRVCPoint* first, const KRVCPoint* last) {
      count = static_cast<int>(last - first);
      beyond.clear();
      for (int k = 0; k < count; ++k) {
        const std::uint16_t hex = KRVCTroopPositions::pack(first[k].x, first[k].y);
        if (k < kInPlace) {
          inPlace[static_cast<std::size_t>(k)] = hex;
        } else {
          beyond.push_back(hex);
        }
      }
    }
    // Writes them out as points from out on.
    void copyTo(KRVCPoint* out) const {
      const int here = count < kInPlace ? count : kInPlace;
      for (int k = 0; k < here; ++k) out[k] = KRVCPoint(inPlace[static_cast<std::size_t>(k)] & 0xFF, inPlace[static_cast<std::size_t>(k)] >> 8);
      for (std::size_t k = 0; k < beyond.size(); ++k) out[here + static_cast<int>(k)] = KRVCPoint(beyond[k] & 0xFF, beyond[k] >> 8);
    }
    bool operator==(const Fills& other) const {
      const int here = count < kInPlace ? count : kInPlace;
      return count == other.count && std::equal(inPlace.begin(), inPlace.begin() + here, other.inPlace.begin()) && beyond == other.beyond;
    }
  };
  struct Patch {
    std::uint64_t version = 0;  // the tile's version the marks were worked out at; 0 for none
    Marks marks;
    Fills fills;
    std::vector<std::uint64_t> read;  // the tile's entries it was worked out from
  };

  // Makes way the one whose patches patch() gives; the patches of the last few ways are kept.
  void use(const Way& way);
  // The tile's patch of the way in use, worked out at the given version; null when none is kept.
  const Patch* find(int tile, std::uint64_t version) const {
    if (m_ways.empty()) return nullptr;
    const Patch* patch = m_ways.front().tiles[static_cast<std::size_t>(tile)].get();
    return patch != nullptr && patch->version == version ? patch : nullptr;
  }
  // The tile's patch of the way in use whatever its version; null when none is kept.
  Patch* kept(int tile) {
    return m_ways.empty() ? nullptr : m_ways.front().tiles[static_cast<std::size_t>(tile)].get();
  }
  // Asks for the tile's patch of the way in use to be brought into the caches, where a search goes
  // over its tiles once ahead: a search reads more patches than the caches hold, and waiting for
  // each one in turn took a third of its marking time.
  void prefetch(int tile) const {
    if (m_ways.empty()) return;
    const Patch* const patch = m_ways.front().tiles[static_cast<std::size_t>(tile)].get();
    if (patch == nullptr) return;
    const char* const bytes = reinterpret_cast<const char*>(patch);
    for (std::size_t at = 0; at < sizeof(Patch); at += 64) _mm_prefetch(bytes + at, _MM_HINT_T1);
  }
  // Room for the tile's patch of the way in use, to be filled in: its version, marks, fills and
  // entries read (keepRead).
  Patch& make(int tile);
  // Whether the tile's entries [first, last), every one's facts known as the way in use marks the
  // quick way, read as those the patch was worked out from (keepRead): the same troops on the same
  // hexes, with facts alike in the bits the way reads (those of troops below their lists' counts
  // too, which the way does not mark: they change seldom).
  bool readsAsBefore(const Patch& patch, const std::uint64_t* first, const std::uint64_t* last) const;
  static void keepRead(Patch& patch, const std::uint64_t* first, const std::uint64_t* last) { patch.read.assign(first, last); }

  // Scratch maps as large as a search's, all 0 between uses: a tile's marks are written here and
  // taken out into its patch, leaving them 0 again.
  std::uint8_t* scratchFlags(std::size_t hexes);
  std::uint16_t* scratchOccupants(std::size_t hexes);

  // The hexes a tile's troops may mark, its own and the ring around it that the zones of its enemies
  // reach, as columns and rows of the map (both ends included), clipped to the map.
  struct Span {
    int col0, row0, col1, row1;
  };
  static Span spanOf(int tile, int width, int height) {
    const int col0 = (tile % KRVCTroopPositions::kTilesPerSide) * KRVCTroopPositions::kTileSize;
    const int row0 = (tile / KRVCTroopPositions::kTilesPerSide) * KRVCTroopPositions::kTileSize;
    return {std::max(col0 - 1, 0), std::max(row0 - 1, 0), std::min(col0 + KRVCTroopPositions::kTileSize, width - 1),
            std::min(row0 + KRVCTroopPositions::kTileSize, height - 1)};
  }

 private:
  // The ways kept, the one in use first; a way dropped takes its patches with it.
  static constexpr std::size_t kWaysKept = 32;
  struct WayPatches {
    Way way;
    std::uint32_t readBits = 0;  // the bits of the facts that the way reads
    std::vector<std::unique_ptr<Patch>> tiles;
  };
  std::vector<WayPatches> m_ways;
  std::vector<std::uint8_t> m_scratchFlags;
  std::vector<std::uint16_t> m_scratchOccupants;
};
