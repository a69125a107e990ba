/*
 * Holds the table of reference runs, pairing functions that make an image with a key script, a
 * retrace and the checksum expected there. The images come from three sources: the built-in demo,
 * the example project built from its folder, and a small fixture whose effect numbers vary.
 * Nothing is built when the table is made; an image is made when a caller invokes its entry's
 * function.
 */
#include "golden_runs.hpp"

#include "authoring/project_builder.hpp"
#include "demo/demo_intro.hpp"
#include "image/fields.hpp"
#include "image/named_values.hpp"
#include "image_builder.hpp"

namespace vgaintro::testing {

namespace {

// The text mixes letters with speed and colour cycling commands, so a run covers these along with
// the effects. The 100, 110 and 1 are operands of CMD_CYCLE_ADD, not glyphs.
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

// A project built from an indexed PNG with fixed colours, a font sheet, an ANSI closing screen and
// a sine path.
image::IntroImage demo_project() {
  return authoring::build_project(VGAINTRO_SOURCE_DIR "/examples/demo", {}).image;
}

}  // namespace

const std::vector<GoldenRun>& golden_runs() {
  // Made on the first call and kept, so the reference stays valid. Pairs share an image and key
  // script and differ in the retrace: with "esc@200", 100 falls before the key and 230 after it.
  static const std::vector<GoldenRun> runs = {
      {"demo early", demo::make_demo_intro, "esc@4000", 300, "c3fd51ec"},
      {"demo later", demo::make_demo_intro, "esc@4000", 3000, "4fdb580b"},
      {"project tiles in", demo_project, "esc@900", 150, "7c358b98"},
      {"project scrolling", demo_project, "esc@900", 700, "fb40936e"},
      {"project fade out", demo_project, "esc@900", 930, "8d74a05d"},
      {"fade in", [] { return with_effects(2, 2, 2); }, "esc@200", 100, "6d1e127a"},
      {"fade out at exit", [] { return with_effects(2, 2, 2); }, "esc@200", 230, "033559ab"},
      {"tiles in", [] { return with_effects(1, 3, 3); }, "esc@300", 80, "5dcc4ec9"},
      {"tiles out", [] { return with_effects(1, 3, 3); }, "esc@300", 380, "99291c35"},
      {"rise", [] { return with_effects(1, 4, 4); }, "esc@500", 250, "fa06ad1e"},
      {"drop", [] { return with_effects(1, 4, 4); }, "esc@500", 700, "3d5c1884"},
  };
  return runs;
}

}  // namespace vgaintro::testing
