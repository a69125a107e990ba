// Fixture images for tests, made field by field. A new builder holds the stored values of the
// data block, a font sheet whose glyph cells are easy to tell apart, a picture with a known
// pattern, a straight path and a text that scrolls one glyph and restarts.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "image/field_views.hpp"
#include "image/fields.hpp"
#include "image/intro_image.hpp"

namespace vgaintro::testing {

class ImageBuilder {
 public:
  ImageBuilder();

  template <typename T>
  ImageBuilder& set(const image::Scalar<T>& field, T value) {
    field.set(image_, value);
    return *this;
  }
  template <typename T>
  ImageBuilder& set(const image::WordArray<T>& field, std::size_t index, T value) {
    field.set(image_, index, value);
    return *this;
  }
  // Bytes from the start of a byte field; the rest of the field is left as it is.
  ImageBuilder& bytes(const image::Bytes& field, std::initializer_list<std::uint8_t> values);
  ImageBuilder& bytes(const image::Bytes& field, const std::vector<std::uint8_t>& values);
  // The scrolling text; the bytes after it are zero.
  ImageBuilder& text(const std::vector<std::uint8_t>& text);
  ImageBuilder& text(std::string_view text);
  // A straight path of `width` points along screen row `y`, starting at column `x`.
  ImageBuilder& straight_path(std::uint16_t width, std::uint16_t x, std::uint16_t y);
  // picture_palette colour k = (k & 63, (k >> 2) & 63, (k >> 4) & 63) unless given.
  ImageBuilder& palette_colour(std::uint8_t colour, std::uint8_t r, std::uint8_t g, std::uint8_t b);

  [[nodiscard]] image::IntroImage& image() { return image_; }
  [[nodiscard]] image::IntroImage build() const { return image_; }

 private:
  image::IntroImage image_;
};

// Pixel value of the test picture at (x, y).
std::uint8_t test_picture_pixel(int x, int y);

}  // namespace vgaintro::testing
