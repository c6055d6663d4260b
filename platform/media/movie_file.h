// A movie file (AVI or MPEG-1 system stream) decoded into pictures and sound. The file is outside
// input: only those two containers are accepted, sizes are checked, and a damaged packet is skipped
// rather than trusted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/mci.h"

namespace platform::movie {

// Pictures larger than this on either side are refused.
constexpr int kMaxPictureSide = 4096;

// One picture: top-down 0x00RRGGBB pixels and the moment it is due, in seconds from the start.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  double time = 0;
};

class MovieFile {
 public:
  // Opens a file named by a stored path. Null with MCIERR_FILE_NOT_FOUND or MCIERR_INVALID_FILE.
  static std::unique_ptr<MovieFile> open(const std::string& storedPath, MCIERROR& error);
  ~MovieFile();
  MovieFile(const MovieFile&) = delete;
  MovieFile& operator=(const MovieFile&) = delete;

  int width() const;
  int height() const;
  bool hasSound() const;
  // Seconds each picture stays when the file gives no later one.
  double pictureLength() const;

  enum class Step {
    Picture,  // picture holds the next picture
    Sound,    // sound holds interleaved stereo samples at the mixer's rate
    Nothing,  // a packet was read that gave neither yet
    End,      // everything has been decoded
    Failed,   // the file cannot be read further
  };
  // Decodes a little further. Called from one thread at a time.
  Step next(Picture& picture, std::vector<float>& sound);

 private:
  MovieFile() = default;
  struct Decoder;
  std::unique_ptr<Decoder> m_decoder;
};

}  // namespace platform::movie
