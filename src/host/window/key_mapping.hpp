// Host keys as a PC keyboard sends them. SDL numbers the keys by their USB usage, by which the
// PC's own key table (pc/keyboard_keys.hpp) knows each of its keys.
#pragma once

#include <SDL_scancode.h>

#include <cstdint>
#include <vector>

#include "pc/keyboard_keys.hpp"

namespace vgaintro::host::window {

using pc::KeyAction;

// The PC's key in the place of the host's; null for keys a PC keyboard does not have.
const pc::KeyboardKey* set1_key(SDL_Scancode scancode);

// The bytes the keyboard sends for one key event; empty for keys it does not have.
std::vector<std::uint8_t> set1_bytes(SDL_Scancode scancode, KeyAction action);

}  // namespace vgaintro::host::window
