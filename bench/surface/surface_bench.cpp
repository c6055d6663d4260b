// The full-screen costs of a drawing window: presenting a 1024 x 768 back buffer, mixing one frame
// of a cross-fade over it, and covering it with colour-keyed 32 x 32 tiles as the map window does.
#include <benchmark/benchmark.h>

#include "framework/surface/direct_draw.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

std::unique_ptr<qkCDirectDraw> makeManager(platform::gfx::PixelFormat format) {
  platform::gfx::setDirectDrawSetup({.displayFormat = format});
  auto dd = std::make_unique<qkCDirectDraw>(nullptr, false, false);
  dd->createDisplay(nullptr, 0, kWidth, kHeight);
  return dd;
}

void BM_PresentFullScreen(benchmark::State& state) {
  auto dd = makeManager(platform::gfx::PixelFormat::Xrgb32);
  for (auto _ : state) dd->present(0);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_PresentFullScreen)->Unit(benchmark::kMillisecond);

void BM_CrossFadeFrame(benchmark::State& state) {
  auto format = state.range(0) == 16 ? platform::gfx::PixelFormat::Rgb565 : platform::gfx::PixelFormat::Xrgb32;
  auto dd = makeManager(format);
  dd->createSurface(0, kWidth, kHeight);
  dd->createSurface(1, kWidth, kHeight);
  RECT all{0, 0, kWidth, kHeight};
  int level = 0;
  for (auto _ : state) {
    dd->crossFade(-1, all, 0, all, 1, all, level, false);
    level = (level + 1) % 17;
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_CrossFadeFrame)->Arg(32)->Arg(16)->Unit(benchmark::kMillisecond);

// 32 x 24 tiles, each half key colour (the transparent corners of a hex and a troop picture's
// background), drawn with the source colour key: the map window's terrain and troop layers.
void BM_KeyedTilesFullScreen(benchmark::State& state) {
  auto dd = makeManager(platform::gfx::PixelFormat::Xrgb32);
  constexpr COLORREF kKey = RGB(255, 0, 255);
  dd->createSurfaceKeyed(2, 32, 32, kKey);
  HDC dc = dd->getSurfaceDC(2);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) SetPixel(dc, x, y, (x + y) % 4 < 2 ? kKey : RGB(x * 8, y * 8, 64));
  dd->releaseSurfaceDC(2, dc);
  const RECT tile{0, 0, 32, 32};
  for (auto _ : state)
    for (int y = 0; y < kHeight; y += 32)
      for (int x = 0; x < kWidth; x += 32) dd->drawSurface(0, POINT{x, y}, 2, tile, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_KeyedTilesFullScreen)->Unit(benchmark::kMillisecond);

}  // namespace
