#include "scroller/colour_cycling.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "image/fields.hpp"
#include "image/named_values.hpp"
#include "machine/display_services.hpp"
#include "scroller/palette_run.hpp"

namespace vgaintro::scroller {

namespace {

// Slots 0..cycle_top are active; a stored cycle_top above the last slot counts all 20.
int active_slots(const image::IntroImage& image) {
  return std::min<int>(fields::cycle_top.get(image) + 1, image::kCycleSlots);
}

// One colour of the range moves from its first place to its last, every other one place down.
// Slot fields that the commands did not write and that leave the palette turn nothing.
void rotate_range(std::span<std::uint8_t> palette, std::uint32_t start, std::uint32_t length,
                  std::uint32_t end) {
  if (length < 3 || start + length > palette.size() || end < 3 || end > palette.size()) return;
  std::array<std::uint8_t, 3> cycle_temp{};
  std::copy_n(palette.begin() + start, 3, cycle_temp.begin());
  // Ascending copy down by one colour: source always ahead of destination.
  std::copy(palette.begin() + start + 3, palette.begin() + start + length, palette.begin() + start);
  std::copy(cycle_temp.begin(), cycle_temp.end(), palette.begin() + end - 3);
}

}  // namespace

void upload_cycle_ranges(Program& program) {
  auto& image = program.image;
  const auto working = fields::working_palette.span(std::as_const(image));
  const int slots = active_slots(image);
  for (int i = 0; i < slots; ++i) {
    const auto s = static_cast<std::size_t>(i);
    const auto run =
        palette_run(fields::cycle_start_offset.get(image, s), fields::cycle_length.get(image, s));
    if (run.length == 0) continue;
    machine::write_dac_run(program.pc, static_cast<std::uint8_t>(fields::cycle_first.get(image, s)),
                           working.subspan(run.start, run.length));
  }
}

void cycle_step(Program& program) {
  auto& image = program.image;
  const auto working = fields::working_palette.span(image);
  const int slots = active_slots(image);
  for (int i = 0; i < slots; ++i) {
    const auto s = static_cast<std::size_t>(i);
    const std::uint16_t delay = fields::cycle_delay.get(image, s);
    const std::uint16_t timer = fields::cycle_timer.get(image, s);
    if (delay != 0 && timer != 0) {
      fields::cycle_timer.set(image, s, static_cast<std::uint16_t>(timer - 1));
      continue;
    }
    fields::cycle_timer.set(image, s, delay);
    rotate_range(working, fields::cycle_start_offset.get(image, s),
                 fields::cycle_length.get(image, s), fields::cycle_end_offset.get(image, s));
  }
}

}  // namespace vgaintro::scroller
