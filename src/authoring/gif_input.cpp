/*
 * Decodes the first image of a GIF held in memory by driving giflib record by record. The order
 * follows the file: opening reads the screen size, which is checked against the bounds, then
 * extensions are skipped up to an image descriptor, and its rows are copied onto a canvas of the
 * screen's size. Failures leave as PictureInputError, with the library handle closed on the way
 * out.
 */
#include "authoring/gif_input.hpp"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace vgaintro::authoring {

namespace {

// The bytes giflib reads and how far it has got; `at` never passes the end, so the subtraction in
// read_from_memory cannot wrap round.
struct MemoryReader {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

extern "C" int read_from_memory(GifFileType* gif, GifByteType* out, int length) {
  auto* reader = static_cast<MemoryReader*>(gif->UserData);
  // Near the end of the data this gives fewer bytes than asked for, down to 0, which giflib sees
  // as a short read. A negative length counts as 0.
  const std::size_t n =
      std::min(static_cast<std::size_t>(std::max(length, 0)), reader->bytes.size() - reader->at);
  std::memcpy(out, reader->bytes.data() + reader->at, n);
  reader->at += n;
  return static_cast<int>(n);
}

// Lets unique_ptr close the file on every exit, exceptions included; the close's own error is
// dropped because the decode's outcome is already settled.
struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

[[noreturn]] void fail(int error) {
  // giflib returns null for a code it has no text for.
  const char* reason = GifErrorString(error);
  throw PictureInputError(reason != nullptr ? reason : "the file is damaged");
}

// Extension blocks are skipped; a file of nothing else still ends after its bytes.
void skip_extension(GifFileType* gif) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) fail(gif->Error);
  // giflib sets the block to null at the extension's terminator, which ends the loop.
  while (block != nullptr) {
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) fail(gif->Error);
  }
}

}  // namespace

bool looks_like_gif(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 6 && (std::memcmp(bytes.data(), "GIF87a", 6) == 0 ||
                               std::memcmp(bytes.data(), "GIF89a", 6) == 0);
}

DecodedPicture decode_gif(std::span<const std::uint8_t> bytes, const PictureBounds& bounds) {
  if (!looks_like_gif(bytes)) throw PictureInputError("not a GIF file");
  // Declared before the handle so that it is destroyed after it: giflib keeps a pointer to this
  // reader.
  MemoryReader reader{bytes};
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, read_from_memory, &error));
  if (!gif) fail(error);
  check_picture_bounds(gif->SWidth, gif->SHeight, bounds);
  DecodedPicture out;
  out.indexed = true;
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  // Each record takes at least one byte of the file, so this loop ends with the file.
  GifRecordType record = UNDEFINED_RECORD_TYPE;
  do {
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) fail(gif->Error);
    if (record == EXTENSION_RECORD_TYPE) skip_extension(gif.get());
  } while (record != IMAGE_DESC_RECORD_TYPE && record != TERMINATE_RECORD_TYPE);
  if (record != IMAGE_DESC_RECORD_TYPE) throw PictureInputError("the file holds no image");
  if (DGifGetImageDesc(gif.get()) == GIF_ERROR) fail(gif->Error);
  const GifImageDesc& frame = gif->Image;
  // Held as long long so that the sums below and the row offsets further down are not computed in
  // int.
  const long long left = frame.Left, top = frame.Top, width = frame.Width, height = frame.Height;
  if (width < 1 || height < 1 || left < 0 || top < 0 || left + width > out.width ||
      top + height > out.height) {
    throw PictureInputError("its image (" + std::to_string(width) + " x " + std::to_string(height) +
                            " at " + std::to_string(left) + ", " + std::to_string(top) +
                            ") does not lie on its screen of " + std::to_string(out.width) + " x " +
                            std::to_string(out.height));
  }
  // An image's own colour table takes precedence over the one shared by the file.
  const ColorMapObject* colours = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
  if (colours == nullptr || colours->Colors == nullptr) {
    throw PictureInputError("the file has no colour table");
  }
  for (int i = 0; i < std::min(colours->ColorCount, 256); ++i) {
    const GifColorType& c = colours->Colors[i];
    out.palette.push_back({c.Red, c.Green, c.Blue});
  }
  const auto background = static_cast<std::uint8_t>(gif->SBackGroundColor);
  // The whole screen is filled first, so pixels outside the image's rectangle keep this index.
  out.indices.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height),
                     background);
  std::vector<GifPixelType> line(static_cast<std::size_t>(width));
  // Interlaced images come in four passes over every eighth, fourth and second row.
  const bool interlaced = frame.Interlace;
  // giflib delivers rows in file order, so y must say where each belongs. For height 10 the passes
  // give rows 0, 8; then 4; then 2, 6; then 1, 3, 5, 7, 9: each row once.
  constexpr int kPassStart[] = {0, 4, 2, 1};
  constexpr int kPassStep[] = {8, 8, 4, 2};
  const int passes = interlaced ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const int start = interlaced ? kPassStart[pass] : 0;
    const int step = interlaced ? kPassStep[pass] : 1;
    for (long long y = start; y < height; y += step) {
      if (DGifGetLine(gif.get(), line.data(), static_cast<int>(width)) == GIF_ERROR) {
        fail(gif->Error);
      }
      // Row y of the image lands at its place on the screen: with a screen 100 wide, left 5 and
      // top 2, row 3 starts at index 505. The rectangle check above keeps the copy inside the
      // canvas.
      std::copy(line.begin(), line.end(),
                out.indices.begin() + static_cast<std::ptrdiff_t>((top + y) * out.width + left));
    }
  }
  return out;
}

}  // namespace vgaintro::authoring
