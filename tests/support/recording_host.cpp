/*
 * Records a run of the program at its retrace waits and plays scripted keys into it. For a wait,
 * retrace_wait_begins stores the screen state or ends the run, and retrace_started delivers the
 * bytes filed under that index. run_presentation ties a host to a PC for one whole run.
 */
#include "recording_host.hpp"

#include <algorithm>

#include "run/presentation.hpp"

namespace vgaintro::testing {

void RecordingHost::key_at(std::uint64_t wait_index, std::vector<std::uint8_t> bytes) {
  auto& list = keys_[wait_index];
  list.insert(list.end(), bytes.begin(), bytes.end());
}

bool RecordingHost::retrace_wait_begins(const pc::Pc& pc, std::uint64_t wait_index) {
  // Tested before anything is recorded, so stop_at(5) leaves no frame for wait 5.
  if (stop_at_ && wait_index >= *stop_at_) return false;
  FrameRecord r;
  r.wait_index = wait_index;
  r.mode = pc.video_mode();
  r.start_address = pc.crtc().start_address();
  r.line_compare = pc.crtc().line_compare();
  std::ranges::copy(pc.dac().registers(), r.dac.begin());
  if (keep_frame_buffers_) {
    const auto vram = pc.video_memory();
    r.frame_buffer.assign(vram.begin(), vram.begin() + pc::kGraphicsWindowSize);
  }
  frames.push_back(std::move(r));
  return true;
}

void RecordingHost::retrace_started(pc::Pc& pc, std::uint64_t wait_index) {
  const auto it = keys_.find(wait_index);
  if (it == keys_.end()) return;
  for (std::uint8_t b : it->second) pc.keyboard_controller().receive(b);
  keys_.erase(it);
}

void RecordingHost::console_output(std::span<const std::uint8_t> bytes) {
  console.insert(console.end(), bytes.begin(), bytes.end());
}

std::optional<int> run_presentation(image::IntroImage& image, pc::Pc& pc, pc::Host& host) {
  pc.attach_host(&host);
  run::Presentation::Outcome outcome;
  {
    // The presentation runs on its own copy of the image, which it frees when it goes.
    run::Presentation presentation(run::Engine::native, image, pc);
    outcome = presentation.run();
    // Done inside this scope, as the memory the run changed goes away with the presentation.
    std::ranges::copy(pc.program_memory(), image.bytes().begin());
  }
  pc.load_program(image.bytes());
  if (!outcome.ended) return std::nullopt;
  return outcome.exit_code;
}

}  // namespace vgaintro::testing
