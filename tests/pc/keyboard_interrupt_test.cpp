// Keyboard interrupts as the emulated PC delivers them: through the 8259 to vector 9, one byte at
// a time, with faults of a handler left visible as they would be on the hardware.
#include <gtest/gtest.h>

#include <vector>

#include "pc/bios_data_area.hpp"
#include "pc/pc.hpp"
#include "pc/ports.hpp"

namespace vgaintro::pc {
namespace {

// Used twice, as the place where the routine is defined and as the address written to the vector;
// the two must agree for an interrupt to reach the handler.
constexpr FarPtr kTestHandler{0x2000, 0x0100};

// A real-mode vector is four bytes at 0:vector*4, offset first and segment second, so vector 9
// lies at 0:24h and 0:26h.
void point_vector9_at(Pc& pc, FarPtr handler) {
  pc.write16(FarPtr{0, kKeyboardVector * 4}, handler.offset);
  pc.write16(FarPtr{0, kKeyboardVector * 4 + 2}, handler.segment);
}

// Queues all the bytes first and services once, so whether the later ones arrive depends on the
// handler finishing its work for the earlier ones. An empty list only services again.
void deliver(Pc& pc, const std::vector<std::uint8_t>& bytes) {
  for (std::uint8_t b : bytes) pc.keyboard_controller().receive(b);
  pc.service_interrupts();
}

// A handler on vector 9 that does only the parts of a handler's work it is told to.
struct TestHandler {
  bool read_data = true;
  bool acknowledge = true;
  bool end_of_interrupt = true;
  std::vector<std::uint8_t> seen;
  std::vector<bool> interrupts_enabled_inside;

