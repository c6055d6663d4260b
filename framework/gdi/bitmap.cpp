#include "framework/gdi/bitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "framework/base/file.h"
#include "framework/gdi/app_palette.h"
#include "framework/gdi/dc.h"
#include "platform/core/files.h"
#include "platform/core/paths.h"
#include "platform/gfx/dib.h"

namespace {

struct FreeDib {
  void operator()(qkPackedDib* dib) const { std::free(dib); }
};
using DibHolder = std::unique_ptr<qkPackedDib, FreeDib>;

[[noreturn]] void refuse() { throw new qkCBitmapError(qkCBitmapError::Create, static_cast<const char*>(nullptr)); }

std::uint16_t u16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t u32(const std::uint8_t* p) { return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24); }

// Where the bytes of a picture come from: a file or a block of memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::size_t read(void* buffer, std::size_t n) = 0;
  virtual std::size_t position() = 0;
  virtual void seekTo(std::size_t position) = 0;
  virtual std::size_t size() = 0;
  void readAll(void* buffer, std::size_t n) {
    if (read(buffer, n) != n) refuse();
  }
};

class FileSource : public ByteSource {
 public:
  explicit FileSource(qkCFile& file) : m_file(file) {}
  std::size_t read(void* buffer, std::size_t n) override { return m_file.read(buffer, DWORD(n)); }
  std::size_t position() override { return m_file.getPosition(); }
  void seekTo(std::size_t position) override {
    if (position > 0x7FFFFFFF) refuse();
    m_file.seek(LONG(position), FILE_BEGIN);
  }
  std::size_t size() override { return m_file.getSize(); }

 private:
  qkCFile& m_file;
};

class MemorySource : public ByteSource {
 public:
  MemorySource(const void* data, std::size_t size) : m_data(static_cast<const std::uint8_t*>(data)), m_size(data ? size : 0) {}
  std::size_t read(void* buffer, std::size_t n) override {
    std::size_t count = m_position < m_size ? std::min(n, m_size - m_position) : 0;
    if (count) std::memcpy(buffer, m_data + m_position, count);
    m_position += count;
    return count;
  }
  std::size_t position() override { return m_position; }
  void seekTo(std::size_t position) override { m_position = position; }
  std::size_t size() override { return m_size; }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_position = 0;
};

// Size in bytes of the table after the header of a packed DIB.
std::size_t packedTableBytes(const BITMAPINFOHEADER& h) {
  return std::size_t(h.biClrUsed) * 4 + (h.biCompression == BI_BITFIELDS ? 12 : 0);
}

const std::uint8_t* packedPixels(const qkPackedDib* dib) {
  return reinterpret_cast<const std::uint8_t*>(dib) + sizeof(BITMAPINFOHEADER) + packedTableBytes(*dib);
}

