// [path]: the screen points of the message band's top edge, and where each further row lies.
#include <algorithm>

#include "authoring/build_context.hpp"
#include "authoring/path_mask.hpp"
#include "authoring/path_shapes.hpp"
#include "authoring/png_input.hpp"
#include "authoring/project_keys.hpp"
#include "image/fields.hpp"
#include "image/layout.hpp"

namespace vgaintro::authoring {

namespace {

// One cap serves every form of path: the curve helpers and the sampler take it as their limit, and
// build_path checks the finished list against it, so hand-written points and offsets obey it too.
constexpr int kMostPoints = 8001;
using image::kScreenHeight;
using image::kScreenWidth;
// Rows left free under the band when the project gives no path. With glyphs 16 rows high the top
// edge is row 200 - 16 - 4 = 180.
constexpr int kBottomMargin = 4;
// Curves are given in screen pixels, degrees and turns: far beyond these no path fits the
// screen, and within them every computation on the curve stays exact enough and finite.
constexpr double kLargestCoordinate = 32767;
// In degrees, either way round: 100 full turns.
constexpr double kLargestAngle = 36000;
constexpr double kMostPeriods = 1000;
// Wider than the screen on purpose: a point just off it gets as far as check_on_screen, which can
// say which point it is, while the values still fit an int.
constexpr TomlSection::Range kAnyCoordinate{-32768, 32767};

// The numbers each shape reads; any other shape number beside it would be left unread.
struct ShapeKeys {
  std::string_view shape;
  std::vector<std::string_view> keys;
};
// Used twice: curve_points takes the names as the list of known shapes, and refuse_unread_numbers
// takes the keys as what each may carry. A new shape needs a row here, a branch in curve_points,
// and its new keys in kShapeNumbers, or those keys escape the check.
const std::vector<ShapeKeys>& shape_keys() {
  static const std::vector<ShapeKeys> table = {
      {"straight", {"from", "to"}},
      {"sine", {"from", "to", "amplitude", "periods", "phase"}},
      {"arc", {"centre", "radius", "from_angle", "to_angle"}},
      {"polyline", {"control"}},
  };
  return table;
}
constexpr std::string_view kShapeNumbers[] = {"from",     "to",     "amplitude", "periods",
                                              "phase",    "centre", "radius",    "from_angle",
                                              "to_angle", "control"};

// Fails at a shape number that the path's form does not read.
void refuse_unread_numbers(const TomlSection& path, std::string_view shape) {
  // Stays null for the empty shape that the other forms pass, and then each shape number present
  // is refused. For "straight" it points at from and to, so a radius beside them fails at the
  // radius.
  const std::vector<std::string_view>* read = nullptr;
  for (const ShapeKeys& s : shape_keys()) {
    if (s.shape == shape) read = &s.keys;
  }
  for (std::string_view key : kShapeNumbers) {
    if (!path.has(key) || (read != nullptr && std::ranges::find(*read, key) != read->end()))
      continue;
    path.fail(key, "'" + path.qualified(key) + "' is not read by " +
                       (shape.empty() ? std::string("this path; it belongs to a shape")
                                      : "a " + std::string(shape) + " path") +
                       "; remove it");
  }
}

// Works in two steps: the shape's numbers become an outline of a few or many exact points, then
// sample_polyline turns the outline into screen points. The optionals are dereferenced right after
// their checks, which relies on fail not returning.
std::vector<ScreenPoint> curve_points(const TomlSection& path) {
  const std::string shape = path.string("shape").value_or("");
  // Tested before the numbers, so that a misspelt shape is reported as such and not as a number it
  // does not read.
  if (std::ranges::none_of(shape_keys(), [&](const ShapeKeys& s) { return s.shape == shape; }))
    path.fail("shape", "unknown path shape '" + shape + "'; write straight, sine, arc or polyline");
  refuse_unread_numbers(path, shape);
  // A missing pair has no place in the file to point at, so the error is put at 'shape'.
  const auto need_pair = [&](std::string_view key) {
    const auto p = path.pair(key, -kLargestCoordinate, kLargestCoordinate);
    if (!p) path.fail("shape", "a " + shape + " path needs '" + std::string(key) + " = [x, y]'");
    return *p;
  };
  std::vector<CurvePoint> outline;
  if (shape == "straight") {
    // The braces fix the order of evaluation: when both ends are missing, 'from' is the one
    // reported.
    outline = {need_pair("from"), need_pair("to")};
  } else if (shape == "polyline") {
    const auto control = path.pairs("control", -kLargestCoordinate, kLargestCoordinate);
    if (!control || control->size() < 2) {
      path.fail("shape",
                "a polyline path needs 'control = [[x, y], [x, y], ...]', two points or more");
    }
    outline = *control;
  } else if (shape == "sine") {
    // Only the two ends are required; the rest default to one period of amplitude 10 from phase 0.
    // An outline that comes back empty is the helper's sign of failure, tested next.
    outline =
        sine_outline(need_pair("from"), need_pair("to"),
                     path.number("amplitude", -kLargestCoordinate, kLargestCoordinate).value_or(10),
                     path.number("periods", -kMostPeriods, kMostPeriods).value_or(1),
                     path.number("phase", -kLargestAngle, kLargestAngle).value_or(0), kMostPoints);
    if (outline.empty()) path.fail("shape", "the sine path is empty or far too long");
  } else if (shape == "arc") {
    // Unlike the sine's numbers these have no defaults. The angles may come in either order and
    // span more than one turn; only the radius may not be negative.
    const auto radius = path.number("radius", 0, kLargestCoordinate);
    const auto from = path.number("from_angle", -kLargestAngle, kLargestAngle);
    const auto to = path.number("to_angle", -kLargestAngle, kLargestAngle);
    if (!radius || !from || !to) {
      path.fail("shape",
                "an arc path needs 'centre', 'radius', 'from_angle' and 'to_angle' "
                "(degrees, 0 right, 90 up)");
    }
    outline = arc_outline(need_pair("centre"), *radius, *from, *to, kMostPoints);
    if (outline.empty()) path.fail("shape", "the arc path is far too long");
  } else {
    // Reached only by a shape that has a row in shape_keys() but no branch above; it keeps an
    // empty outline from going on to the sampler.
    path.fail("shape", "unknown path shape '" + shape + "'; write straight, sine, arc or polyline");
  }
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
  // One flag for each of the 320 x 200 = 64000 pixels; the loop indexes the picture by the same
  // count, so it depends on read_screen_png accepting no other size.
  std::vector<bool> drawn(static_cast<std::size_t>(kScreenWidth * kScreenHeight));
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    // An indexed picture is judged by number, not by look: black painted with colour 5 counts as
    // drawn. Otherwise the red, green and blue bytes are joined, for pixel 10 bytes 40 to 42, and
    // alpha is ignored, so a transparent red pixel is drawn as well.
    drawn[i] = png.indexed ? png.indices[i] != 0
                           : (png.rgba[4 * i] | png.rgba[4 * i + 1] | png.rgba[4 * i + 2]) != 0;
  }
  const auto points = trace_path_mask(drawn);
  if (!points) path.fail("mask", "'" + name + "' draws no line: every pixel is colour 0 or black");
  return *points;
}

// Has to run before points are packed into offsets: (320, 0) would become 320, the very offset of
// (0, 1), and the mistake could no longer be seen. The reported index counts from 0.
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

// Gathers the offsets from the default line or from the one form given, then writes the width and
// the whole offset table. Without a section it reads glyph_height from the image, so that field
// must be set before this is called.
void build_path(BuildContext& context, const std::optional<TomlSection>& path) {
  auto& image = context.image;
  std::vector<std::uint16_t> offsets;
  if (!path) {
    // Along the bottom of the screen, the whole width.
    const int y = std::max(0, kScreenHeight - fields::glyph_height.get(image) - kBottomMargin);
    // For a top row of 180 this gives offsets 57600 to 57919.
    for (int x = 0; x < kScreenWidth; ++x)
      offsets.push_back(static_cast<std::uint16_t>(y * kScreenWidth + x));
  } else {
    path->only_keys(project_keys::kPath);
    // Exactly one form gives the points: a second one would be left unread.
    constexpr std::string_view kForms[] = {"points", "offsets", "shape", "mask"};
    std::vector<std::string_view> given;
    for (std::string_view form : kForms) {
      if (path->has(form)) given.push_back(form);
    }
    // Two forms are reported at the second in the order of kForms, not of the file.
    if (given.size() != 1) {
      const std::string text =
          "[path] takes one of 'points = [[x, y], ...]', 'offsets = [...]', "
          "'shape = \"straight|sine|arc|polyline\"' or 'mask = \"path.png\"'";
      if (given.empty()) path->fail("shape", text);
      path->fail(given[1], text + "; '" + std::string(given[0]) + "' and '" +
                               std::string(given[1]) + "' both give the path, keep one");
    }
    // A shape is left to curve_points, which knows the numbers that shape may have.
    if (given[0] != "shape") refuse_unread_numbers(*path, "");
    std::vector<ScreenPoint> points;
    // Follows the form taken, so that later errors land on the key that gave the points. Offsets
    // do not change it, which is why the length check below asks for them separately.
    std::string_view key = "shape";
    if (path->has("points")) {
      key = "points";
      const auto listed = *path->integer_pairs("points", kAnyCoordinate, kAnyCoordinate);
      for (const auto& [x, y] : listed)
        points.push_back({static_cast<int>(x), static_cast<int>(y)});
    } else if (path->has("shape")) {
      points = curve_points(*path);
    } else if (path->has("mask")) {
      key = "mask";
      points = mask_points(context, *path);
    }
    // Offsets skip the points entirely, and with them the on-screen check.
    if (path->has("offsets")) {
      const auto listed = *path->integers("offsets", 0, 65535);
      // Offsets past the visible screen are kept as written: a limit of the built image.
      for (std::int64_t o : listed) offsets.push_back(static_cast<std::uint16_t>(o));
    } else {
      check_on_screen(*path, key, points);
      // The last point on screen, (319, 199), gives 63999, so no checked point overflows 16 bits.
      for (const ScreenPoint p : points)
        offsets.push_back(static_cast<std::uint16_t>(p.y * kScreenWidth + p.x));
    }
    // Matters for the written lists above all; a curve has already been held to the cap while it
    // was sampled.
    if (offsets.size() > static_cast<std::size_t>(kMostPoints)) {
      path->fail(path->has("offsets") ? "offsets" : key,
                 "the path has " + std::to_string(offsets.size()) + " points; it needs 1 to " +
                     std::to_string(kMostPoints));
    }
    if (path->has("row_step")) {
      const toml::node& node = *path->node("row_step");
      std::vector<std::int64_t> steps;
      if (node.is_integer()) {
        // A single number stands for all 50 rows: entry 0 is 0 and resize fills the other 49, so
        // 320 becomes 0, 320, 320 and so on.
        steps.push_back(0);
        const auto step = *path->integer("row_step", -32768, 32767);
        steps.resize(50, step);
      } else {
        // A list is stored as written, first entry included. A short one leaves the later rows
        // with what the image already held, as does leaving out row_step.
        steps = *path->integers("row_step", -32768, 32767);
        if (steps.size() > 50) path->fail("row_step", "'path.row_step' lists more than 50 rows");
      }
      for (std::size_t r = 0; r < steps.size(); ++r) {
        fields::row_step.set(image, r, static_cast<std::int16_t>(steps[r]));
      }
    }
  }
  fields::path_width.set(image, static_cast<std::uint16_t>(offsets.size()));
  for (std::size_t j = 0; j < offsets.size(); ++j) fields::column_offset.set(image, j, offsets[j]);
  // The stored table holds zeros after the used entries.
  for (std::size_t j = offsets.size(); j < fields::column_offset.count(); ++j) {
    fields::column_offset.set(image, j, 0);
  }
}

}  // namespace vgaintro::authoring
