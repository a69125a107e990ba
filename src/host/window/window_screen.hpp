// The window's picture: the newest frame letterboxed at the chosen aspect through SDL's
// renderer, scaled "sharp bilinear"; screenshots of what it shows.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/window/display_frame.hpp"
#include "host/window/picture_layout.hpp"
#include "host/window/sdl_library.hpp"
#include "host/window/window_player.hpp"
#include "render/frame_scaler.hpp"
#include "render/look.hpp"
#include "render/psf_font.hpp"
#include "render/text_mode.hpp"

namespace vgaintro::host::window {

struct SdlDeleter {
  void operator()(SDL_Window* w) const { sdl().SDL_DestroyWindow(w); }
  void operator()(SDL_Renderer* r) const { sdl().SDL_DestroyRenderer(r); }
  void operator()(SDL_Texture* t) const { sdl().SDL_DestroyTexture(t); }
};

// The renderer for the window; null when the window cannot be drawn. A graphics card's where
// there is one. Where the X server has no direct rendering (Xvfb, VNC, most remote sessions) its
// OpenGL is drawn by the processor, at four to six times the cost of SDL's software renderer:
// that one is taken there.
std::unique_ptr<SDL_Renderer, SdlDeleter> create_renderer(SDL_Window* window);

// File name stem of a screenshot taken now at the given retrace.
std::string screenshot_stem(std::uint64_t retrace);

class WindowScreen {
 public:
  WindowScreen(SDL_Window* window, SDL_Renderer* renderer, Aspect aspect, render::Look look,
               const std::optional<render::TextFont>& font, std::filesystem::path screenshot_dir)
      : window_(window),
        renderer_(renderer),
        aspect_(aspect),
        look_(look),
        font_(font),
        screenshot_dir_(std::move(screenshot_dir)) {}

  // Takes a new frame, which stays in place until the next; true when what the window shows
  // changes. Graphics frames always do: the window takes only captures that show a change.
  bool show(const DisplayFrame& frame, render::BlinkPhase phase);

  // The window's size or contents were lost: the next present asks for its size again.
  void invalidate() { size_known_ = false; }

  // Draws the picture in its place, black bars around it. The picture goes to the renderer at
  // its own size; there it is enlarged by the largest whole factors that fit (nearest
  // neighbour) into a target texture, which is filtered linearly to the picture's place: every
  // dot column and scan line keeps its share of the window and only the edges between
  // neighbours blend.
  void present();

  // Full screen through the window manager where it handles it; without one (a bare X server)
  // or with one that does not, by hand: a borderless window the size of the display.
  void toggle_fullscreen();

  // Writes the screenshot files of `frame` into the screenshot directory and says where.
  void screenshot(const DisplayFrame& frame, render::BlinkPhase phase) const;

 private:
  void compose_text(const render::TextScreen& text, render::BlinkPhase phase,
                    render::IndexedScreen& out) const;
  PictureSize picture_size() const { return mode_ == pc::kMode13 ? kMode13Picture : kTextPicture; }
  // What the window shows, in pixels: the renderer's size, or less where the X server says the
  // window is smaller (without a window manager SDL may believe it has the screen's size).
  WindowSize output_size();
  // The picture at its own size in source_; null when it cannot be had.
  SDL_Texture* uploaded_picture();
  // The enlarged texture of that size; null when the renderer has no target textures.
  SDL_Texture* enlarged_texture(int width, int height);
  // The look's gaps between the scan lines over the picture in `place`.
  void darken_rows(const SDL_Rect& place);

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  Aspect aspect_;
  render::Look look_;
  // The rows the look darkens in a picture of gaps_height_ rows, grouped by how dark.
  int gaps_height_ = -1;
  std::vector<std::pair<std::uint8_t, std::vector<SDL_Rect>>> gaps_;
  std::vector<SDL_Rect> placed_rows_;
  const std::optional<render::TextFont>& font_;
  std::filesystem::path screenshot_dir_;
  // The picture at its own size, and enlarged by whole factors.
  std::unique_ptr<SDL_Texture, SdlDeleter> source_, enlarged_;
  bool enlarging_unavailable_ = false;
  bool uploaded_ = false;                          // source_ holds the current picture
  std::optional<render::FrameScaler> colours_of_;  // colour indices to pixels
  // Full screen by hand: where the window was before.
  bool fullscreen_by_hand_ = false;
  SDL_Rect windowed_{};
  bool size_known_ = false;
  std::optional<WindowSize> x11_size_;
  bool have_picture_ = false;
  std::uint8_t mode_ = 0;
  std::array<std::uint8_t, 768> dac_{};
  std::array<render::Rgb, 256> colours_{};
  render::IndexedScreen picture_, text_screen_;  // the scan lines shown; text being composed
};

}  // namespace vgaintro::host::window
