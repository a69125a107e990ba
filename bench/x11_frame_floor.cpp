// The least a window player does at the VGA's 70 Hz on X11: wake at each retrace, change an
// 8x8 block of a shared-memory image, put it to a 640x480 window, and take the server's report
// that it read the pixels. What this costs is the machine's price of a frame (a timer wake-up,
// a wake-up of the X server), which no player can go below; bench/window_cpu_concurrent.sh
// measures it beside the players.
//
//   c++ -O2 bench/x11_frame_floor.cpp -lX11 -lXext -o x11_frame_floor
//   DISPLAY=:1 ./x11_frame_floor        (runs until it is killed)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kWidth = 640, kHeight = 480, kBlock = 8;
// 25.175 MHz / (800 dots x 449 lines), the rate of mode 13h.
constexpr long kFrameNanoseconds = 14'268'123;

void add_nanoseconds(timespec& t, long ns) {
  t.tv_nsec += ns;
  if (t.tv_nsec >= 1'000'000'000) {
    t.tv_nsec -= 1'000'000'000;
    ++t.tv_sec;
  }
}

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "x11_frame_floor: cannot open the X display (set DISPLAY)\n");
    return 1;
  }
  if (!XShmQueryExtension(display)) {
    std::fprintf(stderr, "x11_frame_floor: the X server cannot share memory\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  const int depth = DefaultDepth(display, screen);
  const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, kWidth,
                                            kHeight, 0, 0, BlackPixel(display, screen));
  XMapWindow(display, window);
  XShmSegmentInfo segment{};
  XImage* image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                                  &segment, kWidth, kHeight);
  if (image == nullptr || image->bits_per_pixel != 32) {
    std::fprintf(stderr, "x11_frame_floor: no 32-bit shared image on this display\n");
    return 1;
  }
  segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * kHeight,
                         IPC_CREAT | 0600);
  if (segment.shmid < 0) {
    std::perror("x11_frame_floor: shmget");
    return 1;
  }
  segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
  segment.readOnly = False;
  XShmAttach(display, &segment);
  XSync(display, False);
  shmctl(segment.shmid, IPC_RMID, nullptr);  // gone once both sides detach
  const GC gc = XCreateGC(display, window, 0, nullptr);
  const int completion = XShmGetEventBase(display) + ShmCompletion;

  timespec due{};
  clock_gettime(CLOCK_MONOTONIC, &due);
  bool unreported = false;
  for (std::uint32_t frame = 0;; ++frame) {
    add_nanoseconds(due, kFrameNanoseconds);
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == completion) unreported = false;
    }
    if (unreported) {  // the server has not read the last put yet: wait for it
      XEvent event;
      XIfEvent(
          display, &event,
          [](Display*, XEvent* e, XPointer type) {
            return e->type == *reinterpret_cast<int*>(type) ? True : False;
          },
          reinterpret_cast<XPointer>(const_cast<int*>(&completion)));
    }
    const int x = static_cast<int>(frame % (kWidth / kBlock)) * kBlock;
    for (int y = 0; y < kBlock; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(image->data + y * image->bytes_per_line) + x;
      for (int i = 0; i < kBlock; ++i) row[i] = frame * 0x010203u;
    }
    XShmPutImage(display, window, gc, image, x, 0, x, 0, kBlock, kBlock, True);
    XFlush(display);
    unreported = true;
  }
}
