// The two costs of a trace line, each beside what it replaced: the CRC-32 of the 64 KiB frame
// buffer (ours against zlib's), and a 768-byte palette upload through the DAC data port (the
// bulk port path against one OUT per byte).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

#include "pc/pc.hpp"
#include "pc/ports.hpp"
#include "run/crc32.hpp"

namespace {

using namespace vgaintro;

std::vector<std::uint8_t> pattern(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + (i >> 9));
  return bytes;
}

void BM_Crc32FrameBuffer(benchmark::State& state) {
  const auto bytes = pattern(pc::kGraphicsWindowSize);
  for (auto _ : state) benchmark::DoNotOptimize(run::crc32_of(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_Crc32FrameBufferZlib(benchmark::State& state) {
  const auto bytes = pattern(pc::kGraphicsWindowSize);
  for (auto _ : state) {
    benchmark::DoNotOptimize(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_DacPaletteRun(benchmark::State& state) {
  const auto palette = pattern(768);
  pc::Pc pc;
  for (auto _ : state) {
    pc.out8(pc::kDacWriteIndex, 0);
    pc.out8_run(pc::kDacData, palette);
  }
  benchmark::DoNotOptimize(pc.dac().registers()[767]);
}

void BM_DacPaletteOneOutPerByte(benchmark::State& state) {
  const auto palette = pattern(768);
  pc::Pc pc;
  for (auto _ : state) {
    pc.out8(pc::kDacWriteIndex, 0);
    for (const std::uint8_t b : palette) pc.out8(pc::kDacData, b);
  }
  benchmark::DoNotOptimize(pc.dac().registers()[767]);
}

BENCHMARK(BM_Crc32FrameBuffer);
BENCHMARK(BM_Crc32FrameBufferZlib);
BENCHMARK(BM_DacPaletteRun);
BENCHMARK(BM_DacPaletteOneOutPerByte);

}  // namespace
