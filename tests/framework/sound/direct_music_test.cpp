/*
 * Plays wave and MIDI segments through the music player into a memory output, where sound advances
 * only as the test pulls it. Segments are loaded under an id and then played on one of two audio
 * paths, each with its own volume. The tests read the pulled samples and the playing state to
 * follow overlap, looping and unloading. Others remove the output or a COM class and check which
 * failures show a message box.
 */
#include "framework/sound/direct_music.h"

#include <gtest/gtest.h>

#include "platform/media/audio_mixer.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"

using namespace media_test;

namespace {

class DirectMusicTest : public MemoryAudioTest {
 protected:
  void SetUp() override {
    MemoryAudioTest::SetUp();
    TempDir::writeFile(m_dir.file("tone.wav"), constantWave(1000, 1000));
    TempDir::writeFile(m_dir.file("tune.MID"), makeMidi({{60, 0, 240}, {64, 240, 240}}));
    TempDir::writeFile(m_dir.file("text.mid"), "not a tune at all");
  }
  std::string path(const char* name) const { return m_dir.file(name); }
  // Called by each test rather than by SetUp, because one test has to switch the output off before
  // the player is initialised.
  void initWithPaths() {
    m_music.init(nullptr);
    m_music.createAudioPath(0);
    m_music.createAudioPath(1);
  }

  TempDir m_dir;
  MessageBoxRecorder m_boxes;
  // Declared last so that it is destroyed first, while the recorder and the folder with its files
  // still exist.
  qkCDirectMusic m_music;
};

}  // namespace

TEST(MidiFileName, NeedsAnotherCharacterBeforeTheExtension) {
  // The match ignores case, needs the dot and must end the name: song.midi and songmid both fail,
  // and .mid has nothing before its extension.
  struct Case {
    const char* name;
    bool midi;
  } cases[] = {{"a.mid", true}, {"bgm\\THEME.MID", true}, {"x.Mid", true}, {".mid", false},
               {"song.midi", false}, {"song.wav", false}, {"mid", false}, {"songmid", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(isMidiFileName(c.name), c.midi) << c.name;
    EXPECT_EQ(qkCDirectMusic::isMidiFile(c.name), c.midi) << c.name;
  }
}

TEST_F(DirectMusicTest, SecondarySegmentsOverlapOnTheirPathsVolume) {
  initWithPaths();
  ASSERT_TRUE(m_music.loadSegment(10, path("tone.wav").c_str()));
  m_music.play(1, 10);
  m_music.play(1, 10);
  // Two plays of one segment add up instead of restarting it: 1000 + 1000 = 2000 in the first
  // sample.
  EXPECT_EQ(leftChannel(pull(1)), (std::vector<int>{2000}));
  // Volumes are in hundredths of a decibel, so -10000 is -100 dB, which takes a sample of 1000
  // down to nothing.
  m_music.setVolume(1, -10000);
  EXPECT_TRUE(allSilent(pull(10)));
  m_music.setVolume(1, 0);
  pull(2000);
  EXPECT_FALSE(m_music.isPlaying(10));
  m_music.playLoop(0, 10);
  // Far more than the wave's own length, so only a loop can still be playing.
  pull(5000);
  EXPECT_TRUE(m_music.isPlaying(10));
  m_music.unloadSegment(10);
  // Unloading a segment also stops it, even in the middle of a loop.
  EXPECT_TRUE(allSilent(pull(10)));
  EXPECT_FALSE(m_music.isPlaying(10));
  EXPECT_TRUE(m_boxes.boxes().empty());
}

TEST_F(DirectMusicTest, MidiSegmentRendersSound) {
  initWithPaths();
  ASSERT_TRUE(m_music.loadSegment(0, path("tune.MID").c_str()));
  m_music.play(0, 0);
  EXPECT_TRUE(m_music.isPlaying(0));
  EXPECT_FALSE(allSilent(pull(4410)));
  pull(44100);  // the tune lasts half a second and rings out
  EXPECT_FALSE(m_music.isPlaying(0));
  m_music.playLoop(0, 0);
  // Three seconds is several times the length of the tune, so it is still playing only because it
  // has started again.
  pull(3 * 44100);
  EXPECT_TRUE(m_music.isPlaying(0));
  EXPECT_FALSE(allSilent(pull(22050)));
}

TEST_F(DirectMusicTest, UnreadableFilesFailWithoutABox) {
  initWithPaths();
  EXPECT_FALSE(m_music.loadSegment(1, path("missing.wav").c_str()));
  EXPECT_FALSE(m_music.loadSegment(2, path("text.mid").c_str()));
  EXPECT_TRUE(m_boxes.boxes().empty());
  EXPECT_FALSE(m_music.isPlaying(1));
  m_music.play(0, 2);  // ids not loaded do nothing
  m_music.unloadSegment(2);
}

TEST_F(DirectMusicTest, WithoutOutputTheDownloadFailsWithABox) {
  // Must come before initWithPaths(), so that the player is set up with no output to use.
  platform::audio::selectOutput(platform::audio::OutputKind::Unavailable);
  initWithPaths();
  EXPECT_FALSE(m_music.loadSegment(10, path("tone.wav").c_str()));
  ASSERT_EQ(m_boxes.boxes().size(), 1u);
  // A search from the end limited to position 0 tests for a prefix; whatever follows the line
  // break is not compared.
  EXPECT_EQ(m_boxes.boxes()[0].text.rfind("DirectMusicのDownloadに失敗しました。\n", 0), 0u);
  EXPECT_EQ(m_boxes.boxes()[0].caption, path("tone.wav"));
}

TEST_F(DirectMusicTest, MissingClassesLeaveAPlayerThatRefusesSafely) {
  // Each class is withdrawn in turn. The inner block destroys the player before the class is put
  // back, and putting it back matters because the setting outlives this test.
  for (const GUID* missing : {&CLSID_DirectMusicPerformance, &CLSID_DirectMusicLoader}) {
    platform::setComClassAvailable(*missing, false);
    {
      qkCDirectMusic music;
      music.init(nullptr);
      music.createAudioPath(0);
      music.setVolume(0, -100);
      EXPECT_FALSE(music.loadSegment(10, path("tone.wav").c_str()));
      music.play(0, 10);
      EXPECT_FALSE(music.isPlaying(10));
    }
    platform::setComClassAvailable(*missing, true);
  }
  EXPECT_TRUE(m_boxes.boxes().empty());
}
