/*
 * Keeps a copy of the video state at the start of each retrace wait, then delivers the key bytes
 * scripted for that wait. run_presentation connects such a host to a PC, loads the image and turns
 * the two ways a run ends, both of them exceptions, into true or false.
 */
#include "recording_host.hpp"

#include <algorithm>

#include "program/program.hpp"
#include "sequence/run_intro.hpp"

namespace vgaintro::testing {

void RecordingHost::key_at(std::uint64_t wait_index, std::vector<std::uint8_t> bytes) {
  // Repeated calls for one wait add to its bytes in call order.
  auto& list = keys_[wait_index];
  list.insert(list.end(), bytes.begin(), bytes.end());
}

bool RecordingHost::retrace_wait_begins(const pc::Pc& pc, std::uint64_t wait_index) {
  // Checked before recording, so stop_at(5) leaves at most the frames of waits 0 to 4.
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
  // Erased once delivered, so a script entry is used a single time.
  keys_.erase(it);
}

void RecordingHost::console_output(std::span<const std::uint8_t> bytes) {
  console.insert(console.end(), bytes.begin(), bytes.end());
}

bool run_presentation(image::IntroImage& image, pc::Pc& pc, pc::Host& host) {
  pc.attach_host(&host);
  pc.load_program(image.bytes());
  Program program{image, pc};
  try {
    sequence::run_intro(program);
  } catch (const pc::ProgramTerminated&) {
    return true;
  } catch (const pc::RunAbandoned&) {
    return false;
  }
}

}  // namespace vgaintro::testing
