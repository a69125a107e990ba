#include "render/look.hpp"

#include <algorithm>
#include <cmath>

namespace vgaintro::render {

std::optional<Look> look_named(std::string_view name) {
  if (name == "plain") return Look::plain;
  if (name == "scanlines") return Look::scanlines;
  return std::nullopt;
}

std::string_view name_of(Look look) { return look == Look::scanlines ? "scanlines" : "plain"; }

std::vector<std::uint8_t> row_gains(Look look, int scan_lines, int target_rows) {
  if (look != Look::scanlines || scan_lines <= 0 || target_rows <= 0) return {};
  const double share = static_cast<double>(target_rows) / scan_lines;
  if (share < kScanlineLeastShare) return {};
  const double gap = share * kScanlineGapShare;
  std::vector<std::uint8_t> gains(static_cast<std::size_t>(target_rows));
  for (int row = 0; row < target_rows; ++row) {
    // Row [row, row + 1) against the gaps [(i + 1) * share - gap, (i + 1) * share); a row is
    // shorter than a scan line, so it meets at most the gaps of two neighbouring lines.
    double dark = 0;
    const auto line = static_cast<int>(std::floor(row / share));
    for (int i = std::max(0, line - 1); i <= std::min(scan_lines - 1, line + 1); ++i) {
      const double end = (i + 1) * share;
      const double overlap = std::min<double>(row + 1, end) - std::max<double>(row, end - gap);
      if (overlap > 0) dark += overlap;
    }
    dark = std::min(1.0, dark);
    gains[static_cast<std::size_t>(row)] =
        static_cast<std::uint8_t>(std::lround(255.0 - dark * (255 - kScanlineGapGain)));
  }
  return gains;
}

}  // namespace vgaintro::render
