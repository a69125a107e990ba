// A host that records what the machine showed at every retrace wait and what the program
// printed, and feeds keyboard bytes from a script keyed by wait number. Sequence tests then
// compare the record.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "image/intro_image.hpp"
#include "pc/host.hpp"
#include "pc/pc.hpp"

namespace vgaintro::testing {

struct FrameRecord {
  std::uint64_t wait_index = 0;
  std::uint8_t mode = 0;
  std::uint16_t start_address = 0;
  std::uint16_t line_compare = 0;
  std::array<std::uint8_t, 768> dac{};
  std::vector<std::uint8_t> frame_buffer;  // kept only when the host is asked to
};

class RecordingHost : public pc::Host {
 public:
  // Bytes delivered to the keyboard controller during the given wait.
  void key_at(std::uint64_t wait_index, std::vector<std::uint8_t> bytes);
  void keep_frame_buffers(bool keep) { keep_frame_buffers_ = keep; }
  // Gives up the run when this wait begins.
  void stop_at(std::uint64_t wait_index) { stop_at_ = wait_index; }

  bool retrace_wait_begins(const pc::Pc& pc, std::uint64_t wait_index) override;
  void retrace_started(pc::Pc& pc, std::uint64_t wait_index) override;
  void console_output(std::span<const std::uint8_t> bytes) override;

  std::vector<FrameRecord> frames;
  std::vector<std::uint8_t> console;

 private:
  std::map<std::uint64_t, std::vector<std::uint8_t>> keys_;
  std::optional<std::uint64_t> stop_at_;
  bool keep_frame_buffers_ = false;
};

// Runs the native presentation of `image` on a fresh PC with `host` until it ends or the host
// stops it. Returns the exit code when it ended through the DOS exit. Afterwards `image` holds
// the program's memory as the run left it, and is the PC's program memory.
std::optional<int> run_presentation(image::IntroImage& image, pc::Pc& pc, pc::Host& host);

// Set-1 bytes of common keys.
inline constexpr std::uint8_t kEscPress = 0x01;
inline constexpr std::uint8_t kEscRelease = 0x81;

}  // namespace vgaintro::testing
