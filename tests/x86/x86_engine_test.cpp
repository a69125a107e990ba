// The x86 engine maps each of the guest's accesses onto the emulated PC: its start as DOS
// starts an executable, ports, BIOS and DOS services, the keyboard interrupt, and the bounds it
// keeps on code it cannot trust.
#include <gtest/gtest.h>

#include "demo/demo_intro.hpp"
#include "guest_machine.hpp"
#include "pc/bios_data_area.hpp"

namespace vgaintro::testing {
namespace {

// Each test here runs a small named guest program to its end and then reads from the machine what
// the program left at kResults. The ASSERT on the outcome comes first because those results mean
// nothing after a run that stopped early, and it prints the fault.
TEST(X86Engine, StartsTheProgramAsDosStartsAnExecutable) {
  GuestMachine m("entry_state");
  ASSERT_EQ(m.run(), Outcome::ended) << m.fault;
  struct Register {
    const char* name;
    std::uint32_t offset;
    std::uint16_t value;
  };
  // The segments hang together: DS and ES hold the PSP's segment 0FF0h, and CS lies 10h paragraphs
  // above it, which is the PSP's 256 bytes, so 0FF0h + 10h = 1000h.
  const Register registers[] = {
      {"ax", 0x00, 0x0000}, {"bx", 0x02, 0x0000}, {"cx", 0x04, 0x00FF}, {"dx", 0x06, 0x0FF0},
      {"si", 0x08, 0x0000}, {"di", 0x0A, 0x020E}, {"bp", 0x0C, 0x091C}, {"sp", 0x0E, 0x020E},
      {"cs", 0x10, 0x1000}, {"ds", 0x12, 0x0FF0}, {"es", 0x14, 0x0FF0}, {"ss", 0x16, 0x3E89},
  };
  for (const auto& r : registers) {
    EXPECT_EQ(m.word_at(kResults + r.offset), r.value) << r.name;
  }
  // Bit 9 of FLAGS is the interrupt flag.
  EXPECT_TRUE(m.word_at(kResults + 0x18) & 0x0200) << "interrupts enabled";
  // The bytes in memory are CD 20; read as a little-endian word they give 20CDh.
  EXPECT_EQ(m.word_at(kResults + 0x1A), 0x20CD) << "INT 20h at PSP:0000";
  // The PSP holds the top as a segment: A000h * 16 = A0000h, the end of conventional memory at 640
  // KiB.
  EXPECT_EQ(m.word_at(kResults + 0x1C), 0xA000) << "memory top in the PSP";
}

// With 20 address bits, linear 100000h is 0 again and 100500h is 500h. The first check covers a
// read by the guest, the second is made on the PC's own memory, where the byte must have landed at
// the wrapped address.
TEST(X86Engine, AddressesPastOneMegabyteWrapOntoTheVectorTable) {
  GuestMachine m("entry_state");
  ASSERT_EQ(m.run(), Outcome::ended) << m.fault;
  EXPECT_EQ(m.word_at(kResults + 0x1E), m.pc.vector(0).offset);
  EXPECT_EQ(m.pc.read_linear(0x500), 0x5A);
}

TEST(X86Engine, PortsReachTheEmulatedDevices) {
  GuestMachine m("ports");
  ASSERT_EQ(m.run(), Outcome::ended) << m.fault;
  EXPECT_EQ(m.byte_at(kResults + 0), 0xFF) << "an unknown port reads all ones";
  EXPECT_EQ(m.word_at(kResults + 1), 0xFFFF) << "also as a word";
  const auto dac = m.pc.dac().registers();
  EXPECT_EQ(dac[0x10 * 3 + 0], 1);
  EXPECT_EQ(dac[0x10 * 3 + 1], 2);
  EXPECT_EQ(dac[0x10 * 3 + 2], 3);
  EXPECT_EQ(dac[0x11 * 3 + 0], 0) << "a colour changes only once its blue is written";
  // Four bytes for a colour of three: the last one, i = 3, is the red of colour 11h, so this also
  // checks that the read index moves on to the next colour by itself.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(m.byte_at(kResults + 3 + i), dac[0x10 * 3 + i]) << "read back through 3C9h";
  }
  EXPECT_EQ(m.pc.crtc().start_address(), 0x1234) << "16-bit OUTs: index, then value";
  // This is the low half of the start address 1234h, read back by the guest.
  EXPECT_EQ(m.byte_at(kResults + 7), 0x34);
}

TEST(X86Engine, BiosAndDosServicesTakeAndReturnTheirRegisters) {
  GuestMachine m("bios_services");
  ASSERT_EQ(m.run(), Outcome::ended) << m.fault;
  EXPECT_EQ(m.exit_code, 7);
  EXPECT_EQ(m.byte_at(kResults + 0), 0x13) << "INT 10h 0Fh returns the mode in AL";
  EXPECT_EQ(m.byte_at(kResults + 1), 1) << "INT 16h 01h sets ZF on an empty buffer";
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(m.byte_at(kResults + 8 + i), i + 1) << "DAC block written and read back";
  }
  EXPECT_EQ(std::string(m.host.console.begin(), m.host.console.end()), ">ok\r\n");
  // The guest recorded mode 13h in its results, while this looks at the PC after the end, so the
  // program must have gone back to text mode in between.
  EXPECT_EQ(m.pc.video_mode(), 0x03);
  EXPECT_EQ(m.pc.cursor(), (pc::TextCursor{1, 0}));
}

