#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/media/midi_voice.h"
#include "platform/media/synth_library.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/process_program.h"

namespace {

using platform::audio::MidiVoice;

bool synthLibraryLoaded() {
  void* handle = dlopen(platform::audio::synthLibraryFile().c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

// Set in the process the test below starts for its checks.
constexpr const char* kFreshProcessVariable = "KRV_MIDI_FRESH_PROCESS";

TEST(MidiVoice, OpensTheSynthesiserOnlyForTheFirstTuneAndPlaysIt) {
  if (platform::audio::soundFontPath().empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
  if (std::getenv(kFreshProcessVariable) == nullptr) {
    // What a program starts with is checked in a process that has played nothing yet: once loaded,
    // the library stays for the rest of the run, and in this one other tests (or an earlier round
    // of this one) may have loaded it.
    setenv(kFreshProcessVariable, "1", 1);
    const int status = runProcessWithin(
        {"/proc/self/exe", "--gtest_filter=MidiVoice.OpensTheSynthesiserOnlyForTheFirstTuneAndPlaysIt", "--gtest_repeat=1"},
        std::chrono::seconds(120));
    unsetenv(kFreshProcessVariable);
    EXPECT_EQ(status, 0) << "the checks in a fresh process failed (their output is above)";
    return;
  }
  EXPECT_FALSE(synthLibraryLoaded()) << "the program starts without the synthesiser";
  EXPECT_EQ(MidiVoice::create("not a tune", false), nullptr);
  EXPECT_FALSE(synthLibraryLoaded()) << "a file that is no tune does not load it";

  std::shared_ptr<MidiVoice> voice = MidiVoice::create(media_test::makeMidi({{60, 0, 480}}), false);
  ASSERT_NE(voice, nullptr);
  EXPECT_TRUE(synthLibraryLoaded());
  std::vector<float> mix(2 * 4410, 0.0f);
  ASSERT_TRUE(voice->mixInto(mix.data(), 4410));
  EXPECT_TRUE(std::any_of(mix.begin(), mix.end(), [](float s) { return std::fabs(s) > 1e-4f; })) << "the note sounds";

  // The tune ends: the voice reports it once the note has died away.
  bool finished = false;
  voice->onFinished([&] { finished = true; });
  for (int block = 0; block < 100 && !voice->finished(); ++block) voice->mixInto(mix.data(), 4410);
  EXPECT_TRUE(voice->finished());
  EXPECT_TRUE(finished);
}

TEST(SynthLibrary, IsFoundWholeAndAMissingFileIsNamed) {
  std::string problem;
  std::unique_ptr<const platform::audio::SynthLibrary> opened =
      platform::audio::openSynthLibrary(platform::audio::synthLibraryFile(), problem);
  ASSERT_NE(opened, nullptr) << problem;
  EXPECT_TRUE(problem.empty());
  EXPECT_NE(opened->new_fluid_synth, nullptr);
  EXPECT_NE(opened->fluid_player_get_total_ticks, nullptr);
  EXPECT_EQ(platform::audio::synthLibrary(), platform::audio::synthLibrary());

  EXPECT_EQ(platform::audio::openSynthLibrary("libkrv-no-such-synth.so.9", problem), nullptr);
  EXPECT_NE(problem.find("libkrv-no-such-synth.so.9"), std::string::npos) << problem;
}

}  // namespace
