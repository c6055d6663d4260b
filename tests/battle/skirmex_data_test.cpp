/*
 * Checks that unit tables, sprite sheets and mask lists are parsed correctly, that numbers map to
 * the right file names, and that loaded sheets are assigned to slots as expected. Records, short
 * sheets and mask lists are built by the encoders and read back by the parsers, while the long
 * sheet header is laid out by hand. Tests that need real files write them into a TempDir and pass
 * its path through platform::storedPath.
 */
#include "battle/skirmex_data.h"

#include <gtest/gtest.h>

#include "battle/skirmex_resources.h"
#include "platform/core/paths.h"
#include "tests/support/temp_dir.h"

namespace {

// Every value is the same, so a sheet from here suits size and refusal checks but cannot show
// where one half ends and the other begins.
std::string shortSheet(int width, int height, std::uint16_t fill = 0x1234) {
  return encodeSkirmexSprite(width, height, std::vector<std::uint16_t>(std::size_t(width) * height, fill));
}

// The long header takes 16 bytes: the five-character tag, seven zero bytes, then width and height
// as two bytes each, low byte first.
std::string longSheet(int width, int height) {
  std::string s = "KRSX1" + std::string(7, '\0');
  s += char(width & 0xFF);
  s += char(width >> 8);
  s += char(height & 0xFF);
  s += char(height >> 8);
  // Each 16-bit value holds its own index, so a test can tell which position it reads; the index
  // wraps after 255. The braces matter: they make a two-character string, where parentheses would
  // mean a count and a fill character.
  for (int i = 0; i < width * height; ++i) s += std::string{char(i & 0xFF), char(0)};
  return s;
}

}  // namespace

TEST(SkirmexUnitTable, RecordCountComesFromTheWholeRecordsUpTo2000) {
  KRVCSkirmexUnitData record;
  record.kind = 3;
  record.category = 21;
  // The negative offset shows that the sign survives encoding and parsing.
  record.slots[4] = {77, -5, 30};
  record.sprite = 1234;
  const std::string one = encodeSkirmexUnitRecord(record);
  ASSERT_EQ(one.size(), kSkirmexUnitDataSize);
  // A record is 72 bytes, so these 100 bytes hold one whole record and the 28 left over are
  // dropped.
  const std::vector<KRVCSkirmexUnitData> parsed = parseSkirmexUnitTable(one + std::string(28, 'x'));
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_EQ(parsed[0].kind, 3);
  EXPECT_EQ(parsed[0].category, 21);
  EXPECT_EQ(parsed[0].slots[4].effect, 77);
  EXPECT_EQ(parsed[0].slots[4].fireX, -5);
  EXPECT_EQ(parsed[0].sprite, 1234);
  // One byte short of a record gives no record at all.
  EXPECT_TRUE(parseSkirmexUnitTable(std::string(71, '\0')).empty());

  // A file larger than the table is read only as far as the table goes.
  TempDir dir;
  TempDir::writeFile(dir.file("unitdata.dat"), std::string(144000 + 500, '\0'));
  std::string bytes;
  // With the last argument true, the 144500-byte file is accepted and cut to 144000 bytes, which
  // is 2000 records of 72; without it the same file is refused below.
  ASSERT_TRUE(readSkirmexFile(platform::storedPath(dir.file("unitdata.dat")), 144000, bytes, true));
  EXPECT_EQ(parseSkirmexUnitTable(bytes).size(), 2000u);
  EXPECT_FALSE(readSkirmexFile(platform::storedPath(dir.file("unitdata.dat")), 144000, bytes));
}

TEST(SkirmexSprite, BothHeaderFormsGiveTheSizeAndTheTwoHalves) {
  KRVCSkirmexSprite sprite;
  ASSERT_TRUE(parseSkirmexSprite(longSheet(3, 4), sprite));
  EXPECT_EQ(sprite.width, 3);
  EXPECT_EQ(sprite.height, 4);
  EXPECT_EQ(sprite.colour()[0], 0);
  EXPECT_EQ(sprite.mask()[0], 6);  // the mask half starts after width x height / 2 values

  ASSERT_TRUE(parseSkirmexSprite(shortSheet(5, 2, 0x7C00), sprite));
  EXPECT_EQ(sprite.width, 5);
  EXPECT_EQ(sprite.cellRows(), 1);
  // Ten values split into two halves of five, so index 4 is the last value of the mask half.
  EXPECT_EQ(sprite.mask()[4], 0x7C00);
}

