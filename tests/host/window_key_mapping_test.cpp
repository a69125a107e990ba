/*
 * Checks the translation of SDL scancodes into the bytes a PC keyboard sends in scan code set 1.
 * The table kKeys gives the press and release bytes for each listed key, and two tests run through
 * it: one for press and release, one for repeats. The other tests need no table: they check that
 * letters and digits have distinct plain codes, and that keys without a set 1 code give no bytes.
 */
#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <set>

#include "host/window/key_mapping.hpp"

namespace vgaintro::host::window {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The byte strings are complete, prefixes included. An empty release means the key sends nothing
// when it is let go.
struct KeyCase {
  SDL_Scancode scancode;
  Bytes press, release;
};

// What an enhanced keyboard sends in scan code set 1.
const KeyCase kKeys[] = {
    {SDL_SCANCODE_ESCAPE, {0x01}, {0x81}},
    {SDL_SCANCODE_1, {0x02}, {0x82}},
    {SDL_SCANCODE_0, {0x0B}, {0x8B}},
    {SDL_SCANCODE_BACKSPACE, {0x0E}, {0x8E}},
    {SDL_SCANCODE_Q, {0x10}, {0x90}},
    {SDL_SCANCODE_P, {0x19}, {0x99}},
    {SDL_SCANCODE_RETURN, {0x1C}, {0x9C}},
    {SDL_SCANCODE_LCTRL, {0x1D}, {0x9D}},
    {SDL_SCANCODE_A, {0x1E}, {0x9E}},
    {SDL_SCANCODE_L, {0x26}, {0xA6}},
    {SDL_SCANCODE_GRAVE, {0x29}, {0xA9}},
    {SDL_SCANCODE_LSHIFT, {0x2A}, {0xAA}},
    {SDL_SCANCODE_BACKSLASH, {0x2B}, {0xAB}},
    {SDL_SCANCODE_Z, {0x2C}, {0xAC}},
    {SDL_SCANCODE_M, {0x32}, {0xB2}},
    {SDL_SCANCODE_SLASH, {0x35}, {0xB5}},
    {SDL_SCANCODE_RSHIFT, {0x36}, {0xB6}},
    {SDL_SCANCODE_KP_MULTIPLY, {0x37}, {0xB7}},
    {SDL_SCANCODE_LALT, {0x38}, {0xB8}},
    {SDL_SCANCODE_SPACE, {0x39}, {0xB9}},
    {SDL_SCANCODE_CAPSLOCK, {0x3A}, {0xBA}},
    {SDL_SCANCODE_F1, {0x3B}, {0xBB}},
    {SDL_SCANCODE_F10, {0x44}, {0xC4}},
    {SDL_SCANCODE_NUMLOCKCLEAR, {0x45}, {0xC5}},
    {SDL_SCANCODE_KP_7, {0x47}, {0xC7}},
    {SDL_SCANCODE_KP_MINUS, {0x4A}, {0xCA}},
    {SDL_SCANCODE_KP_5, {0x4C}, {0xCC}},
    {SDL_SCANCODE_KP_PLUS, {0x4E}, {0xCE}},
    {SDL_SCANCODE_KP_0, {0x52}, {0xD2}},
    {SDL_SCANCODE_KP_PERIOD, {0x53}, {0xD3}},
    {SDL_SCANCODE_NONUSBACKSLASH, {0x56}, {0xD6}},
    {SDL_SCANCODE_KP_ENTER, {0xE0, 0x1C}, {0xE0, 0x9C}},
    {SDL_SCANCODE_RCTRL, {0xE0, 0x1D}, {0xE0, 0x9D}},
    {SDL_SCANCODE_KP_DIVIDE, {0xE0, 0x35}, {0xE0, 0xB5}},
    {SDL_SCANCODE_RALT, {0xE0, 0x38}, {0xE0, 0xB8}},
    {SDL_SCANCODE_HOME, {0xE0, 0x47}, {0xE0, 0xC7}},
    {SDL_SCANCODE_UP, {0xE0, 0x48}, {0xE0, 0xC8}},
    {SDL_SCANCODE_PAGEUP, {0xE0, 0x49}, {0xE0, 0xC9}},
    {SDL_SCANCODE_LEFT, {0xE0, 0x4B}, {0xE0, 0xCB}},
    {SDL_SCANCODE_RIGHT, {0xE0, 0x4D}, {0xE0, 0xCD}},
    {SDL_SCANCODE_END, {0xE0, 0x4F}, {0xE0, 0xCF}},
    {SDL_SCANCODE_DOWN, {0xE0, 0x50}, {0xE0, 0xD0}},
    {SDL_SCANCODE_PAGEDOWN, {0xE0, 0x51}, {0xE0, 0xD1}},
    {SDL_SCANCODE_INSERT, {0xE0, 0x52}, {0xE0, 0xD2}},
    {SDL_SCANCODE_DELETE, {0xE0, 0x53}, {0xE0, 0xD3}},
    {SDL_SCANCODE_LGUI, {0xE0, 0x5B}, {0xE0, 0xDB}},
    {SDL_SCANCODE_APPLICATION, {0xE0, 0x5D}, {0xE0, 0xDD}},
    {SDL_SCANCODE_PRINTSCREEN, {0xE0, 0x2A, 0xE0, 0x37}, {0xE0, 0xB7, 0xE0, 0xAA}},
    {SDL_SCANCODE_PAUSE, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}},
};

