#include "app/image_argument.hpp"

#include <cstdio>

#include "demo/demo_intro.hpp"
#include "image/executable_form.hpp"

namespace vgaintro::app {

std::optional<image::IntroImage> load_image_argument(const std::optional<std::string>& file) {
  if (!file) return demo::make_demo_intro();
  try {
    return image::load_image_file(*file);
  } catch (const image::ImageFileError& e) {
    std::fprintf(stderr, "vgaintro: %s\n", e.what());
    return std::nullopt;
  }
}

}  // namespace vgaintro::app
