/*
 * Checks product types, sets of buildable weapons under a name, through the library that loads,
 * saves, exports and imports them. Tests write files byte by byte with le32 and the records from
 * named, let a KRVCProductLibrary read them, then compare its lists or the bytes it writes back.
 * Type ids share one number range: those below 200 mean the built-in list, and those from 200 mean
 * the user slots, so 203 is user slot 3. The replaced operator new records the largest request
 * made anywhere in the program, which lets one test bound what a loader allocates.
 */
#include "world/data/product_type.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "framework/base/error.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"
#include "tests/world/data/catch_error.h"

// The largest single allocation through operator new, for the test of a size a file gives.
std::atomic<std::size_t> g_largestNew{0};

// Replaces the global operator new of the whole test program, so allocations made inside the
// library under test are counted too.
void* operator new(std::size_t n) {
  std::size_t seen = g_largestNew.load();
  // A failed exchange reloads seen with the current maximum, so the loop ends once n is stored or
  // another thread has stored a value at least as large.
  while (n > seen && !g_largestNew.compare_exchange_weak(seen, n)) {
  }
  // malloc(0) may return null, which would look like exhausted memory here, so a request for 0
  // bytes asks for 1.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Kept out of line, so that every delete the compiler sees pairs with the new above rather than
// with the malloc inside it.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Lays v out low byte first whatever the host's byte order: 284 is 0x11C and becomes 1C 01 00 00.
// The cast to unsigned keeps the shifts well defined for negative sizes such as -1, which gives
// four FF bytes.
std::string le32(std::int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
  return s;
}

// The copy has no bound, so name must fit the type's name field with its terminator. Starting from
// a zeroed type leaves no stray bytes after the name, which the byte-for-byte comparisons rely on.
KRVCProductType named(const char* name, std::vector<int> weapons) {
  KRVCProductType t{};
  std::strcpy(t.name, name);
  for (int w : weapons) t.setWeapon(w, true);
  return t;
}

// Positions in the result are weapon numbers. Each number in excluded must be below count, since
// it indexes the vector unchecked.
std::vector<KRVCWeapon> weaponsIncluded(int count, std::vector<int> excluded = {}) {
  std::vector<KRVCWeapon> weapons(count);
  for (auto& w : weapons) w.included = 1;
  for (int e : excluded) weapons[e].included = 0;
  return weapons;
}

// The file is one record size, 284, followed by the records back to back with no count, so the
// number of types follows from the file's length.
TEST(ProductType, LibraryFilesRoundTripByteForByte) {
  TempDir dir;
  std::string path = dir.file("producttype.dat");
  std::string bytes = le32(284);
  for (int i = 0; i < 3; ++i) {
    auto type = named(i == 1 ? "陸軍" : "標準", {i, 1999});
    auto record = type.toBytes();
    bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
  }
  TempDir::writeFile(path, bytes);
  KRVCProductLibrary library;
  library.loadProductTypes(path.c_str());
  ASSERT_EQ(library.builtIn().size(), 3u);
  EXPECT_STREQ(library.builtIn()[1].name, "陸軍");
  EXPECT_TRUE(library.builtIn()[2].hasWeapon(1999));
  library.saveProductTypes(path.c_str());
  EXPECT_EQ(TempDir::readFile(path), bytes);
  // Setting slot 5 of a list of three grows it to six; slots 3 and 4 in between come out empty.
  library.setProductType(5, named("新", {}));
  EXPECT_EQ(library.builtIn().size(), 6u);
  EXPECT_TRUE(library.builtIn()[4].isEmpty());
}

// The file holds 201 records named "0" to "200". The last would take id 200, the first user slot,
// so it is dropped and id 200 still reaches the user type.
TEST(ProductType, IdsFrom200NameTheUserSlotsWhateverTheBuiltInFileHolds) {
  TempDir dir;
  std::string path = dir.file("producttype.dat");
  std::string bytes = le32(284);
  for (int i = 0; i < 201; ++i) {
    auto record = named(std::to_string(i).c_str(), {}).toBytes();
    bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
  }
  TempDir::writeFile(path, bytes);
  KRVCProductLibrary library;
  library.loadProductTypes(path.c_str());
  library.setUserProductType(0, named("ユーザ", {}));
  EXPECT_EQ(library.builtIn().size(), 200u);
  EXPECT_STREQ(library.getProductType(199).name, "199");
  EXPECT_STREQ(library.getProductType(200).name, "ユーザ");
  // Clearing goes by the same split: id 200 empties user slot 0 and leaves the last built-in type
  // alone.
  EXPECT_TRUE(library.clearProductType(200));
  EXPECT_TRUE(library.user()[0].isEmpty());
  EXPECT_STREQ(library.builtIn()[199].name, "199");
}

TEST(ProductType, NamesWithoutTerminatorAreCutInsideTheirField) {
  struct Case {
    std::string name;  // the 34 stored bytes, none of them zero
    std::size_t kept;
  } cases[] = {{std::string(34, 'A'), 33},
               // a double-byte character at bytes 32 and 33 is left out whole
               {std::string(32, 'A') + "陸", 32}};
  for (const Case& c : cases) {
    // Guards the test data: the second case is 34 bytes long only if 陸 is encoded in two bytes. In
    // UTF-8 it takes three and the name would be 35.
    ASSERT_EQ(c.name.size(), 34u);
    std::vector<std::uint8_t> record(284, 0);
    std::memcpy(record.data(), c.name.data(), 34);
    const KRVCProductType type = KRVCProductType::fromBytes(record);
    // The bounded length gives 34 if the terminator is missing, where strlen would run on past the
    // field.
    EXPECT_EQ(strnlen(type.name, sizeof type.name), c.kept);
    EXPECT_EQ(std::string(type.name), c.name.substr(0, c.kept));
  }
}

TEST(ProductType, BadLibraryFilesAreRefusedOrCutSafely) {
  TempDir dir;
  std::string path = dir.file("productutype.dat");
  KRVCProductLibrary library;
  library.setUserProductType(0, named("残る", {}));
  // A record size of 0, below 0 or above 284 names no record of ours: the file is refused, the slots
  // keep what they held, and no buffer of the size the file gives is made.
  auto record = named("大きい", {7, 1999}).toBytes();
  const std::string oneRecord(reinterpret_cast<const char*>(record.data()), record.size());
  for (std::int32_t size : {0, -1, 285, 300, 0x7FFFFFFF}) {
    // Reset for each case, so that the 1 MiB bound below measures this load and not an earlier
    // allocation. The size 0x7FFFFFFF would otherwise ask for about 2 GB.
    g_largestNew = 0;
    TempDir::writeFile(path, le32(size) + oneRecord + std::string(16, 'z'));
    EXPECT_EQ(thrownErrorCode([&] { library.loadUserProductTypes(path.c_str()); }), qkCFileError::Read) << size;
    EXPECT_STREQ(library.user()[0].name, "残る") << size;
    EXPECT_LT(g_largestNew.load(), std::size_t{1} << 20) << size;
  }
  // A shorter record reads into a zeroed one; the user list always has 20 slots.
  TempDir::writeFile(path, le32(40) + oneRecord.substr(0, 40) + std::string(40, '\0'));
  // Two 40-byte records are read. Weapon 7 is stored within the first 40 bytes of a record and
  // survives; weapon 1999 lies beyond them and reads as not set.
  library.loadUserProductTypes(path.c_str());
  EXPECT_EQ(library.user().size(), 20u);
  EXPECT_STREQ(library.user()[0].name, "大きい");
  EXPECT_TRUE(library.user()[0].hasWeapon(7));
  EXPECT_FALSE(library.user()[0].hasWeapon(1999));
  EXPECT_TRUE(library.user()[1].isEmpty());
  // Unlike the built-in list, the user list does not grow: slots 20 and -1 are ignored.
  library.setUserProductType(20, named("外", {}));
  library.setUserProductType(-1, named("外", {}));
  EXPECT_EQ(library.user().size(), 20u);
  EXPECT_TRUE(library.getProductType(999).isEmpty());
}

TEST(ProductType, UserFileExportAndImport) {
  TempDir dir;
  MessageBoxRecorder boxes;
  std::string path = dir.file("type.upd");
  auto weapons = weaponsIncluded(10, {8});
  KRVCProductLibrary library;
  library.setUserProductType(3, named("輸出", {1, 7}));
  ASSERT_TRUE(library.exportProductType(path.c_str(), 203));
  std::string exported = TempDir::readFile(path);
  // A 16-byte mark, a 4-byte record size and one 284-byte record make 304 bytes.
  EXPECT_EQ(exported.size(), 20u + 284u);
  EXPECT_EQ(exported.substr(0, 16), "KRVREALUSEPD0000");
  EXPECT_EQ(library.importProductType(path.c_str(), 205, weapons), 1);
  // Compares the whole struct, so the weapons must have come through as well as the name.
  EXPECT_EQ(std::memcmp(&library.user()[5], &library.user()[3], sizeof(KRVCProductType)), 0);
  ASSERT_TRUE(library.exportProductType(path.c_str(), 205));
  EXPECT_EQ(TempDir::readFile(path), exported);

  // A built-in type that does not exist exports a file without a record, which imports nothing; a
  // record larger than ours is no product file either.
  library.setUserProductType(6, named("残る", {1}));
  ASSERT_TRUE(library.exportProductType(path.c_str(), 4));
  EXPECT_EQ(TempDir::readFile(path), std::string("KRVREALUSEPD0000") + le32(0));
  EXPECT_EQ(library.importProductType(path.c_str(), 206, weapons), 0);
  // The extra "z" makes the file really hold the 285 bytes it announces, so the refusal is due to
  // the size and not to a short read.
  TempDir::writeFile(path, "KRVREALUSEPD0000" + le32(285) + exported.substr(20) + "z");
  EXPECT_EQ(library.importProductType(path.c_str(), 206, weapons), 0);
  EXPECT_STREQ(library.user()[6].name, "残る");

  library.setUserProductType(1, named("禁止", {8}));
  library.exportProductType(path.c_str(), 201);
  // Weapon 8 is not included in weapons, so the import gives -1 and leaves slot 2 empty, while a
  // file that is no product file gives 0.
  EXPECT_EQ(library.importProductType(path.c_str(), 202, weapons), -1);
  EXPECT_TRUE(library.user()[2].isEmpty());
  // The recorder has run since the start of the test, so a count of one also shows that the
  // imports returning 0 above raised no box.
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].caption, "注意");

  EXPECT_EQ(library.importProductType(dir.file("none.upd").c_str(), 200, weapons), 0);
  TempDir::writeFile(path, "KRVREALMAP000001");
  EXPECT_EQ(library.importProductType(path.c_str(), 200, weapons), 0);
  EXPECT_FALSE(library.exportProductType(dir.file("no/such/folder.upd").c_str(), 200));
}

