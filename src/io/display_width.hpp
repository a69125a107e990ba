// How many columns of a terminal a character takes: 2 for the wide and fullwidth characters of
// East Asian scripts and for emoji, 0 for combining marks and other characters that attach to
// the one before, 1 for the rest. The C library's wcwidth() would need a UTF-8 locale, which
// the program does not set (its number parsing relies on the "C" locale).
#pragma once

namespace vgaintro::io {

int display_width(char32_t c);

}  // namespace vgaintro::io
