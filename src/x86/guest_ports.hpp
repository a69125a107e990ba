// The guest's IN and OUT instructions on the emulated PC's ports, and how its polling of input
// status register 1 (3DAh) moves emulated time.
//
// Every port goes to pc::Pc::in8/out8: a port the PC does not decode reads FFh and ignores
// writes. A 16-bit access is two byte accesses, the low byte at the port, the high byte at the
// port after it (a 32-bit one four), as an 8-bit device on the ISA bus sees it.
//
// Time. Emulated time moves only when the guest reads 3DAh (and inside BIOS services that wait):
// - A read that would find the retrace bit (bit 3) at the level the previous read of 3DAh
//   returned first moves the clock to the next edge of the retrace signal and returns the level
//   there. A read of a level not seen yet returns it as it stands. So a poll never sees one level
//   twice in a row: every poll loop ends after one edge, and a run takes no wall-clock time.
// - The wait rule: a retrace wait begins (pc::Pc::begin_retrace_wait, which hands the machine to
//   the host) at the first read of 3DAh of the run, and at the first read after a read that
//   reached the start of a retrace. A retrace wait ends at the read that reaches the start of
//   a retrace (pc::Pc::idle_until_retrace_edge calls the host's retrace_started there).
// The presentation's own wait routine follows the rule by reading 3DAh only inside it, first
// thing, the usual way: "wait while bit 3 is set, then wait until it is set". Each call then
// starts exactly one wait and ends at exactly one retrace start, as the native wait_retrace
// does, and the host sees the same machine at the same waits. Code that reads 3DAh elsewhere
// (to reset the attribute flip-flop, say) starts a wait of its own there.
#pragma once

#include <cstdint>
#include <optional>

#include "pc/pc.hpp"

namespace vgaintro::x86 {

class GuestPorts {
 public:
  explicit GuestPorts(pc::Pc& pc) : pc_(pc) {}

  // `bytes` is the access size, 1, 2 or 4. Reading 3DAh may throw what the host throws
  // (pc::RunAbandoned and its own errors).
  std::uint32_t read(std::uint16_t port, int bytes);
  void write(std::uint16_t port, int bytes, std::uint32_t value);

  // How many reads of 3DAh the guest has made; the engine's budget counts from the last one.
  [[nodiscard]] std::uint64_t input_status_reads() const { return input_status_reads_; }

 private:
  std::uint8_t read_byte(std::uint16_t port);
  std::uint8_t read_input_status();

  pc::Pc& pc_;
  bool wait_open_ = false;
  std::optional<bool> last_retrace_level_;
  std::uint64_t input_status_reads_ = 0;
};

}  // namespace vgaintro::x86
