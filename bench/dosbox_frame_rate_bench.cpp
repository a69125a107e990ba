// The demo's frame rate in DOSBox at fixed CPU speeds: DOSBox under Xvfb runs the demo's
// executable with its video capture on, one captured frame per emulated retrace (70.086 Hz),
// and the capture's colour table gives the clock: the message's first colour cycle turns its
// range by one colour every delay + 1 frames of the program, so turns x (delay + 1) over the
// captured retraces is the program's frames per retrace. Counters: `frames_per_second` of the
// program and `retraces_per_frame`. DOSBox's `cycles` counts instructions, each repetition of a
// string instruction as one; 3,000 a millisecond is about a 16 MHz 80286 or 386SX.
// Skipped without DOSBox, Xvfb or xdotool.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "decoded_video.hpp"
#include "demo/demo_intro.hpp"
#include "dosbox_session.hpp"
#include "image/executable_form.hpp"
#include "image/fields.hpp"
#include "image/named_values.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace vgaintro;

constexpr double kRetracesPerSecond = 125875.0 / 1796.0;

struct CycleRange {
  int first = 0, length = 0, delay = 0;
};

// The first colour cycle the message starts.
std::optional<CycleRange> first_cycle(const image::IntroImage& image) {
  const auto text = fields::scroll_text.span(image);
  for (std::size_t i = 0; i + 3 < text.size(); ++i) {
    if (text[i] == image::CMD_CYCLE_ADD) {
      return CycleRange{text[i + 1], text[i + 2] - text[i + 1], text[i + 3]};
    }
  }
  return std::nullopt;
}

// How far (in colours) the range of `now` has turned from `then`; none for a table caught
// halfway through an upload.
std::optional<int> turn(const std::array<std::uint32_t, 256>& then,
                        const std::array<std::uint32_t, 256>& now, const CycleRange& range) {
  for (int r = 0; r < range.length; ++r) {
    bool all = true;
    for (int k = 0; k < range.length && all; ++k) {
      all = now[range.first + k] == then[range.first + (k + r) % range.length];
    }
    if (all) return r;
  }
  return std::nullopt;
}

void BM_DemoInDosbox(benchmark::State& state) {
  if (const std::string missing = testing::DosboxSession::missing_program(); !missing.empty()) {
    state.SkipWithError(missing.c_str());
    return;
  }
  const image::IntroImage demo = demo::make_demo_intro();
  const auto range = first_cycle(demo);
  if (!range || range->length < 2) {
    state.SkipWithError("the demo's message starts no colour cycle");
    return;
  }
  const int cycles = static_cast<int>(state.range(0));
  for (auto _ : state) {
    testing::Decoded capture;
    {
      // Removed with the session, also when a run is given up.
      const testing::TempDir folder;
      testing::DosboxSession dosbox(folder.path());
      image::write_executable_file(dosbox.drive_c() / "INTRO.EXE", demo);
      if (!dosbox.start_display() || !dosbox.start_dosbox("pause\nINTRO.EXE", cycles)) {
        state.SkipWithError("DOSBox does not start here");
        break;
      }
      // The capture on before the shell's pause lets the demo start.
      if (!dosbox.start_capture()) {
        state.SkipWithError("DOSBox's video capture did not start");
        break;
      }
      dosbox.key("space");
      if (!dosbox.wait_for_mode13h()) {
        state.SkipWithError("the demo did not reach mode 13h in DOSBox");
        break;
      }
      // The tiles take 2.3 s, then about 8 s of the scroller.
      std::this_thread::sleep_for(10s);
      dosbox.key("Escape");
      dosbox.wait_for_exit(60s);
      for (const auto& file : fs::directory_iterator(dosbox.captures())) {
        testing::Decoded d = testing::decode(file.path());
        if (d.opened && d.width == 320 && d.height == 200) capture = std::move(d);
      }
    }

    // Turns counted from the first frame that turned to the last, against the table before.
    const auto& tables = capture.palettes;
    std::size_t from = 0, to = 0, reference = 0;
    long turns = 0;
    for (std::size_t t = 1; t < tables.size(); ++t) {
      const auto r = turn(tables[reference], tables[t], *range);
      if (!r) continue;
      if (*r != 0) {
        if (from == 0) {
          from = t;
        } else {
          turns += std::min(*r, range->length - *r);
        }
        to = t;
      }
      reference = t;
    }
    if (to <= from || turns == 0) {
      state.SkipWithError("the capture shows no colour cycling");
      break;
    }
    const double per_retrace =
        static_cast<double>(turns) * (range->delay + 1) / static_cast<double>(to - from);
    state.counters["frames_per_second"] = per_retrace * kRetracesPerSecond;
    state.counters["retraces_per_frame"] = 1.0 / per_retrace;
    state.counters["captured_retraces"] = static_cast<double>(to - from);
  }
}

BENCHMARK(BM_DemoInDosbox)
    ->ArgName("cycles")
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(3000)
    ->Arg(4000)
    ->Arg(8000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace
