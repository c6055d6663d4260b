// The marks that the troops of one tile of a troop pass's compact copy leave on a movement search's
// flag and occupant maps, kept between the searches of the pass. A tile's marks are worked out from
// its entries alone (hex, list, index and kept facts of each troop) and from how the search marks
// (its side, its layer, the target kind its zones read, the lists it marks and the rules), so they
// hold as long as the tile's version does and the search marks the same way: the step planner's
// searches of one side mark the same tiles again and again while only a few troops move.
#pragma once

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

  // A hex the tile's troops mark, by its index in the search's maps less that of the tile's first hex.
  struct Mark {
    std::int32_t offset = 0;
    std::uint8_t flags = 0;
    std::uint16_t occupants = 0;
    bool operator==(const Mark&) const = default;
  };
  struct Patch {
    std::uint64_t version = 0;  // the tile's version the marks were worked out at; 0 for none
    std::vector<Mark> marks;
    std::vector<KRVCPoint> fills;  // the hexes of its troops that fill them, as the marking lists them
  };

  // Makes way the one whose patches patch() gives; the patches of the last few ways are kept.
  void use(const Way& way);
  // The tile's patch of the way in use, worked out at the given version; null when none is kept.
  const Patch* find(int tile, std::uint64_t version) const {
    if (m_ways.empty()) return nullptr;
    const Patch* patch = m_ways.front().tiles[static_cast<std::size_t>(tile)].get();
    return patch != nullptr && patch->version == version ? patch : nullptr;
  }
  // Room for the tile's patch of the way in use, to be filled in: its version, marks and fills.
  Patch& make(int tile);

  // Scratch maps as large as a search's, all 0 between uses: a tile's marks are written here and
  // taken out into its patch, leaving them 0 again.
  std::uint8_t* scratchFlags(std::size_t hexes);
  std::uint16_t* scratchOccupants(std::size_t hexes);

  // The hexes a tile's troops may mark, its own and the ring around it that the zones of its enemies
  // reach, as columns and rows of the map (both ends included), clipped to the map.
  struct Span {
    int col0, row0, col1, row1;
  };
  static Span spanOf(int tile, int width, int height);

 private:
  // The ways kept, the one in use first; a way dropped takes its patches with it.
  static constexpr std::size_t kWaysKept = 32;
  struct WayPatches {
    Way way;
    std::vector<std::unique_ptr<Patch>> tiles;
  };
  std::vector<WayPatches> m_ways;
  std::vector<std::uint8_t> m_scratchFlags;
  std::vector<std::uint16_t> m_scratchOccupants;
};
