/*
 * Builds one run-length coded input, sizes the output with a first call, then times repeated
 * decoding into that same buffer.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "framework/base/tarne_archive.h"

// Decoding a 1 MiB picture member of short runs, as archived bitmaps are.
static void BM_UnpackRleBytes(benchmark::State& state) {
  std::vector<std::uint8_t> coded;
  // Stops at 65536 triples; at 16 bytes a run they make 1 MiB.
  for (int i = 0; coded.size() < 3 * 65536; ++i) {
    std::uint8_t v = static_cast<std::uint8_t>(i * 37);
    coded.insert(coded.end(), {v, v, 16});
  }
  // Called without an output buffer, unpackRle only supplies the length to allocate.
  std::vector<std::uint8_t> out(qkCTarneArchive::unpackRle(nullptr, coded.data(), 0, static_cast<int>(coded.size())));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        qkCTarneArchive::unpackRle(out.data(), coded.data(), 0, static_cast<int>(coded.size())));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(out.size()));
}
BENCHMARK(BM_UnpackRleBytes);
