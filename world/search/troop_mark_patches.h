// The marks that the troops of one tile of a troop pass's compact copy leave on a movement search's
// flag and occupant maps, kept between the searches of the pass. A tile's marks are worked out from
// its entries alone (hex, list, index and kept facts of each troop) and from how the search marks
// (its side, the target kind its zones read, the lists it marks and the rules), so they hold as
// long as the tile's version does and the search marks the same way: the step planner's searches of
// one side mark the same tiles again and again while only a few troops move. The searcher's own
// layer is no part of it (which marked hexes it may not enter is read off the marks when the
// window's terrain is placed), so a side's troops of every layer share one way. A version
// also moves when nothing a way reads has changed (a troop touched in a step has its facts forgotten
// and worked out again, the same): a patch then holds while the tile's entries, as its way reads
// them, are those it was worked out from.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "world/model/troop_positions.h"

class KRVCTroopMarkPatches {
 public:
  static constexpr int kTiles = KRVCTroopPositions::kTilesPerSide * KRVCTroopPositions::kTilesPerSide;

  // How a search marks: everything beyond a tile's entries that the marks read.
  struct Way {
    std::int32_t country = -1;
    std::int32_t attackKind = -1;  // the kind whose attack decides a zone, -1 when none is read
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

  // The marks of a tile's span: the flags row by row from the span's first hex, kRowHexes hexes a row,
  // those beyond the span 0; a search's maps take a whole row of them with a few wide ORs, where a
  // list of the marked hexes cost a read and two writes each. Occupants are marked on the hexes of
  // the tile's troops alone, so only the tile's own hexes keep them: a row of the tile is one wide OR.
  static constexpr int kRowHexes = 16;
  static constexpr int kSpanRows = KRVCTroopPositions::kTileSize + 2;
  static_assert(KRVCTroopPositions::kTileSize + 2 <= kRowHexes, "a span's row fits in a patch's row");
  static constexpr int kTileHexes = KRVCTroopPositions::kTileSize;
  // The column and row of a tile's first hex.
  struct TileOrigin {
    int col;
    int row;
  };
  static constexpr TileOrigin tileOrigin(int tile) {
    return {(tile % KRVCTroopPositions::kTilesPerSide) * KRVCTroopPositions::kTileSize,
            (tile / KRVCTroopPositions::kTilesPerSide) * KRVCTroopPositions::kTileSize};
  }
  struct Marks {
    std::uint8_t firstRow = 0;  // the span's rows holding any flag, [firstRow, endRow)
    std::uint8_t endRow = 0;
    std::uint8_t firstOccupantRow = 0;  // the tile's rows holding any occupant, [firstOccupantRow, endOccupantRow)
    std::uint8_t endOccupantRow = 0;
    alignas(16) std::array<std::array<std::uint8_t, kRowHexes>, kSpanRows> flags{};
    alignas(16) std::array<std::array<std::uint16_t, kTileHexes>, kTileHexes> occupants{};
    bool operator==(const Marks&) const = default;
  };
  // A tile's marks say which hexes its troops fill (a search closes them): no list of them is kept.
  struct Patch {
    Marks marks;
    // Where the marks go in a search's maps (of the way's map size): the index of the span's first
    // hex and how many hexes of each of its rows, and the same for the tile's occupant rows.
    std::int32_t flagHex = 0;
    std::int32_t flagWidth = 0;
    std::int32_t occupantHex = 0;
    std::int32_t occupantWidth = 0;
    std::vector<std::uint64_t> read;  // the tile's entries it was worked out from
  };

  // Makes way the one whose patches patch() gives; the patches of the last few ways are kept.
  void use(const Way& way);
  // The tile's version that its patch of the way in use was worked out at; 0 for none. The versions
  // are kept apart from the patches, a way's all together, so that a search checks its tiles' patches
  // without reading them: most patches it finds are read only by the ORs that apply them.
  std::uint64_t versionOf(int tile) const {
    return m_ways.empty() ? 0 : m_ways.front().versions[static_cast<std::size_t>(tile)];
  }
  // Notes the version the tile's patch of the way in use (made) holds at; 0 for none.
  void setVersion(int tile, std::uint64_t version) { m_ways.front().versions[static_cast<std::size_t>(tile)] = version; }
  // The tile's places version (the copy's tilePlacesVersion) when its patch of the way in use was
  // worked out: while the tile's still is, its entries are the troops and hexes the patch read, which
  // is then known without reading the patch; once it moved the patch is worked out anew.
  std::uint64_t placesOf(int tile) const { return m_ways.front().places[static_cast<std::size_t>(tile)]; }
  void setPlaces(int tile, std::uint64_t places) { m_ways.front().places[static_cast<std::size_t>(tile)] = places; }
  // The tile's patch of the way in use, worked out at the given version; null when none is kept.
  const Patch* find(int tile, std::uint64_t version) const {
    if (versionOf(tile) != version || version == 0) return nullptr;
    return m_ways.front().tiles[static_cast<std::size_t>(tile)].get();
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
    // What applying it reads: its marks.
    const char* const end = reinterpret_cast<const char*>(&patch->read);
    for (const char* at = reinterpret_cast<const char*>(patch); at < end; at += 64) _mm_prefetch(at, _MM_HINT_T1);
  }
  // Room for the tile's patch of the way in use, to be filled in: its marks and entries read
  // (keepRead), and then its versions (setVersion, setPlaces).
  Patch& make(int tile);
  // Whether the tile's entries [first, last), every one's facts known as the way in use marks the
  // quick way, read as those the patch was worked out from (keepRead): the same troops on the same
  // hexes, with facts alike in the bits the way reads (those of troops below their lists' counts
  // too, which the way does not mark: they change seldom).
  bool readsAsBefore(const Patch& patch, const std::uint64_t* first, const std::uint64_t* last) const;
  // Whether the tile's entries [first, last) are the same troops on the same hexes as those the patch
  // was worked out from, whatever their facts.
  static bool samePlaces(const Patch& patch, const std::uint64_t* first, const std::uint64_t* last) {
    if (static_cast<std::size_t>(last - first) != patch.read.size()) return false;
    const std::uint64_t* before = patch.read.data();
    for (const std::uint64_t* at = first; at != last; ++at, ++before) {
      if (static_cast<std::uint32_t>(*at) != static_cast<std::uint32_t>(*before)) return false;
    }
    return true;
  }
  static void keepRead(Patch& patch, const std::uint64_t* first, const std::uint64_t* last) { patch.read.assign(first, last); }

