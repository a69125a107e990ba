// The names that intro.toml gives the start-up, entry and exit effects.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "image/named_values.hpp"

namespace vgaintro::authoring {

// Pairs the spelling used in the project file with the constant that stands for it in the image,
// so one table can serve lookups in both directions.
struct EffectName {
  std::string_view name;
  std::uint8_t value;
};

inline constexpr std::array kStartupEffects = {EffectName{"none", image::STARTUP_NONE},
                                               EffectName{"fade-out", image::STARTUP_FADE_OUT}};
// The array size is deduced from the initialisers, so a new effect needs only another entry here.
inline constexpr std::array kEntryEffects = {
    EffectName{"show", image::INTRO_SHOW}, EffectName{"fade-in", image::INTRO_FADE_IN},
    EffectName{"tiles", image::INTRO_TILES}, EffectName{"rise", image::INTRO_RISE}};
inline constexpr std::array kExitEffects = {
    EffectName{"none", image::EXIT_NONE}, EffectName{"fade-out", image::EXIT_FADE_OUT},
    EffectName{"tiles", image::EXIT_TILES}, EffectName{"drop", image::EXIT_DROP}};

}  // namespace vgaintro::authoring
