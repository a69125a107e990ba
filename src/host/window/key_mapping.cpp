#include "host/window/key_mapping.hpp"

namespace vgaintro::host::window {

// SDL's scan codes are the usages of the USB keyboard page.
static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_ESCAPE == 0x29 && SDL_SCANCODE_LCTRL == 0xE0);

const pc::KeyboardKey* set1_key(SDL_Scancode scancode) {
  if (scancode <= SDL_SCANCODE_UNKNOWN) return nullptr;
  return pc::keyboard_key_of_usage(static_cast<unsigned>(scancode));
}

std::vector<std::uint8_t> set1_bytes(SDL_Scancode scancode, KeyAction action) {
  const pc::KeyboardKey* key = set1_key(scancode);
  if (key == nullptr) return {};
  return pc::set1_bytes(*key, action);
}

}  // namespace vgaintro::host::window
