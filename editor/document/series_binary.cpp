// Converters of the fixed-layout sibling formats: QXMAP (old and new), KWMAP (old and new),
// KR7MAPVER, J6 and j maps. A file shorter than its format's layout is refused whole.
#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>

#include "editor/document/document.h"
#include "editor/document/series_import.h"

namespace {

// Upper bound only. A limit of 0 or below passes through here and is replaced by kMaxDayLimit in
// sanitizeImport.
constexpr int kDayLimitCap = 99;
constexpr int kLabelText = 33;

// Stored road bits 0..5 of QXMAP and KWMAP files, in the editor's directions.
constexpr std::uint8_t kRoadBitOf[6] = {0x10, 0x08, 0x04, 0x20, 0x01, 0x02};

// Moves each of the six low bits to its place in kRoadBitOf and drops the rest: stored 0x05 has
// bits 0 and 2, which give 0x10 | 0x04 = 0x14.
std::uint8_t convertRoadBits(int stored) {
  std::uint8_t bits = 0;
  for (int k = 0; k < 6; ++k)
    if ((stored & (1 << k)) != 0) bits |= kRoadBitOf[k];
  return bits;
}

// 2 a person, above 2 the computer, anything else not taking part.
std::uint8_t participationOf(int value) { return value == 2 ? 1 : value > 2 ? 2 : 0; }

std::int32_t capDays(int days) { return std::min(days, kDayLimitCap); }

bool isOneOf(int code, std::initializer_list<int> codes) { return std::find(codes.begin(), codes.end(), code) != codes.end(); }

// Indexed by the stored code. kQxNew has one more entry at index 5, so the codes behind it sit one
// higher: land 25 is code 9 here and code 10 there.
constexpr int kQxOld[] = {0, 1, 6, 5, 3, 8, 11, 24, 23, 25, 26, 30, 33, 34, 32, 36};
constexpr int kQxNew[] = {0, 1, 6, 5, 3, 7, 8, 11, 24, 23, 25, 26, 30, 34, 32};
// Lands of the KWMAP codes 0 to 26 in both layouts. Codes 27 to 42 continue in kKwB for the old
// layout and in kKwC for the new one.
constexpr int kKwA[] = {0, 1, 5, 10, 12, 23, 43, 11, 42, 24, 2, 3, 7, 8, 9, 6, 40, 1, 1, 13, 17, 41, 14, 15, 18, 19, 20};
constexpr int kKwB[] = {25, 26, 27, 28, 32, 30, 34, 36, 36, 36, 37, 36, 36, 36, 36, 29};
constexpr int kKwC[] = {25, 26, 27, 28, 32, 30, 34, 36, 36, 36, 36, 36, 36, 36, 29, 37};
constexpr int kKr7[] = {1, 1, 6, 5, 10, 2, 3, 7, 8, 9, 37, 12, 23, 24, 24, 13, 14, 15, 18, 19, 20, 11, 37, 37, 1, 1, 1, 1, 1, 1, 1, 1};
// One group of six buildings, repeated for each owner from code 32 on.
constexpr int kKr7Buildings[] = {25, 26, 34, 30, 32, 36};
constexpr int kJ6[] = {0, 1, 10, 5, 11, 12, 23, 24, 2, 3, 7, 7, 8, 9, 6, 40, 13, 0, 0, 0, 0, 0, 0, 0};
// One group of eight, repeated for each owner from code 24 on. Five groups fill the six-bit codes
// up to 63.
constexpr int kJ6Buildings[] = {26, 27, 28, 34, 36, 30, 32, 0};
constexpr int kJ[] = {1, 5, 10, 12, 23, 24, 2, 3, 7, 8, 9, 6, 40, 1, 11, 25, 26, 27, 28, 30, 33, 13, 17, 41, 14, 15, 18, 19, 20};
constexpr int kJBuildingLands[] = {25, 26, 27, 28, 30, 33};

// Codes beyond a format's table are read as the plain terrain 1 without owner.
constexpr int kUnknownCodeLand = 1;

// Byte offsets from the start of the file. The end member is the size a file must reach before
// anything is read from it.
struct QxLayout {
  std::size_t nameBytes, sides, cells, end;
};
constexpr QxLayout kQxOldLayout{16, 5862, 6342, 6342 + 2304 * 6};
constexpr QxLayout kQxNewLayout{32, 15462, 15942, 32070 + 245 * 40};

// As QxLayout, with the counts that differ between the two layouts. Records have the same size in
// both: 120 bytes a side, 22 a hex, 78 a label.
struct KwLayout {
  std::size_t name, days, difficulty, sides, sideCount, cells, labels, labelCount, end;
};
constexpr KwLayout kKwOldLayout{2576, 2608, 2666, 40724, 4, 41204, 135412, 20, 135412 + 20 * 78};
constexpr KwLayout kKwNewLayout{5136, 5168, 5226, 89804, 8, 90884, 185092, 200, 185092 + 200 * 78};

}  // namespace

