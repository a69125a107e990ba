/*
 * Registers `--engine` with the choices native and x86, and maps every text but "x86" to the
 * native engine.
 */
#include "app/engine_option.hpp"

namespace vgaintro::app {

Option add_engine_option(Command& command, std::string& target, const std::string& help) {
  return add_choice_option(command, "--engine", target, {"native", "x86"}, help);
}

run::Engine engine_named(const std::string& choice) {
  return choice == "x86" ? run::Engine::x86 : run::Engine::native;
}

}  // namespace vgaintro::app
