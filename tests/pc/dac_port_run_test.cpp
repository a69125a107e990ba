// A run of writes to the DAC data port (REP OUTSB, the BIOS block call) leaves the DAC exactly
// as the same bytes written one OUT at a time: registers, write index, the component the next
// write goes to, and what the read port returns.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "machine/display_services.hpp"
#include "pc/pc.hpp"
#include "pc/ports.hpp"

namespace vgaintro::pc {
namespace {

struct RunCase {
  const char* name;
  std::uint8_t first;      // written to 3C8h before anything else
  std::size_t lead_in;     // single OUTs before the run (a register half written)
  std::size_t run_length;  // bytes of the run
};

// Bytes with the top bits set too, so the 6-bit mask matters.
std::vector<std::uint8_t> pattern(std::size_t n, unsigned seed) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i)
    bytes[i] = static_cast<std::uint8_t>(seed + 37 * i + (i >> 3));
  return bytes;
}

// Everything a program can observe through the ports after the run: the write index, where the
// next three writes land (the pending component), and all 768 components read back from 3C7h.
std::vector<std::uint8_t> observe(Pc& pc) {
  std::vector<std::uint8_t> seen{pc.in8(kDacWriteIndex)};
  for (const std::uint8_t b : {0x15, 0x2A, 0x3F}) pc.out8(kDacData, b);
  seen.push_back(pc.in8(kDacWriteIndex));
  pc.out8(kDacReadIndex, 0);
  for (int i = 0; i < 768; ++i) seen.push_back(pc.in8(kDacData));
  return seen;
}

class DacPortRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(DacPortRun, LeavesTheSameStateAsSingleWrites) {
  const RunCase& c = GetParam();
  const auto lead = pattern(c.lead_in, 3);
  const auto run = pattern(c.run_length, 101);
  Pc single;
  Pc bulk;
  for (Pc* pc : {&single, &bulk}) {
    pc->out8(kDacWriteIndex, c.first);
    for (const std::uint8_t b : lead) pc->out8(kDacData, b);
  }
  for (const std::uint8_t b : run) single.out8(kDacData, b);
  bulk.out8_run(kDacData, run);
  EXPECT_EQ(observe(bulk), observe(single));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, DacPortRun,
    ::testing::Values(RunCase{"Empty", 7, 0, 0}, RunCase{"OneComponent", 7, 0, 1},
                      RunCase{"TwoComponents", 7, 0, 2}, RunCase{"OneRegister", 7, 0, 3},
                      RunCase{"FinishesAHalfWrittenRegister", 7, 2, 1},
                      RunCase{"HalfWrittenThenWholeRegisters", 9, 1, 3 * 20 + 2},
                      RunCase{"WholePalette", 0, 0, 768},
                      RunCase{"WrapsAfterColour255", 250, 0, 3 * 10},
                      RunCase{"WrapsAndEndsMidRegister", 255, 2, 3 * 300 + 1},
                      RunCase{"MoreThanTwoWrapsAround", 128, 0, 3 * 700}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DacPortRunWatched, AMonitorSeesEveryByteOfTheRun) {
  Pc pc;
  std::vector<std::uint8_t> seen;
  pc.set_port_monitor([&](const PortAccess& a) {
    if (a.write && a.port == kDacData) seen.push_back(a.value);
  });
  const auto run = pattern(3 * 5 + 1, 11);
  machine::write_dac_run(pc, 40, run);
  EXPECT_EQ(seen, run);
  EXPECT_EQ(pc.dac().write_index(), 45);
  EXPECT_EQ(pc.dac().registers()[44 * 3 + 2], run[14] & 0x3F);
}

TEST(DacPortRunBios, BlockWriteOfIntTenMatchesOneOutPerByte) {
  // INT 10h AX=1012h, 300 registers from 200 (the index wraps), the table in conventional
  // memory at 0050h:0010h.
  const FarPtr table{0x0050, 0x0010};
  const auto bytes = pattern(900, 5);
  Pc bios;
  Pc single;
  for (Pc* pc : {&bios, &single}) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      pc->write8({table.segment, static_cast<std::uint16_t>(table.offset + i)}, bytes[i]);
    }
  }
  machine::write_dac_block(bios, 200, 300, table);
  single.out8(kDacWriteIndex, 200);
  for (const std::uint8_t b : bytes) single.out8(kDacData, b);
  EXPECT_EQ(observe(bios), observe(single));
}

}  // namespace
}  // namespace vgaintro::pc
