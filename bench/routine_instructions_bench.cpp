// Instructions a frame of the presentation's own x86 code takes, routine by routine: the demo
// and the example projects, entered at once (no start-up effect, the picture shown), run on the
// x86 engine with the presentation's measuring build (src/dos/measure_points.inc). That build
// waits for a retrace between the routines of a frame and names the routine that ran; the count
// of instructions at each wait splits the frame. A repeated string instruction counts once.
// Counters per image: the mean and the largest count a frame of each routine and of the whole
// frame (`frame_max` is the busiest frame). A DOS emulator set to a fixed number of cycles keeps
// one frame per retrace while the busiest frame stays below that number a retrace (3,000 cycles
// a millisecond: about 42,800 a frame at 70 Hz), counting each repetition of a string
// instruction as one cycle.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "authoring/project_builder.hpp"
#include "demo/demo_intro.hpp"
#include "image/fields.hpp"
#include "pc/host.hpp"
#include "pc/pc.hpp"
#include "x86/x86_engine.hpp"

namespace {

namespace fields = vgaintro::fields;

// The routine numbers of src/dos/measure_points.inc.
enum Measured : std::uint8_t {
  kFetch = 1,
  kGlyph,
  kShift,
  kBlit,
  kUpload,
  kCycle,
  kNothing,
  kFrameWait,
  kTags
};
constexpr std::array<const char*, kTags> kNames = {"",       "fetch", "glyph", "shift", "blit",
                                                   "upload", "cycle", "",      "wait"};
constexpr std::uint32_t kTagOffset = 0xFFFF;

// Counts, for each frame, the instructions of each routine.
class CountingHost : public vgaintro::pc::Host {
 public:
  explicit CountingHost(std::uint64_t frames) : frames_wanted_(frames) {}
  void attach(const vgaintro::x86::X86Engine& engine) { engine_ = &engine; }

  bool retrace_wait_begins(const vgaintro::pc::Pc& pc, std::uint64_t) override {
    const std::uint64_t now = engine_->instructions_executed();
    const std::uint64_t segment = now - last_;
    last_ = now;
    const std::uint8_t tag = pc.video_memory()[kTagOffset];
    if (tag == kNothing) {
      // The first such segment holds the whole start; the second is one point alone.
      point_cost_ = nothing_seen_++ == 0 ? 0 : segment;
      return true;
    }
    if (tag == 0 || tag >= kTags || nothing_seen_ < 2) return true;
    // A point's own instructions are in every segment that ends at a point; the frame's own
    // wait is the program's.
    const std::uint64_t cost =
        tag == kFrameWait ? segment : segment - std::min(segment, point_cost_);
    current_[tag] += cost;
    if (tag == kCycle) {  // the last routine of a frame
      std::uint64_t total = 0;
      for (std::size_t t = 1; t < kTags; ++t) {
        sum_[t] += current_[t];
        max_[t] = std::max(max_[t], current_[t]);
        total += current_[t];
      }
      frame_sum_ += total;
      frame_max_ = std::max(frame_max_, total);
      current_.fill(0);
      ++frames_;
    }
    return frames_ < frames_wanted_;
  }

  void report(benchmark::State& state) const {
    if (frames_ == 0) return;
    const auto per_frame = [this](std::uint64_t sum) {
      return static_cast<double>(sum) / static_cast<double>(frames_);
    };
    for (std::size_t t = 1; t < kTags; ++t) {
      if (t == kNothing) continue;
      state.counters[std::string(kNames[t]) + "_mean"] = per_frame(sum_[t]);
      state.counters[std::string(kNames[t]) + "_max"] = static_cast<double>(max_[t]);
    }
    state.counters["frame_mean"] = per_frame(frame_sum_);
    state.counters["frame_max"] = static_cast<double>(frame_max_);
    state.counters["frames"] = static_cast<double>(frames_);
  }

 private:
  const vgaintro::x86::X86Engine* engine_ = nullptr;
  std::uint64_t frames_wanted_;
  std::uint64_t last_ = 0;
  std::uint64_t point_cost_ = 0;
  int nothing_seen_ = 0;
  std::array<std::uint64_t, kTags> current_{};
  std::array<std::uint64_t, kTags> sum_{};
  std::array<std::uint64_t, kTags> max_{};
  std::uint64_t frame_sum_ = 0;
  std::uint64_t frame_max_ = 0;
  std::uint64_t frames_ = 0;
};

std::vector<std::uint8_t> measured_code() {
  std::ifstream in(VGAINTRO_MEASURED_PRESENTATION, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void count(benchmark::State& state, vgaintro::image::IntroImage image, std::uint64_t frames) {
  const std::vector<std::uint8_t> code = measured_code();
  if (code.size() != fields::code_area.size()) {
    state.SkipWithError("the measuring build of the presentation is missing");
    return;
  }
  std::ranges::copy(code, fields::code_area.span(image).begin());
  fields::startup_effect.set(image, 1);
  fields::intro_effect.set(image, 1);
  fields::exit_effect.set(image, 1);
  for (auto _ : state) {
    CountingHost host(frames);
    vgaintro::pc::Pc pc;
    pc.attach_host(&host);
    vgaintro::x86::X86Engine engine(pc, image.bytes());
    host.attach(engine);
    try {
      engine.run();
    } catch (const vgaintro::pc::RunAbandoned&) {
    } catch (const vgaintro::pc::ProgramTerminated&) {
    }
    host.report(state);
  }
}

// About one pass of the demo's message; a few thousand frames of each example.
void BM_Demo(benchmark::State& state) { count(state, vgaintro::demo::make_demo_intro(), 14'000); }
void BM_Example(benchmark::State& state, const char* name) {
  const auto built = vgaintro::authoring::build_project(
      std::filesystem::path(VGAINTRO_SOURCE_DIR) / "examples" / name, {});
  count(state, built.image, 5'000);
}

BENCHMARK(BM_Demo)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Example, sunset, "sunset")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Example, classic, "classic")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Example, minimal, "minimal")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
