/*
 * Turns palette-indexed frames into an animated GIF through cgif. GifSink::write() passes each
 * frame to a hold, which calls State::add with a held frame and its delay. The first such call
 * opens the encoder; each call marks unchanged pixels transparent and gives the result to cgif,
 * whose output comes back through write_bytes into the file. finish() must come last: it drains
 * the hold, closes the encoder and only then commits the file.
 */
#include "record/gif_sink.hpp"

#include <cgif.h>

#include <array>
#include <limits>
#include <stdexcept>
#include <vector>

#include "io/atomic_file.hpp"
#include "record/recording_metadata.hpp"
#include "record/web_frame_hold.hpp"

namespace vgaintro::record {

namespace {

using PaletteBytes = std::array<std::uint8_t, 768>;

// Flattens the colours to red, green, blue byte order: colour 2 fills bytes 6, 7 and 8.
PaletteBytes palette_bytes(const std::array<render::Rgb, 256>& colours) {
  PaletteBytes out{};
  for (std::size_t i = 0; i < 256; ++i) {
    out[3 * i] = colours[i].r;
    out[3 * i + 1] = colours[i].g;
    out[3 * i + 2] = colours[i].b;
  }
  return out;
}

}  // namespace

struct GifSink::State {
  io::AtomicFile file;
  int width;
  int height;
  CGIF* gif = nullptr;
  PaletteBytes global{};
  PaletteBytes local{};
  std::vector<std::uint32_t> shown;  // the colour on screen at each pixel after the last frame
  std::vector<std::uint8_t> marked;  // the frame handed to cgif
  std::uint64_t bytes = 0;
  std::string write_error;  // the first failed write, reported after cgif gives up
  WebFrameHold hold;
  std::vector<std::uint8_t> comment;  // the comment block, until it is written
  // The header (6 bytes), the screen descriptor (7) and the 256-colour global table.
  static constexpr std::size_t kGlobalTableEnd = 6 + 7 + 3 * 256;

  State(const std::filesystem::path& target, int w, int h) : file(target), width(w), height(h) {}
  // Releases the encoder when finish() has not closed it. This body runs before the members are
  // destroyed, so output cgif produces while closing still finds the file.
  ~State() {
    if (gif != nullptr) cgif_close(gif);
  }

  // The output callback, with the State as its context. An exception must not unwind through the C
  // library, so a failure is kept as text and -1 returned; fail() later throws that text.
  static int write_bytes(void* context, const std::uint8_t* data, std::size_t size) {
    auto* state = static_cast<State*>(context);
    try {
      // The comment goes between the global colour table and the first block after it.
      if (!state->comment.empty() && state->bytes + size >= kGlobalTableEnd) {
        // What still belongs to the header and table: with 13 bytes written and 768 arriving, head
        // is 781 - 13 = 768 and the comment follows them. The subtraction cannot go below zero,
        // since the call that reaches byte 781 also empties the comment.
        const std::size_t head = kGlobalTableEnd - state->bytes;
        state->file.write(std::span(data, head));
        state->file.write(state->comment);
        state->bytes += head + state->comment.size();
        state->comment.clear();
        data += head;
        size -= head;
      }
      state->file.write(std::span(data, size));
      state->bytes += size;
      return 0;
    } catch (const std::exception& e) {
      if (state->write_error.empty()) state->write_error = e.what();
      return -1;
    }
  }

  [[noreturn]] void fail(int result) const {
    if (!write_error.empty()) throw std::runtime_error(write_error);
    throw std::runtime_error("'" + file.display_name() +
                             "' cannot be written: the GIF encoder failed (cgif error " +
                             std::to_string(result) + ")");
  }

  void open(const PaletteBytes& first_palette) {
    global = first_palette;
    CGIF_Config config{};
    config.pGlobalPalette = global.data();
    config.attrFlags = CGIF_ATTR_IS_ANIMATED;
    config.width = static_cast<std::uint16_t>(width);
    config.height = static_cast<std::uint16_t>(height);
    config.numGlobalPaletteEntries = 256;
    config.numLoops = CGIF_INFINITE_LOOP;
    config.pWriteFn = &State::write_bytes;
    // The callback gets this pointer back, so the State must stay at one address while the encoder
    // is open; GifSink keeps it on the heap.
    config.pContext = this;
    gif = cgif_newgif(&config);
    if (gif == nullptr) fail(CGIF_ERROR);
  }