// Reads the header and the colour table; leaves the source at the first pixel row. Headers of 12
// (OS/2), 40, and the 108 and 124 bytes that current tools write are read; their extra fields
// are skipped except the colour masks.
DibHolder readDibHeader(ByteSource& source) {
  std::size_t start = source.position();
  std::uint8_t fileHeader[14];
  source.readAll(fileHeader, sizeof fileHeader);
  std::size_t pixelOffset = 0;
  if (fileHeader[0] == 'B' && fileHeader[1] == 'M') {
    pixelOffset = u32(fileHeader + 10);
  } else {
    source.seekTo(start);
  }

  std::uint8_t raw[124] = {};
  source.readAll(raw, 4);
  std::uint32_t headerSize = u32(raw);
  if (headerSize != 12 && headerSize != 40 && headerSize != 108 && headerSize != 124) refuse();
  source.readAll(raw + 4, headerSize - 4);

  BITMAPINFOHEADER h;
  qkCBitmap::normalizeInfoHeader(raw, &h);
  std::uint32_t masks[3] = {};
  bool maskInHeader = headerSize > 40;
  if (h.biCompression == BI_BITFIELDS) {
    if (maskInHeader) {
      for (int i = 0; i < 3; ++i) masks[i] = u32(raw + 40 + 4 * i);
    } else {
      std::uint8_t maskBytes[12];
      source.readAll(maskBytes, sizeof maskBytes);
      for (int i = 0; i < 3; ++i) masks[i] = u32(maskBytes + 4 * i);
    }
  }
  platform::gfx::DibLayout layout;
  if (!platform::gfx::describeDib(h, masks, layout)) refuse();

  // Pixels deeper than 8 bits carry no colour table worth keeping; skip any that is stored.
  int stored = getDibColorCount(&h);
  int kept = h.biBitCount <= 8 ? stored : 0;
  std::size_t entryBytes = headerSize == 12 ? 3 : 4;
  h.biClrUsed = DWORD(kept);
  h.biClrImportant = 0;

  std::size_t tableBytes = packedTableBytes(h);
  auto* block = static_cast<qkPackedDib*>(std::malloc(sizeof(BITMAPINFOHEADER) + tableBytes));
  if (!block) return nullptr;
  DibHolder dib(block);
  std::memcpy(block, &h, sizeof h);
  auto* table = reinterpret_cast<std::uint8_t*>(block) + sizeof(BITMAPINFOHEADER);
  if (h.biCompression == BI_BITFIELDS) {
    std::memcpy(table, masks, sizeof masks);
    table += sizeof masks;
  }
  for (int i = 0; i < stored; ++i) {
    std::uint8_t entry[4] = {};
    source.readAll(entry, entryBytes);
    if (i < kept) {
      entry[3] = 0;
      std::memcpy(table + 4 * i, entry, 4);
    }
  }
  if (pixelOffset) source.seekTo(start + pixelOffset);
  return dib;
}

DibHolder readDibFrom(ByteSource& source) {
  DibHolder header = readDibHeader(source);
  if (!header) return nullptr;
  std::size_t headBytes = sizeof(BITMAPINFOHEADER) + packedTableBytes(*header);
  std::size_t imageBytes = header->biSizeImage;
  // A picture cannot hold more pixels than the bytes left in it.
  std::size_t position = source.position();
  std::size_t size = source.size();
  if (position > size || imageBytes > size - position) refuse();
  auto* grown = static_cast<qkPackedDib*>(std::realloc(header.get(), headBytes + imageBytes));
  if (!grown) return nullptr;
  header.release();
  DibHolder dib(grown);
  source.readAll(reinterpret_cast<std::uint8_t*>(grown) + headBytes, imageBytes);
  return dib;
}

// The header, the colour table and only the stored rows that hold picture rows [top, bottom), as
// a packed DIB of those rows; null when the rows cannot be cut out (compressed pixels, rows out of
// the picture), and the source is then to be read whole. The picture is checked as readDibFrom
// checks it, so a short file is refused either way.
DibHolder readDibRows(ByteSource& source, LONG top, LONG bottom) {
  const std::size_t start = source.position();
  DibHolder header = readDibHeader(source);
  if (!header) return nullptr;
  const LONG height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  if ((header->biCompression != BI_RGB && header->biCompression != BI_BITFIELDS) || top < 0 || bottom > height ||
      top >= bottom) {
    source.seekTo(start);
    return nullptr;
  }
  const std::size_t pixelsAt = source.position();
  const std::size_t size = source.size();
  if (pixelsAt > size || header->biSizeImage > size - pixelsAt) refuse();
  const std::size_t rowBytes = platform::gfx::dibRowBytes(header->biWidth, header->biBitCount);
  const LONG rows = bottom - top;
  // Bottom-up pictures store their last row first.
  const LONG firstStored = header->biHeight < 0 ? top : height - bottom;
  const std::size_t headBytes = sizeof(BITMAPINFOHEADER) + packedTableBytes(*header);
  auto* grown = static_cast<qkPackedDib*>(std::realloc(header.get(), headBytes + rowBytes * std::size_t(rows)));
  if (!grown) return nullptr;
  header.release();
  DibHolder dib(grown);
  dib->biHeight = dib->biHeight < 0 ? -rows : rows;
  dib->biSizeImage = DWORD(rowBytes * std::size_t(rows));
  source.seekTo(pixelsAt + rowBytes * std::size_t(firstStored));
  source.readAll(reinterpret_cast<std::uint8_t*>(grown) + headBytes, dib->biSizeImage);
  return dib;
}

