/*
 * Checks the keyboard filter that a presentation puts on interrupt vector 9: it passes on the
 * presses 0x01, 0x4A and 0x4E and drops the other bytes tested here. Installing saves the former
 * vector in a slot in the program image, and removing puts it back. The first tests drive the
 * filter alone on an emulated PC, feeding bytes to the keyboard controller and watching ports,
 * BIOS state and key buffer. Later ones run a whole presentation with a recording host, and the
 * last ones start the player binary and read the end line of its trace.
 */
#include "sequence/key_filter.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "image/executable_form.hpp"
#include "image/fields.hpp"
#include "image/named_values.hpp"
#include "image_builder.hpp"
#include "machine/system_services.hpp"
#include "pc/bios_data_area.hpp"
#include "pc/ports.hpp"
#include "recording_host.hpp"

namespace vgaintro::testing {
namespace {

using pc::FarPtr;

constexpr FarPtr kBiosHandler = pc::kBiosKeyboardHandler;
// Where tests put a previous handler of their own, as a resident program would.
constexpr FarPtr kWatcher{0x2000, 0x0100};

// Queues the whole batch before interrupts are serviced, so each byte has to be acknowledged and
// ended properly for the later ones to arrive.
void deliver(pc::Pc& pc, const std::vector<std::uint8_t>& bytes) {
  for (std::uint8_t b : bytes) pc.keyboard_controller().receive(b);
  pc.service_interrupts();
}

FarPtr vector9(const pc::Pc& pc) { return pc.vector(pc::kKeyboardVector); }

FarPtr slot(const image::IntroImage& image) {
  return FarPtr{fields::vector_slot_segment.get(image), fields::vector_slot_offset.get(image)};
}

// Writes the interrupt table directly, offset word first: vector 9 lies at 9 * 4 = 0x24, with its
// segment at 0x26.
void set_vector9(pc::Pc& pc, FarPtr handler) {
  pc.write16(FarPtr{0, pc::kKeyboardVector * 4}, handler.offset);
  pc.write16(FarPtr{0, pc::kKeyboardVector * 4 + 2}, handler.segment);
}

// One port access in a form that gtest can compare and print. The value is widened to int because
// a byte would be streamed as a character.
struct Port {
  bool write;
  std::uint16_t port;
  std::uint8_t value;
  friend bool operator==(const Port&, const Port&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Port& p) {
    return os << (p.write ? "out " : "in ") << std::hex << p.port << "h=" << int{p.value};
  }
};

// The filter on a fresh PC whose vector 9 holds the BIOS handler, with the program's image loaded.
class KeyFilter : public ::testing::Test {
 protected:
  // The program is built from image and pc, so those two must stay declared before it: members are
  // initialised in the order of their declaration.
  KeyFilter() : image(ImageBuilder().build()), program{image, pc} {
    pc.load_program(image.bytes());
  }

  // The monitor sees accesses from this call on, so tests call it after installation to keep the
  // set-up out of the list. It captures the fixture and appends to its ports member.
  void record_ports() {
    pc.set_port_monitor([this](const pc::PortAccess& a) {
      ports.push_back(Port{a.write, a.port, a.value});
    });
  }

  std::uint8_t status3() const { return pc.read_linear(pc::bda::kKeyboardStatus3); }

