/*
 * Checks the emulated machine's text output, program exit, mode 13h palette and retrace status bit
 * from the outside. Text goes through guest memory: the fixture stores a "$"-terminated string
 * there, has the DOS print service read it back, then compares the bytes the attached host
 * collected with the character cells, attributes and cursor left on the screen. The input status
 * test needs no host and builds its own machine, so its dot clock counts from zero.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/display_services.hpp"
#include "machine/system_services.hpp"
#include "pc/pc.hpp"
#include "pc/video_timing.hpp"

namespace vgaintro::pc {
namespace {

class RecordingConsole : public Host {
 public:
  void console_output(std::span<const std::uint8_t> bytes) override {
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  std::string out;
};

class BiosVideo : public ::testing::Test {
 protected:
  void SetUp() override { pc_.attach_host(&console_); }
  // Puts `text` (with a "$") into conventional memory and prints it through DOS.
  void print(const std::string& text) {
    // Linear address 0x500, the first byte above the BIOS data area, so the string overwrites no
    // BIOS variables.
    const FarPtr at{0x0050, 0x0000};
    for (std::size_t i = 0; i < text.size(); ++i) {
      pc_.write8({at.segment, static_cast<std::uint16_t>(i)}, static_cast<std::uint8_t>(text[i]));
    }
    machine::print_dollar_string(pc_, at);
  }
  std::uint8_t cell(int row, int column, int byte = 0) {
    // Each cell is two bytes, character then attribute, in rows of 80: cell(23, 0) reads byte
    // 3680.
    return pc_.video_memory()[static_cast<std::size_t>((row * 80 + column) * 2 + byte)];
  }
  Pc pc_;
  RecordingConsole console_;
};

TEST_F(BiosVideo, TheMachineStartsAsDosLeavesIt) {
  EXPECT_EQ(pc_.video_mode(), 3);
  EXPECT_EQ(pc_.crtc().start_address(), 0);
  EXPECT_EQ(pc_.crtc().line_compare(), 1023);
  EXPECT_EQ(pc_.keys_in_buffer(), 0u);
  EXPECT_EQ(pc_.shift_flags(), 0);
  EXPECT_EQ(pc_.vector(9), kBiosKeyboardHandler);
}

TEST_F(BiosVideo, TeletypeWritesCharactersKeepsAttributesAndMovesTheCursor) {
  pc_.text_window()[1] = 0x4E;
  // The carriage return makes C overwrite A; the line feed keeps column 1, which the backspace
  // then takes to 0.
  print("AB\rC\n\x08$");
  EXPECT_EQ(console_.out, "AB\rC\n\x08");
  EXPECT_EQ(cell(0, 0), 'C');
  EXPECT_EQ(cell(0, 0, 1), 0x4E);
  EXPECT_EQ(cell(0, 1), 'B');
  EXPECT_EQ(pc_.cursor(), (TextCursor{1, 0}));  // the backspace stops at column 0
  EXPECT_EQ(pc_.crtc().cursor_location(), 80);
}

TEST_F(BiosVideo, LineFeedOnTheLastRowScrollsTheScreenUp) {
  print(std::string(24, '\n') + "X\n$");
  EXPECT_EQ(pc_.cursor(), (TextCursor{24, 1}));
  EXPECT_EQ(cell(23, 0), 'X');
  EXPECT_EQ(cell(24, 0), ' ');
  // Starting at column 1, 79 characters fill the row and the 80th lands in column 0 of a fresh
  // one, so the cursor is at column 1 again.
  print(std::string(80, 'y') + "$");  // the 80th character wraps to the next line and scrolls
  EXPECT_EQ(pc_.cursor(), (TextCursor{24, 1}));
  EXPECT_EQ(cell(22, 0), 'X');
}

TEST_F(BiosVideo, DosPrintReadsNoFurtherThanOneSegmentWithoutADollar) {
  // Conventional memory from 0050:0000 holds zero bytes: no "$" anywhere in the segment.
  machine::print_dollar_string(pc_, FarPtr{0x0050, 0x0000});
  ASSERT_EQ(console_.out.size(), 65'536u);
}

TEST_F(BiosVideo, ExitEndsTheProgramWithItsCode) {
  // A value no check expects, so a call that returns without throwing fails below.
  int exit_code = -1;
  try {
    machine::exit_program(pc_, 7);
  } catch (const ProgramTerminated& end) {
    exit_code = end.exit_code;
  }
  EXPECT_EQ(exit_code, 7);
}

TEST_F(BiosVideo, ModeThirteenLoadsTheStandardPalette) {
  machine::set_video_mode(pc_, pc::kMode13);
  const auto dac = pc_.dac().registers();
  const auto colour = [&](int i) {
    return std::vector<int>{dac[static_cast<std::size_t>(i * 3)],
                            dac[static_cast<std::size_t>(i * 3 + 1)],
                            dac[static_cast<std::size_t>(i * 3 + 2)]};
  };
  EXPECT_EQ(colour(0), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(colour(6), (std::vector<int>{42, 21, 0}));  // brown
  EXPECT_EQ(colour(15), (std::vector<int>{63, 63, 63}));
  EXPECT_EQ(colour(31), (std::vector<int>{63, 63, 63}));
  EXPECT_EQ(colour(32), (std::vector<int>{0, 0, 63}));
  EXPECT_EQ(colour(40), (std::vector<int>{63, 0, 0}));
  // Same hue as colour 32, 72 entries later, at a lower intensity: 28 instead of 63.
  EXPECT_EQ(colour(104), (std::vector<int>{0, 0, 28}));
  EXPECT_EQ(colour(247), (std::vector<int>{11, 12, 16}));
  EXPECT_EQ(colour(248), (std::vector<int>{0, 0, 0}));
}

TEST(InputStatus, RetraceBitIsSetForTwoLinesOfEachFrame) {
  Pc pc;
  EXPECT_FALSE(pc.in8(0x3DA) & 0x08);
  pc.idle_until_retrace_edge();
  EXPECT_EQ(pc.dot_clock(), kRetraceStartLine * kDotsPerLine);
  EXPECT_TRUE(pc.in8(0x3DA) & 0x08);
  EXPECT_TRUE(pc.in8(0x3DA) & 0x01);  // the display is blanked during the retrace
  // Stops at whichever edge comes next, here the end of the retrace.
  pc.idle_until_retrace_edge();
  EXPECT_EQ(pc.dot_clock(), kRetraceEndLine * kDotsPerLine);
  EXPECT_FALSE(pc.in8(0x3DA) & 0x08);
}

}  // namespace
}  // namespace vgaintro::pc
