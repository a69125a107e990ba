// Typed views of the fields of the table. Each view keeps the width and signedness of its field,
// so arithmetic done through it wraps exactly as the stored field does, and an array view refuses
// any index outside its field: a hostile image cannot steer a read or write out of its bytes.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <type_traits>

#include "image/intro_image.hpp"
#include "image/layout.hpp"

namespace vgaintro::image {

namespace detail {

inline std::uint16_t load_u16(std::span<const std::uint8_t, kImageSize> b, std::uint32_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

inline void store_u16(std::span<std::uint8_t, kImageSize> b, std::uint32_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

template <typename T>
consteval bool matches(FieldType type, bool array) {
  if constexpr (std::is_same_v<T, std::uint8_t>) {
    return !array && type == FieldType::u8;
  } else if constexpr (std::is_same_v<T, std::uint16_t>) {
    return array ? type == FieldType::u16_array : type == FieldType::u16;
  } else if constexpr (std::is_same_v<T, std::int16_t>) {
    return array ? type == FieldType::i16_array : type == FieldType::i16;
  } else {
    return false;
  }
}

template <typename T>
T load(std::span<const std::uint8_t, kImageSize> b, std::uint32_t at) {
  if constexpr (sizeof(T) == 1) {
    return static_cast<T>(b[at]);
  } else {
    return static_cast<T>(load_u16(b, at));
  }
}

template <typename T>
void store(std::span<std::uint8_t, kImageSize> b, std::uint32_t at, T v) {
  if constexpr (sizeof(T) == 1) {
    b[at] = static_cast<std::uint8_t>(v);
  } else {
    store_u16(b, at, static_cast<std::uint16_t>(v));
  }
}

}  // namespace detail

// A single u8, u16 or i16 field.
template <typename T>
class Scalar {
 public:
  consteval explicit Scalar(const FieldInfo& info) : offset_(info.offset) {
    if (!detail::matches<T>(info.type, false) || info.size != sizeof(T)) {
      throw "field type does not match its view";
    }
  }
  [[nodiscard]] T get(const IntroImage& image) const {
    return detail::load<T>(image.bytes(), offset_);
  }
  void set(IntroImage& image, T value) const { detail::store<T>(image.bytes(), offset_, value); }
  [[nodiscard]] constexpr std::uint32_t offset() const { return offset_; }

 private:
  std::uint32_t offset_;
};

// An array of u16 or i16 words.
template <typename T>
class WordArray {
 public:
  consteval explicit WordArray(const FieldInfo& info)
      : offset_(info.offset), count_(info.size / 2) {
    if (!detail::matches<T>(info.type, true)) throw "field type does not match its view";
  }
  [[nodiscard]] T get(const IntroImage& image, std::size_t index) const {
    return detail::load<T>(image.bytes(), at(index));
  }
  void set(IntroImage& image, std::size_t index, T value) const {
    detail::store<T>(image.bytes(), at(index), value);
  }
  [[nodiscard]] constexpr std::size_t count() const { return count_; }

 private:
  [[nodiscard]] std::uint32_t at(std::size_t index) const {
    if (index >= count_) throw std::out_of_range("index outside an intro image word array");
    return offset_ + static_cast<std::uint32_t>(index) * 2;
  }
  std::uint32_t offset_;
  std::uint32_t count_;
};

// A run of bytes: byte strings, palettes, tile tables, screen cells, whole areas.
class Bytes {
 public:
  consteval explicit Bytes(const FieldInfo& info) : offset_(info.offset), size_(info.size) {
    if (info.type == FieldType::u8 || info.type == FieldType::u16 || info.type == FieldType::i16) {
      throw "scalar field viewed as bytes";
    }
  }
  [[nodiscard]] std::span<std::uint8_t> span(IntroImage& image) const {
    return image.bytes().subspan(offset_, size_);
  }
  [[nodiscard]] std::span<const std::uint8_t> span(const IntroImage& image) const {
    return image.bytes().subspan(offset_, size_);
  }
  [[nodiscard]] std::uint8_t get(const IntroImage& image, std::size_t index) const {
    return span(image)[check(index)];
  }
  void set(IntroImage& image, std::size_t index, std::uint8_t value) const {
    span(image)[check(index)] = value;
  }
  [[nodiscard]] constexpr std::uint32_t offset() const { return offset_; }
  [[nodiscard]] constexpr std::uint32_t size() const { return size_; }

 private:
  [[nodiscard]] std::size_t check(std::size_t index) const {
    if (index >= size_) throw std::out_of_range("index outside an intro image field");
    return index;
  }
  std::uint32_t offset_;
  std::uint32_t size_;
};

}  // namespace vgaintro::image
