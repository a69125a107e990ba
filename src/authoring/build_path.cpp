// [path]: the screen points of the message band's top edge, and where each further row lies.
#include <algorithm>

#include "authoring/build_context.hpp"
#include "authoring/path_mask.hpp"
#include "authoring/path_shapes.hpp"
#include "authoring/png_input.hpp"
#include "image/fields.hpp"

namespace vgaintro::authoring {

namespace {

// The number of points column_offset can hold. It is handed to the outline and sampling helpers as
// their cap and tested once more in build_path, where listed points and offsets arrive without
// having passed through those helpers.
constexpr int kMostPoints = 8001;
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr int kBottomMargin = 4;

// Each shape is first reduced to an outline of points, and one shared sampler then turns the
// outline into screen points. A new shape therefore needs only an outline. Points off the screen
// are not refused here; check_on_screen does that afterwards.
std::vector<ScreenPoint> curve_points(const TomlSection& path) {
  const std::string shape = path.string("shape").value_or("");
  // Looks up a pair that the chosen shape cannot do without. The message names the shape as well
  // as the missing key, because which keys are needed depends on the shape.
  const auto need_pair = [&](std::string_view key) {
    const auto p = path.pair(key);
    if (!p) path.fail("shape", "a " + shape + " path needs '" + std::string(key) + " = [x, y]'");
    return *p;
  };
  std::vector<CurvePoint> outline;
  if (shape == "straight") {
    outline = {need_pair("from"), need_pair("to")};
  } else if (shape == "polyline") {
    const auto control = path.pairs("control");
    // One control point gives no line to follow, so two are the least accepted.
    if (!control || control->size() < 2) {
      path.fail("shape",
                "a polyline path needs 'control = [[x, y], [x, y], ...]', two points or more");
    }
    outline = *control;
  } else if (shape == "sine") {
    // The two ends must be given, while the rest have defaults: amplitude 10, one period, phase 0.
    // An empty outline is how the helper reports a curve it could not make within the cap.
    outline = sine_outline(
        need_pair("from"), need_pair("to"), path.number("amplitude").value_or(10),
        path.number("periods").value_or(1), path.number("phase").value_or(0), kMostPoints);
    if (outline.empty()) path.fail("shape", "the sine path is empty or far too long");
  } else if (shape == "arc") {
    const auto radius = path.number("radius");
    const auto from = path.number("from_angle");
    const auto to = path.number("to_angle");
    if (!radius || !from || !to) {
      path.fail("shape",
                "an arc path needs 'centre', 'radius', 'from_angle' and 'to_angle' "
                "(degrees, 0 right, 90 up)");
    }
    outline = arc_outline(need_pair("centre"), *radius, *from, *to, kMostPoints);
    if (outline.empty()) path.fail("shape", "the arc path is far too long");
  } else {
    path.fail("shape", "unknown path shape '" + shape + "'; write straight, sine, arc or polyline");
  }
  // An outline within the cap can still yield too many pixels, as when a straight path has two
  // points very far apart. Hence this second test on the sampled length.
  const auto points = sample_polyline(outline, kMostPoints);
  if (!points) {
    path.fail("shape", "the path is longer than " + std::to_string(kMostPoints) +
                           " pixels, the most column_offset holds");
  }
  return *points;
}

// A line drawn in a PNG: any pixel that is not colour 0 (indexed) or black (otherwise).
std::vector<ScreenPoint> mask_points(BuildContext& context, const TomlSection& path) {
  const PngPicture png =
      context.read_screen_png(path, "mask", "a path mask is 320 x 200, the size of the screen");
  const std::string name = *path.string("mask");
  std::vector<bool> drawn(static_cast<std::size_t>(kScreenWidth * kScreenHeight));
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    drawn[i] = png.indexed ? png.indices[i] != 0
                           : (png.rgba[4 * i] | png.rgba[4 * i + 1] | png.rgba[4 * i + 2]) != 0;
  }
  const auto points = trace_path_mask(drawn);
  if (!points) path.fail("mask", "'" + name + "' draws no line: every pixel is colour 0 or black");
  return *points;
}

// Must run before points are turned into offsets. The point (320, 0) would otherwise become offset
// 320, which is the left edge of row 1, and a negative result would wrap round in 16 bits. The key
// says which setting to blame.
void check_on_screen(const TomlSection& path, std::string_view key,
                     const std::vector<ScreenPoint>& points) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    const ScreenPoint p = points[i];
    if (p.x < 0 || p.y < 0 || p.x >= kScreenWidth || p.y >= kScreenHeight) {
      path.fail(key, "path point " + std::to_string(i) + " at (" + std::to_string(p.x) + ", " +
                         std::to_string(p.y) +
                         ") is off the screen; every point must lie in 0..319 x 0..199");
    }
  }
}

}  // namespace

