// The presentation as 16-bit x86 code for MS-DOS: the bytes of the code area of every intro
// image vgaintro writes, assembled from src/dos/*.asm at build time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vgaintro::dos {

// Image offsets 0x00000-0x00776: the entry jump, the zero vector slot, the routines and zero
// padding up to the end of the code area.
inline constexpr std::size_t kCodeAreaSize = 1911;

std::span<const std::uint8_t, kCodeAreaSize> presentation_code();

// The text the code carries after its routines (never read by the program): this prefix, then
// the version, e.g. "vgaintro presentation 0.1.0".
inline constexpr std::string_view kSignaturePrefix = "vgaintro presentation ";

// The version this build's code carries.
std::string_view presentation_version();

}  // namespace vgaintro::dos
