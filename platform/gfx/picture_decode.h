// Pictures that come from outside the program (the desktop's clipboard, picture files) decoded into
// plain pixels, and the packed device-independent bitmap (a DIB's header and rows in one block, the
// clipboard's DIB form) made of them. Every input is untrusted: anything that is not a complete,
// sound picture of an accepted size is refused without reading or writing beyond the input and the
// result, and the result is then left as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::gfx {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, top-down, width x height
};

// The largest picture a caller accepts, in each direction and in all; checked before any pixel
// memory is taken.
struct PictureLimits {
  int maxSide = 8192;
  std::int64_t maxPixels = std::int64_t{8192} * 6144;
};

enum class PictureRefusal {
  None,
  Malformed,    // not a picture of its kind, truncated, or inconsistent
  TooLarge,     // beyond the limits
  Unsupported,  // a sound picture in a variant not read here (compressed BMP rows, for example)
};

// A PNG file. Transparent parts are laid over white, as on paper.
PictureRefusal decodePng(const std::uint8_t* bytes, std::size_t size, const PictureLimits& limits, Picture& out);
// A BMP file (the 14-byte file header first) with a 12, 40, 108 or 124-byte header, uncompressed
// or with colour masks, of 1, 4, 8, 16, 24 or 32 bits.
PictureRefusal decodeBmp(const std::uint8_t* bytes, std::size_t size, const PictureLimits& limits, Picture& out);
// A baseline or progressive JPEG file. A file of several scans (a progressive one) is decoded
// through a buffer of all its coefficients beside the picture; one whose bytes, buffer and picture
// together pass two copies of the largest picture the limits accept is refused as too large.
PictureRefusal decodeJpeg(const std::uint8_t* bytes, std::size_t size, const PictureLimits& limits, Picture& out);

// The packed DIB of the picture: a 40-byte header, then the rows bottom-up at 32 bits per pixel
// (BI_RGB). Empty for an empty picture.
std::vector<std::uint8_t> packedDibOf(const Picture& picture);

}  // namespace platform::gfx
