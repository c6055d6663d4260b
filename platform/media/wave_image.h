// WAVE (RIFF) images: the format block and where the samples lie. Images come from files and are
// untrusted: every size is checked against the image before anything is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/win_types.h"

constexpr WORD WAVE_FORMAT_PCM = 1;

struct WAVEFORMATEX {
  WORD wFormatTag = 0;
  WORD nChannels = 0;
  DWORD nSamplesPerSec = 0;
  DWORD nAvgBytesPerSec = 0;
  WORD nBlockAlign = 0;
  WORD wBitsPerSample = 0;
  WORD cbSize = 0;
};
// The stored block: 16 bytes of PCM fields, 18 with the extra-size word.
constexpr std::size_t kWaveFormatStoredSize = 18;
constexpr std::size_t kPcmFormatStoredSize = 16;

namespace platform {

struct WaveLayout {
  WAVEFORMATEX format;
  DWORD formatSize = 0;   // the "fmt " chunk's stored size
  std::size_t dataOffset = 0;
  DWORD dataSize = 0;     // whole sample frames only
};

// Reads the layout of a WAVE image: "RIFF" and "WAVE" at 0 and 8, the "fmt " chunk at 12, then
// chunks up to "data" (others, such as "LIST", are skipped). Only 8- and 16-bit PCM with one or two
// channels is accepted. Returns false with a reason in error for anything else.
bool parseWaveImage(const std::uint8_t* image, std::size_t size, WaveLayout& out, std::string* error);

// True when the format is one the mixer can play.
bool isPlayablePcm(const WAVEFORMATEX& format);

// Reads a file named by a stored path whole, refusing files larger than maxBytes.
bool readWholeFile(const char* storedPath, std::size_t maxBytes, std::string& bytes);

}  // namespace platform
