/*
 * Holds named weapon sets as fixed-size records and moves them between memory, library files and
 * single-type user files. The library joins two lists under one id range, built-in types from 0
 * and user slots from 200, and its methods split an id the same way. Stored bytes become records
 * through fromBytes, which bounds them and terminates the name. An import checks the magic,
 * decodes the record, then checks or renumbers its weapons before the library changes in memory;
 * saving the library is a separate call.
 */
#include "world/data/product_type.h"

#include <algorithm>
#include <cstring>

#include "framework/app/application.h"
#include "framework/base/char_buffer.h"
#include "framework/base/error.h"
#include "framework/base/file.h"
#include "platform/core/cp932.h"
#include "platform/core/message_box.h"
#include "world/data/binary_io.h"

namespace {

// Sibling weapon runs: first sibling number, last sibling number, our number of the first.
struct RemapRun {
  std::int16_t first, last, target;
};
// Both ends of a run are inclusive and the numbers inside it keep their distance: sibling 5 lies
// in {3, 8, 4} and becomes 4 + (5 - 3) = 6. The runs follow one another without a gap from 0 to
// 845.
constexpr RemapRun kSiblingRuns[] = {
    {0, 2, 0},       {3, 8, 4},       {9, 11, 11},     {12, 12, 15},    {13, 22, 17},    {23, 41, 28},
    {42, 59, 49},    {60, 60, 68},    {61, 79, 70},    {80, 82, 90},    {83, 86, 94},    {87, 96, 100},
    {97, 105, 111},  {106, 107, 122}, {108, 118, 125}, {119, 137, 137}, {138, 138, 157}, {139, 149, 159},
    {150, 182, 171}, {183, 226, 206}, {227, 235, 251}, {236, 242, 261}, {243, 251, 269}, {252, 256, 279},
    {257, 264, 285}, {265, 283, 294}, {284, 284, 324}, {285, 291, 326}, {292, 292, 334}, {293, 298, 336},
    {299, 301, 343}, {302, 304, 350}, {305, 306, 354}, {307, 307, 0},   {308, 308, 356}, {309, 314, 358},
    {315, 337, 365}, {338, 339, 389}, {340, 353, 400}, {354, 370, 415}, {371, 373, 438}, {374, 378, 443},
    {379, 392, 449}, {393, 414, 466}, {415, 427, 489}, {428, 436, 503}, {437, 477, 521}, {478, 494, 564},
    {495, 496, 585}, {497, 508, 589}, {509, 512, 603}, {513, 523, 608}, {524, 532, 620}, {533, 567, 630},
    {568, 596, 666}, {597, 609, 699}, {610, 626, 716}, {627, 635, 737}, {636, 643, 748}, {644, 644, 759},
    {645, 667, 762}, {668, 670, 791}, {671, 671, 795}, {672, 673, 797}, {674, 674, 800}, {675, 686, 803},
    {687, 735, 816}, {736, 761, 875}, {762, 777, 905}, {778, 793, 922}, {794, 794, 945}, {795, 830, 948},
    {831, 838, 988}, {839, 845, 1001}};
// One more than the last sibling number in the runs, 845. buildSiblingRemap writes by that number
// without a bounds test, so a longer last run needs a larger size here.
constexpr int kSiblingRemapSize = 846;

std::array<std::int16_t, kSiblingRemapSize> buildSiblingRemap() {
  std::array<std::int16_t, kSiblingRemapSize> table{};
  for (const RemapRun& run : kSiblingRuns)
    for (int j = run.first; j <= run.last; ++j) table[j] = static_cast<std::int16_t>(run.target + (j - run.first));
  return table;
}

// Serves as the pattern for isEmpty and as the target of the reference getProductType returns for
// an unknown id, so it has to outlive every caller.
const KRVCProductType kEmptyType{};

// The range tests must stay ahead of the index: they keep a number outside the loaded weapon list
// from being looked up.
bool isAcceptableWeapon(std::span<const KRVCWeapon> weapons, int w) {
  return w >= 0 && w < static_cast<int>(weapons.size()) && weapons[w].isIncluded();
}

// The error is thrown as a pointer, so whoever catches it has to delete it, as the handlers below
// do.
[[noreturn]] void throwFileError(int code, const char* path) {
  qkCCharBuffer message(path);
  throw new qkCFileError(code, &message);
}

}  // namespace

// Weapon w is bit w % 8 of byte w / 8, lowest bit first: weapon 10 is mask 0x04 in byte 1. This
// layout is also the stored one, so changing it would alter the meaning of existing files.
bool KRVCProductType::hasWeapon(int w) const {
  return w >= 0 && w < KRVC_MAX_WEAPONS && (weaponSet[w / 8] & (1u << (w % 8))) != 0;
}

