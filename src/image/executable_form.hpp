// Reading and writing intro image files: the executable form (a 224-byte MS-DOS executable
// header, then the image) and the raw image.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/intro_image.hpp"

namespace vgaintro::image {

inline constexpr std::uint32_t kHeaderSize = 224;
inline constexpr std::uint16_t kHeaderParagraphs = kHeaderSize / 16;
inline constexpr std::uint32_t kExecutableSize = kHeaderSize + kImageSize;

// A file that is not an intro image; what() is one line naming the file and the fault.
class ImageFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Takes the image from a file's bytes; `name` is used in the error message.
IntroImage parse_image_file(std::span<const std::uint8_t> file, const std::string& name);

IntroImage load_image_file(const std::filesystem::path& path);

std::array<std::uint8_t, kHeaderSize> make_executable_header();

std::vector<std::uint8_t> to_executable_form(const IntroImage& image);

// Writes the executable form; throws ImageFileError naming the file when it cannot.
void write_executable_file(const std::filesystem::path& path, const IntroImage& image);

}  // namespace vgaintro::image
