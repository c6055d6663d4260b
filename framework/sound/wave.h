// A WAVE file read whole into memory, with its format block and sample data located.
#pragma once

#include <cstdint>
#include <string>

#include "platform/media/wave_image.h"

class qkCWave {
 public:
  // Reads the file (file errors of qkCFile pass through) and checks its layout: a file that is not
  // a playable PCM WAVE, or whose chunks run past its end, throws qkCDirectSoundError 4 with the
  // file name as message.
  explicit qkCWave(const char* fileName);
  ~qkCWave();
  qkCWave(const qkCWave&) = delete;
  qkCWave& operator=(const qkCWave&) = delete;

  const WAVEFORMATEX* getFormat() const { return &m_layout.format; }
  DWORD getFormatSize() const { return m_layout.formatSize; }
  const std::uint8_t* getData() const { return m_pImage + m_layout.dataOffset; }
  DWORD getDataSize() const { return m_layout.dataSize; }

 private:
  std::uint8_t* m_pImage = nullptr;
  platform::WaveLayout m_layout;
};
