/*
 * Draws the map in two stages: tiles are blitted onto a composition surface, and present copies
 * rectangles of it to the back buffer, where the document's draw mode decides whether the underlay
 * replaces the map or is averaged with it. drawTile records what it touched and present empties
 * that list. The list only counts while m_bPartial is set; scrolling, blanking the back buffer or
 * taking a new underlay clears the flag, so that the next present covers the whole screen. The
 * display rectangle must be set before drawing, since tiles are clipped to its size, and the view
 * origin places the underlay.
 */
#include "editor/windows/map/map_display.h"

#include <algorithm>
#include <cstring>

#include "editor/document/document.h"
#include "editor/windows/map/map_geometry.h"
#include "editor/windows/map/underlay_picture.h"
#include "framework/base/file.h"
#include "framework/gdi/dc.h"
#include "framework/surface/direct_draw_error.h"
#include "platform/backend/clipboard.h"
#include "platform/gfx/gdi.h"

namespace {

// The tile sheets, all keyed on black.
struct TileSheet {
  int id;
  const char* file;
};
constexpr TileSheet kSheets[] = {
    {kSurfLand16, "land16_base.bmp"}, {kSurfLand32, "land32_base.bmp"}, {kSurfBuild16, "land16_build.bmp"},
    {kSurfBuild32, "land32_build.bmp"}, {kSurfRoad16, "road_16.bmp"}, {kSurfRoad32, "road_32.bmp"},
    {kSurfMark16, "markhex_16.bmp"}, {kSurfMark32, "markhex_32.bmp"}, {kSurfDigits, "exnum.bmp"},
    {kSurfStoredMark, "exnum_c.bmp"}, {kSurfUnit16, "unit16.bmp"}, {kSurfUnit32, "unit32.bmp"},
    {kSurfLayerSquares, "maplayer.bmp"},
};

bool isEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Adding one to the inverted mask negates it, so the AND leaves just the lowest set bit: 0xF800
// gives 0x0800. A zero mask gives zero.
std::uint32_t lowestBit(std::uint32_t mask) { return mask & (~mask + 1); }

// Copies just the bytes of one pixel, so a 24-bit pixel at the end of a row is not read past and
// no alignment is needed. The count must not exceed four.
std::uint32_t readPixel(const std::uint8_t* p, int bytes) {
  std::uint32_t v = 0;
  std::memcpy(&v, p, static_cast<std::size_t>(bytes));
  return v;
}

void writePixel(std::uint8_t* p, int bytes, std::uint32_t v) { std::memcpy(p, &v, static_cast<std::size_t>(bytes)); }

}  // namespace

int hexSizeOf(const KRVMECDocument& doc) { return doc.viewFlags[0] ? 16 : 32; }

KRVMECMapDisplay::KRVMECMapDisplay(qkCWindow* window, const KRVMECDocument& doc, const std::string& programFolder,
                                   int width, int height)
    : qkCDirectDraw(window, false, false), m_doc(doc), m_nScreenWidth(width), m_nScreenHeight(height) {
  createDisplay(window, 0, width, height);
  // A DC keeps a DirectDraw surface locked, so it is released before the blits that follow.
  if (HDC dc = getBackBufferDCRaw(0)) {
    qkCDC(dc).fillRect(0, 0, width - 1, height - 1, RGB(192, 192, 192));
    releaseBackBufferDC(0, dc);
  }
  createSurface(kSurfComposition, width, height);
  for (const TileSheet& sheet : kSheets)
    loadSurfaceKeyed((programFolder + "bmp\\" + sheet.file).c_str(), sheet.id, RGB(0, 0, 0));
}

KRVMECMapDisplay::~KRVMECMapDisplay() { m_dirty.clear(); }

