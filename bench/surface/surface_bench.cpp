// The two full-screen costs of a drawing window: presenting a 1024 x 768 back buffer and mixing
// one frame of a cross-fade over it.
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

}  // namespace
