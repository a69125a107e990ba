// Takes an intro image apart into a project folder that builds back to the same bytes, in the
// forms a person edits: the picture and the font sheet as indexed PNGs with the picture's exact
// palette, the message in the markup, the closing screen as text (one colour) or ANSI art (raw
// cells only where neither says it), the path as screen points where they say it, the
// settings in intro.toml, and in its [raw] section every byte the named files cannot say.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "image/intro_image.hpp"

namespace vgaintro::authoring {

struct ExtractReport {
  std::vector<std::filesystem::path> files;  // written, intro.toml first
  std::size_t raw_bytes = 0;                 // bytes only [raw] could say
  // Limits of a well-formed intro the image breaks: its project then builds only with
  // --allow-out-of-limits.
  std::vector<std::string> broken_limits;
};

// Writes the project into `folder` (created when missing); files there of the same names are
// replaced. Throws io::WriteError or BuildError.
ExtractReport extract_project(const image::IntroImage& image, const std::filesystem::path& folder);

}  // namespace vgaintro::authoring
