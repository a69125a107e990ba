/*
 * Defines an option whose text goes through parse_retrace_time when the command line is read: a
 * fault goes back as the message and leaves `target` alone, and a good value is stored there.
 */
#include "app/retrace_time_option.hpp"

#include "app/retrace_time.hpp"
#include "run/key_script.hpp"

namespace vgaintro::app {

Option add_retrace_time_option(Command& command, const std::string& names,
                               const std::string& placeholder, const std::string& help,
                               std::optional<std::uint64_t>& target) {
  return add_checked_option(
      command, names, placeholder, help, [&target](const std::string& value) -> std::string {
        const RetraceTime t = parse_retrace_time(value, run::kRetraceNumberLimit);
        if (!t.fault.empty()) return t.fault;
        target = t.retrace;
        return {};
      });
}

}  // namespace vgaintro::app
