/*
 * Builds the metadata record from the image and the version constant; the values go in by
 * position, so their order must match RecordingMetadata's fields.
 */
#include "app/intro_metadata.hpp"

#include "collection/image_digest.hpp"
#include "collection/intro_texts.hpp"

namespace vgaintro::app {

record::RecordingMetadata intro_metadata(const image::IntroImage& image) {
  return record::RecordingMetadata{collection::id_text_utf8(image),
                                   std::string("vgaintro ") + VGAINTRO_VERSION,
                                   collection::image_sha256(image)};
}

}  // namespace vgaintro::app
