// DIB headers and rows, CreateDIBitmap, CreateDIBSection, GetDIBits and SetDIBits.
#include "platform/gfx/dib.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/gfx/objects.h"

namespace platform::gfx {

// Moves pixels between DIB memory and surfaces. The functions that read a DIB have describeDib
// check the header and reduce it to a DibLayout; decodeDibRows then turns stored row order into a
// y from the top, and decodeDibRow converts each pixel by way of 0xRRGGBB. CreateDIBSection
// converts nothing: it picks the surface format that matches the layout and hands out that
// surface's memory. GetDIBits runs the other way and works straight from the caller's header. A
// layout is usable only after describeDib has returned true, since a refusal can leave it half
// filled.
bool describeDib(const BITMAPINFOHEADER& header, const std::uint32_t* masks, DibLayout& layout) {
  layout = DibLayout();
  if (header.biWidth <= 0 || header.biWidth > kMaxDibDimension) return false;
  // Both signs are bounded here, so the negation below cannot meet the most negative value, which
  // has no positive counterpart.
  if (header.biHeight == 0 || header.biHeight < -kMaxDibDimension || header.biHeight > kMaxDibDimension) return false;
  layout.width = header.biWidth;
  layout.topDown = header.biHeight < 0;
  layout.height = layout.topDown ? -header.biHeight : header.biHeight;
  layout.bitCount = header.biBitCount;
  layout.compression = header.biCompression;
  switch (layout.bitCount) {
    case 1: case 4: case 8:
      if (layout.compression != BI_RGB) return false;
      // A count of 0 stands for the full table, such as 1 << 4 = 16 entries at 4 bits. A count
      // beyond what the depth can index is refused on the next line, which also bounds the copy in
      // CreateDIBSection.
      layout.colorCount = header.biClrUsed ? int(header.biClrUsed) : 1 << layout.bitCount;
      if (header.biClrUsed > (1u << layout.bitCount)) return false;
      break;
    case 16:
    case 32:
      if (layout.compression == BI_BITFIELDS) {
        // Each channel needs at least one bit, and null masks are refused before they are read.
        if (!masks || !masks[0] || !masks[1] || !masks[2]) return false;
        std::copy(masks, masks + 3, layout.masks);
      } else if (layout.compression == BI_RGB) {
        if (layout.bitCount == 16) {
          // Without explicit masks a 16-bit pixel is 5-5-5 with the top bit unused; 5-6-5 has to
          // come in through BI_BITFIELDS.
          layout.masks[0] = 0x7C00; layout.masks[1] = 0x03E0; layout.masks[2] = 0x001F;
        } else {
          layout.masks[0] = 0xFF0000; layout.masks[1] = 0x00FF00; layout.masks[2] = 0x0000FF;
        }
      } else {
        return false;
      }
      break;
    case 24:
      if (layout.compression != BI_RGB) return false;
      break;
    default: return false;
  }
  layout.rowBytes = dibRowBytes(layout.width, layout.bitCount);
  layout.imageBytes = layout.rowBytes * std::size_t(layout.height);
  return true;
}

namespace {
// A channel under mask, scaled to 8 bits.
std::uint32_t channel(std::uint32_t value, std::uint32_t mask) {
  // An empty mask has 32 trailing zeros, and shifting a 32-bit value by 32 is undefined.
  if (!mask) return 0;
  int shift = std::countr_zero(mask);
  int width = std::popcount(mask);
  std::uint32_t v = (value & mask) >> shift;
  // Wide channels lose their low bits: a 10-bit 1023 becomes 1023 >> 2 = 255.
  if (width >= 8) return v >> (width - 8);
  // Repeat the bits so that the largest value becomes 255.
  std::uint32_t out = 0;
  // For a 5-bit value of 16 the loop runs twice and gives 16 << 5 | 16 = 528. Ten bits are then
  // filled, so the return line drops the two spare ones: 528 >> 2 = 132.
  for (int filled = 0; filled < 8; filled += width) out = (out << width) | v;
  return (out >> (((8 + width - 1) / width) * width - 8)) & 0xFF;
}

// The table entry stores blue first; the result is 0xRRGGBB, the order written to 32-bit rows and
// passed to setRgb.
std::uint32_t quadRgb(const RGBQUAD& q) { return (std::uint32_t(q.rgbRed) << 16) | (q.rgbGreen << 8) | q.rgbBlue; }
}  // namespace

// The data at bits begins with row first, so i alone moves through memory while first + i chooses
// the target row. Bottom-up rows count from the target's own bottom edge: with a target 10 high
// and first = 2, the row at bits lands on y = 7.
void decodeDibRows(const DibLayout& layout, const RGBQUAD* colors, const std::uint8_t* bits, int first, int count,
                   Surface& target) {
  for (int i = 0; i < count; ++i) {
    int stored = first + i;
    int y = layout.topDown ? stored : target.height() - 1 - stored;
    decodeDibRow(layout, colors, bits + std::size_t(i) * layout.rowBytes, y, target);
  }
}

// The DIB and the target may differ in size: a row outside the target is dropped, and columns stop
// at the narrower of the two. The colour table is read only at 1, 4 and 8 bits.
void decodeDibRow(const DibLayout& layout, const RGBQUAD* colors, const std::uint8_t* in, int y, Surface& target) {
  if (y < 0 || y >= target.height()) return;
  // The common cases at start-up, where every picture sheet is read: 8 and 24 bits into the
  // layer's 32-bit surfaces, a row at a time.
  if (target.format() == PixelFormat::Xrgb32 && (layout.bitCount == 8 || layout.bitCount == 24)) {
    const int width = std::min(layout.width, target.width());
    std::uint32_t* out = target.row32(y);
    if (layout.bitCount == 8) {
      // Zero-filled for all 256 byte values, so an index past the colour table gives black without
      // a test per pixel, the same result as in the general path below.
      std::uint32_t table[256] = {};
      for (int i = 0; i < std::min(layout.colorCount, 256); ++i) table[i] = quadRgb(colors[i]);
      for (int x = 0; x < width; ++x) out[x] = table[in[x]];
    } else {
      for (int x = 0; x < width; ++x)
        out[x] = (std::uint32_t(in[x * 3 + 2]) << 16) | (std::uint32_t(in[x * 3 + 1]) << 8) | in[x * 3];
    }
    return;
  }
  {
    int width = std::min(layout.width, target.width());
    bool mono = target.format() == PixelFormat::Mono1;
    for (int x = 0; x < width; ++x) {
      std::uint32_t rgb = 0;
      switch (layout.bitCount) {
        case 1: case 4: case 8: {
          // The leftmost pixel sits in the highest bits. At 4 bits x = 3 reads the low half of
          // in[1]; at 1 bit x = 10 reads bit 5 of in[1].
          unsigned index = layout.bitCount == 8 ? in[x]
                           : layout.bitCount == 4 ? ((x & 1) ? in[x >> 1] & 15 : in[x >> 1] >> 4)
                                                  : (in[x >> 3] >> (7 - (x & 7))) & 1;
          rgb = int(index) < layout.colorCount ? quadRgb(colors[index]) : 0;
          break;
        }
        case 16: case 32: {
          // Pixels are put together low byte first whatever the host's byte order. The top byte is
          // widened to unsigned before its shift by 24, which keeps it out of a sign bit.
          std::uint32_t v = layout.bitCount == 16 ? std::uint32_t(in[x * 2] | (in[x * 2 + 1] << 8))
                                                  : std::uint32_t(in[x * 4] | (in[x * 4 + 1] << 8) | (in[x * 4 + 2] << 16) |
                                                                  (std::uint32_t(in[x * 4 + 3]) << 24));
          rgb = (channel(v, layout.masks[0]) << 16) | (channel(v, layout.masks[1]) << 8) | channel(v, layout.masks[2]);
          break;
        }
        case 24: rgb = (std::uint32_t(in[x * 3 + 2]) << 16) | (in[x * 3 + 1] << 8) | in[x * 3]; break;
      }
      // The three channels add up to at most 765, and 383 or more counts as white: grey 127 sums
      // to 381 and gives 0, grey 128 sums to 384 and gives 1.
      if (mono) target.setIndex(x, y, (((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF)) > 382 ? 1 : 0);
      else target.setRgb(x, y, rgb);
    }
  }
}

}  // namespace platform::gfx

using namespace platform::gfx;

namespace {
// The three masks occupy the first three colour slots, so the same memory is read as 32-bit
// values. Null for other compressions, where describeDib supplies its own masks or needs none.
const std::uint32_t* masksOf(const BITMAPINFO* info) {
  return info->bmiHeader.biCompression == BI_BITFIELDS ? reinterpret_cast<const std::uint32_t*>(info->bmiColors) : nullptr;
}

}  // namespace

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage) {
  DcObject* d = dcOf(dc);
  if (!d || !header || usage != DIB_RGB_COLORS) return nullptr;
  if (header->biWidth <= 0 || header->biWidth > kMaxDibDimension || header->biHeight == 0 ||
      std::abs(header->biHeight) > kMaxDibDimension)
    return nullptr;
  int width = header->biWidth, height = std::abs(header->biHeight);
  Surface* s = d->surface();
  // Monochrome only for a memory context that currently holds a monochrome surface; otherwise the
  // bitmap is 32-bit, whatever depth the DIB has.
  PixelFormat format = d->memory && s && s->format() == PixelFormat::Mono1 ? PixelFormat::Mono1 : PixelFormat::Xrgb32;
  Surface surface(width, height, format);
  // The bitmap's size comes from header but the pixels are described by info; where the two
  // differ, decodeDibRow crops. If the flag, bits or info is absent, the bitmap is created without
  // decoding.
  if ((init & CBM_INIT) && bits && info) {
    DibLayout layout;
    if (!describeDib(info->bmiHeader, masksOf(info), layout)) return nullptr;
    decodeDibRows(layout, info->bmiColors, static_cast<const std::uint8_t*>(bits), 0, layout.height, surface);
  }
  return createBitmapObject(std::move(surface), false);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE, DWORD) {
  // Cleared before the checks, so a refused call leaves the caller with null rather than an old
  // pointer.
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS) return nullptr;
  DibLayout layout;
  if (!describeDib(info->bmiHeader, masksOf(info), layout)) return nullptr;
  PixelFormat format;
  std::vector<RGBQUAD> colors;
  switch (layout.bitCount) {
    case 1: format = PixelFormat::Mono1; break;
    case 4: format = PixelFormat::Index4; break;
    case 8: format = PixelFormat::Index8; break;
    case 16:
      // The caller works directly in the surface's memory, so other masks cannot be converted and
      // are refused.
      if (layout.masks[0] == 0x7C00 && layout.masks[1] == 0x03E0 && layout.masks[2] == 0x001F) format = PixelFormat::Rgb555;
      else if (layout.masks[0] == 0xF800 && layout.masks[1] == 0x07E0 && layout.masks[2] == 0x001F) format = PixelFormat::Rgb565;
      else return nullptr;
      break;
    case 24: format = PixelFormat::Rgb24; break;
    // Only 32 bits arrives here, because describeDib has turned away the depths not listed.
    default:
      if (layout.masks[0] != 0xFF0000 || layout.masks[1] != 0xFF00 || layout.masks[2] != 0xFF) return nullptr;
      format = PixelFormat::Xrgb32;
  }
  if (layout.bitCount <= 8) colors.assign(info->bmiColors, info->bmiColors + layout.colorCount);
  HBITMAP bitmap = createBitmapObject(Surface(layout.width, layout.height, format, layout.topDown, std::move(colors)), true);
  if (bits) *bits = surfaceOfBitmap(bitmap)->bits();
  return bitmap;
}

