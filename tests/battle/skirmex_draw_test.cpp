#include "battle/skirmex_draw.h"
#include "battle/skirmex_loading.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/core/paths.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr std::uint16_t kRed = 0x7C00;
constexpr std::uint16_t kBlue = 0x001F;

// A canvas in plain memory, rows from the top.
struct MemoryCanvas {
  std::vector<std::uint16_t> pixels;
  KRVCSkirmexCanvas canvas;
  explicit MemoryCanvas(int width, std::uint16_t fill = 0) : pixels(std::size_t(width) * 300, fill) {
    canvas.top = pixels.data();
    canvas.rowStep = width;
    canvas.width = width;
    canvas.height = 300;
  }
  std::uint16_t at(int x, int y) const { return pixels[std::size_t(y) * canvas.width + x]; }
};

// A sheet of one opaque colour whose first column is marked.
KRVCSkirmexSprite solidSheet(int width, int rows, std::uint16_t colour, std::uint16_t firstColumn) {
  std::vector<std::uint16_t> data(std::size_t(width) * rows * 2, 0);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < width; ++x) data[std::size_t(y) * width + x] = x == 0 ? firstColumn : colour;
  KRVCSkirmexSprite s;
  EXPECT_TRUE(parseSkirmexSprite(encodeSkirmexSprite(width, rows * 2, data), s));
  return s;
}

}  // namespace

TEST(SkirmexCanvas, AttackerSpritesAreMirroredAndClippedAtTheInnerEdge) {
  const KRVCSkirmexSprite sheet = solidSheet(10, 4, kBlue, kRed);
  MemoryCanvas attacker(500, 0x1111), defender(500, 0x1111);
  blitSprite(attacker.canvas, &sheet, 0, 0, 10, 4, 0, 0, 0, true);
  EXPECT_EQ(attacker.at(499, 0), kRed);
  EXPECT_EQ(attacker.at(490, 3), kBlue);
  EXPECT_EQ(attacker.at(489, 0), 0x1111);
  blitSprite(defender.canvas, &sheet, -3, 10, 10, 4, 0, 0, 1, true);
  EXPECT_EQ(defender.at(0, 10), kBlue);  // the marked column was cut off with the two beside it
  EXPECT_EQ(defender.at(6, 13), kBlue);
  EXPECT_EQ(defender.at(7, 13), 0x1111);
  // Read right to left: the marked column lands at the far end of the cell.
  blitSprite(defender.canvas, &sheet, 100, 100, 10, 4, 0, 0, 1, false);
  EXPECT_EQ(defender.at(109, 100), kRed);
  // A cell outside the sheet or off the canvas draws nothing and does not fault.
  blitSprite(defender.canvas, &sheet, 495, 298, 100, 100, 8, 3, 1, true);
  blitSprite(defender.canvas, &sheet, 0, 0, 10, 4, 20, 0, 1, true);
  EXPECT_EQ(defender.at(496, 298), kBlue);
  EXPECT_EQ(defender.at(497, 298), 0x1111);
  EXPECT_EQ(defender.at(495, 299), 0x1111);
}

TEST(SkirmexCanvas, BlendingInSixteenthsAndBrightening) {
  const struct {
    std::uint16_t a, b;
    int level;
    std::uint16_t want;
  } cases[] = {
      {0x7FFF, 0x0000, 16, 0x7FFF}, {0x7FFF, 0x0000, 8, 0x3DEF}, {0x001F, 0x0000, 1, 0x0001},
      {0x0000, 0x001F, 15, 0x0001}, {0x001F, 0x001F, 8, 0x001E},
  };
  for (const auto& c : cases) EXPECT_EQ(blendPixel555(c.a, c.b, c.level), c.want) << c.level;

  MemoryCanvas m(500, 0x7C1E);
  brightenCanvas(m.canvas, 3);
  EXPECT_EQ(m.at(0, 0), 0x7C00 | (3 << 5) | 31);
}

TEST(SkirmexTiming, ShellDistanceAndPoseScaling) {
  EXPECT_EQ(shellDistance(0, false), 0);
  EXPECT_EQ(shellDistance(1, false), 1);
  EXPECT_EQ(shellDistance(10, false), 169);
  EXPECT_EQ(shellDistance(10, true), 361);
  EXPECT_EQ(scaleByPose(30, 0), 30);
  EXPECT_EQ(scaleByPose(30, 3), 17);
  EXPECT_EQ(groundBobOffset(0, 1), 0);
  EXPECT_EQ(groundBobOffset(50, 1), 6);
  EXPECT_EQ(groundBobOffset(50, 2), -6);
  EXPECT_EQ(groundBobOffset(200, 1), 0);
}

