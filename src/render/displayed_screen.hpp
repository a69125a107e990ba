// What the display shows of the emulated PC at a retrace, as colour indices: the picture every
// still and recording is made from.
#pragma once

#include <cstdint>

#include "pc/pc.hpp"
#include "render/mode13_scanout.hpp"
#include "render/psf_font.hpp"

namespace vgaintro::render {

// At retrace `frame`: the 320x400 scan lines in mode 13h, else the 720x400 dots of the text
// screen drawn in `font`, whose blinking follows the frame count.
IndexedScreen displayed_screen(const pc::Pc& pc, std::uint64_t frame, const TextFont& font);

// The same with the system's console font (kDefaultFontPath), read once, when text mode is
// first shown. Throws FontError, saying what installs the font, when it cannot be read.
IndexedScreen displayed_screen(const pc::Pc& pc, std::uint64_t frame);

}  // namespace vgaintro::render
