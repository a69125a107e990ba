#include "authoring/jpeg_input.hpp"

// jpeglib.h needs the declarations of stdio.h before it.
#include <cstdio>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <string>

namespace vgaintro::authoring {

namespace {

// A progressive file can hold any number of scans, each a pass over the whole picture: past
// this many the file is refused instead of decoded for minutes.
constexpr int kMostScans = 500;

struct ErrorManager {
  jpeg_error_mgr library{};
  std::jmp_buf escape{};
  char message[JMSG_LENGTH_MAX] = {};
};

// libjpeg's errors end the decode: back to decode_jpeg through the jump, whose frame owns
// everything that needs freeing (only the library's own frames are left by it).
extern "C" void leave_on_error(j_common_ptr info) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  info->err->format_message(info, errors->message);
  std::longjmp(errors->escape, 1);
}

extern "C" void ignore_message(j_common_ptr, int) {}

// The library's progress monitor, and the caller's, told how much is done.
struct ProgressMonitor {
  jpeg_progress_mgr library{};
  const PictureProgress* progress = nullptr;
};

// Called by the library as it works through the passes over the picture.
extern "C" void monitor_progress(j_common_ptr info) {
  const auto* monitor = reinterpret_cast<const ProgressMonitor*>(info->progress);
  const jpeg_progress_mgr& p = monitor->library;
  if (monitor->progress != nullptr && p.total_passes > 0 && p.pass_limit > 0) {
    // The count of passes of a progressive file is the library's guess until its last scan.
    const double done = (p.completed_passes +
                         static_cast<double>(p.pass_counter) / static_cast<double>(p.pass_limit)) /
                        p.total_passes;
    (*monitor->progress)(std::min(1.0, done));
  }
  if (info->is_decompressor) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMostScans) {
      auto* errors = reinterpret_cast<ErrorManager*>(info->err);
      std::snprintf(errors->message, sizeof errors->message,
                    "the file has more than %d progressive scans", kMostScans);
      std::longjmp(errors->escape, 1);
    }
  }
}

}  // namespace

bool looks_like_jpeg(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

namespace {

// The decode itself, into the caller's `out`: a longjmp leaves the automatic objects that this
// frame changed after setjmp() without a determinate value, so the picture lives outside it and
// the objects here are only handed to the library. The fault, or empty when decoded.
std::string decode_into(std::span<const std::uint8_t> bytes, const PictureBounds& bounds,
                        const PictureProgress& told, DecodedPicture& out) {
  jpeg_decompress_struct info{};
  ErrorManager errors;
  ProgressMonitor progress;
  if (told) progress.progress = &told;
  info.err = jpeg_std_error(&errors.library);
  errors.library.error_exit = leave_on_error;
  errors.library.emit_message = ignore_message;
  progress.library.progress_monitor = monitor_progress;
  if (setjmp(errors.escape) != 0) {
    jpeg_destroy_decompress(&info);
    return errors.message[0] != '\0' ? errors.message : "the file is damaged";
  }
  jpeg_create_decompress(&info);
  info.progress = &progress.library;
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  try {
    check_picture_bounds(info.image_width, info.image_height, bounds);
  } catch (const PictureInputError& e) {
    jpeg_destroy_decompress(&info);
    return e.what();
  }
  // CMYK files (from print work) come as stored, with the inks inverted as such files usually
  // hold them; everything else the library turns into RGBA itself.
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  out.width = static_cast<int>(info.image_width);
  out.height = static_cast<int>(info.image_height);
  const std::size_t row_bytes = static_cast<std::size_t>(out.width) * 4;
  out.rgba.resize(row_bytes * static_cast<std::size_t>(out.height));
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out.rgba.data() + static_cast<std::size_t>(info.output_scanline) * row_bytes;
    jpeg_read_scanlines(&info, &row, 1);
  }
  if (cmyk) {
    for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
      const unsigned k = out.rgba[i + 3];
      for (std::size_t c = 0; c < 3; ++c) {
        out.rgba[i + c] = static_cast<std::uint8_t>((out.rgba[i + c] * k + 127) / 255);
      }
      out.rgba[i + 3] = 255;
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return {};
}

}  // namespace

DecodedPicture decode_jpeg(std::span<const std::uint8_t> bytes, const PictureBounds& bounds,
                           const PictureProgress& progress) {
  if (!looks_like_jpeg(bytes)) throw PictureInputError("not a JPEG file");
  DecodedPicture out;
  const std::string fault = decode_into(bytes, bounds, progress, out);
  if (!fault.empty()) throw PictureInputError(fault);
  return out;
}

}  // namespace vgaintro::authoring
