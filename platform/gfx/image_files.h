// Writing surfaces as picture files: PNG for looking at the desktop and for tests, BMP for the
// program's own bitmaps. Both replace the target only once the whole file is written.
#pragma once

#include <string>

#include "platform/gfx/surface.h"

namespace platform::gfx {

// PNG bytes of the surface (8-bit RGB); empty on failure.
std::string encodePng(const Surface& surface);
// BMP bytes with a 40-byte header: 1 bit for mono surfaces, 8 bits with the colour table for
// palette surfaces, 24 bits otherwise.
std::string encodeBmp(const Surface& surface);

// hostPath is a host (UTF-8) path. False on failure; the old file is then untouched.
bool writePngFile(const Surface& surface, const std::string& hostPath);
bool writeBmpFile(const Surface& surface, const std::string& hostPath);

}  // namespace platform::gfx