  image::IntroImage image;
  pc::Pc pc;
  Program program;
  std::vector<Port> ports;
};

TEST_F(KeyFilter, InstallSavesVector9InTheSlotAndPointsItAtTheFilterInTheProgramsCode) {
  ASSERT_EQ(slot(image), (FarPtr{0, 0}));
  sequence::install_key_filter(program);
  EXPECT_EQ(slot(image), kBiosHandler);
  const FarPtr filter = vector9(pc);
  EXPECT_EQ(filter.segment, pc::kProgramSegment);
  // The filter's entry must lie after the slot, otherwise saving the old vector would overwrite
  // it.
  EXPECT_GE(filter.offset, fields::vector_slot.offset() + fields::vector_slot.size());
  EXPECT_LT(filter.offset, fields::code_area.offset() + fields::code_area.size());
}

TEST_F(KeyFilter, RemovalRestoresExactlyTheFormerWordsOfVector9AndTheSlotKeepsThem) {
  // An address other than the BIOS handler's shows that removal restores what was saved, not a
  // fixed default.
  constexpr FarPtr kResident{0x1234, 0x5678};  // a resident program's handler before ours
  set_vector9(pc, kResident);
  sequence::install_key_filter(program);
  EXPECT_EQ(pc.read16(FarPtr{0, 0x24}), 0x0007);
  EXPECT_EQ(pc.read16(FarPtr{0, 0x26}), 0x1000);
  EXPECT_EQ(fields::vector_slot_offset.get(image), 0x5678);
  EXPECT_EQ(fields::vector_slot_segment.get(image), 0x1234);
  sequence::remove_key_filter(program);
  EXPECT_EQ(pc.read16(FarPtr{0, 0x24}), 0x5678);
  EXPECT_EQ(pc.read16(FarPtr{0, 0x26}), 0x1234);
  EXPECT_EQ(slot(image), kResident);
}

TEST_F(KeyFilter, InstallAndRemoveLeaveInterruptsEnabledEvenWhenTheyWereOff) {
  // Interrupts are turned off before each of the two calls, so each must enable them itself and
  // not merely restore the former state.
  pc.cli();
  sequence::install_key_filter(program);
  EXPECT_TRUE(pc.interrupts_enabled());
  pc.cli();
  sequence::remove_key_filter(program);
  EXPECT_TRUE(pc.interrupts_enabled());
}

TEST_F(KeyFilter, DropsAByteWithTheAcknowledgePulseOnPort61hAndAnEndOfInterrupt) {
  pc.out8(pc::kSystemControlB, 0x03);  // speaker gate and data bits, which the pulse keeps
  sequence::install_key_filter(program);
  record_ports();
  deliver(pc, {0x1E});
  // The filter reads the scan code, reads port 61h, writes it back with bit 7 set (0x03 becomes
  // 0x83), then writes the first value again. The final write of 0x20 to port 20h ends the
  // interrupt; without it the next keyboard interrupt would be held back.
  const std::vector<Port> expected = {{false, 0x60, 0x1E},
                                      {false, 0x61, 0x03},
                                      {true, 0x61, 0x83},
                                      {true, 0x61, 0x03},
                                      {true, 0x20, 0x20}};
  EXPECT_EQ(ports, expected);
  EXPECT_EQ(pc.keyboard_controller().control(), 0x03);
  EXPECT_EQ(pc.interrupt_controller().in_service(), 0);
}

// A byte sequence the filter must swallow whole. PrintTo makes gtest show the case by name, not as
// raw bytes.
struct DroppedCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  friend void PrintTo(const DroppedCase& c, std::ostream* os) { *os << c.name; }
};

class KeyFilterDrops : public KeyFilter, public ::testing::WithParamInterface<DroppedCase> {};

// A dropped byte must still be acknowledged once and its interrupt ended, or the bytes behind it
// would be stuck. The test compares buffer, shift flags and keyboard status with their values
// before installation, then sends an Esc to show that the filter still works after the sequence.
TEST_P(KeyFilterDrops, LeavesTheBufferAndTheBiosKeyboardStateUnchangedAndKeepsListening) {
  const auto& bytes = GetParam().bytes;
  deliver(pc, {0x45, 0xC5});  // num lock on, so the state to keep is not all zero
  // The BIOS behind a handler that tells which bytes the filter handed on.
  std::vector<std::uint8_t> handed_on;
  pc.define_routine(kWatcher, [&handed_on](pc::Pc& p) {
    handed_on.push_back(p.keyboard_controller().data());
    p.jump(pc::kBiosKeyboardHandler);
  });
  // The watcher has to be on the vector before the filter is installed, because installation saves
  // whatever handler it finds there.
  set_vector9(pc, kWatcher);
  const std::uint8_t flags = pc.shift_flags();
  const std::uint8_t status = status3();
  sequence::install_key_filter(program);
  // Counted after the num lock bytes, so the difference below comes from the tested sequence
  // alone.
  const auto acks = pc.keyboard_controller().acknowledgements();
  deliver(pc, bytes);
  EXPECT_EQ(pc.keys_in_buffer(), 0u);
  EXPECT_EQ(pc.shift_flags(), flags);
  EXPECT_EQ(status3(), status);
  EXPECT_EQ(pc.keyboard_controller().acknowledgements(), acks + bytes.size());
  EXPECT_EQ(pc.keyboard_controller().waiting(), 0u) << "a byte was left undelivered";
  EXPECT_TRUE(handed_on.empty()) << "the previous handler saw " << handed_on.size() << " bytes";
  // Every byte was ended, so a pass-through press still gets through, read as a plain Esc.
  deliver(pc, {0x01});
  ASSERT_EQ(pc.keys_in_buffer(), 1u);
  EXPECT_EQ(machine::read_key(pc), 0x011B);
}

// No byte in these lists is 0x01, 0x4A or 0x4E. The releases 0x81, 0xCA and 0xCE differ from those
// presses in bit 7 alone, so they show that the filter compares the full byte.
INSTANTIATE_TEST_SUITE_P(
    OtherKeysAndAllReleases, KeyFilterDrops,
    ::testing::Values(DroppedCase{"LetterPressAndRelease", {0x1E, 0x9E}},
                      DroppedCase{"ReleasesOfThePassThroughKeys", {0x81, 0xCA, 0xCE}},
                      DroppedCase{"ShiftCtrlAltHeld", {0x2A, 0x36, 0x1D, 0x38}},
                      DroppedCase{"LockKeys", {0x3A, 0xBA, 0x45, 0xC5, 0x46, 0xC6}},
                      DroppedCase{"CtrlAltDel", {0x1D, 0x38, 0x53, 0xD3, 0xB8, 0x9D}},
                      DroppedCase{"ExtendedKeysWithPrefix",
                                  {0xE0, 0x1C, 0xE0, 0x9C, 0xE0, 0x4B, 0xE0, 0xCB}},
                      DroppedCase{"Pause", {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}},
                      DroppedCase{"PrintScreen", {0xE0, 0x2A, 0xE0, 0x37, 0xE0, 0xB7, 0xE0, 0xAA}},
                      DroppedCase{"KeyboardReplies", {0xFA, 0xFE, 0xAA, 0xEE, 0x00, 0xFF}},
                      DroppedCase{"TypematicRepeatOfALetter", {0x1E, 0x1E, 0x1E, 0x1E, 0x9E}}),
    [](const auto& info) { return std::string(info.param.name); });

// A press the filter lets through, with the word the BIOS then stores for it: scan code in the
// high byte, ASCII in the low one. Esc is 0x011B, from scan code 0x01 and character 0x1B.
struct PassCase {
  const char* name;
  std::uint8_t code;
  std::uint16_t key;
  friend void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }
};

