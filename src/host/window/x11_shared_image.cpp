#include "host/window/x11_shared_image.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>  // the display's lock and its flush, as extension libraries use them
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
// Xlibint.h's own min and max would hide std::min and std::max.
#undef min
#undef max

#include <algorithm>
#include <bit>

#include "host/window/sdl_library.hpp"
#include "host/window/x11_window.hpp"

namespace vgaintro::host::window {

// The X functions the shared image uses, with the library each comes from.
#define VGAINTRO_SHARED_IMAGE_FUNCTIONS(X) \
  X(x11, XSync)                            \
  X(x11, _XSend)                           \
  X(x11, XCheckTypedEvent)                 \
  X(x11, XQLength)                         \
  X(x11, XSetErrorHandler)                 \
  X(x11, XGetWindowAttributes)             \
  X(x11, XCreateGC)                        \
  X(x11, XFreeGC)                          \
  X(xext, XShmQueryExtension)              \
  X(xext, XShmGetEventBase)                \
  X(xext, XShmCreateImage)                 \
  X(xext, XShmAttach)                      \
  X(xext, XShmDetach)                      \
  X(xext, XShmPutImage)

// libX11 is the one SDL has loaded; the shared-memory functions are libXext's.
struct X11SharedImage::Connection {
  io::SharedLibrary x11{kX11Library, kLoadedX11};
  // Kept loaded: Xlib calls back into it when the display closes.
  io::SharedLibrary xext{"libXext.so.6", io::SharedLibrary::Open::for_good};
  Display* display = nullptr;
  Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  int red_shift = 0, green_shift = 0, blue_shift = 0;
  int completion_type = 0;
  GC gc = nullptr;

#define VGAINTRO_X_FUNCTION_POINTER(library, name) decltype(&::name) name = nullptr;
  VGAINTRO_SHARED_IMAGE_FUNCTIONS(VGAINTRO_X_FUNCTION_POINTER)
#undef VGAINTRO_X_FUNCTION_POINTER

  ~Connection() {
    if (gc != nullptr && XFreeGC != nullptr) XFreeGC(display, gc);
  }

  // All or nothing: without one of them the window draws through SDL's surface.
  bool load_all() {
    bool all = true;
#define VGAINTRO_X_FUNCTION_FIND(library, name) \
  all = all && (name = library.get<decltype(name)>(#name)) != nullptr;
    VGAINTRO_SHARED_IMAGE_FUNCTIONS(VGAINTRO_X_FUNCTION_FIND)
#undef VGAINTRO_X_FUNCTION_FIND
    return all;
  }
};

struct X11SharedImage::Image {
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
};

namespace {

// An 8-bit channel: its shift, or -1 when the mask is not 8 bits in a row within 32.
int channel_shift(unsigned long mask) {
  if (mask == 0 || mask > 0xFFFFFFFFul) return -1;
  const int shift = std::countr_zero(mask);
  return (mask >> shift) == 0xFF ? shift : -1;
}

// The server's refusal to attach the segment (a server on another machine) arrives as an X
// error; while the attach is tried it is noted here instead of ending the process.
bool g_attach_failed = false;
int note_attach_error(Display*, XErrorEvent*) {
  g_attach_failed = true;
  return 0;
}

}  // namespace

std::unique_ptr<X11SharedImage> X11SharedImage::create(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !sdl().SDL_GetWindowWMInfo(window, &info) ||
      info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  auto x = std::make_unique<Connection>();
  if (!x->load_all()) return nullptr;
  x->display = info.info.x11.display;
  x->window = info.info.x11.window;
  if (!x->XShmQueryExtension(x->display)) return nullptr;
  XWindowAttributes attributes{};
  if (x->XGetWindowAttributes(x->display, x->window, &attributes) == 0 ||
      attributes.visual == nullptr ||
      (attributes.visual->c_class != TrueColor && attributes.visual->c_class != DirectColor)) {
    return nullptr;
  }
  x->visual = attributes.visual;
  x->depth = attributes.depth;
  x->red_shift = channel_shift(attributes.visual->red_mask);
  x->green_shift = channel_shift(attributes.visual->green_mask);
  x->blue_shift = channel_shift(attributes.visual->blue_mask);
  if (x->red_shift < 0 || x->green_shift < 0 || x->blue_shift < 0) return nullptr;
  x->completion_type = x->XShmGetEventBase(x->display) + ShmCompletion;
  x->gc = x->XCreateGC(x->display, x->window, 0, nullptr);
  if (x->gc == nullptr) return nullptr;
  std::unique_ptr<X11SharedImage> shared(new X11SharedImage(std::move(x)));
  // One small image tells whether the server takes segments from this process at all.
  if (!shared->make_image(1, 1)) return nullptr;
  return shared;
}

X11SharedImage::X11SharedImage(std::unique_ptr<Connection> connection)
    : x_(std::move(connection)) {}

X11SharedImage::~X11SharedImage() { free_image(); }

bool X11SharedImage::make_image(int width, int height) {
  auto made = std::make_unique<Image>();
  made->image = x_->XShmCreateImage(x_->display, x_->visual, static_cast<unsigned>(x_->depth),
                                    ZPixmap, nullptr, &made->segment, static_cast<unsigned>(width),
                                    static_cast<unsigned>(height));
  if (made->image == nullptr) return false;
  const auto destroy = [&] {
    made->image->data = nullptr;  // the segment is not the image's to free
    XDestroyImage(made->image);
  };
  constexpr int kHostOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  if (made->image->bits_per_pixel != 32 || made->image->byte_order != kHostOrder ||
      made->image->bytes_per_line % 4 != 0) {
    destroy();
    return false;
  }
  const auto bytes =
      static_cast<std::size_t>(made->image->bytes_per_line) * static_cast<std::size_t>(height);
  made->segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (made->segment.shmid < 0) {
    destroy();
    return false;
  }
  void* address = shmat(made->segment.shmid, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    shmctl(made->segment.shmid, IPC_RMID, nullptr);
    destroy();
    return false;
  }
  made->segment.shmaddr = static_cast<char*>(address);
  made->segment.readOnly = False;
  made->image->data = made->segment.shmaddr;
  g_attach_failed = false;
  const auto previous = x_->XSetErrorHandler(note_attach_error);
  const bool attached = x_->XShmAttach(x_->display, &made->segment) != 0;
  x_->XSync(x_->display, False);
  x_->XSetErrorHandler(previous);
  // Gone once both sides have let go of it, whatever happens to the process.
  shmctl(made->segment.shmid, IPC_RMID, nullptr);
  if (!attached || g_attach_failed) {
    shmdt(made->segment.shmaddr);
    destroy();
    return false;
  }
  image_ = std::move(made);
  return true;
}

void X11SharedImage::free_image() {
  if (!image_) return;
  // The detach follows every put on the connection, so the server has read them all by then.
  x_->XShmDetach(x_->display, &image_->segment);
  x_->XSync(x_->display, False);
  if (put_unreported_) take_report();
  put_unreported_ = false;
  image_->image->data = nullptr;
  XDestroyImage(image_->image);
  shmdt(image_->segment.shmaddr);
  image_.reset();
}

// XCheckTypedEvent reads the connection (twice) when the queue lacks the event; with an empty
// queue that is certain, and the window has just looked at the connection.
void X11SharedImage::collect_reports() {
  if (put_unreported_ && x_->XQLength(x_->display) > 0) take_report();
}

void X11SharedImage::take_report() {
  XEvent event;
  if (x_->XCheckTypedEvent(x_->display, x_->completion_type, &event) != 0) {
    put_unreported_ = false;
  }
}

// The report may also have been taken by SDL's event pump, which drops it: a round trip then
// tells for certain that the server has read the pixels.
void X11SharedImage::wait_until_read() {
  if (put_unreported_) take_report();
  if (!put_unreported_) return;
  x_->XSync(x_->display, False);
  take_report();
  put_unreported_ = false;
}

X11SharedImage::Pixels X11SharedImage::pixels(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  wait_until_read();
  bool fresh = false;
  if (!image_ || image_->image->width != width || image_->image->height != height) {
    free_image();
    if (!make_image(width, height)) return {};
    fresh = true;
  }
  return Pixels{reinterpret_cast<std::uint32_t*>(image_->image->data),
                image_->image->bytes_per_line / 4, width, height, fresh};
}

std::uint32_t X11SharedImage::map_rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
  return std::uint32_t{r} << x_->red_shift | std::uint32_t{g} << x_->green_shift |
         std::uint32_t{b} << x_->blue_shift;
}

void X11SharedImage::put(std::span<const SDL_Rect> rects) {
  if (!image_) return;
  const int width = image_->image->width, height = image_->image->height;
  clipped_.clear();
  for (const SDL_Rect& r : rects) {
    const int left = std::clamp(r.x, 0, width), top = std::clamp(r.y, 0, height);
    const int right = std::clamp(r.x + r.w, left, width);
    const int bottom = std::clamp(r.y + r.h, top, height);
    if (right > left && bottom > top) {
      clipped_.push_back(SDL_Rect{left, top, right - left, bottom - top});
    }
  }
  if (clipped_.empty()) return;
  for (std::size_t i = 0; i < clipped_.size(); ++i) {
    const SDL_Rect& r = clipped_[i];
    // Only the last put asks for a report: the server handles them in order.
    const bool last = i + 1 == clipped_.size();
    x_->XShmPutImage(x_->display, x_->window, x_->gc, image_->image, r.x, r.y, r.x, r.y,
                     static_cast<unsigned>(r.w), static_cast<unsigned>(r.h), last ? True : False);
  }
  put_unreported_ = true;
  // XFlush reads the connection after it writes, a system call that finds nothing this soon
  // after the put; the window reads once a frame anyway. Xlib's own flush, as its extension
  // libraries call it, writes alone.
  Display* display = x_->display;
  LockDisplay(display);
  x_->_XSend(display, nullptr, 0);
  UnlockDisplay(display);
}

}  // namespace vgaintro::host::window
