// The x86 engine: runs an image's own 16-bit real-mode code on an interpreting CPU emulator
// (libx86emu) inside the emulated PC, as DOS would run the executable. Every memory access goes
// through the guest's address space (guest_memory.hpp), every IN and OUT to the PC's ports (the
// CPU is granted no port of the host), INT 10h, 16h and 21h (and 20h) to the PC's BIOS and DOS
// services, and the keyboard controller's interrupt through the guest's vector table to
// whatever handler is installed there. Time moves only as the code polls input status
// register 1 (see guest_ports.hpp), so a run is deterministic and ends the same way the native
// presentation does: pc::ProgramTerminated, or pc::RunAbandoned when the host gives the run up.
//
// Guest code is untrusted. No guest byte is ever executed as host code; memory is the emulated
// megabyte and a fixed overhead; the code runs on a budget of instructions and memory accesses
// between two reads of input status 1, and the host's request to stop (a signal) is heard within
// a few milliseconds, also inside one long string instruction.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <exception>
#include <functional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>

#include "pc/pc.hpp"
#include "x86/guest_memory.hpp"
#include "x86/guest_ports.hpp"

struct x86emu_s;

namespace vgaintro::x86 {

// The guest's code did something the engine stops for; what() is one line for the user.
class GuestFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct EngineOptions {
  // Instructions the code may run between two reads of input status 1 before the engine calls
  // it stuck; it is stuck too after twice as many reads and writes of memory, which is what
  // bounds repeated string instructions (each counts as one instruction, however many times it
  // repeats). A frame of vgaintro's presentation takes well under a million of either; 40
  // million instructions take about a second, and so do 80 million accesses.
  std::uint64_t instruction_budget = 40'000'000;
  // Where the one-time notes about unknown interrupts go; stderr when empty.
  std::function<void(const std::string&)> warn;
};

class X86Engine {
 public:
  X86Engine(pc::Pc& pc, std::span<const std::uint8_t> image, EngineOptions options = {});
  ~X86Engine();
  X86Engine(const X86Engine&) = delete;
  X86Engine& operator=(const X86Engine&) = delete;

  // Runs the code from its entry until it ends. Throws pc::ProgramTerminated (the DOS exit),
  // pc::RunAbandoned (the host declined a retrace wait, or asked the run to stop), GuestFault,
  // or what the host throws.
  [[noreturn]] void run();

  // Instructions the CPU has run since the start (a repeated string instruction counts once).
  [[nodiscard]] std::uint64_t instructions_executed() const;

 private:
  struct Hooks;
  friend struct Hooks;
  enum class Stop { none, interrupt_due, return_reached };

  [[nodiscard]] std::string where() const;  // "CS:IP" of the instruction being run
  [[nodiscard]] std::uint32_t code_address() const;
  void set_segment(int index, std::uint16_t value);
  void push_word(std::uint16_t value);
  void enter_handler(pc::FarPtr handler);
  bool run_rom_routine(std::uint32_t linear, bool frame_on_stack);
  void call_service(std::uint8_t vector, bool frame_on_stack);
  bool take_interrupt(std::uint8_t vector, unsigned type);
  [[nodiscard]] pc::FarPtr interrupt_vector(std::uint8_t vector);
  // An access the hot path of the CPU's callback leaves: a port, a device, the edge of a page,
  // or a fault. Returns the callback's result, 0.
  unsigned access(std::uint32_t address, std::uint32_t& value, unsigned type);
  std::uint32_t port_in(std::uint16_t port, unsigned bytes);
  void renew_budget();
  [[nodiscard]] std::uint64_t next_stop() const;
  void data_accesses_reached_stop();
  void deliver_pending_interrupts();
  void settle_return();
  void halted();
  void warn_once(std::uint8_t vector, const std::string& message);
  [[noreturn]] void fail(const std::string& message) const;
  [[noreturn]] void fail_outside(std::uint32_t linear) const;
  [[noreturn]] void fail_fetch(NoCode why, std::uint32_t linear) const;
  [[noreturn]] void fail_stuck() const;
  unsigned run_cpu();
  [[noreturn]] void escape();
  template <typename F>
  void guarded(F&& f);

  pc::Pc& pc_;
  EngineOptions options_;
  GuestMemory memory_;
  GuestPorts ports_;
  x86emu_s* cpu_ = nullptr;
  std::jmp_buf escape_{};
  std::exception_ptr failure_;
  Stop stop_ = Stop::none;
  std::uint64_t budget_end_ = 0;  // the instruction count at which the code is stuck
  // Reads and writes of memory (not fetches, not ports) since the start; at access_stop_ the
  // engine looks up (the host's request to stop), at access_budget_end_ the code is stuck.
  std::uint64_t data_accesses_ = 0;
  std::uint64_t access_stop_ = 0;
  std::uint64_t access_budget_end_ = 0;
  std::uint32_t return_address_ = 0;
  std::uint16_t return_ss_ = 0;
  std::uint16_t return_sp_ = 0;
  std::set<std::uint8_t> reported_;
};

}  // namespace vgaintro::x86
