// The wait rule of the guest's input status polling: a guest wait routine of the usual shape
// ("while bit 3 is set, then until it is set") begins and ends its waits where the native
// wait_retrace does, at the same emulated time, from any point of the frame.
#include "x86/guest_ports.hpp"

#include <gtest/gtest.h>

#include "machine/display_services.hpp"
#include "pc/ports.hpp"
#include "pc/video_timing.hpp"
#include "recording_host.hpp"

namespace vgaintro::testing {
namespace {

void guest_wait_retrace(x86::GuestPorts& ports) {
  while (ports.read(pc::kInputStatus1, 1) & pc::kVerticalRetrace) {
  }
  while (!(ports.read(pc::kInputStatus1, 1) & pc::kVerticalRetrace)) {
  }
}

TEST(GuestPorts, UsualWaitRoutineMakesTheNativeWaits) {
  pc::Pc native;
  pc::Pc guest;
  RecordingHost native_host;
  RecordingHost guest_host;
  native.attach_host(&native_host);
  guest.attach_host(&guest_host);
  x86::GuestPorts ports(guest);
  for (int i = 0; i < 5; ++i) {
    machine::wait_retrace(native);
    guest_wait_retrace(ports);
    EXPECT_EQ(guest.retrace_waits(), native.retrace_waits()) << i;
    EXPECT_EQ(guest.dot_clock(), native.dot_clock()) << i;
    EXPECT_TRUE(pc::in_vertical_retrace(guest.dot_clock()));
  }
  EXPECT_EQ(guest_host.frames.size(), native_host.frames.size());
}

TEST(GuestPorts, EveryPollSeesTheOtherLevelAfterTheFirst) {
  pc::Pc pc;
  x86::GuestPorts ports(pc);
  std::uint8_t previous = ports.read(pc::kInputStatus1, 1) & pc::kVerticalRetrace;
  for (int i = 0; i < 10; ++i) {
    const std::uint8_t level = ports.read(pc::kInputStatus1, 1) & pc::kVerticalRetrace;
    EXPECT_NE(level, previous) << i;
    previous = level;
  }
  EXPECT_EQ(pc.retrace_waits(), 6u) << "one wait per retrace start reached, and the first";
}

TEST(GuestPorts, AWaitThatFindsTheDisplayPeriodTakesOneEdge) {
  pc::Pc pc;
  x86::GuestPorts ports(pc);
  ASSERT_FALSE(pc::in_vertical_retrace(pc.dot_clock()));  // power-on: line 0
  guest_wait_retrace(ports);
  EXPECT_EQ(pc.dot_clock(), pc::retrace_start_dot(0));
  EXPECT_EQ(pc.retrace_waits(), 1u);
}

TEST(GuestPorts, OtherPortsGoToThePcByteByByte) {
  pc::Pc pc;
  x86::GuestPorts ports(pc);
  ports.write(pc::kCrtcIndex, 2, 0x560C);
  EXPECT_EQ(pc.crtc().start_address() >> 8, 0x56);
  EXPECT_EQ(ports.read(0x0300, 2), 0xFFFFu);
  EXPECT_EQ(ports.read(0x0300, 4), 0xFFFF'FFFFu);
  EXPECT_EQ(pc.retrace_waits(), 0u);
}

}  // namespace
}  // namespace vgaintro::testing