void KRVMECMapDisplay::drawTile(int x, int y, int surface, const RECT& source) {
  // Composition coordinates start at the window's corner, so only the size of the display
  // rectangle matters here, not its position.
  RECT bounds{0, 0, m_displayRect.right - m_displayRect.left, m_displayRect.bottom - m_displayRect.top};
  if (m_bClip) {
    bounds.left = std::max(bounds.left, m_clip.left);
    bounds.top = std::max(bounds.top, m_clip.top);
    bounds.right = std::min(bounds.right, m_clip.right);
    bounds.bottom = std::min(bounds.bottom, m_clip.bottom);
  }
  RECT s = source;
  // Cutting the left or top edge moves the source by the same amount, so the visible part stays in
  // place. With the bound at 0, a 32-pixel tile at x = -10 starts 10 pixels into its source and is
  // drawn 22 wide at 0.
  if (x < bounds.left) {
    s.left += bounds.left - x;
    x = bounds.left;
  }
  if (y < bounds.top) {
    s.top += bounds.top - y;
    y = bounds.top;
  }
  // x and y already hold the cut position, so this measures what is left of the tile. A tile
  // wholly outside ends with a zero or negative size and is dropped by the test below.
  if (x + (s.right - s.left) > bounds.right) s.right = s.left + bounds.right - x;
  if (y + (s.bottom - s.top) > bounds.bottom) s.bottom = s.top + bounds.bottom - y;
  if (isEmpty(s)) return;
  copySurface(kSurfComposition, POINT{x, y}, surface, s, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
  addDirtyRect(RECT{x, y, x + (s.right - s.left), y + (s.bottom - s.top)});
}

void KRVMECMapDisplay::setClip(const RECT* clip) {
  // The rectangle is copied, so the caller's need not outlive the call.
  m_bClip = clip != nullptr;
  if (clip) m_clip = *clip;
}

void KRVMECMapDisplay::addDirtyRect(const RECT& rect) { m_dirty.push_back(rect); }

void KRVMECMapDisplay::scrollImage(POINT destination, const RECT& source) {
  const int w = source.right - source.left, h = source.bottom - source.top;
  if (w <= 0 || h <= 0) return;
  // Source and destination overlap when the scroll is shorter than the image. The copy through a
  // second surface keeps the blit from reading pixels it has already overwritten.
  createSurface(kSurfScrollTemp, w, h);
  copySurface(kSurfScrollTemp, POINT{0, 0}, kSurfComposition, source, DDBLTFAST_NOCOLORKEY | DDBLTFAST_WAIT);
  copySurface(kSurfComposition, destination, kSurfScrollTemp, RECT{0, 0, w, h}, DDBLTFAST_NOCOLORKEY | DDBLTFAST_WAIT);
  releaseSurface(kSurfScrollTemp);
  // The moved pixels are not in the dirty list, so the next present has to copy everything.
  m_bPartial = 0;
}

void KRVMECMapDisplay::clearBackBuffer() {
  if (HDC dc = getBackBufferDCRaw(0)) {
    qkCDC(dc).fillRect(0, 0, m_displayRect.right - m_displayRect.left - 1, m_displayRect.bottom - m_displayRect.top - 1,
                       RGB(0, 0, 0));
    releaseBackBufferDC(0, dc);
  }
  // The whole back buffer is blank now: the next present composes all of it, not the changes.
  m_bPartial = 0;
}

void KRVMECMapDisplay::present(bool shown) {
  std::vector<RECT> rects;
  // Up to 49 rectangles are copied one by one; from 50 on, a single copy of the whole screen takes
  // their place. An empty list with partial presents allowed copies nothing and leaves the back
  // buffer as it is.
  if (m_bPartial && m_dirty.size() < 50) rects = m_dirty;
  else rects.push_back(RECT{0, 0, m_nScreenWidth, m_nScreenHeight});
  const int mode = m_doc.drawMode;
  // Map and underlay are done together for each rectangle. Where two dirty rectangles overlap, the
  // second pass first restores the plain map, so the blend is not applied twice to the same
  // pixels.
  for (const RECT& r : rects) {
    if (mode == KRVMECDrawMap || mode == KRVMECDrawBlend) {
      if (qkCDisplay* display = getDisplay())
        display->drawSurface(POINT{r.left, r.top}, getSurface(kSurfComposition), r, DDBLTFAST_NOCOLORKEY | DDBLTFAST_WAIT);
    }
    if (mode == KRVMECDrawUnderlay || mode == KRVMECDrawBlend) composeUnderlay(r);
  }
  if (shown) {
    const int w = m_displayRect.right - m_displayRect.left, h = m_displayRect.bottom - m_displayRect.top;
    if (w > 0 && h > 0) presentRect(0, RECT{0, 0, w, h});
  }
  // Set even when nothing was shown: the back buffer has been brought up to date, so changes can
  // be counted from here.
  m_bPartial = 1;
  m_dirty.clear();
}

// ---- Underlay --------------------------------------------------------------------------------------

void KRVMECMapDisplay::loadUnderlay(const std::string& path) {
  if (isBmpUnderlayPath(path)) {
    // Loaded beside the old picture, which goes only once the new one stands: a file that cannot be
    // read, or a surface that cannot be made, leaves it in place.
    const int next = spareUnderlaySurface();
    loadSurface(path.c_str(), next);
    int w = 0, h = 0;
    // The size is read back from the surface because composeUnderlay scales by it.
    getSurfaceSize(next, &w, &h);
    takeUnderlaySurface(next, w, h);
    return;
  }
  std::vector<std::uint8_t> bytes;
  {
    qkCFile file(path.c_str(), 0);
    const auto size = file.getSize();
    bytes.resize(static_cast<std::size_t>(size));
    if (!bytes.empty()) file.read(bytes.data(), static_cast<DWORD>(bytes.size()));
  }
  KRVMECUnderlayPicture picture;
  const bool decoded = decodeJpegPicture(bytes, picture);
  // Swapping with an empty vector gives the memory back, which clear() would not do, before
  // setUnderlay makes the surface.
  std::vector<std::uint8_t>().swap(bytes);
  if (decoded) setUnderlay(picture);
}

bool KRVMECMapDisplay::pasteUnderlay(HWND window, std::string& refusal) {
  refusal.clear();
  if (!IsClipboardFormatAvailable(CF_BITMAP) || !OpenClipboard(window)) return false;
  KRVMECUnderlayPicture picture;
  // The clipboard keeps ownership of this bitmap: it is not deleted here, and its pixels are
  // copied out before the clipboard is closed.
  HBITMAP bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
  if (!bitmap) refusal = platform::backend::clipboardPictureRefusal();
  if (bitmap) {
    BITMAP info;
    // The product is taken in 64 bits so that two large sides cannot overflow before the
    // comparison.
    if (GetObjectA(bitmap, sizeof info, &info) && info.bmWidth > 0 && info.bmHeight > 0 &&
        info.bmWidth <= kUnderlayMaxSide && info.bmHeight <= kUnderlayMaxSide &&
        std::int64_t{info.bmWidth} * info.bmHeight <= kUnderlayMaxPixels) {
      BITMAPINFO header{};
      header.bmiHeader.biSize = sizeof header.bmiHeader;
      header.bmiHeader.biWidth = info.bmWidth;
      header.bmiHeader.biHeight = -info.bmHeight;  // top-down rows
      header.bmiHeader.biPlanes = 1;
      // At 32 bits a pixel the rows have no padding, so width times height values hold the whole
      // picture.
      header.bmiHeader.biBitCount = 32;
      header.bmiHeader.biCompression = BI_RGB;
      std::vector<std::uint32_t> pixels(static_cast<std::size_t>(info.bmWidth) * info.bmHeight);
      HDC dc = CreateCompatibleDC(nullptr);
      if (GetDIBits(dc, bitmap, 0, static_cast<UINT>(info.bmHeight), pixels.data(), &header, DIB_RGB_COLORS) > 0) {
        // The size is filled in only after the pixels were read, which lets a width of 0 stand for
        // failure below.
        picture.width = info.bmWidth;
        picture.height = info.bmHeight;
        // The top byte of a BI_RGB pixel has no defined meaning, so it is cleared.
        for (std::uint32_t& p : pixels) p &= 0x00FFFFFF;
        picture.pixels = std::move(pixels);
      }
      DeleteDC(dc);
    }
  }
  // Closed before setUnderlay, which may throw, so an error cannot leave the clipboard open.
  CloseClipboard();
  if (picture.width == 0) return false;
  try {
    setUnderlay(picture);
  } catch (qkCError* error) {
    // Only the new surface can fail here: said as the surface layer says it.
    delete error;
    refusal = qkCDirectDrawError::textOf(qkCDirectDrawError::CreateSurface);
    return false;
  }
  return true;
}

void KRVMECMapDisplay::setUnderlay(const KRVMECUnderlayPicture& picture) {
  // The new picture is written straight into a surface of its own beside the old one, which goes only
  // once the new one stands: the picture is held twice at most, as pixels and as the surface.
  const int next = spareUnderlaySurface();
  createSurface(next, picture.width, picture.height);
  qkCSurface* surface = getSurface(next);
  DDSURFACEDESC2 desc;
  if (surface->lock(nullptr, &desc) == DD_OK) {
    const int bytes = static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount / 8);
    const DDPIXELFORMAT& f = desc.ddpfPixelFormat;
    // Fits an 8-bit value into a channel of the surface by dropping its low bits and shifting it
    // into place. For a green mask of 0x07E0 the shift is 5 and the width 6, so 200 becomes 50 and
    // then 0x0640.
    auto channel = [](std::uint32_t value8, std::uint32_t mask) -> std::uint32_t {
      if (!mask) return 0;
      int shift = 0, width = 0;
      while (!((mask >> shift) & 1)) ++shift;
      while ((mask >> (shift + width)) & 1) ++width;
      return ((value8 >> (8 - std::min(width, 8))) << shift) & mask;
    };
    for (int y = 0; y < picture.height; ++y) {
      // lPitch is the distance between rows in bytes and may be larger than the pixels of a row
      // take.
      auto* row = static_cast<std::uint8_t*>(desc.lpSurface) + static_cast<std::ptrdiff_t>(y) * desc.lPitch;
      for (int x = 0; x < picture.width; ++x) {
        const std::uint32_t rgb = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
        const std::uint32_t v = channel((rgb >> 16) & 0xFF, f.dwRBitMask) | channel((rgb >> 8) & 0xFF, f.dwGBitMask) |
                                channel(rgb & 0xFF, f.dwBBitMask);
        writePixel(row + x * bytes, bytes, v);
      }
    }
    surface->unlock();
  } else {
    // Without a lock the pixels go through GDI, which converts the colours itself, at the cost of
    // one call per pixel.
    HDC dc = getSurfaceDC(next);
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) {
        const std::uint32_t rgb = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
        SetPixel(dc, x, y, RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
      }
    releaseSurfaceDC(next, dc);
  }
  takeUnderlaySurface(next, picture.width, picture.height);
}