namespace {

// A ground formation fight in memory: figure 0 of each side stands, the sheets are one colour.
struct SceneFixture : ::testing::Test {
  KRVCSkirmexScene scene;
  MemoryCanvas canvas[2] = {MemoryCanvas(500), MemoryCanvas(500)};
  std::vector<std::pair<int, int>> cues;
  TempDir dir;

  void SetUp() override {
    TempDir::writeFile(dir.file("0001.dat"), encodeSkirmexSprite(296, 248, sheetData()));
    TempDir::writeFile(dir.file("wp01.dat"), encodeSkirmexSprite(480, 440, std::vector<std::uint16_t>(480 * 440, 0)));
    scene.resources.setDataFolder(platform::storedPath(dir.path()));
    for (int s = 0; s < 2; ++s) {
      KRVCSkirmexSide& side = scene.side(s);
      side.category = 0;
      side.unitSheet = scene.resources.acquireSceneSprite(KRVCSkirmexSheetUnit, 1, 0);
      std::fill(std::begin(side.hitFrame), std::end(side.hitFrame), -1);
      side.life[0] = 1;
      side.delay2[0] = 99;  // keeps the figure still in the frames looked at
      for (int k = 0; k < kSkirmexFigures; ++k) side.target[k] = -1;
      scene.canvas[s] = canvas[s].canvas;
      for (int p = 0; p < 5; ++p) scene.timeline.phases[s][p] = 0;
    }
    scene.playCue = [this](int side, int cue) { cues.push_back({side, cue}); };
  }
  static std::vector<std::uint16_t> sheetData() {
    std::vector<std::uint16_t> d(296 * 248, 0);
    std::fill(d.begin(), d.begin() + 296 * 124, kBlue);
    return d;
  }
};

}  // namespace

TEST_F(SceneFixture, DestroyedFigureSlidesAndFadesOverSixteenFrames) {
  KRVCSkirmexSide& d = scene.side(1);
  d.life[0] = 0;
  d.hitFrame[0] = 100;
  // Figure 0 stands at (320, 162) in a 160 x 80 cell; after 8 frames it slides 8 right, 4 down a frame.
  const struct {
    int frame, x, y;
    std::uint16_t want;
  } cases[] = {
      {100, 330, 170, kBlue},
      {108, 330, 170, blendPixel555(kBlue, 0, 8)},
      {115, 330 + 56, 170 + 28, blendPixel555(kBlue, 0, 1)},
      {116, 330 + 64, 170 + 32, 0},
  };
  for (const auto& c : cases) {
    std::fill(canvas[1].pixels.begin(), canvas[1].pixels.end(), 0);
    composeSideFrame(scene, c.frame, 1, 1);
    EXPECT_EQ(canvas[1].at(c.x, c.y), c.want) << "frame " << c.frame;
  }
}

TEST_F(SceneFixture, FireEffectWaitsForItsTimeAndSoundsOnce) {
  KRVCSkirmexSide& a = scene.side(0);
  a.effect = 1;
  a.weaponSheet = scene.resources.acquireSceneSprite(KRVCSkirmexSheetWeapon, 1, 0);
  a.delay1[0] = 10;
  drawFireEffect(scene, -1, 0, 320, 162, 0, 0);
  EXPECT_TRUE(cues.empty());
  scene.timeline.phases[0][0] = KRVCSkirmexPhaseFire;
  for (int frame = 0; frame < 20; ++frame) composeSideFrame(scene, frame, 0, 0);
  EXPECT_EQ(cues, (std::vector<std::pair<int, int>>{{0, 1}}));
}

