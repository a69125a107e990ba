#include "transitions/split_screen.hpp"

#include <algorithm>

#include "image/fields.hpp"
#include "machine/display_services.hpp"
#include "transitions/picture_routines.hpp"

namespace vgaintro::transitions {

namespace {

constexpr int kRiseFirstLine = 400;
constexpr int kDropLastShown = 401;     // the drop goes on while the split is at or below this
constexpr int kLineCompareMax = 0x1FF;  // nine bits

void split_at(Program& program, int line) {
  fields::split_line.set(program.image, static_cast<std::uint16_t>(line));
  set_split_line(program, static_cast<std::uint16_t>(line));
}

}  // namespace

void set_split_line(Program& program, std::uint16_t line) {
  machine::wait_retrace(program.pc);
  machine::set_line_compare(program.pc, static_cast<std::uint16_t>(line & kLineCompareMax));
}

void rise_picture(Program& program) {
  upload_picture_palette(program);
  machine::wait_retrace(program.pc);
  // No split yet: the whole display shows blank memory while the picture is copied.
  machine::set_start_address(program.pc, kBlankStartAddress);
  copy_picture_after_retrace(program);

  // A step that is not a positive divisor of 400 would pass 0 and run on through 16-bit
  // wrap-around. Instead a step below 1 counts as 1, and the rise ends at the first value at or
  // below 0, which is written as 0, so the picture always ends fully shown.
  const int step = std::max<int>(fields::rise_step.get(program.image), 1);
  int line = kRiseFirstLine;
  split_at(program, line);
  while (line != 0) {
    line = std::max(line - step, 0);
    split_at(program, line);
  }
}

void drop_picture(Program& program) {
  machine::wait_retrace(program.pc);
  machine::set_start_address(program.pc, kBlankStartAddress);

  // A step below 1 (0 never ends) counts as 1, and a last value that needs more than nine bits
  // is written as 511, the largest the adapter holds, which still shows none of the picture.
  const int step = std::max<int>(fields::drop_step.get(program.image), 1);
  int line = 0;
  do {
    line = std::min(line + step, kLineCompareMax);
    split_at(program, line);
  } while (line <= kDropLastShown);
}

}  // namespace vgaintro::transitions
