// The order of the straight run as a host and the hardware see it.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "image/fields.hpp"
#include "image/named_values.hpp"
#include "image_builder.hpp"
#include "pc/ports.hpp"
#include "recording_host.hpp"
#include "sequence/closing_screen.hpp"

namespace vgaintro::testing {
namespace {

// Writes one line per observable step into a log: mode sets, DAC block writes, retrace waits
// (with whether the picture is in the frame buffer), the console output and the end.
class OrderHost : public RecordingHost {
 public:
  explicit OrderHost(const image::IntroImage& image) : image_(image) {}

  bool retrace_wait_begins(const pc::Pc& pc, std::uint64_t wait_index) override {
    const auto pixels = fields::picture_pixels.span(image_);
    const auto fb = pc.video_memory();
    // The band of the scroller overwrites part of the picture, so test a corner it misses.
    const bool picture = std::equal(pixels.begin(), pixels.begin() + 320 * 100, fb.begin());
    log.push_back(std::string("wait mode=") + std::to_string(pc.video_mode()) +
                  (picture ? " picture" : " blank"));
    return RecordingHost::retrace_wait_begins(pc, wait_index);
  }
  void console_output(std::span<const std::uint8_t> bytes) override {
    log.push_back("stdout " + std::to_string(bytes.size()) + " bytes");
    RecordingHost::console_output(bytes);
  }
  std::vector<std::string> log;

 private:
  const image::IntroImage& image_;
};

TEST(StraightRun, ModeThirteenPalettePictureFramesTextModeClosingScreenOutputExit) {
  auto image = ImageBuilder().build();
  pc::Pc pc;
  OrderHost host(image);
  // Mode sets show as the BIOS's DAC loads; the picture's palette as a block from register 0.
  int dac_index_writes = 0;
  pc.set_port_monitor([&](const pc::PortAccess& a) {
    if (a.write && a.port == pc::kDacWriteIndex) {
      ++dac_index_writes;
      host.log.push_back("dac block from " + std::to_string(a.value) +
                         " mode=" + std::to_string(pc.video_mode()));
    }
  });
  host.key_at(2, {kEscPress});
  const std::optional<int> exit_code = run_presentation(image, pc, host);
  ASSERT_TRUE(exit_code);
  host.log.push_back("exit " + std::to_string(*exit_code));

  const std::vector<std::string> expected = {
      "dac block from 0 mode=19",  // the picture's palette, after the switch to mode 13h
      "wait mode=19 picture",      // the picture is on screen before the first frame
      "wait mode=19 picture",
      "wait mode=19 picture",
      "stdout 46 bytes",  // the cursor string, after the closing screen
      "exit 0",
  };
  EXPECT_EQ(host.log, expected);
  EXPECT_EQ(dac_index_writes, 1);
  // The palette reached the DAC whole before the first frame.
  const auto palette = fields::picture_palette.span(image);
  EXPECT_TRUE(std::equal(palette.begin(), palette.end(), host.frames[0].dac.begin()));
  EXPECT_EQ(pc.video_mode(), 3);
  EXPECT_EQ(pc.cursor(), (pc::TextCursor{23, 0}));
}

TEST(StraightRun, WorkingPaletteIsACopyOfThePicturePaletteAndScrollPhaseStartsFromGlyphWidth) {
  auto image = ImageBuilder().set(fields::glyph_width, std::uint16_t{0x1234}).build();
  pc::Pc pc;
  RecordingHost host;
  host.key_at(0, {kEscPress});
  ASSERT_TRUE(run_presentation(image, pc, host));
  const auto picture = fields::picture_palette.span(image);
  const auto working = fields::working_palette.span(image);
  EXPECT_TRUE(std::equal(picture.begin(), picture.end(), working.begin()));
  // The start value 0x34 is not below the threshold 0x33, so the one frame fetched and drew the
  // first glyph, which left the phase at the speed.
  EXPECT_EQ(fields::text_pos.get(image), 0);
  EXPECT_EQ(fields::scroll_phase.get(image), 1);
}

TEST(StraightRun, IntroEffectValuesThatNameNoEffectLeaveTheDefaultPaletteAndABlankScreen) {
  for (int value = 0; value < 256; ++value) {
    auto image = ImageBuilder()
                     .set(fields::intro_effect, static_cast<std::uint8_t>(value))
                     .set(fields::path_width, std::uint16_t{1})
                     .set(fields::column_offset, 0, std::uint16_t{64'500})
                     .build();
    pc::Pc pc;
    RecordingHost host;
    host.keep_frame_buffers(true);
    host.key_at(0, {kEscPress});
    run_presentation(image, pc, host);
    ASSERT_FALSE(host.frames.empty());
    const auto& last = host.frames.back();
    const bool blank = std::all_of(last.frame_buffer.begin(), last.frame_buffer.begin() + 64'000,
                                   [](std::uint8_t b) { return b == 0; });
    const auto palette = fields::picture_palette.span(image);
    const bool picture_palette = std::equal(palette.begin(), palette.end(), last.dac.begin());
    if (value >= image::INTRO_SHOW && value <= image::INTRO_RISE) {
      EXPECT_TRUE(picture_palette) << value;
    } else {
      EXPECT_TRUE(blank) << value;
      EXPECT_FALSE(picture_palette) << value;
    }
  }
}

TEST(ClosingScreen, CopiesEndScreenLengthBytesAndKeepsTheModeSetAttributeOfAnOddLastCell) {
  struct Case {
    std::uint16_t length;
    std::size_t copied;
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{3, 3}, Case{4000, 4000}, Case{4001, 4000},
                       Case{0xFFFF, 4000}}) {
    auto image = ImageBuilder().set(fields::end_screen_length, c.length).build();
    pc::Pc pc;
    RecordingHost host;
    host.key_at(0, {kEscPress});
    ASSERT_TRUE(run_presentation(image, pc, host));
    const auto cells = fields::end_screen.span(image);
    const auto text = pc.video_memory();
    for (std::size_t i = 0; i < 4000; ++i) {
      const std::uint8_t blank = i % 2 == 0 ? 0x20 : 0x07;
      ASSERT_EQ(text[i], i < c.copied ? cells[i] : blank) << "length " << c.length << " byte " << i;
    }
    // Nothing beyond the screen: the next page keeps its blank cells.
    EXPECT_EQ(text[4000], 0x20);
    EXPECT_EQ(pc.cursor(), (pc::TextCursor{23, 0}));
  }
}

TEST(CursorString, OnlyTheBytesBeforeTheFirstDollarArePrintedAndMoveTheCursor) {
  auto image = ImageBuilder()
                   .bytes(fields::cursor_string, {'H', 'I', 0x0D, 0x0A, 0x0A, '$', 'X', '$'})
                   .build();
  pc::Pc pc;
  RecordingHost host;
  host.key_at(0, {kEscPress});
  ASSERT_TRUE(run_presentation(image, pc, host));
  EXPECT_EQ(host.console, (std::vector<std::uint8_t>{'H', 'I', 0x0D, 0x0A, 0x0A}));
  EXPECT_EQ(pc.cursor(), (pc::TextCursor{2, 0}));
  EXPECT_EQ(pc.video_memory()[0], 'H');
}

}  // namespace
}  // namespace vgaintro::testing
