// [raw]: bytes the named files cannot say (a reserved stretch that is not its stored value, a
// state field that does not start as stored, bytes after the restart), put in last. Each key
// is an image offset in hexadecimal, each value the bytes from there as hexadecimal digits.
#include <charconv>

#include "authoring/build_context.hpp"
#include "authoring/hex_bytes.hpp"
#include "image/layout.hpp"

namespace vgaintro::authoring {

void apply_raw_bytes(BuildContext& context, const std::optional<TomlSection>& raw) {
  if (!raw) return;
  auto bytes = context.image.bytes();
  for (const auto& [key, value] : raw->table()) {
    const std::string_view name = key.str();
    const auto& begin = key.source().begin;
    const SourcePlace place{begin.line, begin.column};
    std::uint32_t offset = 0;
    const bool hex_key = name.size() > 2 && name.substr(0, 2) == "0x";
    const auto [end, error] =
        hex_key ? std::from_chars(name.data() + 2, name.data() + name.size(), offset, 16)
                : std::from_chars(name.data(), name.data(), offset);
    if (!hex_key || error != std::errc() || end != name.data() + name.size() ||
        offset >= image::kImageSize) {
      context.settings.fail(
          place, "a [raw] key is an image offset in hexadecimal, 0x0..0x" + [] {
            char buf[16];
            const auto r = std::to_chars(buf, buf + sizeof buf, image::kImageSize - 1, 16);
            return std::string(buf, r.ptr);
          }() + ", such as 0x10170");
    }
    const auto data = value.is_string() ? parse_hex(value.as_string()->get()) : std::nullopt;
    if (!data) {
      context.settings.fail(place_of(value),
                            "a [raw] value is a string of hexadecimal digits, "
                            "two per byte, such as \"0c0c0c\"");
    }
    if (data->size() > image::kImageSize - offset) {
      context.settings.fail(place_of(value), "these bytes run past the end of the image");
    }
    std::copy(data->begin(), data->end(), bytes.begin() + offset);
  }
}

}  // namespace vgaintro::authoring