  // ORs count rows of a patch's marks (rows, 16 bytes each) into one of a search's maps, mapHexes
  // long: the first row from hex on, each next one a stride further. A row running past the map's
  // end (the last rows of a narrow map) gives its first width hexes alone.
  template <typename T, std::size_t N>
  static void orRows(T* map, std::size_t mapHexes, std::size_t hex, std::size_t stride, const std::array<T, N>* rows,
                     int count, int width) {
    static_assert(sizeof(T) * N == sizeof(__m128i));
    if (count <= 0) return;
    auto orRow = [&](int r) {
      auto* const here = reinterpret_cast<__m128i*>(map + hex);
      _mm_storeu_si128(here, _mm_or_si128(_mm_loadu_si128(here), _mm_load_si128(reinterpret_cast<const __m128i*>(rows[r].data()))));
    };
    // Nearly always every row is whole: then the loop carries no test of it.
    if (hex + static_cast<std::size_t>(count - 1) * stride + N <= mapHexes) {
      // A patch has at most 10 rows: unrolled, the loop's own count and jump cost less per row.
#pragma GCC unroll 8
      for (int r = 0; r < count; ++r, hex += stride) orRow(r);
      return;
    }
    for (int r = 0; r < count; ++r, hex += stride) {
      if (hex + N <= mapHexes) {
        orRow(r);
      } else {
        for (int k = 0; k < width; ++k) map[hex + static_cast<std::size_t>(k)] |= rows[r][static_cast<std::size_t>(k)];
      }
    }
  }
  // Takes count rows of marks out of a scratch map into rows, laid out as orRows reads them, and
  // leaves 0 in their place; a bit set for each row holding any mark. Beyond a row's width hexes
  // the scratch map holds 0, which the row takes.
  template <typename T, std::size_t N>
  static unsigned takeRows(T* scratch, std::size_t mapHexes, std::size_t hex, std::size_t stride, std::array<T, N>* rows,
                           int count, int width) {
    static_assert(sizeof(T) * N == sizeof(__m128i));
    unsigned marked = 0;
    const __m128i zero = _mm_setzero_si128();
    for (int r = 0; r < count; ++r, hex += stride) {
      bool any = false;
      if (hex + N <= mapHexes) {
        auto* const here = reinterpret_cast<__m128i*>(scratch + hex);
        const __m128i row = _mm_loadu_si128(here);
        _mm_store_si128(reinterpret_cast<__m128i*>(rows[r].data()), row);
        _mm_storeu_si128(here, zero);
        any = _mm_movemask_epi8(_mm_cmpeq_epi8(row, zero)) != 0xFFFF;
      } else {
        for (int k = 0; k < width; ++k) {
          rows[r][static_cast<std::size_t>(k)] = scratch[hex + static_cast<std::size_t>(k)];
          any |= scratch[hex + static_cast<std::size_t>(k)] != 0;
          scratch[hex + static_cast<std::size_t>(k)] = 0;
        }
      }
      marked |= any ? 1u << r : 0u;
    }
    return marked;
  }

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
    const auto [col0, row0] = tileOrigin(tile);
    return {std::max(col0 - 1, 0), std::max(row0 - 1, 0), std::min(col0 + KRVCTroopPositions::kTileSize, width - 1),
            std::min(row0 + KRVCTroopPositions::kTileSize, height - 1)};
  }

 private:
  // The ways kept, the one in use first; a way dropped takes its patches with it.
  static constexpr std::size_t kWaysKept = 32;
  struct WayPatches {
    Way way;
    std::uint32_t readBits = 0;  // the bits of the facts that the way reads
    std::vector<std::uint64_t> versions;
    std::vector<std::uint64_t> places;
    std::vector<std::unique_ptr<Patch>> tiles;
  };
  std::vector<WayPatches> m_ways;
  std::vector<std::uint8_t> m_scratchFlags;
  std::vector<std::uint16_t> m_scratchOccupants;
};
