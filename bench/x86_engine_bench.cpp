// The x86 engine's speed: emulated frames and guest instructions per second, beside the native
// engine on the same image. The built-in demo (its code area carries the presentation in x86
// code) and a synthetic guest whose frames do a presentation's kind of work; each iteration is
// one run given up at a fixed retrace bound. Real time is 70 frames per second. Whole-process
// figures (start-up included) come from timing `vgaintro play --headless --engine x86` itself.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "demo/demo_intro.hpp"
#include "pc/host.hpp"
#include "pc/pc.hpp"
#include "run/presentation.hpp"
#include "x86/x86_engine.hpp"

namespace {

using vgaintro::run::Engine;

constexpr std::uint64_t kFrames = 1'000;

vgaintro::image::IntroImage synthetic_guest() {
  vgaintro::image::IntroImage image;
  std::ifstream in(std::string(VGAINTRO_X86_PROGRAMS) + "/synthetic_frame.bin", std::ios::binary);
  const std::vector<char> code{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
  // Never past the image, whatever the file holds.
  const std::size_t size = std::min(code.size(), image.bytes().size());
  std::copy_n(code.begin(), size, image.bytes().begin());
  return image;
}

// Gives the run up at the retrace bound; nothing is traced or shown.
class BoundHost : public vgaintro::pc::Host {
 public:
  bool retrace_wait_begins(const vgaintro::pc::Pc&, std::uint64_t wait_index) override {
    return wait_index < kFrames;
  }
};

// The engine alone on its PC, as the headless player runs it without a trace.
void run_engine(benchmark::State& state, const vgaintro::image::IntroImage& image) {
  std::uint64_t frames = 0, instructions = 0;
  for (auto _ : state) {
    vgaintro::pc::Pc pc;
    BoundHost host;
    pc.attach_host(&host);
    vgaintro::x86::X86Engine engine(pc, image.bytes());
    try {
      engine.run();
    } catch (const vgaintro::pc::RunAbandoned&) {
    } catch (const vgaintro::pc::ProgramTerminated&) {
      state.SkipWithError("the image's code ended before the retrace bound: no presentation");
      break;
    }
    frames += pc.retrace_waits();
    instructions += engine.instructions_executed();
  }
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["instructions_per_second"] =
      benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kIsRate);
  state.counters["instructions_per_frame"] =
      frames == 0 ? 0.0 : static_cast<double>(instructions) / static_cast<double>(frames);
}

// The native routines on the same kind of PC and host, so that the two figures compare alike.
void run_native(benchmark::State& state, const vgaintro::image::IntroImage& image) {
  std::uint64_t frames = 0;
  for (auto _ : state) {
    vgaintro::pc::Pc pc;
    BoundHost host;
    pc.attach_host(&host);
    vgaintro::run::Presentation presentation(Engine::native, image, pc);
    if (presentation.run().ended) {
      state.SkipWithError("the presentation ended before the retrace bound");
      break;
    }
    frames += pc.retrace_waits();
  }
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void BM_DemoNative(benchmark::State& state) {
  run_native(state, vgaintro::demo::make_demo_intro());
}
void BM_DemoX86(benchmark::State& state) { run_engine(state, vgaintro::demo::make_demo_intro()); }
void BM_SyntheticGuestX86(benchmark::State& state) { run_engine(state, synthetic_guest()); }

BENCHMARK(BM_DemoNative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoX86)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyntheticGuestX86)->Unit(benchmark::kMillisecond);

}  // namespace