// Land and image have to change together, so converters choose the final land first and call this
// once.
void KRVMECDocument::setHexLand(KRVCMapHex& h, int t) const {
  h.land = static_cast<std::uint8_t>(t);
  h.image = land(t).image;
}

// The text needs no terminator within maxText. Empty texts and positions off the map are dropped,
// and the position is tested before it is narrowed to a byte, so that a large value cannot wrap
// onto the map.
void KRVMECDocument::addImportedLabel(const char* text, std::size_t maxText, int col, int row, int kind) {
  KRVCMapLabel label;
  copyFieldText(label.m_text, sizeof(label.m_text), {reinterpret_cast<const std::uint8_t*>(text), maxText}, kLabelText);
  if (label.m_text[0] == 0 || !isOnMap(col, row)) return;
  label.m_col = static_cast<std::uint8_t>(col);
  label.m_row = static_cast<std::uint8_t>(row);
  label.m_kind = static_cast<std::uint8_t>(kind);
  addLabel(label);
}

// The version is not needed here: detection has already used it to choose between the two layouts.
bool KRVMECDocument::importQXMAPOld(const char* path, int) { return importQXMAPCommon(path, false); }
bool KRVMECDocument::importQXMAP(const char* path, int) { return importQXMAPCommon(path, true); }