// A plain release is the make code plus 80h, and an extended key repeats the E0h before it: right
// Ctrl gives E0 1D, then E0 9D. Two keys break the pattern. Print Screen sends two extended codes
// and releases them in reverse order, and Pause sends its make and break codes together on the
// press.
TEST(WindowKeyMapping, HostKeysSendSet1MakeAndBreakCodesWithE0ForExtendedKeys) {
  for (const auto& k : kKeys) {
    EXPECT_EQ(set1_bytes(k.scancode, KeyAction::press), k.press) << SDL_GetScancodeName(k.scancode);
    EXPECT_EQ(set1_bytes(k.scancode, KeyAction::release), k.release)
        << SDL_GetScancodeName(k.scancode);
  }
}

TEST(WindowKeyMapping, TypematicRepeatsResendTheMakeCode) {
  for (const auto& k : kKeys) {
    // Pause is the exception, since its press already holds the break codes and holding the key
    // down must add nothing. Print Screen repeats all four of its bytes.
    const Bytes expected = k.scancode == SDL_SCANCODE_PAUSE ? Bytes{} : k.press;
    EXPECT_EQ(set1_bytes(k.scancode, KeyAction::repeat), expected)
        << SDL_GetScancodeName(k.scancode);
  }
}

TEST(WindowKeyMapping, EveryLetterAndDigitHasItsOwnCode) {
  std::set<std::uint8_t> seen;
  // SDL numbers these keys without gaps, A to Z, then 1 to 9, then 0, so the loop covers exactly
  // 36 keys with 0 as the last.
  for (int s = SDL_SCANCODE_A; s <= SDL_SCANCODE_0; ++s) {
    const auto key = set1_key(static_cast<SDL_Scancode>(s));
    ASSERT_TRUE(key) << s;
    EXPECT_FALSE(key->extended);
    // Bit 7 must be clear in a make code, because it is what marks the release.
    EXPECT_LT(key->make, 0x80);
    // insert reports false for a value already in the set, so two keys that share a code fail
    // here, at the second one.
    EXPECT_TRUE(seen.insert(key->make).second) << SDL_GetScancodeName(static_cast<SDL_Scancode>(s));
  }
}

// A key with no mapping must give an empty result on both press and release; a release without its
// press would be a stray break code for the program.
TEST(WindowKeyMapping, KeysAPcKeyboardLacksSendNothing) {
  for (SDL_Scancode s : {SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_F13, SDL_SCANCODE_AUDIONEXT,
                         SDL_SCANCODE_VOLUMEUP, SDL_SCANCODE_KP_EQUALS}) {
    EXPECT_TRUE(set1_bytes(s, KeyAction::press).empty()) << s;
    EXPECT_TRUE(set1_bytes(s, KeyAction::release).empty()) << s;
  }
}

}  // namespace
}  // namespace vgaintro::host::window