class KeyFilterPasses : public KeyFilter, public ::testing::WithParamInterface<PassCase> {};

// The filter must hand on the press without acknowledging it or ending the interrupt, since the
// previous handler does both. The watcher reads through the port, so its read is recorded right
// behind the filter's own.
TEST_P(KeyFilterPasses, HandsThePressToThePreviousHandlerWithTheByteStillInPort60h) {
  const PassCase& c = GetParam();
  // A previous handler that is not the BIOS, so what it sees is what the filter left it.
  std::vector<std::uint8_t> seen;
  pc.define_routine(kWatcher, [&seen](pc::Pc& p) {
    seen.push_back(p.in8(pc::kKeyboardData));
    p.jump(pc::kBiosKeyboardHandler);
  });
  set_vector9(pc, kWatcher);
  sequence::install_key_filter(program);
  record_ports();
  deliver(pc, {c.code});
  EXPECT_EQ(seen, std::vector<std::uint8_t>{c.code});
  // Fatal, because the next two checks index the list.
  ASSERT_GE(ports.size(), 2u);
  EXPECT_EQ(ports[0], (Port{false, 0x60, c.code})) << "the filter's one read";
  EXPECT_EQ(ports[1], (Port{false, 0x60, c.code}))
      << "the previous handler's read, nothing between";
  EXPECT_EQ(pc.keyboard_controller().acknowledgements(), 1u) << "only the BIOS acknowledged";
  EXPECT_EQ(pc.interrupt_controller().in_service(), 0);
  ASSERT_EQ(pc.keys_in_buffer(), 1u);
  EXPECT_EQ(machine::read_key(pc), c.key);
}

