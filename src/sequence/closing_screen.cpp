#include "sequence/closing_screen.hpp"

#include <algorithm>

#include "image/fields.hpp"
#include "machine/display_services.hpp"

namespace vgaintro::sequence {

void copy_end_screen(Program& program) {
  const std::size_t length =
      std::min<std::size_t>(fields::end_screen_length.get(program.image), kMaxEndScreenBytes);
  const auto cells = fields::end_screen.span(program.image);
  auto text = machine::text_screen(program.pc);
  // Byte by byte from offset 0: an odd length writes the last character but not its attribute.
  for (std::size_t i = 0; i < length; ++i) text[i] = cells[i];
}

}  // namespace vgaintro::sequence
