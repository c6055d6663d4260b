// The chunked transfers at full scale: a tick batch of 8,000 orders (800 KB) and a saved game of
// the full map (2 MB) split into chunk messages as the sender does, and put back together as the
// receiver does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "network/net_messages.h"

namespace {

std::vector<std::uint8_t> block(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
  return bytes;
}

void BM_SendChunks(benchmark::State& state) {
  const auto data = block(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::size_t sent = 0;
    forEachChunkMessage(NETMSG_TICK_BATCH, data.data(), data.size(), [&](const std::vector<std::uint8_t>& m) {
      sent += m.size();
      benchmark::DoNotOptimize(m.data());
    });
    benchmark::DoNotOptimize(sent);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SendChunks)->Arg(800016)->Arg(2 << 20)->Unit(benchmark::kMicrosecond);

void BM_ReassembleChunks(benchmark::State& state) {
  const auto data = block(static_cast<std::size_t>(state.range(0)));
  const auto messages = makeChunkMessages(NETMSG_TICK_BATCH, data.data(), data.size());
  for (auto _ : state) {
    // A receiver of its own each time, as every transfer of a saved game is the session's first.
    KRVCNetChunkAssembler assembler(64u << 20);
    for (const auto& m : *messages) assembler.add(KRVCNetReader(m.data(), m.size()));
    benchmark::DoNotOptimize(assembler.block().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ReassembleChunks)->Arg(800016)->Arg(2 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace
