// The --keys list: any text is either a list of events or a KeyScriptError with a message.
#include <string_view>

#include "run/key_script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vgaintro::run;
  try {
    const auto events =
        parse_key_script(std::string_view(reinterpret_cast<const char*>(data), size));
    for (std::size_t i = 1; i < events.size(); ++i) {
      if (events[i].wait_index < events[i - 1].wait_index) __builtin_trap();  // out of order
    }
  } catch (const KeyScriptError&) {
  }
  return 0;
}
