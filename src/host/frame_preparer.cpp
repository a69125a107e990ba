/*
 * Fills a recorder's frame buffer from the emulated screen, with two layers of reuse over one
 * conversion. prepare_held() compares blink phases and may answer from held_ without reading the
 * screen; otherwise it goes through prepare(), which hands the machine's screen and palette to the
 * overload that converts. That overload keeps its own copy of the last screen, palette and
 * finished pixels, separate from held_.
 */
#include "host/frame_preparer.hpp"

#include <algorithm>

#include "render/displayed_screen.hpp"

namespace vgaintro::host {

FramePreparer::FramePreparer(const record::FrameRequest& request, render::Look look)
    : request_(request) {
  // scaler_ stays empty for display_indices alone; the other two forms dereference it during
  // conversion without a check.
  if (request.form != record::PixelForm::display_indices) {
    scaler_.emplace(request.width, request.height);
  }
  // Both modes show 400 scan lines.
  if (request.form == record::PixelForm::rgb) {
    row_gains_ = render::row_gains(look, render::kMode13ScanLines, request.height);
  }
}

void FramePreparer::prepare(const pc::Pc& pc, std::uint64_t frame, record::RecordedFrame& out) {
  prepare(render::displayed_screen(pc, frame), pc.dac().registers(), frame, out);
}

void FramePreparer::prepare_held(const pc::Pc& pc, std::uint64_t frame,
                                 record::RecordedFrame& out) {
  const render::BlinkPhase phase = render::blink_phase_at(frame);
  // The machine must not change once a held frame is stored: nothing here clears held_phase_, so
  // equal phases bring back the stored picture whatever the machine shows by then.
  if (held_phase_ && held_phase_->cursor_on == phase.cursor_on &&
      held_phase_->characters_on == phase.characters_on) {
    out.width = held_.width;
    out.height = held_.height;
    out.palette = held_.palette;
    out.pixels.assign(held_.pixels.begin(), held_.pixels.end());
    out.number = frame;
    return;
  }
  prepare(pc, frame, out);
  held_phase_ = phase;
  held_.width = out.width;
  held_.height = out.height;
  held_.palette = out.palette;
  held_.pixels.assign(out.pixels.begin(), out.pixels.end());
}

void FramePreparer::prepare(const render::IndexedScreen& screen,
                            std::span<const std::uint8_t, 768> dac, std::uint64_t frame,
                            record::RecordedFrame& out) {
  out.number = frame;
  out.palette = render::palette_colours(dac);
  // Only sharp bilinear scaling costs enough to be worth remembering its last result.
  const bool remember =
      request_.form == record::PixelForm::rgb && !scaler_->exact_for(screen.width, screen.height);
  // The palette is compared as well as the indices, since the stored pixels are RGB and a colour
  // cycle alters them while the indices stay the same.
  const bool unchanged = remember && have_last_ && screen.width == last_screen_.width &&
                         screen.height == last_screen_.height &&
                         std::ranges::equal(dac, last_dac_) && screen.pixels == last_screen_.pixels;
  if (unchanged) {
    out.width = last_width_;
    out.height = last_height_;
    out.pixels.assign(last_pixels_.begin(), last_pixels_.end());
    return;
  }
  switch (request_.form) {
    case record::PixelForm::display_indices:
      out.width = screen.width;
      out.height = screen.height;
      out.pixels.assign(screen.pixels.begin(), screen.pixels.end());
      break;
    case record::PixelForm::indices:
      out.width = scaler_->width();
      out.height = scaler_->height();
      out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
      scaler_->scale_indices(screen, out.pixels);
      break;
    case record::PixelForm::rgb:
      out.width = scaler_->width();
      out.height = scaler_->height();
      out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) *
                        3);
      scaler_->scale_rgb(screen, out.palette, out.pixels);
      darken_rows(out);
      break;
  }
  if (!remember) {
    have_last_ = false;
    return;
  }
  last_screen_.width = screen.width;
  last_screen_.height = screen.height;
  last_screen_.pixels.assign(screen.pixels.begin(), screen.pixels.end());
  std::ranges::copy(dac, last_dac_.begin());
  // Taken after darken_rows() has run, so a frame copied from here must not be darkened again.
  last_pixels_.assign(out.pixels.begin(), out.pixels.end());
  last_width_ = out.width;
  last_height_ = out.height;
  have_last_ = true;
}

void FramePreparer::darken_rows(record::RecordedFrame& frame) const {
  // The gains belong to the requested height; a frame of another height is left as it is.
  if (row_gains_.size() != static_cast<std::size_t>(frame.height)) return;
  const auto row_bytes = static_cast<std::size_t>(frame.width) * 3;
  for (std::size_t row = 0; row < row_gains_.size(); ++row) {
    const unsigned gain = row_gains_[row];
    if (gain == 255) continue;
    std::uint8_t* at = frame.pixels.data() + row * row_bytes;
    for (std::size_t i = 0; i < row_bytes; ++i) {
      // Adding 127 rounds to the nearest value: 201 at gain 128 gives 25728, then 25855 / 255 =
      // 101, where plain division would give 100.
      at[i] = static_cast<std::uint8_t>((at[i] * gain + 127) / 255);
    }
  }
}

}  // namespace vgaintro::host
