// WAVE sounds as the program plays them: the layout read from the image, then the samples mixed
// from where the layout says they lie until the sound ends, as the one-shot voice does.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/media/audio_mixer.h"
#include "platform/media/pcm_playback.h"
#include "platform/media/wave_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The image lies in a block of its own size, so that a read past it is seen.
  const std::vector<std::uint8_t> image(data, data + size);
  platform::WaveLayout layout;
  std::string error;
  if (!platform::parseWaveImage(image.data(), image.size(), layout, &error)) {
    if (error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  if (layout.dataOffset > image.size() || layout.dataSize > image.size() - layout.dataOffset) __builtin_trap();
  platform::audio::PcmSource source;
  source.format = layout.format;
  source.data = image.data() + layout.dataOffset;
  source.bytes = layout.dataSize;
  platform::audio::PcmCursor cursor;
  cursor.playing = true;
  constexpr int kFrames = 1024;
  std::vector<float> out(2 * kFrames);
  for (int block = 0; block < 64; ++block)
    if (platform::audio::mixPcm(source, source.format.nSamplesPerSec, 1.0f, cursor, out.data(), kFrames)) break;
  return 0;
}
