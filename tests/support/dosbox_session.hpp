// DOSBox run unattended under a virtual X server of its own (Xvfb), for the tests and the
// benchmark that play vgaintro's executables on a real DOS emulator: drive C on a folder, the
// autoexec lines given, a fixed CPU speed, its video capture written to a folder, keys sent to
// its window with xdotool.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vgaintro::testing {

class DosboxSession {
 public:
  // Works in `folder` (drive C is folder/c, the capture folder folder/capture), which it makes.
  explicit DosboxSession(std::filesystem::path folder);
  ~DosboxSession();
  DosboxSession(const DosboxSession&) = delete;
  DosboxSession& operator=(const DosboxSession&) = delete;

  // The first of the programs a session needs that is not installed, with its Debian package;
  // empty when all are there.
  static std::string missing_program();

  // Starts the X server; false when it does not start.
  bool start_display();
  // Starts DOSBox at `cycles` (cycles=fixed) running the autoexec lines `program` and then
  // exiting; true when its window is up.
  bool start_dosbox(const std::string& program, int cycles = 20000);
  // Waits (at most 10 s) until DOSBox's shell shows its text; true then. Before that DOSBox
  // shows its splash screen, which takes a key pressed meanwhile as its own.
  [[nodiscard]] bool wait_for_shell() const;
  // Once the shell runs, turns DOSBox's video capture on and waits (at most 10 s) until its
  // file is begun; true then.
  [[nodiscard]] bool start_capture() const;
  // Waits (at most 5 s) until the window takes the size of mode 13h, 320 x 200; true then.
  [[nodiscard]] bool wait_for_mode13h() const;
  // xdotool key names, e.g. "Escape", "ctrl+alt+F5" (DOSBox's video capture on and off).
  void key(const std::string& keys) const;
  // The window's pixels as RGB (empty when it cannot be read).
  [[nodiscard]] std::string grab() const;
  // Polls the window (for at most `limit`) until `shows` holds for its pixels; the last pixels.
  [[nodiscard]] std::string wait_for_picture(const std::function<bool(const std::string&)>& shows,
                                             std::chrono::seconds limit) const;
  // DOSBox's exit status once it has ended, waiting at most `limit`.
  std::optional<int> wait_for_exit(std::chrono::milliseconds limit);

  [[nodiscard]] const std::filesystem::path& drive_c() const { return drive_c_; }
  [[nodiscard]] const std::filesystem::path& captures() const { return captures_; }
  [[nodiscard]] std::string log() const;  // DOSBox's own output
  [[nodiscard]] const std::string& window() const { return window_; }
  // `command` for the shell with the session's display, its errors to the session's log.
  [[nodiscard]] std::string with_display(const std::string& command) const;

 private:
  class Child;
  std::filesystem::path folder_, drive_c_, captures_;
  std::unique_ptr<Child> xvfb_, dosbox_;
  std::string display_, window_;
};

}  // namespace vgaintro::testing
