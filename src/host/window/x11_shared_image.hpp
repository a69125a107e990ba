// The window's pixels in memory shared with a local X server, put to the window without waiting
// for the server: SDL's window surface does the same but waits for a reply after every update,
// a round trip and a wake-up each frame. Here the server reports when it has read the pixels,
// and the next frame looks for that report before it draws.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vgaintro::host::window {

class X11SharedImage {
 public:
  // Nothing when the window is not on X11, the server cannot share memory with this process,
  // or its pixels are not 32 bits of four 8-bit channels.
  static std::unique_ptr<X11SharedImage> create(SDL_Window* window);
  ~X11SharedImage();
  X11SharedImage(const X11SharedImage&) = delete;
  X11SharedImage& operator=(const X11SharedImage&) = delete;

  struct Pixels {
    std::uint32_t* data = nullptr;
    int pitch = 0;  // in pixels
    int width = 0, height = 0;
    bool fresh = false;  // newly made: nothing in it is on the window
  };
  // The pixels for a window of this size, made anew when the size changes; waits for the
  // server to have read the previous put where its report has not come yet. Null data when no
  // image of that size can be had.
  Pixels pixels(int width, int height);

  // The pixel value of a colour.
  [[nodiscard]] std::uint32_t map_rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) const;

  // Sends the rectangles of the pixels to the window and returns at once.
  void put(std::span<const SDL_Rect> rects);

  // Takes in the server's report of the last put if Xlib's queue holds it: neither waits nor
  // reads the connection (the window reads it once a frame before this).
  void collect_reports();
  // True while the server owes the report of the last put.
  [[nodiscard]] bool report_awaited() const { return put_unreported_; }

 private:
  struct Connection;  // the display, its functions, the window
  explicit X11SharedImage(std::unique_ptr<Connection> connection);
  bool make_image(int width, int height);
  void free_image();
  void wait_until_read();
  void take_report();  // from the queue, else from one read of the connection

  std::unique_ptr<Connection> x_;
  struct Image;
  std::unique_ptr<Image> image_;
  bool put_unreported_ = false;  // the last put's report has not been taken in
  std::vector<SDL_Rect> clipped_;
};

}  // namespace vgaintro::host::window