// A file with the sibling mark numbers its weapons differently; remap is indexed by the sibling's
// number and gives ours. Its 846 entries cover sibling numbers 0 to 845.
TEST(ProductType, SiblingFilesAreRenumbered) {
  TempDir dir;
  MessageBoxRecorder boxes;
  std::string path = dir.file("sibling.upd");
  auto remap = getSiblingWeaponRemap();
  ASSERT_EQ(remap.size(), 846u);
  EXPECT_EQ(remap[3], 4);
  EXPECT_EQ(remap[307], 0);
  EXPECT_EQ(remap[845], 1007);
  auto record = named("兄弟", {6, 307}).toBytes();
  TempDir::writeFile(path, "KRVERMINAUPD0000" + le32(284) + std::string(reinterpret_cast<const char*>(record.data()), 284));
  // Ten included weapons are enough, because sibling 6 and 307 become 7 and 0, both below 10.
  auto weapons = weaponsIncluded(10);
  KRVCProductLibrary library;
  EXPECT_EQ(library.importProductType(path.c_str(), 200, weapons), 1);
  EXPECT_STREQ(library.user()[0].name, "兄弟");
  EXPECT_TRUE(library.user()[0].hasWeapon(7));  // sibling 6 is our 7
  EXPECT_TRUE(library.user()[0].hasWeapon(0));  // sibling 307 is our 0
  EXPECT_FALSE(library.user()[0].hasWeapon(6));
  // 846 is one past the last remap entry, so it has no number of ours and the import is refused
  // with -1.
  auto beyond = named("外", {846}).toBytes();
  TempDir::writeFile(path, "KRVERMINAUPD0000" + le32(284) + std::string(reinterpret_cast<const char*>(beyond.data()), 284));
  EXPECT_EQ(library.importProductType(path.c_str(), 201, weapons), -1);
}

}  // namespace