// The string lies at linear 50000h, far above the code at 10000h. Finding the 'f' there through
// the PC and the text on the console shows that the guest's stores and the DOS service use the
// same memory.
TEST(X86Engine, DosServicesSeeTheMemoryAfterTheImage) {
  GuestMachine m("memory_after_image");
  ASSERT_EQ(m.run(), Outcome::ended) << m.fault;
  EXPECT_EQ(std::string(m.host.console.begin(), m.host.console.end()), "far\r\n");
  EXPECT_EQ(m.pc.read_linear(0x50000), 'f');
}

TEST(X86Engine, InterruptsGoThroughTheTableTheCodeMovedWithLidt) {
  GuestMachine m("interrupt_table_moved");
  ASSERT_EQ(m.run(), Outcome::ended) << m.fault;
  EXPECT_EQ(std::string(m.host.console.begin(), m.host.console.end()), "moved\r\n");
}

struct KeyCase {
  const char* name;
  const char* program;
  // The key is the number of the retrace wait, counted from 0; the value holds the scan code bytes
  // that arrive at it, in order.
  std::map<std::uint64_t, std::vector<std::uint8_t>> keys;
  int exit_code;           // the scan code of the key the program read
  std::uint64_t retraces;  // waits made before the key was there
};

class KeysThroughTheBios : public ::testing::TestWithParam<KeyCase> {};

// The exit code tells which key was read and the wait count tells when. A release taken for a key
// would show in both: in ReleasesMakeNoKey the run would end after 2 waits instead of 5.
TEST_P(KeysThroughTheBios, ReachTheBufferAndTheKeyTest) {
  const KeyCase& c = GetParam();
  GuestMachine m(c.program);
  m.host.keys = c.keys;
  ASSERT_EQ(m.run(), Outcome::ended) << m.fault;
  EXPECT_EQ(m.exit_code, c.exit_code);
  EXPECT_EQ(m.pc.retrace_waits(), c.retraces);
}

