// Emulated frames per second of the headless player with the x86 engine, beside the native
// engine on the same image: the built-in demo (when its code area carries the presentation
// in x86 code) and a synthetic guest whose frames do a presentation's kind of work. Each
// iteration is one run given up at a fixed retrace bound. Real time is 70 frames per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "demo/demo_intro.hpp"
#include "host/headless_runner.hpp"

namespace {

using vgaintro::host::Engine;

constexpr std::uint64_t kFrames = 1'000;

vgaintro::image::IntroImage synthetic_guest() {
  vgaintro::image::IntroImage image;
  std::ifstream in(std::string(VGAINTRO_X86_PROGRAMS) + "/synthetic_frame.bin", std::ios::binary);
  const std::vector<char> code{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
  std::copy(code.begin(), code.end(), image.bytes().begin());
  return image;
}

void run(benchmark::State& state, const vgaintro::image::IntroImage& image, Engine engine) {
  std::FILE* sink = std::fopen("/dev/null", "wb");
  vgaintro::host::HeadlessOptions options;
  options.engine = engine;
  options.max_retraces = kFrames;
  options.standard_output = sink;
  std::uint64_t frames = 0;
  for (auto _ : state) {
    const auto result = vgaintro::host::run_headless(image, options);
    if (result.retraces < kFrames) {
      state.SkipWithError("the image's code ended before the retrace bound: no presentation");
      break;
    }
    frames += result.retraces;
  }
  std::fclose(sink);
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void BM_DemoNative(benchmark::State& state) {
  run(state, vgaintro::demo::make_demo_intro(), Engine::native);
}
void BM_DemoX86(benchmark::State& state) {
  run(state, vgaintro::demo::make_demo_intro(), Engine::x86);
}
void BM_SyntheticGuestX86(benchmark::State& state) { run(state, synthetic_guest(), Engine::x86); }

BENCHMARK(BM_DemoNative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoX86)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyntheticGuestX86)->Unit(benchmark::kMillisecond);

}  // namespace
