/*
 * Hides the two engines behind one Runner interface, chosen at construction. A runner's run does
 * not return; it leaves by exception, and Presentation::run turns the two expected ones into an
 * Outcome.
 */
#include "run/presentation.hpp"

#include "program/program.hpp"
#include "sequence/run_intro.hpp"
#include "x86/x86_engine.hpp"

namespace vgaintro::run {

class Presentation::Runner {
 public:
  virtual ~Runner() = default;
  [[noreturn]] virtual void run() = 0;
};

namespace {

class NativeRunner : public Presentation::Runner {
 public:
  NativeRunner(image::IntroImage image, pc::Pc& pc) : image_(std::move(image)), pc_(pc) {
    // Uses the member, since the parameter has been moved from. Loading here puts the program in
    // memory before run starts it.
    pc_.load_program(image_.bytes());
  }
  [[noreturn]] void run() override {
    Program program{image_, pc_};
    sequence::run_intro(program);
  }

 private:
  image::IntroImage image_;
  pc::Pc& pc_;
};

class X86Runner : public Presentation::Runner {
 public:
  X86Runner(const image::IntroImage& image, pc::Pc& pc, Presentation::Notes notes)
      : engine_(pc, image.bytes(), x86::EngineOptions{.warn = std::move(notes)}) {}
  [[noreturn]] void run() override { engine_.run(); }

 private:
  x86::X86Engine engine_;
};

}  // namespace

Presentation::Presentation(Engine engine, image::IntroImage image, pc::Pc& pc, Notes notes) {
  if (engine == Engine::x86) {
    runner_ = std::make_unique<X86Runner>(image, pc, std::move(notes));
  } else {
    runner_ = std::make_unique<NativeRunner>(std::move(image), pc);
  }
}

Presentation::~Presentation() = default;

Presentation::Outcome Presentation::run() {
  try {
    // Being noreturn, this call reaches the return below only through the RunAbandoned handler,
    // giving ended false and exit code 0. Other exceptions pass on to the host.
    runner_->run();
  } catch (const pc::ProgramTerminated& end) {
    return {.ended = true, .exit_code = end.exit_code};
  } catch (const pc::RunAbandoned&) {
  }
  return {};
}

}  // namespace vgaintro::run
