// Builders of small WAVE and MIDI images for the media tests, and a fixture that sends the mix to
// the memory sink so that tests pull exactly the frames they check.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace media_test {

struct WaveSpec {
  int channels = 1;
  int bits = 16;
  int rate = 44100;
  std::vector<int> samples;               // interleaved, in the sample's own range
  std::vector<std::string> chunksBeforeData;  // whole chunks (id, size, body) placed after "fmt "
};
std::string makeWave(const WaveSpec& spec);
// A chunk with id and body, padded to an even length.
std::string makeChunk(const char* id, const std::string& body);
// Mono 16-bit samples 0, 1, 2, ... frames - 1 at 44100 Hz: the output frame shows the position.
std::string rampWave(int frames);
// Mono 16-bit samples all equal to value.
std::string constantWave(int frames, int value);

struct MidiNote {
  int key;
  int startTicks;
  int lengthTicks;
};
// A format-0 file at 480 ticks per quarter note and 120 beats a minute (1 tick = 1/960 s),
// piano on channel 0.
std::string makeMidi(const std::vector<MidiNote>& notes);

// Left channel of interleaved stereo frames.
std::vector<int> leftChannel(const std::vector<std::int16_t>& frames);
bool allSilent(const std::vector<std::int16_t>& frames);

class MemoryAudioTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::vector<std::int16_t> pull(int frames);
};

}  // namespace media_test
