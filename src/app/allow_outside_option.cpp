/*
 * Registers a repeatable option whose check also does the storing: each value is tested as it is
 * parsed and joins the target's list only when it resolves to something that exists.
 */
#include "app/allow_outside_option.hpp"

#include <filesystem>
#include <system_error>

namespace vgaintro::app {

Option add_allow_outside_option(Command& command, OutsideAllowance& target) {
  target.command = command.spec().name;
  return add_checked_option(
             command, "--allow-outside", "PATH",
             "let a project's files come from PATH too (a folder or a file; give the option "
             "again for more); without it every file must lie inside the project folder "
             "(fonts: or the system's font folders), and a link that leads out of PATH is "
             "still refused",
             [&target](const std::string& value) -> std::string {
               if (value.empty()) return "needs a PATH, not ''";
               // Said now: a PATH that names nothing would otherwise allow nothing unnoticed.
               std::error_code error;
               // Only success or failure matters here: the resolved path is dropped and the list
               // keeps the text as it was typed, so a relative PATH is still relative when the
               // builder gets it.
               [[maybe_unused]] const auto real = std::filesystem::canonical(value, error);
               if (error) {
                 return "'" + value + "' cannot be followed (" + error.message() +
                        "); give a folder or file that exists";
               }
               target.paths.push_back(value);
               return {};
             })
      .repeatable();
}

}  // namespace vgaintro::app
