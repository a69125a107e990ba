// What a recording or a picture says about itself: the intro's id text as its title, the
// vgaintro version that made it, and the SHA-256 of the image it shows. Videos carry it as
// container tags (title, comment), PNG files as text chunks, GIF files as a comment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vgaintro::record {

struct RecordingMetadata {
  std::string title;         // UTF-8
  std::string software;      // "vgaintro 0.1.0"
  std::string image_sha256;  // 64 hex digits, or empty when unknown
  [[nodiscard]] bool empty() const {
    return title.empty() && software.empty() && image_sha256.empty();
  }
  // One line for a comment: "vgaintro 0.1.0; image SHA-256 <hex>".
  [[nodiscard]] std::string comment() const;
};

// The PNG file `png` with the metadata as text chunks after its header chunk: Title (iTXt, UTF-8),
// Software and "Image SHA-256" (tEXt).
std::vector<std::uint8_t> with_png_metadata(const std::vector<std::uint8_t>& png,
                                            const RecordingMetadata& metadata);

// A GIF comment extension block holding `text` (for after the global colour table).
std::vector<std::uint8_t> gif_comment_block(const std::string& text);

}  // namespace vgaintro::record