bool KRVMECDocument::importQXMAPCommon(const char* path, bool newer) {
  const KRVMECByteImage f(readWholeFile(path));
  const QxLayout& at = newer ? kQxNewLayout : kQxOldLayout;
  // This has to come before the reads below, because text() hands out a raw pointer without a
  // bounds check.
  if (!f.has(0, at.end)) return false;
  KRVCMapInfo& info = m_map.info;
  // The message field runs from byte 16 up to the name at 2576. Adding a CR to lone line feeds can
  // lengthen the text, so the output is bounded separately, at 512 bytes with its terminator.
  convertLineFeeds(info.m_message, 512, f.text(16), 2576 - 16);
  copyFieldText(info.m_name, sizeof(info.m_name), f.bytes(2576, at.nameBytes), at.nameBytes);
  info.m_width = 48;
  info.m_height = 48;
  info.m_dayLimit = capDays(f.u8(2608));
  info.m_difficulty = f.u8(2629);
  // Only the new layout has a troop limit of its own, and a 0 there also means 99.
  const int troopLimit = newer && f.u8(2626) != 0 ? f.u8(2626) : 99;
  for (int s = 0; s < 4; ++s) {
    const std::size_t r = at.sides + 120u * s;
    KRVCMapCountry& c = m_map.countries[s];
    copyFieldText(c.name, sizeof(c.name), f.bytes(r, 16), 16);
    c.control = participationOf(f.u8(r + 18));
    c.alliance = f.u8(r + 20);
    c.money = f.i32(r + 32);
    c.troopLimit = static_cast<std::uint16_t>(troopLimit);
  }
  const int tableSize = newer ? static_cast<int>(std::size(kQxNew)) : static_cast<int>(std::size(kQxOld));
  // First code of the lands that can have an owner, land 25 in both tables.
  const int firstOwned = newer ? 10 : 9;
  for (int i = 0; i < 48 * 48; ++i) {
    const std::size_t r = at.cells + 6u * i;
    const int code = f.u8(r);
    const int ownerCode = f.u8(r + 1);
    KRVCMapHex& h = m_map.hexes[i];
    h.roads = convertRoadBits(f.u8(r + 4));
    int t = kUnknownCodeLand;
    h.owner = 0;
    // For example, new code 10 with owner code 3 gives land 25 owned by side 3. Code 15 is still
    // land 36 in the old table but lies beyond the new one, so it stays plain.
    if (code < tableSize) {
      t = newer ? kQxNew[code] : kQxOld[code];
      if (code >= firstOwned && ownerCode >= 1 && ownerCode <= 4) h.owner = static_cast<std::uint8_t>(ownerCode);
      // These codes are lands 24 and 23. With a road across them they become the bridge land,
      // which takes the place of the road bits; without one they keep their own land.
      if (h.roads != 0 && isOneOf(code, newer ? std::initializer_list<int>{8, 9} : std::initializer_list<int>{7, 8})) {
        t = tables().specialLands.bridge;
        h.roads = 0;
      }
    }
    setHexLand(h, t);
  }
  if (newer) {
    // 200 records of 64 bytes end at 15462, just where the side records begin. A first byte of 255
    // or a zero at offset 60 marks a record to skip.
    for (int e = 0; e < 200; ++e) {
      const std::size_t r = 2662 + 64u * e;
      if (f.u8(r) == 255 || f.u8(r + 60) == 0) continue;
      addImportedLabel(f.text(r + 28), 32, f.u8(r + 2), f.u8(r + 3), f.u8(r + 27) != 0 ? 1 : 0);
    }
    // A second label table with its own record form: the word at offset 32 must be 255 for the
    // record to count, and 255 as column or row means no position.
    for (int e = 0; e < 245; ++e) {
      const std::size_t r = 32070 + 40u * e;
      if (f.u16(r + 32) != 255 || f.u8(r + 36) == 0 || f.u8(r + 34) == 255 || f.u8(r + 35) == 255) continue;
      addImportedLabel(f.text(r), 32, f.u8(r + 34), f.u8(r + 35), f.u8(r + 37) != 0 ? 1 : 0);
    }
  }
  m_map.present = 1;
  // Nothing above fills h.lines. The call stands after the loop so that it works on the final land
  // of every hex, bridges included.
  relinkRiverBits();
  return true;
}

bool KRVMECDocument::importKWMAPOld(const char* path, int) { return importKWMAPCommon(path, false); }
bool KRVMECDocument::importKWMAP(const char* path, int) { return importKWMAPCommon(path, true); }

