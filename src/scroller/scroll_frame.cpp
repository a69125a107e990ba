#include "scroller/scroll_frame.hpp"

#include "image/fields.hpp"
#include "machine/display_services.hpp"
#include "scroller/colour_cycling.hpp"
#include "scroller/glyph_draw.hpp"
#include "scroller/path_blit.hpp"
#include "scroller/strip_geometry.hpp"
#include "scroller/strip_shift.hpp"
#include "scroller/text_fetch.hpp"

namespace vgaintro::scroller {

namespace {

// At speed 0 every frame fetches; otherwise once the phase has reached one less than the glyph
// width, both counted in 8 bits.
bool fetch_due(const image::IntroImage& image) {
  if (fields::scroll_speed.get(image) == 0) return true;
  const auto threshold = static_cast<std::uint8_t>(fields::glyph_width.get(image) - 1);
  return fields::scroll_phase.get(image) >= threshold;
}

}  // namespace

// All work on the strip is done before the retrace wait, so that after it only the copy to the
// screen and the colour upload remain for the retrace.
void scroll_frame(Program& program) {
  auto& image = program.image;
  const StripGeometry strip = strip_geometry(image);

  if (fetch_due(image)) {
    if (const auto code = fetch_glyph_code(program)) draw_glyph(image, strip, *code);
  }
  // The speed commands just read act on this frame's shift and phase.
  const std::int16_t speed = fields::scroll_speed.get(image);
  shift_strip(fields::scroll_buffer.span(image).first(strip.used), speed);
  // The phase takes the low byte of the speed as stored, also where the shift held it in range.
  fields::scroll_phase.set(
      image, static_cast<std::uint8_t>(fields::scroll_phase.get(image) + (speed & 0xFF)));

  machine::wait_retrace(program.pc);
  blit_path(image, strip, machine::marked_frame_buffer(program.pc));
  upload_cycle_ranges(program);
}

}  // namespace vgaintro::scroller
