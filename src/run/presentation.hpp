// A presentation of an intro image on an emulated PC, by either engine: the native routines,
// or the image's own x86 code on an emulated CPU. Hosts ask for a presentation and run it; both
// engines stop at the same retrace waits and end the same way.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "image/intro_image.hpp"
#include "pc/pc.hpp"

namespace vgaintro::run {

enum class Engine { native, x86 };

class Presentation {
 public:
  // Where the x86 engine's one-time notes go (an interrupt the emulated PC does not provide):
  // one line each, without the program's name; empty for standard error.
  using Notes = std::function<void(const std::string&)>;

  // Loads the image into the PC's memory, where it stays for as long as this object lives.
  Presentation(Engine engine, image::IntroImage image, pc::Pc& pc, Notes notes = {});
  ~Presentation();
  Presentation(const Presentation&) = delete;
  Presentation& operator=(const Presentation&) = delete;

  // How a run ended: the program exited (with its code), or the host gave the run up at a
  // retrace wait.
  struct Outcome {
    bool ended = false;
    int exit_code = 0;
  };
  // Plays the presentation to its end, the one place where a run's end is told. A fault stops
  // it with an exception: x86::GuestFault (a std::runtime_error, one line for the user) when
  // the image's x86 code cannot go on, or whatever the host throws from its calls.
  Outcome run();

  class Runner;

 private:
  std::unique_ptr<Runner> runner_;
};

}  // namespace vgaintro::run
