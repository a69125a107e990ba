/*
 * Paints the demo's picture as palette indices, from back to front: sky and stars, sun, mountains,
 * ground, logo and frame, each layer overwriting what lies under it. The pixels themselves never
 * move; the ground, logo and frame step through colour ranges by position, so that rotating a
 * range in the palette makes them seem to. Drawing goes through Canvas, which drops pixels outside
 * the screen. The frame's place comes from the message path, the rest from constants here.
 */
#include "demo/demo_picture.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "demo/bitmap_font.hpp"
#include "demo/demo_colours.hpp"

namespace vgaintro::demo {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

class Canvas {
 public:
  explicit Canvas(std::span<std::uint8_t, 64000> pixels) : pixels_(pixels) {}
  void put(int x, int y, std::uint8_t c) {
    if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) pixels_[y * kWidth + x] = c;
  }
  [[nodiscard]] std::uint8_t get(int x, int y) const { return pixels_[y * kWidth + x]; }

 private:
  std::span<std::uint8_t, 64000> pixels_;
};

// 4 x 4 ordered dither thresholds, 0..15.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// A fixed-seed generator, so the picture is the same on every machine.
class Lcg {
 public:
  std::uint32_t next() {
    state_ = state_ * 1664525u + 1013904223u;
    // The low bits of this kind of generator repeat after short periods, so the lowest eight are
    // dropped.
    return state_ >> 8;
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

 private:
  std::uint32_t state_ = 0x1993u;
};

void draw_sky(Canvas& c) {
  const int levels = colours::kSky.count;
  for (int y = 0; y < kHorizon; ++y) {
    // Runs from 0 on the top row to the last sky colour on the row above the horizon.
    const double level = y * (levels - 1.0) / (kHorizon - 1.0);
    for (int x = 0; x < kWidth; ++x) {
      const int base = static_cast<int>(level);
      const double frac = level - base;
      // The fraction decides how many pixels of each 4 x 4 tile take the next colour: at 0.5, 8
      // exceeds the thresholds 0 to 7, which is half of them.
      const int step = frac * 16 > kBayer[y & 3][x & 3] ? 1 : 0;
      c.put(x, y, colours::kSky.at(std::min(levels - 1, base + step)));
    }
  }
  Lcg rng;
  for (int i = 0; i < 90; ++i) {
    const int x = rng.below(kWidth);
    // Stars stay in rows 0 to 87, clear of the lowest 30 rows of sky. Sun, mountains and logo may
    // still cover some.
    const int y = rng.below(kHorizon - 30);
    c.put(x, y, colours::kStar.at(rng.below(colours::kStar.count)));
  }
}

constexpr int kSunX = 160;
constexpr int kSunY = 94;
constexpr int kSunRadius = 46;

void draw_sun(Canvas& c) {
  const int top = kSunY - kSunRadius;
  const int stripes_from = kSunY - 14;
  for (int y = top; y < kHorizon; ++y) {
    // Cut lines that widen toward the horizon.
    if (y >= stripes_from) {
      const int d = y - stripes_from;
      // With d counted from row 80, the cuts start every eight rows and are 1, 2, 3, 4 and 5 rows
      // thick.
      if (d % 8 < 1 + d / 9) continue;
    }
    for (int x = kSunX - kSunRadius; x <= kSunX + kSunRadius; ++x) {
      const double dx = x - kSunX + 0.5;
      const double dy = y - kSunY + 0.5;
      if (dx * dx + dy * dy > kSunRadius * kSunRadius) continue;
      // The full disc would reach row 140, but it is cut off at the horizon, row 118. The gradient
      // is spread over the 70 rows above that, so its last colours are not lost.
      const int i = (y - top) * colours::kSun.count / (kHorizon - top);
      c.put(x, y, colours::kSun.at(std::clamp(i, 0, colours::kSun.count - 1)));
    }
  }
}

// Height above the horizon of the mountains at column x: high at both sides, low in the
// middle where the sun sets.
int mountain_height(int x) {
  // 0 at the centre column, growing to 1 at 120 columns away and staying there.
  const double side = std::min(1.0, std::abs(x - 160.0) / 120.0);
  const double ridge = 0.62 + 0.22 * std::sin(x * 0.071 + 0.4) + 0.12 * std::sin(x * 0.23 + 2.0) +
                       0.05 * std::sin(x * 0.61);
  // The ridge factor stays positive, so the height is at least 3, which is also its value at the
  // centre column.
  return 3 + static_cast<int>(std::lround(40.0 * std::pow(side, 1.4) * ridge));
}

void draw_mountains(Canvas& c) {
  const int n = colours::kMountain.count;
  for (int x = 0; x < kWidth; ++x) {
    const int h = mountain_height(x);
    const int top = kHorizon - h;
    // Slopes that face left catch the last light.
    const bool lit = x > 0 && mountain_height(x - 1) < h;
    for (int y = top; y < kHorizon; ++y) {
      // The shade falls from the ridge to the foot, three steps darker on unlit slopes. That can
      // go below 0 near the foot, so it is clamped when drawn.
      int i = (n - 1) - (y - top) * (n - 1) / std::max(1, h) - (lit ? 0 : 3);
      // The ridge row gets the lightest colour on lit and unlit slopes alike.
      if (y == top) i = n - 1;
      c.put(x, y, colours::kMountain.at(std::clamp(i, 0, n - 1)));
    }
  }
}

void draw_ground(Canvas& c) {
  for (int x = 0; x < kWidth; ++x) c.put(x, kHorizon, colours::kHorizonGlow);
  const int depth_rows = kHeight - kHorizon;
  for (int y = kHorizon + 1; y < kHeight; ++y) {
    // At least 1, so the divisions by dz and t below are defined.
    const int dz = y - kHorizon;
    // Distance of this row along the ground, in line spacings; its fraction is the phase.
    const double distance = 80.0 / dz;
    const double phase = distance - std::floor(distance);
    // At dz 40 the distance is 2.0, so the phase is 0 and the row gets the bright line colour. At
    // dz 32 it is 2.5, which gives colour 8, dark ground.
    std::uint8_t row_colour = colours::kGround.at(static_cast<int>(phase * colours::kGround.count));
    // Too far away for the lines to be told apart.
    if (dz < 8) row_colour = colours::kGroundHaze;
    const double t = static_cast<double>(dz) / depth_rows;
    // Pixel centres are one apart, so a half width of at least 0.5 keeps a distant line from
    // falling between two of them.
    const double half_width = std::max(0.5, 1.3 * t);
    const std::uint8_t line = colours::kGridLine.at(std::min(15, static_cast<int>(t * 17)));
    for (int x = 0; x < kWidth; ++x) {
      std::uint8_t colour = row_colour;
      // Lines toward the vanishing point, 44 pixels apart at the bottom edge.
      const double u = (x + 0.5 - 160.0) / (44.0 * t);
      const double nearest = std::round(u);
      // u counts line spacings; multiplying by 44 * t turns the distance to the nearest line back
      // into pixels.
      if (std::abs(u - nearest) * 44.0 * t <= half_width) colour = line;
      c.put(x, y, colour);
    }
  }
}

void draw_logo(Canvas& c) {
  constexpr std::string_view kTitle = "VGAINTRO";
  constexpr int kScale = 5;
  constexpr int kSize = kDesignSize * kScale;
  constexpr int kGap = 2;
  constexpr int kTop = 7;
  constexpr int kShadow = 3;
  const int width = static_cast<int>(kTitle.size()) * (kSize + kGap) - kGap;
  const int left = (kWidth - width) / 2;
  std::vector<GlyphMask> masks;
  // The design is used without a check, so kTitle may hold only characters that glyph_design
  // knows.
  for (char ch : kTitle) masks.push_back(rasterise(*glyph_design(ch), kScale));
  // Tells whether a screen pixel belongs to a letter. Letters repeat every 37 columns, and the two
  // gap columns, 35 and 36, lie outside the 35-pixel mask, so they count as uncovered.
  auto covered = [&](int x, int y) {
    const int rel = x - left;
    if (rel < 0 || y < kTop) return false;
    const int i = rel / (kSize + kGap);
    if (i >= static_cast<int>(masks.size())) return false;
    return masks[i].at(rel % (kSize + kGap), y - kTop);
  };
  const int x0 = left - 2;
  const int x1 = left + width + kShadow + 1;
  const int y0 = kTop - 2;
  const int y1 = kTop + kSize + kShadow + 1;
  // Shadow and outline first, over the sky; then the letters over both.
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (covered(x, y)) continue;
      bool near = false;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) near = near || covered(x + dx, y + dy);
      }
      // The outline takes any uncovered pixel that touches a letter, even diagonally, and is
      // tested first so that the shadow never breaks it.
      if (near) {
        c.put(x, y, colours::kLogoOutline);
      } else if (covered(x - kShadow, y - kShadow)) {
        c.put(x, y, colours::kLogoShadow);
      }
    }
  }
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (!covered(x, y)) continue;
      std::uint8_t colour;
      // Left and top edges are light, right and bottom ones dark, as if lit from the upper left. A
      // pixel on both kinds of edge becomes a highlight.
      if (!covered(x - 1, y) || !covered(x, y - 1)) {
        colour = colours::kLogoHighlight;
      } else if (!covered(x + 1, y) || !covered(x, y + 1)) {
        colour = colours::kLogoOutline;
      } else {
        // Diagonal bands of the shine; rotating the range sweeps them across.
        colour = colours::kLogo.at(((x + 2 * y) / 4) % colours::kLogo.count);
      }
      c.put(x, y, colour);
    }
  }
}

