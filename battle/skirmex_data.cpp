/*
 * Turns the bytes of the scene's data files into unit records, sprite sheets and rectangles,
 * writes the same layouts back, and maps numbers to file names. readSkirmexFile fetches a file
 * under a size limit, and the parsers then work on the bytes in memory. The small readers at the
 * top check no bounds, so a parser must prove the length before it calls them. Numbers are stored
 * low byte first, whatever the host's own order.
 */
#include "battle/skirmex_data.h"

#include <cstring>

#include <cstdio>

#include "platform/core/paths.h"

namespace {

// Going through unsigned char stops bytes of 0x80 and above from being sign-extended, and reading
// byte by byte needs no alignment. The bytes 2C 01 00 00 give 300.
std::int32_t readI32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::int32_t>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                                   std::uint32_t(b[3]) << 24);
}
unsigned readU16(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return unsigned(b[0]) | unsigned(b[1]) << 8;
}
void putI32(std::string& out, std::int32_t v) {
  auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}
void putU16(std::string& out, unsigned v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// Fire effect kind -> weapon sheet name.
struct WeaponSheetName {
  int first, last;
  const char* name;
};
// The ranges do not overlap, so their order is free. A kind in no range, such as 4, 5 or 10, has
// no sheet.
constexpr WeaponSheetName kWeaponSheets[] = {
    {1, 1, "wp01.dat"},   {2, 2, "wp02.dat"},   {3, 3, "wp03.dat"},   {6, 6, "wp07.dat"},   {7, 7, "wp12.dat"},
    {8, 8, "wp25.dat"},   {9, 9, "wp04.dat"},   {11, 11, "wp05.dat"}, {12, 12, "wp06.dat"}, {13, 13, "wp16.dat"},
    {16, 17, "wp22.dat"}, {18, 18, "wp28.dat"}, {19, 19, "wp29.dat"}, {21, 21, "wp23.dat"}, {22, 22, "wp24.dat"},
    {23, 26, "wp22.dat"}, {31, 31, "wp12.dat"}, {32, 32, "wp27.dat"}, {36, 37, "wp08.dat"}, {38, 39, "wp09.dat"},
    {40, 41, "wp10.dat"}, {42, 43, "wp11.dat"}, {44, 45, "wp33.dat"}, {51, 51, "wp13.dat"}, {52, 52, "wp14.dat"},
    {53, 54, "wp32.dat"}, {56, 57, "wp30.dat"}, {58, 59, "wp31.dat"}, {61, 61, "wp24.dat"}, {62, 62, "wp26.dat"},
    {66, 67, "wp18.dat"}, {68, 69, "wp19.dat"}, {70, 71, "wp20.dat"}, {72, 73, "wp21.dat"}, {74, 74, "wp37.dat"},
    {75, 75, "wp38.dat"}, {76, 76, "wp15.dat"}, {77, 79, "wp17.dat"}, {80, 80, "wp35.dat"}, {82, 82, "wp36.dat"},
    {83, 83, "wp39.dat"},
};
// The position is the sheet number, and the names are not in alphabetical order (ef02g comes
// before ef02e), so do not sort them. Every place must be filled, because a null entry could not
// become a string.
constexpr const char* kEffectSheets[kSkirmexEffectSheetCount] = {
    "ef02a.dat", "ef02b.dat", "ef02c.dat", "ef02d.dat", "ef02g.dat", "ef02e.dat", "ef02f.dat",
    "ef03a.dat", "ef03b.dat", "ef03c.dat", "ef03d.dat", "ef03e.dat", "ef03g.dat", "ef04a.dat",
    "ef04b.dat", "ef04c.dat", "ef05a.dat", "ef05b.dat", "ef06.dat",  "ef07.dat",  "ef08a.dat",
    "ef08b.dat", "ef09a.dat", "ef09b.dat", "ef10b.dat", "ef11.dat",  "wp16.dat",  "wp34.dat",
};

}  // namespace

KRVCSkirmexSide makeClearedSkirmexSide() { return KRVCSkirmexSide{}; }

std::vector<KRVCSkirmexUnitData> parseSkirmexUnitTable(std::string_view bytes) {
  std::size_t count = bytes.size() / kSkirmexUnitDataSize;
  if (count > kSkirmexUnitTableMaxRecords) count = kSkirmexUnitTableMaxRecords;
  std::vector<KRVCSkirmexUnitData> table(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Kind is at byte 0, category at 4, five slots of 12 bytes from 8 to 67 and sprite at 68. The
    // reads reach byte 71, so a record must not be smaller than 72 bytes.
    const char* p = bytes.data() + i * kSkirmexUnitDataSize;
    KRVCSkirmexUnitData& r = table[i];
    r.kind = readI32(p);
    r.category = readI32(p + 4);
    for (int s = 0; s < 5; ++s) {
      r.slots[s].effect = readI32(p + 8 + 12 * s);
      r.slots[s].fireX = readI32(p + 12 + 12 * s);
      r.slots[s].fireY = readI32(p + 16 + 12 * s);
    }
    r.sprite = readI32(p + 68);
  }
  return table;
}

