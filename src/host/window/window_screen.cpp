/*
 * Puts the current picture into the window by one of three routes: textures on an SDL renderer, an
 * X11 shared image, or SDL's window surface. With a renderer, the picture is uploaded when it is
 * new and the card enlarges it. Without one, the processor scales it straight into the pixels and
 * sends the rectangles that changed. The routes share `whole_window_`, which asks for everything
 * to be redrawn and is cleared once a frame has gone out. `create_renderer` picks between renderer
 * and processor beforehand, and a null result with `ok` true is a valid choice. Full-screen
 * switching and screenshots work on the same window state and frames.
 */
#include "host/window/window_screen.hpp"

#include <SDL_syswm.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>

#include "host/screenshot.hpp"
#include "host/window/display_session.hpp"
#include "host/window/sdl_library.hpp"
#include "host/window/x11_window.hpp"

namespace vgaintro::host::window {

namespace {

// True when the X server has no direct-rendering extension, so that OpenGL on it is drawn by
// the processor (Xvfb, VNC and most remote sessions). Drawing the frames through a software GL
// costs several times the processor time and memory of the whole player; a plain window
// framebuffer shows the same pixels. libX11 is the one SDL has loaded.
bool x_server_lacks_direct_rendering(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads the version from the struct to know its layout, so it has to be filled in before the
  // call.
  SDL_VERSION(&info.version);
  if (!sdl().SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  const io::SharedLibrary x11(kX11Library, kLoadedX11);
  const auto query = x11.get<Bool (*)(Display*, const char*, int*, int*, int*)>("XQueryExtension");
  // Without an answer the server counts as capable, and the caller goes on to an ordinary
  // renderer.
  if (query == nullptr) return false;
  int opcode = 0, event = 0, error = 0;
  // Both extensions must be missing; either one alone is enough for the result to be false.
  return !query(info.info.x11.display, "DRI3", &opcode, &event, &error) &&
         !query(info.info.x11.display, "DRI2", &opcode, &event, &error);
}

}  // namespace

// Four bytes per pixel alone would let a 10-bit-per-channel layout through, so the packed layout
// is tested too. The drawing code relies on this when it treats the pixels as `uint32_t` and
// divides the pitch by 4.
bool is_blendable_surface(const SDL_Surface* surface) {
  return surface->format->BytesPerPixel == 4 &&
         SDL_PIXELLAYOUT(surface->format->format) == SDL_PACKEDLAYOUT_8888;
}

// No renderer (null) means the window is drawn through its surface by the processor.
std::unique_ptr<SDL_Renderer, SdlDeleter> create_renderer(SDL_Window* window, bool& ok) {
  // Starts true because the early return with a null renderer is a success; the last attempt below
  // is the one that can make it false.
  ok = true;
  std::unique_ptr<SDL_Renderer, SdlDeleter> renderer;
  // A render driver named in the environment skips this branch, so the user's choice wins over the
  // processor route.
  if (!has_environment(SDL_HINT_RENDER_DRIVER) && x_server_lacks_direct_rendering(window)) {
    // No vsync there: frames are shown as they arrive, at the emulated rate.
    sdl().SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The hint above has to come before this call, because SDL decides how to back the surface
    // when it is first asked for.
    const SDL_Surface* surface = sdl().SDL_GetWindowSurface(window);
    if (surface != nullptr && is_blendable_surface(surface)) return renderer;
    // The surface has a pixel layout the scaler cannot write, so SDL's software renderer does the
    // conversion.
    renderer.reset(sdl().SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
    if (renderer) return renderer;
  }
  renderer.reset(sdl().SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC));
  // A driver may refuse vsync; flags of 0 then accept whatever renderer SDL can offer.
  if (!renderer) renderer.reset(sdl().SDL_CreateRenderer(window, -1, 0));
  ok = renderer != nullptr;
  return renderer;
}

// The time has a resolution of one second; the retrace number keeps apart frames taken within the
// same second.
std::string screenshot_stem(std::uint64_t retrace) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char when[32];
  std::strftime(when, sizeof when, "%Y%m%d-%H%M%S", &local);
  return std::string("vgaintro-") + when + "-retrace" + std::to_string(retrace);
}

}  // namespace vgaintro::host::window

