/*
 * Lays out the guest's memory and hands it to the CPU emulator. Construction copies the image into
 * conventional memory, gives that memory to the PC, then writes the program segment prefix, the
 * interrupt vectors and the ROM stubs they point to. map_into then exposes the same buffers to the
 * CPU, with video memory going through the two callbacks so that writes are marked. The CPU keeps
 * raw pointers into this object, so it must outlive the CPU's use of them and its vectors must not
 * be resized.
 */
#include "x86/guest_memory.hpp"

#include <algorithm>

#include "image/executable_form.hpp"
#include "x86/cpu_emulator_library.hpp"

namespace vgaintro::x86 {

namespace {

constexpr std::uint32_t kConventionalLinear = static_cast<std::uint32_t>(pc::kProgramSegment) << 4;
constexpr std::uint32_t kConventionalEnd = 0xA0000;
constexpr std::uint32_t kGraphicsLinear = 0xA0000;
constexpr std::uint32_t kTextLinear = 0xB8000;
constexpr std::uint32_t kWrapLinear = 0x100000;
constexpr std::uint8_t kIret = 0xCF;
constexpr std::uint8_t kInt = 0xCD;
// The segment just past the memory DOS gave the program: all of it up to the video memory.
constexpr std::uint16_t kMemoryTopSegment = 0xA000;

// Video memory is reached through callbacks rather than mapped: the CPU emulator's stores to
// mapped memory take a slow path (about 8 M/s), callbacks about three times faster, and the
// presentation writes video memory far more than it reads it.
std::uint64_t read_video(uc_engine*, std::uint64_t offset, unsigned size, void* window) {
  // Assembles the value lowest byte first, as x86 stores it. Bytes past the end of the window read
  // as 0.
  const auto& bytes = static_cast<const VideoWindow*>(window)->bytes;
  std::uint64_t value = 0;
  for (unsigned i = 0; i < size && offset + i < bytes.size(); ++i) {
    value |= static_cast<std::uint64_t>(bytes[offset + i]) << (8 * i);
  }
  return value;
}

void write_video(uc_engine*, std::uint64_t offset, unsigned size, std::uint64_t value,
                 void* window) {
  // `i` outlives the loop because it counts the bytes really stored: a two-byte write at the
  // window's last offset stores one byte and marks one.
  const auto& w = *static_cast<const VideoWindow*>(window);
  unsigned i = 0;
  for (; i < size && offset + i < w.bytes.size(); ++i) {
    w.bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  w.writes->mark(offset, i);
}

}  // namespace

// An image larger than conventional memory (90000h bytes) is cut to fit. The program and the
// memory after it are two adjoining spans of one buffer, split at `size`. The ROM starts out
// filled with IRET, so a jump to a ROM address without a stub returns like an interrupt handler.
GuestMemory::GuestMemory(pc::Pc& pc, std::span<const std::uint8_t> image)
    : pc_(pc), conventional_(kConventionalEnd - kConventionalLinear, 0), rom_(kRomSize, kIret) {
  const std::size_t size = std::min(image.size(), conventional_.size());
  std::copy_n(image.begin(), size, conventional_.begin());
  pc_.load_program(std::span<std::uint8_t>(conventional_.data(), size));
  pc_.attach_memory_after_program(std::span<std::uint8_t>(conventional_).subspan(size));
  write_program_segment_prefix();
  write_vector_table();
  write_rom_stubs();
}

// Each stub is three bytes at its far address less the ROM base. Vector 10h sits at F000:FC30, so
// rom_[FC30h] onward holds CD 10 CF. Vector 255 ends at FEFFh, still inside the ROM.
void GuestMemory::write_rom_stubs() {
  const auto put = [&](pc::FarPtr at, std::uint8_t vector) {
    const std::uint32_t i = at.linear() - kRomLinear;
    rom_[i] = kInt;
    rom_[i + 1] = vector;
    rom_[i + 2] = kIret;
  };
  for (int n = 0; n < 256; ++n) {
    put(service_stub(static_cast<std::uint8_t>(n)), static_cast<std::uint8_t>(n));
  }
  put(pc::kBiosKeyboardHandler, pc::kKeyboardVector);
}

void GuestMemory::write_program_segment_prefix() {
  const pc::FarPtr psp{kPspSegment, 0};
  const auto at = [&](std::uint16_t offset) {
    return pc::FarPtr{psp.segment, static_cast<std::uint16_t>(offset)};
  };
  // Clearing comes first, since the writes below fill in only the bytes that are not 0.
  for (std::uint16_t i = 0; i < 0x100; ++i) pc_.write8(at(i), 0);
  pc_.write8(at(0x00), kInt);  // INT 20h, the old way to terminate
  pc_.write8(at(0x01), 0x20);
  pc_.write16(at(0x02), kMemoryTopSegment);
  pc_.write8(at(0x50), kInt);  // INT 21h, RETF: the far-call entry into DOS
  pc_.write8(at(0x51), 0x21);
  pc_.write8(at(0x52), 0xCB);
  pc_.write8(at(0x81), 0x0D);  // an empty command tail (length byte 0 at 80h)
}

// A vector is four bytes at 0000:4n, offset word before segment word: vector 10h puts FC30h at 40h
// and F000h at 42h.
void GuestMemory::write_vector_table() {
  // Vector 9 is the PC's own (its BIOS keyboard handler); every other one starts on its stub.
  for (int n = 0; n < 256; ++n) {
    if (n == pc::kKeyboardVector) continue;
    const pc::FarPtr stub = service_stub(static_cast<std::uint8_t>(n));
    pc_.write16(pc::FarPtr{0, static_cast<std::uint16_t>(n * 4)}, stub.offset);
    pc_.write16(pc::FarPtr{0, static_cast<std::uint16_t>(n * 4 + 2)}, stub.segment);
  }
}

// Reads the start values from the executable header as little-endian words: SS at 0Eh, SP at 10h,
// IP at 14h, CS at 16h. The two segments are relative to the load segment and the sum wraps at 16
// bits, so a stored FFF0h with load segment 1000h gives 0FF0h. SI and DI are copied last because
// they mirror IP and SP.
EntryRegisters dos_entry_registers() {
  const auto header = image::make_executable_header();
  const auto word = [&](std::size_t at) {
    return static_cast<std::uint16_t>(header[at] | header[at + 1] << 8);
  };
  EntryRegisters r;
  r.ss = static_cast<std::uint16_t>(pc::kProgramSegment + word(0x0E));
  r.sp = word(0x10);
  r.ip = word(0x14);
  r.cs = static_cast<std::uint16_t>(pc::kProgramSegment + word(0x16));
  r.si = r.ip;
  r.di = r.sp;
  return r;
}

bool GuestMemory::map_into(uc_struct* cpu) {
  const auto low = pc_.low_memory();
  const auto marked = pc_.frame_buffer_marked_by_writer();
  // The windows are members, not locals, because the CPU receives their addresses as callback data
  // and uses them long after this function returns.
  graphics_window_ = VideoWindow{marked.bytes, &marked.writes};
  text_window_ = VideoWindow{marked.bytes.first(pc::kTextWindowSize), &marked.writes};
  const auto ok = [](uc_err e) { return e == UC_ERR_OK; };
  // The chain stops at the first refusal, and regions mapped before it stay mapped. The plain
  // mappings fill the gaps B0000h-B7FFFh and C0000h-EFFFFh. `low` is mapped twice, at 0 and at
  // 100000h, so a write through either address is seen at the other.
  return ok(cpu_emulator().uc_mem_map_ptr(cpu, 0, low.size(), UC_PROT_ALL, low.data())) &&
         ok(cpu_emulator().uc_mem_map_ptr(cpu, kConventionalLinear, conventional_.size(),
                                          UC_PROT_ALL, conventional_.data())) &&
         ok(cpu_emulator().uc_mmio_map(cpu, kGraphicsLinear, pc::kGraphicsWindowSize, read_video,
                                       &graphics_window_, write_video, &graphics_window_)) &&
         ok(cpu_emulator().uc_mem_map(cpu, kGraphicsLinear + pc::kGraphicsWindowSize,
                                      kTextLinear - kGraphicsLinear - pc::kGraphicsWindowSize,
                                      UC_PROT_ALL)) &&
         ok(cpu_emulator().uc_mmio_map(cpu, kTextLinear, pc::kTextWindowSize, read_video,
                                       &text_window_, write_video, &text_window_)) &&
         ok(cpu_emulator().uc_mem_map(cpu, kTextLinear + pc::kTextWindowSize,
                                      kRomLinear - kTextLinear - pc::kTextWindowSize,
                                      UC_PROT_ALL)) &&
         ok(cpu_emulator().uc_mem_map_ptr(cpu, kRomLinear, rom_.size(), UC_PROT_ALL,
                                          rom_.data())) &&
         ok(cpu_emulator().uc_mem_map_ptr(cpu, kWrapLinear, low.size(), UC_PROT_ALL, low.data()));
}

}  // namespace vgaintro::x86
