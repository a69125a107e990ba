// Whole runs as data: an image, a key script, a retrace, and the CRC-32 of that retrace's
// trace line (mode, start address, line compare, frame buffer, data block and DAC together).
// A change anywhere in the presentation or the emulated PC that alters what a run shows moves
// one of these; regenerate them only for a change that is meant to.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "authoring/project_builder.hpp"
#include "demo/demo_intro.hpp"
#include "host/key_script.hpp"
#include "host/machine_digest.hpp"
#include "host/trace_writer.hpp"
#include "image/fields.hpp"
#include "image/named_values.hpp"
#include "image_builder.hpp"
#include "recording_host.hpp"

namespace vgaintro::testing {
namespace {

class TraceLineHost : public RecordingHost {
 public:
  bool retrace_wait_begins(const pc::Pc& pc, std::uint64_t wait_index) override {
    const std::string line = host::retrace_line(pc, wait_index);
    lines[wait_index] = host::crc_hex(
        host::crc32_of(std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size())));
    return wait_index < 5000;  // every run here ends well before
  }
  std::map<std::uint64_t, std::string> lines;
};

struct GoldenRun {
  const char* name;
  std::function<image::IntroImage()> image;
  const char* keys;
  std::uint64_t retrace;
  const char* line_crc;
};

image::IntroImage with_effects(std::uint8_t startup, std::uint8_t intro, std::uint8_t exit) {
  return ImageBuilder()
      .set(fields::startup_effect, startup)
      .set(fields::intro_effect, intro)
      .set(fields::exit_effect, exit)
      .text(std::vector<std::uint8_t>{'A', image::CMD_FASTER, 'B', image::CMD_CYCLE_ADD, 100, 110,
                                      1, 'C', image::CMD_SLOWER, image::CMD_CYCLE_DROP,
                                      image::CMD_RESTART})
      .build();
}

// A project built from an indexed PNG, a TrueType font, an ANSI closing screen and a sine path.
image::IntroImage demo_project() {
  return authoring::build_project(VGAINTRO_SOURCE_DIR "/examples/demo", {}).image;
}

const std::vector<GoldenRun>& golden_runs() {
  static const std::vector<GoldenRun> runs = {
      {"demo early", demo::make_demo_intro, "esc@4000", 300, "7de1e208"},
      {"demo later", demo::make_demo_intro, "esc@4000", 3000, "a8d25268"},
      {"project tiles in", demo_project, "esc@900", 150, "a775fe77"},
      {"project scrolling", demo_project, "esc@900", 700, "e82c3aa1"},
      {"project fade out", demo_project, "esc@900", 930, "8a358cf1"},
      {"fade in", [] { return with_effects(2, 2, 2); }, "esc@200", 100, "6d1e127a"},
      {"fade out at exit", [] { return with_effects(2, 2, 2); }, "esc@200", 230, "033559ab"},
      {"tiles in", [] { return with_effects(1, 3, 3); }, "esc@300", 80, "5dcc4ec9"},
      {"tiles out", [] { return with_effects(1, 3, 3); }, "esc@300", 380, "99291c35"},
      {"rise", [] { return with_effects(1, 4, 4); }, "esc@500", 250, "fa06ad1e"},
      {"drop", [] { return with_effects(1, 4, 4); }, "esc@500", 700, "3d5c1884"},
  };
  return runs;
}

TEST(GoldenRuns, EachRetraceShowsWhatItShowedWhenTheRunWasRecorded) {
  for (const GoldenRun& run : golden_runs()) {
    auto image = run.image();
    pc::Pc pc;
    TraceLineHost host;
    for (const host::KeyEvent& k : host::parse_key_script(run.keys)) {
      host.key_at(k.wait_index, {k.byte});
    }
    run_presentation(image, pc, host);
    ASSERT_TRUE(host.lines.contains(run.retrace)) << run.name;
    EXPECT_EQ(host.lines[run.retrace], run.line_crc) << run.name;
  }
}

}  // namespace
}  // namespace vgaintro::testing
