/*
 * Scales captured frames to packed RGB with render::FrameScaler, either straight into the result
 * or through one reused cell buffer that is copied row by row into a sheet.
 */
#include "collection/shot_picture.hpp"

#include <algorithm>

#include "render/colour.hpp"
#include "render/frame_scaler.hpp"

namespace vgaintro::collection {

std::vector<std::uint8_t> frame_picture(const CapturedFrame& frame, int width, int height) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                3);
  render::FrameScaler scaler(width, height);
  scaler.scale_rgb(frame.shown, render::palette_colours(frame.dac), rgb);
  return rgb;
}

std::vector<std::uint8_t> sheet_picture(const std::vector<CapturedFrame>& frames, int columns,
                                        int rows, int width, int height) {
  const auto w = static_cast<std::size_t>(width);
  std::vector<std::uint8_t> sheet(w * static_cast<std::size_t>(height) * 3, 0);
  // `columns` and `rows` must be at least 1, since both divide here. Cell sizes round down: a
  // sheet 640 wide with 3 columns has cells of 213 pixels and one black pixel column left over at
  // the right.
  const int cell_width = width / columns;
  const int cell_height = height / rows;
  // More columns or rows than pixels leaves no room for a cell, so the sheet comes back all black.
  if (cell_width < 1 || cell_height < 1) return sheet;
  render::FrameScaler scaler(cell_width, cell_height);
  std::vector<std::uint8_t> cell(static_cast<std::size_t>(cell_width) *
                                 static_cast<std::size_t>(cell_height) * 3);
  const std::size_t cells = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
  for (std::size_t i = 0; i < frames.size() && i < cells; ++i) {
    scaler.scale_rgb(frames[i].shown, render::palette_colours(frames[i].dac), cell);
    // With cells of 213 x 240 in 3 columns, frame 4 goes to column 1 of row 1, counted from 0, so
    // its top left pixel is at x 213, y 240.
    const std::size_t x0 =
        (i % static_cast<std::size_t>(columns)) * static_cast<std::size_t>(cell_width);
    const std::size_t y0 =
        (i / static_cast<std::size_t>(columns)) * static_cast<std::size_t>(cell_height);
    const std::size_t row_bytes = static_cast<std::size_t>(cell_width) * 3;
    for (int y = 0; y < cell_height; ++y) {
      std::copy_n(
          cell.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row_bytes),
          row_bytes,
          sheet.begin() +
              static_cast<std::ptrdiff_t>(((y0 + static_cast<std::size_t>(y)) * w + x0) * 3));
    }
  }
  return sheet;
}

}  // namespace vgaintro::collection