void KRVCProductType::setWeapon(int w, bool on) {
  if (w < 0 || w >= KRVC_MAX_WEAPONS) return;
  if (on)
    weaponSet[w / 8] |= static_cast<std::uint8_t>(1u << (w % 8));
  else
    weaponSet[w / 8] &= static_cast<std::uint8_t>(~(1u << (w % 8)));
}

// Comparing raw memory works because the record is two byte arrays with no padding. Any nonzero
// byte counts, including one behind the name's terminator.
bool KRVCProductType::isEmpty() const { return std::memcmp(this, &kEmptyType, sizeof *this) == 0; }

std::array<std::uint8_t, KRVC_PRODUCT_TYPE_SIZE> KRVCProductType::toBytes() const {
  std::array<std::uint8_t, KRVC_PRODUCT_TYPE_SIZE> bytes{};
  std::memcpy(bytes.data(), name, KRVC_PRODUCT_NAME_SIZE);
  std::memcpy(bytes.data() + KRVC_PRODUCT_NAME_SIZE, weaponSet, KRVC_PRODUCT_SET_SIZE);
  return bytes;
}

KRVCProductType KRVCProductType::fromBytes(std::span<const std::uint8_t> bytes) {
  std::uint8_t stored[KRVC_PRODUCT_TYPE_SIZE] = {};
  // The smaller length guards both sides: surplus input is ignored, and missing input leaves the
  // zeros already in stored.
  std::memcpy(stored, bytes.data(), std::min<std::size_t>(bytes.size(), KRVC_PRODUCT_TYPE_SIZE));
  KRVCProductType type{};
  // A stored name may lack its terminator: it is cut to 33 bytes at a character boundary and
  // terminated, so that no reader runs past the 34 bytes.
  const std::string_view storedName(reinterpret_cast<const char*>(stored), strnlen(reinterpret_cast<const char*>(stored), KRVC_PRODUCT_NAME_SIZE));
  const std::size_t kept = cp932::safeCutLength(storedName, KRVC_PRODUCT_NAME_SIZE - 1);
  std::memcpy(type.name, stored, kept);
  // The bytes after the terminator stay zero from the initialisation above, so leftovers behind a
  // stored name do not reach the record and cannot make an empty one look used.
  type.name[kept] = 0;
  std::memcpy(type.weaponSet, stored + KRVC_PRODUCT_NAME_SIZE, KRVC_PRODUCT_SET_SIZE);
  return type;
}

std::vector<KRVCProductType> readProductLibraryFile(const char* path) {
  qkCFile file(path, qkCFile::ReadExisting);
  DWORD size = file.getSize();
  std::int32_t recordSize = readI32(file);
  // Only the record this game writes, or a shorter one, can be read: a size of 0 (or below) makes
  // the count meaningless and one above 284 is no record of ours, so the file is refused.
  if (recordSize <= 0 || recordSize > KRVC_PRODUCT_TYPE_SIZE) throwFileError(qkCFileError::Read, path);
  std::vector<KRVCProductType> types;
  // The count is taken over the whole file, header included, as the library files always have been.
  std::size_t count = size / static_cast<std::size_t>(recordSize);
  std::uint8_t record[KRVC_PRODUCT_TYPE_SIZE];
  for (std::size_t i = 0; i < count; ++i) {
    DWORD got = file.read(record, static_cast<DWORD>(recordSize));
    // The count includes the four header bytes, so with very small records it exceeds what is
    // there: size 1 and 10 data bytes give 14. An empty read ends the loop.
    if (got == 0) break;
    // Only the bytes actually read are passed on; a last record cut short by the end of the file
    // is completed with zeros.
    types.push_back(KRVCProductType::fromBytes({record, got}));
  }
  return types;
}

void writeProductLibraryFile(const char* path, const std::vector<KRVCProductType>& types) {
  qkCReplacingFile file(path);
  writeI32(file, KRVC_PRODUCT_TYPE_SIZE);
  for (const KRVCProductType& type : types) {
    auto bytes = type.toBytes();
    file.write(bytes.data(), static_cast<DWORD>(bytes.size()));
  }
  // Until this call the output has not replaced the old library, so an error thrown while writing
  // leaves the previous file in place.
  file.commit();
}

// The user list has its full 20 slots from the start, since the methods below check a slot against
// that constant and not against the vector's size.
KRVCProductLibrary::KRVCProductLibrary() : m_user(KRVC_USER_PRODUCT_SLOTS) {}

