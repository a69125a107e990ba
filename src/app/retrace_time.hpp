// A point in emulated time as typed: a retrace number ("875") or seconds with an "s" ("12.5s",
// up to three decimals), which count retraces at the emulated 70.086 Hz, rounded to the nearest.
#pragma once

#include <cstdint>
#include <string>

namespace vgaintro::app {

// The retrace of `text` in 0..largest, or nothing and what is wrong (a phrase for after the
// value's name) in the return value.
struct RetraceTime {
  std::uint64_t retrace = 0;
  std::string fault;  // empty when taken
};
RetraceTime parse_retrace_time(const std::string& text, std::uint64_t largest);

// The key list with every "KEY@Ss" made "KEY@N"; a time that is not one is left as it is, for
// the key list's own message.
std::string key_list_in_retraces(const std::string& list, std::uint64_t largest);

}  // namespace vgaintro::app
