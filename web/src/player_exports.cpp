// The C functions the page's module calls. One session at a time; every function is safe to
// call in any state (a missing session reads as "nothing loaded").
#include <emscripten/emscripten.h>

#include <memory>
#include <string>
#include <vector>

#include "demo/demo_intro.hpp"
#include "frame_pixels.hpp"
#include "image/executable_form.hpp"
#include "render/look.hpp"
#include "run/machine_digest.hpp"
#include "text_cells.hpp"
#include "web_session.hpp"

// Provided by the page's module: called at every retrace. The module either returns at once
// (more retraces are due now) or suspends the run until the page resumes it.
extern "C" void vgaintro_pause_at_retrace(double wait_index);
// Provided by the page's module too: called every few milliseconds of guest code that runs on
// between two retraces. The module returns at once, or suspends the run until the page resumes
// it (it has had its thread long enough).
extern "C" void vgaintro_guest_poll();

namespace {

using vgaintro::web::RunState;

std::unique_ptr<vgaintro::web::WebSession> session;
vgaintro::run::Engine engine = vgaintro::run::Engine::native;
vgaintro::render::TextFont font{};  // blank glyphs until the page loads the console font
vgaintro::web::RgbaFrame frame;
vgaintro::web::TextCells cells{};
std::string message;
std::string trace_text;
std::string notes_text;
std::vector<std::uint8_t> gains;

void start_session(vgaintro::image::IntroImage image) {
  session = std::make_unique<vgaintro::web::WebSession>(std::move(image), engine);
  session->set_pause(
      [](std::uint64_t index) { vgaintro_pause_at_retrace(static_cast<double>(index)); });
  session->set_guest_poll([] { vgaintro_guest_poll(); });
}

}  // namespace

extern "C" {

// Takes an intro image file (executable form or raw image). Returns 0, or 2 with the fault in
// vgaintro_message().
EMSCRIPTEN_KEEPALIVE int vgaintro_load(const std::uint8_t* bytes, int size, const char* name) {
  try {
    start_session(vgaintro::image::parse_image_file(
        std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(size < 0 ? 0 : size)), name));
    return 0;
  } catch (const std::exception& e) {
    session.reset();
    message = e.what();
    return 2;
  }
}

EMSCRIPTEN_KEEPALIVE void vgaintro_load_demo() { start_session(vgaintro::demo::make_demo_intro()); }

// The engine of the images loaded from now on: 0 the native routines, 1 the image's own x86
// code.
EMSCRIPTEN_KEEPALIVE void vgaintro_set_engine(int x86) {
  engine = x86 != 0 ? vgaintro::run::Engine::x86 : vgaintro::run::Engine::native;
}

// A PSF console font for text mode. Returns 0, or 2 with the fault in vgaintro_message().
EMSCRIPTEN_KEEPALIVE int vgaintro_load_font(const std::uint8_t* bytes, int size) {
  try {
    font = vgaintro::render::parse_psf(
        std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(size < 0 ? 0 : size)),
        "console font");
    return 0;
  } catch (const std::exception& e) {
    message = e.what();
    return 2;
  }
}

EMSCRIPTEN_KEEPALIVE const char* vgaintro_message() { return message.c_str(); }

// The headless player's --keys list. Returns 0, or 2 with the fault in vgaintro_message().
EMSCRIPTEN_KEEPALIVE int vgaintro_set_keys(const char* list) {
  if (!session) return 2;
  try {
    session->set_key_script(vgaintro::run::parse_key_script(list));
    return 0;
  } catch (const std::exception& e) {
    message = e.what();
    return 2;
  }
}

// A negative bound means none.
EMSCRIPTEN_KEEPALIVE void vgaintro_set_max_retraces(double bound) {
  if (session) {
    session->set_max_retraces(
        bound < 0 ? std::nullopt : std::optional<std::uint64_t>(static_cast<std::uint64_t>(bound)));
  }
}

EMSCRIPTEN_KEEPALIVE void vgaintro_set_tracing(int on) {
  if (session) session->set_tracing(on != 0);
}

// Runs the presentation; in the page this returns first when the run suspends at retrace 0.
EMSCRIPTEN_KEEPALIVE void vgaintro_run() {
  if (session) session->run();
}

