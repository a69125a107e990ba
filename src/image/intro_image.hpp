// The intro image in memory: exactly kImageSize bytes, owned here, never resized.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "image/layout.hpp"

namespace vgaintro::image {

class IntroImage {
 public:
  IntroImage() : bytes_(kImageSize, 0) {}

  [[nodiscard]] std::span<std::uint8_t, kImageSize> bytes() {
    return std::span<std::uint8_t, kImageSize>(bytes_.data(), kImageSize);
  }
  [[nodiscard]] std::span<const std::uint8_t, kImageSize> bytes() const {
    return std::span<const std::uint8_t, kImageSize>(bytes_.data(), kImageSize);
  }

  // The bytes of one field of the table.
  [[nodiscard]] std::span<std::uint8_t> span(const FieldInfo& info) {
    return bytes().subspan(info.offset, info.size);
  }
  [[nodiscard]] std::span<const std::uint8_t> span(const FieldInfo& info) const {
    return bytes().subspan(info.offset, info.size);
  }

  friend bool operator==(const IntroImage&, const IntroImage&) = default;

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace vgaintro::image