bool KRVMECDocument::importKWMAPCommon(const char* path, bool newer) {
  const KRVMECByteImage f(readWholeFile(path));
  const KwLayout& at = newer ? kKwNewLayout : kKwOldLayout;
  if (!f.has(0, at.end)) return false;
  KRVCMapInfo& info = m_map.info;
  // A raw copy that may lack a terminator; sanitizeImport cuts the text to its field afterwards.
  std::memcpy(info.m_message, f.text(16), 512);
  copyFieldText(info.m_name, sizeof(info.m_name), f.bytes(at.name, 32), 32);
  info.m_width = 64;
  info.m_height = 64;
  info.m_dayLimit = capDays(f.u16(at.days));
  info.m_difficulty = f.u8(at.difficulty);
  for (std::size_t s = 0; s < at.sideCount; ++s) {
    const std::size_t r = at.sides + 120 * s;
    KRVCMapCountry& c = m_map.countries[s];
    copyFieldText(c.name, sizeof(c.name), f.bytes(r, 16), 16);
    c.control = participationOf(f.u16(r + 20));
    c.alliance = static_cast<std::uint8_t>(f.u16(r + 24) & 0xFF);
    c.money = f.i32(r + 64);
    c.troopLimit = 200;
  }
  for (int i = 0; i < 64 * 64; ++i) {
    const std::size_t r = at.cells + 22u * i;
    const int code = f.u16(r);
    const int ownerCode = f.u16(r + 2);
    KRVCMapHex& h = m_map.hexes[i];
    h.roads = convertRoadBits(f.u16(r + 8) & 0xFF);
    h.owner = 0;
    // Such a code would index past the end of kKwB and kKwC. The hex gets land 0 and image 0
    // directly, without the table's image, and keeps the road bits just converted.
    if (code >= 43) {
      h.land = 0;
      h.image = 0;
      continue;
    }
    int t = 0;
    if (code <= 26) {
      t = kKwA[code];
      const bool bridged = newer ? isOneOf(code, {6, 7, 9}) : isOneOf(code, {5, 9});
      // As in QXMAP, a road over one of these codes turns the hex into a bridge and its road bits
      // are cleared.
      if (bridged && h.roads != 0) {
        t = tables().specialLands.bridge;
        h.roads = 0;
      }
    } else if (newer) {
      // The index runs from 0 to 15 for codes 27 to 42. The last one, land 37, never takes an
      // owner.
      t = kKwC[code - 27];
      if (code != 42) h.owner = static_cast<std::uint8_t>(ownerCode);
    } else {
      t = kKwB[code - 27];
      // The old layout decides by land category whether an owner applies, and its owner code 5
      // means none.
      if (landCategory(t) >= KRVCLandCapital && ownerCode != 5) h.owner = static_cast<std::uint8_t>(ownerCode);
    }
    if (h.owner > kEditorSides) h.owner = 0;
    setHexLand(h, t);
  }
  for (std::size_t e = 0; e < at.labelCount; ++e) {
    const std::size_t r = at.labels + 78 * e;
    // The word at offset 70 marks a record in use. Column and row are checked against the fixed
    // size of 64.
    if (f.u16(r + 70) == 0 || f.u16(r + 66) >= 64 || f.u16(r + 68) >= 64) continue;
    addImportedLabel(f.text(r), 66, f.u16(r + 66), f.u16(r + 68), 0);
  }
  m_map.present = 1;
  relinkRiverBits();
  return true;
}

