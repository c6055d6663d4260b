/*
 * Builds a map in memory, in the map file's own records, and hands it to the file descriptor to be
 * written. The setters change one shared m_map and return the builder, so calls chain; the
 * constructor has to fix the size first because hexes are found by column + row x width. Troops
 * are placed by troop(), whose returned slots feed carry(), and equipAsPlaced() reaches just the
 * troops already in the lists when it runs. image() and write() can be called at any point and
 * reflect m_map at that moment.
 */
#include "world/files/map_builder.h"

#include <cstring>

namespace {
void copyText(char* out, std::size_t size, const char* text) {
  // Clearing the whole field first and copying at most size - 1 bytes keeps the text terminated
  // and the tail zero: a 42-byte name holds 41 bytes of text, and longer text is cut.
  std::memset(out, 0, size);
  std::strncpy(out, text, size - 1);
}
}  // namespace

KRVCMapBuilder::KRVCMapBuilder(int width, int height, int land, int image) {
  // The magic fills its 16 bytes without a terminator, so it is copied by length and not as a
  // string.
  std::memcpy(m_map.info.m_magic, kMapFileMagic, kMapMagicLength);
  // Sizes are stored in one byte and the reader accepts 1 to 128, so callers must stay in that
  // range.
  m_map.info.m_width = static_cast<std::uint8_t>(width);
  m_map.info.m_height = static_cast<std::uint8_t>(height);
  m_map.info.m_dayLimit = 99;
  m_map.hexes.assign(static_cast<std::size_t>(width * height), KRVCMapHex{});
  for (auto& hex : m_map.hexes) {
    hex.land = static_cast<std::uint8_t>(land);
    hex.image = static_cast<std::uint16_t>(image);
  }
  // The record's own default limit is 0. Control stays 0, so a side is out of the game until
  // side() sets it.
  for (auto& country : m_map.countries) country.troopLimit = 99;
}

KRVCMapBuilder& KRVCMapBuilder::name(const char* text) {
  copyText(m_map.info.m_name, sizeof(m_map.info.m_name), text);
  return *this;
}

KRVCMapBuilder& KRVCMapBuilder::dayLimit(int days) {
  m_map.info.m_dayLimit = days;
  return *this;
}

KRVCMapBuilder& KRVCMapBuilder::side(int s, const char* name, int control, int alliance, int money, int troopLimit) {
  KRVCMapCountry& c = m_map.countries[s];
  copyText(c.name, sizeof(c.name), name);
  c.control = static_cast<std::uint8_t>(control);
  c.alliance = static_cast<std::uint8_t>(alliance);
  c.money = money;
  c.troopLimit = static_cast<std::uint16_t>(troopLimit);
  return *this;
}

KRVCMapBuilder& KRVCMapBuilder::terrain(int col, int row, int land, int image) {
  KRVCMapHex& hex = m_map.hex(col, row);
  hex.land = static_cast<std::uint8_t>(land);
  hex.image = static_cast<std::uint16_t>(image);
  // Plain terrain has no owner, so a building placed here earlier loses its side. Roads and river
  // lines stay.
  hex.owner = 0;
  return *this;
}

KRVCMapBuilder& KRVCMapBuilder::building(int col, int row, int land, int side, int image) {
  terrain(col, row, land, image);
  // This must follow terrain(), which clears the owner. Stored as side + 1: side 2 gives 3, and
  // neutral -1 gives 0.
  m_map.hex(col, row).owner = static_cast<std::uint8_t>(side + 1);
  return *this;
}

KRVCMapBuilder& KRVCMapBuilder::roads(int col, int row, int bits) {
  m_map.hex(col, row).roads = static_cast<std::uint8_t>(bits);
  return *this;
}

KRVCMapBuilder& KRVCMapBuilder::riverLines(int col, int row, int bits) {
  m_map.hex(col, row).lines = static_cast<std::uint8_t>(bits);
  return *this;
}