void draw_frame(Canvas& c, const Rect& inside) {
  constexpr int kRing = 5;
  constexpr int kShadow = 3;
  const Rect outside{inside.x0 - kRing, inside.y0 - kRing, inside.x1 + kRing, inside.y1 + kRing};
  for (int y = outside.y0 + kShadow; y <= outside.y1 + kShadow; ++y) {
    for (int x = outside.x0 + kShadow; x <= outside.x1 + kShadow; ++x) {
      // Only the part that sticks out to the right of or below the frame is drawn, as the frame
      // covers the rest.
      if (x > outside.x1 || y > outside.y1) c.put(x, y, colours::kLogoShadow);
    }
  }
  // Differences of inclusive bounds, so each corner is counted once in the perimeter: 183 and 50
  // for the demo path, which gives 466.
  const int w = outside.x1 - outside.x0;
  const int h = outside.y1 - outside.y0;
  const int perimeter = 2 * (w + h);
  constexpr int kRainbowsRound = 4;
  for (int y = outside.y0; y <= outside.y1; ++y) {
    for (int x = outside.x0; x <= outside.x1; ++x) {
      // Distance to the nearest outer edge: 0 and 4 are the dark borders, 1 to 3 the rainbow, 5
      // and more the panel.
      const int d = std::min({x - outside.x0, outside.x1 - x, y - outside.y0, outside.y1 - y});
      if (d >= kRing) {
        c.put(x, y, colours::kPanelInner);
        continue;
      }
      if (d == 0 || d == kRing - 1) {
        c.put(x, y, colours::kPanelDark);
        continue;
      }
      // Position round the ring, clockwise from the top-left corner.
      int t;
      if (y - outside.y0 == d) {
        t = x - outside.x0;
      } else if (outside.x1 - x == d) {
        t = w + (y - outside.y0);
      } else if (outside.y1 - y == d) {
        t = w + h + (outside.x1 - x);
      } else {
        t = 2 * w + h + (outside.y1 - y);
      }
      // A whole number of rainbows fits round the ring, so the ends meet without a seam: with
      // perimeter 466, position 465 gives 127, colour 31, and the next pixel is colour 0 again.
      const int i = t * colours::kFrame.count * kRainbowsRound / perimeter;
      c.put(x, y, colours::kFrame.at(i % colours::kFrame.count));
    }
  }
}

}  // namespace

// The path must not be empty, because the frame is measured from its points.
void draw_demo_picture(std::span<std::uint8_t, 64000> pixels, const std::vector<PathPoint>& path) {
  Canvas c(pixels);
  draw_sky(c);
  draw_sun(c);
  draw_mountains(c);
  draw_ground(c);
  draw_logo(c);
  draw_frame(c, frame_interior(path));
  // The bottom line stays black: its last six pixels are shared with the zero stack area.
  for (int x = 0; x < kWidth; ++x) c.put(x, kHeight - 1, colours::kBlack);
}

}  // namespace vgaintro::demo