bool KRVMECDocument::importKR7Map(const char* path, int) {
  const KRVMECByteImage f(readWholeFile(path));
  // The day limit takes a second byte unless the first already says 99 or more.
  const bool dayByte = f.u8(763) < 99;
  // The optional day byte shifts everything behind it: a first byte of 30 puts the planes at 765,
  // one of 99 or more at 764.
  const std::size_t planes = dayByte ? 765 : 764;
  // Four planes of one byte a hex and the two count bytes must be there. The labels behind them
  // vary in number and are checked one at a time.
  if (!f.has(0, planes + 4 * 4096 + 2)) return false;
  KRVCMapInfo& info = m_map.info;
  std::memcpy(info.m_message, f.text(249), 512);
  copyFieldText(info.m_name, sizeof(info.m_name), f.bytes(224, 25), 25);
  info.m_width = 64;
  info.m_height = 64;
  info.m_difficulty = f.u8(762);
  info.m_dayLimit = dayByte ? capDays(f.u8(764)) : 99;
  for (int s = 0; s < 4; ++s) {
    KRVCMapCountry& c = m_map.countries[s];
    c.control = std::min<std::uint8_t>(f.u8(16 + s), 2);
    copyFieldText(c.name, sizeof(c.name), f.bytes(20 + 33u * s, 16), 16);
    c.money = f.i32(156 + 4u * s);
    c.alliance = f.u8(188 + s);
    c.troopLimit = 99;
  }
  const KRVCSpecialLands& special = tables().specialLands;
  for (int i = 0; i < 64 * 64; ++i) {
    const int code = f.u8(planes + i);
    KRVCMapHex& h = m_map.hexes[i];
    h.roads = f.u8(planes + 4096 + i);
    h.lines = f.u8(planes + 2 * 4096 + i);
    int t = kUnknownCodeLand;
    h.owner = 0;
    // Code 45 is 13 past 32: 13 % 6 = 1 gives land 26, and 13 / 6 = 2 gives owner 2. The first
    // group, 32 to 37, has owner 0.
    if (code < 32) t = kKr7[code];
    else if (code < 62) t = kKr7Buildings[(code - 32) % 6];
    const int category = landCategory(t);
    // Codes below 32 name no owner; the owner groups begin at code 32.
    if (code >= 32 && code < 62 && category > KRVCLandStructure && category != KRVCLandBridge)
      h.owner = static_cast<std::uint8_t>((code - 32) / 6);
    if (h.roads != 0 && (t == special.sea || t == special.shallows)) {
      t = special.bridge;
      h.owner = 0;
      h.roads = 0;
    }
    // Comes last, so river lines override any land chosen above, including a bridge. The lines are
    // taken from the file, so this converter does not relink them.
    if (h.lines != 0) t = special.river;
    setHexLand(h, t);
  }
  const std::size_t block = planes + 4 * 4096;
  // Signed counts: s is the number of 4-byte records to step over, n the number of 25-byte labels
  // behind them. A negative s skips the labels, a negative n gives no pass of the loop.
  const int s = f.i8(block);
  const int n = f.i8(block + 1);
  if (s >= 0) {
    for (int k = 0; k < n; ++k) {
      const std::size_t r = block + 2 + 4u * s + 25u * k;
      // A list cut short by the end of the file keeps the labels read so far.
      if (!f.has(r, 25)) break;
      // The stored position is scaled down to hexes and held on the map: 100 gives column 12 or
      // row 16, and 600 gives column 75, capped to 63.
      const int col = std::min(f.u16(r + 21) / 8, 63);
      const int row = std::min(f.u16(r + 23) / 6, 63);
      addImportedLabel(f.text(r), 21, col, row, 0);
    }
  }
  m_map.present = 1;
  return true;
}

bool KRVMECDocument::importJ6Map(const char* path, int) {
  const KRVMECByteImage f(readWholeFile(path));
  // Covers the header and sides only; the size of the cell data is known further down.
  if (!f.has(0, 512)) return false;
  KRVCMapInfo& info = m_map.info;
  copyFieldText(info.m_name, sizeof(info.m_name), f.bytes(8, 16), 16);
  std::memcpy(info.m_message, f.text(24), 32);
  info.m_width = 64;
  info.m_height = 64;
  info.m_dayLimit = 99;
  m_map.countries.fill(KRVCMapCountry{});
  for (int s = 0; s < 4; ++s) {
    const std::size_t r = 256 + 64u * s;
    KRVCMapCountry& c = m_map.countries[s];
    std::memcpy(c.name, f.text(r), 17);
    if (f.i8(r + 17) > 0) c.control = f.i8(r + 18) > 0 ? 1 : 2;
    c.alliance = static_cast<std::uint8_t>(1 << s);
    const int ally = f.i8(r + 19);
    // Alliance is a bit set holding the side itself and its ally: side index 0 with ally 3 gives 1
    // | 4 = 5.
    if (ally > 0 && ally <= kEditorSides) c.alliance = static_cast<std::uint8_t>(c.alliance | 1 << (ally - 1));
    c.troopLimit = 99;
  }
  std::array<std::uint8_t, 4096> cells{};
  const int size = f.u32(144) & 0xFFFF;
  // Either size means the cells are stored plain, one byte each; any other is the length of
  // run-length data.
  if (size == 0 || size == 4096) {
    if (!f.has(512, 4096)) return false;
    std::memcpy(cells.data(), f.text(512), 4096);
  } else {
    // Whatever the coded data gives is used; hexes beyond it stay code 0.
    decodeRunLength(f.bytes(512, static_cast<std::size_t>(size)), cells);
  }
  for (int i = 0; i < 64 * 64; ++i) {
    // The low six bits are the code and 0x40 is the road flag.
    const int code = cells[i] & 0x3F;
    KRVCMapHex& h = m_map.hexes[i];
    h.roads = (cells[i] & 0x40) != 0 ? 1 : 0;
    // Code 37 is 13 past 24: 13 / 8 = 1 is the owner and 13 % 8 = 5 picks land 30. Codes 24 to 31
    // have no owner.
    h.owner = code >= 24 ? static_cast<std::uint8_t>((code - 24) / 8) : 0;
    setHexLand(h, code < 24 ? kJ6[code] : kJ6Buildings[(code - 24) % 8]);
  }
  // The file has one road flag a hex and no directions, so this waits until every hex has its
  // flag.
  relinkRoadBits();
  relinkRiverBits();
  return true;
}