KRVCMapBuilder& KRVCMapBuilder::label(int slot, const char* text, int col, int row, bool victory) {
  // Slots skipped over become empty labels: slot 4 on an empty list makes five entries, 0 to 3
  // without text.
  if (m_map.labels.size() <= static_cast<std::size_t>(slot)) m_map.labels.resize(static_cast<std::size_t>(slot) + 1);
  KRVCMapLabel& label = m_map.labels[slot];
  copyText(label.m_text, sizeof(label.m_text), text);
  label.m_col = static_cast<std::uint8_t>(col);
  label.m_row = static_cast<std::uint8_t>(row);
  label.m_kind = victory ? KRVCMapLabel::VictoryCondition : 0;
  return *this;
}

KRVCMapBuilder& KRVCMapBuilder::rule(int option, int value) {
  m_map.rules.options[option] = static_cast<std::uint8_t>(value);
  return *this;
}

KRVCMapBuilder& KRVCMapBuilder::productType(int side, const KRVCProductType& type) {
  m_map.productTypes[side] = type;
  return *this;
}

int KRVCMapBuilder::troop(int side, int weapon, int col, int row, std::uint16_t flags, int slot) {
  auto& list = m_map.troops[side];
  // A negative slot asks for the first free one: with slots 0 and 2 in use, 1 is taken; with none
  // free, the index equals the list size and the list grows by one.
  if (slot < 0) {
    slot = 0;
    while (slot < static_cast<int>(list.size()) && list[slot].m_inUse != 0) ++slot;
  }
  if (list.size() <= static_cast<std::size_t>(slot)) list.resize(static_cast<std::size_t>(slot) + 1);
  KRVCTroop& t = list[slot];
  // A reused or explicitly given slot starts from a blank record, so no cargo, carrier or flags of
  // a former troop remain.
  t = KRVCTroop{};
  t.m_inUse = 1;
  t.m_weapon = static_cast<std::uint16_t>(weapon);
  t.m_col = static_cast<std::uint8_t>(col);
  t.m_row = static_cast<std::uint8_t>(row);
  t.m_flags = flags;
  return slot;
}

void KRVCMapBuilder::carry(int side, int carrier, int cargo) {
  KRVCTroop& c = m_map.troops[side][carrier];
  KRVCTroop& t = m_map.troops[side][cargo];
  // Cargo and carrier are kept as slot + 1 because 0 marks an empty entry: cargo 3 aboard carrier
  // 0 stores 4 in the carrier and 1 in the cargo.
  for (auto& slot : c.m_cargo) {
    if (slot != 0) continue;
    slot = static_cast<std::uint16_t>(cargo + 1);
    break;
  }
  c.m_flags |= KRVCTroop::Carrying;
  t.m_flags |= KRVCTroop::Carried;
  t.m_carrier = static_cast<std::uint16_t>(carrier + 1);
  // The cargo takes the carrier's hex as it is now, so both troops must be placed before this
  // call.
  t.m_col = c.m_col;
  t.m_row = c.m_row;
}

std::vector<std::uint8_t> KRVCMapBuilder::image() {
  KRVCMapFileDescriptor writer;
  // The descriptor keeps a pointer to m_map, not a copy, and lives no longer than this call.
  writer.assign(&m_map);
  return writer.writeImage();
}

void KRVCMapBuilder::write(const char* path) {
  KRVCMapFileDescriptor writer;
  writer.assign(&m_map);
  writer.writeFile(path);
}

void KRVCMapBuilder::equipAsPlaced(const std::vector<KRVCWeapon>& weapons) {
  for (auto& list : m_map.troops) {
    for (KRVCTroop& troop : list) {
      // The weapon number indexes the vector directly, so weapons must cover the number in each
      // list entry, free slots included.
      const KRVCWeapon& w = weapons[troop.m_weapon];
      std::strncpy(troop.m_name, w.name, sizeof(troop.m_name) - 1);
      troop.m_strength = static_cast<std::uint8_t>(w.unitsPerTroop * w.strengthPerUnit);
      troop.m_pack = w.defaultPack;
      // Ammunition and fuel come from the same pack that m_pack names, so the three agree.
      for (int s = 0; s < KRVCTroop::kSlotCount; ++s) troop.m_ammo[s] = w.packs[w.defaultPack].ammunition[s];
      troop.m_fuel = w.packs[w.defaultPack].fuelCapacity;
    }
  }
}
