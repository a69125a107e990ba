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

// The key list with every "KEY@Ss" made "KEY@N". An item whose seconds are no retrace in
// 0..largest (too late, too many decimals) is said in `fault` when given, else left as it is.
std::string key_list_in_retraces(const std::string& list, std::uint64_t largest,
                                 std::string* fault = nullptr);

}  // namespace vgaintro::app
