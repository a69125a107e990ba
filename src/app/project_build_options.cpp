/*
 * Turns the two parsed allowances into builder options, starting from the limits setting, then
 * adding the outside paths and the suggested commands, the limits one only when it is set.
 */
#include "app/project_build_options.hpp"

namespace vgaintro::app {

authoring::BuildOptions project_build_options(const OutsideAllowance& outside,
                                              const LimitsAllowance& limits) {
  authoring::BuildOptions options = authoring::out_of_limits_allowed(limits.allowed);
  options.allowed_outside.assign(outside.paths.begin(), outside.paths.end());
  options.allow_outside_command = "vgaintro " + outside.command;
  if (!limits.command.empty()) options.allow_out_of_limits_command = "vgaintro " + limits.command;
  return options;
}

}  // namespace vgaintro::app