  // Marks the pixels that show the same colour as the picture already on screen with an index
  // the frame does not use, made transparent, so they cost almost nothing to store (cgif's own
  // way needs a free palette entry, which a 256-colour picture never has). Returns the index, or
  // -1 when the frame uses all 256.
  int mark_unchanged(const RecordedFrame& frame) {
    std::array<std::uint32_t, 256> packed{};
    std::array<bool, 256> used{};
    for (std::size_t i = 0; i < 256; ++i) {
      const render::Rgb c = frame.palette[i];
      // Pixels are compared by colour, not by index, because the palette can differ between
      // frames. Red 1, green 2, blue 3 packs to 0x010203.
      packed[i] = std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
    }
    for (const std::uint8_t index : frame.pixels) used[index] = true;
    int free_index = -1;
    for (int i = 0; i < 256 && free_index < 0; ++i) {
      if (!used[static_cast<std::size_t>(i)]) free_index = i;
    }
    // The first frame has no picture beneath it, so its pixels keep their own indices and -1 is
    // returned even if an index is free.
    const bool first = shown.empty();
    shown.resize(frame.pixels.size());
    marked.resize(frame.pixels.size());
    for (std::size_t p = 0; p < frame.pixels.size(); ++p) {
      const std::uint8_t index = frame.pixels[p];
      const std::uint32_t colour = packed[index];
      marked[p] = !first && free_index >= 0 && shown[p] == colour
                      ? static_cast<std::uint8_t>(free_index)
                      : index;
      shown[p] = colour;
    }
    return first ? -1 : free_index;
  }

  void add(const RecordedFrame& frame, std::uint64_t delay) {
    const PaletteBytes colours = palette_bytes(frame.palette);
    if (gif == nullptr) open(colours);
    const int transparent = mark_unchanged(frame);
    CGIF_FrameConfig config{};
    config.pImageData = marked.data();
    config.genFlags = CGIF_FRAME_GEN_USE_DIFF_WINDOW;
    if (transparent >= 0) {
      config.attrFlags = CGIF_FRAME_ATTR_HAS_SET_TRANS;
      config.transIndex = static_cast<std::uint8_t>(transparent);
    }
    config.delay = static_cast<std::uint16_t>(delay);
    if (colours != global) {
      local = colours;
      // Added to the flags, not assigned, since the transparency flag may already be set.
      config.attrFlags |= CGIF_FRAME_ATTR_USE_LOCAL_TABLE;
      config.pLocalPalette = local.data();
      config.numLocalPaletteEntries = 256;
    }
    const int result = cgif_addframe(gif, &config);
    if (result != CGIF_OK) fail(result);
  }
};

GifSink::GifSink(const std::filesystem::path& target, int width, int height, std::string comment)
    : state_(std::make_unique<State>(target, width, height)) {
  if (!comment.empty()) state_->comment = gif_comment_block(comment);
  // open() narrows both sizes to 16 bits, where 65536 would become 0.
  if (width < 1 || height < 1 || width > std::numeric_limits<std::uint16_t>::max() ||
      height > std::numeric_limits<std::uint16_t>::max()) {
    throw std::invalid_argument("a GIF is at most 65535 pixels across and down");
  }
}

GifSink::~GifSink() = default;

FrameRequest GifSink::request() const {
  return FrameRequest{PixelForm::indices, state_->width, state_->height, kWebKeepEvery};
}

void GifSink::write(const RecordedFrame& frame) {
  state_->hold.add(
      frame, [this](const RecordedFrame& held, std::uint64_t delay) { state_->add(held, delay); });
}

void GifSink::finish(std::uint64_t total_frames) {
  State& s = *state_;
  // Draining can still pass frames to add(), and so open the encoder, which is why the test for an
  // empty recording comes after it.
  s.hold.finish(total_frames,
                [&s](const RecordedFrame& held, std::uint64_t delay) { s.add(held, delay); });
  if (s.gif == nullptr) {
    throw std::runtime_error("'" + s.file.display_name() +
                             "' cannot be written: the recording holds no frame");
  }
  const int result = cgif_close(s.gif);
  // Cleared before the result is checked, so the destructor does not close the encoder a second
  // time when fail() throws.
  s.gif = nullptr;
  if (result != CGIF_OK) s.fail(result);
  s.file.commit();
}

std::uint64_t GifSink::bytes_written() const { return state_->bytes; }

std::string GifSink::description() const {
  return "GIF " + std::to_string(state_->width) + "x" + std::to_string(state_->height);
}

}  // namespace vgaintro::record