int KRVMECMapDisplay::spareUnderlaySurface() const {
  // The two numbers alternate: the first picture goes to kSurfUnderlaySpare, the second to
  // kSurfUnderlay, and so on.
  return m_nUnderlaySurface == kSurfUnderlay ? kSurfUnderlaySpare : kSurfUnderlay;
}

void KRVMECMapDisplay::takeUnderlaySurface(int surface, int width, int height) {
  releaseSurface(m_nUnderlaySurface);
  m_nUnderlaySurface = surface;
  m_nUnderlayWidth = width;
  m_nUnderlayHeight = height;
  m_bUnderlay = 1;
  // The new picture shows through cells whose tiles did not change, so a partial present would
  // leave parts of the old one.
  m_bPartial = 0;
}

void KRVMECMapDisplay::clearUnderlay() {
  if (!m_bUnderlay) return;
  releaseSurface(m_nUnderlaySurface);
  m_bUnderlay = 0;
}

void KRVMECMapDisplay::composeUnderlay(const RECT& r) {
  if (!m_bUnderlay) return;
  const int s = hexSizeOf(m_doc);
  const KRVCPoint area = mapPixelSize(m_doc.getWidth(), m_doc.getHeight(), s);
  const int W = area.x, H = area.y;
  // The view origin counts cells, and rows lie three quarters of a hex apart. At size 32, an
  // origin of (10, 4) gives offsets of 320 and 96 pixels.
  const int dx = m_viewOrigin.x * s, dy = m_viewOrigin.y * (3 * s / 4);
  RECT m{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
  RECT d = r;
  // Each cut changes the window rectangle by the same amount as the map rectangle, so both keep
  // one size. The window side goes first because it needs the overhang before that is set to the
  // edge.
  if (m.left < 0) d.left -= m.left, m.left = 0;
  if (m.top < 0) d.top -= m.top, m.top = 0;
  if (m.right > W) d.right -= m.right - W, m.right = W;
  if (m.bottom > H) d.bottom -= m.bottom - H, m.bottom = H;
  const int Wu = m_nUnderlayWidth, Hu = m_nUnderlayHeight;
  RECT src{0, 0, 0, 0};
  const bool covers = !isEmpty(m) && W > 0 && H > 0;
  if (covers) {
    src = RECT{int(std::int64_t(Wu) * m.left / W), int(std::int64_t(Hu) * m.top / H),
               int(std::int64_t(Wu) * m.right / W), int(std::int64_t(Hu) * m.bottom / H)};
    // A thin strip over a small picture can round to no source at all: with Wu 100 and W 1000, map
    // columns 15 to 18 both scale to 1. One pixel is added, or taken from before it at the
    // picture's far edge.
    if (src.left == src.right) {
      if (src.right + 1 <= Wu) ++src.right;
      else if (src.left > 0) --src.left;
    }
    if (src.top == src.bottom) {
      if (src.bottom + 1 <= Hu) ++src.bottom;
      else if (src.top > 0) --src.top;
    }
  }
  const int mode = m_doc.drawMode;
  if (mode == KRVMECDrawBlend) {
    if (covers && !isEmpty(src)) blendHalf(d, src, W, H);
  } else if (mode == KRVMECDrawUnderlay) {
    if (covers && !isEmpty(src) && (Wu > 1 || Hu > 1)) drawSurfaceStretched(m_nUnderlaySurface, d, src, DDBLT_WAIT);
    else clearBackBuffer();
  }
}

// Each channel becomes the mean of the map and the picture: the lowest bit of every channel is
// dropped before adding, so no channel carries into its neighbour.
void KRVMECMapDisplay::blendHalf(const RECT& destination, const RECT& source, int mapWidth, int mapHeight) {
  (void)mapHeight;
  qkCDisplay* display = getDisplay();
  qkCSurface* picture = getSurface(m_nUnderlaySurface);
  if (!display || !picture || isEmpty(destination)) return;
  RECT d = destination, s = source;
  DDSURFACEDESC2 dd, sd;
  // Locking a rectangle makes lpSurface point at its corner, so the loops below count from 0. If
  // the second lock fails, the first must be undone.
  if (display->lock(&d, &dd) != DD_OK) return;
  if (picture->lock(&s, &sd) != DD_OK) {
    display->unlock();
    return;
  }
  const DDPIXELFORMAT& f = dd.ddpfPixelFormat;
  const int bits = static_cast<int>(f.dwRGBBitCount);
  const int sourceBits = static_cast<int>(sd.ddpfPixelFormat.dwRGBBitCount);
  // Pixels are averaged as raw values, so both surfaces need the same depth; otherwise the plain
  // map stays.
  if ((bits == 16 || bits == 24 || bits == 32) && sourceBits == bits) {
    const int bytes = bits / 8;
    const std::uint32_t low = lowestBit(f.dwRBitMask) | lowestBit(f.dwGBitMask) | lowestBit(f.dwBBitMask);
    const std::uint32_t colour = f.dwRBitMask | f.dwGBitMask | f.dwBBitMask;
    // With 5-6-5 masks, low is 0x0821 and keep is 0xF7DE. Full red over black then gives 0xF000 /
    // 2 = 0x7800, which is 15 of 31.
    const std::uint32_t keep = colour & ~low;
    // The picture is stretched over the whole map area: one destination pixel advances the
    // source by Wu / W (and Hu / H), in fixed point.
    const int Wu = m_nUnderlayWidth, Hu = m_nUnderlayHeight;
    const int W = mapWidth, H = mapHeight;
    const int width = d.right - d.left, height = d.bottom - d.top;
    const int sw = s.right - s.left, sh = s.bottom - s.top;
    int sy = 0, accY = 0;
    // The source limit also ends the loop, because rounding could otherwise step past the locked
    // rectangle.
    for (int y = 0; y < height && sy < sh; ++y) {
      auto* dRow = static_cast<std::uint8_t*>(dd.lpSurface) + static_cast<std::ptrdiff_t>(y) * dd.lPitch;
      const auto* sRow = static_cast<const std::uint8_t*>(sd.lpSurface) + static_cast<std::ptrdiff_t>(sy) * sd.lPitch;
      int sx = 0, accX = 0;
      for (int x = 0; x < width && sx < sw; ++x) {
        const std::uint32_t dv = readPixel(dRow + x * bytes, bytes);
        const std::uint32_t sv = readPixel(sRow + sx * bytes, bytes);
        std::uint32_t out;
        // Bits outside the colour masks are taken over from the destination unchanged.
        if (bits == 32) out = (((dv & keep) + (sv & keep)) >> 1) | (dv & ~colour);
        else out = ((sv & ~low) + (dv & ~low)) >> 1;
        writePixel(dRow + x * bytes, bytes, out);
        // The remainder is carried along, so the rate stays exact without fractions. With Wu 300
        // and W 1000, the sum reaches 1200 at the fourth pixel: the source moves by one and 200 is
        // kept.
        accX += Wu;
        if (accX >= W) {
          sx += accX / W;
          accX %= W;
        }
      }
      accY += Hu;
      if (accY >= H) {
        sy += accY / H;
        accY %= H;
      }
    }
  }
  picture->unlock();
  display->unlock();
}
