/*
 * Linear search of the field table; the returned pointer refers to static data.
 */
#include "image/layout.hpp"

namespace vgaintro::image {

const FieldInfo* find_field(std::string_view name) {
  for (const FieldInfo& info : kFields) {
    if (info.name == name) return &info;
  }
  return nullptr;
}

}  // namespace vgaintro::image
