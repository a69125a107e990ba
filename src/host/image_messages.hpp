// Images sent down a pipe to a window that plays: a message is a line "image N" and then the N
// bytes of an image file (the executable form, or a raw image), N at most the size of the
// largest image file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/executable_form.hpp"
#include "image/intro_image.hpp"

namespace vgaintro::host {

inline constexpr std::size_t kLargestImageMessage = image::kExecutableSize;

std::vector<std::uint8_t> image_message(const image::IntroImage& image);

// Reads messages from the read end of a pipe (made non-blocking, and closed with the reader),
// never waiting for one.
class ImageMessageReader {
 public:
  explicit ImageMessageReader(int fd);
  ~ImageMessageReader();
  ImageMessageReader(const ImageMessageReader&) = delete;
  ImageMessageReader& operator=(const ImageMessageReader&) = delete;

  struct Received {
    std::optional<image::IntroImage> image;
    std::string fault;  // why a message was dropped; empty when none was
  };
  // What has come whole since the last call: one image, one fault, or nothing. After a fault
  // the rest of the bytes read with the message are dropped too, and the next message is looked
  // for in what comes after them. Reads at most a few messages' worth of bytes a call.
  Received poll();
  // The writer has closed its end (or the pipe failed): nothing more comes.
  [[nodiscard]] bool closed() const { return fd_ < 0; }

 private:
  // Takes bytes from `data` into the message being read; stops once a message is complete or
  // dropped, and returns how many it took.
  std::size_t take(const std::uint8_t* data, std::size_t size, Received& received);
  Received end_of_input();
  // Clears the message being read, so that the next byte begins a new one.
  void forget_message();
  void drop(Received& received, std::string fault);

  int fd_;
  std::string header_;               // the line "image N" so far
  std::optional<std::size_t> size_;  // N, once its line is read
  std::vector<std::uint8_t> body_;
  std::vector<std::uint8_t> unread_;  // read after a complete message, for the next call
  std::vector<std::uint8_t> chunk_;   // what one read gets, kept from call to call
};

}  // namespace vgaintro::host
