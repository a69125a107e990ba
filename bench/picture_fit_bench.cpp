// Time to scale a camera-sized picture (24 million pixels) to the screen, on one thread and on
// as many as the scaler takes: the step a large project picture spends most of its build on.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "authoring/picture_fit.hpp"

namespace {

vgaintro::authoring::DecodedPicture camera_picture() {
  vgaintro::authoring::DecodedPicture p;
  p.width = 6000;
  p.height = 4000;
  p.rgba.resize(static_cast<std::size_t>(p.width) * p.height * 4);
  std::uint32_t state = 1;
  for (std::uint8_t& b : p.rgba) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(state >> 24);
  }
  return p;
}

void fit(benchmark::State& state) {
  static const vgaintro::authoring::DecodedPicture picture = camera_picture();
  const auto threads = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    auto out = vgaintro::authoring::fit_to_screen(picture, vgaintro::authoring::PictureFit::crop,
                                                  {}, threads);
    benchmark::DoNotOptimize(out.rgba.data());
  }
}

// 1: one thread; 0: the scaler's own choice.
BENCHMARK(fit)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