// Reduces the forms a path can take to one list of screen offsets, y x 320 + x, then stores its
// length and entries. Without a section the path is a level line, and row_step keeps the values it
// has in the image.
void build_path(BuildContext& context, const std::optional<TomlSection>& path) {
  auto& image = context.image;
  std::vector<std::uint16_t> offsets;
  if (!path) {
    // Along the bottom of the screen, the whole width.
    const int y = std::max(0, kScreenHeight - fields::glyph_height.get(image) - kBottomMargin);
    for (int x = 0; x < kScreenWidth; ++x)
      offsets.push_back(static_cast<std::uint16_t>(y * kScreenWidth + x));
  } else {
    path->only_keys({"points", "offsets", "shape", "mask", "from", "to", "amplitude", "periods",
                     "phase", "centre", "radius", "from_angle", "to_angle", "control", "row_step"});
    const int forms = path->has("points") + path->has("offsets") + path->has("shape");
    if (forms != 1) {
      path->fail("shape",
                 "[path] takes one of 'points = [[x, y], ...]', 'offsets = [...]' or "
                 "'shape = \"straight|sine|arc|polyline\"'");
    }
    std::vector<ScreenPoint> points;
    std::string_view key = "shape";
    if (path->has("points")) {
      key = "points";
      const auto listed = *path->pairs("points");
      for (const auto& [x, y] : listed) {
        // Rounds to the nearest pixel, halves away from zero: 9.5 becomes 10 and -0.5 becomes -1,
        // which the screen check then refuses.
        points.push_back({static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))});
      }
    } else if (path->has("shape")) {
      points = curve_points(*path);
    } else if (path->has("mask")) {
      key = "mask";
      points = mask_points(context, *path);
    }
    if (path->has("offsets")) {
      // The range is that of the 16-bit field, so the cast below loses nothing. Values from 64000
      // to 65535 get through here and are reported by the limit below.
      const auto listed = *path->integers("offsets", 0, 65535);
      for (std::int64_t o : listed) {
        offsets.push_back(static_cast<std::uint16_t>(o));
      }
      for (std::size_t i = 0; i < offsets.size(); ++i) {
        if (offsets[i] >= kScreenWidth * kScreenHeight) {
          context.diagnostics.limit(context.settings, path->place("offsets"),
                                    "path offset " + std::to_string(i) + " is " +
                                        std::to_string(offsets[i]) +
                                        ", past the visible screen (0..63999)");
          // One report is enough: a list that leaves the screen may do so at thousands of entries.
          break;
        }
      }
    } else {
      check_on_screen(*path, key, points);
      // All points are on the screen by now, so the largest offset is 199 x 320 + 319 = 63999 and
      // fits in 16 bits.
      for (const ScreenPoint p : points)
        offsets.push_back(static_cast<std::uint16_t>(p.y * kScreenWidth + p.x));
    }
    if (offsets.empty()) {
      context.diagnostics.limit(context.settings,
                                path->place(path->has("offsets") ? "offsets" : key),
                                "the path has no points; path_width must be 1 to 8001");
    }
    // Too many points end the build, while an empty path is reported as a limit: an overlong list
    // could not be stored in the table at all.
    if (offsets.size() > static_cast<std::size_t>(kMostPoints)) {
      path->fail(path->has("offsets") ? "offsets" : key,
                 "the path has " + std::to_string(offsets.size()) + " points; it needs 1 to " +
                     std::to_string(kMostPoints));
    }
    if (path->has("row_step")) {
      const toml::node& node = *path->node("row_step");
      std::vector<std::int64_t> steps;
      if (node.is_integer()) {
        // A single number stands for a regular spacing. Row 0 gets 0 and rows 1 to 49 get the
        // number, so row_step = 320 gives 0, 320, 320 and so on.
        steps.push_back(0);
        const auto step = *path->integer("row_step", -32768, 32767);
        steps.resize(50, step);
      } else {
        // A list is taken as it stands, including its entry for row 0. If it has fewer than 50
        // entries, the remaining rows keep the values already in the image.
        steps = *path->integers("row_step", -32768, 32767);
        if (steps.size() > 50) path->fail("row_step", "'path.row_step' lists more than 50 rows");
      }
      for (std::size_t r = 0; r < steps.size(); ++r) {
        fields::row_step.set(image, r, static_cast<std::int16_t>(steps[r]));
      }
    }
  }
  // The cast cannot cut the count, which is at most 8001 here.
  fields::path_width.set(image, static_cast<std::uint16_t>(offsets.size()));
  for (std::size_t j = 0; j < offsets.size(); ++j) fields::column_offset.set(image, j, offsets[j]);
  // The stored table holds zeros after the used entries.
  for (std::size_t j = offsets.size(); j < fields::column_offset.count(); ++j) {
    fields::column_offset.set(image, j, 0);
  }
}

}  // namespace vgaintro::authoring
