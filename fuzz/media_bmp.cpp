// BMP pictures as the windows load them: a whole picture from memory, or a rectangle cut out of a
// picture file (the skinned controls' sheets, read by rows when the picture allows). The first
// byte says which, and for a cut where the rectangle lies; the rest is the picture. A picture that
// cannot be read must be refused with the bitmap error and leave the bitmap held as it was.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/gdi/bitmap.h"
#include "tests/support/message_box_recorder.h"

namespace {
// One file per input: the sheets decoded last are kept by name, size and time.
std::string nextFileName() {
  static unsigned counter = 0;
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/fuzzwire-" + std::to_string(::getpid()) + "-" +
         std::to_string(counter++ % 16) + ".bmp";
}

void loadGuarded(qkCBitmap& bitmap, const std::uint8_t* data, std::size_t size, std::uint8_t mode) {
  try {
    if ((mode & 1) == 0) {
      bitmap.loadImage(data, size);
      return;
    }
    const std::string path = nextFileName();
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fwrite(data, 1, size, f);
      std::fclose(f);
    }
    const int top = (mode >> 1) & 7, rows = ((mode >> 4) & 7) + 1;
    bitmap.loadFileRect(path.c_str(), RECT{top, top, top + rows * 3, top + rows});
    std::remove(path.c_str());
  } catch (qkCError* error) {
    delete error;
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static MessageBoxRecorder boxes;
  qkCBitmap bitmap;
  // A picture held before must stay whatever the next one is.
  static const std::uint8_t kHeld[] = {'B', 'M', 66, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0,
                                       0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0,
                                       0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 0, 0x80, 0, 0, 0};
  bitmap.loadImage(kHeld, sizeof kHeld);
  HBITMAP held = bitmap.getHandle();
  if (held == nullptr) std::abort();
  loadGuarded(bitmap, data + 1, size - 1, data[0]);
  const SIZE after = bitmap.getSize();
  if (bitmap.getHandle() == held && (after.cx != 1 || after.cy != 1)) std::abort();
  return 0;
}
