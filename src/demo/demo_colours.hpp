// Where the demo intro keeps its colours. The picture, the font sheet and the message share one
// palette, so the ranges that the message cycles or copies are fixed here once.
#pragma once

#include <cstdint>
#include <span>

namespace vgaintro::demo {

struct ColourRange {
  std::uint8_t first;
  std::uint8_t count;
  // The first colour after the range, as the cycle and copy commands take it.
  [[nodiscard]] constexpr std::uint8_t end() const {
    return static_cast<std::uint8_t>(first + count);
  }
  [[nodiscard]] constexpr std::uint8_t at(int i) const {
    return static_cast<std::uint8_t>(first + i);
  }
};

namespace colours {

inline constexpr std::uint8_t kBlack = 0;
inline constexpr ColourRange kSky{1, 31};
// A cyclic rainbow no pixel uses: copied over the font body to recolour the text.
inline constexpr ColourRange kFontRainbow{32, 16};
inline constexpr ColourRange kSun{48, 16};
inline constexpr ColourRange kMountain{64, 16};
// The lines that run toward the horizon, darker with distance.
inline constexpr ColourRange kGridLine{80, 16};
// One phase of the ground's distance per colour; rotating the range moves the lines closer.
inline constexpr ColourRange kGround{96, 16};
// A fire gradient no pixel uses: the second colouring of the text.
inline constexpr ColourRange kFontFire{112, 16};
// A cyclic shine across the logo.
inline constexpr ColourRange kLogo{128, 16};
inline constexpr std::uint8_t kLogoHighlight = 144;
inline constexpr std::uint8_t kLogoOutline = 145;
inline constexpr std::uint8_t kLogoShadow = 146;
// A cyclic rainbow laid around the frame of the message band.
inline constexpr ColourRange kFrame{160, 32};
inline constexpr ColourRange kFontBody{192, 16};
inline constexpr std::uint8_t kFontHighlight = 208;
inline constexpr std::uint8_t kFontEdge = 209;
inline constexpr std::uint8_t kFontShadow = 210;
// One bright value among dim ones: rotated, the stars twinkle.
inline constexpr ColourRange kStar{211, 4};
// The copper-bar background of every glyph cell, one colour per two glyph rows.
inline constexpr ColourRange kBand{224, 16};
inline constexpr std::uint8_t kPanelDark = 240;
inline constexpr std::uint8_t kPanelInner = 241;
inline constexpr std::uint8_t kPanelLight = 242;
inline constexpr std::uint8_t kHorizonGlow = 243;
// The far ground, where the cycled lines would be finer than a pixel row.
inline constexpr std::uint8_t kGroundHaze = 244;
inline constexpr std::uint8_t kWhite = 255;

}  // namespace colours

// The 768 bytes of the picture's palette, 6-bit components.
void write_demo_palette(std::span<std::uint8_t, 768> palette);

}  // namespace vgaintro::demo
