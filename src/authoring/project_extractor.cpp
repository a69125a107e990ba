#include "authoring/project_extractor.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>

#include "authoring/closing_screen.hpp"
#include "authoring/effect_names.hpp"
#include "authoring/hex_bytes.hpp"
#include "authoring/project_builder.hpp"
#include "dos/presentation_code.hpp"
#include "image/fields.hpp"
#include "image/layout.hpp"
#include "image/limits.hpp"
#include "image/message_markup.hpp"
#include "image/named_values.hpp"
#include "image/stored_values.hpp"
#include "io/atomic_file.hpp"
#include "io/folder_beside.hpp"
#include "io/input_files.hpp"
#include "render/colour.hpp"
#include "render/cp437.hpp"
#include "render/png_writer.hpp"

namespace vgaintro::authoring {

namespace {

namespace f = fields;
using image::IntroImage;

constexpr std::size_t kTextCapacity = 4000;
// Equal bytes shorter than this between two differences go into the same [raw] entry.
constexpr std::size_t kRawJoinGap = 8;

// A value without a name is written as a bare number, so an image with an unlisted effect still
// gets a setting.
template <std::size_t N>
std::string effect_value(std::uint8_t value, const std::array<EffectName, N>& names) {
  for (const EffectName& e : names) {
    if (e.value == value) return "\"" + std::string(e.name) + "\"";
  }
  return std::to_string(value);
}

// Formats a TOML array with `per_line` values to a line; `per_line` divides and must not be 0. The
// values 1, 2, 3 at two per line give "[", "  1, 2,", "  3" and "]" on four lines, and no values
// give "[]".
template <typename T>
std::string list(const std::vector<T>& values, std::size_t per_line) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    out += i % per_line == 0 ? "\n  " : " ";
    out += std::to_string(values[i]) + (i + 1 < values.size() ? "," : "");
  }
  return out + (values.empty() ? "]" : "\n]");
}

void write_png_file(const std::filesystem::path& path, std::span<const std::uint8_t> pixels,
                    const IntroImage& image) {
  io::AtomicFile file(path);
  const auto palette = render::palette_colours(f::picture_palette.span(image).first<768>());
  const std::filesystem::path written =
      file.temporary_path().empty() ? path : file.temporary_path();
  try {
    render::write_indexed_png(written, image::kScreenWidth, image::kScreenHeight, pixels, palette);
  } catch (const render::PngError& e) {
    // The encoder names the file it wrote: the message names the file it stands for.
    std::string message = e.what();
    if (const auto at = message.find(written.string()); at != std::string::npos)
      message.replace(at, written.string().size(), path.string());
    throw io::WriteError(message);
  }
  file.commit();
}

void write_bytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  io::write_file(path, bytes);
}