TEST(SkirmexSprite, HostileSheetsAreRefused) {
  std::string truncated = shortSheet(40, 40);
  truncated.resize(truncated.size() - 1);
  std::string huge = "KRSX";
  huge += std::string{'\xFF', '\x1F', '\xFE', '\x1F'};  // 8191 x 8190 with no data
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"wrong magic", "KRSY" + shortSheet(2, 2).substr(4)},
      {"empty file", ""},
      {"header only", "KRSX"},
      {"zero width", shortSheet(0, 2)},
      {"odd height", shortSheet(4, 3)},
      {"data shorter than the size", truncated},
      {"long header cut short", "KRSX1abc"},
      {"size far beyond the data", huge},
      {"size beyond the limit", "KRSX" + std::string{'\xFF', '\xFF', '\x02', '\x00'} + std::string(300000, '\0')},
  };
  for (const auto& c : cases) {
    KRVCSkirmexSprite sprite;
    // Declared inside the loop so that a message left by one case cannot satisfy the check of the
    // next.
    std::string error;
    EXPECT_FALSE(parseSkirmexSprite(c.bytes, sprite, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(SkirmexMaskList, CountIsTheSizeOverSixteen) {
  const std::vector<RECT> rects = {{0, 0, 10, 5}, {-3, 2, 500, 300}};
  // Two rectangles of 16 bytes plus three stray bytes make 35, and 35 / 16 leaves two.
  std::string bytes = encodeSkirmexMaskList(rects) + "abc";
  const std::vector<RECT> parsed = parseSkirmexMaskList(bytes);
  ASSERT_EQ(parsed.size(), 2u);
  EXPECT_EQ(parsed[1].left, -3);
  EXPECT_EQ(parsed[1].right, 500);
}

TEST(SkirmexNames, TablesCoverTheirNumbersAndNothingElse) {
  const struct {
    std::string got, want;
  } cases[] = {
      {skirmexBackgroundFileName(0), "bg00.dat"},   {skirmexBackgroundFileName(42), "bg42.dat"},
      {skirmexBackgroundFileName(50), ""},          {skirmexBackgroundFileName(60), "bg60.dat"},
      {skirmexBackgroundFileName(69), ""},          {skirmexBackgroundFileName(-1), ""},
      {skirmexWeaponSheetFileName(23), "wp22.dat"}, {skirmexWeaponSheetFileName(78), "wp17.dat"},
      {skirmexWeaponSheetFileName(4), ""},          {skirmexWeaponSheetFileName(85), ""},
      {skirmexEffectSheetFileName(4), "ef02g.dat"}, {skirmexEffectSheetFileName(27), "wp34.dat"},
      {skirmexEffectSheetFileName(28), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(SkirmexResources, SheetsAreNamedByVariantSharedAndLimitedToFourteen) {
  TempDir dir;
  for (const char* name : {"0005.dat", "0005a.dat", "0005b.dat", "wp01.dat", "ef02a.dat"})
    TempDir::writeFile(dir.file(name), shortSheet(2, 2));
  TempDir::writeFile(dir.file("wp02.dat"), "KRSY");
  KRVCSkirmexResources res;
  res.setDataFolder(platform::storedPath(dir.path()));

  // Slots are handed out in order of first request, so the expected indices below depend on the
  // order of these calls.
  const int plain = res.acquireSceneSprite(KRVCSkirmexSheetUnit, 5, 0);
  const int a = res.acquireSceneSprite(KRVCSkirmexSheetUnit, 5, 1);
  const int b = res.acquireSceneSprite(KRVCSkirmexSheetUnit, 5, 2);
  EXPECT_EQ(plain, 0);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(res.acquireSceneSprite(KRVCSkirmexSheetUnit, 5, 1), a);  // asked by both sides, loaded once
  EXPECT_EQ(res.acquireSceneSprite(KRVCSkirmexSheetWeapon, 1, 0), 3);
  EXPECT_EQ(res.acquireSceneSprite(KRVCSkirmexSheetWeapon, 2, 0), -1);  // bad magic
  EXPECT_EQ(res.acquireSceneSprite(KRVCSkirmexSheetWeapon, 4, 0), -1);  // no sheet for that kind
  EXPECT_EQ(res.acquireSceneSprite(KRVCSkirmexSheetUnit, 6, 0), -1);    // missing file
  EXPECT_EQ(res.acquireSceneBackground(50), -1);
  EXPECT_EQ(res.acquireSceneBackground(3), -1);

  // Unit numbers are padded to four digits in file names. Four slots are already taken, so these
  // ten sheets fill the table to exactly fourteen.
  for (int id = 100; id < 110; ++id) TempDir::writeFile(dir.file("0" + std::to_string(id) + ".dat"), shortSheet(2, 2));
  for (int id = 100; id < 110; ++id) res.acquireSceneSprite(KRVCSkirmexSheetUnit, id, 0);
  EXPECT_EQ(res.usedSpriteSlots(), kSkirmexSpriteSlots);
  EXPECT_EQ(res.acquireSceneSprite(KRVCSkirmexSheetEffect, 0, 0), -1);
  res.release();
  EXPECT_EQ(res.usedSpriteSlots(), 0);
  // The same request failed while the table was full, so its success here shows that release frees
  // the slots and numbering restarts at 0.
  EXPECT_EQ(res.acquireSceneSprite(KRVCSkirmexSheetEffect, 0, 0), 0);
}