  // The routine captures this object, so the handler must stay alive and in place while the PC can
  // still interrupt. The switches are read on each run, not at install.
  void install(Pc& pc) {
    pc.define_routine(kTestHandler, [this](Pc& p) { run(p); });
    point_vector9_at(pc, kTestHandler);
  }
  void run(Pc& pc) {
    interrupts_enabled_inside.push_back(pc.interrupts_enabled());
    // data() looks at the byte without emptying the output buffer, so a handler told not to read
    // still records what it was called for.
    seen.push_back(read_data ? pc.in8(kKeyboardData) : pc.keyboard_controller().data());
    if (acknowledge) {
      // Acknowledging is a pulse: the bit is raised, then the old value is put back. Without the
      // second write the bit would stay high, and the next byte's acknowledgement would have no
      // rising edge to count.
      const std::uint8_t c = pc.in8(kSystemControlB);
      pc.out8(kSystemControlB, static_cast<std::uint8_t>(c | kKeyboardAcknowledge));
      pc.out8(kSystemControlB, c);
    }
    if (end_of_interrupt) pc.out8(kPicCommand, kNonSpecificEoi);
  }
};

TEST(KeyboardInterrupt, DeliversEveryByteToACompleteHandlerInOrderWithInterruptsOff) {
  Pc pc;
  TestHandler handler;
  handler.install(pc);
  deliver(pc, {0x1E, 0x9E, 0x01});
  EXPECT_EQ(handler.seen, (std::vector<std::uint8_t>{0x1E, 0x9E, 0x01}));
  EXPECT_EQ(handler.interrupts_enabled_inside, (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(pc.interrupts_enabled()) << "the return from the interrupt restores the flag";
  EXPECT_EQ(pc.keyboard_controller().acknowledgements(), 3u);
  EXPECT_EQ(pc.interrupt_controller().in_service(), 0);
}

TEST(KeyboardInterrupt, AHandlerWithoutEndOfInterruptBlocksFurtherKeyboardInterrupts) {
  Pc pc;
  TestHandler handler;
  handler.end_of_interrupt = false;
  handler.install(pc);
  deliver(pc, {0x1E, 0x9E});
  // Services once more with nothing new, to show that 9Eh is held back by the missing
  // end-of-interrupt and not by a lack of chances to deliver it.
  deliver(pc, {});
  EXPECT_EQ(handler.seen, (std::vector<std::uint8_t>{0x1E}));
  EXPECT_EQ(pc.interrupt_controller().in_service(), 1 << kKeyboardIrq);

  // The end-of-interrupt, late, lets the byte that was waiting through.
  pc.out8(kPicCommand, kNonSpecificEoi);
  pc.service_interrupts();
  EXPECT_EQ(handler.seen, (std::vector<std::uint8_t>{0x1E, 0x9E}));
}

TEST(KeyboardInterrupt, AByteThatIsNotReadStaysInPort60hAndHoldsBackTheNext) {
  Pc pc;
  TestHandler handler;
  // This handler still acknowledges and sends its end-of-interrupt, so the full output buffer
  // alone holds back the second byte.
  handler.read_data = false;
  handler.install(pc);
  deliver(pc, {0x1E, 0x9E});
  deliver(pc, {});
  EXPECT_EQ(handler.seen, (std::vector<std::uint8_t>{0x1E}));
  EXPECT_TRUE(pc.keyboard_controller().output_buffer_full());
  EXPECT_EQ(pc.in8(kKeyboardStatus) & kOutputBufferFull, kOutputBufferFull);
  // This is the read the handler left out. It empties the output buffer, but 9Eh stays in the
  // queue until interrupts are serviced again.
  EXPECT_EQ(pc.in8(kKeyboardData), 0x1E);
  EXPECT_EQ(pc.keyboard_controller().waiting(), 1u);

  pc.service_interrupts();
  EXPECT_EQ(handler.seen, (std::vector<std::uint8_t>{0x1E, 0x9E}));
}

TEST(KeyboardInterrupt, WaitsWhileInterruptsAreDisabled) {
  Pc pc;
  TestHandler handler;
  handler.install(pc);
  // The flag only postpones delivery: both bytes stay queued and arrive in order after sti().
  pc.cli();
  deliver(pc, {0x1E, 0x9E});
  EXPECT_TRUE(handler.seen.empty());
  pc.sti();
  pc.service_interrupts();
  EXPECT_EQ(handler.seen, (std::vector<std::uint8_t>{0x1E, 0x9E}));
}

TEST(KeyboardInterrupt, AVectorWithoutCodeTakesTheByteNowhereAndEndsNothing) {
  Pc pc;
  // No routine is defined at this address, so nobody reads port 60h or sends an end-of-interrupt:
  // 1Eh stays in the buffer and the keyboard's in-service bit stays set.
  point_vector9_at(pc, FarPtr{0x3000, 0x0000});
  deliver(pc, {0x1E, 0x9E});
  EXPECT_EQ(pc.keys_in_buffer(), 0u);
  EXPECT_EQ(pc.interrupt_controller().in_service(), 1 << kKeyboardIrq);
  EXPECT_EQ(pc.keyboard_controller().data(), 0x1E);
}

// Scan codes to deliver, with the shift flags and key count the BIOS handler should leave. A
// release is the press code plus 80h and adds no key, so 1Eh, 9Eh gives one key.
struct BiosCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  std::uint8_t shift_flags;
  std::size_t keys;
};

class BiosStateOnlyChangesWhenTheBiosHandlerRuns : public ::testing::TestWithParam<BiosCase> {};

TEST_P(BiosStateOnlyChangesWhenTheBiosHandlerRuns, OnItsOwnVectorAndOnAnother) {
  const BiosCase& c = GetParam();
  {
    Pc pc;
    // Nothing is installed here: a new PC already has the BIOS handler on vector 9.
    deliver(pc, c.bytes);
    EXPECT_EQ(pc.shift_flags(), c.shift_flags) << "BIOS handler on vector 9";
    EXPECT_EQ(pc.keys_in_buffer(), c.keys);
    EXPECT_EQ(pc.interrupt_controller().in_service(), 0) << "the BIOS handler sends its EOI";
    EXPECT_EQ(pc.keyboard_controller().acknowledgements(), c.bytes.size());
  }
  {
    Pc pc;
    TestHandler handler;
    handler.install(pc);
    // The same bytes now reach a handler that leaves the BIOS data alone, so flags and key count
    // must stay at zero. A change here would mean the emulator updates them outside the BIOS
    // handler.
    deliver(pc, c.bytes);
    EXPECT_EQ(handler.seen, c.bytes);
    EXPECT_EQ(pc.shift_flags(), 0) << "another handler on vector 9";
    EXPECT_EQ(pc.read_linear(bda::kKeyboardStatus3), 0);
    EXPECT_EQ(pc.keys_in_buffer(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, BiosStateOnlyChangesWhenTheBiosHandlerRuns,
    ::testing::Values(BiosCase{"LetterPressAndRelease", {0x1E, 0x9E}, 0, 1},
                      BiosCase{"LeftShiftHeld", {0x2A}, bda::kLeftShift, 0},
                      BiosCase{"CtrlAndAltHeld", {0x1D, 0x38}, bda::kCtrl | bda::kAlt, 0},
                      BiosCase{"CapsLockPressed", {0x3A, 0xBA}, bda::kCapsLock, 0},
                      BiosCase{"EscPressedTwice", {0x01, 0x01}, 0, 2},
                      BiosCase{"KeypadMinusAndPlus", {0x4A, 0xCA, 0x4E, 0xCE}, 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BiosKeyboardHandler, KeepsAtMostFifteenKeys) {
  Pc pc;
  // Each press and release is serviced before the next, so the five lost keys are dropped by the
  // BIOS key buffer and not by the keyboard's own queue.
  for (int i = 0; i < 20; ++i) deliver(pc, {0x1E, 0x9E});
  EXPECT_EQ(pc.keys_in_buffer(), 15u);
}

}  // namespace
}  // namespace vgaintro::pc
