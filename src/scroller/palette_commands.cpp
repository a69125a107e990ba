#include "scroller/palette_commands.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "image/fields.hpp"
#include "image/named_values.hpp"
#include "machine/display_services.hpp"
#include "scroller/palette_run.hpp"

namespace vgaintro::scroller {

namespace {

constexpr int kTopSlot = image::kCycleSlots - 1;

// The slot on top of the stack, or none when cycle_top names no slot.
std::optional<std::size_t> top_slot(const image::IntroImage& image) {
  const int top = fields::cycle_top.get(image);
  if (top < 0 || top > kTopSlot) return std::nullopt;
  return static_cast<std::size_t>(top);
}

void pop_slot(image::IntroImage& image) {
  fields::cycle_top.set(image, static_cast<std::int16_t>(fields::cycle_top.get(image) - 1));
}

}  // namespace

// Skipped, its operands read all the same, when all 20 slots are taken (or cycle_top holds no
// slot number at all) and when the end colour is not above the first: such a range has no
// colours to turn.
void cycle_add(Program& program, TextFetch& fetch) {
  auto& image = program.image;
  const std::uint8_t first = fetch.next();
  const std::uint8_t end = fetch.next();
  const std::uint8_t delay = fetch.next();
  const int top = fields::cycle_top.get(image);
  if (top < -1 || top >= kTopSlot || end <= first) return;

  const auto s = static_cast<std::size_t>(top + 1);
  fields::cycle_top.set(image, static_cast<std::int16_t>(s));
  fields::cycle_first.set(image, s, first);
  fields::cycle_start_offset.set(image, s, static_cast<std::uint16_t>(3 * first));
  fields::cycle_end_offset.set(image, s, static_cast<std::uint16_t>(3 * end));
  fields::cycle_length.set(image, s, static_cast<std::uint16_t>(3 * end - 3 * first));
  fields::cycle_delay.set(image, s, delay);
  fields::cycle_timer.set(image, s, 0);
}

// Skipped when no slot is active.
void cycle_restore(Program& program) {
  auto& image = program.image;
  const auto s = top_slot(image);
  if (!s) return;
  const auto run =
      palette_run(fields::cycle_start_offset.get(image, *s), fields::cycle_length.get(image, *s));
  const auto picture =
      fields::picture_palette.span(std::as_const(image)).subspan(run.start, run.length);
  const auto working = fields::working_palette.span(image).subspan(run.start, run.length);
  std::copy(picture.begin(), picture.end(), working.begin());
  if (run.length != 0) {
    machine::write_dac_run(program.pc,
                           static_cast<std::uint8_t>(fields::cycle_first.get(image, *s)), working);
  }
  pop_slot(image);
}

// Skipped when no slot is active.
void cycle_drop(Program& program) {
  if (top_slot(program.image)) pop_slot(program.image);
}

// The remap fields are stored for every copy; the copy itself is skipped when the source end is
// not above its first colour, and a destination range that would run past colour 255 stops at
// colour 255 rather than wrap to register 0.
void palette_copy(Program& program, TextFetch& fetch) {
  auto& image = program.image;
  const std::uint8_t src_first = fetch.next();
  fields::remap_src_offset.set(image, static_cast<std::uint16_t>(3 * src_first));
  const std::uint8_t src_end = fetch.next();
  fields::remap_src_end.set(image, static_cast<std::uint16_t>(3 * src_end));
  const std::uint8_t dst = fetch.next();
  fields::remap_dst_index.set(image, dst);
  fields::remap_dst_offset.set(image, static_cast<std::uint16_t>(3 * dst));
  fields::remap_length.set(image, static_cast<std::uint16_t>(fields::remap_src_end.get(image) -
                                                             fields::remap_src_offset.get(image)));
  if (src_end <= src_first) return;

  const auto run =
      palette_run(fields::remap_dst_offset.get(image), fields::remap_length.get(image));
  const auto picture = fields::picture_palette.span(std::as_const(image))
                           .subspan(fields::remap_src_offset.get(image), run.length);
  const auto working = fields::working_palette.span(image).subspan(run.start, run.length);
  std::copy(picture.begin(), picture.end(), working.begin());
  machine::write_dac_run(program.pc, dst, working);
}

}  // namespace vgaintro::scroller
