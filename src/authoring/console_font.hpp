// A PSF console font (8 x 16 glyphs in code page 437 order) painted into font sheet cells,
// each dot scaled up to a square of pixels.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "authoring/glyph_cell.hpp"
#include "render/psf_font.hpp"

namespace vgaintro::authoring {

// A console font file's bytes as they are or, when gzip-compressed, unpacked; at most
// `max_bytes` of them (a larger file is a render::FontError, as is a damaged stream).
std::vector<std::uint8_t> console_font_bytes(std::span<const std::uint8_t> file,
                                             const std::string& name, std::size_t max_bytes);

// Draws the glyph of CP437 code `codes[i]` into the cell at `cell_offsets[i]`; `style`'s cell is
// 8 x 16 dots times `scale`.
void render_console_font(const render::TextFont& font, int scale, const CellStyle& style,
                         const std::vector<std::uint8_t>& codes,
                         const std::vector<std::uint16_t>& cell_offsets,
                         std::span<std::uint8_t, 64000> sheet);

}  // namespace vgaintro::authoring
