// The built-in demo intro: built from the project folder examples/demo when vgaintro is
// compiled, so it is data like every other intro.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "image/intro_image.hpp"

namespace vgaintro::demo {

// The same image on every call.
image::IntroImage make_demo_intro();

struct ProjectFile {
  std::string_view name;  // relative to the project folder, '/' between folders
  std::span<const std::uint8_t> bytes;
};

// The files of the demo's project folder (intro.toml first), for starting a new project.
std::vector<ProjectFile> demo_project_files();

}  // namespace vgaintro::demo
