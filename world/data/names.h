// The fixed name tables of the game. They are also the vocabularies of the data files: an
// enumerated column holds the entry's name and reads as its index.
#pragma once

#include <cstdint>
#include <span>

using KRVCNameTable = std::span<const char* const>;

// Index of the entry equal to text, or 0 when no entry matches.
int findNameIndex(KRVCNameTable table, const char* text);

// Enumerations read from the data files.
extern const KRVCNameTable kLandCategoryNames;  // KRVCLandCategory, 27 entries
extern const KRVCNameTable kDomainNames;        // KRVCDomain, 5
extern const KRVCNameTable kMoveTypeNames;      // KRVCMoveType, 18
extern const KRVCNameTable kWeaponRoleNames;    // KRVCWeaponRole, 18
extern const KRVCNameTable kUnitClassNames;     // KRVCUnitClass, 57
extern const KRVCNameTable kTransportClassNames;  // KRVCTransportClass, 8
extern const KRVCNameTable kArmamentTypeNames;  // KRVCArmamentType, 11
extern const KRVCNameTable kTargetKindNames;    // the six target kinds shown in the weapon window

// Carry classes: the name and the single bit a carried weapon has ("なし" is 0).
struct KRVCCarryClassName {
  const char* name;
  std::uint8_t bit;
};
extern const std::span<const KRVCCarryClassName> kCarryClassNames;
// The bit of the carry class named text; 0 when none matches.
std::uint8_t findCarryClassBit(const char* text);

// Side colours by owner code 0..9 (0 and 9 neutral), as red, green, blue.
struct KRVCCountryColor {
  std::uint8_t red, green, blue;
  // The palette-relative COLORREF (high byte 0x02).
  std::uint32_t toColorRef() const { return 0x02000000u | red | (green << 8) | (blue << 16); }
};

constexpr int KRVC_COUNTRY_COUNT = 8;

// Getters; callers pass indices inside the tables.
const char* getCountryColorName(int country);          // 0..7
const KRVCCountryColor& getCountryColor(int ownerCode);  // 0..9
const char* getCountryStanceName(int stance);            // 0..2
const char* getTroopStrategyName(int strategy);          // 0..6
const char* getRankLetter(int rank);                     // 0..5
const char* getActionName(int actionCode);               // 0..31
const char* getMoveTypeName(int moveType);               // 0..17
const char* getUnitClassName(int unitClass);             // 0..56

constexpr int KRVC_MOVE_TYPE_COUNT = 18;
constexpr int KRVC_UNIT_CLASS_COUNT = 57;
constexpr int KRVC_ACTION_NAME_COUNT = 32;
