/*
 * Assembles the JSON report from the field table, the message walk and the palette counts. Fields
 * are not named one by one here: the loop goes over image::kFields and field_value picks the JSON
 * form from each field's type, so a new table entry shows up by itself. Message and palette data
 * come from the same functions that the text report uses, so the two reports agree.
 */
#include "tools/image_report_json.hpp"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "image/layout.hpp"
#include "tools/code_identity.hpp"
#include "tools/image_report.hpp"
#include "tools/palette_report.hpp"

namespace vgaintro::tools {

namespace {

using image::FieldType;
using nlohmann::json;

constexpr char kHexDigits[] = "0123456789abcdef";

// Writes two digits for each byte, high nibble first, so 0x3A becomes "3a" and leading zeros are
// kept.
std::string hex(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const std::uint8_t b : bytes) {
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 0x0F];
  }
  return out;
}

// Joins two bytes, low byte first, and needs both at and at + 1 inside the span. The bytes FE FF
// give 65534 unsigned, or -2 when signed.
int word_at(std::span<const std::uint8_t> bytes, std::size_t at, bool is_signed) {
  const auto value = static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
  return is_signed ? static_cast<int>(static_cast<std::int16_t>(value)) : static_cast<int>(value);
}

// Numbers for numeric fields, arrays of numbers for word arrays, lowercase hex for bytes.
json field_value(const image::IntroImage& image, const image::FieldInfo& info) {
  const auto bytes = image.span(info);
  switch (info.type) {
    case FieldType::u8:
      return bytes[0];
    case FieldType::u16:
    case FieldType::i16:
      return word_at(bytes, 0, info.type == FieldType::i16);
    case FieldType::u16_array:
    case FieldType::i16_array: {
      json values = json::array();
      // Testing at + 1 keeps word_at inside the span; an odd last byte would be left out.
      for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        values.push_back(word_at(bytes, at, info.type == FieldType::i16_array));
      }
      return values;
    }
    default:
      return hex(bytes);
  }
}

// The glyph kind has no command name and falls through to the empty string; message_json handles
// glyphs before it asks for one. With no default case, a compiler can warn when a new kind is not
// listed.
const char* command_name(MessageItem::Kind kind) {
  switch (kind) {
    case MessageItem::Kind::faster:
      return "FASTER";
    case MessageItem::Kind::slower:
      return "SLOWER";
    case MessageItem::Kind::cycle:
      return "CYCLE";
    case MessageItem::Kind::restore:
      return "RESTORE";
    case MessageItem::Kind::drop:
      return "DROP";
    case MessageItem::Kind::copy:
      return "COPY";
    case MessageItem::Kind::restart:
      return "RESTART";
    case MessageItem::Kind::glyph:
      break;
  }
  return "";
}

// A negative operand is written as null, while 0 stays a number.
json operand(int value) { return value < 0 ? json(nullptr) : json(value); }

json message_json(const image::IntroImage& image) {
  json items = json::array();
  for (const MessageItem& item : message_items(image)) {
    json entry = {{"index", item.index}};
    if (item.kind == MessageItem::Kind::glyph) {
      entry["glyph"] = item.code;
    } else {
      entry["command"] = command_name(item.kind);
      // Only cycle and copy get operand keys. Both use the first two as a range, but the third is
      // a delay for one and a destination for the other.
      if (item.kind == MessageItem::Kind::cycle) {
        entry["first"] = operand(item.operands[0]);
        entry["end"] = operand(item.operands[1]);
        entry["delay"] = operand(item.operands[2]);
      } else if (item.kind == MessageItem::Kind::copy) {
        entry["first"] = operand(item.operands[0]);
        entry["end"] = operand(item.operands[1]);
        entry["to"] = operand(item.operands[2]);
      }
    }
    items.push_back(std::move(entry));
  }
  return items;
}

json palette_json(const image::IntroImage& image) {
  json entries = json::array();
  for (const PaletteEntry& e : palette_entries(image)) {
    // Exactly "#", six digits and the closing null: each component is one byte, so it never needs
    // more than two digits. The components 255, 128, 0 give "#ff8000".
    char rgb[8];
    std::snprintf(rgb, sizeof rgb, "#%02x%02x%02x", e.rgb[0], e.rgb[1], e.rgb[2]);
    entries.push_back({{"index", e.index},
                       {"dac", {e.dac[0], e.dac[1], e.dac[2]}},
                       {"rgb", rgb},
                       {"picture_pixels", e.picture_pixels},
                       {"font_pixels", e.font_pixels}});
  }
  return entries;
}

}  // namespace

std::string image_report_json(const image::IntroImage& image,
                              const std::optional<std::string>& file) {
  json fields = json::object();
  for (const image::FieldInfo& info : image::kFields) {
    // The area type is left out of the fields; the code is described by the "code" key instead.
    if (info.type != FieldType::area) fields[std::string(info.name)] = field_value(image, info);
  }
  // Each element is a pair that starts with a string, which is what makes nlohmann::json build an
  // object here and not an array.
  json report = {
      {"schema", "vgaintro-inspect"},
      {"version", kReportSchemaVersion},
      {"image", file ? json(*file) : json(nullptr)},
      {"code", code_identity(image)},
      {"fields", std::move(fields)},
      {"message", message_json(image)},
      {"message_text", decode_message(image)},
      {"reaches_restart", message_reaches_restart(image)},
      {"limits_broken", limit_problems(image)},
      {"palette", palette_json(image)},
  };
  // One line, keys sorted: stable for diffs and scripts (pipe it through jq to read it). A file
  // name that is not UTF-8 has its stray bytes replaced rather than failing the report.
  return report.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace vgaintro::tools
