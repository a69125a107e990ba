// The display services the presentation calls, each written over the emulated PC exactly as
// the hardware is driven: BIOS calls for the mode and colour blocks, the DAC ports for runs of
// colours, input status 1 for the retrace, the CRT controller for start address and split.
#pragma once

#include <cstdint>
#include <span>

#include "pc/pc.hpp"

namespace vgaintro::machine {

// INT 10h, function 00h: `mode` is pc::kMode13 or pc::kMode03.
void set_video_mode(pc::Pc& pc, std::uint8_t mode);

// The 65,536-byte window at A000h and the text screen at B800h.
std::span<std::uint8_t, pc::kGraphicsWindowSize> frame_buffer(pc::Pc& pc);
std::span<std::uint8_t, pc::kTextWindowSize> text_screen(pc::Pc& pc);
// The window at A000h for a writer that marks the lines it writes (see pc::VideoWrites).
pc::Pc::MarkedFrameBuffer marked_frame_buffer(pc::Pc& pc);

// INT 10h, function 10h, subfunctions 17h and 12h: `count` registers from `first`, three bytes
// each, to or from the program's memory at `buffer`.
void read_dac_block(pc::Pc& pc, std::uint8_t first, std::uint16_t count, pc::FarPtr buffer);
void write_dac_block(pc::Pc& pc, std::uint8_t first, std::uint16_t count, pc::FarPtr buffer);

// The register number to 3C8h, then the bytes one by one to 3C9h (as REP OUTSB).
void write_dac_run(pc::Pc& pc, std::uint8_t first, std::span<const std::uint8_t> bytes);

// Waits while the retrace bit of 3DAh is set, then until it is set: returns at the start of the
// next vertical retrace; one under way does not count.
void wait_retrace(pc::Pc& pc);

// CRTC 0Ch (high byte) and 0Dh (low byte), each as one 16-bit OUT of index and value, with
// interrupts off around the pair.
void set_start_address(pc::Pc& pc, std::uint16_t address);

// L (0..511): bits 0-7 to CRTC 18h, bit 8 into 07h bit 4, 09h bit 6 cleared; 07h and 09h are
// read, changed and written back with their other bits kept.
void set_line_compare(pc::Pc& pc, std::uint16_t line);

}  // namespace vgaintro::machine
