#include "app/engine_option.hpp"

namespace vgaintro::app {

Option add_engine_option(Command& command, std::string& target, const std::string& help) {
  return add_choice_option(command, "--engine", target, {"native", "x86"}, help);
}

host::Engine engine_named(const std::string& choice) {
  return choice == "x86" ? host::Engine::x86 : host::Engine::native;
}

}  // namespace vgaintro::app
