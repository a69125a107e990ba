// The inspect report as one JSON document, for scripts: every field of the image by name with
// its value, the message as a list of glyphs and commands, and the limits the data breaks. The
// schema is documented in the README; it only grows (new keys), never changes a key's meaning.
#pragma once

#include <optional>
#include <string>

#include "image/intro_image.hpp"

namespace vgaintro::tools {

inline constexpr int kReportSchemaVersion = 1;

// `file` is the image's file name, or nothing for the built-in demo. The text ends with a
// line feed.
std::string image_report_json(const image::IntroImage& image,
                              const std::optional<std::string>& file);

}  // namespace vgaintro::tools
