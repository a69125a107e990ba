// A font file that a project draws through FreeType, from untrusted bytes: TrueType or OpenType
// at a size taken from the input (with the search for the largest size that fits), or a BDF or
// PCF bitmap font at its first strike and a scale taken from the input.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "authoring/truetype_font.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vgaintro::authoring;
  if (size < 1) return 0;
  const std::uint8_t choice = data[0];
  const std::span<const std::uint8_t> file(data + 1, size - 1);
  const std::vector<char32_t> characters = {U'A', U'g', U'@', U'W', U'\u00e9'};
  const std::vector<std::uint16_t> cells = {0, 40, 80, 120, 160};
  std::vector<std::uint8_t> sheet(64000);
  const std::span<std::uint8_t, 64000> sheet_span(sheet.data(), 64000);
  try {
    const FontKind kind = font_kind(file);
    if (kind.scalable) {
      TrueTypeStyle style;
      style.cell_width = 24;
      style.cell_height = 28;
      style.has_outline = (choice & 0x80) != 0;
      style.pixel_size = 4 + choice % 60;
      (void)render_truetype(file, style, characters, cells, sheet_span);
      if ((choice & 0x40) != 0) (void)largest_fitting_size(file, style, characters);
    } else if (!kind.strikes.empty()) {
      const int scale = 1 + choice % 4;
      CellStyle style;
      style.cell_width = std::clamp(kind.strikes[0].cell_width * scale, 1, 40);
      style.cell_height = std::clamp(kind.strikes[0].cell_height * scale, 1, 50);
      (void)render_bitmap_font(file, 0, scale, style, characters, cells, sheet_span);
    }
  } catch (const FontInputError&) {
  }
  return 0;
}
