// Host keys as a PC keyboard sends them: set-1 scan codes, a make code on press (again for
// every typematic repeat), the make code with bit 7 set on release, E0h before the keys that
// the enhanced keyboard added.
#pragma once

#include <SDL_scancode.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace vgaintro::host::window {

struct Set1Key {
  std::uint8_t make = 0;
  bool extended = false;  // sent after an E0h prefix
  friend constexpr bool operator==(Set1Key, Set1Key) = default;
};

// The key's set-1 code; nothing for keys a PC keyboard does not have (and for Pause and Print
// Screen, whose byte sequences are their own: see set1_bytes).
std::optional<Set1Key> set1_key(SDL_Scancode scancode);

enum class KeyAction { press, repeat, release };

// The bytes the keyboard sends for one key event; empty for keys it does not have.
std::vector<std::uint8_t> set1_bytes(SDL_Scancode scancode, KeyAction action);

}  // namespace vgaintro::host::window
