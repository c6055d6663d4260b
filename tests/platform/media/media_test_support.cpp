/*
 * Assembles WAVE and MIDI files byte by byte in strings, and switches the audio output for the
 * fixture. The small put helpers append numbers in the byte order each format wants: little-endian
 * for WAVE, big-endian for MIDI. Bodies are built first and their length fields written
 * afterwards, so the sizes follow from the content.
 */
#include "tests/platform/media/media_test_support.h"

#include <algorithm>

#include "platform/media/audio_mixer.h"

namespace media_test {
namespace {

void putU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void putU16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
void putBigU32(std::string& out, std::uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void putBigU16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v & 0xFF));
}
// Writes seven bits per byte, highest group first, with the top bit set on every byte but the
// last: 480 becomes 0x83 0x60. The bytes are collected lowest first and then emitted backwards.
// Four bytes hold 28 bits, so v must stay below 2^28.
void putVariable(std::string& out, std::uint32_t v) {
  char bytes[4];
  int n = 0;
  bytes[n++] = static_cast<char>(v & 0x7F);
  while ((v >>= 7) != 0) bytes[n++] = static_cast<char>(0x80 | (v & 0x7F));
  while (n > 0) out.push_back(bytes[--n]);
}

}  // namespace

std::string makeChunk(const char* id, const std::string& body) {
  std::string out(id, 4);
  // The size leaves out the padding byte: a 3-byte body is stored with size 3 but makes a 12-byte
  // chunk.
  putU32(out, static_cast<std::uint32_t>(body.size()));
  out += body;
  if (body.size() & 1) out.push_back('\0');
  return out;
}

std::string makeWave(const WaveSpec& spec) {
  std::string format;
  // Bytes per frame over all channels; mono 16-bit at 44100 Hz gives 2, and so 88200 bytes a
  // second.
  int blockAlign = spec.channels * spec.bits / 8;
  putU16(format, 1);
  putU16(format, static_cast<std::uint16_t>(spec.channels));
  putU32(format, static_cast<std::uint32_t>(spec.rate));
  putU32(format, static_cast<std::uint32_t>(spec.rate * blockAlign));
  putU16(format, static_cast<std::uint16_t>(blockAlign));
  putU16(format, static_cast<std::uint16_t>(spec.bits));
  std::string data;
  for (int s : spec.samples) {
    if (spec.bits == 8)
      data.push_back(static_cast<char>(s));
    else
      putU16(data, static_cast<std::uint16_t>(s));
  }
  std::string body = "WAVE" + makeChunk("fmt ", format);
  for (const auto& chunk : spec.chunksBeforeData) body += chunk;
  body += makeChunk("data", data);
  std::string out = "RIFF";
  // Counts "WAVE" and the chunks, but not the eight bytes of "RIFF" and this field.
  putU32(out, static_cast<std::uint32_t>(body.size()));
  return out + body;
}

std::string rampWave(int frames) {
  WaveSpec spec;
  // Values above 32767 would wrap in the 16-bit samples, so a ramp is exact for up to 32768
  // frames.
  for (int i = 0; i < frames; ++i) spec.samples.push_back(i);
  return makeWave(spec);
}

std::string constantWave(int frames, int value) {
  WaveSpec spec;
  spec.samples.assign(static_cast<std::size_t>(frames), value);
  return makeWave(spec);
}

std::string makeMidi(const std::vector<MidiNote>& notes) {
  struct Event {
    int tick;
    int order;  // note-offs before note-ons at the same tick
    std::string bytes;
  };
  std::vector<Event> events;
  for (const auto& note : notes) {
    events.push_back({note.startTicks, 1, std::string{'\x90', static_cast<char>(note.key), '\x64'}});
    events.push_back({note.startTicks + note.lengthTicks, 0, std::string{'\x80', static_cast<char>(note.key), '\x40'}});
  }
  // When a key is struck again at the tick where it ends, the off must come first, or it would
  // silence the new note.
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });
  std::string track;
  putVariable(track, 0);
  track += std::string{'\xFF', '\x51', '\x03', '\x07', '\xA1', '\x20'};  // 500000 us per quarter
  putVariable(track, 0);
  track += std::string{'\xC0', '\x00'};
  int last = 0;
  for (const auto& e : events) {
    // Track times are distances from the previous event, which is why the events had to be sorted:
    // a note from 0 to 480 gives 0, then 480.
    putVariable(track, static_cast<std::uint32_t>(e.tick - last));
    last = e.tick;
    track += e.bytes;
  }
  putVariable(track, 0);
  track += std::string{'\xFF', '\x2F', '\x00'};
  std::string out = "MThd";
  putBigU32(out, 6);
  putBigU16(out, 0);
  putBigU16(out, 1);
  putBigU16(out, 480);
  out += "MTrk";
  putBigU32(out, static_cast<std::uint32_t>(track.size()));
  return out + track;
}

std::vector<int> leftChannel(const std::vector<std::int16_t>& frames) {
  std::vector<int> left;
  for (std::size_t i = 0; i < frames.size(); i += 2) left.push_back(frames[i]);
  return left;
}

bool allSilent(const std::vector<std::int16_t>& frames) {
  for (auto s : frames)
    if (s != 0) return false;
  return true;
}

void MemoryAudioTest::SetUp() { platform::audio::selectOutput(platform::audio::OutputKind::Memory); }
// Switches away from the memory sink, so it does not stay selected for tests that run later.
void MemoryAudioTest::TearDown() { platform::audio::selectOutput(platform::audio::OutputKind::Null); }
std::vector<std::int16_t> MemoryAudioTest::pull(int frames) { return platform::audio::pullFrames(frames); }

}  // namespace media_test
