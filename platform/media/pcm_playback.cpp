/*
 * Resamples 8- or 16-bit PCM by linear interpolation and adds it to an interleaved stereo float
 * buffer. mixPcm moves a fractional position through the source and reads the frames on either
 * side of it with sampleAt. The cursor carries that position from one block to the next.
 */
#include "platform/media/pcm_playback.h"

#include "platform/media/audio_mixer.h"

namespace platform::audio {
namespace {

// 8-bit samples are unsigned with silence at 128, 16-bit ones signed and little-endian; both land
// between -1 and just below 1.
float sampleAt(const PcmSource& s, std::uint64_t frame, int channel) {
  const std::uint8_t* p = s.data + frame * s.format.nBlockAlign;
  if (s.format.wBitsPerSample == 8) return (static_cast<int>(p[channel]) - 128) / 128.0f;
  const std::uint8_t* q = p + 2 * channel;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(q[0] | (q[1] << 8))) / 32768.0f;
}

}  // namespace

bool mixPcm(const PcmSource& source, DWORD rate, float gain, PcmCursor& cursor, float* out, int frames) {
  if (!cursor.playing || source.format.nBlockAlign == 0) return false;
  const std::uint64_t total = source.bytes / source.format.nBlockAlign;
  if (total == 0) {
    cursor.playing = false;
    cursor.position = 0;
    return true;
  }
  // At half of kOutputRate the step is 0.5, so every second output frame falls halfway between two
  // source frames.
  const double step = static_cast<double>(rate) / kOutputRate;
  const int channels = source.format.nChannels;
  for (int i = 0; i < frames; ++i) {
    if (cursor.position >= static_cast<double>(total)) {
      if (!cursor.looping) {
        cursor.playing = false;
        cursor.position = 0;
        return true;
      }
      while (cursor.position >= static_cast<double>(total)) cursor.position -= static_cast<double>(total);
    }
    const auto frame = static_cast<std::uint64_t>(cursor.position);
    const float frac = static_cast<float>(cursor.position - static_cast<double>(frame));
    std::uint64_t next = frame + 1;
    // After the last frame a loop blends into frame 0, while a one-shot sound holds its last
    // frame.
    if (next >= total) next = cursor.looping ? 0 : frame;
    for (int side = 0; side < 2; ++side) {
      int channel = channels == 2 ? side : 0;
      float a = sampleAt(source, frame, channel);
      float value = frac == 0.0f ? a : a + (sampleAt(source, next, channel) - a) * frac;
      out[2 * i + side] += value * gain;
    }
    cursor.position += step;
  }
  // An end reached exactly as the block fills is reported now, not one block later.
  if (!cursor.looping && cursor.position >= static_cast<double>(total)) {
    cursor.playing = false;
    cursor.position = 0;
    return true;
  }
  return false;
}

}  // namespace platform::audio