void KRVCProductLibrary::loadProductTypes(const char* path) {
  // Leaves before touching m_builtIn, so a list loaded earlier survives a missing file; on a new
  // library it is simply empty.
  if (!fileExists(path)) return;
  m_builtIn = readProductLibraryFile(path);
  // Ids from 200 name the user slots: a built-in type beyond the 200th could never be named, and
  // would stand in for the user slot whose id it took.
  if (m_builtIn.size() > KRVC_USER_PRODUCT_ID_BASE) m_builtIn.resize(KRVC_USER_PRODUCT_ID_BASE);
}

// Reads into a local list first, so a throw keeps the old slots. A missing file, in contrast to
// the built-in list, replaces them with 20 empty ones.
void KRVCProductLibrary::loadUserProductTypes(const char* path) {
  std::vector<KRVCProductType> user;
  if (fileExists(path)) user = readProductLibraryFile(path);
  user.resize(KRVC_USER_PRODUCT_SLOTS);
  m_user = std::move(user);
}

void KRVCProductLibrary::saveProductTypes(const char* path) const { writeProductLibraryFile(path, m_builtIn); }

void KRVCProductLibrary::saveUserProductTypes(const char* path) const { writeProductLibraryFile(path, m_user); }

void KRVCProductLibrary::setProductType(int index, const KRVCProductType& type) {
  if (index < 0 || index >= KRVC_USER_PRODUCT_ID_BASE) return;
  // Setting index 5 in a list of 3 grows it to 6 and leaves 3 and 4 empty. Growth can move the
  // records, so references obtained from getProductType must not be kept across this call.
  if (index >= static_cast<int>(m_builtIn.size())) m_builtIn.resize(index + 1);
  m_builtIn[index] = type;
}

void KRVCProductLibrary::setUserProductType(int slot, const KRVCProductType& type) {
  if (slot < 0 || slot >= KRVC_USER_PRODUCT_SLOTS) return;
  m_user[slot] = type;
}

const KRVCProductType& KRVCProductLibrary::getProductType(int id) const {
  if (id >= 0 && id < KRVC_USER_PRODUCT_ID_BASE && id < static_cast<int>(m_builtIn.size())) return m_builtIn[id];
  // An id below 200 that is past the built-in list gives a negative slot and falls through to the
  // empty record: 150 becomes -50, while 205 becomes slot 5.
  int slot = id - KRVC_USER_PRODUCT_ID_BASE;
  if (slot >= 0 && slot < KRVC_USER_PRODUCT_SLOTS) return m_user[slot];
  return kEmptyType;
}

bool KRVCProductLibrary::clearProductType(int id) {
  if (id >= 0 && id < KRVC_USER_PRODUCT_ID_BASE && id < static_cast<int>(m_builtIn.size())) {
    // The record is zeroed and not erased, because erasing would shift the ids of all types after
    // it.
    m_builtIn[id] = KRVCProductType{};
    return true;
  }
  int slot = id - KRVC_USER_PRODUCT_ID_BASE;
  if (slot >= 0 && slot < KRVC_USER_PRODUCT_SLOTS) {
    m_user[slot] = KRVCProductType{};
    return true;
  }
  return false;
}

// Twelve of the magic's sixteen bytes decide the form; the last four are not compared. The length
// test comes first so that memcmp stays within the span.
int checkUserProductMagic(std::span<const std::uint8_t> first16) {
  if (first16.size() < 12) return -1;
  if (std::memcmp(first16.data(), "KRVREALUSEPD", 12) == 0) return 0;
  if (std::memcmp(first16.data(), "KRVERMINAUPD", 12) == 0) return 100;
  return -1;
}

void writeUserProductFile(const char* path, const KRVCProductType* type) {
  qkCReplacingFile file(path);
  // The explicit 16 leaves out the string's terminator, which would otherwise push the record size
  // one byte further.
  file.write(KRVC_UPD_MAGIC, 16);
  writeI32(file, type ? KRVC_PRODUCT_TYPE_SIZE : 0);
  if (type) {
    auto bytes = type->toBytes();
    file.write(bytes.data(), static_cast<DWORD>(bytes.size()));
  }
  file.commit();
}

