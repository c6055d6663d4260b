// Device bitmaps made from Windows BMP pictures: read from a file, cut out of a file, taken from a
// picture in memory, or made blank. The reader takes every file as untrusted: a picture it cannot
// read safely is refused with qkCBitmapError and nothing held is lost.
#pragma once

#include <cstddef>
#include <memory>

#include "framework/base/error.h"
#include "framework/gdi/gdi_handle.h"

class qkCDC;
class qkCFile;

class qkCBitmapError : public qkCError {
 public:
  enum Code { Create = 0, Save = 1 };
  using qkCError::qkCError;
  int report(HWND owner, const char* text = nullptr) override;
  static const char* textOf(int code);
};

// A packed DIB: a 40-byte header, the colour table (three colour masks for BI_BITFIELDS), then the
// pixel rows; one malloc block, freed with free.
using qkPackedDib = BITMAPINFOHEADER;

// Colour count of a header: biClrUsed of a 40-byte header when nonzero, otherwise 2, 16 or 256
// for 1, 4 and 8 bits and 0 for other depths; only its low 16 bits count.
int getDibColorCount(const void* header);
// Bytes of the colour table that follows the header in a file: 3 per entry after a 12-byte header.
int getDibColorTableSize(const void* header);

class qkCBitmap {
 public:
  qkCBitmap() = default;
  // A blank bitmap compatible with dc.
  qkCBitmap(qkCDC& dc, int width, int height);
  virtual ~qkCBitmap() = default;
  qkCBitmap(const qkCBitmap&) = delete;
  qkCBitmap& operator=(const qkCBitmap&) = delete;

  void createCompatible(HDC dc, int width, int height);
  SIZE getSize() const;
  HBITMAP getHandle() const { return static_cast<HBITMAP>(m_bitmap.get()); }
  operator HBITMAP() const { return getHandle(); }

  // Replace the held bitmap by a picture; on any failure the held bitmap stays as it was.
  void loadFile(const char* fileName);
  // The rectangle cut out of the file's picture, as a bitmap of the rectangle's size.
  void loadFileRect(const char* fileName, const RECT& rect);
  // A whole BMP file image of size bytes in memory.
  void loadImage(const void* image, std::size_t size);

  // The picture of a file, decoded once for every holder: while one holder keeps it, loading the
  // unchanged file again gives the same bitmap, freed with its last holder. A shared picture is
  // only drawn from, never drawn into. A picture it cannot read throws as loadFile does.
  static std::shared_ptr<const qkCBitmap> loadShared(const char* fileName);

  // Copies a rectangle of another bitmap to (x, y) of this one; the transparent form leaves this
  // bitmap as it is under the source's key-colour pixels.
  void copyFrom(int x, int y, HBITMAP source, const RECT& sourceRect);
  void copyFromTransparent(int x, int y, HBITMAP source, const RECT& sourceRect, COLORREF key);
  // Stretches a rectangle of this bitmap into a rectangle of destination.
  void stretchDraw(qkCDC& destination, const RECT& destRect, const RECT& sourceRect);
  void stretchDrawTransparent(qkCDC& destination, const RECT& destRect, const RECT& sourceRect, COLORREF key);

  // Reads a packed DIB from the file's current position; null when memory runs out.
  static qkPackedDib* readDib(qkCFile& file);
  // Copies a 40-byte or 12-byte header into destination as a 40-byte header with its image size
  // and colour count filled in.
  static void normalizeInfoHeader(const void* header, BITMAPINFOHEADER* destination);
  // Converts a packed DIB to a device bitmap; null DIB gives null.
  HBITMAP createFromDib(qkPackedDib* dib, UINT usage);
  // A device bitmap of the rectangle's size in the screen's format; the caller fills it.
  HBITMAP createFromDibRect(qkPackedDib* dib, const RECT& rect, UINT usage);

 protected:
  // Called with the packed DIB just before it is converted.
  virtual void onDibReady(qkPackedDib*) {}
  virtual void onDibConverting(qkPackedDib*) {}

  qkCGdiHandle m_bitmap;
};
