/*
 * Loads short wave files into the sound manager, starts and stops them by id, and judges the
 * result by the samples that pull() takes from the output. Pulling also moves playback forward, so
 * an expected value depends on the pulls made before it. The choice of library or output device is
 * made before a manager is constructed, because the constructor settles which engine it uses.
 * Other tests cover failed loads, the sharing of the library, a missing device and calls from two
 * threads.
 */
#include "framework/sound/sound_manager.h"

#include <gtest/gtest.h>

#include <thread>

#include "framework/sound/direct_sound.h"
#include "framework/sound/direct_sound_error.h"
#include "framework/sound/wave.h"
#include "platform/media/audio_mixer.h"
#include "platform/media/library_modules.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"

using namespace media_test;

namespace {

// Writes two waves before each test. In the ramp a sample's value is its position, so a value read
// back tells where playback stands. The tone is 500 throughout, so sounds playing together show up
// as a sum.
class SoundManagerTest : public MemoryAudioTest {
 protected:
  void SetUp() override {
    MemoryAudioTest::SetUp();
    TempDir::writeFile(m_dir.file("ramp.wav"), rampWave(1000));
    TempDir::writeFile(m_dir.file("tone.wav"), constantWave(1000, 500));
  }
  std::string path(const char* name) const { return m_dir.file(name); }

  TempDir m_dir;
  // Exists before any manager in a test body, so a box shown by the manager's constructor is
  // recorded too.
  MessageBoxRecorder m_boxes;
};

}  // namespace

TEST_F(SoundManagerTest, PlayModesResumeRestartLoopAndStop) {
  qkCSoundManager manager(nullptr);
  ASSERT_TRUE(manager.hasDirectSound());
  manager.load(path("ramp.wav").c_str(), 3);
  manager.play(3, 1);
  EXPECT_EQ(leftChannel(pull(3)), (std::vector<int>{0, 1, 2}));
  manager.play(3, 0);
  EXPECT_FALSE(manager.isPlaying(3));
  manager.play(3, 1);  // resumes where it stopped
  EXPECT_EQ(leftChannel(pull(2)), (std::vector<int>{3, 4}));
  manager.play(3, 3);  // restarts
  EXPECT_EQ(leftChannel(pull(2)), (std::vector<int>{0, 1}));
  // Mode 2 loops: 5000 samples are pulled, five times the length of the ramp, and the sound still
  // counts as playing.
  manager.play(3, 2);
  pull(5000);
  EXPECT_TRUE(manager.isPlaying(3));
  manager.play(3, 0);
  EXPECT_FALSE(manager.isPlaying(3));
  EXPECT_TRUE(allSilent(pull(100)));
  EXPECT_TRUE(m_boxes.boxes().empty());
}

TEST_F(SoundManagerTest, VolumeOfAllSoundsAndRemoval) {
  qkCSoundManager manager(nullptr);
  manager.load(path("tone.wav").c_str(), 1);
  manager.load(path("tone.wav").c_str(), 2);
  manager.play(1, 2);
  manager.play(2, 2);
  // Both tones are looping and the output is their sum: 500 + 500 = 1000.
  EXPECT_EQ(leftChannel(pull(1)), (std::vector<int>{1000}));
  // Id -1 addresses all loaded sounds. DirectSound volumes run from -10000, silence, to 0, full
  // volume.
  manager.setVolume(-1, -10000);
  EXPECT_TRUE(allSilent(pull(50)));
  // Only sound 2 becomes audible again, so 500 comes back and not 1000; sound 1 stays at the
  // lowest volume.
  manager.setVolume(2, 0);
  EXPECT_EQ(leftChannel(pull(1)), (std::vector<int>{500}));
  manager.remove(2);
  // Playing a removed id does nothing and raises no error. The output is silent because sound 1 is
  // still turned down.
  manager.play(2, 1);
  EXPECT_TRUE(allSilent(pull(50)));
  manager.load(path("tone.wav").c_str(), 2);
  manager.play(2, 1);
  EXPECT_EQ(leftChannel(pull(1)), (std::vector<int>{500}));
}

// The music, the fanfare and an anthem's preview come and go under their ids for the whole run: a
// removed id leaves nothing behind, and an id loaded again plays its new sound, on either engine.
TEST_F(SoundManagerTest, AnIdLoadedAndRemovedAgainAndAgainLeavesOneEntryAndPlaysItsLastSound) {
  for (const bool direct : {true, false}) {
    SCOPED_TRACE(direct ? "DirectSound" : "PlaySound fallback");
    // Set before the manager is built in each pass, since its constructor picks the engine.
    platform::setLibraryAvailable("dsound.dll", direct);
    qkCSoundManager manager(nullptr);
    ASSERT_EQ(manager.hasDirectSound(), direct);
    for (int i = 0; i < 100; ++i) {
      manager.load(path("ramp.wav").c_str(), 0);
      manager.remove(0);
    }
    EXPECT_EQ(manager.findIndex(0), -1);
    manager.load(path("tone.wav").c_str(), 5);
    EXPECT_EQ(manager.findIndex(5), 0) << "removed entries were kept before it";
    // Loaded again without a removal: the id names the new sound, once.
    manager.load(path("ramp.wav").c_str(), 0);
    manager.load(path("tone.wav").c_str(), 0);
    // Id 5 holds index 0, so id 0 follows at 1. The single remove below then makes it unknown,
    // which a second entry left by the double load would prevent.
    EXPECT_EQ(manager.findIndex(0), 1);
    manager.remove(0);
    EXPECT_EQ(manager.findIndex(0), -1);
    manager.load(path("ramp.wav").c_str(), 3);
    manager.load(path("tone.wav").c_str(), 3);
    manager.play(3, 1);
    EXPECT_EQ(leftChannel(pull(1)), (std::vector<int>{500})) << "the ramp, loaded first, starts at 0";
    manager.play(3, 0);
    pull(10);
  }
  // The last pass ran with the library switched off, so it is switched on again here.
  platform::setLibraryAvailable("dsound.dll", true);
}

