// A bound on how deeply intro.toml nests, checked on the text before it is parsed: the TOML
// parser takes each level of nesting (a part of a dotted key, an array, an inline table) as a
// level of recursion, so a file of a few kilobytes could exhaust the stack. A project needs a
// few levels; far more is refused as an error at the place it goes too deep.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "authoring/diagnostic.hpp"

namespace vgaintro::authoring {

inline constexpr std::size_t kMostTomlNesting = 64;

// Where the text first nests deeper than `bound`; nullopt when it never does. Strings and
// comments are passed over as TOML reads them; the scan is one pass over the bytes.
std::optional<SourcePlace> too_deep_nesting(std::string_view text,
                                            std::size_t bound = kMostTomlNesting);

}  // namespace vgaintro::authoring
