/*
 * Builds the page tables that lay the guest's address space over the PC's buffers, and serves the
 * accesses that the inline page lookups turn down. The constructor fills conventional memory, the
 * program segment prefix, the vector table and the ROM stubs, then points the pages at those
 * buffers. Multi-byte reads and writes fall back to single bytes, so an access may straddle two
 * pages with different backing. Instruction fetches are first judged byte by byte against a
 * separate table of pages that may hold code. The entry registers are worked out apart from this,
 * from the executable header.
 */
#include "x86/guest_memory.hpp"

#include <algorithm>

#include "image/executable_form.hpp"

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

// Where a video window's byte lies in video memory, or -1 outside both windows.
std::int64_t video_offset(std::uint64_t linear) {
  // The subtraction is unsigned, so an address below the window wraps to a huge number and one
  // comparison checks both bounds.
  if (linear - kGraphicsLinear < pc::kGraphicsWindowSize) return linear - kGraphicsLinear;
  if (linear - kTextLinear < pc::kTextWindowSize) return linear - kTextLinear;
  return -1;
}

}  // namespace

// An image longer than conventional memory (90000h bytes) is cut to fit, and the space after a
// shorter one stays zero. The page tables keep raw pointers into conventional_ and rom_, so
// neither vector may be resized afterwards.
GuestMemory::GuestMemory(pc::Pc& pc, std::span<const std::uint8_t> image)
    : pc_(pc), conventional_(kConventionalEnd - kConventionalLinear, 0), rom_(kRomSize, kIret) {
  const std::size_t size = std::min(image.size(), conventional_.size());
  std::copy_n(image.begin(), size, conventional_.begin());
  pc_.load_program(std::span<std::uint8_t>(conventional_.data(), size));
  pc_.attach_memory_after_program(std::span<std::uint8_t>(conventional_).subspan(size));
  write_program_segment_prefix();
  write_vector_table();
  write_rom_stubs();

  const auto low = pc_.low_memory();
  const auto marked = pc_.frame_buffer_marked_by_writer();
  video_ = marked.bytes;
  video_writes_ = &marked.writes;
  map(0, low.size(), low.data(), true, true);
  map(kConventionalLinear, static_cast<std::uint32_t>(conventional_.size()), conventional_.data(),
      true, true);
  // Video memory is read in place; its writes go through write(), which marks them.
  map(kGraphicsLinear, pc::kGraphicsWindowSize, video_.data(), false, false);
  // Both windows map from offset 0 of video memory, so B8000h and A0000h name the same byte.
  map(kTextLinear, pc::kTextWindowSize, video_.data(), false, false);
  map(kRomLinear, kRomSize, rom_.data(), false, false);
  map(kWrapLinear, low.size(), low.data(), true, true);
}

// Address and size must be multiples of the page size: a partial last page would still be entered
// whole and reach past the buffer.
void GuestMemory::map(std::uint32_t linear, std::uint32_t size, std::uint8_t* bytes, bool writable,
                      bool code) {
  for (std::uint32_t at = 0; at < size; at += kPageSize) {
    const std::uint32_t page = (linear + at) >> kPageBits;
    read_pages_[page] = bytes + at;
    write_pages_[page] = writable ? bytes + at : nullptr;
    code_pages_[page] = code ? bytes + at : nullptr;
  }
}

bool GuestMemory::read_byte(std::uint64_t linear, std::uint8_t& value) const {
  // Set before the checks, so an address where nothing answers reads FFh yet still counts as a
  // success.
  value = 0xFF;
  if (linear >= kAddressSpaceEnd) return false;
  if (const std::uint8_t* page = read_pages_[linear >> kPageBits]) {
    value = page[linear & kPageMask];
  }
  return true;
}

bool GuestMemory::write_byte(std::uint64_t linear, std::uint8_t value) {
  if (linear >= kAddressSpaceEnd) return false;
  if (std::uint8_t* page = write_pages_[linear >> kPageBits]) {
    page[linear & kPageMask] = value;
  } else if (const std::int64_t offset = video_offset(linear); offset >= 0) {
    video_[static_cast<std::size_t>(offset)] = value;
    video_writes_->mark(static_cast<std::size_t>(offset), 1);
  }
  return true;  // the ROM and the addresses where nothing answers lose the byte
}

NoCode GuestMemory::code_at(std::uint64_t linear) const {
  if (linear >= kAddressSpaceEnd) return NoCode::outside;
  if (code_pages_[linear >> kPageBits]) return NoCode::none;
  if (video_offset(linear) >= 0) return NoCode::video_memory;
  if (linear >= kRomLinear && linear < kRomLinear + kRomSize) {
    const auto in = [&](pc::FarPtr from, std::uint32_t bytes) {
      return linear >= from.linear() && linear < from.linear() + bytes;
    };
    // The service stubs take 256 * 3 = 768 bytes, FFC00h to FFEFFh. Other ROM bytes read as IRET
    // but are refused as code.
    const bool stub =
        in(service_stub(0), 256u * kStubBytes) || in(pc::kBiosKeyboardHandler, kStubBytes);
    return stub ? NoCode::none : NoCode::rom;
  }
  return NoCode::nothing;
}

