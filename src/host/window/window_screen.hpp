// The window's picture: the newest frame letterboxed at the chosen aspect, through a renderer
// (textures scaled by the graphics card) or, without one, drawn by the processor straight into
// the window's pixels; screenshots of what it shows.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/window/display_frame.hpp"
#include "host/window/picture_layout.hpp"
#include "host/window/picture_scaler.hpp"
#include "host/window/sdl_library.hpp"
#include "host/window/window_player.hpp"
#include "host/window/x11_shared_image.hpp"
#include "render/psf_font.hpp"
#include "render/text_mode.hpp"

namespace vgaintro::host::window {

inline constexpr std::uint8_t kGraphicsMode = 0x13;

struct SdlDeleter {
  void operator()(SDL_Window* w) const { sdl().SDL_DestroyWindow(w); }
  void operator()(SDL_Renderer* r) const { sdl().SDL_DestroyRenderer(r); }
  void operator()(SDL_Texture* t) const { sdl().SDL_DestroyTexture(t); }
};

// No renderer (null) means the window is drawn through its surface by the processor; `ok` is
// false when the window cannot be drawn at all.
std::unique_ptr<SDL_Renderer, SdlDeleter> create_renderer(SDL_Window* window, bool& ok);

// True when the surface's pixels are 32 bits of four 8-bit channels, as the scaler blends.
bool is_blendable_surface(const SDL_Surface* surface);

// File name stem of a screenshot taken now at the given retrace.
std::string screenshot_stem(std::uint64_t retrace);

// Text mode shows each of its 400 dot rows on its own scan line.
constexpr std::array<std::uint16_t, render::kTextModeHeight> kTextLineRows = [] {
  std::array<std::uint16_t, render::kTextModeHeight> rows{};
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<std::uint16_t>(i);
  return rows;
}();

class WindowScreen {
 public:
  WindowScreen(SDL_Window* window, SDL_Renderer* renderer, Aspect aspect,
               const std::optional<render::TextFont>& font, std::filesystem::path screenshot_dir)
      : window_(window),
        renderer_(renderer),
        aspect_(aspect),
        font_(font),
        screenshot_dir_(std::move(screenshot_dir)) {}

  // Takes a new frame, which stays in place until the next; true when what the window shows
  // changes. Graphics frames always do: the window takes only captures that show a change.
  bool show(const DisplayFrame& frame, render::BlinkPhase phase) {
    if (frame.mode == kGraphicsMode) {
      if (frame.rows.empty()) return false;
      current_ = frame.mode13_picture();
    } else {
      compose_text(frame.text, phase);
      if (have_picture_ && mode_ == frame.mode && frame.dac == dac_ &&
          text_screen_.pixels == text_picture_.pixels) {
        return false;
      }
      text_picture_ = text_screen_;
      current_ =
          RowPicture{render::kTextModeWidth, render::kTextModeHeight, text_picture_.pixels.data(),
                     render::kTextModeHeight, kTextLineRows.data()};
    }
    mode_ = frame.mode;
    dac_ = frame.dac;
    for (int i = 0; i < 256; ++i) {
      const auto c = [&](int k) {
        return render::dac_to_8bit(dac_[static_cast<std::size_t>(3 * i + k)]);
      };
      colours_[static_cast<std::size_t>(i)] = render::Rgb{c(0), c(1), c(2)};
    }
    have_picture_ = true;
    uploaded_to_ = nullptr;
    return true;
  }

  // The window's size or contents were lost: draw everything again.
  void invalidate() { whole_window_ = true; }

  // Lets go of what it holds on the X server: before the window is destroyed.
  void close() { shared_.reset(); }

  // Takes in what the X server reports of the pixels it has read (before SDL's event pump,
  // which would drop the reports).
  void collect_reports() {
    if (shared_) shared_->collect_reports();
  }
  // True while the X server owes a report of pixels put to it.
  [[nodiscard]] bool report_awaited() const { return shared_ && shared_->report_awaited(); }

