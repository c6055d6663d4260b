// PNG and BMP pictures from outside, and the packed DIB made of a picture.
#include "platform/gfx/picture_decode.h"

#include <png.h>

#include <cstring>

#include "platform/gfx/dib.h"
#include "platform/gfx/surface.h"

namespace platform::gfx {

namespace {

std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t u32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
std::int32_t i32(const std::uint8_t* p) { return static_cast<std::int32_t>(u32(p)); }

bool withinLimits(std::int64_t width, std::int64_t height, const PictureLimits& limits) {
  return width <= limits.maxSide && height <= limits.maxSide && width * height <= limits.maxPixels;
}

// BMP compressions that are sound but not read here: run lengths, embedded JPEG or PNG, alpha masks.
constexpr std::uint32_t kBiJpeg = 4, kBiPng = 5, kBiAlphaBitfields = 6;

}  // namespace

PictureRefusal decodePng(const std::uint8_t* bytes, std::size_t size, const PictureLimits& limits, Picture& out) {
  if (!bytes || size < 8 || png_sig_cmp(bytes, 0, 8) != 0) return PictureRefusal::Malformed;
  // The size from the header, which comes first, before libpng's own limits (a million pixels a
  // side) could call a picture that is only too large for us broken.
  if (size >= 24 && std::memcmp(bytes + 12, "IHDR", 4) == 0 && !withinLimits(be32(bytes + 16), be32(bytes + 20), limits))
    return PictureRefusal::TooLarge;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // The simplified reader keeps libpng's own error jumps inside the library and reports by result.
  if (!png_image_begin_read_from_memory(&image, bytes, size)) {
    png_image_free(&image);
    return PictureRefusal::Malformed;
  }
  if (image.width < 1 || image.height < 1) {
    png_image_free(&image);
    return PictureRefusal::Malformed;
  }
  if (!withinLimits(image.width, image.height, limits)) {
    png_image_free(&image);
    return PictureRefusal::TooLarge;
  }
  image.format = PNG_FORMAT_BGR;
  const png_color white{255, 255, 255};
  Picture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  // The rows are read into the front of the pixels' own memory (3 bytes a pixel, packed), then
  // spread to 4 bytes a pixel from the last pixel back: a picture at the size limit takes one
  // block, not a second for its rows.
  auto* rows = reinterpret_cast<std::uint8_t*>(picture.pixels.data());
  if (!png_image_finish_read(&image, &white, rows, 0, nullptr)) {
    png_image_free(&image);
    return PictureRefusal::Malformed;
  }
  for (std::size_t i = picture.pixels.size(); i-- > 0;) {
    const std::uint8_t* p = rows + i * 3;
    picture.pixels[i] = (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
  }
  out = std::move(picture);
  return PictureRefusal::None;
}

PictureRefusal decodeBmp(const std::uint8_t* bytes, std::size_t size, const PictureLimits& limits, Picture& out) {
  constexpr std::size_t kFileHeader = 14;
  if (!bytes || size < kFileHeader + 12 || bytes[0] != 'B' || bytes[1] != 'M') return PictureRefusal::Malformed;
  const std::uint32_t pixelOffset = u32(bytes + 10);
  const std::uint8_t* info = bytes + kFileHeader;
  const std::size_t room = size - kFileHeader;
  const std::uint32_t headerSize = u32(info);
  if (headerSize != 12 && headerSize != 40 && headerSize != 108 && headerSize != 124) {
    // Other header sizes (OS/2's 64, the 52 and 56 of some tools) are pictures all the same.
    return headerSize > 12 && headerSize <= 124 ? PictureRefusal::Unsupported : PictureRefusal::Malformed;
  }
  if (headerSize > room) return PictureRefusal::Malformed;

  BITMAPINFOHEADER h;
  h.biSize = 40;
  if (headerSize == 12) {
    h.biWidth = u16(info + 4);
    h.biHeight = u16(info + 6);
    h.biPlanes = u16(info + 8);
    h.biBitCount = u16(info + 10);
    h.biCompression = BI_RGB;
  } else {
    h.biWidth = i32(info + 4);
    h.biHeight = i32(info + 8);
    h.biPlanes = u16(info + 12);
    h.biBitCount = u16(info + 14);
    h.biCompression = u32(info + 16);
    h.biSizeImage = u32(info + 20);
    h.biClrUsed = u32(info + 32);
  }
  if (h.biPlanes != 1) return PictureRefusal::Malformed;
  if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4 || h.biCompression == kBiJpeg ||
      h.biCompression == kBiPng || h.biCompression == kBiAlphaBitfields)
    return PictureRefusal::Unsupported;
  const std::int64_t width = h.biWidth;
  const std::int64_t height = h.biHeight < 0 ? -std::int64_t{h.biHeight} : std::int64_t{h.biHeight};
  if (width < 1 || height < 1) return PictureRefusal::Malformed;
  if (!withinLimits(width, height, limits)) return PictureRefusal::TooLarge;

  std::uint32_t masks[3] = {};
  std::size_t tableAt = headerSize;
  if (h.biCompression == BI_BITFIELDS) {
    // Version 4 and 5 headers hold the masks; after a 40-byte header they follow it.
    const std::size_t masksAt = 40;
    if (headerSize == 40) tableAt += sizeof masks;
    if (masksAt + sizeof masks > room) return PictureRefusal::Malformed;
    for (int i = 0; i < 3; ++i) masks[i] = u32(info + masksAt + 4 * i);
  }
  DibLayout layout;
  if (!describeDib(h, masks, layout)) return PictureRefusal::Malformed;

  std::vector<RGBQUAD> colors;
  if (layout.bitCount <= 8) {
    const std::size_t entryBytes = headerSize == 12 ? 3 : 4;
    const std::size_t count = static_cast<std::size_t>(layout.colorCount);
    if (tableAt > room || count * entryBytes > room - tableAt) return PictureRefusal::Malformed;
    colors.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t* e = info + tableAt + i * entryBytes;
      colors[i].rgbBlue = e[0];
      colors[i].rgbGreen = e[1];
      colors[i].rgbRed = e[2];
    }
  }
  // The rows must all be there: a picture never holds more pixels than the bytes it brings.
  if (pixelOffset < kFileHeader + headerSize || pixelOffset > size || layout.imageBytes > size - pixelOffset)
    return PictureRefusal::Malformed;

