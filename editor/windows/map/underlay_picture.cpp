/*
 * Decodes a JPEG within the size limits into the underlay's own picture type, and tells BMP files
 * apart by their path.
 */
#include "editor/windows/map/underlay_picture.h"

#include "platform/gfx/picture_decode.h"

bool decodeJpegPicture(const std::vector<std::uint8_t>& bytes, KRVMECUnderlayPicture& out) {
  platform::gfx::PictureLimits limits;
  limits.maxSide = kUnderlayMaxSide;
  limits.maxPixels = kUnderlayMaxPixels;
  platform::gfx::Picture picture;
  // A refusal leaves out as the caller passed it.
  if (platform::gfx::decodeJpeg(bytes.data(), bytes.size(), limits, picture) != platform::gfx::PictureRefusal::None)
    return false;
  out.width = picture.width;
  out.height = picture.height;
  out.pixels = std::move(picture.pixels);
  return true;
}

bool isBmpUnderlayPath(const std::string& path) {
  if (path.size() < 3) return false;
  // In "map.bmp", 7 characters long, this is index 4, the 'b'.
  const char c = path[path.size() - 3];
  return c == 'b' || c == 'B';
}
