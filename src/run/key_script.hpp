// The headless key script: comma-separated items KEY@N, each delivered during the wait of
// retrace N. A raw byte `0xNN` is one byte; a key name is its set-1 make code at N and its
// break code at N + 1.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vgaintro::run {

// The largest retrace number a user may give (in a key list, --max-retraces, --snapshot-at):
// about 165 days of emulated time at 70 Hz, far beyond any intro, and small enough that N + 1
// never wraps.
inline constexpr std::uint64_t kRetraceNumberLimit = 1'000'000'000;

struct KeyEvent {
  std::uint64_t wait_index = 0;
  std::uint8_t byte = 0;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

class KeyScriptError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The set-1 make code of a key name, or nothing for an unknown name.
std::optional<std::uint8_t> make_code_of(std::string_view name);

// The key names the script knows, for help texts.
std::string key_names();

// Events in delivery order: by wait, and within one wait in the order of the list. Retrace
// numbers follow the one rule for numbers (decimal digits only) in 0..kRetraceNumberLimit.
// Throws KeyScriptError with a phrase that follows the option's name ("item 'esc' has no @N").
std::vector<KeyEvent> parse_key_script(std::string_view list);

}  // namespace vgaintro::run