BITMAPINFO* asInfo(qkPackedDib* dib) { return reinterpret_cast<BITMAPINFO*>(dib); }

}  // namespace

const char* qkCBitmapError::textOf(int code) {
  return code == Save ? "ビットマップの保存に失敗しました" : "ビットマップの作成に失敗しました";
}

int qkCBitmapError::report(HWND owner, const char*) { return qkCError::report(owner, textOf(m_nCode)); }

int getDibColorCount(const void* header) {
  const auto* p = static_cast<const std::uint8_t*>(header);
  std::uint32_t size = u32(p);
  std::uint16_t bits = size == 12 ? u16(p + 10) : u16(p + 14);
  std::uint32_t count = 0;
  if (size != 12) count = u32(p + 32);
  if (!count) count = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
  return int(count & 0xFFFF);
}

int getDibColorTableSize(const void* header) {
  const auto* p = static_cast<const std::uint8_t*>(header);
  return getDibColorCount(header) * (u32(p) == 12 ? 3 : 4);
}

void qkCBitmap::normalizeInfoHeader(const void* header, BITMAPINFOHEADER* destination) {
  if (!header || !destination) refuse();
  const auto* p = static_cast<const std::uint8_t*>(header);
  BITMAPINFOHEADER h;
  if (u32(p) == 12) {
    h.biWidth = u16(p + 4);
    h.biHeight = u16(p + 6);
    h.biPlanes = u16(p + 8);
    h.biBitCount = u16(p + 10);
  } else {
    h.biWidth = LONG(u32(p + 4));
    h.biHeight = LONG(u32(p + 8));
    h.biPlanes = u16(p + 12);
    h.biBitCount = u16(p + 14);
    h.biCompression = u32(p + 16);
    h.biXPelsPerMeter = LONG(u32(p + 24));
    h.biYPelsPerMeter = LONG(u32(p + 28));
    h.biClrUsed = u32(p + 32);
    h.biClrImportant = u32(p + 36);
  }
  h.biSize = 40;
  // The stored image size is not trusted: it is always the one the rows need.
  std::uint64_t rows = std::uint64_t(h.biHeight < 0 ? -std::int64_t(h.biHeight) : h.biHeight);
  std::uint64_t image = platform::gfx::dibRowBytes(h.biWidth, h.biBitCount) * rows;
  h.biSizeImage = image > 0xFFFFFFFFu ? 0xFFFFFFFFu : DWORD(image);
  if (!h.biClrUsed) h.biClrUsed = DWORD(getDibColorCount(header));
  *destination = h;
}

qkCBitmap::qkCBitmap(qkCDC& dc, int width, int height) { createCompatible(dc.getHandle(), width, height); }

void qkCBitmap::createCompatible(HDC dc, int width, int height) {
  m_bitmap.reset(CreateCompatibleBitmap(dc, width, height));
}

SIZE qkCBitmap::getSize() const {
  BITMAP info;
  if (!m_bitmap.get() || !GetObjectA(m_bitmap.get(), sizeof info, &info)) return SIZE{};
  return SIZE{info.bmWidth, info.bmHeight};
}

qkPackedDib* qkCBitmap::readDib(qkCFile& file) {
  FileSource source(file);
  return readDibFrom(source).release();
}

HBITMAP qkCBitmap::createFromDib(qkPackedDib* dib, UINT usage) {
  if (!dib) return nullptr;
  if (!dib->biSizeImage) {
    BITMAPINFOHEADER h;
    normalizeInfoHeader(dib, &h);
    dib->biSizeImage = h.biSizeImage;
  }
  qkCWindowDC screen(nullptr);
  HPALETTE previous = nullptr;
  if (qkCAppPalette::isPaletteMode() && qkCAppPalette::getPalette())
    previous = SelectPalette(screen, qkCAppPalette::getPalette(), FALSE);
  onDibReady(dib);
  onDibConverting(dib);
  HBITMAP bitmap = CreateDIBitmap(screen, dib, CBM_INIT, packedPixels(dib), asInfo(dib), usage);
  if (previous) SelectPalette(screen, previous, FALSE);
  if (!bitmap) refuse();
  return bitmap;
}

