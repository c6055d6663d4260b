#include "framework/gdi/app_palette.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/application.h"
#include "framework/base/error.h"
#include "framework/base/file.h"
#include "framework/gdi/dc.h"
#include "framework/gdi/gdi_handle.h"

namespace {
std::atomic<int> g_paletteMode{0};
// A plain pointer, never an object with a destructor: the application object, a static of the
// program, releases the palette at exit and may be destroyed after this file's statics.
qkCGdiHandle* g_palette = nullptr;
PALETTEENTRY g_entries[256];
RGBQUAD g_colorTable[256];
}  // namespace

int qkCAppPalette::isPaletteMode() { return g_paletteMode.load(); }
void qkCAppPalette::setPaletteMode() { g_paletteMode = 1; }
HPALETTE qkCAppPalette::getPalette() { return g_palette ? static_cast<HPALETTE>(g_palette->get()) : nullptr; }
const PALETTEENTRY* qkCAppPalette::getEntries() { return g_entries; }
RGBQUAD* qkCAppPalette::getColorTable() { return g_colorTable; }

void qkCAppPalette::release() {
  delete g_palette;
  g_palette = nullptr;
}

void qkCAppPalette::build(const PALETTEENTRY* entries) {
  release();
  // LOGPALETTE holds one entry; the other 255 follow it in the same block.
  std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = 256;
  for (int i = 0; i < 256; ++i) {
    logical->palPalEntry[i] = entries[i];
    g_entries[i] = entries[i];
  }
  g_palette = new qkCGdiHandle(CreatePalette(logical));
}

void qkCApplication::loadPalette(const char* path) {
  std::string file;
  if (path) {
    file = path;
  } else {
    getModuleDirectory(file);
    file += "pal.bmp";
  }
  {
    qkCMemoryDC screen(nullptr);
    if (GetDeviceCaps(screen, BITSPIXEL) <= 8) qkCAppPalette::setPaletteMode();
  }
  try {
    qkCFile bmp(file.c_str(), qkCFile::ReadExisting);
    std::uint8_t headers[14 + 40];
    bmp.read(headers, sizeof headers);
    bmp.read(qkCAppPalette::getColorTable(), 256 * sizeof(RGBQUAD));
    bmp.close();
  } catch (qkCError* error) {
    error->report(nullptr, nullptr);
    delete error;
  }
  qkCAppPalette::release();
  HDC screen = GetDC(nullptr);
  GetSystemPaletteEntries(screen, 0, 256, m_systemPalette);
  m_nReservedColors = SHORT(GetDeviceCaps(screen, NUMRESERVED));
  ReleaseDC(nullptr, screen);
  // The reserved colours sit half at each end of the palette and keep the screen's values there.
  int h = m_nReservedColors / 2;
  const RGBQUAD* table = qkCAppPalette::getColorTable();
  PALETTEENTRY entries[256];
  for (int i = 0; i < 256; ++i) {
    if (i < h || i >= 256 - h) {
      entries[i] = PALETTEENTRY{m_systemPalette[i].peRed, m_systemPalette[i].peGreen, m_systemPalette[i].peBlue, 0};
    } else {
      entries[i] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
    }
  }
  qkCAppPalette::build(entries);
}
