// The keyboard filter: while installed on interrupt vector 9, only the presses of Esc, keypad
// minus and keypad plus reach the previous handler; every other byte is acknowledged and dropped.
#pragma once

#include <cstdint>

#include "pc/keyboard_keys.hpp"
#include "pc/pc.hpp"
#include "program/program.hpp"

namespace vgaintro::sequence {

// Set-1 press codes that the filter hands on to the previous handler.
inline constexpr std::uint8_t kEscPressCode = pc::make_code("Escape");
inline constexpr std::uint8_t kKeypadMinusPressCode = pc::make_code("NumpadSubtract");
inline constexpr std::uint8_t kKeypadPlusPressCode = pc::make_code("NumpadAdd");

// True for the bytes the filter hands on: the presses that end the presentation.
constexpr bool key_filter_passes(std::uint8_t code) {
  return code == kEscPressCode || code == kKeypadMinusPressCode || code == kKeypadPlusPressCode;
}

// Where the filter's code lies: the first routine of the code area, right after the vector
// slot, in the program's own segment.
inline constexpr pc::FarPtr kKeyFilterAddress{pc::kProgramSegment, 0x0007};

// Saves vector 9 in the image's vector slot and points vector 9 at the filter.
void install_key_filter(Program& program);
// Puts the saved vector back into vector 9; the slot keeps it.
void remove_key_filter(Program& program);

// The interrupt 9 handler itself; entered through vector 9 only.
void key_filter_isr(pc::Pc& pc);

}  // namespace vgaintro::sequence
