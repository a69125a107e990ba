// The window's picture: the newest frame letterboxed at the chosen aspect, through a renderer
// (textures scaled by the graphics card) or, without one, drawn by the processor straight into
// the window's pixels; screenshots of what it shows.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/screenshot.hpp"
#include "host/window/display_frame.hpp"
#include "host/window/picture_layout.hpp"
#include "host/window/picture_scaler.hpp"
#include "host/window/window_player.hpp"
#include "render/psf_font.hpp"
#include "render/text_mode.hpp"

namespace vgaintro::host::window {

inline constexpr std::uint8_t kGraphicsMode = 0x13;

struct SdlDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};

// No renderer (null) means the window is drawn through its surface by the processor; `ok` is
// false when the window cannot be drawn at all.
std::unique_ptr<SDL_Renderer, SdlDeleter> create_renderer(SDL_Window* window, bool& ok);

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
               const std::optional<render::TextFont>& font)
      : window_(window), renderer_(renderer), aspect_(aspect), font_(font) {}

  // Takes a new frame, which stays in place until the next; true when what the window shows
  // changes. Graphics frames always do: the emulation thread hands over only frames that do.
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
    uploaded_ = false;
    return true;
  }

  // The window's size or contents were lost: draw everything again.
  void invalidate() { whole_window_ = true; }

  void present() {
    if (renderer_ != nullptr) {
      present_with_renderer();
    } else {
      present_into_surface();
    }
  }

  void toggle_fullscreen() {
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    whole_window_ = true;
  }

  void screenshot(const DisplayFrame& frame, render::BlinkPhase phase) const {
    ScreenshotSource source{{}, {}, frame.dac};
    if (frame.mode == kGraphicsMode) {
      const auto raw = frame.raw_frame();
      source.raw = render::IndexedScreen{320, 200, {raw.begin(), raw.end()}};
      source.shown = scan_lines_of(frame.mode13_picture());
    } else {
      const render::TextFont blank{};
      source.raw = render::compose_text_mode(frame.text, font_ ? *font_ : blank, phase);
      source.shown = source.raw;
    }
    try {
      std::error_code ec;
      const auto dir = std::filesystem::current_path(ec);
      const auto files = write_screenshot(ec ? "." : dir, screenshot_stem(frame.retrace), source);
      std::fprintf(stderr, "vgaintro: screenshot written to %s and %s\n",
                   files.indexed.string().c_str(), files.scaled.string().c_str());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "vgaintro: screenshot not written: %s\n", e.what());
    }
  }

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

  void present_with_renderer() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (have_picture_ && (uploaded_ || upload())) {
      int w = 0, h = 0;
      SDL_GetRendererOutputSize(renderer_, &w, &h);
      const PictureRect r = picture_rect(w, h, picture_size(), aspect_);
      const SDL_Rect dst{r.x, r.y, r.width, r.height};
      SDL_RenderCopy(renderer_, mode_ == kGraphicsMode ? mode13_.get() : text_.get(), nullptr,
                     &dst);
    }
    SDL_RenderPresent(renderer_);
  }

  bool upload() {
    const RowPicture& p = picture();
    auto& slot = mode_ == kGraphicsMode ? mode13_ : text_;
    if (!slot) {
      slot.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   p.width, p.height));
      if (!slot) return false;
    }
    std::array<std::uint32_t, 256> argb{};
    for (std::size_t i = 0; i < 256; ++i) {
      argb[i] = 0xFF000000u | static_cast<std::uint32_t>(colours_[i].r) << 16 |
                static_cast<std::uint32_t>(colours_[i].g) << 8 | colours_[i].b;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(slot.get(), nullptr, &pixels, &pitch) != 0) return false;
    scaler_.scale(p, argb, static_cast<std::uint32_t*>(pixels), pitch / 4, p.width, p.height);
    SDL_UnlockTexture(slot.get());
    uploaded_ = true;
    return true;
  }

  // Only the picture's rectangle is drawn and sent to the server, the letterbox once.
  void present_into_surface() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || surface->format->BytesPerPixel != 4) return;
    if (surface != surface_ || surface->w != surface_w_ || surface->h != surface_h_) {
      surface_ = surface;
      surface_w_ = surface->w;
      surface_h_ = surface->h;
      whole_window_ = true;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    if (whole_window_) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    const PictureRect r = picture_rect(surface->w, surface->h, picture_size(), aspect_);
    if (have_picture_ && r.width > 0 && r.height > 0) {
      std::array<std::uint32_t, 256> mapped{};
      for (std::size_t i = 0; i < 256; ++i) {
        mapped[i] = SDL_MapRGB(surface->format, colours_[i].r, colours_[i].g, colours_[i].b);
      }
      const int pitch = surface->pitch / 4;
      auto* origin = static_cast<std::uint32_t*>(surface->pixels) +
                     static_cast<std::ptrdiff_t>(r.y) * pitch + r.x;
      const auto& spans = scaler_.scale_changes(picture(), mapped, origin, pitch, r.width, r.height,
                                                whole_window_ || mode_ != drawn_mode_);
      drawn_mode_ = mode_;
      rects_.clear();
      for (const auto& span : spans)
        rects_.push_back(SDL_Rect{r.x, r.y + span.first, r.width, span.count});
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (whole_window_) {
      SDL_UpdateWindowSurface(window_);
    } else if (!rects_.empty()) {
      SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
    }
    whole_window_ = false;
  }

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  Aspect aspect_;
  const std::optional<render::TextFont>& font_;
  std::unique_ptr<SDL_Texture, SdlDeleter> mode13_, text_;
  PictureScaler scaler_;
  bool have_picture_ = false;
  bool uploaded_ = false;
  bool whole_window_ = true;
  SDL_Surface* surface_ = nullptr;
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
