#include "record/png_frames_sink.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <numeric>
#include <stdexcept>
#include <vector>

#include "io/atomic_file.hpp"
#include "io/folder_beside.hpp"
#include "render/png_writer.hpp"

namespace vgaintro::record {

namespace {

// pHYs gives pixels per unit along each axis. A picture of w x h pixels filling a display of
// DW:DH has w * DH pixels across for every h * DW down: 4:3 for the monitor, or the picture's
// own proportions with square pixels (320:200 in mode 13h, 720:400 in text mode).
render::PixelAspect pixel_aspect(int width, int height, bool four_by_three) {
  const bool text = width != 320;
  const std::uint32_t display_width = four_by_three ? 4 : (text ? 720 : 320);
  const std::uint32_t display_height = four_by_three ? 3 : (text ? 400 : 200);
  const std::uint32_t x = static_cast<std::uint32_t>(width) * display_height;
  const std::uint32_t y = static_cast<std::uint32_t>(height) * display_width;
  const std::uint32_t g = std::gcd(x, y);
  return render::PixelAspect{x / g, y / g};
}

}  // namespace

std::string png_frame_name(std::uint64_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "%06llu.png", static_cast<unsigned long long>(number));
  return name;
}

PngFramesSink::PngFramesSink(std::filesystem::path target, bool four_by_three,
                             RecordingMetadata metadata)
    : target_(std::move(target)), four_by_three_(four_by_three), metadata_(std::move(metadata)) {
  if (target_.filename().empty()) target_ = target_.parent_path();  // "DIR/" names DIR
  std::error_code ec;
  if (std::filesystem::exists(target_, ec)) {
    if (!std::filesystem::is_directory(target_, ec)) {
      throw std::runtime_error("'" + target_.string() +
                               "' is not a directory; PNG frames go into a directory");
    }
    if (!std::filesystem::is_empty(target_, ec)) {
      throw std::runtime_error("'" + target_.string() +
                               "' already holds files; give a new or an empty directory");
    }
  }
  temporary_.emplace(target_);  // made as mkdir makes a folder: the umask holds
}

FrameRequest PngFramesSink::request() const {
  return FrameRequest{PixelForm::display_indices, 0, 0, 1};
}

void PngFramesSink::write(const RecordedFrame& frame) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = with_png_metadata(
        render::encode_indexed_png(frame.width, frame.height, frame.pixels, frame.palette,
                                   pixel_aspect(frame.width, frame.height, four_by_three_)),
        metadata_);
  } catch (const render::PngError& e) {
    throw std::runtime_error("'" + target_.string() + "' cannot be written: " + e.what());
  }
  try {
    io::write_file(temporary_->path() / png_frame_name(frame.number), bytes,
                   io::AtomicFile::Sync::later);
  } catch (const io::WriteError& e) {
    // Name the directory the user gave, not the temporary one.
    const std::string message = e.what();
    const std::string reason = "cannot be written: ";
    const auto at = message.find(reason);
    throw std::runtime_error("'" + target_.string() + "' " +
                             (at == std::string::npos ? reason + message : message.substr(at)));
  }
  bytes_ += bytes.size();
  ++frames_;
}

void PngFramesSink::finish(std::uint64_t) {
  // The frames were written without a sync each: one sync of the file system makes them all
  // durable before the directory takes the target's name.
  io::sync_file_system(temporary_->path(), target_.string());
  // rename() replaces an empty directory and refuses a full one.
  if (::rename(temporary_->path().c_str(), target_.c_str()) != 0) {
    throw std::runtime_error(io::write_failure(target_.string(), errno));
  }
  temporary_->took_its_place();
  // The rename made durable; a folder that cannot be synced is not an error.
  const std::filesystem::path parent = target_.has_parent_path() ? target_.parent_path() : ".";
  if (const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

std::string PngFramesSink::description() const { return std::to_string(frames_) + " PNG frames"; }

}  // namespace vgaintro::record