TEST_P(KeyFilterPasses, AddsOneKeyPerRepeatedPressOfAHeldKey) {
  const PassCase& c = GetParam();
  sequence::install_key_filter(program);
  // Four presses and one release go in; the release is dropped, so four keys remain.
  deliver(pc, {c.code, c.code, c.code, c.code, static_cast<std::uint8_t>(c.code | 0x80)});
  EXPECT_EQ(pc.keys_in_buffer(), 4u);
}

INSTANTIATE_TEST_SUITE_P(EscAndKeypadMinusAndPlus, KeyFilterPasses,
                         ::testing::Values(PassCase{"Esc", 0x01, 0x011B},
                                           PassCase{"KeypadMinus", 0x4A, 0x4A2D},
                                           PassCase{"KeypadPlus", 0x4E, 0x4E2B}),
                         [](const auto& info) { return std::string(info.param.name); });

// The BIOS sees the shift go down but not come up, because the filter drops 0xAA. Its flag
// therefore stays set after removal, and the next A key arrives as 0x1E41, a capital letter. This
// is behaviour to preserve.
TEST_F(KeyFilter, AShiftHeldAtInstallationAndReleasedUnderTheFilterStillCountsAsHeld) {
  deliver(pc, {0x2A});
  sequence::install_key_filter(program);
  deliver(pc, {0xAA});
  sequence::remove_key_filter(program);
  EXPECT_EQ(pc.shift_flags() & pc::bda::kLeftShift, pc::bda::kLeftShift);
  deliver(pc, {0x1E, 0x9E});
  ASSERT_EQ(pc.keys_in_buffer(), 1u);
  EXPECT_EQ(machine::read_key(pc), 0x1E41) << "the letter comes shifted";
}

TEST_F(KeyFilter, AfterRemovalThePreviousHandlerGetsEveryByteAgain) {
  sequence::install_key_filter(program);
  sequence::remove_key_filter(program);
  // The first letter is typed with shift down and the second after its release, so the results are
  // 0x1E41 for "A" and 0x3062 for "b".
  deliver(pc, {0x2A, 0x1E, 0x9E, 0xAA, 0x30, 0xB0});
  EXPECT_EQ(pc.shift_flags(), 0);
  ASSERT_EQ(pc.keys_in_buffer(), 2u);
  EXPECT_EQ(machine::read_key(pc), 0x1E41);
  EXPECT_EQ(machine::read_key(pc), 0x3062);
}

// --- the filter in the whole run ---

// Records vector 9 at every retrace wait besides what RecordingHost records.
class VectorHost : public RecordingHost {
 public:
  // The vector is sampled before the base class handles the wait, and the base class's answer is
  // passed on so that scripted keys and stops work as usual.
  bool retrace_wait_begins(const pc::Pc& pc, std::uint64_t wait_index) override {
    vectors.push_back(pc.vector(pc::kKeyboardVector));
    return RecordingHost::retrace_wait_begins(pc, wait_index);
  }
  std::vector<FarPtr> vectors;
};

