// One intro playing in the web player: the image, the emulated PC and the host that connects
// them to the page. The presentation is one straight program that blocks in its retrace waits;
// at each retrace the session calls `pause`, which in the browser suspends the whole run
// (the wasm stack is unwound) until the page resumes it for the next retrace.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image/intro_image.hpp"
#include "pc/host.hpp"
#include "pc/pc.hpp"
#include "run/key_script.hpp"
#include "run/presentation.hpp"
#include "run/scripted_keys.hpp"

namespace vgaintro::web {

enum class RunState { not_started, running, ended, stopped, failed };

class WebSession : public pc::Host {
 public:
  // `engine`: the native routines, or the image's own code on the x86 engine.
  WebSession(image::IntroImage image, run::Engine engine);
  WebSession(const WebSession&) = delete;
  WebSession& operator=(const WebSession&) = delete;

  // Keys given by wait number, as the headless player's --keys.
  void set_key_script(std::vector<run::KeyEvent> keys) { key_script_ = std::move(keys); }
  // The run is given up at the call of this retrace wait, as --max-retraces.
  void set_max_retraces(std::optional<std::uint64_t> bound) { max_retraces_ = bound; }
  // Collect the headless trace (JSON Lines) while running.
  void set_tracing(bool on) { tracing_ = on; }
  // Called at each retrace with the wait number, once the frame is complete.
  void set_pause(std::function<void(std::uint64_t)> pause) { pause_ = std::move(pause); }
  // Called whenever the x86 engine looks up from guest code that runs on between two retraces
  // (every few milliseconds of it): the page may suspend the run there to keep its thread
  // responsive. The guest's state and budget are untouched by it.
  void set_guest_poll(std::function<void()> poll) { guest_poll_ = std::move(poll); }

  // A byte for the keyboard controller, delivered at the next retrace as its own interrupt.
  void queue_key(std::uint8_t byte);

  // Runs the presentation until it ends or the retrace bound stops it.
  void run();

  [[nodiscard]] RunState state() const { return state_; }
  [[nodiscard]] int exit_code() const { return exit_code_; }
  // Why a failed run stopped.
  [[nodiscard]] const std::string& failure() const { return failure_; }
  // The x86 engine's one-time notes so far (an interrupt the emulated PC does not provide).
  [[nodiscard]] const std::vector<std::string>& notes() const { return notes_; }
  [[nodiscard]] const pc::Pc& pc() const { return pc_; }
  [[nodiscard]] const std::string& trace() const { return trace_; }
  [[nodiscard]] const std::vector<std::uint8_t>& console() const { return console_; }

  bool retrace_wait_begins(const pc::Pc& pc, std::uint64_t wait_index) override;
  void retrace_started(pc::Pc& pc, std::uint64_t wait_index) override;
  void console_output(std::span<const std::uint8_t> bytes) override;
  bool stop_requested() override;

 private:
  pc::Pc pc_;
  std::unique_ptr<run::Presentation> presentation_;
  RunState state_ = RunState::not_started;
  int exit_code_ = 0;
  std::string failure_;
  std::vector<std::string> notes_;
  std::vector<run::KeyEvent> key_script_;
  run::ScriptedKeys scripted_keys_{key_script_};
  std::deque<std::uint8_t> live_keys_;
  std::optional<std::uint64_t> max_retraces_;
  bool tracing_ = false;
  std::string trace_;
  std::vector<std::uint8_t> console_;
  std::function<void(std::uint64_t)> pause_;
  std::function<void()> guest_poll_;
};

}  // namespace vgaintro::web
