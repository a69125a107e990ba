/*
 * Runs the whole show in one fixed order, with its settings and working state held in the image's
 * fields and its effects played out on the PC inside `program`. The key filter goes in before the
 * frame loop and comes out before the exit effect.
 */
#include "sequence/run_intro.hpp"

#include <algorithm>

#include "image/fields.hpp"
#include "machine/display_services.hpp"
#include "machine/system_services.hpp"
#include "scroller/colour_cycling.hpp"
#include "scroller/scroll_frame.hpp"
#include "sequence/closing_screen.hpp"
#include "sequence/effect_dispatch.hpp"
#include "sequence/key_filter.hpp"

namespace vgaintro::sequence {

void run_intro(Program& program) {
  auto& pc = program.pc;
  auto& image = program.image;

  run_startup_effect(program);
  machine::set_video_mode(pc, pc::kMode13);
  install_key_filter(program);
  // The intro effect and the frame loop start with a working copy that matches the picture's
  // colours.
  const auto picture_palette = fields::picture_palette.span(image);
  std::copy(picture_palette.begin(), picture_palette.end(),
            fields::working_palette.span(image).begin());
  run_intro_effect(program);
  // Keeps the low byte only: a width of 16 stores 16.
  fields::scroll_phase.set(image, static_cast<std::uint8_t>(fields::glyph_width.get(image) & 0xFF));

  // The frame loop: the key test always follows a whole frame and colour step.
  do {
    scroller::scroll_frame(program);
    scroller::cycle_step(program);
  } while (!machine::key_available(pc));
  machine::read_key(pc);

  remove_key_filter(program);
  run_exit_effect(program);
  machine::set_video_mode(pc, pc::kMode03);
  copy_end_screen(program);
  machine::print_dollar_string(pc, Program::address_of(fields::cursor_string));
  machine::exit_program(pc, 0);
}

}  // namespace vgaintro::sequence
