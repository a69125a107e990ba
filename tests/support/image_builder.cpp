/*
 * Builds images whose contents can be predicted, so that a test can tell from a drawn byte where
 * it came from. The constructor fills in a complete default image, and the setters then overwrite
 * single parts and return the builder for chaining.
 */
#include "image_builder.hpp"

#include <algorithm>
#include <stdexcept>

#include "image/named_values.hpp"
#include "image/stored_values.hpp"

namespace vgaintro::testing {

// Gives 1 to 250 and never 0, so a picture pixel differs from a blank one. For x 319 and y 199 the
// sum is 916, which leaves 166 and gives 167.
std::uint8_t test_picture_pixel(int x, int y) {
  return static_cast<std::uint8_t>(1 + (x + 3 * y) % 250);
}

ImageBuilder::ImageBuilder() {
  // Comes first, because the steps below replace some of the fields.
  image::write_stored_values(image_);
  // Font sheet: glyph cell g (of 32x31) at column g % 10, row g / 10 of the sheet, filled with
  // colour 100 + g, so every drawn byte tells which glyph and which part of it it came from.
  auto sheet = fields::font_sheet.span(image_);
  // The sheet's last 11 bytes are left as they are.
  for (std::size_t i = 0; i + 11 < sheet.size(); ++i) {
    const int x = static_cast<int>(i % 320);
    const int y = static_cast<int>(i / 320);
    // At x 32, y 31 this is 1 + 10 + 100 = 111, the colour of glyph 11.
    sheet[i] = static_cast<std::uint8_t>(x / 32 + 10 * (y / 31) + 100);
  }
  // Codes share 60 cells, so code 65 uses cell 5 at offset 160.
  for (int code = 0; code < 256; ++code) {
    const int cell = code % 60;
    fields::glyph_offset.set(image_, static_cast<std::size_t>(code),
                             static_cast<std::uint16_t>((cell / 10) * 31 * 320 + (cell % 10) * 32));
  }
  auto palette = fields::picture_palette.span(image_);
  // Components stay within the DAC's six bits. Red repeats after 64 colours, but blue then
  // differs, so no two colours are equal.
  for (std::size_t k = 0; k < 256; ++k) {
    palette[3 * k] = static_cast<std::uint8_t>(k & 63);
    palette[3 * k + 1] = static_cast<std::uint8_t>((k >> 2) & 63);
    palette[3 * k + 2] = static_cast<std::uint8_t>((k >> 4) & 63);
  }
  auto pixels = fields::picture_pixels.span(image_);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x)
      pixels[static_cast<std::size_t>(y * 320 + x)] = test_picture_pixel(x, y);
  }
  // The picture's last six pixels are shared with the zero stack area.
  std::fill(pixels.end() - 6, pixels.end(), 0);
  auto screen = fields::end_screen.span(image_);
  for (std::size_t i = 0; i < screen.size(); i += 2) {
    screen[i] = static_cast<std::uint8_t>('A' + (i / 2) % 26);
    screen[i + 1] = 0x1F;
  }
  // Centred: 84 columns stay free on either side of the 152.
  straight_path(152, 84, 150);
  text("A");
}

ImageBuilder& ImageBuilder::bytes(const image::Bytes& field,
                                  std::initializer_list<std::uint8_t> values) {
  return bytes(field, std::vector<std::uint8_t>(values));
}

ImageBuilder& ImageBuilder::bytes(const image::Bytes& field,
                                  const std::vector<std::uint8_t>& values) {
  auto s = field.span(image_);
  if (values.size() > s.size()) throw std::length_error("more bytes than the field holds");
  std::ranges::copy(values, s.begin());
  return *this;
}

// Clears the whole field first, so nothing of a longer earlier text remains.
ImageBuilder& ImageBuilder::text(const std::vector<std::uint8_t>& text) {
  auto s = fields::scroll_text.span(image_);
  if (text.size() > s.size()) throw std::length_error("text longer than scroll_text");
  std::fill(s.begin(), s.end(), 0);
  std::ranges::copy(text, s.begin());
  return *this;
}

ImageBuilder& ImageBuilder::text(std::string_view text) {
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(image::CMD_RESTART);
  return this->text(bytes);
}

ImageBuilder& ImageBuilder::straight_path(std::uint16_t width, std::uint16_t x, std::uint16_t y) {
  fields::path_width.set(image_, width);
  for (std::size_t j = 0; j < fields::column_offset.count(); ++j) {
    // Columns past the width get 0. The first default column is 150 * 320 + 84 = 48084; offsets
    // must stay below 65536 or the cast wraps them.
    const auto offset = j < width ? static_cast<std::uint16_t>(y * 320 + x + j) : std::uint16_t{0};
    fields::column_offset.set(image_, j, offset);
  }
  return *this;
}

ImageBuilder& ImageBuilder::palette_colour(std::uint8_t colour, std::uint8_t r, std::uint8_t g,
                                           std::uint8_t b) {
  auto palette = fields::picture_palette.span(image_);
  palette[3u * colour] = r;
  palette[3u * colour + 1] = g;
  palette[3u * colour + 2] = b;
  return *this;
}

}  // namespace vgaintro::testing