// Esc arrives in wait 3, which makes four waits, 0 to 3, each with the filter in place. The slot
// keeps the BIOS address after the vector has been restored.
TEST(KeyFilterInTheRun, HoldsVector9FromTheModeSwitchToTheEndingKeyAndRestoresItAfter) {
  auto image = ImageBuilder().build();
  pc::Pc pc;
  VectorHost host;
  host.key_at(3, {kEscPress});
  ASSERT_TRUE(run_presentation(image, pc, host));
  ASSERT_EQ(host.vectors.size(), 4u);
  for (const FarPtr v : host.vectors) EXPECT_EQ(v, sequence::kKeyFilterAddress);
  EXPECT_EQ(vector9(pc), kBiosHandler);
  EXPECT_EQ(slot(image), kBiosHandler);
}

class KeyFilterInTheRunEndsOn : public ::testing::TestWithParam<PassCase> {};

// Retraces 1 and 2 bring letters, modifiers, releases and prefixed keys, none of which may end the
// loop. The press in wait 4 ends it after that frame, so five waits are recorded. The ending key
// is taken out of the buffer.
TEST_P(KeyFilterInTheRunEndsOn, ThePressOnlyAfterTheFrameInWhichItArrives) {
  auto image = ImageBuilder().build();
  pc::Pc pc;
  RecordingHost host;
  // Everything but the press before it, in the same retraces as the frames it should not end.
  host.key_at(1, {0x1E, 0x9E, 0x2A, 0x1D, 0x38, 0x53, 0xD3});
  host.key_at(2, {0x81, 0xCA, 0xCE, 0xE0, 0x48, 0xE0, 0xC8, 0x3A, 0xBA});
  host.key_at(4, {GetParam().code});
  ASSERT_TRUE(run_presentation(image, pc, host));
  EXPECT_EQ(host.frames.size(), 5u);
  EXPECT_EQ(pc.keys_in_buffer(), 0u);
  EXPECT_EQ(pc.shift_flags(), 0) << "shift, ctrl and alt were never seen held";
}

INSTANTIATE_TEST_SUITE_P(EscAndKeypadMinusAndPlus, KeyFilterInTheRunEndsOn,
                         ::testing::Values(PassCase{"Esc", 0x01, 0x011B},
                                           PassCase{"KeypadMinus", 0x4A, 0x4A2D},
                                           PassCase{"KeypadPlus", 0x4E, 0x4E2B}),
                         [](const auto& info) { return std::string(info.param.name); });

// The loop ends on whatever key is in the buffer, without asking which. The filter limits what can
// enter while it is installed, but does not clear what was typed earlier.
TEST(KeyFilterInTheRun, AKeyInTheBufferBeforeInstallationEndsTheLoopAfterTheFirstFrame) {
  auto image = ImageBuilder().build();
  pc::Pc pc;
  deliver(pc, {0x1E, 0x9E});  // typed before the run, a key the filter would have dropped
  ASSERT_EQ(pc.keys_in_buffer(), 1u);
  RecordingHost host;
  ASSERT_TRUE(run_presentation(image, pc, host));
  EXPECT_EQ(host.frames.size(), 1u);
  EXPECT_EQ(pc.keys_in_buffer(), 0u);
}

TEST(KeyFilterInTheRun, RepeatsOfAHeldEscAfterTheEndingOneStayInTheBuffer) {
  auto image = ImageBuilder().build();
  pc::Pc pc;
  RecordingHost host;
  // The three presses arrive in the same wait. The loop takes one key and ends, which leaves two
  // for whatever reads the buffer next.
  host.key_at(2, {kEscPress, kEscPress, kEscPress});
  ASSERT_TRUE(run_presentation(image, pc, host));
  EXPECT_EQ(host.frames.size(), 3u);
  EXPECT_EQ(pc.keys_in_buffer(), 2u);
}

class KeysDuringTheExitTransition : public ::testing::TestWithParam<std::uint8_t> {};

