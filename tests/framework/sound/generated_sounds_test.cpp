// Every sound and tune the build generates loads and plays through the framework.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/sound/direct_music.h"
#include "framework/sound/wave.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/message_box_recorder.h"

#ifdef KRV_PROGRAM_FOLDER
using GeneratedSoundsTest = media_test::MemoryAudioTest;

TEST_F(GeneratedSoundsTest, EveryGeneratedSoundLoads) {
  namespace fs = std::filesystem;
  const fs::path root = KRV_PROGRAM_FOLDER;
  // Spelled exactly as on disk, mixed case included, since a file system that minds case would
  // miss any other spelling.
  const char* named[] = {"wave/exp0.wav", "wave/krse07.wav", "wave/Krse11.wav", "wave/FANFARE.wav",
                         "wave/START.wav", "Japan1.wav", "sx/07b.wav", "bgm/theme.mid"};
  for (const char* name : named) EXPECT_TRUE(fs::exists(root / name)) << name;

  MessageBoxRecorder boxes;
  qkCDirectMusic music;
  music.init(nullptr);
  music.createAudioPath(0);
  int id = 0;
  // The iterator does not go into subfolders, so "." gives only the files at the top and no file
  // is loaded twice.
  for (const char* folder : {".", "wave", "sx", "bgm"}) {
    for (const auto& entry : fs::directory_iterator(root / folder)) {
      std::string file = entry.path().string();
      // The program folder also holds the data tables and pictures.
      auto extension = entry.path().extension();
      // This comparison minds case, so a file ending in .WAV would be passed over.
      if (!entry.is_regular_file() || (extension != ".wav" && extension != ".mid")) continue;
      if (entry.path().extension() == ".wav") {
        qkCWave wave(file.c_str());
        EXPECT_GT(wave.getDataSize(), 0u) << file;
      }
      EXPECT_TRUE(music.loadSegment(++id, file.c_str())) << file;
    }
  }
  EXPECT_TRUE(boxes.boxes().empty());
  // The id still holds the last segment loaded. As bgm is visited last and holds at least
  // theme.mid, that is one of its files.
  music.play(0, id);
  EXPECT_FALSE(media_test::allSilent(pull(22050)));
}
#endif
