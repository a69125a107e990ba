// Which code an image's code area carries: vgaintro's presentation (and its version), the stub
// that older vgaintro versions wrote, or other code.
#pragma once

#include <string>

#include "image/intro_image.hpp"

namespace vgaintro::tools {

// One line, e.g. "vgaintro presentation 0.1.0 (this build's)" or "other code: 412 bytes,
// CRC-32 1a2b3c4d".
std::string code_identity(const image::IntroImage& image);

}  // namespace vgaintro::tools
