/*
 * Reads the values and files that a project's settings name: raw files, texts, full-screen PNGs,
 * colours, colour ranges and gradients. The parse functions return nothing for bad text and leave
 * the report to their caller, while the read functions fail at the key or node at fault, so that
 * the message points into the settings. Text and pictures both go through read_file(), which also
 * notes each file it has read in `inputs`.
 */
#include "authoring/build_context.hpp"

#include <charconv>

#include "authoring/palette_conversion.hpp"
#include "image/layout.hpp"

namespace vgaintro::authoring {

std::vector<std::uint8_t> BuildContext::read_file(const TomlSection& section, std::string_view key,
                                                  std::size_t max_bytes, FileRole role) {
  const auto name = section.string(key);
  // A missing key and an empty name get the same message. The code below relies on fail() not
  // returning, as it uses *name unchecked.
  if (!name || name->empty())
    section.fail(key, "'" + section.qualified(key) + "' must name a file");
  ProjectFileRead read = read_project_file(folders, *name, role, max_bytes);
  if (read.fault) {
    // Messages are C strings: a NUL in the name is shown, not left to cut the message short.
    std::string shown;
    for (char c : *name) shown += c == '\0' ? std::string("\\u0000") : std::string(1, c);
    section.fail(key, "'" + shown + "' " +
                          (read.outside ? "(" + section.qualified(key) + ") " : std::string()) +
                          *read.fault);
  }
  const std::filesystem::path given(*name);
  // Noted only after a successful read, with a relative name resolved against the project folder.
  inputs.push_back(given.is_absolute() ? given : folders.project / given);
  return std::move(read.bytes);
}

SourceFile BuildContext::read_text(const TomlSection& section, std::string_view key,
                                   std::size_t max_bytes) {
  const auto bytes = read_file(section, key, max_bytes);
  SourceFile file;
  // read_file() has already failed if the key is missing, so the value can be used directly.
  const std::filesystem::path relative = *section.string(key);
  // A relative file is named beside the settings file: with settings shown as demo/intro.toml,
  // message.txt becomes demo/message.txt.
  file.display_name =
      relative.is_absolute()
          ? relative.string()
          : (std::filesystem::path(settings.display_name).parent_path() / relative).string();
  file.text.assign(bytes.begin(), bytes.end());
  return file;
}

PngPicture BuildContext::read_screen_png(const TomlSection& section, std::string_view key,
                                         std::string_view size_fault) {
  constexpr std::size_t kLargestPng = 16u << 20;
  const auto bytes = read_file(section, key, kLargestPng);
  const std::string name = *section.string(key);
  PngPicture png;
  try {
    // The decoder's limit is well above the screen size on purpose: a picture of, say, 640 x 480
    // still decodes and gets the message below, which gives its size.
    png = decode_png(bytes, 4096, 4096);
  } catch (const PngInputError& e) {
    section.fail(key, "'" + name + "' is not a PNG picture vgaintro can read: " + e.what());
  }
  if (png.width != image::kScreenWidth || png.height != image::kScreenHeight) {
    section.fail(key, "'" + name + "' is " + std::to_string(png.width) + " x " +
                          std::to_string(png.height) + " pixels; " + std::string(size_fault));
  }
  return png;
}

std::optional<ColourRange> parse_colour_range(std::string_view s) {
  const std::size_t dots = s.find("..");
  if (dots == std::string_view::npos) return std::nullopt;
  ColourRange r;
  const auto parse = [](std::string_view part, int& out) {
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), out);
    // The number must fill its whole part, so "1x..5" and "1 ..5" are refused; an empty part is an
    // error too.
    return error == std::errc() && end == part.data() + part.size();
  };
  if (!parse(s.substr(0, dots), r.first) || !parse(s.substr(dots + 2), r.end)) return std::nullopt;
  // The end may be 256 because it is excluded: "192..208" covers 16 colours, "0..256" all of them,
  // and "5..5" is refused as empty.
  if (r.first < 0 || r.end > 256 || r.end <= r.first) return std::nullopt;
  return r;
}

