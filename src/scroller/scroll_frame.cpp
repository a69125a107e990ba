#include "scroller/scroll_frame.hpp"

#include "machine/display_services.hpp"
#include "scroller/colour_cycling.hpp"

namespace vgaintro::scroller {

// Not built yet beyond the frame's retrace wait, which paces the main loop, and the upload.
void scroll_frame(Program& program) {
  machine::wait_retrace(program.pc);
  upload_cycle_ranges(program);
}

}  // namespace vgaintro::scroller