HBITMAP qkCBitmap::createFromDibRect(qkPackedDib* dib, const RECT& rect, UINT usage) {
  if (!dib) return nullptr;
  BITMAPINFOHEADER h = *dib;
  h.biWidth = rect.right - rect.left;
  h.biHeight = dib->biHeight < 0 ? rect.top - rect.bottom : rect.bottom - rect.top;
  // The content is drawn by the caller, so no pixels are converted: the DIB's rows do not match
  // the smaller size.
  qkCWindowDC screen(nullptr);
  HBITMAP bitmap = CreateDIBitmap(screen, &h, 0, nullptr, nullptr, usage);
  if (!bitmap) refuse();
  return bitmap;
}

void qkCBitmap::loadFile(const char* fileName) {
  qkCFile file(fileName, qkCFile::ReadExisting);
  DibHolder dib(readDib(file));
  file.close();
  if (!dib) return;
  HBITMAP bitmap = createFromDib(dib.get(), DIB_RGB_COLORS);
  m_bitmap.reset(bitmap);
}

namespace {

// Skinned controls cut dozens of cells out of one sheet as a window opens; the sheets decoded last
// are kept, so that a sheet is read and decoded once rather than once per cell. An entry is used
// only while its file is unchanged. Only small sheets are kept: a large picture (a notice's sheet
// of scenes) gives a few pieces now and then, and keeping it would hold megabytes for the whole run
// to save a few milliseconds when it opens.
struct DecodedSheet {
  std::string name;
  std::uintmax_t size = 0;
  std::filesystem::file_time_type written;
  std::shared_ptr<qkCGdiHandle> bitmap;
  BITMAPINFOHEADER header{};
};
constexpr std::size_t kKeptSheets = 4;
constexpr std::int64_t kLargestKeptSheetPixels = 256 * 1024;
std::mutex g_sheetLock;
std::deque<DecodedSheet> g_sheets;

bool fileStamp(const char* fileName, std::uintmax_t& size, std::filesystem::file_time_type& written) {
  std::error_code error;
  const std::filesystem::path path = platform::hostPath(fileName);
  size = std::filesystem::file_size(path, error);
  if (error) return false;
  written = std::filesystem::last_write_time(path, error);
  return !error;
}

}  // namespace

void qkCBitmap::loadFileRect(const char* fileName, const RECT& rect) {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type written;
  const bool stamped = fileStamp(fileName, size, written);
  std::unique_lock<std::mutex> lock(g_sheetLock);
  auto kept = std::find_if(g_sheets.begin(), g_sheets.end(), [&](const DecodedSheet& s) {
    return stamped && s.name == fileName && s.size == size && s.written == written;
  });
  if (kept == g_sheets.end()) {
    lock.unlock();
    qkCFile file(fileName, qkCFile::ReadExisting);
    FileSource source(file);
    const std::size_t start = source.position();
    DibHolder header = readDibHeader(source);
    if (!header) return;
    const std::int64_t sheetPixels = static_cast<std::int64_t>(header->biWidth) * std::abs(header->biHeight);
    source.seekTo(start);
    if (!stamped || sheetPixels > kLargestKeptSheetPixels) {
      // A sheet that is not kept: only the rows of the piece are read and decoded, so that a large
      // one does not hold megabytes of file and picture while the piece is cut.
      const LONG left = rect.left, right = rect.right;
      if (DibHolder band = left >= 0 && left < right && right <= header->biWidth ? readDibRows(source, rect.top, rect.bottom)
                                                                                   : nullptr) {
        file.close();
        qkCGdiHandle rows(createFromDib(band.get(), DIB_RGB_COLORS));
        BITMAPINFOHEADER cut = *band;
        m_bitmap.reset(createFromDibRect(&cut, rect, DIB_RGB_COLORS));
        copyFrom(0, 0, static_cast<HBITMAP>(rows.get()), RECT{left, 0, right, rect.bottom - rect.top});
        return;
      }
    }
    DibHolder dib = readDibFrom(source);
    file.close();
    if (!dib) return;
    DecodedSheet sheet{fileName, size, written, std::make_shared<qkCGdiHandle>(createFromDib(dib.get(), DIB_RGB_COLORS)),
                       *dib};
    const std::int64_t pixels = static_cast<std::int64_t>(sheet.header.biWidth) * std::abs(sheet.header.biHeight);
    lock.lock();
    if (stamped && pixels <= kLargestKeptSheetPixels) {
      g_sheets.push_front(std::move(sheet));
      if (g_sheets.size() > kKeptSheets) g_sheets.pop_back();
      kept = g_sheets.begin();
    } else {
      // A file that cannot be stamped, or a large one, is used once and not kept.
      BITMAPINFOHEADER header = sheet.header;
      m_bitmap.reset(createFromDibRect(&header, rect, DIB_RGB_COLORS));
      copyFrom(0, 0, static_cast<HBITMAP>(sheet.bitmap->get()), rect);
      return;
    }
  }
  // The cut is made under the lock: a bitmap can be selected into one DC at a time.
  BITMAPINFOHEADER header = kept->header;
  m_bitmap.reset(createFromDibRect(&header, rect, DIB_RGB_COLORS));
  copyFrom(0, 0, static_cast<HBITMAP>(kept->bitmap->get()), rect);
}

