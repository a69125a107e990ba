// The demo's data, generated from examples/demo when vgaintro is compiled.
#pragma once

#include <cstddef>

namespace vgaintro::demo::data {

struct EmbeddedFile {
  const char* name;  // relative to the project folder
  const unsigned char* bytes;
  std::size_t size;
};

extern const unsigned char kImage[191134];
extern const EmbeddedFile kFiles[];
extern const std::size_t kFileCount;

}  // namespace vgaintro::demo::data