  Surface surface(layout.width, layout.height, PixelFormat::Xrgb32);
  decodeDibRows(layout, colors.data(), bytes + pixelOffset, 0, layout.height, surface);
  Picture picture;
  picture.width = layout.width;
  picture.height = layout.height;
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  for (int y = 0; y < picture.height; ++y) {
    const std::uint32_t* row = surface.row32(y);
    std::uint32_t* target = picture.pixels.data() + static_cast<std::size_t>(y) * picture.width;
    for (int x = 0; x < picture.width; ++x) target[x] = row[x] & 0x00FFFFFF;
  }
  out = std::move(picture);
  return PictureRefusal::None;
}

std::vector<std::uint8_t> packedDibOf(const Picture& picture) {
  std::vector<std::uint8_t> dib;
  if (picture.width < 1 || picture.height < 1 ||
      picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height)
    return dib;
  BITMAPINFOHEADER h;
  h.biSize = sizeof h;
  h.biWidth = picture.width;
  h.biHeight = picture.height;  // bottom-up, as the clipboard's DIBs mostly are
  h.biPlanes = 1;
  h.biBitCount = 32;
  h.biCompression = BI_RGB;
  const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 4;
  h.biSizeImage = static_cast<DWORD>(rowBytes * picture.height);
  dib.resize(sizeof h + rowBytes * picture.height);
  std::memcpy(dib.data(), &h, sizeof h);
  for (int y = 0; y < picture.height; ++y) {
    std::uint8_t* row = dib.data() + sizeof h + static_cast<std::size_t>(picture.height - 1 - y) * rowBytes;
    const std::uint32_t* source = picture.pixels.data() + static_cast<std::size_t>(y) * picture.width;
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t p = source[x];
      row[x * 4] = static_cast<std::uint8_t>(p);
      row[x * 4 + 1] = static_cast<std::uint8_t>(p >> 8);
      row[x * 4 + 2] = static_cast<std::uint8_t>(p >> 16);
      row[x * 4 + 3] = 0;
    }
  }
  return dib;
}

}  // namespace platform::gfx