namespace vgaintro::host::window {

// The by-hand state is tested first because SDL's full-screen flag is not set in it. Each way
// changes the window's size, so the whole window is marked for redrawing and the size known from
// the X server is dropped before any of them is taken.
void WindowScreen::toggle_fullscreen() {
  whole_window_ = true;
  x11_size_known_ = false;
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
  // SDL returns a negative index on failure; display 0 is used then.
  const int display = std::max(0, sdl().SDL_GetWindowDisplayIndex(window_));
  if (sdl().SDL_GetDisplayBounds(display, &bounds) != 0) return;
  // Position and size are saved before the border goes and the window moves, since leaving full
  // screen restores exactly these values. If the display's bounds were not to be had, nothing has
  // changed yet and the next call starts afresh.
  sdl().SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  sdl().SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
  sdl().SDL_SetWindowBordered(window_, SDL_FALSE);
  sdl().SDL_SetWindowPosition(window_, bounds.x, bounds.y);
  sdl().SDL_SetWindowSize(window_, bounds.w, bounds.h);
  fullscreen_by_hand_ = true;
}

// A graphics frame is saved as its raw 320x200 pixels and as the scan lines shown; in text mode
// both are the same composed screen. Without a font a blank one stands in. A failed write is
// reported and goes no further, so the run continues.
void WindowScreen::screenshot(const DisplayFrame& frame, render::BlinkPhase phase) const {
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
    const auto files = write_screenshot(screenshot_dir_, screenshot_stem(frame.retrace), source);
    std::fprintf(stderr, "vgaintro: screenshot written to %s and %s\n",
                 files.indexed.string().c_str(), files.scaled.string().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vgaintro: screenshot not written: %s\n", e.what());
  }
}

WindowSize WindowScreen::output_size(int sdl_width, int sdl_height) {
  // `x11_size_known_` is also set when the server gave no size, so an empty answer is not asked
  // for again at each frame.
  if (whole_window_ || !x11_size_known_) {
    x11_size_ = x11_window_size(window_);
    x11_size_known_ = true;
  }
  if (!x11_size_) return WindowSize{sdl_width, sdl_height};
  // The smaller value counts on each axis: 1280x960 from SDL and 1280x800 from the server give
  // 1280x800.
  return WindowSize{std::min(sdl_width, x11_size_->width), std::min(sdl_height, x11_size_->height)};
}

std::array<std::uint32_t, 256> WindowScreen::argb_colours() const {
  std::array<std::uint32_t, 256> argb{};
  for (std::size_t i = 0; i < 256; ++i) {
    // Opaque alpha on top, then red, green, blue: (255, 128, 0) becomes 0xFFFF8000.
    argb[i] = 0xFF000000u | static_cast<std::uint32_t>(colours_[i].r) << 16 |
              static_cast<std::uint32_t>(colours_[i].g) << 8 | colours_[i].b;
  }
  return argb;
}

SDL_Texture* WindowScreen::streaming_texture(std::unique_ptr<SDL_Texture, SdlDeleter>& slot,
                                             int width, int height) {
  int w = 0, h = 0;
  if (slot && sdl().SDL_QueryTexture(slot.get(), nullptr, nullptr, &w, &h) == 0 && w == width &&
      h == height) {
    return slot.get();
  }
  // Cleared before the old texture is destroyed: a new one could get the same address and would
  // pass for already holding the picture.
  if (uploaded_to_ == slot.get()) uploaded_to_ = nullptr;
  slot.reset(sdl().SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, width, height));
  return slot.get();
}