ColourRange read_colour_range(const TomlSection& section, const toml::node& node,
                              std::string_view what) {
  const auto r = node.is_string() ? parse_colour_range(node.as_string()->get()) : std::nullopt;
  if (!r) {
    section.fail_at(node, std::string(what) +
                              " must be a range of colours \"FIRST..END\" (END excluded, "
                              "0..256), such as \"192..208\"");
  }
  return *r;
}

std::optional<std::array<std::uint8_t, 3>> parse_colour(std::string_view s) {
  if (s.size() != 7 || s[0] != '#') return std::nullopt;
  std::array<std::uint8_t, 3> rgb{};
  for (std::size_t i = 0; i < 3; ++i) {
    unsigned v = 0;
    // Each pair must be two hexadecimal digits; the test of `end` catches a pair such as "1g",
    // where parsing stops early.
    const auto [end, error] = std::from_chars(s.data() + 1 + 2 * i, s.data() + 3 + 2 * i, v, 16);
    if (error != std::errc() || end != s.data() + 3 + 2 * i) return std::nullopt;
    rgb[i] = to_6bit(static_cast<std::uint8_t>(v));
  }
  return rgb;
}

std::array<std::uint8_t, 3> read_colour(const TomlSection& section, const toml::node& node) {
  const auto rgb = node.is_string() ? parse_colour(node.as_string()->get()) : std::nullopt;
  if (!rgb) {
    section.fail_at(node, "a colour is written \"#rrggbb\" in hexadecimal, such as \"#ff8000\"");
  }
  return *rgb;
}

// The result is also -1 for a colour that is listed but has no index yet, since its index starts
// at -1.
int BuildContext::index_of_colour_key(std::string_view key) const {
  for (const ColourByValue& c : colours_by_value) {
    if (c.key == key) return c.index;
  }
  return -1;
}

}  // namespace vgaintro::authoring

namespace vgaintro::authoring {

std::vector<std::array<std::uint8_t, 3>> read_gradient(const TomlSection& section,
                                                       const toml::node& node,
                                                       std::string_view what, int count) {
  const toml::array* stops = node.as_array();
  // Two stops are the least that works: the code below always blends a stop with the one after it,
  // and rgb.size() - 2 would wrap with fewer.
  if (stops == nullptr || stops->size() < 2) {
    section.fail_at(
        node, std::string(what) + " must list at least two colours, [\"#ffffff\", \"#0040ff\"]");
  }
  std::vector<std::array<std::uint8_t, 3>> rgb;
  for (const toml::node& stop : *stops) rgb.push_back(read_colour(section, stop));
  std::vector<std::array<std::uint8_t, 3>> out(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // A single colour takes the first stop; the formula would divide 0 by 0.
    const double t = count == 1 ? 0.0 : static_cast<double>(i) / (count - 1);
    const double pos = t * static_cast<double>(rgb.size() - 1);
    // With 3 stops and 5 colours, colour 3 has pos 0.75 * 2 = 1.5 and lies halfway between stops 1
    // and 2. The last colour has pos 2; capping `a` at 1 gives f = 1, which is the last stop
    // itself and keeps a + 1 inside the list.
    const std::size_t a = std::min(rgb.size() - 2, static_cast<std::size_t>(pos));
    const double f = pos - static_cast<double>(a);
    for (std::size_t c = 0; c < 3; ++c) {
      // The blend is done on 6-bit values, and adding 0.5 rounds to the nearest: halfway from 63
      // to 0 gives 31.5 + 0.5 = 32.
      out[static_cast<std::size_t>(i)][c] =
          static_cast<std::uint8_t>(rgb[a][c] + (rgb[a + 1][c] - rgb[a][c]) * f + 0.5);
    }
  }
  return out;
}

}  // namespace vgaintro::authoring
