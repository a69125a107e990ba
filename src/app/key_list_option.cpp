/*
 * Registers --keys with a checker that works in two steps: key_list_in_retraces turns the text
 * into a list in retraces, then parse_key_script makes the events from it.
 */
#include "app/key_list_option.hpp"

#include "app/retrace_time.hpp"
#include "io/decimal_number.hpp"

namespace vgaintro::app {

Option add_key_list_option(Command& command, std::vector<run::KeyEvent>& target,
                           const std::string& what) {
  return add_checked_option(
      command, "--keys", "LIST",
      what + ": KEY@N,... delivers KEY during the wait of retrace N (N in " +
          io::range_text(0, run::kRetraceNumberLimit) + ", or seconds such as esc@12.5s); KEY is " +
          run::key_names() + "; '' for none",
      [&target](const std::string& value) -> std::string {
        try {
          std::string fault;
          const std::string list = key_list_in_retraces(value, run::kRetraceNumberLimit, &fault);
          if (!fault.empty()) return fault;
          // Reached only without a fault, and a throw skips the assignment, so a refused list
          // leaves the target unchanged.
          target = run::parse_key_script(list);
        } catch (const run::KeyScriptError& e) {
          return e.what();
        }
        return {};
      });
}

}  // namespace vgaintro::app
