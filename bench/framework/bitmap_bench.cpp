// Cutting pieces out of picture sheets as windows open: a building notice takes its scene and its
// bar's background from a sheet of thirteen scenes (224 x 2184, 24 bits), a skinned window dozens of
// cells from a small sheet of buttons.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/gdi/bitmap.h"

namespace {

// An uncompressed 24-bit BMP file of a colour pattern, written to the temp folder.
std::string writeSheet(const char* name, int width, int height) {
  const int rowBytes = (width * 3 + 3) & ~3;
  const std::uint32_t pixelBytes = static_cast<std::uint32_t>(rowBytes) * height;
  std::vector<std::uint8_t> file(54 + pixelBytes);
  auto put16 = [&](std::size_t at, std::uint32_t v) {
    file[at] = static_cast<std::uint8_t>(v);
    file[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<std::uint32_t>(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  put16(26, 1);
  put16(28, 24);
  put32(34, pixelBytes);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width * 3; ++x) file[54 + static_cast<std::size_t>(y) * rowBytes + x] = static_cast<std::uint8_t>(x * 7 + y * 3);
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return path;
  std::fwrite(file.data(), 1, file.size(), out);
  std::fclose(out);
  return path;
}

// A building notice opening: its scene and the background of its bar out of the scene sheet.
void BM_NoticeSheetPieces(benchmark::State& state) {
  const std::string path = writeSheet("krv_bench_notice_sheet.bmp", 224, 168 * 13);
  int band = 0;
  for (auto _ : state) {
    qkCBitmap scene;
    scene.loadFileRect(path.c_str(), RECT{0, 168 * band, 224, 168 * band + 168});
    qkCBitmap bar;
    bar.loadFileRect(path.c_str(), RECT{88, 151, 216, 161});
    benchmark::DoNotOptimize(scene.getHandle());
    band = (band + 1) % 13;
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_NoticeSheetPieces)->Unit(benchmark::kMillisecond);

// A skinned window opening: 30 cells out of one small sheet of buttons.
void BM_ButtonSheetCells(benchmark::State& state) {
  const std::string path = writeSheet("krv_bench_button_sheet.bmp", 320, 240);
  for (auto _ : state) {
    for (int i = 0; i < 30; ++i) {
      qkCBitmap cell;
      cell.loadFileRect(path.c_str(), RECT{(i % 10) * 32, (i / 10) * 24, (i % 10) * 32 + 32, (i / 10) * 24 + 24});
      benchmark::DoNotOptimize(cell.getHandle());
    }
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_ButtonSheetCells)->Unit(benchmark::kMillisecond);

}  // namespace
