// Playing PCM samples held in memory into the mix: the one resampling loop that sound buffers,
// the PlaySound voice and WAVE segments share.
#pragma once

#include <cstdint>

#include "platform/media/wave_image.h"

namespace platform::audio {

struct PcmCursor {
  double position = 0;  // in source frames
  bool playing = false;
  bool looping = false;
};

struct PcmSource {
  const std::uint8_t* data = nullptr;
  DWORD bytes = 0;
  WAVEFORMATEX format;
};

// Adds frames of output to out at the given playback rate (source frames per second) and gain.
// A one-shot sound that reaches its end stops and rewinds to the start; returns true when that
// happened in this block.
bool mixPcm(const PcmSource& source, DWORD rate, float gain, PcmCursor& cursor, float* out, int frames);

}  // namespace platform::audio