// The picture goes to the card at its own size; there it is enlarged by whole factors into a
// target texture, which is drawn to the window with linear filtering.
void WindowScreen::draw_enlarged(const PictureRect& r) {
  const RowPicture& p = picture();
  SDL_Texture* source = streaming_texture(source_, p.width, p.height);
  if (source == nullptr) return;
  // `show` clears `uploaded_to_` with each new picture, so redrawing an unchanged one skips the
  // upload. A failed lock leaves it unset and the next draw tries again.
  if (uploaded_to_ != source) {
    void* pixels = nullptr;
    int pitch = 0;
    if (sdl().SDL_LockTexture(source, nullptr, &pixels, &pitch) != 0) return;
    scaler_.scale(p, argb_colours(), static_cast<std::uint32_t*>(pixels), pitch / 4, p.width,
                  p.height);
    sdl().SDL_UnlockTexture(source);
    uploaded_to_ = source;
  }
  SDL_Texture* shown = source;
  // Integer division rounds down to a whole factor per axis: 400 rows in a rectangle 900 high give
  // 900 / 400 = 2, so 800, and the final copy stretches 800 to 900. The caller comes here when the
  // rectangle is at least the picture's size, so the factor is 1 or more.
  const int width = r.width / p.width * p.width, height = r.height / p.height * p.height;
  if ((width != p.width || height != p.height) && !enlarging_unavailable_) {
    int w = 0, h = 0;
    if (!enlarged_ || sdl().SDL_QueryTexture(enlarged_.get(), nullptr, nullptr, &w, &h) != 0 ||
        w != width || h != height) {
      enlarged_.reset(sdl().SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                              SDL_TEXTUREACCESS_TARGET, width, height));
    }
    // Without target textures the card filters the picture itself, linearly.
    if (enlarged_ && sdl().SDL_SetRenderTarget(renderer_, enlarged_.get()) == 0) {
      // Nearest repeats pixels exactly at whole factors; the linear filter then blurs just the
      // small remaining stretch.
      sdl().SDL_SetTextureScaleMode(source, SDL_ScaleModeNearest);
      sdl().SDL_RenderCopy(renderer_, source, nullptr, nullptr);
      // Drawing must return to the window before the letterbox is cleared and the result copied.
      sdl().SDL_SetRenderTarget(renderer_, nullptr);
      shown = enlarged_.get();
    } else {
      // Stays set, so later frames go straight to the unenlarged texture.
      enlarging_unavailable_ = true;
    }
  }
  show_letterboxed(shown, SDL_ScaleModeLinear, r);
}

// Smaller than the picture on an axis: the scaler averages it to the window's size.
void WindowScreen::draw_fitted(const PictureRect& r) {
  SDL_Texture* fitted = streaming_texture(fitted_, r.width, r.height);
  if (fitted == nullptr) return;
  if (uploaded_to_ != fitted || !(fitted_rect_ == r)) {
    void* pixels = nullptr;
    int pitch = 0;
    if (sdl().SDL_LockTexture(fitted, nullptr, &pixels, &pitch) != 0) return;
    scaler_.scale(picture(), argb_colours(), static_cast<std::uint32_t*>(pixels), pitch / 4,
                  r.width, r.height);
    sdl().SDL_UnlockTexture(fitted);
    uploaded_to_ = fitted;
    fitted_rect_ = r;
  }
  // The texture already has the rectangle's size, so it is copied pixel for pixel.
  show_letterboxed(fitted, SDL_ScaleModeNearest, r);
}

// The picture in its place, black bars around it.
void WindowScreen::show_letterboxed(SDL_Texture* picture, SDL_ScaleMode mode,
                                    const PictureRect& r) {
  sdl().SDL_SetTextureScaleMode(picture, mode);
  sdl().SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // The whole output is cleared each time because SDL does not promise that the back buffer
  // survives a present.
  sdl().SDL_RenderClear(renderer_);
  const SDL_Rect dst{r.x, r.y, r.width, r.height};
  sdl().SDL_RenderCopy(renderer_, picture, nullptr, &dst);
}

void WindowScreen::present_with_renderer() {
  int w = 0, h = 0;
  sdl().SDL_GetRendererOutputSize(renderer_, &w, &h);
  const PictureRect r = picture_rect(w, h, picture_size(), aspect_);
  const RowPicture& p = picture();
  if (!have_picture_ || r.width <= 0 || r.height <= 0) {
    sdl().SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    sdl().SDL_RenderClear(renderer_);
  } else if (r.width >= p.width && r.height >= p.height) {
    draw_enlarged(r);
  } else {
    draw_fitted(r);
  }
  sdl().SDL_RenderPresent(renderer_);
  whole_window_ = false;
}

