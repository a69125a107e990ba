#include "io/path_within.hpp"

namespace vgaintro::io {

bool lies_in(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // the trailing "" of a folder written with a final slash
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

}  // namespace vgaintro::io
