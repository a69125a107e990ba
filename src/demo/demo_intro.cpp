/*
 * Copies the embedded image into a new IntroImage and lists the embedded project files.
 */
#include "demo/demo_intro.hpp"

#include <algorithm>

#include "demo/demo_data.hpp"

namespace vgaintro::demo {

image::IntroImage make_demo_intro() {
  image::IntroImage image;
  std::copy(std::begin(data::kImage), std::end(data::kImage), image.bytes().begin());
  return image;
}

std::vector<ProjectFile> demo_project_files() {
  std::vector<ProjectFile> files;
  for (std::size_t i = 0; i < data::kFileCount; ++i) {
    const data::EmbeddedFile& f = data::kFiles[i];
    // The span views the static array, so no file bytes are copied.
    files.push_back({f.name, std::span(f.bytes, f.size)});
  }
  return files;
}

}  // namespace vgaintro::demo
