// A PSF console font (version 1 or 2, with or without a Unicode table) from untrusted bytes.
#include <cstdint>

#include "render/psf_font.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vgaintro::render;
  try {
    (void)parse_psf({data, size}, "fuzz input");
  } catch (const FontError&) {
  }
  return 0;
}
