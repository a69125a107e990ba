/*
 * Turns each display request into the BIOS call or port accesses a program would make, so the
 * emulated adapter changes state by its usual route. The two colour block calls share one register
 * setup and differ only in subfunction, while the window accessors pass on the PC's own views.
 */
#include "machine/display_services.hpp"

#include "pc/ports.hpp"

namespace vgaintro::machine {

using pc::Pc;
using pc::Registers;

void set_video_mode(Pc& pc, std::uint8_t mode) {
  Registers r;
  // Bit 7 of the mode reaches the BIOS too, which then leaves video memory uncleared.
  r.ax = mode;  // AH = 00h
  pc.int10(r);
}

std::span<std::uint8_t, pc::kGraphicsWindowSize> frame_buffer(Pc& pc) { return pc.frame_buffer(); }

std::span<std::uint8_t, pc::kTextWindowSize> text_screen(Pc& pc) { return pc.text_window(); }

Pc::MarkedFrameBuffer marked_frame_buffer(Pc& pc) { return pc.frame_buffer_marked_by_writer(); }

namespace {
void dac_block(Pc& pc, std::uint8_t subfunction, std::uint8_t first, std::uint16_t count,
               pc::FarPtr buffer) {
  Registers r;
  // Subfunction 12h gives AX = 1012h.
  r.ax = static_cast<std::uint16_t>(0x1000 | subfunction);
  r.bx = first;
  r.cx = count;
  r.es = buffer.segment;
  r.dx = buffer.offset;
  pc.int10(r);
}
}  // namespace

void read_dac_block(Pc& pc, std::uint8_t first, std::uint16_t count, pc::FarPtr buffer) {
  dac_block(pc, 0x17, first, count, buffer);
}

void write_dac_block(Pc& pc, std::uint8_t first, std::uint16_t count, pc::FarPtr buffer) {
  dac_block(pc, 0x12, first, count, buffer);
}

void write_dac_run(Pc& pc, std::uint8_t first, std::span<const std::uint8_t> bytes) {
  // The DAC steps to its next register after three data bytes, so a run needs its index only once.
  pc.out8(pc::kDacWriteIndex, first);
  pc.out8_run(pc::kDacData, bytes);
}

void wait_retrace(Pc& pc) {
  pc.begin_retrace_wait();
  while (pc.in8(pc::kInputStatus1) & pc::kVerticalRetrace) pc.idle_until_retrace_edge();
  while (!(pc.in8(pc::kInputStatus1) & pc::kVerticalRetrace)) pc.idle_until_retrace_edge();
}

void set_start_address(Pc& pc, std::uint16_t address) {
  // No interrupt handler can run while the address is half old and half new. For 1234h the two
  // words are 120Ch and 340Dh, index in the low byte.
  pc.cli();
  pc.out16(pc::kCrtcIndex,
           static_cast<std::uint16_t>((address & 0xFF00) | pc::kCrtcStartAddressHigh));
  pc.out16(pc::kCrtcIndex,
           static_cast<std::uint16_t>((address & 0x00FF) << 8 | pc::kCrtcStartAddressLow));
  pc.sti();
}

void set_line_compare(Pc& pc, std::uint16_t line) {
  pc.out8(pc::kCrtcIndex, pc::kCrtcLineCompare);
  pc.out8(pc::kCrtcData, static_cast<std::uint8_t>(line & 0xFF));

  pc.out8(pc::kCrtcIndex, pc::kCrtcOverflow);
  auto overflow = static_cast<std::uint8_t>(pc.in8(pc::kCrtcData) & ~pc::kOverflowLineCompareBit8);
  if (line & 0x100) overflow |= pc::kOverflowLineCompareBit8;
  pc.out8(pc::kCrtcData, overflow);

  pc.out8(pc::kCrtcIndex, pc::kCrtcMaxScanLine);
  const auto max_scan =
      static_cast<std::uint8_t>(pc.in8(pc::kCrtcData) & ~pc::kMaxScanLineCompareBit9);
  // With bit 9 left set, the split would come 512 lines too late.
  pc.out8(pc::kCrtcData, max_scan);
}

}  // namespace vgaintro::machine
