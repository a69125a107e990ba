/*
 * Writes the state of the emulated machine into a directory, as raw memory dumps, as text and as a
 * picture. write_snapshot() prepares the directory again itself, so it also works without an
 * earlier check, and then writes the files one after another. Write errors of the file and PNG
 * layers are turned into SnapshotError, so a caller has one type to catch for them.
 */
#include "host/snapshot.hpp"

#include "io/atomic_file.hpp"
#include "render/cp437.hpp"
#include "render/displayed_screen.hpp"
#include "render/png_writer.hpp"
#include "render/text_mode.hpp"

namespace vgaintro::host {

namespace {

void write_whole(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
  try {
    io::write_file(file, bytes);
  } catch (const io::WriteError& e) {
    throw SnapshotError(e.what());
  }
}

}  // namespace

void prepare_snapshot_dir(const std::filesystem::path& dir) {
  std::error_code ec;
  // A file of that name is said as such (making the folder would fail with "Not a directory").
  if (std::filesystem::exists(dir, ec) && !std::filesystem::is_directory(dir, ec)) {
    throw SnapshotError("the snapshot directory '" + dir.string() +
                        "' is a file, not a directory; choose another --snapshot-dir");
  }
  // A directory that already exists is no error here, so preparing the same one repeatedly does no
  // harm.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    throw SnapshotError("the snapshot directory '" + dir.string() +
                        "' cannot be created: " + ec.message() + "; choose another --snapshot-dir");
  }
  if (!std::filesystem::is_directory(dir, ec)) {
    throw SnapshotError("the snapshot directory '" + dir.string() +
                        "' is not a directory; choose another --snapshot-dir");
  }
  // The same step the snapshot takes later: a temporary beside image.bin, here dropped again.
  try {
    io::AtomicFile probe(dir / "image.bin");
    probe.abandon();
  } catch (const io::WriteError& e) {
    throw SnapshotError(std::string("the snapshot directory cannot be used: ") + e.what());
  }
}

void write_screen_png(const pc::Pc& pc, const std::filesystem::path& file) {
  const render::IndexedScreen screen = render::displayed_screen(pc, pc.retrace_waits());
  const auto rgb = render::to_rgb(screen, pc.dac().registers());
  try {
    render::write_rgb_png(file, screen.width, screen.height, rgb);
  } catch (const render::PngError& e) {
    throw SnapshotError(e.what());
  }
}

std::string text_screen_utf8(std::span<const std::uint8_t> cells) {
  std::string out;
  for (int row = 0; row < render::kTextRows; ++row) {
    std::string line;
    for (int column = 0; column < render::kTextColumns; ++column) {
      // Each cell is two bytes, the character first: row 1, column 2 is at (80 + 2) * 2 = 164. The
      // attribute byte after it is not used.
      const std::size_t at = static_cast<std::size_t>((row * render::kTextColumns + column) * 2);
      render::append_utf8(line, render::cp437_to_unicode(at < cells.size() ? cells[at] : 0x20));
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // A blank row still adds its newline, so line numbers in the text match screen rows. Trimming
    // by bytes cannot cut a character in two, as no byte of a multi-byte UTF-8 sequence equals a
    // space.
    out += line + "\n";
  }
  return out;
}

// Each file is whole, but the set is not written as one: when a write fails, the files before it
// stay. The picture comes last, so a missing console font, which is not turned into a
// SnapshotError, leaves the dumps already written.
void write_snapshot(const pc::Pc& pc, const std::filesystem::path& dir) {
  prepare_snapshot_dir(dir);
  write_whole(dir / "image.bin", pc.program_memory());
  write_whole(dir / "vram.bin", pc.video_memory().first(pc::kGraphicsWindowSize));
  write_whole(dir / "dac.bin", pc.dac().registers());
  // B800:0000-0F9F, the bytes the trace's text_crc32 covers.
  const auto text = pc.video_memory().first(render::kTextCellBytes);
  write_whole(dir / "text.bin", text);
  const std::string utf8 = text_screen_utf8(text);
  write_whole(dir / "text.txt",
              std::span(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()));
  write_screen_png(pc, dir / "screen.png");
}

}  // namespace vgaintro::host
