/*
 * Turns display frames into what an SDL window shows. show() keeps the newest frame as colour
 * indices with its palette and clears uploaded_; present() converts them into a texture only while
 * that flag is clear, so drawing the same picture again needs no new conversion. From there the
 * picture goes, enlarged where it fits more than once, to its place in the window, and the
 * darkened rows are laid on top. Until show() has accepted a frame, present() paints plain black.
 * screenshot() works from the frame it is given and leaves this state alone.
 */
#include "host/window/window_screen.hpp"

#include <SDL_syswm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>

#include "host/screenshot.hpp"
#include "host/window/display_session.hpp"
#include "host/window/sdl_library.hpp"
#include "host/window/x11_window.hpp"
#include "render/colour.hpp"

namespace vgaintro::host::window {

namespace {

// True when the X server has no direct-rendering extension, so that OpenGL on it is drawn by
// the processor (Xvfb, VNC and most remote sessions). libX11 is the one SDL has loaded.
bool x_server_lacks_direct_rendering(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads this version to learn which layout of the struct the caller uses, so it is set
  // before the call.
  SDL_VERSION(&info.version);
  if (!sdl().SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  const io::SharedLibrary x11(kX11Library, kLoadedX11);
  const auto query = x11.get<Bool (*)(Display*, const char*, int*, int*, int*)>("XQueryExtension");
  if (query == nullptr) return false;
  int opcode = 0, event = 0, error = 0;
  // Either extension is enough to count as direct rendering: a server with DRI2 but no DRI3 gives
  // false here.
  return !query(info.info.x11.display, "DRI3", &opcode, &event, &error) &&
         !query(info.info.x11.display, "DRI2", &opcode, &event, &error);
}

}  // namespace

std::unique_ptr<SDL_Renderer, SdlDeleter> create_renderer(SDL_Window* window) {
  // SDL's software renderer draws into the window's own pixels, not through a texture of a GL
  // renderer made for them.
  sdl().SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  std::unique_ptr<SDL_Renderer, SdlDeleter> renderer;
  if (!has_environment(SDL_HINT_RENDER_DRIVER) && x_server_lacks_direct_rendering(window)) {
    // No vsync there: frames are shown as they arrive, at the emulated rate.
    renderer.reset(sdl().SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
  }
  // Also reached when the software renderer could not be made. Vsync is asked for first, then a
  // renderer without it; null is returned only when that fails too.
  if (!renderer) renderer.reset(sdl().SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC));
  if (!renderer) renderer.reset(sdl().SDL_CreateRenderer(window, -1, 0));
  return renderer;
}

// The time is only exact to the second; the retrace number tells apart frames captured within the
// same one.
std::string screenshot_stem(std::uint64_t retrace) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char when[32];
  std::strftime(when, sizeof when, "%Y%m%d-%H%M%S", &local);
  return std::string("vgaintro-") + when + "-retrace" + std::to_string(retrace);
}

bool WindowScreen::show(const DisplayFrame& frame, render::BlinkPhase phase) {
  if (frame.mode == pc::kMode13) {
    // A frame without rows leaves the picture, mode and palette as they were.
    if (frame.rows.empty()) return false;
    frame.scan_lines(picture_);
  } else {
    // Text is composed aside so that it can be compared with the picture on show. The palette is
    // compared too, since equal indices look different under other colours.
    compose_text(frame.text, phase, text_screen_);
    if (have_picture_ && mode_ == frame.mode && frame.dac == dac_ &&
        text_screen_.pixels == picture_.pixels) {
      return false;
    }
    // Swapping copies no pixels and keeps both buffers allocated: the old picture becomes the
    // space for the next text frame.
    std::swap(picture_, text_screen_);
  }
  mode_ = frame.mode;
  dac_ = frame.dac;
  colours_ = render::palette_colours(dac_);
  have_picture_ = true;
  uploaded_ = false;
  return true;
}

void WindowScreen::compose_text(const render::TextScreen& text, render::BlinkPhase phase,
                                render::IndexedScreen& out) const {
  static const render::TextFont blank{};
  out.width = render::kTextModeWidth;
  out.height = render::kTextModeHeight;
  // The span below has a fixed extent, so the vector must hold exactly that many pixels before the
  // span is made.
  out.pixels.resize(static_cast<std::size_t>(render::kTextModeWidth * render::kTextModeHeight));
  render::compose_text_mode(
      text, font_ ? *font_ : blank, phase,
      std::span<std::uint8_t, render::kTextModeWidth * render::kTextModeHeight>(out.pixels));
}

void WindowScreen::toggle_fullscreen() {
  size_known_ = false;
  // Checked before SDL's own flag, which full screen by hand does not set. Otherwise a second
  // toggle would save the borderless size over windowed_ and the way back would be lost.
  if (fullscreen_by_hand_) {
    sdl().SDL_SetWindowBordered(window_, SDL_TRUE);
    sdl().SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    sdl().SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    fullscreen_by_hand_ = false;
    return;
  }
  if (sdl().SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) {
    sdl().SDL_SetWindowFullscreen(window_, 0);
    return;
  }
  if (window_manager_does_fullscreen(window_)) {
    sdl().SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  SDL_Rect bounds{};
  // A negative index means SDL could not tell the display; the first one is used then.
  const int display = std::max(0, sdl().SDL_GetWindowDisplayIndex(window_));
  if (sdl().SDL_GetDisplayBounds(display, &bounds) != 0) return;
  // Saved before the first change, as the next toggle restores these values. If the bounds query
  // failed, the window has been left untouched.
  sdl().SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  sdl().SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
  sdl().SDL_SetWindowBordered(window_, SDL_FALSE);
  sdl().SDL_SetWindowPosition(window_, bounds.x, bounds.y);
  sdl().SDL_SetWindowSize(window_, bounds.w, bounds.h);
  fullscreen_by_hand_ = true;
}

void WindowScreen::screenshot(const DisplayFrame& frame, render::BlinkPhase phase) const {
  ScreenshotSource source{{}, {}, frame.dac};
  if (frame.mode == pc::kMode13) {
    const auto raw = frame.raw_frame();
    // In this mode raw holds the frame's own pixels and shown the scan lines made from them; in
    // text mode the two are equal.
    source.raw = render::IndexedScreen{
        kMode13Picture.columns, kMode13Picture.rows, {raw.begin(), raw.end()}};
    frame.scan_lines(source.shown);
  } else {
    compose_text(frame.text, phase, source.raw);
    source.shown = source.raw;
  }
  try {
    const auto files = write_screenshot(screenshot_dir_, screenshot_stem(frame.retrace), source);
    std::fprintf(stderr, "vgaintro: screenshot written to %s and %s\n",
                 files.indexed.string().c_str(), files.scaled.string().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vgaintro: screenshot not written: %s\n", e.what());
  }
}

WindowSize WindowScreen::output_size() {
  int width = 0, height = 0;
  sdl().SDL_GetRendererOutputSize(renderer_, &width, &height);
  // The server announces every change of the window's size with an event: asked again only
  // after one.
  if (!size_known_) {
    // An empty answer is remembered as well, so a window that is not on X11 is not looked up again
    // at each present.
    x11_size_ = x11_window_size(window_);
    size_known_ = true;
  }
  if (!x11_size_) return WindowSize{width, height};
  // Each side is limited separately: a renderer of 1920 by 1080 on a window the server holds at
  // 960 by 600 gives 960 by 600.
  return WindowSize{std::min(width, x11_size_->width), std::min(height, x11_size_->height)};
}

SDL_Texture* WindowScreen::uploaded_picture() {
  const int width = picture_.width, height = picture_.height;
  int w = 0, h = 0;
  if (!source_ || sdl().SDL_QueryTexture(source_.get(), nullptr, nullptr, &w, &h) != 0 ||
      w != width || h != height) {
    source_.reset(sdl().SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_STREAMING, width, height));
    // A new texture has no contents yet, so the picture must be converted again even if it did not
    // change.
    uploaded_ = false;
  }
  if (!source_) return nullptr;
  if (!uploaded_) {
    if (!colours_of_ || colours_of_->width() != width || colours_of_->height() != height) {
      colours_of_.emplace(width, height);
    }
    void* pixels = nullptr;
    int pitch = 0;
    // On failure uploaded_ stays false, so the next present tries again.
    if (sdl().SDL_LockTexture(source_.get(), nullptr, &pixels, &pitch) != 0) return nullptr;
    // SDL gives the pitch in bytes; at four bytes a pixel, 2560 bytes are 640 pixels.
    colours_of_->scale_xrgb(picture_, colours_, static_cast<std::uint32_t*>(pixels), pitch / 4);
    sdl().SDL_UnlockTexture(source_.get());
    uploaded_ = true;
  }
  return source_.get();
}

SDL_Texture* WindowScreen::enlarged_texture(int width, int height) {
  // One failure is remembered for the life of the object, and later presents go straight to linear
  // filtering.
  if (enlarging_unavailable_) return nullptr;
  int w = 0, h = 0;
  if (!enlarged_ || sdl().SDL_QueryTexture(enlarged_.get(), nullptr, nullptr, &w, &h) != 0 ||
      w != width || h != height) {
    enlarged_.reset(sdl().SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_TARGET, width, height));
  }
  // Without target textures the renderer filters the picture itself, linearly.
  enlarging_unavailable_ = !enlarged_;
  return enlarged_.get();
}

void WindowScreen::present() {
  const WindowSize out = output_size();
  sdl().SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  sdl().SDL_RenderClear(renderer_);
  const PictureRect r = picture_rect(out.width, out.height, picture_size(), aspect_);
  SDL_Texture* picture =
      have_picture_ && r.width > 0 && r.height > 0 ? uploaded_picture() : nullptr;
  if (picture != nullptr) {
    // Whole factors of at least one: a window smaller than the picture filters it down.
    const int width = std::max(1, r.width / picture_.width) * picture_.width;
    // Columns and rows have separate factors: a picture of 320 by 400 in a place of 1000 by 750
    // gets 3 and 1, so a texture of 960 by 400.
    const int height = std::max(1, r.height / picture_.height) * picture_.height;
    SDL_Texture* shown = picture;
    if (width != picture_.width || height != picture_.height) {
      SDL_Texture* enlarged = enlarged_texture(width, height);
      if (enlarged != nullptr && sdl().SDL_SetRenderTarget(renderer_, enlarged) == 0) {
        sdl().SDL_SetTextureScaleMode(picture, SDL_ScaleModeNearest);
        sdl().SDL_RenderCopy(renderer_, picture, nullptr, nullptr);
        // Drawing must return to the window here, or the copy below would go into the enlarged
        // texture itself.
        sdl().SDL_SetRenderTarget(renderer_, nullptr);
        shown = enlarged;
      } else {
        enlarging_unavailable_ = true;
      }
    }
    // Set at each present, because an earlier one at another window size may have left the
    // picture's texture on nearest.
    sdl().SDL_SetTextureScaleMode(shown, SDL_ScaleModeLinear);
    const SDL_Rect place{r.x, r.y, r.width, r.height};
    sdl().SDL_RenderCopy(renderer_, shown, nullptr, &place);
    darken_rows(place);
  }
  sdl().SDL_RenderPresent(renderer_);
}

void WindowScreen::darken_rows(const SDL_Rect& place) {
  // The gains depend on the height alone here, since the look and the number of scan lines stay
  // the same; moving or widening the picture keeps the groups.
  if (gaps_height_ != place.h) {
    gaps_height_ = place.h;
    gaps_.clear();
    const std::vector<std::uint8_t> gains =
        render::row_gains(look_, render::kMode13ScanLines, place.h);
    for (std::size_t row = 0; row < gains.size(); ++row) {
      if (gains[row] == 255) continue;
      auto group = std::find_if(gaps_.begin(), gaps_.end(),
                                [&](const auto& g) { return g.first == gains[row]; });
      if (group == gaps_.end()) group = gaps_.insert(gaps_.end(), {gains[row], {}});
      // Only the row number is stored. The left edge and width stay zero until the place is known
      // below.
      group->second.push_back(SDL_Rect{0, static_cast<int>(row), 0, 1});
    }
  }
  if (gaps_.empty()) return;
  // Black drawn over a row at 1 - gain leaves it gain of its light; one call for each
  // darkness.
  sdl().SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  for (const auto& [gain, rows] : gaps_) {
    placed_rows_.resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // Row 5 of a picture whose place starts at y 30 becomes window row 35.
      placed_rows_[i] = SDL_Rect{place.x, place.y + rows[i].y, place.w, 1};
    }
    // A gain of 191 gives an alpha of 64, which leaves the row about three quarters of its light.
    sdl().SDL_SetRenderDrawColor(renderer_, 0, 0, 0, static_cast<std::uint8_t>(255 - gain));
    sdl().SDL_RenderFillRects(renderer_, placed_rows_.data(),
                              static_cast<int>(placed_rows_.size()));
  }
  // Blending is switched off again so that it does not carry over to later fills.
  sdl().SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
}
}  // namespace vgaintro::host::window
