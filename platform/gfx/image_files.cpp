/*
 * Turns a surface into the bytes of a picture file, built whole in a string in memory, and passes
 * that string on to the atomic file writer. For PNG, libpng does the encoding and hands its output
 * piece by piece to a callback that appends it. For BMP, the code lays out headers, colour table
 * and rows itself through small little-endian helpers.
 */
#include "platform/gfx/image_files.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "platform/core/atomic_file.h"

namespace platform::gfx {

namespace {
void appendPng(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}
// Nothing to flush, since appendPng has already put the data in the string.
void flushPng(png_structp) {}

void put16(std::string& out, unsigned v) {
  out.push_back(char(v & 0xFF));
  out.push_back(char((v >> 8) & 0xFF));
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
}  // namespace

std::string encodePng(const Surface& surface) {
  std::string out;
  if (surface.width() == 0 || surface.height() == 0) return out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return out;
  png_infop info = png_create_info_struct(png);
  std::vector<png_byte> row(std::size_t(surface.width()) * 3);
  // libpng reports errors by jumping back to this setjmp, so a failure in any later png call lands
  // in this branch. Whatever was already appended to out is dropped by returning a new empty
  // string.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return std::string();
  }
  png_set_write_fn(png, &out, appendPng, flushPng);
  png_set_IHDR(png, info, png_uint_32(surface.width()), png_uint_32(surface.height()), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // No time stamp or other varying chunk: the same picture always gives the same bytes.
  png_write_info(png, info);
  for (int y = 0; y < surface.height(); ++y) {
    for (int x = 0; x < surface.width(); ++x) {
      std::uint32_t rgb = surface.getRgb(x, y);
      row[x * 3] = png_byte(rgb >> 16);
      row[x * 3 + 1] = png_byte(rgb >> 8);
      row[x * 3 + 2] = png_byte(rgb);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string encodeBmp(const Surface& surface) {
  int bitCount = surface.format() == PixelFormat::Mono1 ? 1 : surface.format() == PixelFormat::Index8 ? 8 : 24;
  std::vector<RGBQUAD> colors;
  if (bitCount == 1) colors = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  if (bitCount == 8) {
    colors = surface.colors();
    // Padding or cutting to 256 keeps the table in step with the header and gives every possible
    // byte value an entry.
    colors.resize(256);
  }
  std::size_t rowBytes = dibRowBytes(surface.width(), bitCount);
  std::size_t image = rowBytes * std::size_t(surface.height());
  // Pixel data starts after both headers and the table: 54 for 24 bits, 62 for mono, 1078 for 8
  // bits.
  std::uint32_t offset = 14 + 40 + std::uint32_t(colors.size() * 4);
  std::string out;
  out.reserve(offset + image);
  out += "BM";
  put32(out, std::uint32_t(offset + image));
  put32(out, 0);
  put32(out, offset);
  put32(out, 40);
  put32(out, std::uint32_t(surface.width()));
  put32(out, std::uint32_t(surface.height()));
  put16(out, 1);
  put16(out, unsigned(bitCount));
  put32(out, BI_RGB);
  put32(out, std::uint32_t(image));
  put32(out, 2835);  // 72 dots per inch
  put32(out, 2835);
  put32(out, std::uint32_t(colors.size()));
  put32(out, 0);
  for (const RGBQUAD& q : colors) {
    out.push_back(char(q.rgbBlue));
    out.push_back(char(q.rgbGreen));
    out.push_back(char(q.rgbRed));
    out.push_back(0);
  }
  std::string row(rowBytes, '\0');
  // A positive height in the header means bottom-up rows, so the last row is written first.
  for (int y = surface.height() - 1; y >= 0; --y) {
    // Clearing matters for mono, where bits are only ever set, and it keeps padding bytes zero.
    std::fill(row.begin(), row.end(), '\0');
    for (int x = 0; x < surface.width(); ++x) {
      if (bitCount == 1) {
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
        if (surface.getIndex(x, y)) row[x >> 3] = char(row[x >> 3] | (0x80 >> (x & 7)));
      } else if (bitCount == 8) {
        row[x] = char(surface.getIndex(x, y));
      } else {
        std::uint32_t rgb = surface.getRgb(x, y);
        row[x * 3] = char(rgb);
        row[x * 3 + 1] = char(rgb >> 8);
        row[x * 3 + 2] = char(rgb >> 16);
      }
    }
    out += row;
  }
  return out;
}

// Empty bytes mean encoding failed; stopping there keeps an existing file from being replaced by
// an empty one.
bool writePngFile(const Surface& surface, const std::string& hostPath) {
  std::string bytes = encodePng(surface);
  return !bytes.empty() && platform::writeFileAtomically(hostPath, bytes);
}

bool writeBmpFile(const Surface& surface, const std::string& hostPath) {
  return platform::writeFileAtomically(hostPath, encodeBmp(surface));
}

}  // namespace platform::gfx
