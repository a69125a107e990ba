// The assembly's layout include against the image's field table: every field name it defines
// lies where the table puts it, measured from the area the assembly addresses it through.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "dos/presentation_code.hpp"
#include "image/fields.hpp"
#include "image/layout.hpp"
#include "image/named_values.hpp"
#include "shell_commands.hpp"

namespace vgaintro {
namespace {

// The path comes from a build-time definition, so these tests read the include out of the source
// tree while they run.
const std::filesystem::path kSource = VGAINTRO_SOURCE_DIR;

// name -> value of every "name equ value" line.
std::map<std::string, long> equates(const std::filesystem::path& file) {
  // A name defined twice keeps the value of its later line, since each match assigns into the map.
  std::map<std::string, long> values;
  std::istringstream in(testing::file_contents(file));
  // Only a lower-case equ with a literal number counts. The anchor at the line start drops
  // commented-out lines, and the final word boundary rejects a suffixed number such as 12h.
  // Equates must stay plain literals: of 4*16 only the 4 would be read.
  const std::regex line(R"(^\s*([A-Za-z_][A-Za-z0-9_]*)\s+equ\s+(0x[0-9A-Fa-f]+|[0-9]+)\b)");
  for (std::string text; std::getline(in, text);) {
    std::smatch m;
    // Base 0 lets the prefix choose the radix: 0x10 gives 16 and 10 gives 10, but a leading zero
    // means octal, so 010 gives 8.
    if (std::regex_search(text, m, line)) values[m[1]] = std::stol(m[2], nullptr, 0);
  }
  return values;
}

TEST(LayoutInclude, EveryFieldLiesWhereTheImageTableSaysFromTheAreaItIsAddressedThrough) {
  const auto values = equates(kSource / "src/dos/layout.inc");
  // The areas are tested from the highest start down, so a field in the picture is not taken for
  // one in the data block.
  const auto area_start = [](const image::FieldInfo& f) -> std::uint32_t {
    if (f.offset >= image::kPictureOffset) return image::kPictureOffset;
    if (f.offset >= image::kDataBlockOffset) return image::kDataBlockOffset;
    return 0;  // code area: image offsets
  };
  int fields_checked = 0;
  for (const auto& [name, value] : values) {
    const image::FieldInfo* f = image::find_field(name);
    // Equates that name no field are plain constants or segments. font_sheet is addressed through
    // a segment of its own, so it is checked separately below.
    if (f == nullptr || name == "font_sheet") continue;
    ++fields_checked;
    EXPECT_EQ(value, static_cast<long>(f->offset - area_start(*f))) << name;
  }
  // Without this floor the loop would pass vacuously if the pattern or the names stopped matching.
  EXPECT_GE(fields_checked, 45);

  // Segments in paragraphs from the image start; the sheet's first byte inside its segment.
  EXPECT_EQ(values.at("DATA_BLOCK_PARAGRAPH") * 16, image::kDataBlockOffset);
  EXPECT_EQ(values.at("PICTURE_PARAGRAPH") * 16, image::kPictureOffset);
  // Real-mode addressing: segment times 16 plus offset must give the sheet's place in the image.
  EXPECT_EQ(values.at("FONT_SHEET_PARAGRAPH") * 16 + values.at("font_sheet"),
            fields::font_sheet.offset());
  EXPECT_EQ(values.at("zero_bytes"), static_cast<long>(dos::kCodeAreaSize));
}

TEST(LayoutInclude, NamedValuesAreTheImageOnes) {
  const auto values = equates(kSource / "src/dos/layout.inc");
  using namespace image;
  const std::map<std::string, long> expected = {
      {"STARTUP_FADE_OUT", STARTUP_FADE_OUT},
      {"INTRO_SHOW", INTRO_SHOW},
      {"INTRO_FADE_IN", INTRO_FADE_IN},
      {"INTRO_TILES", INTRO_TILES},
      {"INTRO_RISE", INTRO_RISE},
      {"EXIT_NONE", EXIT_NONE},
      {"EXIT_FADE_OUT", EXIT_FADE_OUT},
      {"EXIT_TILES", EXIT_TILES},
      {"EXIT_DROP", EXIT_DROP},
      {"TILE_COPY", TILE_COPY},
      {"TILE_CLEAR", TILE_CLEAR},
      {"CMD_RESTART", CMD_RESTART},
      {"CMD_FASTER", CMD_FASTER},
      {"CMD_SLOWER", CMD_SLOWER},
      {"CMD_CYCLE_ADD", CMD_CYCLE_ADD},
      {"CMD_CYCLE_RESTORE", CMD_CYCLE_RESTORE},
      {"CMD_CYCLE_DROP", CMD_CYCLE_DROP},
      {"CMD_PALETTE_COPY", CMD_PALETTE_COPY},
      {"CYCLE_SLOTS", kCycleSlots},
      {"TILES_PER_SEQUENCE", kTilesPerSequence},
      {"PALETTE_SIZE", kPaletteSize},
      {"TEXT_SIZE", fields::scroll_text.size()},
      {"END_SCREEN_SIZE", fields::end_screen.size()},
      {"SCROLL_BUFFER_SIZE", fields::scroll_buffer.size()},
  };
  // A name missing from the include makes at() throw, which fails the test. Names found only in
  // the include are not compared.
  for (const auto& [name, value] : expected) EXPECT_EQ(values.at(name), value) << name;
}

}  // namespace
}  // namespace vgaintro
