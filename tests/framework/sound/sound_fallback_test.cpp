/*
 * Runs the sound manager with dsound.dll reported as unavailable, so that load, play, setVolume
 * and remove go through the mode that can sound only one wave at a time. The two waves hold
 * different constant values, and the samples taken by pull() tell which of them is heard.
 */
#include <gtest/gtest.h>

#include "framework/sound/sound_manager.h"
#include "platform/media/library_modules.h"
#include "platform/media/play_sound.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"

using namespace media_test;

TEST_F(MemoryAudioTest, MissingLibraryFallsBackToOneSoundAtATime) {
  TempDir dir;
  TempDir::writeFile(dir.file("three.wav"), constantWave(2000, 300));
  TempDir::writeFile(dir.file("four.wav"), constantWave(2000, 4000));
  MessageBoxRecorder boxes;
  // This has to come before the manager is built: the constructor looks for the library and shows
  // the box.
  platform::setLibraryAvailable("dsound.dll", false);
  qkCSoundManager manager(nullptr);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "DirectSoundでエラーが発生しました");
  EXPECT_FALSE(manager.isDisabled());
  EXPECT_FALSE(manager.hasDirectSound());

  manager.load(dir.file("three.wav").c_str(), 3);
  manager.load(dir.file("four.wav").c_str(), 4);
  manager.setVolume(4, -10000);  // no volume in this mode
  manager.play(3, 1);
  EXPECT_EQ(leftChannel(pull(1)), (std::vector<int>{300}));
  manager.play(4, 1);  // cuts off 3
  EXPECT_EQ(leftChannel(pull(1)), (std::vector<int>{4000}));
  EXPECT_FALSE(manager.isPlaying(4));
  manager.play(3, 0);  // stopping any id stops whatever plays
  EXPECT_FALSE(platform::isPlaySoundActive());
  EXPECT_TRUE(allSilent(pull(10)));

  manager.play(4, 2);
  // Removing the sound that is playing also stops it, even though mode 2 loops.
  manager.remove(4);
  EXPECT_FALSE(platform::isPlaySoundActive());
  EXPECT_EQ(manager.findIndex(4), -1);
  EXPECT_EQ(manager.findIndex(3), 0);
}