  void present() {
    if (renderer_ != nullptr) {
      present_with_renderer();
    } else {
      present_into_surface();
    }
  }

  // Full screen through the window manager where it handles it; without one (a bare X server)
  // or with one that does not, by hand: a borderless window the size of the display.
  void toggle_fullscreen();

  // Writes the screenshot files of `frame` into the screenshot directory and says where.
  void screenshot(const DisplayFrame& frame, render::BlinkPhase phase) const;

 private:
  void compose_text(const render::TextScreen& text, render::BlinkPhase phase) {
    static const render::TextFont blank{};
    text_screen_.width = render::kTextModeWidth;
    text_screen_.height = render::kTextModeHeight;
    text_screen_.pixels.resize(
        static_cast<std::size_t>(render::kTextModeWidth * render::kTextModeHeight));
    render::compose_text_mode(
        text, font_ ? *font_ : blank, phase,
        std::span<std::uint8_t, render::kTextModeWidth * render::kTextModeHeight>(
            text_screen_.pixels));
  }

  const RowPicture& picture() const { return current_; }
  PictureSize picture_size() const {
    return mode_ == kGraphicsMode ? kMode13Picture : kTextPicture;
  }

  // What the window shows, in pixels: SDL's size, or less where the X server says the window
  // is smaller. Asked again only after a window event, since the server announces every
  // change of the window's size with one.
  WindowSize output_size(int sdl_width, int sdl_height);

  void present_with_renderer();
  void present_into_surface();
  void present_into_shared_image();
  // Draws what changed into the window's pixels (all of them, the letterbox `black`, when
  // whole_window_) and notes the rectangles to send in rects_.
  void draw_changes(std::uint32_t* pixels, int pitch, WindowSize out,
                    const std::array<std::uint32_t, 256>& mapped, std::uint32_t black);
  std::array<std::uint32_t, 256> argb_colours() const;
  SDL_Texture* streaming_texture(std::unique_ptr<SDL_Texture, SdlDeleter>& slot, int width,
                                 int height);
  void draw_enlarged(const PictureRect& r);
  void draw_fitted(const PictureRect& r);
  void show_letterboxed(SDL_Texture* picture, SDL_ScaleMode mode, const PictureRect& r);

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  Aspect aspect_;
  const std::optional<render::TextFont>& font_;
  std::filesystem::path screenshot_dir_;
  // Renderer: the picture at its own size, that picture enlarged by whole factors on the card
  // (drawn to the window with linear filtering), and the picture at the window's size when it
  // is smaller than the picture (averaged by the scaler).
  std::unique_ptr<SDL_Texture, SdlDeleter> source_, enlarged_, fitted_;
  PictureRect fitted_rect_{};
  bool enlarging_unavailable_ = false;
  // Full screen by hand: where the window was before.
  bool fullscreen_by_hand_ = false;
  SDL_Rect windowed_{};
  std::optional<WindowSize> x11_size_;
  bool x11_size_known_ = false;
  PictureScaler scaler_;
  bool have_picture_ = false;
  SDL_Texture* uploaded_to_ = nullptr;  // the texture that holds the current picture
  bool whole_window_ = true;
  SDL_Surface* surface_ = nullptr;
  // Drawing by the processor on a local X server: the window's own shared image, without
  // SDL's wait for the server after every update.
  std::unique_ptr<X11SharedImage> shared_;
  bool shared_tried_ = false;
  std::uint8_t drawn_mode_ = 0;
  std::vector<SDL_Rect> rects_;
  int surface_w_ = 0, surface_h_ = 0;
  std::uint8_t mode_ = 0;
  std::array<std::uint8_t, 768> dac_{};
  std::array<render::Rgb, 256> colours_{};
  RowPicture current_;
  render::IndexedScreen text_picture_, text_screen_;
};

}  // namespace vgaintro::host::window
