// Bytes written as hexadecimal digits, two per byte, in intro.toml.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vgaintro::authoring {

// Nullopt when the text is not an even number of hexadecimal digits.
std::optional<std::vector<std::uint8_t>> parse_hex(std::string_view text);
std::string to_hex(std::span<const std::uint8_t> bytes);

}  // namespace vgaintro::authoring
