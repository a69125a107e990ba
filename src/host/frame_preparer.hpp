// Turns what the emulated display shows into a frame in the form a recording format asks for:
// colour indices through the palette's lookup table into RGB, scaled (exact or sharp
// bilinear), or indices scaled by whole pixels, or the display's own indices. A frame that
// shows the same indices under the same palette as the one before is copied, not converted.
// RGB frames take the look's darkening of rows (the scanline gaps).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "pc/pc.hpp"
#include "record/frame_sink.hpp"
#include "render/frame_scaler.hpp"
#include "render/look.hpp"
#include "render/mode13_scanout.hpp"
#include "render/text_mode.hpp"

namespace vgaintro::host {

class FramePreparer {
 public:
  explicit FramePreparer(const record::FrameRequest& request,
                         render::Look look = render::Look::plain);

  // Fills `out` with what the display of `pc` shows at retrace `frame`.
  void prepare(const pc::Pc& pc, std::uint64_t frame, record::RecordedFrame& out);

  // As prepare(), for a machine that no longer changes (the closing screen held after the end):
  // only the blink phases of text mode can, so a frame in the same phases as the held frame
  // before it is a copy of that one.
  void prepare_held(const pc::Pc& pc, std::uint64_t frame, record::RecordedFrame& out);

  // The same from a display picture already taken (for benchmarks and tests).
  void prepare(const render::IndexedScreen& screen, std::span<const std::uint8_t, 768> dac,
               std::uint64_t frame, record::RecordedFrame& out);

 private:
  void darken_rows(record::RecordedFrame& frame) const;

  record::FrameRequest request_;
  std::optional<render::FrameScaler> scaler_;
  std::vector<std::uint8_t> row_gains_;  // of the RGB frames' rows; empty: none
  render::IndexedScreen last_screen_;
  std::array<std::uint8_t, 768> last_dac_{};
  std::vector<std::uint8_t> last_pixels_;
  int last_width_ = 0, last_height_ = 0;
  bool have_last_ = false;
  std::optional<render::BlinkPhase> held_phase_;
  record::RecordedFrame held_;
};

}  // namespace vgaintro::host
