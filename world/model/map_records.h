// The per-hex records of the map, its labels and the map information block.
#pragma once

#include <cstdint>

#include "world/model/record_io.h"

struct KRVCMapCell {
  std::uint8_t m_land = 0;   // index into the terrain table
  std::uint8_t m_roads = 0;  // bit d: a road leaves towards direction d
  std::uint16_t m_image = 0;
  std::uint8_t m_mapByte = 0;
  std::uint8_t m_reserved5 = 0;

  template <class Io>
  constexpr void transfer(Io& io) {
    io.field(m_land);
    io.field(m_roads);
    io.field(m_image);
    io.field(m_mapByte);
    io.field(m_reserved5);
  }
};
static_assert(recordFileSize<KRVCMapCell>() == 6);

struct KRVCMapLabel {
  enum Kind : std::uint8_t { VictoryCondition = 1 };
  char m_text[34] = {};
  std::uint8_t m_col = 0;
  std::uint8_t m_row = 0;
  std::uint8_t m_kind = 0;

  template <class Io>
  constexpr void transfer(Io& io) {
    io.field(m_text);
    io.field(m_col);
    io.field(m_row);
    io.field(m_kind);
  }
};
static_assert(recordFileSize<KRVCMapLabel>() == 37);

// The map file's information block; the game reads the name, the size, the difficulty and the day limit.
struct KRVCMapInfo {
  static constexpr int kMaxSize = 128;
  char m_magic[16] = {};
  char m_message[514] = {};
  char m_name[42] = {};
  std::uint8_t m_width = 0;
  std::uint8_t m_height = 0;
  std::uint8_t m_difficulty = 0;
  std::uint8_t m_reserved575 = 0;
  std::int32_t m_dayLimit = 0;

  template <class Io>
  constexpr void transfer(Io& io) {
    io.field(m_magic);
    io.field(m_message);
    io.field(m_name);
    io.field(m_width);
    io.field(m_height);
    io.field(m_difficulty);
    io.field(m_reserved575);
    io.field(m_dayLimit);
  }
};
static_assert(recordFileSize<KRVCMapInfo>() == 580);

// Who stands on a hex, by layer (high air, low air, ground, sea surface, underwater). Held in memory
// only. A slot's list value is country + 1 for a first-list troop and the list code (100-107) for a
// second-list troop, 0 empty.
struct KRVCHexOccupancy {
  static constexpr int kLayers = 5;
  std::uint16_t m_building = 0;  // 1-based, 0 none
  std::uint16_t m_troopList[kLayers] = {};
  std::uint16_t m_troopIndex[kLayers] = {};
  std::uint16_t m_producingList[kLayers] = {};
  std::uint16_t m_producingIndex[kLayers] = {};
  std::uint16_t m_label = 0;  // 1-based, 0 none
  std::uint8_t m_shoreMask = 0;
  std::uint8_t m_supplyLine = 0;
};

// One game hour's figures, a block of seven per country.
struct KRVCHourStats {
  struct Block {
    std::int32_t buildings = 0;
    std::int32_t income = 0;
    std::int32_t kills = 0;
    std::int32_t losses = 0;
    std::int32_t troops = 0;
    std::int32_t troopValue = 0;
    std::int32_t valueLost = 0;

    template <class Io>
    constexpr void transfer(Io& io) {
      io.field(buildings);
      io.field(income);
      io.field(kills);
      io.field(losses);
      io.field(troops);
      io.field(troopValue);
      io.field(valueLost);
    }
  };
  Block m_country[8];

  template <class Io>
  constexpr void transfer(Io& io) {
    io.field(m_country);
  }
};
static_assert(recordFileSize<KRVCHourStats>() == 224);
