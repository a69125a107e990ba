// The WebAssembly build of the core (make web), run by Node, gives every golden run the same
// trace as the native player, byte for byte, on either engine: the native presentation routines
// and the image's own code on the x86 engine. Skipped when the web build or Node is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "dos/presentation_code.hpp"
#include "golden_runs.hpp"
#include "guest_programs.hpp"
#include "image/fields.hpp"
#include "io/atomic_file.hpp"
#include "shell_commands.hpp"
#include "temp_dir.hpp"

namespace vgaintro::testing {
namespace {

namespace fs = std::filesystem;

fs::path web_build_dir() {
  if (const char* dir = std::getenv("VGAINTRO_WEB_DIR")) return dir;
  return fs::path(VGAINTRO_SOURCE_DIR) / "build-web";
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// True when a source of the core or of the web player is newer than the built wasm: a stale
// build would compare an old core with the new native one.
bool stale(const fs::path& wasm) {
  const auto built = fs::last_write_time(wasm);
  for (const char* dir : {"src", "web/src"}) {
    for (const auto& entry :
         fs::recursive_directory_iterator(fs::path(VGAINTRO_SOURCE_DIR) / dir)) {
      if (entry.is_regular_file() && entry.last_write_time() > built) return true;
    }
  }
  return false;
}

// Empty when the web build is there, as new as the sources, and Node runs it.
std::string why_not_testable(const fs::path& web) {
  if (!fs::exists(web / "vgaintro-core.wasm") || !have_program("node")) {
    return "no web build in " + web.string() + " (make web) or no node";
  }
  if (stale(web / "vgaintro-core.wasm")) {
    return "the web build in " + web.string() + " is older than the sources (make web)";
  }
  return {};
}

class WasmCore : public ::testing::TestWithParam<const char*> {};

TEST_P(WasmCore, GoldenRunsGiveTheNativeTraceByteForByte) {
  const std::string engine = GetParam();
  const fs::path web = web_build_dir();
  if (const std::string why = why_not_testable(web); !why.empty()) GTEST_SKIP() << why;
  // Removed also when an assertion ends the test early.
  const TempDir dir;
  const fs::path runner = fs::path(VGAINTRO_SOURCE_DIR) / "web/tests/trace_run.mjs";
  const std::string bound = std::to_string(kGoldenRetraceBound);
  std::optional<image::IntroImage> previous_image;
  std::string previous_keys;
  for (const GoldenRun& run : golden_runs()) {
    auto image = run.image();
    // On the x86 engine the image runs the presentation's own code, whatever its code area held.
    if (engine == "x86") {
      std::ranges::copy(dos::presentation_code(), fields::code_area.span(image).begin());
    }
    // Runs that differ only in the retrace they check give the same whole trace.
    if (image == previous_image && run.keys == previous_keys) continue;
    previous_image = image;
    previous_keys = run.keys;
    const fs::path file = dir / "image.bin";
    io::write_file(file, image.bytes());
    const fs::path trace = dir / "native.jsonl";
    const std::string failure = command_output(
        std::string(VGAINTRO_BINARY) + " play " + quoted(file) + " --headless --engine " + engine +
        " --keys " + run.keys + " --max-retraces " + bound + " --trace " + quoted(trace) +
        " 2>&1 >" + quoted(dir / "out"));
    const std::string native = file_contents(trace);
    const std::string wasm =
        command_output("node " + quoted(runner) + " " + quoted(web) + " " + quoted(file) + " " +
                       run.keys + " " + bound + " " + engine + " 2>&1");
    ASSERT_GT(native.size(), 1000u) << run.name << ": " << failure;
    // Compared whole; on a difference, show where it starts.
    if (native != wasm) {
      std::size_t at = 0;
      while (at < native.size() && at < wasm.size() && native[at] == wasm[at]) ++at;
      ADD_FAILURE() << run.name << ": traces differ from byte " << at << ": native '"
                    << native.substr(at, 80) << "' wasm '" << wasm.substr(at, 80) << "'";
    }
  }
}

// Also when run as the page runs it, with the image's code suspended wherever the engine looks
// up from it (the page taking its thread back): the budget, the fault, the trace are the same.
TEST(WasmCore, TheImagesCodeEndsAndTellsAsInTheNativePlayer) {
  const fs::path web = web_build_dir();
  if (const std::string why = why_not_testable(web); !why.empty()) GTEST_SKIP() << why;
  const TempDir dir;
  const fs::path runner = fs::path(VGAINTRO_SOURCE_DIR) / "web/tests/trace_run.mjs";
  struct Program {
    const char* name;
    int status;
    bool runs_long;  // between two reads of the retrace status: the page's run is suspended
  };
  // Frames and then an endless loop; a halt, a jump where no memory answers and a processor
  // exception at once; stores without end; interrupts the PC lacks, each told once, then INT 20h.
  for (const Program program :
       {Program{"stuck_after_frames", 1, true}, Program{"halts", 1, false},
        Program{"jump_into_nothing", 1, false}, Program{"vectors_zeroed", 1, true},
        Program{"long_store_loop", 1, true}, Program{"unknown_interrupts", 0, false}}) {
    const fs::path file = dir / (std::string(program.name) + ".img");
    io::write_file(file, image_with_program(program.name).bytes());
    const CommandResult native =
        run_command(std::string(VGAINTRO_BINARY) + " play " + quoted(file) +
                        " --headless --engine x86 " + "--max-retraces 100 --trace -",
                    dir.path());
    EXPECT_EQ(native.status, program.status) << program.name << ": " << native.err;
    EXPECT_NE(native.err.find("the image's x86 code"), std::string::npos) << native.err;
    const fs::path slices = dir / "slices";
    for (const std::string mode : {"", "sliced"}) {
      const CommandResult wasm =
          run_command("VGAINTRO_SLICES_TO=" + quoted(slices) + " node " + quoted(runner) + " " +
                          quoted(web) + " " + quoted(file) + " '' 100 x86 " + mode,
                      dir.path());
      const std::string run = std::string(program.name) + " " + mode;
      EXPECT_EQ(wasm.status, native.status) << run << ": " << wasm.err;
      EXPECT_EQ(wasm.err, native.err) << run;
      EXPECT_EQ(wasm.out, native.out) << run;
    }
    EXPECT_EQ(std::stoi(file_contents(slices)) > 0, program.runs_long) << program.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, WasmCore, ::testing::Values("native", "x86"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace vgaintro::testing
