// Emulated frames per second of the headless player on the built-in demo, with and without the
// trace. Each iteration is one run given up at a fixed retrace bound.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "demo/demo_intro.hpp"
#include "host/headless_runner.hpp"

namespace {

constexpr std::uint64_t kFrames = 20'000;

void run(benchmark::State& state, bool trace) {
  const auto demo = vgaintro::demo::make_demo_intro();
  std::FILE* sink = std::fopen("/dev/null", "wb");
  vgaintro::host::HeadlessOptions options;
  options.max_retraces = trace ? kFrames / 10 : kFrames;
  if (trace) options.trace = "/dev/null";
  options.standard_output = sink;
  std::uint64_t frames = 0;
  for (auto _ : state) {
    const auto result = vgaintro::host::run_headless(demo, options);
    frames += result.retraces;
  }
  std::fclose(sink);
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void BM_HeadlessDemo(benchmark::State& state) { run(state, false); }
void BM_HeadlessDemoWithTrace(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_HeadlessDemo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessDemoWithTrace)->Unit(benchmark::kMillisecond);

}  // namespace
