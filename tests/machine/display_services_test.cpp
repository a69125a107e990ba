/*
 * Checks the display services against an emulated PC: palette, start address, split line, mode
 * sets and the wait for vertical retrace. Most tests share a fixture that logs port accesses, and
 * they compare the state of the devices afterwards; two also check the log for the order and
 * number of writes. The retrace test has a machine of its own and measures time in ticks of its
 * dot clock.
 */
#include "machine/display_services.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "pc/ports.hpp"
#include "pc/video_timing.hpp"

namespace vgaintro::machine {
namespace {

using pc::PortAccess;

class DisplayServices : public ::testing::Test {
 protected:
  void SetUp() override {
    // The mode is set before the monitor goes in, so that port writes made by the mode set cannot
    // enter the log.
    set_video_mode(pc_, pc::kMode13);
    pc_.set_port_monitor([this](const PortAccess& a) {
      log_.push_back(a);
      // Both vectors grow by one per access, so the same index means the same access in each.
      if_at_access_.push_back(pc_.interrupts_enabled());
    });
  }
  std::vector<PortAccess> writes() const {
    std::vector<PortAccess> out;
    for (const PortAccess& a : log_) {
      if (a.write) out.push_back(a);
    }
    return out;
  }
  pc::Pc pc_;
  std::vector<PortAccess> log_;
  std::vector<bool> if_at_access_;
};

TEST_F(DisplayServices, DacRunStepsRedGreenBlueThenTheNextRegisterAndWrapsAt255) {
  // Nine bytes fill three registers: 254, 255 and, after the wrap, 0.
  const std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5, 6, 0x7F, 8, 9};
  write_dac_run(pc_, 254, bytes);
  const auto dac = pc_.dac().registers();
  EXPECT_EQ(dac[254 * 3 + 0], 1);
  EXPECT_EQ(dac[254 * 3 + 2], 3);
  EXPECT_EQ(dac[255 * 3 + 0], 4);
  EXPECT_EQ(dac[0], 0x7F & 0x3F);  // registers hold six bits
  EXPECT_EQ(dac[2], 9);
  const auto w = writes();
  // One index write and nine data writes: the index is set once, and the DAC moves on by itself,
  // over the wrap too.
  ASSERT_EQ(w.size(), 10u);
  EXPECT_EQ(w[0].port, pc::kDacWriteIndex);
  EXPECT_EQ(w[0].value, 254);
  for (std::size_t i = 1; i < w.size(); ++i) EXPECT_EQ(w[i].port, pc::kDacData);
}

TEST_F(DisplayServices, DacBlocksGoThroughTheBiosFromAndToMemory) {
  // A buffer in conventional memory the BIOS reads from and writes to.
  const pc::FarPtr buffer{0x0040, 0x00F0};  // the BIOS's intra-application area
  for (std::uint16_t i = 0; i < 6; ++i) {
    pc_.write8({buffer.segment, static_cast<std::uint16_t>(buffer.offset + i)},
               static_cast<std::uint8_t>(10 + i));
  }
  // Register 7 takes 10, 11, 12 and register 8 takes 13, 14, 15.
  write_dac_block(pc_, 7, 2, buffer);
  EXPECT_EQ(pc_.dac().registers()[7 * 3], 10);
  EXPECT_EQ(pc_.dac().registers()[8 * 3 + 2], 15);
  // Eight bytes past the start of the first buffer, beyond the six bytes filled there, so the
  // values found here can only come from the read.
  const pc::FarPtr out{0x0040, 0x00F8};
  read_dac_block(pc_, 8, 1, out);
  EXPECT_EQ(pc_.read8(out), 13);
  EXPECT_EQ(pc_.read8({out.segment, static_cast<std::uint16_t>(out.offset + 2)}), 15);
}

TEST_F(DisplayServices, StartAddressIsTwoSixteenBitWritesWithInterruptsOff) {
  set_start_address(pc_, 0x7FFF);
  EXPECT_EQ(pc_.crtc().start_address(), 0x7FFF);
  const auto w = writes();
  // Each 16-bit write reaches the monitor as two byte accesses, the index and then its data.
  ASSERT_EQ(w.size(), 4u);
  EXPECT_EQ(w[0].port, pc::kCrtcIndex);
  EXPECT_EQ(w[0].value, pc::kCrtcStartAddressHigh);
  EXPECT_EQ(w[1].port, pc::kCrtcData);
  EXPECT_EQ(w[1].value, 0x7F);
  EXPECT_EQ(w[2].value, pc::kCrtcStartAddressLow);
  EXPECT_EQ(w[3].value, 0xFF);
  // The address is in two halves; an interrupt handler running between them could see or display
  // one made of a new half and an old one.
  for (bool enabled : if_at_access_) EXPECT_FALSE(enabled);
  EXPECT_TRUE(pc_.interrupts_enabled());
}

TEST_F(DisplayServices, LineCompareKeepsTheOtherBitsOfOverflowAndMaximumScanLine) {
  struct Case {
    std::uint16_t line;
    std::uint16_t shown;
  };
  // The line number has ten bits in three registers: the low eight in line compare, bit 8 in
  // overflow and bit 9 in maximum scan line. 255 and 256 lie on either side of the step into
  // overflow.
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{255, 255}, Case{256, 256}, Case{399, 399},
                       Case{400, 400}, Case{511, 511}}) {
    set_line_compare(pc_, c.line);
    EXPECT_EQ(pc_.crtc().line_compare(), c.shown);
    // Mode 13h's overflow holds 1Fh and its maximum scan line 41h (scan doubling).
    EXPECT_EQ(pc_.crtc().reg(pc::kCrtcOverflow) & ~pc::kOverflowLineCompareBit8, 0x0F);
    // Lines up to 511 leave bit 9 clear, so 41h loses its 40h and keeps the 01h.
    EXPECT_EQ(pc_.crtc().reg(pc::kCrtcMaxScanLine), 0x01);
  }
}

