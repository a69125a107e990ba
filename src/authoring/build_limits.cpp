// The limits of a well-formed intro, checked on the built image by the one set of rules of the
// image layer; each problem is reported at the key or the message text that set the data.
#include <algorithm>

#include "authoring/build_context.hpp"
#include "image/limits.hpp"

namespace vgaintro::authoring {

namespace {

using image::LimitSubject;

struct Place {
  const SourceFile* file;
  SourcePlace place;
};

SourcePlace first_key(const std::optional<TomlSection>& section, const TomlSection& top,
                      std::string_view section_name, std::initializer_list<std::string_view> keys) {
  if (!section) return top.place(section_name);
  for (std::string_view key : keys) {
    if (section->has(key)) return section->place(key);
  }
  return top.place(section_name);
}

SourcePlace font_place(const LimitSources& s) {
  return first_key(s.font, s.top, "font", {"cell", "glyph_width", "glyph_height", "scale", "size"});
}

// The band and the strip follow the path, and without [path] the font (the default path runs
// along the bottom at the font's height).
SourcePlace path_place(const LimitSources& s) {
  if (!s.path) return font_place(s);
  return first_key(s.path, s.top, "path", {"points", "offsets", "shape", "mask"});
}

Place message_place(const BuildContext& context, const LimitSources& s, int text_index) {
  const auto& origin = context.message;
  if (origin.file) {
    const auto index = static_cast<std::size_t>(std::max(0, text_index));
    const std::size_t at =
        index < origin.offsets.size() ? origin.offsets[index] : origin.file->text.size();
    return {&*origin.file, place_of_offset(origin.file->text, at)};
  }
  if (origin.place) return {&context.settings, *origin.place};
  return {&context.settings, font_place(s)};  // the default message: only the font can break it
}

Place place_of_problem(const BuildContext& context, const LimitSources& s,
                       const image::LimitProblem& problem) {
  const SourceFile* settings = &context.settings;
  switch (problem.subject) {
    case LimitSubject::glyph_height:
    case LimitSubject::glyph_width:
      return {settings, font_place(s)};
    case LimitSubject::path_width:
    case LimitSubject::strip:
    case LimitSubject::path_point:
    case LimitSubject::band:
      return {settings, path_place(s)};
    case LimitSubject::scroll_speed:
      return {settings, s.top.place("scroll_speed")};
    case LimitSubject::rise_step:
      return {settings, s.top.place("rise_step")};
    case LimitSubject::drop_step:
      return {settings, s.top.place("drop_step")};
    case LimitSubject::reveal_order:
      return {settings, first_key(s.tiles, s.top, "tiles", {"reveal"})};
    case LimitSubject::erase_order:
      return {settings, first_key(s.tiles, s.top, "tiles", {"erase"})};
    case LimitSubject::end_screen_length:
      return {settings, first_key(s.end_screen, s.top, "end_screen", {"length"})};
    case LimitSubject::message:
    case LimitSubject::pass:
    case LimitSubject::glyph:
      return message_place(context, s, problem.text_index);
    case LimitSubject::start_value:
      break;
  }
  return {settings, SourcePlace{1, 1}};
}

}  // namespace

void check_limits(BuildContext& context, const LimitSources& sources) {
  for (const image::LimitProblem& problem : image::check_limits(context.image)) {
    const Place at = place_of_problem(context, sources, problem);
    context.diagnostics.limit(*at.file, at.place, problem.text);
  }
}

void check_raw_limits(BuildContext& context, SourcePlace raw,
                      const std::vector<std::string>& known) {
  for (const std::string& problem : image::broken_limits(context.image)) {
    if (std::ranges::find(known, problem) != known.end()) continue;
    context.diagnostics.limit(context.settings, raw, "the built image breaks a limit: " + problem);
  }
}

}  // namespace vgaintro::authoring
