/*
 * Embeds the build-time bytes in a constant array of static lifetime, so the span handed out stays
 * valid.
 */
#include "dos/presentation_code.hpp"

#include <array>

namespace vgaintro::dos {

namespace {

constexpr std::array<std::uint8_t, kCodeAreaSize> kCode = {
#include "dos/presentation_code_bytes.inc"
};

}  // namespace

std::span<const std::uint8_t, kCodeAreaSize> presentation_code() { return kCode; }

std::string_view presentation_version() { return VGAINTRO_PRESENTATION_VERSION; }

}  // namespace vgaintro::dos
