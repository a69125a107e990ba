/*
 * Adds --keys to a command, with help text built from the host's own retrace limit and key names,
 * and a check that hands a parse error back as the option's message.
 */
#include "app/key_list_option.hpp"

#include "io/decimal_number.hpp"

namespace vgaintro::app {

Option add_key_list_option(Command& command, std::vector<host::KeyEvent>& target,
                           const std::string& what) {
  return add_checked_option(command, "--keys", "LIST",
                            what + ": KEY@N,... delivers KEY during the wait of retrace N (N in " +
                                io::range_text(0, host::kRetraceNumberLimit) + "); KEY is " +
                                host::key_names() + "; '' for none",
                            [&target](const std::string& value) -> std::string {
                              try {
                                // A parse that throws never reaches the assignment, so a refused
                                // list leaves target as it was.
                                target = host::parse_key_script(value);
                              } catch (const host::KeyScriptError& e) {
                                return e.what();
                              }
                              // An empty string means the value is accepted.
                              return {};
                            });
}

}  // namespace vgaintro::app
