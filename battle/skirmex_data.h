// Readers of the scene's data files and the tables of their names. Every file is outside input:
// sizes, counts and offsets are checked, and a file that fails a check is refused as a whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "battle/skirmex_types.h"
#include "platform/core/win_types.h"

// A loaded sprite sheet: a colour half and a mask half of width x height / 2 pixels each.
struct KRVCSkirmexSprite {
  int width = 0;
  int height = 0;  // of the file, both halves together
  std::vector<std::uint16_t> data;

  int cellRows() const { return height / 2; }
  const std::uint16_t* colour() const { return data.data(); }
  const std::uint16_t* mask() const { return data.data() + static_cast<std::size_t>(width) * cellRows(); }
};

// Largest width or height a sheet may state: far beyond any sheet, small enough to keep sizes safe.
constexpr int kSkirmexSpriteMaxSide = 8192;
// Largest mask file read: 2048 rectangles. A window's shape takes a few hundred; the region is
// built by joining the rectangles one by one, which many thousands would make last minutes.
constexpr std::size_t kSkirmexMaskMaxRects = 2048;
constexpr std::size_t kSkirmexMaskFileMaxBytes = kSkirmexMaskMaxRects * 16;

// Unit table from the bytes of "unitdata.dat": at most 2000 whole records; a trailing part record
// is ignored. Empty when the file holds no whole record.
std::vector<KRVCSkirmexUnitData> parseSkirmexUnitTable(std::string_view bytes);
std::string encodeSkirmexUnitRecord(const KRVCSkirmexUnitData& record);

// A KRSX sheet; false with a reason for a wrong magic, a zero or odd size, or data shorter than
// the header says.
bool parseSkirmexSprite(std::string_view bytes, KRVCSkirmexSprite& out, std::string* error = nullptr);
// The short-header form (the writer of our own sheets uses it).
std::string encodeSkirmexSprite(int width, int height, const std::vector<std::uint16_t>& data);

// Rectangles of a mask file: the count is the size / 16, a remainder is ignored.
std::vector<RECT> parseSkirmexMaskList(std::string_view bytes);
std::string encodeSkirmexMaskList(const std::vector<RECT>& rects);

// Name tables; empty for a number without a file or outside the table.
std::string skirmexBackgroundFileName(int number);
std::string skirmexWeaponSheetFileName(int effect);
std::string skirmexEffectSheetFileName(int number);
constexpr int kSkirmexBackgroundCount = 69;
constexpr int kSkirmexWeaponSheetCount = 86;
constexpr int kSkirmexEffectSheetCount = 28;

// Reads a data-folder file (stored path). A file longer than maxBytes is refused, or with
// keepFirstPart only its first maxBytes are kept. False when it cannot be opened or read.
bool readSkirmexFile(const std::string& storedPath, std::size_t maxBytes, std::string& bytes,
                     bool keepFirstPart = false);
