/*
 * Frames images as byte messages for a pipe and takes them apart again on the reading side. poll()
 * first feeds take() the bytes left from the last call, then what read() gets, until an image or a
 * fault comes out or the pipe has no more for now. take() is a two-state machine: while size_ is
 * unset it gathers header_, afterwards it fills body_. A message cut off between calls stays in
 * those members, so the next call goes on where this one stopped.
 */
#include "host/image_messages.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <utility>

#include "io/decimal_number.hpp"

namespace vgaintro::host {

namespace {

constexpr std::string_view kImageWord = "image ";
// "image 191358\n" with room to spare; a longer first line is no message of the watcher's.
constexpr std::size_t kLongestHeader = 32;
constexpr std::size_t kChunk = 65536;
// Bytes read in one call at most: two whole messages, so that a frame never waits on a writer
// that keeps writing.
constexpr std::size_t kReadPerPoll = 2 * (kLargestImageMessage + kLongestHeader);

}  // namespace

std::vector<std::uint8_t> image_message(const image::IntroImage& image) {
  const std::vector<std::uint8_t> file = image::to_executable_form(image);
  const std::string header = std::string(kImageWord) + std::to_string(file.size()) + "\n";
  std::vector<std::uint8_t> message(header.begin(), header.end());
  message.insert(message.end(), file.begin(), file.end());
  return message;
}

ImageMessageReader::ImageMessageReader(int fd) : fd_(fd) {
  // O_NONBLOCK is added to the flags already set; without it read() in poll() would wait for the
  // writer. A negative fd is accepted and makes a reader that is closed from the start.
  if (fd_ >= 0) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

ImageMessageReader::~ImageMessageReader() {
  if (fd_ >= 0) ::close(fd_);
}

void ImageMessageReader::forget_message() {
  header_.clear();
  size_.reset();
  body_.clear();
}

// The fault text must not be empty: a non-empty fault is what ends the loop in take() and keeps
// poll() from storing the rest of the bytes.
void ImageMessageReader::drop(Received& received, std::string fault) {
  received.fault = std::move(fault);
  forget_message();
  unread_.clear();
}

std::size_t ImageMessageReader::take(const std::uint8_t* data, std::size_t size,
                                     Received& received) {
  std::size_t at = 0;
  while (at < size && !received.image && received.fault.empty()) {
    if (!size_) {
      const std::uint8_t c = data[at++];
      if (c != '\n') {
        header_.push_back(static_cast<char>(c));
        // Bounds header_ when no newline comes: the 32nd character without one drops the message.
        if (header_.size() >= kLongestHeader) {
          drop(received, "an image message does not begin with a line 'image N'");
        }
        continue;
      }
      if (header_.rfind(kImageWord, 0) != 0) {
        drop(received, "an image message does not begin with a line 'image N'");
        continue;
      }
      // The lower bound of 1 matters: completion is tested only after body bytes were added, so a
      // size of 0 would hang until the next message's first byte.
      const io::BoundedNumber n = io::parse_bounded_decimal(
          std::string_view(header_).substr(kImageWord.size()), 1, kLargestImageMessage);
      if (!n.value) {
        drop(received, "the size of an image message " + n.fault + " (the largest image file)");
        continue;
      }
      size_ = static_cast<std::size_t>(*n.value);
      body_.reserve(*size_);
      continue;
    }
    // Never takes bytes of the next message: with 191000 of 191358 bytes held and a full chunk at
    // hand, 358 are taken and the rest is left to the caller.
    const std::size_t part = std::min(*size_ - body_.size(), size - at);
    body_.insert(body_.end(), data + at, data + at + part);
    at += part;
    if (body_.size() < *size_) continue;
    try {
      received.image = image::parse_image_file(body_, "the image sent to the window");
    } catch (const image::ImageFileError& e) {
      drop(received, e.what());
      continue;
    }
    forget_message();
  }
  return at;
}

ImageMessageReader::Received ImageMessageReader::end_of_input() {
  Received received;
  // With neither a size nor header characters the input ended between two messages, which is no
  // fault.
  if (size_) {
    received.fault = "an image message ends after " + std::to_string(body_.size()) + " of its " +
                     std::to_string(*size_) + " bytes";
  } else if (!header_.empty()) {
    received.fault = "an image message ends inside its line 'image N'";
  }
  ::close(fd_);
  // Makes closed() true and keeps the destructor from closing the descriptor a second time.
  fd_ = -1;
  forget_message();
  return received;
}

ImageMessageReader::Received ImageMessageReader::poll() {
  Received received;
  if (!unread_.empty()) {
    // Moved out first, because unread_ is assigned again from this buffer below and a vector
    // cannot be assigned from its own range.
    const std::vector<std::uint8_t> left = std::move(unread_);
    unread_.clear();
    const std::size_t used = take(left.data(), left.size(), received);
    // Without an image take() has used every byte, so unread_ ends up empty and the pipe is read
    // next. End of input is therefore seen only after all the images read before it were handed
    // out.
    if (received.fault.empty()) unread_.assign(left.begin() + used, left.end());
    if (received.image || !received.fault.empty()) return received;
  }
  if (fd_ < 0) return received;
  std::vector<std::uint8_t>& chunk = chunk_;
  chunk.resize(kChunk);
  for (std::size_t read_so_far = 0; read_so_far < kReadPerPoll;) {
    const ssize_t n = ::read(fd_, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // Zero means the writer has closed its end; other errors end the input the same way.
    // `received` is still empty here, since an image or a fault leaves the loop at once.
    if (n <= 0) {
      Received ended = end_of_input();
      return ended.fault.empty() ? received : ended;
    }
    read_so_far += static_cast<std::size_t>(n);
    const std::size_t used = take(chunk.data(), static_cast<std::size_t>(n), received);
    if (received.image) {
      unread_.assign(chunk.begin() + static_cast<std::ptrdiff_t>(used),
                     chunk.begin() + static_cast<std::ptrdiff_t>(n));
      break;
    }
    // The rest of what was read with a message dropped goes with it: a line that is no header
    // leaves no telling where its message ends.
    if (!received.fault.empty()) break;
  }
  return received;
}

}  // namespace vgaintro::host