// The field order must stay that of parseSkirmexUnitTable, which reads by fixed offsets.
std::string encodeSkirmexUnitRecord(const KRVCSkirmexUnitData& r) {
  std::string out;
  putI32(out, r.kind);
  putI32(out, r.category);
  for (const KRVCSkirmexArmament& a : r.slots) {
    putI32(out, a.effect);
    putI32(out, a.fireX);
    putI32(out, a.fireY);
  }
  putI32(out, r.sprite);
  return out;
}

// Changes out only on success, so a caller keeps its old sheet when a file is refused.
bool parseSkirmexSprite(std::string_view bytes, KRVCSkirmexSprite& out, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (bytes.size() < 8 || std::memcmp(bytes.data(), "KRSX", 4) != 0) return fail("not a KRSX sheet");
  std::size_t header = 8;
  unsigned width = readU16(bytes.data() + 4), height = readU16(bytes.data() + 6);
  // A '1' in byte 4 marks the long header. Its width and height are at bytes 12 and 14, which is
  // why 16 bytes must be present before they are read.
  if (bytes[4] == '1') {
    if (bytes.size() < 16) return fail("long header cut short");
    header = 16;
    width = readU16(bytes.data() + 12);
    height = readU16(bytes.data() + 14);
  }
  // Both halves must have the same rows, or the mask would not line up with the colours.
  if (width == 0 || height == 0 || height % 2 != 0) return fail("sheet size is zero or its height is odd");
  // Checked before the multiplication: at most 8192 x 8192 pixels, or 134,217,728 bytes, still
  // fits a 32-bit size.
  if (width > kSkirmexSpriteMaxSide || height > kSkirmexSpriteMaxSide) return fail("sheet too large");
  std::size_t pixels = std::size_t(width) * height;
  // The subtraction cannot wrap, since the size was already compared with the header in use. Bytes
  // after the last pixel are ignored.
  if (bytes.size() - header < pixels * 2) return fail("sheet shorter than its size");
  KRVCSkirmexSprite sprite;
  sprite.width = static_cast<int>(width);
  sprite.height = static_cast<int>(height);
  sprite.data.resize(pixels);
  const char* p = bytes.data() + header;
  for (std::size_t i = 0; i < pixels; ++i) sprite.data[i] = static_cast<std::uint16_t>(readU16(p + 2 * i));
  out = std::move(sprite);
  return true;
}

// Nothing is checked here: the caller must pass width x height values, colour half first, and
// sides that fit 16 bits.
std::string encodeSkirmexSprite(int width, int height, const std::vector<std::uint16_t>& data) {
  std::string out = "KRSX";
  putU16(out, static_cast<unsigned>(width));
  putU16(out, static_cast<unsigned>(height));
  for (std::uint16_t v : data) putU16(out, v);
  return out;
}

std::vector<RECT> parseSkirmexMaskList(std::string_view bytes) {
  std::vector<RECT> rects(bytes.size() / 16);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const char* p = bytes.data() + 16 * i;
    rects[i] = RECT{readI32(p), readI32(p + 4), readI32(p + 8), readI32(p + 12)};
  }
  return rects;
}

std::string encodeSkirmexMaskList(const std::vector<RECT>& rects) {
  std::string out;
  for (const RECT& r : rects) {
    putI32(out, r.left);
    putI32(out, r.top);
    putI32(out, r.right);
    putI32(out, r.bottom);
  }
  return out;
}

std::string skirmexBackgroundFileName(int number) {
  if (number < 0 || number >= kSkirmexBackgroundCount || (number >= 43 && number <= 59)) return {};
  // The largest number is 68, so a name has eight characters and a terminator. Number 5 becomes
  // "bg05.dat".
  char name[10];
  std::snprintf(name, sizeof name, "bg%02d.dat", number);
  return name;
}

std::string skirmexWeaponSheetFileName(int effect) {
  for (const WeaponSheetName& w : kWeaponSheets)
    if (effect >= w.first && effect <= w.last) return w.name;
  return {};
}

std::string skirmexEffectSheetFileName(int number) {
  if (number < 0 || number >= kSkirmexEffectSheetCount) return {};
  return kEffectSheets[number];
}

bool readSkirmexFile(const std::string& storedPath, std::size_t maxBytes, std::string& bytes, bool keepFirstPart) {
  std::FILE* file = std::fopen(platform::hostPath(storedPath).c_str(), "rb");
  if (!file) return false;
  std::string data;
  char block[65536];
  bool ok = true;
  while (ok) {
    std::size_t n = std::fread(block, 1, sizeof block, file);
    if (n == 0) {
      ok = !std::ferror(file);
      break;
    }
    // The data never grows past maxBytes, so the subtraction cannot wrap. With a limit of 100000
    // and a longer file, the second block of 65536 is cut to 34464 bytes. A file of exactly
    // maxBytes passes.
    if (data.size() + n > maxBytes) {
      if (keepFirstPart) data.append(block, maxBytes - data.size());
      else ok = false;
      break;
    }
    data.append(block, n);
  }
  std::fclose(file);
  // On failure the caller's string keeps its old contents.
  if (ok) bytes = std::move(data);
  return ok;
}
