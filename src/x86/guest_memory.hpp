// The guest's real-mode address space, laid over the emulated PC's own memory so that the CPU,
// the BIOS services and the hosts see the same bytes:
//   00000-0FFFF  the PC's low memory: vector table, BIOS data area, the program segment prefix
//   10000-9FFFF  conventional memory: the image at segment 1000h, then the rest DOS gave it
//   A0000-AFFFF  the PC's graphics window      B8000-BFFFF  the PC's text window (same bytes)
//   F0000-FFFFF  the ROM: stubs of INT n, IRET that the engine traps to the emulated BIOS
//   100000-10FFFF the wrap of FFFF:0010 and up onto 00000 (A20 off), as on the PC
// Nothing answers in the rest of A0000-EFFFF: reads give FFh, writes are lost, as on an ISA bus
// where no card decodes the address. Beyond 10FFFFh there is no memory at all, and an access
// there stops the run. Every access is checked against this map: the guest reaches no byte of
// the host outside these buffers.
//
// The map is a table of 4 KB pages, one for reads and one for writes, each entry the host bytes
// behind the page or null where a device answers (video memory, whose writes are marked for the
// display), where nothing does, or where the page is read only (the ROM). An access inside one
// page that has bytes goes straight to them; the rest takes the slow path.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "pc/pc.hpp"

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

// Why an instruction fetch found no code.
enum class NoCode {
  none,
  video_memory,  // the graphics or text window
  rom,           // the ROM outside the stubs of the emulated BIOS
  nothing,       // an address where no memory answers
  outside,       // beyond the address space
};

class GuestMemory {
 public:
  // Loads `image` at segment 1000h as DOS loads an executable and makes it the PC's program
  // memory; writes the program segment prefix and the vector table's ROM stubs.
  GuestMemory(pc::Pc& pc, std::span<const std::uint8_t> image);
  GuestMemory(const GuestMemory&) = delete;
  GuestMemory& operator=(const GuestMemory&) = delete;

  // The hot path: an access of kBytes that lies inside one page of plain memory (or, for reads,
  // of the ROM or video memory); false for anything else, which the slower calls below take.
  template <unsigned kBytes>
  [[nodiscard]] bool read_in_page(std::uint32_t linear, std::uint32_t& value) const {
    return load_in_page<kBytes>(read_pages_, linear, value);
  }
  template <unsigned kBytes>
  [[nodiscard]] bool fetch_in_page(std::uint32_t linear, std::uint32_t& value) const {
    return load_in_page<kBytes>(code_pages_, linear, value);
  }
  template <unsigned kBytes>
  [[nodiscard]] bool write_in_page(std::uint32_t linear, std::uint32_t value) {
    if (linear >= kAddressSpaceEnd || (linear & kPageMask) > kPageSize - kBytes) return false;
    std::uint8_t* page = write_pages_[linear >> kPageBits];
    if (page == nullptr) return false;
    store(page + (linear & kPageMask), kBytes, value);
    return true;
  }

  // `bytes` is 1, 2 or 4, little-endian. False when `linear` (or a byte after it) lies beyond
  // the address space; the value then is all ones and a write is lost.
  [[nodiscard]] bool read(std::uint32_t linear, unsigned bytes, std::uint32_t& value) const;
  [[nodiscard]] bool write(std::uint32_t linear, unsigned bytes, std::uint32_t value);
  // An instruction fetch: code runs only from memory and from the stubs of the ROM.
  [[nodiscard]] NoCode fetch(std::uint32_t linear, unsigned bytes, std::uint32_t& value) const;

 private:
  static constexpr unsigned kPageBits = 12;
  static constexpr std::uint32_t kPageSize = 1u << kPageBits;
  static constexpr std::uint32_t kPageMask = kPageSize - 1;
  static constexpr std::uint32_t kPages = kAddressSpaceEnd >> kPageBits;

  using PageTable = std::array<const std::uint8_t*, kPages>;
  template <unsigned kBytes>
  static bool load_in_page(const PageTable& pages, std::uint32_t linear, std::uint32_t& value) {
    if (linear >= kAddressSpaceEnd || (linear & kPageMask) > kPageSize - kBytes) return false;
    const std::uint8_t* page = pages[linear >> kPageBits];
    if (page == nullptr) return false;
    value = load(page + (linear & kPageMask), kBytes);
    return true;
  }
  static std::uint32_t load(const std::uint8_t* at, unsigned bytes) {
    switch (bytes) {
      case 1:
        return at[0];
      case 2: {
        std::uint16_t v;
        std::memcpy(&v, at, 2);
        return v;
      }
      default: {
        std::uint32_t v;
        std::memcpy(&v, at, 4);
        return v;
      }
    }
  }
  static void store(std::uint8_t* at, unsigned bytes, std::uint32_t value) {
    switch (bytes) {
      case 1:
        at[0] = static_cast<std::uint8_t>(value);
        return;
      case 2: {
        const auto v = static_cast<std::uint16_t>(value);
        std::memcpy(at, &v, 2);
        return;
      }
      default:
        std::memcpy(at, &value, 4);
        return;
    }
  }

  // One byte anywhere; false beyond the address space.
  [[nodiscard]] bool read_byte(std::uint64_t linear, std::uint8_t& value) const;
  [[nodiscard]] bool write_byte(std::uint64_t linear, std::uint8_t value);
  [[nodiscard]] NoCode code_at(std::uint64_t linear) const;

  void map(std::uint32_t linear, std::uint32_t size, std::uint8_t* bytes, bool writable, bool code);
  void write_program_segment_prefix();
  void write_vector_table();
  void write_rom_stubs();

  pc::Pc& pc_;
  std::vector<std::uint8_t> conventional_;  // 10000h-9FFFFh
  std::vector<std::uint8_t> rom_;
  std::span<std::uint8_t> video_;  // video memory from offset 0: both windows start there
  pc::VideoWrites* video_writes_ = nullptr;
  PageTable read_pages_{};
  std::array<std::uint8_t*, kPages> write_pages_{};
  PageTable code_pages_{};
};

}  // namespace vgaintro::x86