TEST_F(DisplayServices, ModeSetResetsStartAddressAndSplitAndClearsVideoMemory) {
  set_start_address(pc_, 0x7FFF);
  set_line_compare(pc_, 3);
  frame_buffer(pc_)[100] = 9;
  set_video_mode(pc_, pc::kMode13);
  EXPECT_EQ(pc_.crtc().start_address(), 0);
  // 1023 is the largest ten-bit value, beyond the last line of a frame, so no split shows.
  EXPECT_EQ(pc_.crtc().line_compare(), 1023);
  EXPECT_EQ(frame_buffer(pc_)[100], 0);
  set_video_mode(pc_, pc::kMode03);
  // A text cell is a character and its attribute, here a space on 07h. 80 by 25 cells take 4,000
  // bytes, so byte 3999 is the last attribute.
  EXPECT_EQ(text_screen(pc_)[0], 0x20);
  EXPECT_EQ(text_screen(pc_)[1], 0x07);
  EXPECT_EQ(text_screen(pc_)[3999], 0x07);
  EXPECT_EQ(pc_.video_mode(), 3);
  EXPECT_EQ(pc_.cursor(), (pc::TextCursor{0, 0}));
}

TEST(WaitRetrace, ReturnsAtTheStartOfTheNextRetraceAndOneUnderWayDoesNotCount) {
  pc::Pc pc;
  wait_retrace(pc);
  EXPECT_EQ(pc.dot_clock(), pc::retrace_start_dot(0));
  EXPECT_TRUE(pc.in8(pc::kInputStatus1) & pc::kVerticalRetrace);
  // Called again while that retrace is still under way: it waits for the following one.
  wait_retrace(pc);
  EXPECT_EQ(pc.dot_clock(), pc::retrace_start_dot(1));
  for (int i = 0; i < 70; ++i) wait_retrace(pc);
  EXPECT_EQ(pc.dot_clock(), pc::retrace_start_dot(71));
  // 1 + 1 + 70 calls make 72 waits; the retraces count from 0, so the last one is number 71.
  EXPECT_EQ(pc.retrace_waits(), 72u);
  // 71 frames at 125,875/1,796 Hz.
  EXPECT_NEAR(static_cast<double>(pc.dot_clock() - pc::retrace_start_dot(0)) / pc::kDotClockHz,
              71.0 * 1796.0 / 125875.0, 1e-9);
}

}  // namespace
}  // namespace vgaintro::machine
