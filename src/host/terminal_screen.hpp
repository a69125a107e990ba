// The closing 80x25 text screen written into the user's terminal: ANSI colour text with the
// characters in UTF-8, then the cursor moved to where the presentation left it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "pc/pc.hpp"

namespace vgaintro::host {

// `cells` holds 80 x 25 character/attribute pairs (4,000 bytes; fewer leave the rest blank).
// Colours are the terminal's 16 SGR colours in VGA order (bit 3 of the foreground as the bright
// set, bit 7 as blink), so the text keeps the user's own colour scheme. Every row ends with the
// attributes reset. The screen is written from the terminal's current line on, and the output
// ends with the terminal's cursor at `cursor`, counted from the screen's first row. A terminal
// narrower than 80 `columns` gets each row clipped to its width (a wrapped row would push the
// screen out of shape) and the cursor kept inside it.
std::string ansi_text_screen(std::span<const std::uint8_t> cells, pc::TextCursor cursor,
                             int columns = 80);

// The width of the terminal on `fd`: its window size, else $COLUMNS, else 80.
int terminal_columns(int fd);

}  // namespace vgaintro::host
