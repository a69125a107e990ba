// Code page 437, the character set of the VGA's text-mode font ROM.
#pragma once

#include <cstdint>
#include <string>

namespace vgaintro::render {

// The Unicode character that the glyph of CP437 byte `byte` shows. The bytes below 20h and 7Fh
// are the ROM's pictures (faces, card suits, arrows, the house), not control characters; 00h
// shows blank and maps to a space.
char32_t cp437_to_unicode(std::uint8_t byte);

// UTF-8 bytes of one Unicode character.
void append_utf8(std::string& out, char32_t c);

}  // namespace vgaintro::render
