// Drawing speed: a line of Japanese text and a screen-sized blit.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/gfx/gdi.h"

namespace {

struct Canvas {
  Canvas(int w, int h) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateBitmap(w, h, 1, 32, nullptr);
    previous = SelectObject(dc, bitmap);
  }
  ~Canvas() {
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ previous;
};

void BM_JapaneseLine40(benchmark::State& state) {
  Canvas canvas(800, 32);
  HFONT font = CreateFontA(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, OUT_TT_PRECIS, 0, 0,
                           FF_MODERN | FIXED_PITCH, "");
  HGDIOBJ old = SelectObject(canvas.dc, font);
  SetBkMode(canvas.dc, TRANSPARENT);
  // 40 characters: full-width kanji and kana with half-width digits and katakana.
  const char* text = "第1軍団が首都へ進撃中。補給線を確保せよ ｷｬﾝｾﾙ 12345";
  int length = int(std::strlen(text));
  for (auto _ : state) benchmark::DoNotOptimize(TextOutA(canvas.dc, 0, 8, text, length));
  SelectObject(canvas.dc, old);
  DeleteObject(font);
}
BENCHMARK(BM_JapaneseLine40);

void BM_Blit1024x768(benchmark::State& state) {
  Canvas source(1024, 768), dest(1024, 768);
  DWORD rop = DWORD(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(BitBlt(dest.dc, 0, 0, 1024, 768, source.dc, 0, 0, rop));
  state.SetBytesProcessed(state.iterations() * 1024 * 768 * 4);
}
BENCHMARK(BM_Blit1024x768)->Arg(SRCCOPY)->Arg(SRCINVERT);

void BM_StretchBlit512To1024(benchmark::State& state) {
  Canvas source(512, 384), dest(1024, 768);
  for (auto _ : state)
    benchmark::DoNotOptimize(StretchBlt(dest.dc, 0, 0, 1024, 768, source.dc, 0, 0, 512, 384, SRCCOPY));
}
BENCHMARK(BM_StretchBlit512To1024);

// The information panel's mini-map of a 128 x 128 map: one small blit per hex, each through a
// memory DC made for it, as qkCDC::drawBitmap does.
void BM_MiniMapHexBlits(benchmark::State& state) {
  const int p = static_cast<int>(state.range(0));
  Canvas target(128 * p, 128 * p), sheet(16 * p, 2 * p);
  for (auto _ : state)
    for (int j = 0; j < 128; ++j)
      for (int i = 0; i < 128; ++i) {
        HDC memory = CreateCompatibleDC(target.dc);
        HGDIOBJ previous = SelectObject(memory, sheet.bitmap);
        BitBlt(target.dc, i * p, j * p, p, p, memory, p * ((i + j) % 16), 0, SRCCOPY);
        SelectObject(memory, previous);
        DeleteDC(memory);
      }
  state.SetItemsProcessed(state.iterations() * 128 * 128);
}
BENCHMARK(BM_MiniMapHexBlits)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