// A key that comes at wait n is seen after n + 1 waits, as waits count from 0: a key at 3 gives 4.
// A release is the press code with bit 7 set, so 9Eh releases 1Eh and 81h releases 01h.
INSTANTIATE_TEST_SUITE_P(
    Programs, KeysThroughTheBios,
    ::testing::Values(
        KeyCase{"BiosHandlerOnVector9", "bios_keyboard", {{3, {0x1E}}}, 0x1E, 4},
        KeyCase{"ReleasesMakeNoKey", "bios_keyboard", {{1, {0x9E}}, {4, {0x39}}}, 0x39, 5},
        KeyCase{"ShiftThenLetter", "bios_keyboard", {{2, {0x2A, 0x1E}}}, 0x1E, 3},
        KeyCase{"ChainedByFarCall", "chained_services", {{5, {0x01}}}, 0x01, 6},
        KeyCase{"ChainedReleaseThenPress", "chained_services", {{2, {0x81, 0x10}}}, 0x10, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// The key word has the scan code in its high byte and the character in its low byte: 1Eh and 41h.
// No release of 2Ah, the left shift, is sent, so shift is still down when the letter comes;
// without it the low byte would be 61h, 'a'.
TEST(X86Engine, ShiftHeldAtTheKeyGivesTheShiftedKeyWord) {
  GuestMachine m("bios_keyboard");
  m.host.keys = {{2, {0x2A, 0x1E}}};
  ASSERT_EQ(m.run(), Outcome::ended) << m.fault;
  EXPECT_EQ(m.word_at(kResults), 0x1E41) << "'A'";
}

// The two bytes are a release and a press at one retrace. A handler run once per retrace, or only
// for presses, would count 1.
TEST(X86Engine, ChainedHandlerRunsOncePerByte) {
  GuestMachine m("chained_services");
  m.host.keys = {{2, {0x81, 0x10}}};
  ASSERT_EQ(m.run(), Outcome::ended) << m.fault;
  EXPECT_EQ(m.word_at(kResults), 2);
}

// The guest leaves its byte count at +0, the bytes in order of arrival from +2, and from +18 the
// count as it stood after each wait. Three bytes come at retrace 1, so the count must jump from 0
// to 3 there, with none left over for retrace 2.
TEST(X86Engine, GuestHandlerTakesEveryByteOfARetraceBeforeTheWaitReturns) {
  GuestMachine m("keyboard_handler");
  m.host.keys = {{1, {0x1E, 0x9E, 0x01}}, {4, {0x81}}};
  ASSERT_EQ(m.run(), Outcome::ended) << m.fault;
  EXPECT_EQ(m.word_at(kResults), 4);
  const std::uint8_t order[] = {0x1E, 0x9E, 0x01, 0x81};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m.byte_at(kResults + 2 + i), order[i]) << i;
  const std::uint8_t counts[] = {0, 3, 3, 3, 4, 4, 4, 4};  // after the waits of retraces 0..7
  for (int i = 0; i < 8; ++i) EXPECT_EQ(m.byte_at(kResults + 18 + i), counts[i]) << i;
  EXPECT_EQ(m.pc.keys_in_buffer(), 0u) << "the guest's handler, not the BIOS, took them";
  // One acknowledgement for each of the four bytes.
  EXPECT_EQ(m.pc.keyboard_controller().acknowledgements(), 4u);
}

// The byte comes at retrace 2 but is counted only after wait 4. It must stay pending meanwhile,
// neither lost nor delivered twice, which is why the count then stays at 1.
TEST(X86Engine, AKeyAtAnEdgeWithInterruptsOffWaitsUntilTheyAreOn) {
  GuestMachine m("interrupts_off_at_the_edge");
  m.host.keys = {{2, {0x1E}}};
  ASSERT_EQ(m.run(), Outcome::ended) << m.fault;
  const std::uint8_t counts[] = {0, 0, 0, 0, 1, 1};  // after the waits of retraces 0..5
  for (int i = 0; i < 6; ++i) EXPECT_EQ(m.byte_at(kResults + 2 + i), counts[i]) << i;
}

TEST(X86Engine, UnknownInterruptsReturnAtOnceAndAreReportedOnce) {
  GuestMachine m("unknown_interrupts");
  ASSERT_EQ(m.run(), Outcome::ended) << m.fault;
  EXPECT_EQ(m.exit_code, 0) << "INT 20h ends the program with code 0";
  EXPECT_EQ(m.word_at(kResults), 0x8800) << "registers unchanged";
  // The exact size matters: a second report of the same interrupt number would make it larger. The
  // order below is the order of the reports.
  ASSERT_EQ(m.warnings.size(), 3u);
  EXPECT_NE(m.warnings[0].find("interrupt 15h"), std::string::npos) << m.warnings[0];
  EXPECT_NE(m.warnings[1].find("interrupt 06h"), std::string::npos) << m.warnings[1];
  EXPECT_NE(m.warnings[2].find("interrupt 33h"), std::string::npos) << m.warnings[2];
}

struct FaultCase {
  const char* program;
  const char* says;
  const char* at;  // the CS:IP the message names
};

class GuestFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(GuestFaults, StopTheRunWithAMessageNamingWhere) {
  x86::EngineOptions options;
  // Small enough that the programs which never stop by themselves reach their fault quickly.
  options.instruction_budget = 200'000;
  GuestMachine m(GetParam().program, options);
  ASSERT_EQ(m.run(), Outcome::fault);
  EXPECT_NE(m.fault.find(GetParam().says), std::string::npos) << m.fault;
  // The closing parenthesis is part of the search, so the address has to match to its last digit.
  EXPECT_NE(m.fault.find(std::string("(at ") + GetParam().at + ")"), std::string::npos) << m.fault;
  EXPECT_NE(m.fault.find("--engine native"), std::string::npos) << m.fault;
}

// Places at 1000:xxxx are in the program's own code segment. The others are where the code jumped
// to: F000:0100 is linear F0100h. In vectors_zeroed, 0000:FF00 is the PSP itself, since 0FF0h * 16
// = FF00h.
INSTANTIATE_TEST_SUITE_P(
    Programs, GuestFaults,
    ::testing::Values(
        FaultCase{"stuck", "without reading the retrace status", "1000:000E"},
        FaultCase{"store_loop", "without reading the retrace status", "1000:0008"},
        FaultCase{"long_string", "without reading the retrace status", "1000:001B"},
        FaultCase{"long_store_loop", "without reading the retrace status", "1000:000A"},
        FaultCase{"halts", "halts with interrupts disabled", "1000:0001"},
        FaultCase{"interrupt_table_limit", "shuts down (a triple fault)", "1000:0009"},
        FaultCase{"halts_waiting", "halts to wait for an interrupt", "1000:0001"},
        // Through vector 21h at 0000:0000 the code runs into the zeros of the table, ADD [BX+SI],AL
        // again and again, which changes the INT 20h at the start of the PSP into no opcode.
        FaultCase{"vectors_zeroed", "exception 6 (invalid opcode)", "0000:FF00"},
        FaultCase{"jump_into_rom", "ROM at F0100h", "F000:0100"},
        FaultCase{"jump_into_nothing", "C0000h, where no memory answers", "C000:0000"},
        FaultCase{"jump_into_video", "video memory at A0000h", "A000:0000"},
        FaultCase{"outside_memory", "outside the emulated PC's memory", "1000:0004"},
        FaultCase{"divide_error", "exception 0 (divide error)", "1000:0005"},
        FaultCase{"invalid_opcode", "exception 6 (invalid opcode)", "1000:0000"},
        FaultCase{"model_specific", "exception 6 (invalid opcode)", "1000:000C"}),
    [](const auto& info) { return std::string(info.param.program); });

// The total is exact: four instructions come before the last retrace read, and that read is itself
// the first of the 1000, with 999 after it, which makes 1004.
TEST(X86Engine, StuckCodeRunsExactlyItsBudgetAfterItsLastRetraceRead) {
  x86::EngineOptions options;
  options.instruction_budget = 1000;
  GuestMachine m("stuck", options);
  ASSERT_EQ(m.run(), Outcome::fault);
  EXPECT_EQ(m.pc.retrace_waits(), 1u);
  // mov, in, test, jnz, then the last in: the budget counts from that instruction on.
  EXPECT_EQ(m.engine->instructions_executed(), 4u + 1000u);
}

TEST(X86Engine, AHostsRequestToStopEndsCodeThatNeverWaits) {
  x86::EngineOptions options;
  // Far too large to run out in a test, so only the host's request can end the run.
  options.instruction_budget = 1'000'000'000'000;
  GuestMachine m("long_string", options);
  m.host.stop_after_asked = 3;
  EXPECT_EQ(m.run(), Outcome::abandoned) << m.fault;
  // The host says yes when asked for the third time; a count of exactly 3 shows that the engine
  // stopped at that answer and did not ask again.
  EXPECT_EQ(m.host.asked_to_stop, 3u);
}

TEST(X86Engine, EveryPortGoesToTheEmulatedPcNoneToTheHost) {
  // The host process holds no I/O permission: a port access that reached the host's own ports
  // would kill this test with SIGSEGV.
  GuestMachine m("every_port");
  // The monitor sees the accesses that arrive at the emulated PC. 10000h of each kind is one read
  // and one write for each of the 65,536 ports, so an access that went elsewhere would leave a
  // count short.
  std::uint64_t reads = 0, writes = 0;
  m.pc.set_port_monitor([&](const pc::PortAccess& a) { ++(a.write ? writes : reads); });
  ASSERT_EQ(m.run(), Outcome::ended) << m.fault;
  EXPECT_EQ(reads, 0x10000u);
  EXPECT_EQ(writes, 0x10000u);
}

TEST(X86Engine, RunsTheBuiltInDemosOwnCode) {
  // The demo's code area is the presentation: it plays until Esc and prints the cursor text.
  GuestMachine m(demo::make_demo_intro());
  // Esc goes down at retrace 30 and is released one retrace later.
  m.host.keys = {{30, {0x01}}, {31, {0x81}}};
  ASSERT_EQ(m.run(), Outcome::ended) << m.fault;
  EXPECT_EQ(m.exit_code, 0);
  const std::string printed(m.host.console.begin(), m.host.console.end());
  std::string cursor_text;
  // Line feed comes before carriage return here, unlike the "\r\n" of the other programs, and the
  // comparison covers all 46 bytes in that order.
  for (int i = 0; i < 23; ++i) cursor_text += "\n\r";
  EXPECT_EQ(printed, cursor_text);
}

}  // namespace
}  // namespace vgaintro::testing
