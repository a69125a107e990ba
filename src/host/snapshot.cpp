#include "host/snapshot.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "render/mode13_scanout.hpp"
#include "render/png_writer.hpp"
#include "render/psf_font.hpp"
#include "render/text_mode.hpp"

namespace vgaintro::host {

namespace {

void write_file(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out)
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  if (out) out.flush();
  if (!out) {
    throw SnapshotError("'" + file.string() + "' cannot be written: " + std::strerror(errno));
  }
}

// Text mode shows its 720 x 400 dots through the console font, read once.
render::IndexedScreen text_display(const pc::Pc& pc, std::uint64_t frame) {
  static const render::TextFont font = [] {
    try {
      return render::load_psf(render::kDefaultFontPath);
    } catch (const render::FontError& e) {
      throw SnapshotError(std::string("the text screen cannot be drawn without its font: ") +
                          e.what() + " (Debian's console-data package installs it)");
    }
  }();
  return render::compose_text_mode(render::capture_text_screen(pc), font,
                                   render::blink_phase_at(frame));
}

}  // namespace

render::IndexedScreen displayed_screen(const pc::Pc& pc, std::uint64_t frame) {
  return pc.video_mode() == 0x13 ? render::scan_out_mode13(pc) : text_display(pc, frame);
}

void write_screen_png(const pc::Pc& pc, const std::filesystem::path& file) {
  const render::IndexedScreen screen = displayed_screen(pc, pc.retrace_waits());
  const auto rgb = render::to_rgb(screen, pc.dac().registers());
  try {
    render::write_rgb_png(file, screen.width, screen.height, rgb);
  } catch (const render::PngError& e) {
    throw SnapshotError(e.what());
  }
}

void write_snapshot(const pc::Pc& pc, const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) throw SnapshotError("'" + dir.string() + "' cannot be created: " + ec.message());
  write_file(dir / "image.bin", pc.program_memory());
  write_file(dir / "vram.bin", pc.video_memory().first(pc::kGraphicsWindowSize));
  write_file(dir / "dac.bin", pc.dac().registers());
  write_screen_png(pc, dir / "screen.png");
}

}  // namespace vgaintro::host
