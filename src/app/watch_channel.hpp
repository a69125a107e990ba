// The playing side of play DIR --watch's hand-over: the window takes each rebuilt image from
// the control pipe (see host/image_messages.hpp) and answers on the report pipe with a line
// "swapped R" (the new image plays from retrace R) or "refused" (the message was dropped).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/image_feed.hpp"
#include "host/image_messages.hpp"
#include "image/intro_image.hpp"

namespace vgaintro::app {

inline constexpr std::string_view kSwappedWord = "swapped ";
inline constexpr std::string_view kRefusedLine = "refused\n";

// The feed of a window started by the watcher: images from the control pipe, answers on the
// report pipe (either fd may be -1: none).
class WatcherImageFeed : public host::ImageFeed {
 public:
  WatcherImageFeed(int control_fd, int report_fd) : reader_(control_fd), report_fd_(report_fd) {}
  std::optional<image::IntroImage> take() override;
  void taken_up(std::uint64_t retrace) override;

 private:
  void answer(const std::string& line) const;
  host::ImageMessageReader reader_;
  int report_fd_;
};

}  // namespace vgaintro::app