TEST_F(SceneFixture, OnlyCountedShotsLandAndEachLandsOnce) {
  KRVCSkirmexSide& a = scene.side(0);
  KRVCSkirmexSide& d = scene.side(1);
  a.effect = 1;
  a.target[0] = 0;
  a.target[1] = 0;
  a.fires[1] = 1;
  d.criticalFrame = 0;
  d.life[0] = 2;
  scene.timeline.phases[1][1] = KRVCSkirmexPhaseHit;
  // Shooter 0's shot does not count: it flies past; shooter 1's lands when 24 t passes x = 400.
  for (int frame = 75; frame < 150; ++frame) composeSideFrame(scene, frame, 1, 1);
  EXPECT_EQ(d.life[0], 1);
  EXPECT_EQ(a.hitApplied[0], 0);
  EXPECT_EQ(a.hitApplied[1], 1);
  EXPECT_EQ(d.hitFrame[0], 75 + 17);
  EXPECT_EQ(d.criticalFrame, 75 + 17 + 1);
  int landed = 0;
  for (auto [side, cue] : cues) landed += side == 1 && cue == 4;
  EXPECT_EQ(landed, 1);
}

TEST_F(SceneFixture, BackgroundsScrollAwayFromTheGap) {
  // A picture whose pixels hold their column number.
  TempDir::writeFile(dir.file("bg05.dat"), [] {
    std::string b = "BM" + std::string(12, '\0');
    b[10] = 54;
    std::string info(40, '\0');
    info[0] = 40;
    info[4] = char(960 & 0xFF);
    info[5] = char(960 >> 8);
    info[8] = 1;
    info[12] = 1;
    info[14] = 24;
    b += info;
    for (int y = 0; y < 1; ++y)
      for (int x = 0; x < 960; ++x) b += std::string{char((x % 32) * 8), char((x / 32) * 8), 0};
    return b;
  }());
  for (int s = 0; s < 2; ++s) {
    scene.side(s).background = 5;
    scene.side(s).backgroundEntry = scene.resources.acquireSceneBackground(5);
    ASSERT_GE(scene.side(s).backgroundEntry, 0);
  }
  auto column = [](std::uint16_t v) { return (v & 31) + 32 * ((v >> 5) & 31); };
  drawSceneBackground(scene, 3, 0, true, false, 0);
  drawSceneBackground(scene, 3, 1, true, false, 0);
  EXPECT_EQ(column(canvas[0].at(0, 0)), 60);
  EXPECT_EQ(column(canvas[1].at(0, 0)), 900);
  EXPECT_EQ(column(canvas[1].at(100, 0)), 40);  // wraps after column 959
}

namespace {

constexpr std::uint16_t kGreen = 0x03E0;

// A weapon or effect sheet of one colour, or with the three 40-pixel cells of the missile row in
// red, green and blue.
std::vector<std::uint16_t> sheetOf(int width, int height, std::uint16_t colour, bool missileCells = false) {
  std::vector<std::uint16_t> d(std::size_t(width) * height, colour);
  if (missileCells)
    for (int y = 96; y < 140; ++y)
      for (int x = 0; x < 120; ++x) d[std::size_t(y) * width + x] = x < 40 ? kRed : x < 80 ? kGreen : kBlue;
  return d;
}

struct EffectFixture : SceneFixture {
  int weaponSheet(const char* file, int effect, bool missileCells = false) {
    TempDir::writeFile(dir.file(file), encodeSkirmexSprite(480, 440, sheetOf(480, 440, kGreen, missileCells)));
    return scene.resources.acquireSceneSprite(KRVCSkirmexSheetWeapon, effect, 0);
  }
  void clear(int side) { std::fill(canvas[side].pixels.begin(), canvas[side].pixels.end(), 0); }
};

}  // namespace

TEST_F(EffectFixture, TheDescendingWarheadTurnsAsItComesDown) {
  KRVCSkirmexSide& s = scene.side(1);
  s.effect = 72;
  s.weaponSheet = weaponSheet("wp21.dat", 72, true);
  // From y = -40 at 12, 12, 12, 12, 12, 11, ... pixels a frame, stopping at y = 270.
  const struct {
    int t0, y;
    std::uint16_t cell;
  } cases[] = {{2, -16, kRed}, {12, 101, kGreen}, {60, 270, kBlue}};
  for (const auto& c : cases) {
    clear(1);
    drawFireEffect(scene, 30 + c.t0, 1, 300, 100, 0, 0);
    EXPECT_EQ(canvas[1].at(230, std::max(0, c.y) + 2), c.cell) << "t0 " << c.t0;
  }
}

