// The map file (*.krm): the one file the map editor writes and both programs read. Its records and
// its layout live here only, for the game's reader now and the editor's writer.
//
// Layout: a 296-byte header (magic, header size, 23 section entries of offset, record size and
// count), then sections 0 to 13 back to back: map information, 8 sides, the rule block, width x
// height hexes, the labels up to the last one in use, the troop lists of sides 0 to 7 and the 8
// production types. Sections 14 to 22 are unused.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "world/data/product_type.h"
#include "world/data/rule_set.h"
#include "world/model/map_records.h"
#include "world/model/record_io.h"
#include "world/model/troop.h"

inline constexpr char kMapFileMagic[] = "KRVREALMAP000001";
inline constexpr char kIntermediateFileMagic[] = "KRVTEMPMAP000001";
constexpr int kMapMagicLength = 16;

struct KRVCMapSection {
  std::uint32_t offset = 0;
  std::uint32_t recordSize = 0;
  std::uint32_t count = 0;

  template <class Io>
  constexpr void transfer(Io& io) {
    io.field(offset);
    io.field(recordSize);
    io.field(count);
  }
};

enum KRVCMapSectionId {
  KRVCMapSectionInfo = 0,
  KRVCMapSectionCountries = 1,
  KRVCMapSectionRules = 2,
  KRVCMapSectionHexes = 3,
  KRVCMapSectionLabels = 4,
  KRVCMapSectionTroops = 5,  // 5 + side
  KRVCMapSectionProductTypes = 13,
  KRVCMapSectionCount = 23,
};

struct KRVCMapFileHeader {
  static constexpr std::uint32_t kSize = 296;
  char magic[kMapMagicLength] = {};
  std::uint32_t headerSize = 0;
  KRVCMapSection sections[KRVCMapSectionCount];

  template <class Io>
  constexpr void transfer(Io& io) {
    io.field(magic);
    io.field(headerSize);
    io.field(sections);
  }
};
static_assert(recordFileSize<KRVCMapFileHeader>() == KRVCMapFileHeader::kSize);

// One side as the map sets it up.
struct KRVCMapCountry {
  char name[42] = {};
  std::uint8_t aiLevel = 0;
  std::uint8_t control = 0;   // 0 not taking part, 1 human, 2 computer
  std::uint8_t alliance = 0;  // without the own bit
  std::uint8_t productTypeId = 0;
  std::uint8_t bgm = 0;  // index into the anthem list
  std::uint8_t reserved47 = 0;
  std::uint16_t troopLimit = 0;
  std::int32_t money = 0;

  template <class Io>
  constexpr void transfer(Io& io) {
    io.field(name);
    io.field(aiLevel);
    io.field(control);
    io.field(alliance);
    io.field(productTypeId);
    io.field(bgm);
    io.field(reserved47);
    io.field(troopLimit);
    io.field(money);
  }
};
static_assert(recordFileSize<KRVCMapCountry>() == 54);

struct KRVCMapHex {
  std::uint8_t land = 0;
  std::uint8_t owner = 0;  // side + 1 of the building on the hex, 0 none
  std::uint16_t image = 0;
  std::uint8_t roads = 0;
  std::uint8_t lines = 0;  // the cell's map byte
  std::uint16_t missileKind = 0;
  std::uint8_t missileInterval = 0;
  std::uint8_t missileCount = 0;

  template <class Io>
  constexpr void transfer(Io& io) {
    io.field(land);
    io.field(owner);
    io.field(image);
    io.field(roads);
    io.field(lines);
    io.field(missileKind);
    io.field(missileInterval);
    io.field(missileCount);
  }
};
static_assert(recordFileSize<KRVCMapHex>() == 10);

constexpr int kMapCountries = 8;
constexpr int kMapMaxHexes = KRVCMapInfo::kMaxSize * KRVCMapInfo::kMaxSize;
constexpr int kMapLabelSlots = 500;
constexpr int kMapTroopSlots = 1000;
constexpr std::size_t kRuleValuesSize = sizeof(KRVCRuleValues);
static_assert(kRuleValuesSize == 40);

// A whole map as the file holds it, in the file's own records.
struct KRVCMapData {
  KRVCMapInfo info;
  std::array<KRVCMapCountry, kMapCountries> countries{};
  KRVCRuleValues rules{};
  std::vector<KRVCMapHex> hexes;                          // width x height
  std::vector<KRVCMapLabel> labels;                       // up to the last slot in use
  std::array<std::vector<KRVCTroop>, kMapCountries> troops;  // slot order, up to the last slot in use
  std::array<KRVCProductType, kMapCountries> productTypes{};
  // The production types the file holds (the first ones); a game keeps its own types for the rest.
  int productTypeCount = kMapCountries;

  int hexCount() const { return info.m_width * info.m_height; }
  KRVCMapHex& hex(int col, int row) { return hexes[static_cast<std::size_t>(col + row * info.m_width)]; }
};

// The file length for a map of these counts.
std::size_t mapFileLength(int width, int height, int labels, int troopTotal);

// True when the image begins with the map magic.
bool isMapFileImage(std::span<const std::uint8_t> image);

// Reads and writes map files through one description of their layout.
class KRVCMapFileDescriptor {
 public:
  // The map that parse fills and the writer writes.
  void assign(KRVCMapData* map) { m_pMap = map; }

  // Parses a file image into the assigned map. False, with the map untouched, for a wrong magic
  // (getError() empty) or for a file whose header, sizes, counts, offsets or map size do not hold
  // (getError() says what).
  bool parse(std::span<const std::uint8_t> image);
  // Reads the whole file and parses it; false for a missing or unreadable file too.
  bool readFile(const char* path);
  const std::string& getError() const { return m_error; }

  // The header for the assigned map: sections back to back from offset 296.
  KRVCMapFileHeader makeHeader() const;
  std::vector<std::uint8_t> writeImage() const;
  // Writes through a temporary file renamed over the old one; throws a qkCFileError* on failure and
  // then leaves any old file as it was.
  void writeFile(const char* path) const;

 private:
  bool refuse(const char* reason);

  KRVCMapData* m_pMap = nullptr;
  std::string m_error;
};
