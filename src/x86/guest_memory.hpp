// The guest's 1 MB real-mode address space, laid over the emulated PC's own memory so that the
// CPU, the BIOS services and the hosts see the same bytes:
//   00000-0FFFF  the PC's low memory: vector table, BIOS data area, the program segment prefix
//   10000-9FFFF  conventional memory: the image at segment 1000h, then the rest DOS gave it
//   A0000-AFFFF  the PC's graphics window      B8000-BFFFF  the PC's text window (same bytes),
//                both reached through callbacks (see guest_memory.cpp)
//   F0000-FFFFF  the ROM: stubs of INT n, IRET that the engine traps to the emulated BIOS
//   100000-10FFEF the wrap of FFFF:0010 and up onto 00000 (A20 off), as on the PC
// Everything else below 1 MB is plain memory that only the guest sees; above it nothing is
// mapped, so an access there stops the run instead of reaching anything of the host.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pc/pc.hpp"

struct uc_struct;

namespace vgaintro::x86 {

inline constexpr std::uint16_t kPspSegment = pc::kProgramSegment - 0x10;  // 256 bytes before
inline constexpr std::uint16_t kRomSegment = 0xF000;
// Vector n starts out on the stub at F000:FC00+3n (vector 9 stays on the PC's BIOS keyboard
// handler at F000:E987, a stub too). A stub is INT n, IRET: the engine sees the INT come from
// the stub and runs the emulated service, which then returns through the guest's own frame.
inline constexpr std::uint16_t kServiceStubsOffset = 0xFC00;
inline constexpr std::uint16_t kStubBytes = 3;
inline constexpr std::uint32_t kRomLinear = 0xF0000;
inline constexpr std::uint32_t kRomSize = 0x10000;
inline constexpr std::uint32_t kAddressSpaceEnd = 0x110000;

[[nodiscard]] constexpr pc::FarPtr service_stub(std::uint8_t vector) {
  return pc::FarPtr{kRomSegment,
                    static_cast<std::uint16_t>(kServiceStubsOffset + kStubBytes * vector)};
}

// The registers as DOS sets them when it starts an executable: CS:IP and SS:SP from the header
// vgaintro writes, relocated to the load segment; DS and ES on the program segment prefix; the
// rest as MS-DOS leaves them (AX and BX 0, CX 00FFh, DX the PSP, SI = IP, DI = SP, BP 091Ch);
// interrupts enabled.
struct EntryRegisters {
  std::uint16_t ax = 0, bx = 0, cx = 0x00FF, dx = kPspSegment;
  std::uint16_t si = 0, di = 0, bp = 0x091C, sp = 0;
  std::uint16_t cs = 0, ip = 0, ss = 0, ds = kPspSegment, es = kPspSegment;
  std::uint16_t flags = 0x0202;
};
[[nodiscard]] EntryRegisters dos_entry_registers();

// A window onto video memory for the CPU's callbacks: the writes it takes are marked there
// (both windows start at video memory's offset 0).
struct VideoWindow {
  std::span<std::uint8_t> bytes;
  pc::VideoWrites* writes = nullptr;
};

class GuestMemory {
 public:
  // Loads `image` at segment 1000h as DOS loads an executable and makes it the PC's program
  // memory; writes the program segment prefix and the vector table's ROM stubs.
  GuestMemory(pc::Pc& pc, std::span<const std::uint8_t> image);
  GuestMemory(const GuestMemory&) = delete;
  GuestMemory& operator=(const GuestMemory&) = delete;

  // Maps every region into the CPU's address space; false when the CPU refuses one.
  [[nodiscard]] bool map_into(uc_struct* cpu);

 private:
  void write_program_segment_prefix();
  void write_vector_table();
  void write_rom_stubs();

  pc::Pc& pc_;
  std::vector<std::uint8_t> conventional_;  // 10000h-9FFFFh
  std::vector<std::uint8_t> rom_;
  VideoWindow graphics_window_;
  VideoWindow text_window_;
};

}  // namespace vgaintro::x86