TEST_F(EffectFixture, TorpedoesRunOnlyWhenTheOtherSideIsUnderWater) {
  KRVCSkirmexSide& s = scene.side(1);
  s.effect = 76;
  s.weaponSheet = weaponSheet("wp15.dat", 76);
  for (const bool otherUnderwater : {true, false}) {
    clear(1);
    scene.side(0).background = otherUnderwater ? kSkirmexBackgroundUnderwater : 0;
    s.background = otherUnderwater ? 0 : kSkirmexBackgroundUnderwater;
    drawFireEffect(scene, 2, 1, 300, 100, 0, 0);
    EXPECT_EQ(canvas[1].at(290, 105), otherUnderwater ? kGreen : 0) << otherUnderwater;
  }
}

TEST_F(EffectFixture, AMissileAgainstATargetUnderWaterSinksAShellThatExplodes) {
  KRVCSkirmexSide& shooter = scene.side(0);
  KRVCSkirmexSide& target = scene.side(1);
  shooter.effect = 62;
  shooter.weaponSheet = weaponSheet("wp26.dat", 62);
  TempDir::writeFile(dir.file("ef02a.dat"), encodeSkirmexSprite(1088, 220, sheetOf(1088, 220, kRed)));
  target.explosionSheet1 = scene.resources.acquireSceneSprite(KRVCSkirmexSheetEffect, 0, 0);
  target.background = kSkirmexBackgroundUnderwater;
  // The shell sinks 6 pixels a frame from y = -44 and reaches the target at cy 150 in frame 28.
  EXPECT_FALSE(drawImpact(scene, 10, 1, 250, 150, 0, 1, 0, 0));
  EXPECT_EQ(canvas[1].at(250, 30), kGreen);
  EXPECT_TRUE(drawImpact(scene, 28, 1, 250, 150, 0, 1, 1, 0));
  EXPECT_EQ(canvas[1].at(250, 150), kRed);
}

TEST_F(EffectFixture, AGroupUnderBeamsShowsAnExplosionForEveryHit) {
  TempDir::writeFile(dir.file("ef02a.dat"), encodeSkirmexSprite(1120, 320, sheetOf(1120, 320, kRed)));
  for (const int otherEffect : {82, 1}) {
    SCOPED_TRACE(otherEffect);
    KRVCSkirmexSide& group = scene.side(1);
    group.category = 8;
    group.explosionSheet1 = scene.resources.acquireSceneSprite(KRVCSkirmexSheetEffect, 0, 0);
    group.life[0] = 3;
    group.shotHitFrame[0] = 100;
    group.shotHitFrame[3] = 104;
    group.hitFrame[0] = 104;
    scene.side(0).effect = otherEffect;
    clear(1);
    composeSideFrame(scene, 105, 1, 1);
    // Shooter 0's hit landed left of the latest one; only one explosion per hit shows it.
    EXPECT_EQ(canvas[1].at(140, 40) == kRed, otherEffect == 82);
    EXPECT_EQ(canvas[1].at(300, 100), kRed);  // the latest hit shows either way
  }
}

// Against beams the scene has only its fire segment: flyers (and the flying group) are hit there,
// where they are in the air, and only by the shots that count. Other targets wait for a segment of
// hits, and so do flyers under any other fire.
TEST_F(EffectFixture, FlyersAreMetByTheInterceptorsBeamsInTheirOwnFireSegment) {
  const struct {
    int category, otherEffect;
    bool hit;
  } cases[] = {{31, 82, true}, {8, 82, true}, {31, 1, false}, {0, 82, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "category " << c.category << " against effect " << c.otherEffect);
    for (KRVCSkirmexSide& side : scene.timeline.sides) side = makeClearedSkirmexSide();
    SetUp();
    KRVCSkirmexSide& shooters = scene.side(0);
    KRVCSkirmexSide& flyers = scene.side(1);
    shooters.effect = c.otherEffect;
    shooters.weaponSheet = weaponSheet(skirmexWeaponSheetFileName(c.otherEffect).c_str(), c.otherEffect);
    flyers.category = c.category;
    flyers.life[0] = 1;
    flyers.life[1] = 1;
    shooters.target[0] = 0;
    shooters.fires[0] = 1;
    shooters.target[1] = 1;  // this shot does not count: flyer 1 flies on
    flyers.delay1[0] = 4;    // shooter 0's beam reaches its flyer at 16 + 4
    scene.timeline.phases[0][0] = scene.timeline.phases[1][0] = KRVCSkirmexPhaseFire;
    for (int frame = 0; frame < 75; ++frame) {
      clear(1);
      composeSideFrame(scene, frame, 1, 0);
      // Flyer 0 holds its place at (60, 150) from frame 10: the beam crosses the window at its middle.
      if (frame == 20 && c.category == 31) { EXPECT_EQ(canvas[1].at(200, 159) == kGreen, c.hit); }
    }
    EXPECT_EQ(flyers.hitFrame[0], c.hit ? 20 : -1);
    EXPECT_EQ(flyers.life[0], c.hit ? 0 : 1);
    EXPECT_EQ(flyers.life[1], 1);
    EXPECT_EQ(shooters.hitApplied[1], 0);
  }
}

