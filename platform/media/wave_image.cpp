/*
 * Finds the format and the samples of a WAVE image held in memory, and reads files whole from
 * disk. parseWaveImage checks the fixed header, decodes the format, then steps from chunk to chunk
 * until it meets "data". It gives back an offset and a size rather than a copy, so the caller has
 * to keep the image for as long as it uses the samples.
 */
#include "platform/media/wave_image.h"

#include <cstdio>
#include <cstring>

#include "platform/core/paths.h"

namespace platform {
namespace {

DWORD readU32(const std::uint8_t* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}
WORD readU16(const std::uint8_t* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

bool fail(std::string* error, const char* reason) {
  if (error) *error = reason;
  return false;
}

}  // namespace

// 16-bit stereo, for example, must have a block of 2 * 16 / 8 = 4 bytes. The last test also rules
// out a zero nBlockAlign, by which parseWaveImage divides.
bool isPlayablePcm(const WAVEFORMATEX& f) {
  return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
         (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec >= 100 &&
         f.nSamplesPerSec <= 200000 && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

bool parseWaveImage(const std::uint8_t* image, std::size_t size, WaveLayout& out, std::string* error) {
  // 20 bytes are the 12 of the RIFF header and the 8 of the first chunk's header; with them
  // present, size - 20 below cannot wrap.
  if (!image || size < 20) return fail(error, "too short for a WAVE header");
  if (std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0)
    return fail(error, "not a RIFF WAVE file");
  if (std::memcmp(image + 12, "fmt ", 4) != 0) return fail(error, "the first chunk is not \"fmt \"");
  WaveLayout layout;
  layout.formatSize = readU32(image + 16);
  if (layout.formatSize < kPcmFormatStoredSize || layout.formatSize > size - 20)
    return fail(error, "the format chunk does not fit in the file");
  const std::uint8_t* f = image + 20;
  layout.format.wFormatTag = readU16(f);
  layout.format.nChannels = readU16(f + 2);
  layout.format.nSamplesPerSec = readU32(f + 4);
  layout.format.nAvgBytesPerSec = readU32(f + 8);
  layout.format.nBlockAlign = readU16(f + 12);
  layout.format.wBitsPerSample = readU16(f + 14);
  layout.format.cbSize = layout.formatSize >= kWaveFormatStoredSize ? readU16(f + 16) : 0;
  if (!isPlayablePcm(layout.format)) return fail(error, "not 8- or 16-bit PCM in one or two channels");

  // Chunks are padded to an even length; each header and body must lie inside the image.
  std::size_t pos = 20 + static_cast<std::size_t>(layout.formatSize) + (layout.formatSize & 1);
  while (true) {
    // pos is compared first because the padding can carry it past the end: a 37-byte image with a
    // 17-byte format chunk gives 38, and size - pos would wrap.
    if (pos > size || size - pos < 8) return fail(error, "no \"data\" chunk");
    DWORD chunkSize = readU32(image + pos + 4);
    if (chunkSize > size - pos - 8) return fail(error, "a chunk runs past the end of the file");
    if (std::memcmp(image + pos, "data", 4) == 0) {
      layout.dataOffset = pos + 8;
      // Drops a partial last frame: 10 bytes in blocks of 4 leave 8.
      layout.dataSize = chunkSize - chunkSize % layout.format.nBlockAlign;
      break;
    }
    pos += 8 + static_cast<std::size_t>(chunkSize) + (chunkSize & 1);
  }
  // Written only on success, so a refused image leaves the caller's layout as it was.
  out = layout;
  return true;
}

bool readWholeFile(const char* storedPath, std::size_t maxBytes, std::string& bytes) {
  if (!storedPath) return false;
  std::FILE* file = std::fopen(hostPath(storedPath).c_str(), "rb");
  if (!file) return false;
  std::string data;
  char block[65536];
  bool ok = true;
  while (true) {
    std::size_t n = std::fread(block, 1, sizeof block, file);
    if (n == 0) {
      ok = !std::ferror(file);
      break;
    }
    // Checked before the append, so data never grows beyond maxBytes.
    if (data.size() + n > maxBytes) {
      ok = false;
      break;
    }
    data.append(block, n);
  }
  std::fclose(file);
  // On failure the caller's bytes stay as they were.
  if (ok) bytes = std::move(data);
  return ok;
}

}  // namespace platform
