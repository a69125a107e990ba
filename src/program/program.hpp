// The running presentation: its image and the PC it runs on. Every routine of the presentation
// takes this one context and communicates through the data block, as the original routines
// take no arguments.
#pragma once

#include "image/field_views.hpp"
#include "image/intro_image.hpp"
#include "pc/pc.hpp"

namespace vgaintro {

struct Program {
  image::IntroImage& image;
  pc::Pc& pc;

  // The far address of a field of the image in the program's memory.
  [[nodiscard]] static pc::FarPtr address_of(const image::Bytes& field) {
    return pc::Pc::program_address(field.offset());
  }
};

}  // namespace vgaintro