// "unitdata.dat" is outside input: whatever a record holds (fire points at the ends of the integer
// range, unknown categories, effects and kinds, sheet numbers without a file), a scene made from
// it is set up, loaded and drawn through all its frames without leaving the canvas.
TEST(SkirmexHostileUnitTable, AnyRecordGivesAScenePlayedToItsEnd) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  const struct {
    int kind, category, effect, fireX, fireY, sprite;
  } records[] = {
      {2, 2, 1, kMax, kMax, 3},     {2, 0, 9, kMin, kMin, 1},     {0, 1, 36, kMax, kMin, 14},
      {1, 5, 42, kMin, kMax, 21},   {2, 20, 62, kMax, 0, 24},     {4, 21, 75, 0, kMin, 30},
      {2, 30, 52, kMax, kMax, 27},  {0, 31, 82, kMin, kMin, 13},  {0, 7, 83, kMax, kMax, 17},
      {2, 12, 72, kMin, kMax, 24},  {kMin, kMax, kMax, 0, 0, kMin}, {kMax, -1, -1, kMax, kMax, kMax},
      {3, 3, 11, kMax, kMin, 7},    {2, 10, 53, kMin, kMin, 9},   {2, 13, 22, kMax, kMax, 3},
  };
  std::vector<KRVCSkirmexUnitData> table(1);
  for (const auto& r : records) {
    KRVCSkirmexUnitData u;
    u.kind = r.kind;
    u.category = r.category;
    for (KRVCSkirmexArmament& a : u.slots) a = {r.effect, r.fireX, r.fireY};
    u.sprite = r.sprite;
    table.push_back(u);
  }
  const std::string folder = platform::storedPath(std::string(KRV_BIN_DIR) + "/sx") + "\\";
  int random = 0;
  const KRVCSkirmexRandom rand = [&random] {
    random = (random * 1103 + 12345) % 32768;
    return random;
  };
  for (int a = 0; a < int(std::size(records)); ++a) {
    const int d = (a * 7 + 3) % int(std::size(records));
    SCOPED_TRACE(testing::Message() << "records " << a + 1 << " against " << d + 1);
    KRVCSkirmexParticipant p[2];
    for (int s = 0; s < 2; ++s) {
      p[s].weapon = (s == 0 ? a : d);
      p[s].country = s;
      p[s].unitClass = 3;
      p[s].slot = 0;
      p[s].background = 1 + (s == 0 ? a : d) * 5;
      p[s].unitsBefore = 10;
      p[s].unitsAfter = 4;
      p[s].hits = 10;
      p[s].critical = 1;
    }
    KRVCSkirmexScene scene;
    scene.resources.setDataFolder(folder);
    setUpSkirmexScene(p, table, rand, scene.timeline);
    std::vector<MemoryCanvas> canvases;
    for (int s = 0; s < 2; ++s) canvases.emplace_back(scene.timeline.wide[s] ? 960 : 500);
    for (int s = 0; s < 2; ++s) scene.canvas[s] = canvases[s].canvas;
    loadSceneGraphics(scene, table);
    // Every third frame, a different third for each pair, keeps the test short.
    for (int frame = a % 3; frame < scene.timeline.frameCount; frame += 3)
      for (int s = 0; s < 2; ++s) composeSideFrame(scene, frame, s, frame / kSkirmexSegmentFrames);
    EXPECT_GT(scene.resources.usedSpriteSlots(), 0) << "the sheets of the records were found and drawn";
  }
}
