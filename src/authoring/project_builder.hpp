// Builds an intro image from a project folder: intro.toml and the files it names (picture,
// font, message, closing screen, code). The format is described in the README.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "authoring/build_progress.hpp"
#include "authoring/diagnostic.hpp"
#include "image/intro_image.hpp"

namespace vgaintro::authoring {

struct BuildOptions {
  // Keep data that breaks the limits of a well-formed intro (reported as warnings).
  bool allow_out_of_limits = false;
  // Folders (or files) outside the project folder that its files may come from.
  std::vector<std::filesystem::path> allowed_outside = {};  // (= {}: designated inits may omit it)
  // The command line that would take --allow-outside ("vgaintro play"), named in the message
  // about a file outside; empty when the caller takes no such option.
  std::string allow_outside_command = {};
  // The command line that would take --allow-out-of-limits, named in the error of a broken
  // limit; empty when the caller takes no such option.
  std::string allow_out_of_limits_command = {};
  // Told how the slow steps go; empty: nobody asks.
  BuildProgress progress = {};
};

// The default options, with out-of-limits data kept or not.
inline BuildOptions out_of_limits_allowed(bool allowed = true) {
  BuildOptions options;
  options.allow_out_of_limits = allowed;
  return options;
}

struct BuiltProject {
  image::IntroImage image;
  std::vector<std::string> warnings;
  // Every file the build read, intro.toml first: what a watcher of the project follows.
  std::vector<std::filesystem::path> inputs;
};

// The name of a project's settings file inside its folder.
inline constexpr const char* kProjectFileName = "intro.toml";

// `project` is the folder or its intro.toml. Throws BuildError with a compiler-style message.
BuiltProject build_project(const std::filesystem::path& project, const BuildOptions& options);

// The folder and the settings file of `project` (a folder or its intro.toml).
std::filesystem::path project_file(const std::filesystem::path& project);

}  // namespace vgaintro::authoring