int SetDIBits(HDC, HBITMAP bitmap, UINT start, UINT count, const void* bits, const BITMAPINFO* info, UINT usage) {
  Surface* s = surfaceOfBitmap(bitmap);
  if (!s || !bits || !info || usage != DIB_RGB_COLORS) return 0;
  DibLayout layout;
  if (!describeDib(info->bmiHeader, masksOf(info), layout)) return 0;
  // Tested before the subtraction below, which is unsigned and would wrap. With height 8, start 6
  // and count 10, two rows are converted.
  if (start >= UINT(layout.height)) return 0;
  int rows = int(std::min<UINT>(count, UINT(layout.height) - start));
  decodeDibRows(layout, info->bmiColors, static_cast<const std::uint8_t*>(bits), int(start), rows, *s);
  return rows;
}

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT count, void* bits, BITMAPINFO* info, UINT usage) {
  Surface* s = surfaceOfBitmap(bitmap);
  if (!s || !info || usage != DIB_RGB_COLORS) return 0;
  BITMAPINFOHEADER& h = info->bmiHeader;
  if (!bits && h.biBitCount == 0) {
    // The caller asks for the bitmap's own format.
    h.biWidth = s->width();
    h.biHeight = s->height();
    h.biPlanes = 1;
    h.biBitCount = WORD(s->format() == PixelFormat::Mono1 ? 1 : 32);
    h.biCompression = BI_RGB;
    h.biSizeImage = DWORD(dibRowBytes(s->width(), h.biBitCount) * s->height());
    return 1;
  }
  // The width must match exactly, and 4 and 8 bits are refused because no colour table is built
  // for them.
  if (h.biWidth != s->width() || (h.biBitCount != 1 && h.biBitCount != 16 && h.biBitCount != 24 && h.biBitCount != 32) ||
      (h.biCompression != BI_RGB))
    return 0;
  int height = std::abs(h.biHeight);
  bool topDown = h.biHeight < 0;
  if (height != s->height() || start >= UINT(height)) return 0;
  int rows = int(std::min<UINT>(count, UINT(height) - start));
  // Filled in even when bits is null. The second entry lies past the one BITMAPINFO declares, so
  // the caller must have room for it.
  if (h.biBitCount == 1) {
    info->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
    (&info->bmiColors[0])[1] = RGBQUAD{255, 255, 255, 0};
  }
  if (!bits) return rows;
  std::size_t rowBytes = dibRowBytes(h.biWidth, h.biBitCount);
  for (int i = 0; i < rows; ++i) {
    int stored = int(start) + i;
    int y = topDown ? stored : s->height() - 1 - stored;
    std::uint8_t* out = static_cast<std::uint8_t*>(bits) + std::size_t(i) * rowBytes;
    // Clears the row padding, and lets the 1-bit case set just its white pixels.
    std::memset(out, 0, rowBytes);
    for (int x = 0; x < s->width(); ++x) {
      std::uint32_t rgb = s->getRgb(x, y);
      switch (h.biBitCount) {
        case 1:
          // Only pure white gives 1, a stricter test than the brightness sum used when decoding
          // into a monochrome surface.
          if (rgb == 0xFFFFFF) out[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
          break;
        case 16: {
          // Keeps the top five bits of each channel: 0xFF8040 gives 31, 16 and 8, packed as
          // 0x7E08.
          unsigned v = (((rgb >> 19) & 31) << 10) | (((rgb >> 11) & 31) << 5) | ((rgb >> 3) & 31);
          out[x * 2] = std::uint8_t(v);
          out[x * 2 + 1] = std::uint8_t(v >> 8);
          break;
        }
        case 24:
          out[x * 3] = std::uint8_t(rgb);
          out[x * 3 + 1] = std::uint8_t(rgb >> 8);
          out[x * 3 + 2] = std::uint8_t(rgb >> 16);
          break;
        default:
          std::memcpy(out + x * 4, &rgb, 4);
      }
    }
  }
  return rows;
}