bool KRVMECDocument::importJMap(const char* path, int) {
  const KRVMECByteImage f(readWholeFile(path));
  if (!f.has(0, 33428 + 200 * 8)) return false;
  KRVCMapInfo& info = m_map.info;
  copyFieldText(info.m_name, sizeof(info.m_name), f.bytes(16, 24), 24);
  std::memcpy(info.m_message, f.text(16 + 24), 256);
  info.m_width = 64;
  info.m_height = 64;
  info.m_dayLimit = capDays(f.u8(16 + 294));
  m_map.countries.fill(KRVCMapCountry{});
  for (int s = 0; s < 4; ++s) {
    const std::size_t r = 316 + 86u * s;
    // A side left out keeps the defaults from the fill above.
    if (f.u8(r + 24) == 0) continue;
    KRVCMapCountry& c = m_map.countries[s];
    copyFieldText(c.name, sizeof(c.name), f.bytes(r, 24), 24);
    c.control = 2;
    c.troopLimit = 99;
    // The larger of two stored amounts counts: -5 and 300 give 300.
    c.money = std::clamp(std::max(f.i32(r + 38), f.i32(r + 34)), 0, 99999999);
    c.alliance = static_cast<std::uint8_t>(1 << s | f.u8(r + 26));
  }
  for (int i = 0; i < 64 * 64; ++i) {
    const std::size_t r = 660 + 8u * i;
    const int code = f.u8(r);
    KRVCMapHex& h = m_map.hexes[i];
    const int roads = f.u8(r + 1);
    const int lines = f.u8(r + 2);
    // Both 0 and 255 mean no roads, and likewise no lines below.
    h.roads = roads >= 1 && roads <= 254 ? static_cast<std::uint8_t>(roads) : 0;
    h.lines = lines >= 1 && lines <= 254 ? static_cast<std::uint8_t>(lines) : 0;
    h.owner = 0;
    setHexLand(h, code < static_cast<int>(std::size(kJ)) ? kJ[code] : kUnknownCodeLand);
  }
  // Buildings are a separate list laid over the finished terrain, so this pass must follow the hex
  // loop. It replaces the land of its hex, and stored owners 0 to 3 become sides 1 to 4; a higher
  // value leaves the owner as it is.
  for (int e = 0; e < 200; ++e) {
    const std::size_t r = 33428 + 8u * e;
    const int kind = f.u8(r);
    const int col = f.u8(r + 2);
    const int row = f.u8(r + 3);
    if (kind > 5 || !isOnMap(col, row)) continue;
    KRVCMapHex& h = hex(col, row);
    setHexLand(h, kJBuildingLands[kind]);
    if (f.u8(r + 1) <= 3) h.owner = static_cast<std::uint8_t>(f.u8(r + 1) + 1);
  }
  return true;
}
