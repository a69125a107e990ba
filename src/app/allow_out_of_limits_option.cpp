/*
 * Two ways to fill a LimitsAllowance: one binds a command's flag to it and records the command's
 * name, the other returns it already allowing, with the name empty.
 */
#include "app/allow_out_of_limits_option.hpp"

namespace vgaintro::app {

Option add_allow_out_of_limits_option(Command& command, LimitsAllowance& target) {
  target.command = command.spec().name;
  return add_flag(
      command, "--allow-out-of-limits", target.allowed,
      "build a project folder whose data breaks the limits of a well-formed intro "
      "(a band that leaves the screen, a glyph outside the sheet...), with a warning for "
      "each; without it such a project is refused");
}

LimitsAllowance limits_reported() { return {.command = {}, .allowed = true}; }

}  // namespace vgaintro::app
