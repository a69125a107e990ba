/*
 * Turns the stored startup, intro and exit settings into calls of the transition routines and
 * show_picture. The dispatchers share only the program passed in and return no result, so
 * run_intro goes on the same way whether an effect ran or not.
 */
#include "sequence/effect_dispatch.hpp"

#include "image/fields.hpp"
#include "image/named_values.hpp"
#include "sequence/show_picture.hpp"
#include "transitions/fades.hpp"
#include "transitions/split_screen.hpp"
#include "transitions/tiles.hpp"

namespace vgaintro::sequence {

using namespace image;  // the named effect values

void run_startup_effect(Program& program) {
  if (fields::startup_effect.get(program.image) == STARTUP_FADE_OUT) {
    transitions::fade_out_startup(program);
  }
}

// run_intro has already set kMode13 and filled working_palette when this runs.
void run_intro_effect(Program& program) {
  switch (fields::intro_effect.get(program.image)) {
    case INTRO_SHOW:
      show_picture(program);
      break;
    case INTRO_FADE_IN:
      transitions::fade_in_picture(program);
      break;
    case INTRO_TILES:
      transitions::reveal_tiles(program);
      break;
    case INTRO_RISE:
      transitions::rise_picture(program);
      break;
    default:
      break;  // no picture and no palette
  }
}

// Must run before run_intro switches to kMode03, while the scroller's last frame is still up.
void run_exit_effect(Program& program) {
  switch (fields::exit_effect.get(program.image)) {
    case EXIT_FADE_OUT:
      transitions::fade_out_screen(program);
      break;
    case EXIT_TILES:
      transitions::erase_tiles(program);
      break;
    case EXIT_DROP:
      transitions::drop_picture(program);
      break;
    default:
      break;  // EXIT_NONE and every value that names no effect
  }
}

}  // namespace vgaintro::sequence