void write_text(const std::filesystem::path& path, const std::string& text) {
  io::write_file(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The bytes of the message as the markup can say them: up to the first restart, or, for a text
// that never restarts, the text without its trailing zeros, short enough for the restart that
// the builder then adds (which [raw] takes back).
std::string message_markup(const IntroImage& image) {
  const auto text = f::scroll_text.span(image);
  std::size_t spelled = 0;
  std::string markup = image::markup::spell_text(text, &spelled);
  // Looks at the last byte the markup covered: only a restart there proves that the text ended by
  // itself and was not cut off by the end of the area.
  if (spelled > 0 && text[spelled - 1] == image::CMD_RESTART) return markup;
  std::size_t end = spelled;
  while (end > 0 && text[end - 1] == 0) --end;
  // Keeps at most 3,999 bytes, which leaves the last byte of the capacity for the restart.
  end = std::min(end, kTextCapacity - 1);
  return image::markup::spell_text(text.first(end));
}

bool default_row_steps(const IntroImage& image) {
  if (f::row_step.get(image, 0) != 0) return false;
  for (std::size_t r = 1; r < f::row_step.count(); ++r) {
    if (f::row_step.get(image, r) != image::kScreenWidth) return false;
  }
  return true;
}

// Tries rows 0 to 24 against the string each would need: one 0x0A 0x0D pair per row, then '$' up
// to the end of the field. For row 2 that is 0A 0D 0A 0D followed by nothing but '$'. A single
// other byte, even after the first '$', rules the row out, and a string that fits no row is
// written in full as hex.
std::string cursor_setting(const IntroImage& image) {
  const auto cursor = f::cursor_string.span(image);
  for (std::size_t rows = 0; rows <= 24; ++rows) {
    bool match = true;
    for (std::size_t i = 0; i < cursor.size() && match; ++i) {
      const std::uint8_t expected =
          i < 2 * rows ? (i % 2 == 0 ? 0x0A : 0x0D) : static_cast<std::uint8_t>('$');
      match = cursor[i] == expected;
    }
    if (match) return "cursor_row = " + std::to_string(rows) + "\n";
  }
  return "cursor_hex = \"" + to_hex(cursor) + "\"\n";
}

std::string id_text_setting(const IntroImage& image) {
  std::string id;
  // Code page 437's upper half as its Unicode characters, which the builder takes back; what
  // does not read back the same goes into [raw].
  for (std::uint8_t c : f::id_text.span(image)) {
    if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') break;
    if (c >= 0x80) {
      render::append_utf8(id, render::cp437_to_unicode(c));
    } else {
      id += static_cast<char>(c);
    }
  }
  return "id_text = \"" + id + "\"\n";
}

std::string ansi_attribute(std::uint8_t a) {
  // VGA colour numbers (blue = 1) to ANSI ones (red = 1).
  constexpr int kVgaToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  std::string s = "\x1b[0;";
  if ((a & 0x08) != 0) s += "1;";
  if ((a & 0x80) != 0) s += "5;";
  return s + std::to_string(30 + kVgaToAnsi[a & 7]) + ";" +
         std::to_string(40 + kVgaToAnsi[a >> 4 & 7]) + "m";
}

constexpr std::size_t kColumns = 80;
using image::kScreenPixels;
constexpr std::size_t kRows = 25;
constexpr std::uint8_t kBlank = ' ';
constexpr std::uint8_t kDefaultAttribute = 0x07;

// ANSI art of the cells: each row's characters with a colour change where the attribute
// changes, what is left of a row in one colour cleared to its end; CR LF between rows.
std::string ansi_of_screen(const TextScreen& screen) {
  std::string out;
  int current = -1;
  for (std::size_t row = 0; row < kRows; ++row) {
    const std::uint8_t* cells = screen.data() + row * kColumns * 2;
    const auto cell_is = [&](std::size_t c, std::uint8_t ch, std::uint8_t attribute) {
      return cells[2 * c] == ch && cells[2 * c + 1] == attribute;
    };
    // The blanks of one colour at the end of the row: written as a clear to the end.
    std::size_t end = kColumns;
    const std::uint8_t tail = cells[2 * (kColumns - 1) + 1];
    while (end > 0 && cell_is(end - 1, kBlank, tail)) --end;
    for (std::size_t c = 0; c < end; ++c) {
      if (cells[2 * c + 1] != current) {
        current = cells[2 * c + 1];
        out += ansi_attribute(static_cast<std::uint8_t>(current));
      }
      out += static_cast<char>(cells[2 * c]);
    }
    if (end < kColumns && tail != kDefaultAttribute) {
      if (tail != current) out += ansi_attribute(tail);
      current = tail;
      out += "\x1b[K";
    }
    if (row + 1 < kRows) out += "\r\n";
  }
  return out + "\x1b[0m\r\n";
}

// The characters of the cells as UTF-8 text, one line a row; trailing blanks and blank lines are
// left out.
std::string text_of_screen(const TextScreen& screen) {
  std::vector<std::string> lines;
  for (std::size_t row = 0; row < kRows; ++row) {
    std::string line;
    std::size_t end = kColumns;
    while (end > 0 && screen[(row * kColumns + end - 1) * 2] == kBlank) --end;
    for (std::size_t c = 0; c < end; ++c) {
      render::append_utf8(line, render::cp437_to_unicode(screen[(row * kColumns + c) * 2]));
    }
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

struct ScreenFile {
  std::string name;  // empty: no file (all cells zero, as a build without one leaves them)
  std::string bytes;
  std::string settings;
};

// The most editable file that says the cells exactly: plain text in one colour, ANSI art, or
// the raw cells when neither reads back to the same bytes (control characters in the cells).
ScreenFile closing_screen_file(std::span<const std::uint8_t> cells) {
  TextScreen screen{};
  std::copy_n(cells.begin(), screen.size(), screen.begin());
  if (std::ranges::all_of(screen, [](std::uint8_t b) { return b == 0; })) return {};
  const std::uint8_t attribute = screen[1];
  bool one_colour = true;
  for (std::size_t i = 1; i < screen.size(); i += 2)
    one_colour = one_colour && screen[i] == attribute;
  if (one_colour) {
    const std::string text = text_of_screen(screen);
    try {
      if (screen_from_text(text, attribute) == screen) {
        char colour[16];
        std::snprintf(colour, sizeof colour, "0x%02x", attribute);
        return {"end.txt", text,
                attribute == kDefaultAttribute ? "" : "colour = " + std::string(colour) + "\n"};
      }
    } catch (const ScreenTextError&) {
      // a character that does not read back: the other forms below
    }
  }
  const std::string ansi = ansi_of_screen(screen);
  if (screen_from_ansi(
          std::span(reinterpret_cast<const std::uint8_t*>(ansi.data()), ansi.size())) == screen) {
    return {"end.ans", ansi, ""};
  }
  return {"end.bin", std::string(screen.begin(), screen.end()), ""};
}

// The path as screen points when every offset is one ([x, y] gives y * 320 + x back).
std::optional<std::string> path_points(const std::vector<std::uint16_t>& offsets) {
  if (offsets.empty()) return std::nullopt;
  std::string out = "[";
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    if (offsets[i] >= kScreenPixels) return std::nullopt;
    out += i % 8 == 0 ? "\n  " : " ";
    out += "[" + std::to_string(offsets[i] % image::kScreenWidth) + ", " +
           std::to_string(offsets[i] / image::kScreenWidth) + "]" +
           (i + 1 < offsets.size() ? "," : "");
  }
  return out + "\n]";
}

std::vector<std::uint8_t> own_code_area() {
  std::vector<std::uint8_t> code(f::code_area.size(), 0);
  const auto stub = dos::presentation_code();
  std::copy_n(stub.begin(), std::min(stub.size(), code.size()), code.begin());
  return code;
}

// The text of intro.toml before any [raw] section, and the paths of the other files written, for
// the report.
struct Settings {
  std::string text;
  std::vector<std::filesystem::path> files;
};

Settings write_named_files(const IntroImage& image, const std::filesystem::path& folder) {
  Settings s;
  std::string& t = s.text;
  const auto file = [&](const std::string& name) {
    s.files.push_back(folder / name);
    return folder / name;
  };
  t += "# Taken apart by vgaintro extract; vgaintro build turns it back into the same bytes.\n";
  t += id_text_setting(image);
  t += "startup = " + effect_value(f::startup_effect.get(image), kStartupEffects) + "\n";
  t += "entry = " + effect_value(f::intro_effect.get(image), kEntryEffects) + "\n";
  t += "exit = " + effect_value(f::exit_effect.get(image), kExitEffects) + "\n";
  t += "rise_step = " + std::to_string(f::rise_step.get(image)) + "\n";
  t += "drop_step = " + std::to_string(f::drop_step.get(image)) + "\n";
  t += "scroll_speed = " + std::to_string(f::scroll_speed.get(image)) + "\n";
  const auto code = f::code_area.span(image);
  const auto own = own_code_area();
  if (!std::equal(code.begin(), code.end(), own.begin(), own.end())) {
    write_bytes(file("code.bin"), code);
    t += "code = \"code.bin\"\n";
  }

  write_png_file(file("picture.png"), f::picture_pixels.span(image), image);
  t += "\n[picture]\nfile = \"picture.png\"\n";

  write_png_file(file("font.png"), f::font_sheet.span(image), image);
  std::vector<std::uint16_t> offsets;
  for (std::size_t c = 0; c < 256; ++c) offsets.push_back(f::glyph_offset.get(image, c));
  t += "\n[font]\nsheet = \"font.png\"\n";
  t += "glyph_width = " + std::to_string(f::glyph_width.get(image)) + "\n";
  t += "glyph_height = " + std::to_string(f::glyph_height.get(image)) + "\n";
  t += "offsets = " + list(offsets, 16) + "\n";

  write_text(file("message.txt"), message_markup(image) + "\n");
  t += "\n[message]\nfile = \"message.txt\"\n";

  const std::size_t points =
      std::min<std::size_t>(f::path_width.get(image), f::column_offset.count());
  std::vector<std::uint16_t> columns;
  for (std::size_t j = 0; j < points; ++j) columns.push_back(f::column_offset.get(image, j));
  if (const auto points = path_points(columns)) {
    t += "\n[path]\npoints = " + *points + "\n";
  } else {
    t += "\n[path]\noffsets = " + list(columns, 16) + "\n";
  }
  if (!default_row_steps(image)) {
    std::vector<std::int16_t> steps;
    for (std::size_t r = 0; r < f::row_step.count(); ++r)
      steps.push_back(f::row_step.get(image, r));
    t += "row_step = " + list(steps, 25) + "\n";
  }

  const auto tile_list = [&](const image::Bytes& field) {
    const auto codes = field.span(image);
    return std::vector<int>(codes.begin(), codes.end());
  };
  t += "\n[tiles]\nreveal = " + list(tile_list(f::reveal_order), 16) + "\n";
  t += "erase = " + list(tile_list(f::erase_order), 16) + "\n";

  t += "\n[end_screen]\n";
  const ScreenFile screen = closing_screen_file(f::end_screen.span(image));
  if (!screen.name.empty()) {
    write_text(file(screen.name), screen.bytes);
    t += "file = \"" + screen.name + "\"\n" + screen.settings;
  }
  t += "length = " + std::to_string(f::end_screen_length.get(image)) + "\n";
  t += cursor_setting(image);
  return s;
}

// Lists the bytes where `wanted` differs from `built`, which must be at least as long. With
// differences at 100, 104 and 120, the run from 100 crosses three equal bytes to 104, then meets
// eight equal bytes and stops: one entry "0x00064" of five bytes, and a second one for 120.
// `count` becomes 6, as it includes the equal bytes joined into an entry.
std::string raw_section(const IntroImage& wanted, const IntroImage& built, std::size_t* count) {
  const auto a = wanted.bytes();
  const auto b = built.bytes();
  std::string out;
  std::size_t i = 0;
  *count = 0;
  while (i < a.size()) {
    if (a[i] == b[i]) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    std::size_t same = 0;
    for (std::size_t k = end; k < a.size() && same < kRawJoinGap; ++k) {
      if (a[k] == b[k]) {
        ++same;
      } else {
        same = 0;
        // The end moves only on a difference, so the equal bytes that close a run stay out of its
        // entry.
        end = k + 1;
      }
    }
    char key[24];
    std::snprintf(key, sizeof key, "0x%05zx", i);
    out += std::string(key) + " = \"" + to_hex(a.subspan(i, end - i)) + "\"\n";
    *count += end - i;
    i = end;
  }
  return out.empty() ? out : "\n[raw]\n" + out;
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// `text` with every mention of the temporary folder made one of the folder it stands for.
std::string naming(std::string text, const fs::path& temporary, const fs::path& folder) {
  const std::string from = temporary.string(), to = folder.string();
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

ExtractReport write_project(const IntroImage& image, const fs::path& folder) {
  Settings settings = write_named_files(image, folder);
  const fs::path toml = folder / kProjectFileName;
  write_text(toml, settings.text);
  // Build what the named files say, then keep every byte they do not.
  const BuiltProject built = build_project(folder, out_of_limits_allowed());
  ExtractReport report;
  const std::string raw = raw_section(image, built.image, &report.raw_bytes);
  if (!raw.empty()) write_text(toml, settings.text + raw);
  report.files.push_back(toml);
  report.files.insert(report.files.end(), settings.files.begin(), settings.files.end());
  report.broken_limits = image::broken_limits(image);
  report.broken_limits.insert(report.broken_limits.end(), built.warnings.begin(),
                              built.warnings.end());
  return report;
}

}  // namespace

ExtractReport extract_project(const IntroImage& image, const fs::path& folder,
                              const ExtractOptions& options) {
  std::error_code error;
  const bool exists = fs::exists(fs::symlink_status(folder, error));
  if (exists && !fs::is_directory(folder, error)) {
    throw ExtractRefused("'" + folder.string() + "' is not a folder; give a new folder");
  }
  const bool holds_files = exists && !fs::is_empty(folder, error);
  if (holds_files && !options.replace) {
    throw ExtractRefused("'" + folder.string() +
                         "' already holds files; give a new or empty folder, or --force to "
                         "replace the project's files in it");
  }
  if (folder.has_parent_path()) {
    fs::create_directories(folder.parent_path(), error);
    if (error) throw io::WriteError(io::write_failure(folder.string(), error.value()));
  }
  // A new folder is made beside its place and renamed into it whole. An existing folder, empty
  // or not, stays where it is (it may be a mount point, or lie in a folder the user cannot
  // write): the project is written into a hidden folder inside it, then each file renamed into
  // place, so a full disk still fails before any file of the folder changes.
  io::FolderBeingWritten temporary(exists ? folder / "project" : folder);
  ExtractReport report;
  try {
    report = write_project(image, temporary.path());
  } catch (const io::WriteError& e) {
    throw io::WriteError(naming(e.what(), temporary.path(), folder));
  } catch (const render::PngError& e) {
    throw io::WriteError(naming(e.what(), temporary.path(), folder));
  } catch (const BuildError& e) {
    throw BuildError(naming(e.what(), temporary.path(), folder));
  }
  for (fs::path& file : report.files) file = folder / file.filename();
  for (std::string& line : report.broken_limits) line = naming(line, temporary.path(), folder);
  if (!exists) {
    // A new folder: the whole project takes its place at once.
    if (::rename(temporary.path().c_str(), folder.c_str()) != 0) {
      throw io::WriteError(io::write_failure(folder.string(), errno));
    }
    temporary.took_its_place();
    return report;
  }
  // Into a folder: each file replaces its namesake at once; the folder's other files stay. None
  // of them may be a file the image came from (extracting a project into its own folder).
  for (const fs::path& file : report.files) {
    if (auto refusal = io::output_over_input(file)) throw ExtractRefused(*refusal);
  }
  for (const fs::path& file : report.files) {
    const fs::path written = temporary.path() / file.filename();
    if (::rename(written.c_str(), file.c_str()) != 0) {
      throw io::WriteError(io::write_failure(file.string(), errno));
    }
  }
  return report;
}

}  // namespace vgaintro::authoring
