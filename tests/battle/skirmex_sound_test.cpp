/*
 * Checks how scene sounds are loaded into a limited row of slots, how repeated plays rotate
 * through copies of a cue, and which cues a side gets. The fixture writes small wave files to a
 * temporary folder and records the slot of each play through an observer. Loading comes first,
 * because it returns the first slot of a cue's copies, which playSceneCue then starts from. The
 * last test needs no sound device and calls the choice of cues directly.
 */
#include "battle/skirmex_sound.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/paths.h"
#include "tests/support/temp_dir.h"

namespace {

// Writes the low byte first whatever the machine's own order; the list of characters keeps zero
// bytes, which a C string would end at.
std::string le32(std::uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string le16(std::uint16_t v) { return {char(v), char(v >> 8)}; }

std::string pcmWave(int samples) {
  // PCM, one channel, 11025 samples a second of 16 bits: 2 bytes a sample give 22050 bytes a
  // second.
  std::string fmt = le16(1) + le16(1) + le32(11025) + le32(22050) + le16(2) + le16(16);
  std::string data(std::size_t(samples) * 2, '\x10');
  std::string body = "WAVEfmt " + le32(16) + fmt + "data" + le32(std::uint32_t(data.size())) + data;
  return "RIFF" + le32(std::uint32_t(body.size())) + body;
}

struct SoundFixture : ::testing::Test {
  TempDir dir;
  KRVCSkirmexSound sound;
  std::vector<int> played;
  std::string folder;
  void SetUp() override {
    folder = platform::storedPath(dir.path());
    ASSERT_TRUE(sound.startSceneSound(nullptr));
    // Starting must succeed even without a device; the tests are then skipped, since no slots
    // could be checked.
    if (!sound.available()) GTEST_SKIP() << "no sound device";
    sound.setPlayObserver([this](int slot) { played.push_back(slot); });
  }
};

}  // namespace

TEST_F(SoundFixture, CopiesOfACueRotateAndTheCounterIsSharedByBothSides) {
  TempDir::writeFile(dir.file("07a.wav"), pcmWave(100));
  TempDir::writeFile(dir.file("07b.wav"), pcmWave(100));
  KRVCSkirmexSide a, b;
  a.soundCues[1] = sound.loadSceneSound(folder + "07a.wav", 5);
  b.soundCues[1] = sound.loadSceneSound(folder + "07b.wav", 5);
  ASSERT_EQ(a.soundCues[1], 0);
  ASSERT_EQ(b.soundCues[1], 5);
  for (int i = 0; i < 5; ++i) sound.playSceneCue(a, 1);
  sound.playSceneCue(a, 1);
  sound.playSceneCue(b, 1);
  // The counter is raised before each play and taken modulo the 5 copies: the sixth play gives 1,
  // and the seventh, on side b, gives 5 + 7 % 5 = 7. With a counter of its own, b would play slot
  // 6.
  EXPECT_EQ(played, (std::vector<int>{1, 2, 3, 4, 0, 1, 7}));
  played.clear();
  sound.playSceneCue(a, 0);  // no cue loaded: nothing
  EXPECT_TRUE(played.empty());
}

TEST_F(SoundFixture, SlotsRunOutAtThirtyFourAndBadFilesLoadNothing) {
  TempDir::writeFile(dir.file("16a.wav"), pcmWave(10));
  // The header promises 4000 bytes that do not follow, and there is no format chunk.
  TempDir::writeFile(dir.file("bad.wav"), "RIFF" + le32(4000) + "WAVEdata" + le32(4000));
  EXPECT_EQ(sound.loadSceneSound(folder + "bad.wav", 1), -1);
  EXPECT_EQ(sound.loadSceneSound(folder + "missing.wav", 1), -1);
  // The first load here returns 0, so the two failed ones took no slot.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(sound.loadSceneSound(folder + "16a.wav", 5), i * 5);
  EXPECT_EQ(sound.loadSceneSound(folder + "16a.wav", 5), -1);  // 4 slots left
  // The refused load of five must leave the four remaining slots free, so a single copy still fits
  // at 30.
  EXPECT_EQ(sound.loadSceneSound(folder + "16a.wav", 1), 30);
  sound.releaseSceneSounds();
  EXPECT_EQ(sound.nextFreeSlot(), 0);
}

TEST_F(SoundFixture, AMissingCueFileSilencesTheRestOfTheLoading) {
  TempDir::writeFile(dir.file("00a.wav"), pcmWave(10));
  KRVCSkirmexSide sides[2];
  sides[0].category = 0;  // cue 0 is 00a, cue 4 is 16a (missing)
  sides[0].effect = 1;    // cue 1 is 07a (missing)
  sides[1].category = 0;
  EXPECT_FALSE(sound.loadSceneSounds(folder, sides));
  EXPECT_EQ(sides[0].soundCues[0], 0);
  EXPECT_EQ(sides[0].soundCues[1], -1);
  EXPECT_EQ(sides[0].soundCues[4], -1);
  // Side 1 would find 00a.wav for its cue 0; -1 shows that loading stopped for both sides at the
  // first missing file.
  EXPECT_EQ(sides[1].soundCues[0], -1);
}

TEST(SkirmexCues, CueNumbersByCategoryAndEffect) {
  const struct {
    int category, effect, otherEffect, otherBackground;
    std::vector<int> want;
  } cases[] = {
      {0, 1, 0, 0, {0, 7, -1, -1, 16}},      {8, 51, 0, 0, {1, 8, -1, 13, 16}},
      {20, 0, 13, 0, {-1, -1, -1, -1, 14}},  {21, 75, 0, 0, {-1, 10, 11, 12, 15}},
      {5, 62, 0, 65, {3, 7, -1, -1, 16}},    {33, 72, 0, 0, {-1, 7, 12, -1, -1}},
  };
  for (const auto& c : cases) {
    KRVCSkirmexSide side, other;
    side.category = c.category;
    side.effect = c.effect;
    other.effect = c.otherEffect;
    other.background = c.otherBackground;
    // Starts unset, so chooseSceneCues has to fill all five places, with -1 where there is no cue.
    int cues[5];
    chooseSceneCues(side, other, cues);
    EXPECT_EQ(std::vector<int>(cues, cues + 5), c.want) << c.category << "/" << c.effect;
  }
}
