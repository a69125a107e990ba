// The x86 engine: runs an image's own 16-bit real-mode code on an emulated CPU inside the
// emulated PC, as DOS would run the executable. Ports go to the PC's ports, INT 10h, 16h and
// 21h (and 20h) to the PC's BIOS and DOS services, the keyboard controller's interrupt through
// the guest's vector table to whatever handler is installed there. Time moves only as the code
// polls input status register 1 (see guest_ports.hpp), so a run is deterministic and ends the
// same way the native presentation does: pc::ProgramTerminated, or pc::RunAbandoned when the
// host gives the run up.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <stdexcept>
#include <string>

#include "pc/pc.hpp"
#include "x86/guest_memory.hpp"
#include "x86/guest_ports.hpp"

namespace vgaintro::x86 {

// The guest's code did something the engine stops for; what() is one line for the user.
class GuestFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct EngineOptions {
  // Translation blocks (straight runs of instructions up to a jump) the code may run between
  // two reads of input status 1 before the engine calls it stuck. A frame of a presentation
  // takes well under a million; 50 million take a few tenths of a second.
  std::uint64_t block_budget = 50'000'000;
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
  // pc::RunAbandoned (the host declined a retrace wait), GuestFault, or what the host throws.
  [[noreturn]] void run();

 private:
  struct Hooks;
  friend struct Hooks;

  [[nodiscard]] std::uint64_t reg(int id) const;
  void set_reg(int id, std::uint64_t value);
  [[nodiscard]] std::uint32_t code_address() const;  // CS x 16 + IP
  [[nodiscard]] std::string where() const;           // "CS:IP" for messages
  void push_word(std::uint16_t value);
  void enter_handler(pc::FarPtr handler);
  bool run_rom_routine(std::uint32_t linear, bool frame_on_stack);
  void call_service(std::uint8_t vector, bool frame_on_stack);
  [[nodiscard]] bool is_interrupt_instruction(std::uint8_t vector, std::uint64_t after) const;
  void take_software_interrupt(std::uint8_t vector);
  void deliver_pending_interrupts();
  void settle_return_checkpoint();
  void forget_code(std::uint32_t linear, std::uint32_t bytes);
  void warn_once(std::uint8_t vector, const std::string& message);
  [[noreturn]] void fail(const std::string& message) const;
  template <typename F>
  void guarded(F&& f);

  pc::Pc& pc_;
  EngineOptions options_;
  GuestMemory memory_;
  GuestPorts ports_;
  struct uc_struct* cpu_ = nullptr;
  std::exception_ptr failure_;
  std::uint64_t blocks_since_read_ = 0;
  bool budget_exceeded_ = false;
  bool stop_for_interrupt_ = false;
  std::uint64_t until_;
  std::uint16_t return_ss_ = 0;
  std::uint16_t return_sp_ = 0;
  std::uint64_t unmapped_address_ = 0;
  std::set<std::uint8_t> reported_;
};

}  // namespace vgaintro::x86