TEST_F(SoundManagerTest, LoadFailuresLeaveNothingRecorded) {
  // The file opens, but its data ends before the length its header gives: after a 44-byte header,
  // 60 bytes leave room for 8 of the 50 16-bit samples.
  TempDir::writeFile(path("short.wav"), rampWave(50).substr(0, 60));
  qkCSoundManager manager(nullptr);
  struct Case {
    const char* file;
    bool fileError;
  } cases[] = {{"missing.wav", true}, {"short.wav", false}};
  for (const auto& c : cases) {
    try {
      manager.load(path(c.file).c_str(), 7);
      ADD_FAILURE() << c.file << " was loaded";
    } catch (qkCError* error) {
      // The type tells the two failures apart: a missing file gives a qkCFileError, while the cut
      // file gives another qkCError with the code BufferFailed.
      EXPECT_EQ(dynamic_cast<qkCFileError*>(error) != nullptr, c.fileError) << c.file;
      if (!c.fileError) {
        EXPECT_EQ(error->getCode(), qkCDirectSoundError::BufferFailed);
      }
      // Errors are thrown as pointers, so the handler that catches one has to delete it.
      delete error;
    }
    EXPECT_EQ(manager.findIndex(7), -1) << c.file;
  }
}

TEST_F(SoundManagerTest, WaveSkipsListChunk) {
  WaveSpec spec;
  spec.samples = {7, 8, 9};
  spec.chunksBeforeData = {makeChunk("LIST", "INFOISFT\x05\0\0\0ours\0")};
  TempDir::writeFile(path("list.wav"), makeWave(spec));
  qkCWave wave(path("list.wav").c_str());
  // Three 16-bit samples make 6 bytes, so the LIST chunk is not counted, and the first data byte
  // is the low byte of sample 7.
  EXPECT_EQ(wave.getDataSize(), 6u);
  EXPECT_EQ(wave.getData()[0], 7);
  qkCSoundManager manager(nullptr);
  manager.load(path("list.wav").c_str(), 1);
  manager.play(1, 1);
  // Mode 1 plays once, so the fourth value is 0 and not the first sample again.
  EXPECT_EQ(leftChannel(pull(4)), (std::vector<int>{7, 8, 9, 0}));
}

TEST_F(SoundManagerTest, TwoWrappersShareOneLibrary) {
  // Compared as a difference, because other modules may already be loaded. The count goes up with
  // the first wrapper and comes down only when the last one is gone.
  int before = platform::loadedModuleCount();
  {
    qkCDirectSound first;
    EXPECT_EQ(platform::loadedModuleCount(), before + 1);
    {
      qkCDirectSound second;
      EXPECT_EQ(platform::loadedModuleCount(), before + 1);
    }
    EXPECT_EQ(platform::loadedModuleCount(), before + 1);
  }
  EXPECT_EQ(platform::loadedModuleCount(), before);
}

TEST_F(SoundManagerTest, NoDeviceSwitchesSoundOffWithABox) {
  platform::audio::selectOutput(platform::audio::OutputKind::Unavailable);
  // The handle is an arbitrary value that only has to come back as the owner of the recorded box.
  qkCSoundManager manager(reinterpret_cast<HWND>(0x10));
  ASSERT_EQ(m_boxes.boxes().size(), 1u);
  EXPECT_EQ(m_boxes.boxes()[0].text, "DirectSoundの初期化に失敗しました\nサウンドデバイスは使用できません");
  EXPECT_EQ(m_boxes.boxes()[0].owner, reinterpret_cast<HWND>(0x10));
  EXPECT_TRUE(manager.isDisabled());
  // The file does not exist, so a manager that tried to open it would throw, as in
  // LoadFailuresLeaveNothingRecorded.
  manager.load(path("missing.wav").c_str(), 1);  // no error: nothing happens at all
  manager.play(1, 1);
  EXPECT_EQ(manager.findIndex(1), -1);
  EXPECT_FALSE(manager.isPlaying(1));
}

TEST_F(SoundManagerTest, PlayedFromTwoThreadsAtOnce) {
  qkCSoundManager manager(nullptr);
  manager.load(path("tone.wav").c_str(), 1);
  manager.load(path("tone.wav").c_str(), 2);
  // Each thread keeps to its own id and cycles through modes 1, 2 and 3 and volumes 0 to -49,
  // while the main thread pulls samples, so manager calls and mixing overlap.
  auto player = [&manager](int id) {
    for (int i = 0; i < 1000; ++i) {
      manager.play(id, 1 + i % 3);
      manager.setVolume(id, -(i % 50));
      manager.isPlaying(id);
    }
  };
  std::thread first(player, 1);
  std::thread second(player, 2);
  for (int i = 0; i < 100; ++i) pull(64);
  // Both threads use the manager by reference, so they must have ended before it is destroyed and
  // before the final check sets its own state.
  first.join();
  second.join();
  // Each thread ends at i = 999, with mode 1 and volume -49. Full volume and a restart in mode 3
  // give a known state again: 500 + 500 = 1000.
  manager.setVolume(-1, 0);
  manager.play(1, 3);
  manager.play(2, 3);
  EXPECT_EQ(leftChannel(pull(1)), (std::vector<int>{1000}));
}
