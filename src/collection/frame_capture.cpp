#include "collection/frame_capture.hpp"

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "image/fields.hpp"
#include "pc/host.hpp"
#include "pc/pc.hpp"
#include "render/displayed_screen.hpp"
#include "run/scripted_keys.hpp"

namespace vgaintro::collection {

namespace {

constexpr std::uint16_t kTextNotStarted = 0xFFFF;  // text_pos as every build stores it
constexpr std::uint64_t kFallbackPoster = 350;     // 5 seconds at 70 Hz

std::uint16_t text_pos_now(const pc::Pc& pc) {
  const auto memory = pc.program_memory();
  const std::size_t at = fields::text_pos.offset();
  if (memory.size() < at + 2) return kTextNotStarted;
  return static_cast<std::uint16_t>(memory[at] | (memory[at + 1] << 8));
}

class CaptureHost : public pc::Host {
 public:
  // With `each`, every frame goes to it as it is taken instead of being kept.
  CaptureHost(const CaptureOptions& options, std::vector<std::uint64_t> wanted,
              const std::function<void(const CapturedFrame&)>* each = nullptr)
      : keys_(options.keys), wanted_(std::move(wanted)), each_(each), progress_(options.progress) {
    std::sort(wanted_.begin(), wanted_.end());
    wanted_.erase(std::unique(wanted_.begin(), wanted_.end()), wanted_.end());
  }

  bool retrace_wait_begins(const pc::Pc& pc, std::uint64_t wait_index) override {
    if (progress_ && wait_index % kProgressStep == 0) progress_(wait_index);
    while (next_ < wanted_.size() && wanted_[next_] == wait_index) {
      keep(take(pc, wait_index));
      ++next_;
    }
    return next_ < wanted_.size() && !failure_;
  }
  void retrace_started(pc::Pc& pc, std::uint64_t wait_index) override {
    keys_.deliver(pc, wait_index);
  }

  // The frames still wanted after the run ended: the closing screen.
  void finish(const pc::Pc& pc) {
    const std::uint64_t last = pc.retrace_waits();
    for (; next_ < wanted_.size(); ++next_) {
      CapturedFrame frame = take(pc, last);
      frame.retrace = last;
      keep(std::move(frame));
    }
  }

  void rethrow() const {
    if (failure_) std::rethrow_exception(failure_);
  }

  [[nodiscard]] const CapturedFrame& frame_at(std::uint64_t retrace) const {
    const auto it = std::lower_bound(wanted_.begin(), wanted_.end(), retrace);
    return frames_[static_cast<std::size_t>(it - wanted_.begin())];
  }

 private:
  // A failure of `each` stops the run at the next retrace and is thrown again after it: no
  // exception goes through the emulation's own frames.
  void keep(CapturedFrame frame) {
    if (each_ != nullptr) {
      if (failure_) return;
      try {
        (*each_)(frame);
      } catch (...) {
        failure_ = std::current_exception();
      }
    } else {
      frames_.push_back(std::move(frame));
    }
  }
  static CapturedFrame take(const pc::Pc& pc, std::uint64_t retrace) {
    CapturedFrame frame;
    frame.retrace = retrace;
    frame.shown = render::displayed_screen(pc, retrace);
    const auto dac = pc.dac().registers();
    std::copy(dac.begin(), dac.end(), frame.dac.begin());
    return frame;
  }
  run::ScriptedKeys keys_;
  std::vector<std::uint64_t> wanted_;
  std::size_t next_ = 0;
  const std::function<void(const CapturedFrame&)>* each_;
  RetraceProgress progress_;
  std::exception_ptr failure_;
  std::vector<CapturedFrame> frames_;
};

class PassHost : public pc::Host {
 public:
  bool retrace_wait_begins(const pc::Pc& pc, std::uint64_t wait_index) override {
    if (progress_ && wait_index % kProgressStep == 0) progress_(wait_index);
    const std::uint16_t pos = text_pos_now(pc);
    if (!pass_.first_glyph && pos != kTextNotStarted) pass_.first_glyph = wait_index;
    if (pass_.first_glyph && !pass_.restart && last_pos_ != kTextNotStarted && pos < last_pos_) {
      pass_.restart = wait_index;
    }
    last_pos_ = pos;
    pass_.last = wait_index;
    const bool poster_known = pass_.first_glyph && wait_index >= poster_due();
    if (poster_known && (!whole_pass_ || pass_.restart)) return false;
    return wait_index < kPassSearchLimit;
  }

  std::uint64_t poster_due() const { return pass_.first_glyph.value_or(0) + crossing_; }

  MessagePass pass_;
  bool whole_pass_ = false;
  std::uint64_t crossing_ = 0;
  std::uint16_t last_pos_ = kTextNotStarted;
  RetraceProgress progress_;
};

// Runs the intro until `host` has every frame it wants (or the run ends), then gives it the
// frames wanted past the end.
void capture(const image::IntroImage& image, run::Engine engine, CaptureHost& host) {
  pc::Pc pc;
  pc.attach_host(&host);
  {
    run::Presentation presentation(engine, image, pc);
    presentation.run();
  }
  host.finish(pc);
}

}  // namespace

std::vector<CapturedFrame> capture_frames(const image::IntroImage& image,
                                          const CaptureOptions& options,
                                          const std::vector<std::uint64_t>& retraces) {
  CaptureHost host(options, retraces);
  capture(image, options.engine, host);
  std::vector<CapturedFrame> out;
  out.reserve(retraces.size());
  for (const std::uint64_t r : retraces) out.push_back(host.frame_at(r));
  return out;
}

void for_each_frame(const image::IntroImage& image, const CaptureOptions& options,
                    const std::vector<std::uint64_t>& retraces,
                    const std::function<void(const CapturedFrame&)>& take) {
  CaptureHost host(options, retraces, &take);
  capture(image, options.engine, host);
  host.rethrow();
}

MessagePass find_message_pass(const image::IntroImage& image, run::Engine engine, bool whole_pass,
                              const RetraceProgress& progress) {
  pc::Pc pc;
  PassHost host;
  host.whole_pass_ = whole_pass;
  host.progress_ = progress;
  // The first glyph moves at scroll_speed pixels a frame (at least one). Twice the time the
  // path's width takes at that speed is a rule of thumb that finds the band full in every
  // example project.
  const int speed = std::max(1, std::abs(static_cast<int>(fields::scroll_speed.get(image))));
  host.crossing_ = 2 * ((fields::path_width.get(image) + static_cast<unsigned>(speed) - 1) /
                        static_cast<unsigned>(speed));
  pc.attach_host(&host);
  run::Presentation presentation(engine, image, pc);
  host.pass_.ended = presentation.run().ended;
  MessagePass pass = host.pass_;
  if (pass.first_glyph) {
    pass.poster = std::min(host.poster_due(), pass.last);
  } else {
    pass.poster = std::min(kFallbackPoster, pass.last);
  }
  return pass;
}

}  // namespace vgaintro::collection
