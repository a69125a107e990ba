// The golden runs on the native core: each pinned retrace shows what it showed when the run was
// recorded. With VGAINTRO_GOLDEN_OUT=FILE each run's digest as it is now is also written to FILE,
// one "name<TAB>crc" line per run, for `make golden` (tests/golden/regenerate.sh) to put in the
// table.
#include "golden_runs.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "recording_host.hpp"
#include "run/key_script.hpp"
#include "run/machine_digest.hpp"
#include "run/trace_writer.hpp"

namespace vgaintro::testing {
namespace {

class TraceLineHost : public RecordingHost {
 public:
  bool retrace_wait_begins(const pc::Pc& pc, std::uint64_t wait_index) override {
    const std::string line = run::retrace_line(pc, wait_index);
    lines[wait_index] = run::crc_hex(
        run::crc32_of(std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size())));
    return wait_index < kGoldenRetraceBound;
  }
  std::map<std::uint64_t, std::string> lines;
};

TEST(GoldenRuns, EachRetraceShowsWhatItShowedWhenTheRunWasRecorded) {
  const char* out_name = std::getenv("VGAINTRO_GOLDEN_OUT");
  std::ofstream out;
  if (out_name != nullptr) out.open(out_name, std::ios::trunc);
  for (const GoldenRun& run : golden_runs()) {
    auto image = run.image();
    pc::Pc pc;
    TraceLineHost host;
    for (const run::KeyEvent& k : run::parse_key_script(run.keys)) {
      host.key_at(k.wait_index, {k.byte});
    }
    run_presentation(image, pc, host);
    ASSERT_TRUE(host.lines.contains(run.retrace)) << run.name;
    if (out.is_open()) out << run.name << '\t' << host.lines[run.retrace] << '\n';
    EXPECT_EQ(host.lines[run.retrace], run.line_crc) << run.name;
  }
}

}  // namespace
}  // namespace vgaintro::testing
