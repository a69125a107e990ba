// Console fonts in the PSF formats (version 1 and 2, plain or gzip-compressed), reduced to what
// the VGA's character generator holds in text mode: 256 glyphs of 8 x 16 dots in CP437 order.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>

namespace vgaintro::render {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;

// The font the window uses when none is given: Debian's console-data ships it, CP437 order.
inline constexpr const char* kDefaultFontPath = "/usr/share/consolefonts/default8x16.psf.gz";

// A file that is not a usable font; what() is one line naming the file and the fault.
class FontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TextFont {
  // Row r of the glyph for character byte c: bit 7 is the leftmost dot.
  std::array<std::array<std::uint8_t, kGlyphHeight>, 256> glyphs{};
};

// A font file's bytes (already decompressed). When the font carries a Unicode table, each CP437
// byte takes the glyph mapped to its character, so fonts in other glyph orders show CP437 too;
// bytes whose character the table lacks take the glyph at their own index.
TextFont parse_psf(std::span<const std::uint8_t> file, const std::string& name);

// Reads a PSF file, gzip-compressed or not.
TextFont load_psf(const std::filesystem::path& path);

}  // namespace vgaintro::render