KRVCUserProductRead readUserProductFile(const char* path, std::span<const KRVCWeapon> weapons, KRVCProductType& out) {
  if (!fileExists(path)) return KRVCUserProductRead::NotAProductFile;
  KRVCProductType type{};
  int form = -1;
  try {
    qkCFile file(path, qkCFile::ReadExisting);
    std::uint8_t magic[16] = {};
    if (file.read(magic, 16) != 16) return KRVCUserProductRead::NotAProductFile;
    form = checkUserProductMagic(magic);
    if (form < 0) return KRVCUserProductRead::NotAProductFile;
    std::uint8_t sizeBytes[4] = {};
    if (file.read(sizeBytes, 4) != 4) return KRVCUserProductRead::NotAProductFile;
    // Little-endian: 1C 01 00 00 gives 0x11C = 284. The top byte is shifted as unsigned, and a
    // size with its highest bit set turns negative and is refused below.
    std::int32_t recordSize = static_cast<std::int32_t>(sizeBytes[0] | sizeBytes[1] << 8 | sizeBytes[2] << 16 |
                                                        static_cast<std::uint32_t>(sizeBytes[3]) << 24);
    // A file without a record (size 0, as written for a built-in type that does not exist) or with
    // a record larger than ours holds no production type to import.
    if (recordSize <= 0 || recordSize > KRVC_PRODUCT_TYPE_SIZE) return KRVCUserProductRead::NotAProductFile;
    std::uint8_t record[KRVC_PRODUCT_TYPE_SIZE] = {};
    DWORD got = file.read(record, static_cast<DWORD>(recordSize));
    type = KRVCProductType::fromBytes({record, got});
  } catch (qkCError* error) {
    // Failing to open or read the file counts as not being a product file; the caller sees no
    // exception, so the caught object is released here.
    delete error;
    return KRVCUserProductRead::NotAProductFile;
  }
  if (form == 0) {
    for (int w = 0; w < KRVC_MAX_WEAPONS; ++w)
      if (type.hasWeapon(w) && !isAcceptableWeapon(weapons, w)) return KRVCUserProductRead::ForeignWeapon;
  } else {
    auto remap = getSiblingWeaponRemap();
    // The renumbered set needs its own record. In place, weapon 3 would set bit 4, and the loop
    // would then take that for sibling weapon 4 and turn it into 5.
    KRVCProductType mapped{};
    std::memcpy(mapped.name, type.name, sizeof mapped.name);
    for (int j = 0; j < KRVC_MAX_WEAPONS; ++j) {
      if (!type.hasWeapon(j)) continue;
      // A sibling weapon beyond the table has no counterpart here.
      if (j >= static_cast<int>(remap.size()) || !isAcceptableWeapon(weapons, remap[j]))
        return KRVCUserProductRead::ForeignWeapon;
      mapped.setWeapon(remap[j], true);
    }
    type = mapped;
  }
  // Reached after every weapon has passed, so a refused file leaves the caller's record as it was.
  out = type;
  return KRVCUserProductRead::Ok;
}

std::span<const std::int16_t> getSiblingWeaponRemap() {
  // Built on the first call and kept for the rest of the program, which is why returning a view of
  // it is valid.
  static const std::array<std::int16_t, kSiblingRemapSize> table = buildSiblingRemap();
  return table;
}

bool KRVCProductLibrary::exportProductType(const char* path, int id) const {
  const KRVCProductType* type = nullptr;
  if (id < KRVC_USER_PRODUCT_ID_BASE) {
    // A built-in id without a record leaves type null and still writes a file, with size 0.
    // readUserProductFile refuses such a file.
    if (id >= 0 && id < static_cast<int>(m_builtIn.size())) type = &m_builtIn[id];
  } else {
    int slot = id - KRVC_USER_PRODUCT_ID_BASE;
    if (slot >= KRVC_USER_PRODUCT_SLOTS) return false;  // names no slot
    type = &m_user[slot];
  }
  try {
    writeUserProductFile(path, type);
  } catch (qkCError* error) {
    error->report(nullptr, nullptr);
    delete error;
    return false;
  }
  return true;
}

int KRVCProductLibrary::importProductType(const char* path, int id, std::span<const KRVCWeapon> weapons) {
  // Tested before any reading because the setters below ignore a bad number silently, and the
  // result would then claim an import that did not happen.
  if (id < 0 || id >= KRVC_USER_PRODUCT_ID_BASE + KRVC_USER_PRODUCT_SLOTS) return 0;
  KRVCProductType type{};
  switch (readUserProductFile(path, weapons, type)) {
    case KRVCUserProductRead::NotAProductFile: return 0;
    case KRVCUserProductRead::ForeignWeapon:
      MessageBoxA(qkCApplication::mainWindowHandle(), "本製品に含まれていない兵器データが使用されています。", "注意", MB_OK);
      return -1;
    case KRVCUserProductRead::Ok: break;
  }
  if (id < KRVC_USER_PRODUCT_ID_BASE)
    setProductType(id, type);
  else
    setUserProductType(id - KRVC_USER_PRODUCT_ID_BASE, type);
  return 1;
}
