// The top-level settings of intro.toml: effects, steps, speed, identification, code area.
#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "authoring/build_context.hpp"
#include "authoring/effect_names.hpp"
#include "authoring/glyph_codes.hpp"
#include "dos/presentation_code.hpp"
#include "image/fields.hpp"

namespace vgaintro::authoring {

namespace {

// A missing key gives the fallback, an integer is taken as it stands without being looked up in
// the names, and a string must match a name exactly, case included.
std::uint8_t effect(const TomlSection& top, std::string_view key, std::span<const EffectName> names,
                    std::uint8_t fallback) {
  const toml::node* node = top.node(key);
  if (node == nullptr) return fallback;
  if (node->is_integer()) return static_cast<std::uint8_t>(*top.integer(key, 0, 255));
  const auto name = top.string(key);
  for (const EffectName& e : names) {
    if (e.name == *name) return e.value;
  }
  // Built from the same table as the lookup, so a name added there appears in the message too.
  std::string list;
  for (const EffectName& e : names) list += (list.empty() ? "" : ", ") + std::string(e.name);
  top.fail(key, "'" + *name + "' is not an effect for '" + std::string(key) + "'; write " + list +
                    " (or the setting's number)");
}

}  // namespace

// The three effects, the id text and the code area are written on each call; the two steps and the
// speed only when given, leaving the image's values otherwise.
void build_settings(BuildContext& context, const TomlSection& top) {
  auto& image = context.image;
  namespace f = fields;
  f::startup_effect.set(image, effect(top, "startup", kStartupEffects, image::STARTUP_NONE));
  f::intro_effect.set(image, effect(top, "entry", kEntryEffects, image::INTRO_SHOW));
  f::exit_effect.set(image, effect(top, "exit", kExitEffects, image::EXIT_NONE));
  // Tests whether the key is there, not its value, so a written 0 is stored. The range is that of
  // 16 signed bits and the cast loses nothing.
  if (const auto v = top.integer("rise_step", -32768, 32767))
    f::rise_step.set(image, static_cast<std::int16_t>(*v));
  if (const auto v = top.integer("drop_step", -32768, 32767))
    f::drop_step.set(image, static_cast<std::int16_t>(*v));
  if (const auto v = top.integer("scroll_speed", -32768, 32767))
    f::scroll_speed.set(image, static_cast<std::int16_t>(*v));

  auto id = f::id_text.span(image);
  // Cleared first, so a short text is followed by zeros: the default's 18 bytes leave 14 of the
  // 32.
  std::ranges::fill(id, 0);
  // The id text is shown as DOS shows bytes: each character as its code page 437 byte, as the
  // message's characters are.
  const std::string text = top.string("id_text").value_or("made with vgaintro");
  // Split into characters so that length is counted in code page bytes: "é" is two bytes in UTF-8
  // but one here.
  const auto characters = utf8_characters(text);
  if (!characters) top.fail("id_text", "'id_text' is not UTF-8 text");
  std::vector<std::uint8_t> bytes;
  for (const char32_t c : *characters) {
    const auto code = cp437_code(c);
    if (!code) {
      // Room for the longest case, "U+10FFFF" and its end. A euro sign is reported as U+20AC.
      char where[16];
      std::snprintf(where, sizeof where, "U+%04X", static_cast<unsigned>(c));
      top.fail("id_text", std::string("'id_text' holds ") + where +
                              ", which code page 437 has no character for; leave it out");
    }
    bytes.push_back(*code);
  }
  // Has to come before the copy, which does not check the room in the field.
  if (bytes.size() > id.size()) {
    top.fail("id_text",
             "'id_text' is " + std::to_string(bytes.size()) + " bytes; it holds 32 at most");
  }
  std::ranges::copy(bytes, id.begin());

  auto code_area = f::code_area.span(image);
  std::ranges::fill(code_area, 0);
  if (top.has("code")) {
    // The area's size is also the read limit, so the comparison after it is there for files that
    // are too short.
    const auto code = context.read_file(top, "code", code_area.size());
    if (code.size() != code_area.size()) {
      top.fail("code", "'" + *top.string("code") + "' is " + std::to_string(code.size()) +
                           " bytes; the code area holds exactly " +
                           std::to_string(code_area.size()));
    }
    std::ranges::copy(code, code_area.begin());
  } else {
    const auto code = dos::presentation_code();
    // The built-in code may be shorter than the area, unlike a project's file; the zeros written
    // above then fill the rest.
    std::copy_n(code.begin(), std::min(code.size(), code_area.size()), code_area.begin());
  }
}

}  // namespace vgaintro::authoring
