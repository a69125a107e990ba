// The options a command builds a project folder with: the places outside it that its files may
// come from (--allow-outside) and what becomes of data outside the limits of a well-formed intro
// (--allow-out-of-limits), with the command named in the messages that suggest either.
#pragma once

#include "app/allow_out_of_limits_option.hpp"
#include "app/allow_outside_option.hpp"
#include "authoring/project_builder.hpp"

namespace vgaintro::app {

authoring::BuildOptions project_build_options(const OutsideAllowance& outside,
                                              const LimitsAllowance& limits);

}  // namespace vgaintro::app