namespace {

// Pictures several windows hold at once (the world's, the panel's): one decoded bitmap per file,
// known here only while someone holds it.
struct SharedPicture {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type written;
  std::weak_ptr<const qkCBitmap> bitmap;
};
std::mutex g_sharedLock;
std::map<std::string, SharedPicture> g_shared;

}  // namespace

std::shared_ptr<const qkCBitmap> qkCBitmap::loadShared(const char* fileName) {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type written;
  const bool stamped = fileStamp(fileName, size, written);
  // Decoding under the lock keeps two first holders from decoding the same file twice.
  std::lock_guard<std::mutex> lock(g_sharedLock);
  std::erase_if(g_shared, [](const auto& entry) { return entry.second.bitmap.expired(); });
  auto known = g_shared.find(fileName);
  if (stamped && known != g_shared.end() && known->second.size == size && known->second.written == written)
    if (std::shared_ptr<const qkCBitmap> held = known->second.bitmap.lock()) return held;
  auto bitmap = std::make_shared<qkCBitmap>();
  bitmap->loadFile(fileName);
  // A file that cannot be stamped is not known to be unchanged: it is decoded again next time.
  if (stamped) g_shared[fileName] = SharedPicture{size, written, bitmap};
  return bitmap;
}

void qkCBitmap::loadImage(const void* image, std::size_t size) {
  MemorySource source(image, size);
  DibHolder dib = readDibFrom(source);
  if (!dib) return;
  m_bitmap.reset(createFromDib(dib.get(), DIB_RGB_COLORS));
}

void qkCBitmap::copyFrom(int x, int y, HBITMAP source, const RECT& sourceRect) {
  qkCMemoryDC memory(nullptr);
  HGDIOBJ previous = SelectObject(memory, getHandle());
  memory.drawBitmap(x, y, source, sourceRect);
  if (previous) SelectObject(memory, previous);
}

void qkCBitmap::copyFromTransparent(int x, int y, HBITMAP source, const RECT& sourceRect, COLORREF key) {
  qkCMemoryDC memory(nullptr);
  HGDIOBJ previous = SelectObject(memory, getHandle());
  memory.drawBitmapTransparent(x, y, source, sourceRect, key);
  if (previous) SelectObject(memory, previous);
}

void qkCBitmap::stretchDraw(qkCDC& destination, const RECT& destRect, const RECT& sourceRect) {
  destination.stretchBitmap(destRect, getHandle(), sourceRect);
}

void qkCBitmap::stretchDrawTransparent(qkCDC& destination, const RECT& destRect, const RECT& sourceRect, COLORREF key) {
  qkCMemoryDC memory(destination.getHandle());
  HGDIOBJ previous = SelectObject(memory, getHandle());
  destination.stretchBitmapTransparent(destRect, memory, sourceRect, key);
  if (previous) SelectObject(memory, previous);
}
