/*
 * Builds small wave images in memory and checks whether parseWaveImage accepts them and which
 * format and sample range it reports. One test reads a good image with extra chunks, one walks a
 * table of broken images, and the last cuts a good image short at each length, where a cut that
 * still parses must report a range inside the bytes left.
 */
#include "platform/media/wave_image.h"

#include <gtest/gtest.h>

#include "tests/platform/media/media_test_support.h"

using namespace media_test;

namespace {

bool parse(const std::string& image, platform::WaveLayout& layout) {
  return platform::parseWaveImage(reinterpret_cast<const std::uint8_t*>(image.data()), image.size(), layout, nullptr);
}

// Writes v low byte first, as RIFF stores its numbers, into a copy, so the caller's image stays
// whole. The four bytes from offset must already exist.
std::string withU32At(std::string image, std::size_t offset, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) image[offset + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return image;
}

}  // namespace

TEST(WaveImage, FindsSamplesPastSkippedChunks) {
  WaveSpec spec;
  spec.samples = {11, 22, 33};
  // An odd-sized chunk checks the padding to an even length.
  spec.chunksBeforeData = {makeChunk("LIST", "INFOabc"), makeChunk("fact", std::string(4, '\x7F'))};
  std::string image = makeWave(spec);
  platform::WaveLayout layout;
  ASSERT_TRUE(parse(image, layout));
  EXPECT_EQ(layout.format.nChannels, 1);
  EXPECT_EQ(layout.format.nSamplesPerSec, 44100u);
  EXPECT_EQ(layout.formatSize, 16u);
  EXPECT_EQ(layout.dataSize, 6u);
  EXPECT_EQ(image.substr(layout.dataOffset, 6), std::string("\x0B\x00\x16\x00\x21\x00", 6));
}

TEST(WaveImage, RefusesMalformedImages) {
  std::string good = rampWave(4);  // fmt size at 16, data chunk size at 40
  WaveSpec adpcm;
  adpcm.samples = {0};
  std::string adpcmImage = makeWave(adpcm);
  // Byte 20 is the low byte of the format tag, where 1 means PCM and 2 ADPCM.
  adpcmImage[20] = 2;
  WaveSpec wide;
  wide.bits = 24;
  wide.samples = {0};
  // 12 bytes of RIFF header, 8 of chunk header and 16 of format make 36, so the cut falls just
  // before the data chunk.
  std::string noData = good.substr(0, 36);
  // 0x61746164 written low byte first spells "data" over the "fmt " id. With 0xFFFFFFFF a 32-bit
  // sum of offset and size would wrap: 44 + 0xFFFFFFFF gives 43.
  struct Case {
    const char* what;
    std::string image;
  } cases[] = {
      {"empty", ""},
      {"not RIFF", "RIFX" + good.substr(4)},
      {"first chunk not fmt", withU32At(good, 12, 0x61746164)},
      {"format size past the end", withU32At(good, 16, 0x7FFFFFF0)},
      {"format size too small", withU32At(good, 16, 8)},
      {"data size past the end", withU32At(good, 40, 9)},
      {"data size near 4 GiB", withU32At(good, 40, 0xFFFFFFFF)},
      {"no data chunk", noData},
      {"compressed format", adpcmImage},
      {"24-bit samples", makeWave(wide)},
  };
  for (const auto& c : cases) {
    platform::WaveLayout layout;
    EXPECT_FALSE(parse(c.image, layout)) << c.what;
  }
}

TEST(WaveImage, EveryTruncationIsRefusedOrStaysInside) {
  WaveSpec spec;
  spec.samples = {1, 2, 3, 4, 5};
  spec.chunksBeforeData = {makeChunk("LIST", "INFOxyz")};
  std::string image = makeWave(spec);
  for (std::size_t n = 0; n < image.size(); ++n) {
    // A copy of exactly n bytes lets the sanitizer see any read past the end.
    std::vector<std::uint8_t> cut(image.begin(), image.begin() + static_cast<long>(n));
    platform::WaveLayout layout;
    if (platform::parseWaveImage(cut.data(), cut.size(), layout, nullptr)) {
      EXPECT_LE(layout.dataOffset + layout.dataSize, n);
    }
  }
}
