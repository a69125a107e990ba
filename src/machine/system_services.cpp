/*
 * Wraps keyboard and DOS interrupts as plain functions: each fills a fresh register set, raises
 * the emulated interrupt and takes any answer from the registers.
 */
#include "machine/system_services.hpp"

#include <cstdlib>

namespace vgaintro::machine {

using pc::Pc;
using pc::Registers;

bool key_available(Pc& pc) {
  Registers r;
  r.ax = 0x0100;
  pc.int16(r);
  return !r.zero_flag;
}

// An empty buffer gives 0 at once instead of waiting, so ask key_available first.
std::uint16_t read_key(Pc& pc) {
  Registers r;
  r.ax = 0x0000;
  pc.int16(r);
  return r.ax;
}

void print_dollar_string(Pc& pc, pc::FarPtr text) {
  Registers r;
  r.ax = 0x0900;
  r.ds = text.segment;
  r.dx = text.offset;
  pc.int21(r);
}

void exit_program(Pc& pc, std::uint8_t code) {
  Registers r;
  r.ax = static_cast<std::uint16_t>(0x4C00 | code);
  pc.int21(r);   // throws pc::ProgramTerminated: DOS does not return from function 4Ch
  std::abort();  // not reached
}

}  // namespace vgaintro::machine
