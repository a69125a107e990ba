// Pictures of captured frames as the display showed them: one frame, or a contact sheet of
// several, at 4:3 and any size, scaled sharp (whole-factor enlargement, then linear filtering
// of the edges only; render::FrameScaler). Packed RGB, 3 bytes per pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "collection/frame_capture.hpp"

namespace vgaintro::collection {

std::vector<std::uint8_t> frame_picture(const CapturedFrame& frame, int width, int height);

// `frames` left to right, top to bottom in `columns` x `rows` cells of a width x height sheet;
// cells without a frame stay black.
std::vector<std::uint8_t> sheet_picture(const std::vector<CapturedFrame>& frames, int columns,
                                        int rows, int width, int height);

}  // namespace vgaintro::collection
