// Takes an intro image apart into a project folder that builds back to the same bytes, in the
// forms a person edits: the picture and the font sheet as indexed PNGs with the picture's exact
// palette, the message in the markup, the closing screen as text (one colour) or ANSI art (raw
// cells only where neither says it), the path as screen points where they say it, the
// settings in intro.toml, and in its [raw] section every byte the named files cannot say.
#pragma once

#include <filesystem>
#include <stdexcept>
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

// A folder that extract will not write into: it holds files and replacing them was not asked.
class ExtractRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ExtractOptions {
  // Write into a folder that already holds files, replacing those of the project's names.
  bool replace = false;
};

// Writes the project into `folder` (created when missing, with its parents): every file goes
// into a fresh folder beside it first, which takes the folder's place (or, with `replace`, whose
// files replace their namesakes in it) only once all are written, so a failure leaves no half
// project. Messages name `folder`, never the temporary one. Throws ExtractRefused for a folder
// that holds files without `replace`, io::WriteError or BuildError.
ExtractReport extract_project(const image::IntroImage& image, const std::filesystem::path& folder,
                              const ExtractOptions& options = {});

}  // namespace vgaintro::authoring
