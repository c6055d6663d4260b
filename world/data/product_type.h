// Production types: which weapons a side may buy. One 284-byte record, stored byte for byte in the
// production libraries, user production files (*.upd), map files and saved games.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "world/data/weapon.h"

constexpr int KRVC_PRODUCT_NAME_SIZE = 34;
constexpr int KRVC_PRODUCT_SET_SIZE = KRVC_MAX_WEAPONS / 8;
constexpr int KRVC_PRODUCT_TYPE_SIZE = KRVC_PRODUCT_NAME_SIZE + KRVC_PRODUCT_SET_SIZE;
static_assert(KRVC_PRODUCT_TYPE_SIZE == 284);
constexpr int KRVC_USER_PRODUCT_SLOTS = 20;
// Ids below this are built-in types, ids from it up user slots (id - 200).
constexpr int KRVC_USER_PRODUCT_ID_BASE = 200;

struct KRVCProductType {
  char name[KRVC_PRODUCT_NAME_SIZE];
  std::uint8_t weaponSet[KRVC_PRODUCT_SET_SIZE];

  bool hasWeapon(int w) const;
  void setWeapon(int w, bool on);
  bool isEmpty() const;

  // The stored form, byte for byte.
  std::array<std::uint8_t, KRVC_PRODUCT_TYPE_SIZE> toBytes() const;
  // Reads up to 284 stored bytes into a zeroed record (a shorter record leaves the rest zero).
  static KRVCProductType fromBytes(std::span<const std::uint8_t> bytes);
};
static_assert(sizeof(KRVCProductType) == KRVC_PRODUCT_TYPE_SIZE);

// The built-in types (producttype.dat) and the 20 user slots (productutype.dat).
class KRVCProductLibrary {
 public:
  KRVCProductLibrary();

  // Reads producttype.dat; a missing file leaves the list empty. Throws qkCFileError* for a file
  // that exists but cannot be read or whose record size is 0 or above 284; the list is then unchanged.
  void loadProductTypes(const char* path);
  // Reads productutype.dat; always ends with exactly 20 slots (missing ones are empty). Throws as
  // loadProductTypes does.
  void loadUserProductTypes(const char* path);
  // Both write to a temporary file renamed over the old one; throw qkCFileError* on failure.
  void saveProductTypes(const char* path) const;
  void saveUserProductTypes(const char* path) const;

  // Grows the built-in list with empty records up to index. Indices beyond 199 are ignored.
  void setProductType(int index, const KRVCProductType& type);
  // Slots outside 0..19 are ignored.
  void setUserProductType(int slot, const KRVCProductType& type);
  // The record of an id, or an all-zero record for an id that names nothing.
  const KRVCProductType& getProductType(int id) const;
  // Zeroes the record of id; true when it existed (the caller rewrites the library file).
  bool clearProductType(int id);

  // Writes the type of id to a user production file. A file error is reported in its own box and
  // gives false.
  bool exportProductType(const char* path, int id) const;
  // 1 imported into id, 0 not a user production file, -1 refused (a weapon is not part of this
  // product, after a message box). The library files are not written here.
  int importProductType(const char* path, int id, std::span<const KRVCWeapon> weapons);

  const std::vector<KRVCProductType>& builtIn() const { return m_builtIn; }
  const std::vector<KRVCProductType>& user() const { return m_user; }

 private:
  std::vector<KRVCProductType> m_builtIn;
  std::vector<KRVCProductType> m_user;
};

// Library files: i32 record size, then the records.
std::vector<KRVCProductType> readProductLibraryFile(const char* path);
void writeProductLibraryFile(const char* path, const std::vector<KRVCProductType>& types);

// User production files.
constexpr char KRVC_UPD_MAGIC[] = "KRVREALUSEPD0000";
// 0 this edition, 100 the sibling edition, -1 neither.
int checkUserProductMagic(std::span<const std::uint8_t> first16);
// Writes the magic, then i32 284 and the record, or i32 0 when type is null. Throws qkCFileError*.
void writeUserProductFile(const char* path, const KRVCProductType* type);

enum class KRVCUserProductRead { Ok, NotAProductFile, ForeignWeapon };
// Reads a *.upd file into out, mapping a sibling edition's weapons; every weapon of the result must
// exist in weapons and be included. A file whose record size is 0 or above 284 is no product file.
// out is written only on Ok.
KRVCUserProductRead readUserProductFile(const char* path, std::span<const KRVCWeapon> weapons, KRVCProductType& out);

// The sibling edition's weapon numbers in ours, 846 entries.
std::span<const std::int16_t> getSiblingWeaponRemap();
