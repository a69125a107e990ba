// How the picture looks beyond its pixels, the same in the window, the recordings and the web
// player. `plain` shows the scan lines as they are. `scanlines` darkens a gap at the foot of
// each of the display's scan lines, as the beam of a monitor left dark lines between them; only
// where a scan line gets at least kScanlineLeastShare target rows, since a gap in a smaller
// picture would hide the picture rather than show its lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vgaintro::render {

enum class Look { plain, scanlines };

// The names of the looks as options take them: "plain", "scanlines".
std::optional<Look> look_named(std::string_view name);
std::string_view name_of(Look look);

inline constexpr double kScanlineLeastShare = 2.0;      // target rows per scan line
inline constexpr double kScanlineGapShare = 1.0 / 3.0;  // of each scan line's rows
inline constexpr int kScanlineGapGain = 96;             // the gap's brightness in 1/255

// The brightness of each of `target_rows` rows (255: unchanged) for a picture of `scan_lines`
// scan lines shown on them. A row that lies partly in a gap is darkened by the part it covers.
// Empty when the look leaves every row unchanged.
std::vector<std::uint8_t> row_gains(Look look, int scan_lines, int target_rows);

}  // namespace vgaintro::render
