// The window scaler on the built-in demo's own frames: the time to bring a 640 x 480 window
// (the default) up to date with each new frame, as the window player does at every retrace.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "demo/demo_intro.hpp"
#include "host/window/display_frame.hpp"
#include "host/window/picture_scaler.hpp"
#include "pc/host.hpp"
#include "pc/pc.hpp"
#include "recording_host.hpp"
#include "render/colour.hpp"

namespace {

using vgaintro::host::window::DisplayFrame;

constexpr std::uint64_t kFirstFrame = 200;  // past the opening fade
constexpr std::uint64_t kFrames = 700;      // ten seconds

// Captures each frame that shows something new, as the window player does at each retrace.
class CapturingHost : public vgaintro::pc::Host {
 public:
  bool retrace_wait_begins(const vgaintro::pc::Pc&, std::uint64_t wait_index) override {
    return wait_index < kFirstFrame + kFrames;
  }
  void retrace_started(vgaintro::pc::Pc& pc, std::uint64_t wait_index) override {
    if (wait_index >= kFirstFrame && pc.video_mode() == 0x13) {
      frames.emplace_back();
      if (!capture.capture(pc, frames.back())) frames.pop_back();
    }
  }
  void console_output(std::span<const std::uint8_t>) override {}
  void program_ended(int) override {}
  vgaintro::host::window::FrameCapture capture;
  std::vector<DisplayFrame> frames;
};

const std::vector<DisplayFrame>& demo_frames() {
  static const std::vector<DisplayFrame> frames = [] {
    auto demo = vgaintro::demo::make_demo_intro();
    vgaintro::pc::Pc pc;
    CapturingHost host;
    vgaintro::testing::run_presentation(demo, pc, host);
    return std::move(host.frames);
  }();
  return frames;
}

void BM_WindowScalerDemoFrames(benchmark::State& state) {
  const auto& frames = demo_frames();
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  std::vector<std::uint32_t> window(static_cast<std::size_t>(width) * height);
  std::vector<std::array<std::uint32_t, 256>> colours(frames.size());
  for (std::size_t f = 0; f < frames.size(); ++f) {
    for (std::size_t i = 0; i < 256; ++i) {
      const auto c = [&](std::size_t k) {
        return std::uint32_t{vgaintro::render::dac_to_8bit(frames[f].dac[3 * i + k])};
      };
      colours[f][i] = c(0) << 16 | c(1) << 8 | c(2);
    }
  }
  vgaintro::host::window::PictureScaler scaler;
  std::size_t drawn = 0;
  for (auto _ : state) {
    for (std::size_t f = 0; f < frames.size(); ++f) {
      const auto& spans = scaler.scale_changes(frames[f].mode13_picture(), colours[f],
                                               window.data(), width, width, height, false);
      drawn += spans.size();
    }
  }
  benchmark::DoNotOptimize(drawn);
  // Frames brought up to date per second of processor time; at 70 frames a second the share
  // of a core is 70 / frames_per_second.
  state.counters["frames_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations() * frames.size()), benchmark::Counter::kIsRate);
  state.counters["frames"] = static_cast<double>(frames.size());
}

BENCHMARK(BM_WindowScalerDemoFrames)
    ->Args({640, 480})
    ->Args({533, 400})
    ->Args({1600, 1200})
    ->Args({1440, 1080})
    ->Unit(benchmark::kMillisecond);

}  // namespace
