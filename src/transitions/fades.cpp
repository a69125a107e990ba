#include "transitions/fades.hpp"

#include <algorithm>
#include <cstdint>

#include "image/fields.hpp"
#include "machine/display_services.hpp"
#include "transitions/picture_routines.hpp"

namespace vgaintro::transitions {

namespace {

constexpr std::uint16_t kAllRegisters = 256;

void read_dac_into_fade_current(Program& program) {
  machine::read_dac_block(program.pc, 0, kAllRegisters, Program::address_of(fields::fade_current));
}

// Every step ends with one retrace wait after its block write, so a fade takes one frame per
// step on the display and a headless run counts its steps as retraces.
void show_fade_step(Program& program) {
  machine::write_dac_block(program.pc, 0, kAllRegisters, Program::address_of(fields::fade_current));
  machine::wait_retrace(program.pc);
}

void fade_out_step(Program& program) {
  for (std::uint8_t& c : fields::fade_current.span(program.image)) {
    if (c != 0) --c;
  }
  show_fade_step(program);
}

void fade_in_step(Program& program) {
  const auto current = fields::fade_current.span(program.image);
  const auto target = fields::fade_target.span(program.image);
  for (std::size_t i = 0; i < current.size(); ++i) {
    if (current[i] != target[i]) ++current[i];
  }
  show_fade_step(program);
}

// The counter as stored: decreased after each step, the loop ends when it reaches 0, so a
// counter found at 0 wraps to 255 after the first step and gives 256 steps.
template <typename Step>
void run_steps(Program& program, const image::Scalar<std::uint8_t>& counter, Step step) {
  do {
    step(program);
    counter.set(program.image, static_cast<std::uint8_t>(counter.get(program.image) - 1));
  } while (counter.get(program.image) != 0);
}

}  // namespace

void fade_out_startup(Program& program) {
  read_dac_into_fade_current(program);
  run_steps(program, fields::fade_out_steps, fade_out_step);
}

void fade_out_screen(Program& program) {
  // From what the DAC shows, cycled ranges included, not from either palette in the image.
  read_dac_into_fade_current(program);
  fields::fade_out_steps.set(program.image, 64);
  run_steps(program, fields::fade_out_steps, fade_out_step);
}

void fade_in_picture(Program& program) {
  const auto fade_current = fields::fade_current.span(program.image);
  std::fill(fade_current.begin(), fade_current.end(), 0);
  const auto picture_palette = fields::picture_palette.span(program.image);
  std::copy(picture_palette.begin(), picture_palette.end(),
            fields::fade_target.span(program.image).begin());
  machine::write_dac_block(program.pc, 0, kAllRegisters, Program::address_of(fields::fade_current));
  // Drawn while every colour is black.
  copy_picture_pixels(program);
  run_steps(program, fields::fade_in_steps, fade_in_step);
}

}  // namespace vgaintro::transitions