bool GuestMemory::read(std::uint32_t linear, unsigned bytes, std::uint32_t& value) const {
  value = 0;
  bool inside = true;
  for (unsigned i = 0; i < bytes; ++i) {
    std::uint8_t b = 0xFF;
    // The call stands before the && so that the remaining bytes are still read after one has
    // failed.
    inside = read_byte(static_cast<std::uint64_t>(linear) + i, b) && inside;
    value |= static_cast<std::uint32_t>(b) << (8 * i);
  }
  return inside;
}

bool GuestMemory::write(std::uint32_t linear, unsigned bytes, std::uint32_t value) {
  // A store into one video window at once: the bytes and one mark, as the PC's own writers do.
  if (const std::int64_t offset = video_offset(linear);
      offset >= 0 &&
      video_offset(static_cast<std::uint64_t>(linear) + bytes - 1) == offset + bytes - 1) {
    store(video_.data() + offset, bytes, value);
    video_writes_->mark(static_cast<std::size_t>(offset), bytes);
    return true;
  }
  // A word written at AFFFFh comes here: its first byte has offset FFFFh, but its second, at
  // B0000h, is in no window. The first is stored and marked, the second lost.
  bool inside = true;
  for (unsigned i = 0; i < bytes; ++i) {
    inside = write_byte(static_cast<std::uint64_t>(linear) + i,
                        static_cast<std::uint8_t>(value >> (8 * i))) &&
             inside;
  }
  return inside;
}

// All bytes are checked before any is read, so a refused fetch leaves value untouched and reports
// the first byte's reason.
NoCode GuestMemory::fetch(std::uint32_t linear, unsigned bytes, std::uint32_t& value) const {
  for (unsigned i = 0; i < bytes; ++i) {
    const NoCode why = code_at(static_cast<std::uint64_t>(linear) + i);
    if (why != NoCode::none) return why;
  }
  (void)read(linear, bytes, value);
  return NoCode::none;
}

void GuestMemory::write_rom_stubs() {
  const auto put = [&](pc::FarPtr at, std::uint8_t vector) {
    // Vector 10h, for example, has its stub at F000:FC30, index FC30h, holding CD 10 CF.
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
  // The prefix lies at 0FF00h, in low memory just below the image. Clearing it first leaves every
  // field not set below at zero.
  for (std::uint16_t i = 0; i < 0x100; ++i) pc_.write8(at(i), 0);
  pc_.write8(at(0x00), kInt);  // INT 20h, the old way to terminate
  pc_.write8(at(0x01), 0x20);
  pc_.write16(at(0x02), kMemoryTopSegment);
  pc_.write8(at(0x50), kInt);  // INT 21h, RETF: the far-call entry into DOS
  pc_.write8(at(0x51), 0x21);
  pc_.write8(at(0x52), 0xCB);
  pc_.write8(at(0x81), 0x0D);  // an empty command tail (length byte 0 at 80h)
}

void GuestMemory::write_vector_table() {
  // Vector 9 is the PC's own (its BIOS keyboard handler); every other one starts on its stub.
  for (int n = 0; n < 256; ++n) {
    if (n == pc::kKeyboardVector) continue;
    const pc::FarPtr stub = service_stub(static_cast<std::uint8_t>(n));
    // Each entry is the offset, then the segment: vector 10h puts FC30h at address 40h and F000h
    // at 42h.
    pc_.write16(pc::FarPtr{0, static_cast<std::uint16_t>(n * 4)}, stub.offset);
    pc_.write16(pc::FarPtr{0, static_cast<std::uint16_t>(n * 4 + 2)}, stub.segment);
  }
}

EntryRegisters dos_entry_registers() {
  const auto header = image::make_executable_header();
  const auto word = [&](std::size_t at) {
    return static_cast<std::uint16_t>(header[at] | header[at + 1] << 8);
  };
  EntryRegisters r;
  // The header's SS and CS are relative to the load segment, and the sum wraps at 16 bits: a field
  // of FFF0h would give 0FF0h.
  r.ss = static_cast<std::uint16_t>(pc::kProgramSegment + word(0x0E));
  r.sp = word(0x10);
  r.ip = word(0x14);
  r.cs = static_cast<std::uint16_t>(pc::kProgramSegment + word(0x16));
  r.si = r.ip;
  r.di = r.sp;
  return r;
}

}  // namespace vgaintro::x86
