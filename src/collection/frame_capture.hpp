// Frames of a headless run taken at chosen retraces, and the retraces that frame an intro's
// message: where its first glyph is fetched, where it restarts, and a representative frame (the
// poster) once the band is full of glyphs. All on emulated time, so the same image gives the
// same frames.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "image/intro_image.hpp"
#include "render/mode13_scanout.hpp"
#include "run/key_script.hpp"
#include "run/presentation.hpp"

namespace vgaintro::collection {

struct CapturedFrame {
  std::uint64_t retrace = 0;  // the retrace it shows (the last one when the run ended first)
  render::IndexedScreen shown;
  std::array<std::uint8_t, 768> dac{};
};

// Told how far a run has got, every kProgressStep retraces: for a progress line.
using RetraceProgress = std::function<void(std::uint64_t retrace)>;
inline constexpr std::uint64_t kProgressStep = 128;

struct CaptureOptions {
  run::Engine engine = run::Engine::native;
  std::vector<run::KeyEvent> keys;
  RetraceProgress progress = {};
};

// The frames the display shows at `retraces` (in any order; one frame per entry, in the same
// order). A retrace the run never reaches gets the last frame shown: the closing screen. Throws
// std::runtime_error when the image's code cannot go on.
std::vector<CapturedFrame> capture_frames(const image::IntroImage& image,
                                          const CaptureOptions& options,
                                          const std::vector<std::uint64_t>& retraces);

// The same frames one at a time, as the run reaches them: `take` is called for each of
// `retraces` in ascending order (each once), and the frame is not kept after it returns. For
// many frames (a preview), whose copies would not all fit in memory at once.
void for_each_frame(const image::IntroImage& image, const CaptureOptions& options,
                    const std::vector<std::uint64_t>& retraces,
                    const std::function<void(const CapturedFrame&)>& take);

// Retraces looked at for the message's pass before giving up: some 24 minutes.
inline constexpr std::uint64_t kPassSearchLimit = 100'000;

struct MessagePass {
  std::optional<std::uint64_t> first_glyph;  // the first retrace at which the text is fetched
  std::optional<std::uint64_t> restart;      // the retrace at which it starts over
  std::uint64_t poster = 0;                  // a representative retrace
  bool ended = false;                        // the run ended before the search did
  std::uint64_t last = 0;                    // the last retrace the run reached
};

// Runs the intro (without keys) and finds its poster, and with `whole_pass` its restart too. The
// poster is the retrace at which the first glyph has crossed the whole path (the band full of
// glyphs); without a message that starts, 5 seconds in.
MessagePass find_message_pass(const image::IntroImage& image, run::Engine engine, bool whole_pass,
                              const RetraceProgress& progress = {});

}  // namespace vgaintro::collection
