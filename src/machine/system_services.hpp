// The keyboard BIOS and DOS services the presentation calls: INT 16h 01h and 00h, INT 21h 09h
// and 4Ch.
#pragma once

#include <cstdint>

#include "pc/pc.hpp"

namespace vgaintro::machine {

// INT 16h 01h: true when the BIOS keyboard buffer holds a key; the key stays there.
bool key_available(pc::Pc& pc);

// INT 16h 00h: takes the oldest key out of the buffer and returns its word.
std::uint16_t read_key(pc::Pc& pc);

// INT 21h 09h: writes the text at `text` up to, not including, its first "$".
void print_dollar_string(pc::Pc& pc, pc::FarPtr text);

// INT 21h 4Ch: ends the program with `code`.
[[noreturn]] void exit_program(pc::Pc& pc, std::uint8_t code);

}  // namespace vgaintro::machine
