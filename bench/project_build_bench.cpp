// Time to build each example project into an image (reading, decoding, quantising, rendering the
// font, checking); the target for the largest is under half a second.
#include <benchmark/benchmark.h>

#include "authoring/project_builder.hpp"

namespace {

void build(benchmark::State& state, const char* example) {
  const std::string folder = std::string(VGAINTRO_SOURCE_DIR "/examples/") + example;
  for (auto _ : state) {
    auto built = vgaintro::authoring::build_project(folder, {});
    benchmark::DoNotOptimize(built.image.bytes().data());
  }
}

BENCHMARK_CAPTURE(build, demo, "demo")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(build, sunset, "sunset")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(build, classic, "classic")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(build, minimal, "minimal")->Unit(benchmark::kMillisecond);

}  // namespace
