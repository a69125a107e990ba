// Every frame of a video or picture file, decoded through libavformat and libavcodec: what the
// recorder writes and what DOS emulators capture, read back the way a player would.
#pragma once

extern "C" {
#include <libavutil/rational.h>
}

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace vgaintro::testing {

struct Decoded {
  int width = 0, height = 0;
  std::vector<std::vector<std::uint8_t>> frames;  // RGB
  // The colour table of each frame of a paletted stream (DOSBox's capture), 0xAARRGGBB.
  std::vector<std::array<std::uint32_t, 256>> palettes;
  std::vector<std::int64_t> pts;        // in time_base
  std::vector<std::int64_t> durations;  // of the packets, in time_base
  AVRational time_base{0, 1};
  AVRational frame_rate{0, 1};
  std::int64_t stream_duration = 0;
  bool opened = false;
};

// Every frame of the file's best video stream as RGB; `opened` false when it cannot be read.
Decoded decode(const std::filesystem::path& file);

}  // namespace vgaintro::testing
