// The golden runs on the native core: each pinned retrace shows what it showed when the run was
// recorded.
#include "golden_runs.hpp"

#include <gtest/gtest.h>

#include <map>

#include "host/key_script.hpp"
#include "host/machine_digest.hpp"
#include "host/trace_writer.hpp"
#include "recording_host.hpp"

namespace vgaintro::testing {
namespace {

// Keeps a checksum of the trace line for each retrace wait, so that a whole run can be compared
// with one pinned value.
class TraceLineHost : public RecordingHost {
 public:
  // The line is stored before the bound is tested, so the wait at kGoldenRetraceBound is still
  // recorded although it returns false.
  bool retrace_wait_begins(const pc::Pc& pc, std::uint64_t wait_index) override {
    const std::string line = host::retrace_line(pc, wait_index);
    lines[wait_index] = host::crc_hex(
        host::crc32_of(std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size())));
    return wait_index < kGoldenRetraceBound;
  }
  std::map<std::uint64_t, std::string> lines;
};

TEST(GoldenRuns, EachRetraceShowsWhatItShowedWhenTheRunWasRecorded) {
  for (const GoldenRun& run : golden_runs()) {
    auto image = run.image();
    pc::Pc pc;
    TraceLineHost host;
    // The keys are all queued before the run starts, each under its wait index.
    for (const host::KeyEvent& k : host::parse_key_script(run.keys)) {
      host.key_at(k.wait_index, {k.byte});
    }
    run_presentation(image, pc, host);
    // Checked first because operator[] below would insert an empty string for a retrace that was
    // not reached.
    ASSERT_TRUE(host.lines.contains(run.retrace)) << run.name;
    EXPECT_EQ(host.lines[run.retrace], run.line_crc) << run.name;
  }
}

}  // namespace
}  // namespace vgaintro::testing
