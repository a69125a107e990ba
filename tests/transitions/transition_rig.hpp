// A presentation stopped just after the switch to mode 13h, for calling one transition at a
// time: the image of a builder loaded as program memory, a recording host, and a log of the
// DAC block writes and CRTC changes with the number of retrace waits begun before each.
#pragma once

#include <cstdint>
#include <vector>

#include "image/intro_image.hpp"
#include "image_builder.hpp"
#include "machine/display_services.hpp"
#include "pc/pc.hpp"
#include "pc/ports.hpp"
#include "program/program.hpp"
#include "recording_host.hpp"

namespace vgaintro::testing {

// One run of bytes sent to the DAC data port after a write index.
struct DacWrite {
  std::uint64_t waits_before = 0;
  std::vector<std::uint8_t> frame_buffer_then;  // the first 64,000 bytes of the window
  std::vector<std::uint8_t> bytes;
};

// One completed line-compare write (the last of its three registers).
struct LineCompareWrite {
  std::uint64_t waits_before = 0;
  std::uint16_t value = 0;
};

struct StartAddressWrite {
  std::uint64_t waits_before = 0;
  std::uint16_t value = 0;
};

class TransitionRig {
 public:
  explicit TransitionRig(const ImageBuilder& builder, bool keep_frame_buffers = false)
      : image(builder.build()) {
    host.keep_frame_buffers(keep_frame_buffers);
    pc.attach_host(&host);
    pc.load_program(image.bytes());
    machine::set_video_mode(pc, pc::kMode13);
    pc.set_port_monitor([this](const pc::PortAccess& a) { observe(a); });
  }

  image::IntroImage image;
  RecordingHost host;
  pc::Pc pc;
  Program program{image, pc};

  std::vector<DacWrite> dac_writes;
  std::vector<LineCompareWrite> line_compare_writes;
  std::vector<StartAddressWrite> start_address_writes;

  [[nodiscard]] std::vector<std::uint16_t> line_compare_values() const {
    std::vector<std::uint16_t> values;
    for (const auto& w : line_compare_writes) values.push_back(w.value);
    return values;
  }

 private:
  // The monitor sees each access just before the hardware takes it.
  void observe(const pc::PortAccess& a) {
    if (!a.write) return;
    if (a.port == pc::kDacWriteIndex) {
      const auto fb = pc.video_memory();
      dac_writes.push_back({pc.retrace_waits(), {fb.begin(), fb.begin() + 64'000}, {}});
    } else if (a.port == pc::kDacData && !dac_writes.empty()) {
      dac_writes.back().bytes.push_back(a.value);
    } else if (a.port == pc::kCrtcData) {
      const std::uint8_t index = pc.crtc().index();
      if (index == pc::kCrtcMaxScanLine) {
        // 18h and 07h are already in place; this write sets bit 9.
        auto value = static_cast<std::uint16_t>(pc.crtc().line_compare() & 0x1FF);
        if (a.value & pc::kMaxScanLineCompareBit9) value |= 0x200;
        line_compare_writes.push_back({pc.retrace_waits(), value});
      } else if (index == pc::kCrtcStartAddressLow) {
        const auto value =
            static_cast<std::uint16_t>(pc.crtc().reg(pc::kCrtcStartAddressHigh) << 8 | a.value);
        start_address_writes.push_back({pc.retrace_waits(), value});
      }
    }
  }
};

}  // namespace vgaintro::testing
