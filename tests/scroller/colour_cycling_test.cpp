/*
 * Checks the palette commands embedded in the scroll text: ranges that rotate, are dropped or
 * restored, and copies from the picture's palette. Three sets of colours are compared: the
 * picture's own, which serve as the reference, the working palette that commands and rotations
 * change, and the DAC that shows it. A frame first reads any commands due, then uploads the active
 * ranges and last rotates them, so the DAC trails the working palette by one rotation. Many
 * expectations rest on this order and on the text being read in frames 0 and 31.
 */
#include "scroller/colour_cycling.hpp"

#include <gtest/gtest.h>

#include <string>

#include "pc/ports.hpp"
#include "recording_host.hpp"
#include "scroller_rig.hpp"

namespace vgaintro::testing {
namespace {

using image::CMD_CYCLE_ADD;
using image::CMD_CYCLE_DROP;
using image::CMD_CYCLE_RESTORE;
using image::CMD_PALETTE_COPY;
using image::CMD_RESTART;

// At speed 1 with glyphs 32 wide the text is read in frames 0, 31, 62, ...
Text glyphs(int n) { return Text(static_cast<std::size_t>(n), 'a'); }

ImageBuilder with_text(const Text& text) {
  ImageBuilder b;
  // The closing restart sends the reader back to the start, so it does not run into whatever
  // follows the text.
  b.text(text + Text{CMD_RESTART});
  return b;
}

// The picture's colours of [first, end) after `turns` rotations, as colour k of the range shows.
std::vector<Colour> rotated(const ScrollerRig& rig, int first, int end, int turns) {
  std::vector<Colour> out;
  const int n = end - first;
  // One turn moves colours down by one place and the first to the end: for [10, 14) the range then
  // shows P11, P12, P13, P10.
  for (int k = 0; k < n; ++k)
    out.push_back(rig.picture(static_cast<std::uint8_t>(first + (k + turns) % n)));
  return out;
}

std::vector<Colour> working(const ScrollerRig& rig, int first, int end) {
  std::vector<Colour> out;
  for (int k = first; k < end; ++k) out.push_back(rig.working(static_cast<std::uint8_t>(k)));
  return out;
}

std::vector<Colour> dac(const ScrollerRig& rig, int first, int end) {
  std::vector<Colour> out;
  for (int k = first; k < end; ++k) out.push_back(rig.dac(static_cast<std::uint8_t>(k)));
  return out;
}

std::vector<Colour> picture(const ScrollerRig& rig, int first, int end) {
  return rotated(rig, first, end, 0);
}

// Counts the register numbers written to the DAC's write index.
struct DacIndexLog {
  // The monitor keeps a pointer to this object, so the log must stay where it is for as long as
  // frames run.
  explicit DacIndexLog(pc::Pc& pc) {
    pc.set_port_monitor([this](const pc::PortAccess& a) {
      // One write of the index starts the upload of a whole range, so each entry stands for one
      // range sent.
      if (a.write && a.port == pc::kDacWriteIndex) indexes.push_back(a.value);
    });
  }
  std::vector<std::uint8_t> indexes;
};

// Turns are counted from the picture's colours, and whole cycles cancel out: for a range of four,
// 5 turns look like 1.
struct TimingPoint {
  int frame;
  int working_turns;  // rotations made by the end of the frame
  int dac_turns;      // rotations the DAC shows at the end of the frame
};

struct TimingCase {
  std::uint8_t delay;
  std::vector<TimingPoint> points;
};

class CycleTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(CycleTiming, FirstRotationFallsInTheFrameOfTheAddAndTheDacShowsEachOneFrameLater) {
  const TimingCase& c = GetParam();
  // The operands of the add are the first colour, the end, which is not included, and the delay.
  ScrollerRig rig(with_text(Text{CMD_CYCLE_ADD, 10, 14, c.delay} + glyphs(100)));
  int frame = 0;
  for (const TimingPoint& p : c.points) {
    // The frame counter runs on from one point to the next, so the points of a case must be listed
    // in ascending order.
    for (; frame <= p.frame; ++frame) rig.frame();
    EXPECT_EQ(working(rig, 10, 14), rotated(rig, 10, 14, p.working_turns)) << "frame " << p.frame;
    EXPECT_EQ(dac(rig, 10, 14), rotated(rig, 10, 14, p.dac_turns)) << "frame " << p.frame;
  }
}

// A delay of d means a rotation every d + 1 frames, beginning with the frame of the add: delay 1
// turns in frames 0, 2 and 4, delay 255 in frames 0, 256 and 512. The DAC follows one frame after
// each.
INSTANTIATE_TEST_SUITE_P(
    Delays, CycleTiming,
    ::testing::Values(TimingCase{0, {{0, 1, 0}, {1, 2, 1}, {2, 3, 2}, {5, 6, 5}}},
                      TimingCase{1, {{0, 1, 0}, {1, 1, 1}, {2, 2, 1}, {3, 2, 2}, {4, 3, 2}}},
                      TimingCase{255,
                                 {{0, 1, 0},
                                  {1, 1, 1},
                                  {255, 1, 1},
                                  {256, 2, 1},
                                  {257, 2, 2},
                                  {511, 2, 2},
                                  {512, 3, 2},
                                  {513, 3, 3}}}),
    [](const auto& info) { return "Delay" + std::to_string(info.param.delay); });

TEST(ColourCycling, AOneColourRangeIsSentEveryFrameUnchangedAndATwoColourRangeSwaps) {
  ScrollerRig rig(with_text(Text{CMD_CYCLE_ADD, 30, 31, 0, CMD_CYCLE_ADD, 40, 42, 0} + glyphs(10)));
  DacIndexLog log(rig.pc);
  for (int frame = 0; frame < 4; ++frame) {
    rig.frame();
    EXPECT_EQ(working(rig, 30, 31), picture(rig, 30, 31));
    EXPECT_EQ(working(rig, 40, 42), rotated(rig, 40, 42, frame + 1));
  }
  // Both ranges are sent in each of the four frames, slot 0 before slot 1, and already in the
  // frame that adds them.
  EXPECT_EQ(log.indexes, (std::vector<std::uint8_t>{30, 40, 30, 40, 30, 40, 30, 40}));
}

TEST(ColourCycling, OverlappingSlotsDueTogetherRotateLowerSlotFirstAndUploadFromOnePalette) {
  ScrollerRig rig(with_text(Text{CMD_CYCLE_ADD, 10, 13, 0, CMD_CYCLE_ADD, 11, 14, 0} + glyphs(10)));
  rig.frame();
  // Slot 0 turns P10 P11 P12 into P11 P12 P10; slot 1 then turns P12 P10 P13 into P10 P13 P12. The
  // other order would leave P12 P13 P10 P11.
  const std::vector<Colour> expected = {rig.picture(11), rig.picture(10), rig.picture(13),
                                        rig.picture(12)};
  EXPECT_EQ(working(rig, 10, 14), expected);
  rig.frame();  // its upload sends the state the first frame's rotations left
  EXPECT_EQ(dac(rig, 10, 14), expected);
}

TEST(ColourCycling, AddThenDropBetweenTwoGlyphsNeverSendsNorRotatesTheRange) {
  ScrollerRig rig(with_text(Text{CMD_CYCLE_ADD, 10, 14, 0, CMD_CYCLE_DROP} + glyphs(10)));
  DacIndexLog log(rig.pc);
  // 40 frames go past frame 31, where the text is read again, so a slot revived later would show
  // too.
  rig.frames(40);
  EXPECT_TRUE(log.indexes.empty());
  EXPECT_EQ(working(rig, 10, 14), picture(rig, 10, 14));
  // cycle_top is the index of the last slot in use, so -1 means that none is left.
  EXPECT_EQ(fields::cycle_top.get(rig.image), -1);
}

TEST(ColourCycling, AddThenRestoreBetweenTwoGlyphsPutsThePictureColoursBackAndNeverRotates) {
  // A first slot turns the range for 31 frames and is dropped, leaving it turned; then a slot
  // over the same colours is added and restored in the same fetch.
  ScrollerRig rig(with_text(Text{CMD_CYCLE_ADD, 10, 14, 0, 'a', CMD_CYCLE_DROP, CMD_CYCLE_ADD, 10,
                                 14, 0, CMD_CYCLE_RESTORE} +
                            glyphs(10)));
  rig.frames(31);
  // 31 turns of four colours look like three. The range must really be turned here, or the restore
  // that follows would prove nothing.
  ASSERT_EQ(working(rig, 10, 14), rotated(rig, 10, 14, 31));
  for (int frame = 31; frame < 40; ++frame) {
    rig.frame();
    EXPECT_EQ(working(rig, 10, 14), picture(rig, 10, 14)) << "frame " << frame;
    EXPECT_EQ(dac(rig, 10, 14), picture(rig, 10, 14)) << "frame " << frame;
  }
  EXPECT_EQ(fields::cycle_top.get(rig.image), -1);
}

TEST(ColourCycling, WithTwoSlotsADropEndsTheLaterOneAndARestoreThenTheEarlierOne) {
  ScrollerRig rig(with_text(Text{CMD_CYCLE_ADD, 10, 14, 0, CMD_CYCLE_ADD, 20, 24, 0, 'a',
                                 CMD_CYCLE_DROP, CMD_CYCLE_RESTORE} +
                            glyphs(10)));
  // In frame 31 the drop comes before the upload, so the last rotation of slot 1, made in frame
  // 30, never reaches the DAC.
  rig.frames(32);  // the drop and the restore are read in frame 31
  // The second pass, five frames later, shows that neither range moves any more.
  for (int more = 0; more < 2; ++more, rig.frames(5)) {
    // Slot 1 keeps its 31 rotations, the DAC the 30 it was last sent; slot 0 is the picture's.
    EXPECT_EQ(working(rig, 20, 24), rotated(rig, 20, 24, 31));
    EXPECT_EQ(dac(rig, 20, 24), rotated(rig, 20, 24, 30));
    EXPECT_EQ(working(rig, 10, 14), picture(rig, 10, 14));
    EXPECT_EQ(dac(rig, 10, 14), picture(rig, 10, 14));
  }
  EXPECT_EQ(fields::cycle_top.get(rig.image), -1);
}

TEST(PaletteCopy, CopiedColoursInAnActiveRangeAreSentThatFrameAndTurnWithTheRange) {
  ScrollerRig rig(
      with_text(Text{CMD_CYCLE_ADD, 10, 14, 0, 'a', CMD_PALETTE_COPY, 50, 52, 11} + glyphs(10)));
  rig.frames(31);
  // The range now holds P13, P10, P11, P12. The copy puts P50 and P51 over the middle two.
  ASSERT_EQ(working(rig, 10, 14), rotated(rig, 10, 14, 31));
  rig.frame();
  // Before the frame's rotation the range held P13, P50, P51, P12; that went to the DAC.
  EXPECT_EQ(dac(rig, 10, 14), (std::vector<Colour>{rig.picture(13), rig.picture(50),
                                                   rig.picture(51), rig.picture(12)}));
  EXPECT_EQ(working(rig, 10, 14), (std::vector<Colour>{rig.picture(50), rig.picture(51),
                                                       rig.picture(12), rig.picture(13)}));
  // Offsets are in bytes, three per colour: 50 * 3 = 150, 52 * 3 = 156, 11 * 3 = 33, and a length
  // of 2 * 3 = 6.
  EXPECT_EQ(fields::remap_src_offset.get(rig.image), 150);
  EXPECT_EQ(fields::remap_src_end.get(rig.image), 156);
  EXPECT_EQ(fields::remap_dst_offset.get(rig.image), 33);
  EXPECT_EQ(fields::remap_length.get(rig.image), 6);
  EXPECT_EQ(fields::remap_dst_index.get(rig.image), 11);
}

TEST(PaletteCopy, ACopyOntoItsOwnSourcePutsThePictureColoursBackAndLeavesTheSlots) {
  ScrollerRig rig(
      with_text(Text{CMD_CYCLE_ADD, 10, 14, 0, 'a', CMD_PALETTE_COPY, 10, 14, 10} + glyphs(10)));
  rig.frames(32);
  EXPECT_EQ(dac(rig, 10, 14), picture(rig, 10, 14));
  // The copy takes its colours from the picture, not from the turned working palette. The slot is
  // still active and rotates later in the same frame, hence one turn.
  EXPECT_EQ(working(rig, 10, 14), rotated(rig, 10, 14, 1));
  EXPECT_EQ(fields::cycle_top.get(rig.image), 0);
}

TEST(PaletteCopy, ACopyEndingAtColour255WritesColour255AndNothingBeyond) {
  ScrollerRig rig(with_text(Text{CMD_PALETTE_COPY, 0, 16, 240} + glyphs(10)));
  DacIndexLog log(rig.pc);
  // Colour 239 is the neighbour below the target; colour 0 is where a write running on past 255
  // would land, as the DAC index wraps.
  const Colour before_0 = rig.dac(0);
  const Colour working_239 = rig.working(239);
  rig.frame();
  EXPECT_EQ(working(rig, 240, 256), picture(rig, 0, 16));
  EXPECT_EQ(dac(rig, 240, 256), picture(rig, 0, 16));
  EXPECT_EQ(rig.working(239), working_239);
  EXPECT_EQ(rig.dac(0), before_0);
  // One index write serves all 16 colours, because the DAC moves on to the next register after
  // every third data byte.
  EXPECT_EQ(log.indexes, std::vector<std::uint8_t>{240});
}

TEST(PaletteCommands, RestoreAndCopyReachTheDacBeforeTheWaitAndRotationsAFrameLater) {
  ImageBuilder b = with_text(
      Text{CMD_PALETTE_COPY, 20, 22, 200, CMD_CYCLE_ADD, 10, 14, 0, 'a', CMD_CYCLE_RESTORE} +
      glyphs(10));
  auto image = b.build();
  pc::Pc pc;
  RecordingHost host;
  // 33 recorded waits, 0 to 32, cover the restore in frame 31 and one frame after it.
  host.stop_at(33);
  ASSERT_FALSE(run_presentation(image, pc, host));
  ASSERT_EQ(host.frames.size(), 33u);
  const auto pal = fields::picture_palette.span(std::as_const(image));
  auto shown = [&](std::size_t wait, int colour) {
    const auto& d = host.frames[wait].dac;
    return Colour{d[3u * colour], d[3u * colour + 1], d[3u * colour + 2]};
  };
  auto pic = [&](int colour) {
    return Colour{pal[3u * colour], pal[3u * colour + 1], pal[3u * colour + 2]};
  };
  // Each record is taken as a frame's retrace wait begins, after its fetch and before its upload.
  EXPECT_EQ(shown(0, 200), pic(20));
  EXPECT_EQ(shown(0, 201), pic(21));
  // The rotation of frame 0 happens after wait 0 and is uploaded after wait 1, so wait 2 is the
  // first to show it.
  for (std::size_t wait = 0; wait < 3; ++wait) {
    const int turns = wait < 2 ? 0 : 1;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(shown(wait, 10 + k), pic(10 + (k + turns) % 4));
  }
  // Frame 31 restores the range during its fetch: its wait already shows the picture's colours,
  // where the wait before showed 29 rotations.
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(shown(30, 10 + k), pic(10 + (k + 29) % 4)) << "colour " << 10 + k;
    EXPECT_EQ(shown(31, 10 + k), pic(10 + k)) << "colour " << 10 + k;
    EXPECT_EQ(shown(32, 10 + k), pic(10 + k)) << "colour " << 10 + k;
  }
}

}  // namespace
}  // namespace vgaintro::testing