void WindowScreen::draw_changes(std::uint32_t* pixels, int pitch, WindowSize out,
                                const std::array<std::uint32_t, 256>& mapped, std::uint32_t black) {
  rects_.clear();
  // One rectangle for the whole window covers the picture too, which is why the spans are not
  // added further down.
  if (whole_window_) {
    for (int y = 0; y < out.height; ++y) {
      std::fill_n(pixels + static_cast<std::ptrdiff_t>(y) * pitch, out.width, black);
    }
    rects_.push_back(SDL_Rect{0, 0, out.width, out.height});
  }
  const PictureRect r = picture_rect(out.width, out.height, picture_size(), aspect_);
  // Leaves `drawn_mode_` as it was, so a change of mode is still noticed at the next real drawing.
  if (!have_picture_ || r.width <= 0 || r.height <= 0) return;
  // `pitch` counts pixels here, not bytes; callers holding a byte pitch divide it by 4 first.
  auto* origin = pixels + static_cast<std::ptrdiff_t>(r.y) * pitch + r.x;
  const auto& spans = scaler_.scale_changes(picture(), mapped, origin, pitch, r.width, r.height,
                                            whole_window_ || mode_ != drawn_mode_);
  drawn_mode_ = mode_;
  if (whole_window_) return;
  for (const auto& span : spans) {
    // Spans are relative to the picture, the rectangles to the window: with `r.x` 160, a span at
    // 10 starts at 170.
    rects_.push_back(SDL_Rect{r.x + span.left, r.y + span.first, span.width, span.count});
  }
}

// Only the picture's rectangle is drawn and sent to the server, the letterbox once.
void WindowScreen::present_into_surface() {
  // Creation is attempted once; a null result is remembered and the surface is used from then on.
  if (!shared_tried_) {
    shared_ = X11SharedImage::create(window_);
    shared_tried_ = true;
  }
  if (shared_) {
    present_into_shared_image();
    return;
  }
  SDL_Surface* surface = sdl().SDL_GetWindowSurface(window_);
  if (surface == nullptr || !is_blendable_surface(surface)) return;
  // SDL replaces the surface when the window is resized, and the new one lacks what was drawn
  // before. The size is compared as well, since a new surface may reuse the old address.
  if (surface != surface_ || surface->w != surface_w_ || surface->h != surface_h_) {
    surface_ = surface;
    surface_w_ = surface->w;
    surface_h_ = surface->h;
    whole_window_ = true;
  }
  const WindowSize out = output_size(surface->w, surface->h);
  if (SDL_MUSTLOCK(surface) && sdl().SDL_LockSurface(surface) != 0) return;
  std::array<std::uint32_t, 256> mapped{};
  for (std::size_t i = 0; i < 256; ++i) {
    // Mapped at each present, because the palette can change between frames and the channel order
    // is the surface's own.
    mapped[i] = sdl().SDL_MapRGB(surface->format, colours_[i].r, colours_[i].g, colours_[i].b);
  }
  draw_changes(static_cast<std::uint32_t*>(surface->pixels), surface->pitch / 4, out, mapped,
               sdl().SDL_MapRGB(surface->format, 0, 0, 0));
  if (SDL_MUSTLOCK(surface)) sdl().SDL_UnlockSurface(surface);
  if (!rects_.empty()) {
    sdl().SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
  }
  whole_window_ = false;
}

void WindowScreen::present_into_shared_image() {
  int width = 0, height = 0;
  sdl().SDL_GetWindowSize(window_, &width, &height);
  const WindowSize out = output_size(width, height);
  if (out.width <= 0 || out.height <= 0) return;  // nothing of the window to draw
  const X11SharedImage::Pixels pixels = shared_->pixels(out.width, out.height);
  if (pixels.data == nullptr) {
    // No shared image of this size: SDL's window surface from now on.
    shared_.reset();
    whole_window_ = true;
    // This cannot loop: `shared_` is now null and `shared_tried_` still true, so the call takes
    // the surface route.
    present_into_surface();
    return;
  }
  // A fresh image does not hold the previous frame, so drawing just the changes would leave the
  // rest undefined; this must be set before `draw_changes`.
  if (pixels.fresh) whole_window_ = true;
  std::array<std::uint32_t, 256> mapped{};
  for (std::size_t i = 0; i < 256; ++i) {
    mapped[i] = shared_->map_rgb(colours_[i].r, colours_[i].g, colours_[i].b);
  }
  draw_changes(pixels.data, pixels.pitch, out, mapped, shared_->map_rgb(0, 0, 0));
  shared_->put(rects_);
  whole_window_ = false;
}

}  // namespace vgaintro::host::window