// 0 nothing loaded or not started, 1 running, 2 ended, 3 stopped by the retrace bound, 4 failed
// (the reason in vgaintro_message()).
EMSCRIPTEN_KEEPALIVE int vgaintro_state() {
  if (!session) return 0;
  switch (session->state()) {
    case RunState::not_started:
      return 0;
    case RunState::running:
      return 1;
    case RunState::ended:
      return 2;
    case RunState::stopped:
      return 3;
    case RunState::failed:
      message = session->failure();
      return 4;
  }
  return 0;
}

// The x86 engine's notes so far, a line each (each ends with a newline).
EMSCRIPTEN_KEEPALIVE const char* vgaintro_notes() {
  notes_text.clear();
  if (session) {
    for (const std::string& note : session->notes()) notes_text += note + '\n';
  }
  return notes_text.c_str();
}

EMSCRIPTEN_KEEPALIVE int vgaintro_exit_code() { return session ? session->exit_code() : 0; }

EMSCRIPTEN_KEEPALIVE double vgaintro_retraces() {
  return session ? static_cast<double>(session->pc().retrace_waits()) : 0;
}

// The BIOS shift flags (0040:0017): what the emulated keyboard believes is held.
EMSCRIPTEN_KEEPALIVE int vgaintro_shift_flags() {
  return session ? session->pc().shift_flags() : 0;
}

// How often the intro has asked whether a key is waiting: 0 until its entry transition ends.
EMSCRIPTEN_KEEPALIVE double vgaintro_key_status_checks() {
  return session ? static_cast<double>(session->pc().key_status_checks()) : 0;
}

// The brightness of each of `rows` rows showing `scan_lines` scan lines under the look named
// `look` (255: unchanged), or null when the look changes none of them (or is unknown).
EMSCRIPTEN_KEEPALIVE const std::uint8_t* vgaintro_row_gains(const char* look, int scan_lines,
                                                            int rows) {
  const auto chosen = vgaintro::render::look_named(look);
  gains =
      chosen ? vgaintro::render::row_gains(*chosen, scan_lines, rows) : std::vector<std::uint8_t>();
  return gains.empty() ? nullptr : gains.data();
}

EMSCRIPTEN_KEEPALIVE void vgaintro_key(int byte) {
  if (session) session->queue_key(static_cast<std::uint8_t>(byte & 0xFF));
}

// The frame the display shows now; its size through vgaintro_frame_width/height.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* vgaintro_render_frame() {
  if (!session) return nullptr;
  vgaintro::web::render_frame(session->pc(), font, session->pc().retrace_waits(), frame);
  return frame.rgba.data();
}

// The same at a later frame `number` of the display, for the closing screen that stays up
// after the end with its blinking going on.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* vgaintro_render_frame_at(double number) {
  if (!session) return nullptr;
  vgaintro::web::render_frame(session->pc(), font,
                              number < 0 ? 0 : static_cast<std::uint64_t>(number), frame);
  return frame.rgba.data();
}
EMSCRIPTEN_KEEPALIVE int vgaintro_frame_width() { return frame.width; }
EMSCRIPTEN_KEEPALIVE int vgaintro_frame_height() { return frame.height; }

EMSCRIPTEN_KEEPALIVE int vgaintro_video_mode() { return session ? session->pc().video_mode() : 0; }

// 2,000 cells of four 32-bit words: code point, foreground, background, blink.
EMSCRIPTEN_KEEPALIVE const vgaintro::web::TextCell* vgaintro_text_cells() {
  if (!session) return nullptr;
  cells = vgaintro::web::text_cells(session->pc());
  return cells.data();
}

// The CRC-32 of the 4,000 bytes of the text screen, as the trace's closing line gives it.
EMSCRIPTEN_KEEPALIVE const char* vgaintro_text_crc32() {
  if (!session) return "";
  message = vgaintro::run::crc_hex(vgaintro::run::crc32_of(
      session->pc().video_memory().first(vgaintro::render::kTextCellBytes)));
  return message.c_str();
}

// The bytes the presentation printed through DOS.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* vgaintro_console() {
  return session ? session->console().data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE int vgaintro_console_size() {
  return session ? static_cast<int>(session->console().size()) : 0;
}

EMSCRIPTEN_KEEPALIVE const char* vgaintro_trace() {
  trace_text = session ? session->trace() : std::string();
  return trace_text.c_str();
}
EMSCRIPTEN_KEEPALIVE int vgaintro_trace_size() { return static_cast<int>(trace_text.size()); }

}  // extern "C"
