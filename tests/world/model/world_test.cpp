/*
 * Tests the world object itself: its life cycle with settings and pictures, the map size, troop
 * records and their cargo links, labels, hourly statistics, move costs and random draws. The plain
 * tests build their own world in order to watch it being made and destroyed, while the others
 * start from the fixture's 10 x 10 world. Only one world can exist at a time, so each test has to
 * let its world go before another can be built.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/crt_random.h"
#include "platform/gfx/gdi.h"
#include "world_fixture.h"

namespace {

TEST(World, OneWorldLivesAndWritesItsSettingsBackWhenDestroyed) {
  FakeTables tables;
  // Declared outside the inner block so that the write made by the world's destructor can still be
  // counted.
  CountingSettings settings;
  {
    KRVCGame world(tables, settings);
    EXPECT_EQ(getGame(), &world);
    EXPECT_EQ(settings.reads, 1);
    EXPECT_EQ(settings.writes, 0);
    EXPECT_EQ(world.getMapSize().width, 0);
    // The refused second world must not disturb the first: the checks after the block still expect
    // exactly one write.
    EXPECT_THROW(KRVCGame(tables, settings), std::logic_error);
  }
  EXPECT_EQ(getGame(), nullptr);
  EXPECT_EQ(settings.writes, 1);
}

// Records the order of the loads and the number of releases, and can be told to fail at one
// picture number.
class RecordingPictures : public KRVCPictureLoader {
 public:
  std::vector<std::string> loaded;
  int released = 0;
  int failAt = -1;
  void load(int i, const char* file) override {
    // Thrown before the name is recorded, so loaded holds completed loads only.
    if (i == failAt) throw std::runtime_error("missing picture");
    loaded.push_back(file);
  }
  void release(int) override { ++released; }
};

TEST(World, PicturesLoadInOrderAndAFailedLoadLeavesNothingHeld) {
  FakeTables tables;
  CountingSettings settings;
  RecordingPictures pictures;
  { KRVCGame world(tables, settings, &pictures); }
  ASSERT_EQ(pictures.loaded.size(), 12u);
  EXPECT_EQ(pictures.loaded.front(), "land32_base.bmp");
  EXPECT_EQ(pictures.loaded.back(), "panel_btn.bmp");
  EXPECT_EQ(pictures.released, 12);

  RecordingPictures broken;
  // Pictures 0 to 4 load and number 5 throws, so five releases are due. No destructor runs for an
  // object whose constructor throws, so the constructor's own clean-up has to give them back and
  // leave getGame() null.
  broken.failAt = 5;
  EXPECT_THROW(KRVCGame(tables, settings, &broken), std::runtime_error);
  EXPECT_EQ(broken.released, 5);
  EXPECT_EQ(getGame(), nullptr);
}

// A width of 128 is accepted, 129 and 0 are refused, and a refused call keeps the old size. After
// a resize even the far corner (127, 2) is marked for redrawing.
TEST_F(WorldTest, MapSizeIsCheckedAndTheRedrawMaskFollowsIt) {
  EXPECT_FALSE(world->setMapSize(129, 5));
  EXPECT_FALSE(world->setMapSize(0, 5));
  EXPECT_EQ(world->getMapSize().width, 10);
  ASSERT_TRUE(world->setMapSize(128, 3));
  EXPECT_EQ(world->getRedrawMask()->getWidth(), 128);
  EXPECT_TRUE(world->getRedrawMask()->testBit(127, 2));
}

// unit32.bmp as one colour, so a drawn cell shows where it came from.
class OneColourPictures : public KRVCPictureLoader {
 public:
  OneColourPictures() {
    HDC screen = GetDC(nullptr);
    m_unit32 = CreateCompatibleBitmap(screen, 32 * 32, 16 * 32);
    ReleaseDC(nullptr, screen);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, m_unit32);
    RECT all{0, 0, 32 * 32, 16 * 32};
    HBRUSH red = CreateSolidBrush(RGB(200, 0, 0));
    FillRect(dc, &all, red);
    DeleteObject(red);
    // The bitmap has to leave this device context before the drawing code can select it into
    // another, since a bitmap can be selected into one at a time.
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  ~OneColourPictures() override { DeleteObject(m_unit32); }
  void load(int, const char*) override {}
  void release(int) override {}
  // Only number 9 has a bitmap. Other numbers give null, so red in the target can only come from
  // this sheet.
  HBITMAP getBitmap(int i) const override { return i == 9 ? m_unit32 : nullptr; }

 private:
  HBITMAP m_unit32;
};

TEST(World, APictureNumberEndingIn00DrawsTheSmallPictureInstead) {
  FakeTables tables;
  tables.weapons.push_back(FakeWeapon{});
  // 300 ends in 00, so no cell of a unit picture sheet is meant and the test needs no sheet file.
  tables.weapons[0].unitIcon = 300;
  CountingSettings settings;
  OneColourPictures pictures;
  KRVCGame world(tables, settings, &pictures);
  world.environment().ShowUnitIcon = 1;
  HDC screen = GetDC(nullptr);
  HBITMAP target = CreateCompatibleBitmap(screen, 32, 32);
  ReleaseDC(nullptr, screen);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, target);
  RECT all{0, 0, 32, 32};
  // The target starts white, so the red corners prove that the cell was drawn, and over its full
  // size.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  world.drawWeaponPicture(dc, 0, 0, 0, 0, false);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(200, 0, 0));
  EXPECT_EQ(GetPixel(dc, 31, 31), RGB(200, 0, 0));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(target);
}

TEST_F(WorldTest, FriendMaskOfEverySideAndOfNoSide) {
  world->getCountry(2).m_alliance = 0x25;
  world->getCountry(7).m_alliance = 0x80;
  struct Case {
    // Side 8 belongs to no country yet has a bit of its own, 0x100. Numbers beyond either end give
    // an empty mask.
    int country, mask;
  } cases[] = {{2, 0x25}, {7, 0x80}, {0, 0x01}, {8, 0x100}, {-1, 0}, {9, 0}};
  for (const auto& c : cases) EXPECT_EQ(world->getFriendMask(c.country), c.mask) << c.country;
}

TEST_F(WorldTest, AFullTroopListRefusesANewTroop) {
  for (int i = 0; i < KRVCGame::kTroopsPerList; ++i) ASSERT_EQ(world->allocateTroop(3), i);
  EXPECT_EQ(world->allocateTroop(3), -1);
  EXPECT_EQ(world->getTroopCount(3), KRVCGame::kTroopsPerList);
  // A freed record is reused before the list grows.
  world->getTroop(3, 417).m_inUse = 0;
  // Record 417 was freed just above, so it is handed out again although the list has reached its
  // limit. List 7 then starts at 0, since each list counts for itself.
  EXPECT_EQ(world->allocateTroop(3), 417);
  EXPECT_EQ(world->allocateTroop(7), 0);
  EXPECT_EQ(world->allocateTroop(-1), -1);
  EXPECT_EQ(world->allocateTroop(8), -1);
}

// A troop is found only if its list code exists and its index lies from 0 up to the list's count.
// Code 102 is valid, while 8 and 99 fall between the two groups of lists.
TEST_F(WorldTest, TroopLookupChecksListCodeAndCount) {
  world->allocateTroop(102);
  EXPECT_NE(world->findTroop(102, 0), nullptr);
  EXPECT_EQ(world->findTroop(102, 1), nullptr);
  EXPECT_EQ(world->findTroop(8, 0), nullptr);
  EXPECT_EQ(world->findTroop(99, 0), nullptr);
  EXPECT_EQ(world->findTroop(0, -1), nullptr);
  EXPECT_EQ(world->countLiveTroops(102), 1);
}

TEST_F(WorldTest, CargoLinksThatLoopOrLeaveTheListAreFound) {
  for (int i = 0; i < 4; ++i) world->allocateTroop(0);
  // A cargo link holds the carried troop's index plus one, so 2 means troop 1 and 0 means an empty
  // place.
  troop(0, 0).m_cargo[0] = 2;  // 0 carries 1
  troop(0, 1).m_cargo[3] = 3;  // 1 carries 2
  EXPECT_TRUE(world->checkCargoLinks(0));
  troop(0, 2).m_cargo[1] = 1;  // 2 carries 0: a loop
  EXPECT_FALSE(world->checkCargoLinks(0));
  troop(0, 2).m_cargo[1] = 0;
  troop(0, 3).m_cargo[5] = 4;  // carries itself
  EXPECT_FALSE(world->checkCargoLinks(0));
  troop(0, 3).m_cargo[5] = 0;
  troop(0, 3).m_carrier = 900;  // beyond the list
  EXPECT_FALSE(world->checkCargoLinks(0));
}

// Two troops carry each other here. Each call that follows cargo links has to come back, and still
// reach the other troop once: b moves to a's column 2 and loses its strength along with a.
TEST_F(WorldTest, WalksDownALoopedCargoChainEnd) {
  tables.weapons[0].cargoMasks = {0xFF, 0xFF, 0, 0, 0, 0};
  const int a = placeTroop(0, 0, 2, 2);
  const int b = placeTroop(0, 0, 3, 3);
  troop(0, a).m_cargo[0] = static_cast<std::uint16_t>(b + 1);
  troop(0, b).m_cargo[0] = static_cast<std::uint16_t>(a + 1);
  troop(0, a).m_flags = troop(0, b).m_flags = KRVCTroop::Carrying;
  std::vector<std::uint32_t> chain;
  world->appendCargoTroops(0, a, chain);
  EXPECT_LE(chain.size(), static_cast<std::size_t>(KRVCGame::kTroopsPerList));
  troop(0, a).moveCarriedWith(0);
  EXPECT_EQ(troop(0, b).m_col, 2);
  troop(0, a).setStrength(0, 0, 1);
  EXPECT_EQ(troop(0, b).m_strength, 0);
  EXPECT_FALSE(troop(0, a).canTakeAboardNested(0, 5, false, false));
  // Links that point outside the list are skipped.
  troop(0, a).m_cargo[0] = 999;
  // appendCargoTroops adds to what the vector holds, so the earlier chain must go before the count
  // means anything.
  chain.clear();
  world->appendCargoTroops(0, a, chain);
  EXPECT_EQ(chain.size(), 0u);
}

TEST_F(WorldTest, LabelsCountUpToTheHighestUsedSlot) {
  EXPECT_EQ(world->getLabelCount(), 0);
  std::strcpy(world->getLabel(7).m_text, "x");
  // The count is the highest used slot plus one: text in slot 7 alone gives 8, with the empty
  // slots below it included.
  EXPECT_EQ(world->getLabelCount(), 8);
  world->clearLabels();
  EXPECT_EQ(world->getLabelCount(), 0);
}

TEST_F(WorldTest, LossesAndKillsGoToTheLastHourOnly) {
  world->recordKills(1, 3);  // no record yet: nothing happens
  world->getHourStatsList().emplace_back();
  world->recordKills(1, 3);
  world->recordLosses(2, 0, 4);
  EXPECT_EQ(world->getHourStats(0).m_country[1].kills, 3);
  EXPECT_EQ(world->getHourStats(0).m_country[2].losses, 4);
  // Four lost at the default price of 10 make 40.
  EXPECT_EQ(world->getHourStats(0).m_country[2].valueLost, 4 * tables.weapons[0].price);
}

// A road lowers 6 to 2. Ground with cost 0 stays 0 without a road and takes the road's 2 with one,
// so 0 is not treated as the cheaper value. The land of category 12 keeps its 8 in spite of the
// road.
TEST_F(WorldTest, MoveCostTakesTheCheaperOfTerrainAndRoad) {
  tables.lands = {FakeLand{.moveCost = 6}, FakeLand{.category = 9, .moveCost = 2}, FakeLand{.moveCost = 0},
                  FakeLand{.category = 12, .moveCost = 8}};
  tables.special[KRVCWorldTables::RoadLand] = 1;
  struct Case {
    int land, roads, expected;
  } const cases[] = {{0, 0, 6}, {0, 1, 2}, {2, 0, 0}, {2, 4, 2}, {3, 1, 8}};
  for (const auto& c : cases) {
    world->getCell(4, 4).m_land = static_cast<std::uint8_t>(c.land);
    world->getCell(4, 4).m_roads = static_cast<std::uint8_t>(c.roads);
    EXPECT_EQ(world->getMoveCost(4, 4, 2), c.expected) << c.land << " roads " << c.roads;
  }
}

TEST_F(WorldTest, DrawsComeFromTheSeededPool) {
  platform::crtSrand(7);
  world->getRandomPool().fill();
  std::vector<int> first;
  for (int i = 0; i < 20; ++i) first.push_back(world->getRandom(1, 6));
  // Seeding alone would not repeat the draws, because getRandom takes numbers already in the pool.
  // The pool has to be filled again after the same seed.
  platform::crtSrand(7);
  world->getRandomPool().fill();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(world->getRandom(1, 6), first[i]);
}

}  // namespace
