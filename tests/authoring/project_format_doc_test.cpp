// The project format's manual page and README name every key the builder takes, under the
// section it belongs to, and every command of the message markup; and they name no key the
// builder would refuse.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "authoring/effect_names.hpp"
#include "authoring/project_builder.hpp"
#include "authoring/project_keys.hpp"
#include "authoring/tile_orders.hpp"
#include "image/message_markup.hpp"
#include "picture_files.hpp"
#include "temp_dir.hpp"

namespace vgaintro::authoring {
namespace {

std::string doc_text(const std::string& relative) {
  std::ifstream in(std::string(VGAINTRO_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text under each heading, from the line after it to the next heading of the same kind.
std::map<std::string, std::string> doc_parts(const std::string& text, const std::string& marker) {
  std::map<std::string, std::string> out;
  std::istringstream lines(text);
  std::string line;
  std::string* current = nullptr;
  while (std::getline(lines, line)) {
    if (line.rfind(marker, 0) == 0) {
      std::string title = line.substr(marker.size());
      if (title.size() >= 2 && title.front() == '"' && title.back() == '"')
        title = title.substr(1, title.size() - 2);
      current = &out[title];
      continue;
    }
    if (current != nullptr) *current += line + "\n";
  }
  return out;
}

std::string manual_title(std::string_view section) {
  return section.empty() ? "TOP-LEVEL KEYS" : "[" + std::string(section) + "]";
}

std::string readme_title(std::string_view section) {
  return section.empty() ? "Top-level keys" : "[" + std::string(section) + "]";
}

bool is_section_name(std::string_view key) {
  for (const project_keys::Section& s : project_keys::kSections) {
    if (!s.name.empty() && s.name == key) return true;
  }
  return key == "raw";
}

// Each command's word, as the markup spells it: "{CYCLE 0..0 delay 0}" gives "CYCLE".
std::vector<std::string> command_words() {
  std::vector<std::string> words;
  for (int code = 0; code < 256; ++code) {
    if (!image::markup::is_command(static_cast<std::uint8_t>(code))) continue;
    const std::string spelled =
        image::markup::spell_command(static_cast<std::uint8_t>(code), std::array{0, 0, 0});
    words.push_back(spelled.substr(1, spelled.find_first_of(" }") - 1));
  }
  return words;
}

// The names in backquotes in the first cell of each table row ("| `from`, `to` | ..."), the
// header row left out.
std::vector<std::string> first_cell_names(const std::string& text) {
  std::vector<std::string> names;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("| `", 0) != 0) continue;
    const std::string cell = line.substr(1, line.find(" |", 1) - 1);
    for (std::size_t at = cell.find('`'); at != std::string::npos;) {
      const std::size_t end = cell.find('`', at + 1);
      if (end == std::string::npos) break;
      names.push_back(cell.substr(at + 1, end - at - 1));
      at = cell.find('`', end + 1);
    }
  }
  return names;
}

// The bold names of the key entries' terms (the line after each .TP).
std::vector<std::string> term_names(const std::string& text) {
  std::vector<std::string> names;
  std::istringstream lines(text);
  std::string line;
  bool term = false;
  while (std::getline(lines, line)) {
    if (term) {
      for (std::size_t at = line.find("\\fB"); at != std::string::npos;
           at = line.find("\\fB", at + 1)) {
        names.push_back(line.substr(at + 3, line.find("\\fR", at) - at - 3));
      }
    }
    term = line == ".TP";
  }
  return names;
}

// Each key of `section` is among the `names` its part of the document gives; a top-level key
// that opens a section is named by that section's heading in `parts` instead.
void expect_every_key_named(const std::map<std::string, std::string>& parts,
                            const project_keys::Section& section,
                            const std::vector<std::string>& names) {
  for (std::string_view key : section.keys) {
    if (section.name.empty() && is_section_name(key)) {
      EXPECT_TRUE(parts.contains("[" + std::string(key) + "]")) << key;
      continue;
    }
    EXPECT_NE(std::ranges::find(names, key), names.end()) << "[" << section.name << "] " << key;
  }
}

// Each of the `names` documented under `section` is a key the builder takes there.
void expect_only_keys_of(const project_keys::Section& section,
                         const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    EXPECT_NE(std::ranges::find(section.keys, name), section.keys.end())
        << "[" << section.name << "] documents '" << name << "'";
  }
}

TEST(ProjectFormatManual, NamesEveryKeyUnderItsSection) {
  const auto manual = doc_parts(doc_text("doc/vgaintro-project.5"), ".SH ");
  for (const project_keys::Section& section : project_keys::kSections) {
    ASSERT_TRUE(manual.contains(manual_title(section.name))) << manual_title(section.name);
    const std::vector<std::string> names = term_names(manual.at(manual_title(section.name)));
    expect_every_key_named(manual, section, names);
  }
}

// The terms of the key entries are keys of their section.
TEST(ProjectFormatManual, DescribesNoKeyTheBuilderRefuses) {
  const auto manual = doc_parts(doc_text("doc/vgaintro-project.5"), ".SH ");
  for (const project_keys::Section& section : project_keys::kSections) {
    expect_only_keys_of(section, term_names(manual.at(manual_title(section.name))));
  }
}

TEST(ProjectFormatManual, ExplainsEveryMessageCommand) {
  const auto manual = doc_parts(doc_text("doc/vgaintro-project.5"), ".SH ");
  ASSERT_TRUE(manual.contains("MESSAGE COMMANDS"));
  for (const std::string& word : command_words()) {
    EXPECT_NE(manual.at("MESSAGE COMMANDS").find(".TP\n\\fB{" + word), std::string::npos) << word;
  }
}

// `text` as the manual writes it: each '-' escaped, so that it stays a hyphen.
std::string as_roff(std::string_view text) {
  std::string roff;
  for (char c : text) roff += c == '-' ? std::string("\\-") : std::string(1, c);
  return roff;
}

// The names the builder takes for the effects and the tile orders, each in the manual's entry
// of its key and the README's row of it.
TEST(ProjectFormatManual, NamesEveryEffectAndTileOrder) {
  const auto manual = doc_parts(doc_text("doc/vgaintro-project.5"), ".SH ");
  const auto readme = doc_parts(doc_text("README.md"), "#### ");
  const auto entry_of = [](const std::string& text, const std::string& start) {
    const std::size_t at = text.find(start);
    if (at == std::string::npos) return std::string();
    return text.substr(at, text.find(".TP", at + 1) - at);
  };
  const auto row_of = [](const std::string& text, const std::string& key) {
    const std::size_t at = text.find("| `" + key + "` |");
    if (at == std::string::npos) return std::string();
    return text.substr(at, text.find('\n', at) - at);
  };
  const auto check = [&](const std::string& key, std::span<const EffectName> names) {
    const std::string term = entry_of(manual.at("TOP-LEVEL KEYS"), "\\fB" + key + "\\fR");
    const std::string row = row_of(readme.at("Top-level keys"), key);
    for (const EffectName& e : names) {
      const std::string name(e.name);
      EXPECT_NE(term.find("\"" + as_roff(name) + "\""), std::string::npos) << key << " " << name;
      EXPECT_NE(row.find("`" + name + "`"), std::string::npos) << key << " " << name;
    }
  };
  check("startup", kStartupEffects);
  check("entry", kEntryEffects);
  check("exit", kExitEffects);
  std::string presets(kTilePresetNames);
  for (std::size_t at = 0; at < presets.size();) {
    const std::size_t end = std::min(presets.find(", ", at), presets.size());
    const std::string name = presets.substr(at, end - at);
    EXPECT_NE(entry_of(manual.at("[tiles]"), "\\fBreveal\\fR").find(as_roff(name)),
              std::string::npos)
        << name;
    EXPECT_NE(row_of(readme.at("[tiles]"), "reveal").find("`" + name + "`"), std::string::npos)
        << name;
    at = end + 2;
  }
}

// The manual's example project, with a photograph and a closing text of its own, builds.
TEST(ProjectFormatManual, TheExampleProjectBuilds) {
  const auto manual = doc_parts(doc_text("doc/vgaintro-project.5"), ".SH ");
  ASSERT_TRUE(manual.contains("EXAMPLE"));
  std::string settings;
  std::istringstream lines(manual.at("EXAMPLE"));
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line[0] == '.') continue;  // requests: .nf, .RS, ...
    for (std::size_t at = line.find("\\-"); at != std::string::npos; at = line.find("\\-", at))
      line.replace(at, 2, "-");
    settings += line + "\n";
  }
  const testing::TempDir dir;
  dir.write("intro.toml", settings);
  dir.write("end.txt", "Thanks for watching\n");
  std::vector<std::uint8_t> rgb(640 * 480 * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i / 3 % 640 / 3);
  const auto jpeg = testing::encode_jpeg(640, 480, rgb);
  std::ofstream(dir / "photo.jpg", std::ios::binary)
      .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
  try {
    build_project(dir.path(), {});
  } catch (const BuildError& e) {
    FAIL() << e.what() << "\n" << settings;
  }
}

TEST(ProjectFormatReadme, NamesEveryKeyAndCommandUnderItsHeading) {
  const auto readme = doc_parts(doc_text("README.md"), "#### ");
  for (const project_keys::Section& section : project_keys::kSections) {
    ASSERT_TRUE(readme.contains(readme_title(section.name))) << readme_title(section.name);
    const std::vector<std::string> names = first_cell_names(readme.at(readme_title(section.name)));
    expect_every_key_named(readme, section, names);
    expect_only_keys_of(section, names);
  }
  ASSERT_TRUE(readme.contains("Message commands"));
  for (const std::string& word : command_words()) {
    EXPECT_NE(readme.at("Message commands").find("| `{" + word), std::string::npos) << word;
  }
}

}  // namespace
}  // namespace vgaintro::authoring
