// [end_screen]: the closing text screen and the cursor string printed after it.
#include <algorithm>
#include <charconv>

#include "authoring/build_context.hpp"
#include "authoring/closing_screen.hpp"
#include "authoring/hex_bytes.hpp"
#include "authoring/project_keys.hpp"
#include "image/fields.hpp"

namespace vgaintro::authoring {

namespace {
// Upper bound handed to the reads of all three file forms. The exact size of a .bin is checked
// after reading, so this bound mainly matters for .ans and .txt, whose length varies.
constexpr std::size_t kLargestScreenFile = 1u << 20;
constexpr std::size_t kScreenBytes = 4000;
}  // namespace

// Each key writes its own field of the image, so a key left out keeps what the image already held
// there. The code after a fail call relies on that call not returning.
void build_end_screen(BuildContext& context, const std::optional<TomlSection>& section) {
  auto& image = context.image;
  if (!section) return;  // the stored closing screen: all zero cells
  section->only_keys(project_keys::kEndScreen);
  // The extension is compared with its case: 'END.TXT' gives ".TXT", which counts as no .txt file
  // here and matches none of the forms below.
  if (section->has("colour") &&
      (!section->has("file") ||
       std::filesystem::path(section->string("file").value_or("")).extension() != ".txt")) {
    section->fail("colour",
                  "'end_screen.colour' is the colour of a .txt closing screen's text; with no "
                  ".txt file nothing reads it, so remove it");
  }
  if (section->has("file")) {
    const std::string name = *section->string("file");
    const std::string extension = std::filesystem::path(name).extension().string();
    TextScreen screen{};
    if (extension == ".bin") {
      const auto bytes = context.read_file(*section, "file", kLargestScreenFile);
      if (bytes.size() != kScreenBytes) {
        section->fail("file", "'" + name + "' is " + std::to_string(bytes.size()) +
                                  " bytes; a .bin screen holds exactly 4000 (80 x 25 cells of "
                                  "character and attribute)");
      }
      std::ranges::copy(bytes, screen.begin());
    } else if (extension == ".ans") {
      const auto bytes = context.read_file(*section, "file", kLargestScreenFile);
      int cut = 0;
      // Rows beyond the screen do not stop the build. The rows that fit are kept and the count in
      // cut becomes a warning.
      screen = screen_from_ansi(bytes, &cut);
      if (cut > 0) {
        context.diagnostics.warn(context.settings.warning(
            section->place("file"), "'" + name + "' draws " + std::to_string(cut) +
                                        " rows below the 25th; they are left out"));
      }
    } else if (extension == ".txt") {
      const SourceFile text = context.read_text(*section, "file", kLargestScreenFile);
      // Without 'colour' the text gets attribute 0x07, which is light grey on black in VGA text
      // mode.
      const auto colour =
          static_cast<std::uint8_t>(section->integer("colour", 0, 255).value_or(0x07));
      try {
        // The error carries an offset into the text, so it is reported at that spot in the .txt
        // file rather than at the 'file' key.
        screen = screen_from_text(text.text, colour);
      } catch (const ScreenTextError& e) {
        text.fail_at_offset(e.offset(), e.what());
      }
    } else {
      section->fail("file", "'" + name +
                                "': the closing screen is a .ans (ANSI art), .bin "
                                "(4000 bytes of cells) or .txt (UTF-8 text) file");
    }
    // All three forms meet here, once their checks have passed.
    std::ranges::copy(screen, fields::end_screen.span(image).begin());
  }
  // The length is taken as given and never derived from the file, so it can also be set without
  // one.
  if (const auto length = section->integer("length", 0, 65535)) {
    fields::end_screen_length.set(image, static_cast<std::uint16_t>(*length));
  }
  auto cursor = fields::cursor_string.span(image);
  if (section->has("cursor_row") && section->has("cursor_hex")) {
    section->fail("cursor_hex", "give 'cursor_row' or 'cursor_hex', not both");
  }
  // Row 2 gives 0A 0D 0A 0D and then '$' to the end; row 0 gives '$' throughout. Row 24, the
  // highest allowed, fills bytes 0 to 47 of the 50, so a terminating '$' always remains.
  if (const auto row = section->integer("cursor_row", 0, 24)) {
    // Line feed and carriage return per row down from the top left, then the "$" that ends it.
    std::ranges::fill(cursor, '$');
    for (std::size_t i = 0; i < static_cast<std::size_t>(*row); ++i) {
      cursor[2 * i] = 0x0A;
      cursor[2 * i + 1] = 0x0D;
    }
  }
  if (section->has("cursor_hex")) {
    const auto bytes = parse_hex(*section->string("cursor_hex"));
    // An exact size is required because the copy replaces the whole field: a shorter string would
    // leave old bytes behind it, and a longer one would run past its end.
    if (!bytes || bytes->size() != cursor.size()) {
      section->fail("cursor_hex",
                    "'end_screen.cursor_hex' must be the 50 bytes of the cursor "
                    "string as 100 hexadecimal digits");
    }
    std::ranges::copy(*bytes, cursor.begin());
  }
}

}  // namespace vgaintro::authoring
