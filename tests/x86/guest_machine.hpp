// A fixture for the x86 engine's tests: a PC, a host that writes the trace lines the headless
// player writes and hands over keyboard bytes per wait as it does, and the engine running one
// of the small programs assembled from tests/x86/*.asm.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "guest_programs.hpp"
#include "image/intro_image.hpp"
#include "pc/host.hpp"
#include "pc/pc.hpp"
#include "run/trace_writer.hpp"
#include "x86/x86_engine.hpp"

namespace vgaintro::testing {

class TraceHost : public pc::Host {
 public:
  bool retrace_wait_begins(const pc::Pc& pc, std::uint64_t wait_index) override {
    if (wait_index >= stop_at) return false;
    lines.push_back(run::retrace_line(pc, wait_index));
    return true;
  }
  void retrace_started(pc::Pc& pc, std::uint64_t wait_index) override {
    const auto it = keys.find(wait_index);
    if (it == keys.end()) return;
    for (std::uint8_t b : it->second) {
      pc.keyboard_controller().receive(b);
      pc.service_interrupts();
    }
  }
  void console_output(std::span<const std::uint8_t> bytes) override {
    console.insert(console.end(), bytes.begin(), bytes.end());
  }
  // Asks the run to stop from the stop_after_asked'th question on, as a signal would.
  bool stop_requested() override { return ++asked_to_stop >= stop_after_asked; }

  std::uint64_t stop_after_asked = ~std::uint64_t{0};
  std::uint64_t asked_to_stop = 0;
  std::map<std::uint64_t, std::vector<std::uint8_t>> keys;
  std::uint64_t stop_at = 1000;
  std::vector<std::string> lines;
  std::vector<std::uint8_t> console;
};

enum class Outcome { ended, abandoned, fault };

// Ends a run as the headless player does: the last trace line, or the fault's message.
template <typename Run>
Outcome finish(pc::Pc& pc, TraceHost& host, Run&& run, int& exit_code, std::string& fault) {
  try {
    run();
  } catch (const pc::ProgramTerminated& t) {
    exit_code = t.exit_code;
    host.lines.push_back(run::end_line(pc, t.exit_code, pc.retrace_waits(), host.console));
    return Outcome::ended;
  } catch (const pc::RunAbandoned&) {
    return Outcome::abandoned;
  } catch (const x86::GuestFault& f) {
    fault = f.what();
    return Outcome::fault;
  }
  return Outcome::fault;
}

class GuestMachine {
 public:
  explicit GuestMachine(const image::IntroImage& image, x86::EngineOptions options = {}) {
    pc.attach_host(&host);
    options.warn = [this](const std::string& m) { warnings.push_back(m); };
    engine = std::make_unique<x86::X86Engine>(pc, image.bytes(), std::move(options));
  }
  explicit GuestMachine(const std::string& program, x86::EngineOptions options = {})
      : GuestMachine(image_with_program(program), std::move(options)) {}

  Outcome run() {
    return finish(
        pc, host, [this] { engine->run(); }, exit_code, fault);
  }

  // A byte or word of the program's memory at an image offset (the results start at 0100h).
  [[nodiscard]] std::uint8_t byte_at(std::uint32_t offset) const {
    return pc.program_memory()[offset];
  }
  [[nodiscard]] std::uint16_t word_at(std::uint32_t offset) const {
    return static_cast<std::uint16_t>(byte_at(offset) | byte_at(offset + 1) << 8);
  }

  pc::Pc pc;
  TraceHost host;
  std::unique_ptr<x86::X86Engine> engine;
  int exit_code = -1;
  std::string fault;
  std::vector<std::string> warnings;
};

inline constexpr std::uint32_t kResults = 0x100;

}  // namespace vgaintro::testing
