/*
 * Gets a console font's bytes out of its file and, separately, draws glyphs of a loaded font into
 * the sheet. Drawing turns each code's glyph into a mask of one cell, which paint_cell then
 * colours.
 */
#include "authoring/console_font.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstdint>

namespace vgaintro::authoring {

std::vector<std::uint8_t> console_font_bytes(std::span<const std::uint8_t> file,
                                             const std::string& name, std::size_t max_bytes) {
  const bool gzip = file.size() >= 2 && file[0] == 0x1F && file[1] == 0x8B;
  if (!gzip) return {file.begin(), file.end()};
  z_stream stream{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
  // format.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) throw render::FontError("zlib cannot start");
  std::vector<std::uint8_t> out(max_bytes + 1);
  // The cast only satisfies zlib's field type, since inflate reads its input without writing to
  // it.
  stream.next_in = const_cast<Bytef*>(file.data());
  stream.avail_in = static_cast<uInt>(std::min<std::size_t>(file.size(), UINT32_MAX));
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  // One call: the output buffer bounds the work, whatever the stream claims.
  const int result = inflate(&stream, Z_FINISH);
  const std::size_t produced = out.size() - stream.avail_out;
  inflateEnd(&stream);
  if (result != Z_STREAM_END) {
    throw render::FontError("'" + name + "' " +
                            (produced > max_bytes
                                 ? "unpacks to more than " + std::to_string(max_bytes) +
                                       " bytes, far more than a console font"
                                 : std::string("is a damaged gzip stream")));
  }
  out.resize(produced);
  return out;
}

void render_console_font(const render::TextFont& font, int scale, const CellStyle& style,
                         const std::vector<std::uint8_t>& codes,
                         const std::vector<std::uint16_t>& cell_offsets,
                         std::span<std::uint8_t, 64000> sheet) {
  // One buffer serves all the glyphs: the loops below rewrite every entry, so nothing of the
  // previous glyph remains.
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(style.cell_width * style.cell_height));
  for (std::size_t i = 0; i < codes.size() && i < cell_offsets.size(); ++i) {
    const auto& rows = font.glyphs[codes[i]];
    for (int y = 0; y < style.cell_height; ++y) {
      for (int x = 0; x < style.cell_width; ++x) {
        // At scale 2, pixels 0 and 1 both fall in dot 0 and pixel 15 in dot 7; scale must not be
        // zero.
        const int dot_x = x / scale, dot_y = y / scale;
        // The range tests come first because a cell may be larger than the scaled glyph; its extra
        // pixels stay uncovered. Bit 0x80 is the leftmost dot.
        const bool set = dot_y < render::kGlyphHeight && dot_x < render::kGlyphWidth &&
                         (rows[static_cast<std::size_t>(dot_y)] & (0x80 >> dot_x)) != 0;
        mask[static_cast<std::size_t>(y * style.cell_width + x)] = set ? 1 : 0;
      }
    }
    // A sheet offset counts pixels along rows of 320, so 3210 is column 10 of row 10.
    paint_cell(mask, style, cell_offsets[i] % 320, cell_offsets[i] / 320, sheet);
  }
}

}  // namespace vgaintro::authoring
