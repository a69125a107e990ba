/*
 * Prints the refusal that io::missing_folder returns, if there is one, and reports whether there
 * was, so the caller knows to stop.
 */
#include "app/output_folder.hpp"

#include <cstdio>
#include <optional>

#include "io/output_folder.hpp"

namespace vgaintro::app {

bool refuse_missing_output_folder(const std::string& output) {
  const std::optional<std::string> refusal = io::missing_folder(output);
  if (refusal) std::fprintf(stderr, "vgaintro: %s\n", refusal->c_str());
  return refusal.has_value();
}

}  // namespace vgaintro::app