// The filter is already removed when the exit transition runs, so a shifted letter typed then
// reaches the BIOS and is stored as 0x1E41. The transition neither reads it nor stops for it. The
// Esc release adds no key.
TEST_P(KeysDuringTheExitTransition, ReachTheBufferAndStayThere) {
  auto image = ImageBuilder().set(fields::exit_effect, GetParam()).build();
  pc::Pc pc;
  RecordingHost host;
  host.key_at(2, {kEscPress});
  // The ending frame is wait 2; the exit transition's first retrace is wait 3.
  host.key_at(3, {0x2A, 0x1E, 0x9E, 0xAA, kEscRelease});
  ASSERT_TRUE(run_presentation(image, pc, host));
  // Without a fourth wait the bytes scripted for wait 3 would not be delivered, and the checks
  // below would prove nothing.
  ASSERT_GT(host.frames.size(), 3u) << "the exit transition waited for no retrace";
  ASSERT_EQ(pc.keys_in_buffer(), 1u);
  EXPECT_EQ(machine::read_key(pc), 0x1E41);
}

INSTANTIATE_TEST_SUITE_P(WaitingExits, KeysDuringTheExitTransition,
                         ::testing::Values(image::EXIT_TILES, image::EXIT_DROP),
                         [](const auto& info) {
                           return std::string(info.param == image::EXIT_TILES ? "Tiles" : "Drop");
                         });

// --- the filter through the headless player ---

class KeyFilterEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run at the same time out of each other's
    // directories.
    dir_ = std::filesystem::temp_directory_path() /
           ("vgaintro-keys-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    image::write_executable_file(dir_ / "intro.exe", ImageBuilder().build());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Plays the fixture with the key script and returns the trace's last line.
  std::string play(const std::string& keys) {
    const auto trace = dir_ / "trace";
    const std::string cmd = std::string(VGAINTRO_BINARY) + " play " +
                            (dir_ / "intro.exe").string() + " --headless --keys " + keys +
                            " --trace " + trace.string() + " >" + (dir_ / "out").string() + " 2>" +
                            (dir_ / "err").string();
    const int raw = std::system(cmd.c_str());
    // EXPECT and not ASSERT, because gtest's fatal checks can be used only in functions that
    // return void.
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << cmd;
    std::ifstream in(trace);
    std::string line;
    std::string last;
    while (std::getline(in, line)) last = line;
    // Stays empty if the trace is missing or has no lines, which then fails the caller's
    // comparison with the expected start.
    return last;
  }

  std::filesystem::path dir_;
};

// Each pair is offset, then segment: 59783 is 0xE987 and 61440 is 0xF000, so both the vector and
// the slot hold F000:E987.
constexpr const char* kBiosVectors = "\"vector9\":[59783,61440],\"vector_slot\":[59783,61440]";

TEST_F(KeyFilterEndToEnd, OnlyTheKeypadMinusPressEndsTheRunAndVector9IsTheBiosHandlerAgain) {
  // The press at retrace 6 ends the run after seven retraces, 0 to 6. The release that "kp-"
  // schedules for retrace 7 therefore lies beyond the end of the run.
  const std::string end = play("a@1,lshift@2,ctrl@2,alt@2,0xE0@3,0x4B@3,0xE0@3,0xCB@3,kp-@6");
  EXPECT_EQ(end.rfind("{\"end\":true,\"exit_code\":0,\"retraces\":7,", 0), 0u) << end;
  EXPECT_NE(end.find(std::string(kBiosVectors) + ",\"keys_in_buffer\":0}"), std::string::npos)
      << end;
}

TEST_F(KeyFilterEndToEnd, RepeatsOfAHeldEscAfterTheEndingOneAreLeftInTheBuffer) {
  // Raw bytes give three presses with no releases, as a held key does. One ends the run in retrace
  // 2 and the other two stay in the buffer.
  const std::string end = play("0x01@2,0x01@2,0x01@2");
  EXPECT_EQ(end.rfind("{\"end\":true,\"exit_code\":0,\"retraces\":3,", 0), 0u) << end;
  EXPECT_NE(end.find(std::string(kBiosVectors) + ",\"keys_in_buffer\":2}"), std::string::npos)
      << end;
}

}  // namespace
}  // namespace vgaintro::testing
