/*
 * Builds the plain-text report: aligned name and value lines first, then the decoded message, then
 * the broken limits. The text, the items and the restart flag of a message all come from
 * image::walk_text, so they agree with each other as long as the image is unchanged. Each call
 * walks the text again; nothing is cached and the image is only read.
 */
#include "tools/image_report.hpp"

#include <array>
#include <bitset>
#include <cstdio>
#include <string_view>

#include "image/fields.hpp"
#include "image/limits.hpp"
#include "image/named_values.hpp"
#include "tools/code_identity.hpp"
#include "tools/palette_report.hpp"

namespace vgaintro::tools {

namespace {

namespace f = fields;
using namespace image;  // named values

// Each table has an empty entry at index 0, so a stored value indexes it directly. The range tests
// come before the lookup and must follow the table sizes. Intro value 3 gives "3 INTRO_TILES"; 7
// leaves the name empty and gives "7 (no effect)".
std::string effect_name(std::string_view setting, int value) {
  static constexpr std::string_view kStartup[] = {"", "STARTUP_NONE", "STARTUP_FADE_OUT"};
  static constexpr std::string_view kIntro[] = {"", "INTRO_SHOW", "INTRO_FADE_IN", "INTRO_TILES",
                                                "INTRO_RISE"};
  static constexpr std::string_view kExit[] = {"", "EXIT_NONE", "EXIT_FADE_OUT", "EXIT_TILES",
                                               "EXIT_DROP"};
  std::string_view name;
  if (setting == "startup" && value >= 1 && value <= 2) name = kStartup[value];
  if (setting == "intro" && value >= 1 && value <= 4) name = kIntro[value];
  if (setting == "exit" && value >= 1 && value <= 4) name = kExit[value];
  return std::to_string(value) + (name.empty() ? " (no effect)" : " " + std::string(name));
}

}  // namespace

std::string decode_message(const IntroImage& image) { return image::walk_text(image).decoded; }

std::vector<MessageItem> message_items(const IntroImage& image) {
  return image::walk_text(image).items;
}

bool message_reaches_restart(const IntroImage& image) {
  return image::walk_text(image).reaches_restart;
}

std::vector<std::string> limit_problems(const IntroImage& image) {
  return image::broken_limits(image);
}

std::string image_report(const IntroImage& image) {
  std::string r;
  // Pads the name to 20 columns: "code" gets 16 spaces. A name of 20 characters or more still gets
  // one space, and the test keeps the unsigned subtraction from wrapping.
  const auto line = [&](std::string_view name, const std::string& value) {
    r += std::string(name) + std::string(name.size() < 20 ? 20 - name.size() : 1, ' ') + value +
         "\n";
  };
  std::string id;
  // Bytes outside printable ASCII become dots, so a control code cannot break the line, and the
  // text keeps one character for each stored byte.
  for (std::uint8_t c : f::id_text.span(image))
    id += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '.';
  line("id_text", "\"" + id + "\"");
  line("code", code_identity(image));
  line("startup_effect", effect_name("startup", f::startup_effect.get(image)));
  line("intro_effect", effect_name("intro", f::intro_effect.get(image)));
  line("exit_effect", effect_name("exit", f::exit_effect.get(image)));
  line("rise_step", std::to_string(f::rise_step.get(image)));
  line("drop_step", std::to_string(f::drop_step.get(image)));
  line("scroll_speed", std::to_string(f::scroll_speed.get(image)));
  line("glyph", std::to_string(f::glyph_width.get(image)) + " x " +
                    std::to_string(f::glyph_height.get(image)));
  line("path_width", std::to_string(f::path_width.get(image)));
  line("end_screen_length", std::to_string(f::end_screen_length.get(image)));
  line("palette", palette_summary(image));
  r += "message:\n  " + decode_message(image) + "\n";
  const auto problems = image::broken_limits(image);
  if (problems.empty()) {
    r += "limits: all kept\n";
  } else {
    r += "limits broken (vgaintro plays such data safely, but not as the original would):\n";
    for (const std::string& p : problems) r += "  - " + p + "\n";
  }
  return r;
}

}  // namespace vgaintro::tools
