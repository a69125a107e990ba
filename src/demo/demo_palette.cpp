#include <algorithm>
#include <cmath>
#include <numbers>

#include "demo/demo_colours.hpp"

namespace vgaintro::demo {

namespace {

struct Colour {
  double r, g, b;
};

Colour mix(Colour a, Colour b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// A fully saturated hue, 0..1 once around the colour wheel, scaled to 6 bits.
Colour hue(double h) {
  const double x = h * 6.0;
  const int sector = static_cast<int>(std::floor(x)) % 6;
  const double f = x - std::floor(x);
  switch (sector) {
    case 0:
      return {63, 63 * f, 0};
    case 1:
      return {63 * (1 - f), 63, 0};
    case 2:
      return {0, 63, 63 * f};
    case 3:
      return {0, 63 * (1 - f), 63};
    case 4:
      return {63 * f, 0, 63};
    default:
      return {63, 0, 63 * (1 - f)};
  }
}

class PaletteWriter {
 public:
  explicit PaletteWriter(std::span<std::uint8_t, 768> bytes) : bytes_(bytes) {}

  void set(int index, Colour c) {
    auto component = [](double v) {
      return static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 63));
    };
    bytes_[3 * index] = component(c.r);
    bytes_[3 * index + 1] = component(c.g);
    bytes_[3 * index + 2] = component(c.b);
  }

  // A straight blend from `a` at the range's first colour to `b` at its last.
  void ramp(ColourRange range, Colour a, Colour b) {
    for (int i = 0; i < range.count; ++i) {
      set(range.at(i), mix(a, b, range.count == 1 ? 0.0 : i / (range.count - 1.0)));
    }
  }

 private:
  std::span<std::uint8_t, 768> bytes_;
};

}  // namespace

void write_demo_palette(std::span<std::uint8_t, 768> palette) {
  using namespace colours;
  std::fill(palette.begin(), palette.end(), 0);
  PaletteWriter p(palette);
  const Colour black{0, 0, 0};
  const Colour white{63, 63, 63};

  // Night sky: deep navy at the top through violet to a warm pink at the horizon.
  for (int i = 0; i < kSky.count; ++i) {
    const double t = i / (kSky.count - 1.0);
    const Colour c = t < 0.55 ? mix({1, 0, 9}, {18, 2, 30}, t / 0.55)
                              : mix({18, 2, 30}, {56, 14, 36}, (t - 0.55) / 0.45);
    p.set(kSky.at(i), c);
  }
  for (int i = 0; i < kFontRainbow.count; ++i) {
    p.set(kFontRainbow.at(i), mix(hue(i / 16.0), white, 0.15));
  }
  p.ramp(kSun, {63, 61, 22}, {60, 8, 34});
  // Mountains: near-black violet at the foot, lighter toward the ridge.
  p.ramp(kMountain, {4, 0, 12}, {26, 6, 38});
  p.ramp(kGridLine, {20, 2, 26}, {63, 18, 56});
  // The ground's phases: one bright line colour, a soft colour either side, dark ground.
  for (int i = 0; i < kGround.count; ++i) p.set(kGround.at(i), {5, 0, 12});
  p.set(kGround.at(0), {63, 24, 60});
  p.set(kGround.at(1), {30, 6, 34});
  p.set(kGround.at(kGround.count - 1), {18, 3, 24});
  for (int i = 0; i < kFontFire.count; ++i) {
    const double t = i / (kFontFire.count - 1.0);
    p.set(kFontFire.at(i), t < 0.5 ? mix({63, 63, 44}, {63, 44, 0}, t / 0.5)
                                   : mix({63, 44, 0}, {44, 4, 0}, (t - 0.5) / 0.5));
  }
  // Metal shine: dark blue through cyan to white and back, so the rotation has no seam.
  for (int i = 0; i < kLogo.count; ++i) {
    const double v = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / kLogo.count);
    p.set(kLogo.at(i), v < 0.7 ? mix({6, 10, 34}, {20, 50, 63}, v / 0.7)
                               : mix({20, 50, 63}, white, (v - 0.7) / 0.3));
  }
  p.set(kLogoHighlight, white);
  p.set(kLogoOutline, {2, 0, 8});
  p.set(kLogoShadow, {0, 0, 3});
  for (int i = 0; i < kFrame.count; ++i) p.set(kFrame.at(i), hue(i / 32.0));
  // Chrome: sky blue to white above the mid line, dark earth below it, up to pale gold.
  for (int i = 0; i < kFontBody.count; ++i) {
    const Colour c = i < 8 ? mix({18, 30, 58}, {60, 63, 63}, i / 7.0)
                           : mix({22, 10, 4}, {63, 54, 30}, (i - 8) / 7.0);
    p.set(kFontBody.at(i), c);
  }
  p.set(kFontHighlight, white);
  p.set(kFontEdge, {6, 4, 16});
  p.set(kFontShadow, {0, 0, 4});
  p.set(kStar.at(0), white);
  p.set(kStar.at(1), {34, 34, 44});
  p.set(kStar.at(2), {16, 16, 26});
  p.set(kStar.at(3), {34, 34, 44});
  // The band's copper bar: dark at both edges, brightest across the middle.
  for (int i = 0; i < kBand.count; ++i) {
    const double v = 1.0 - std::abs(2.0 * i / (kBand.count - 1.0) - 1.0);
    p.set(kBand.at(i), mix({2, 0, 8}, {12, 4, 26}, v));
  }
  p.set(kPanelDark, {1, 0, 4});
  p.set(kPanelInner, {3, 1, 10});
  p.set(kPanelLight, {40, 40, 52});
  p.set(kHorizonGlow, {63, 40, 54});
  p.set(kGroundHaze, {8, 1, 16});
  p.set(kWhite, white);
  p.set(kBlack, black);
}

}  // namespace vgaintro::demo
