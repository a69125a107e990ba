// Exit statuses of the vgaintro command.
#pragma once

#include "host/headless_runner.hpp"

namespace vgaintro::app {

// 0..255 otherwise: the presentation's own exit code (0 for every well-formed intro).
inline constexpr int kExitRunFailure = 1;  // a run-time failure, such as no display
inline constexpr int kExitBadInput = 2;    // bad input or usage
inline constexpr int kExitRetraceBound = host::kExitRetraceBound;  // --max-retraces stopped it
inline constexpr int kExitLimitsBroken = 4;  // inspect --check: the image breaks its limits

}  // namespace vgaintro::app
