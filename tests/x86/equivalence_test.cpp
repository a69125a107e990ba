// The same steps run by the native display services and by the guest's own code on the x86
// engine give the same trace, line for line: the retrace waits fall at the same points, keys
// arrive in the same frames, and the run ends the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "guest_machine.hpp"
#include "machine/display_services.hpp"
#include "machine/system_services.hpp"
#include "program/program.hpp"
#include "sequence/key_filter.hpp"

namespace vgaintro::testing {
namespace {

// What tests/x86/frame_loop.asm does, through the native display services.
[[noreturn]] void frame_loop(Program& program, std::uint32_t goodbye_offset) {
  // The order of calls has to match the assembly program step by step, since the traces are
  // compared line by line. The function leaves through exit_program, hence noreturn.
  pc::Pc& pc = program.pc;
  machine::set_video_mode(pc, 0x13);
  sequence::install_key_filter(program);
  std::uint16_t frame = 0;
  do {
    machine::wait_retrace(pc);
    // DAC levels have six bits, so the grey climbs from 0 to 63 and starts again at frame 64.
    const auto level = static_cast<std::uint8_t>(frame & 0x3F);
    const std::array<std::uint8_t, 3> grey{level, level, level};
    machine::write_dac_run(pc, 1, grey);
    machine::frame_buffer(pc)[frame] = static_cast<std::uint8_t>(frame);
    // The key is looked for after the frame's work, so even a key at retrace 0 leaves one complete
    // frame.
    ++frame;
  } while (!machine::key_available(pc));
  // Takes one key. Further ones stay in the buffer, which one of the scripts below relies on.
  machine::read_key(pc);
  sequence::remove_key_filter(program);
  machine::set_video_mode(pc, 0x03);
  machine::print_dollar_string(pc, pc::Pc::program_address(goodbye_offset));
  machine::exit_program(pc, 0);
}

std::uint32_t offset_of_goodbye(const image::IntroImage& image) {
  // The `$` is part of the search text, so the match is the terminated string that
  // print_dollar_string needs.
  constexpr std::string_view kText = "bye\r\n$";
  const auto bytes = image.bytes();
  const auto at = std::search(bytes.begin(), bytes.end(), kText.begin(), kText.end());
  EXPECT_NE(at, bytes.end());
  return static_cast<std::uint32_t>(at - bytes.begin());
}

// `keys` maps a retrace number to the raw keyboard bytes that arrive there. `stop_at` bounds the
// run in case no key ends the loop.
struct Script {
  const char* name;
  std::map<std::uint64_t, std::vector<std::uint8_t>> keys;
  std::uint64_t stop_at = 1000;
};

class SameTraceOnBothEngines : public ::testing::TestWithParam<Script> {};

TEST_P(SameTraceOnBothEngines, LineForLine) {
  const Script& script = GetParam();
  image::IntroImage image = image_with_program("frame_loop");

  GuestMachine x86(image);
  x86.host.keys = script.keys;
  x86.host.stop_at = script.stop_at;
  const Outcome x86_outcome = x86.run();
  // A fault stops the test here with its message, before the traces are compared.
  ASSERT_NE(x86_outcome, Outcome::fault) << x86.fault;

  pc::Pc pc;
  TraceHost native;
  native.keys = script.keys;
  native.stop_at = script.stop_at;
  pc.attach_host(&native);
  // The native run works on its own copy, so field changes made through Program do not reach
  // `image`.
  image::IntroImage native_image = image;
  pc.load_program(native_image.bytes());
  Program program{native_image, pc};
  int exit_code = -1;
  std::string fault;
  const std::uint32_t goodbye = offset_of_goodbye(image);
  const Outcome native_outcome = finish(
      pc, native, [&] { frame_loop(program, goodbye); }, exit_code, fault);

  EXPECT_EQ(x86_outcome, native_outcome);
  EXPECT_EQ(x86.exit_code, exit_code);
  // The loop indexes both lists by the native length, so unequal lengths must stop the test first.
  ASSERT_EQ(x86.host.lines.size(), native.lines.size());
  for (std::size_t i = 0; i < native.lines.size(); ++i) {
    EXPECT_EQ(x86.host.lines[i], native.lines[i]) << "line " << i;
  }
  EXPECT_EQ(x86.host.console, native.console);
}

// A byte with 0x80 added is the release of the same key: 0x01 presses Esc and 0x81 lets it go.
// Several bytes under one retrace arrive together, which tests their order within a frame. The
// names become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    KeyScripts, SameTraceOnBothEngines,
    ::testing::Values(Script{"NoKeyStoppedByTheBound", {}, 40},
                      Script{"EscAtRetrace5", {{5, {0x01}}, {6, {0x81}}}},
                      Script{"EscAtTheFirstRetrace", {{0, {0x01}}}},
                      Script{"FilteredKeysThenKeypadPlus", {{2, {0x1E}}, {3, {0x9E}}, {7, {0x4E}}}},
                      Script{"ReleaseAndPressInOneRetrace", {{3, {0x9E, 0x01}}}},
                      Script{"PressAndMoreBytesInOneRetrace", {{4, {0x4A, 0xCA, 0x1E, 0x01}}}},
                      Script{"ShiftHeldAcrossTheFilter", {{1, {0x2A}}, {2, {0xAA}}, {3, {0x4E}}}},
                      Script{"KeysDuringTheExitStayInTheBuffer", {{2, {0x01, 0x01, 0x4E}}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vgaintro::testing
