// vgaintro record, end to end: each format is recorded from a small fixture intro by the
// command, decoded here with the same libraries, and compared with what the headless player
// writes as screen.png at the same retraces (a colour-cycling frame, frames of the split-screen
// transitions, a text-mode frame of the start-up fade) and with the closing screen as the
// display shows it after the end. Timing: frame counts, durations and rates as the formats
// promise. A full disk and a signal leave no output behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <libavutil/mathematics.h>
}

#include <chrono>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "decoded_video.hpp"
#include "image/fields.hpp"
#include "image/named_values.hpp"
#include "image_builder.hpp"
#include "io/atomic_file.hpp"
#include "record/png_frames_sink.hpp"
#include "recording_host.hpp"
#include "render/colour.hpp"
#include "render/displayed_screen.hpp"
#include "render/look.hpp"
#include "render/mode13_scanout.hpp"
#include "shell_commands.hpp"

namespace vgaintro::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kEscAt = 160;
constexpr const char* kEndSeconds = "0.3";
constexpr std::uint64_t kClosingFrames = 21;  // 0.3 s of retraces, rounded

// The fixture: a start-up fade-out from text mode, the picture rising in as a split screen,
// colour cycling from the message, and the picture dropping away at the exit.
image::IntroImage fixture_image() {
  return ImageBuilder()
      .set(fields::startup_effect, image::STARTUP_FADE_OUT)
      .set(fields::intro_effect, image::INTRO_RISE)
      .set(fields::exit_effect, image::EXIT_DROP)
      .set(fields::rise_step, std::int16_t{8})
      .set(fields::drop_step, std::int16_t{8})
      .text(std::vector<std::uint8_t>{'A', image::CMD_CYCLE_ADD, 100, 110, 1, 'B', 'C',
                                      image::CMD_RESTART})
      .build();
}

// The display state of every retrace of the fixture's run, and the machine as it ended.
struct ReferenceRun {
  std::vector<FrameRecord> frames;
  std::uint64_t retraces = 0;
  std::vector<std::vector<std::uint8_t>> closing;  // RGB of each held closing frame
};

std::vector<std::uint8_t> rgb_of(const render::IndexedScreen& screen,
                                 std::span<const std::uint8_t, 768> dac) {
  return render::to_rgb(screen, dac);
}

class Recording : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("recording_test_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    image_ = dir_ / "fixture.bin";
    auto image = fixture_image();
    io::write_file(image_, image.bytes());

    reference_ = new ReferenceRun;
    pc::Pc pc;
    RecordingHost host;
    host.key_at(kEscAt, {kEscPress});
    host.key_at(kEscAt + 1, {kEscRelease});
    host.stop_at(5000);
    ASSERT_TRUE(run_presentation(image, pc, host));
    reference_->frames = host.frames;
    reference_->retraces = pc.retrace_waits();
    for (std::uint64_t k = 0; k < kClosingFrames; ++k) {
      const std::uint64_t frame = reference_->retraces + k;
      reference_->closing.push_back(
          rgb_of(render::displayed_screen(pc, frame), pc.dac().registers()));
    }
  }
  static void TearDownTestSuite() {
    delete reference_;
    fs::remove_all(dir_);
  }

  static std::uint64_t total_frames() { return reference_->retraces + kClosingFrames; }

  // Retraces worth comparing: a text-mode frame of the start-up fade (with `text`), or frames of
  // mode 13h: a palette change, a visible split as the picture rises and as it drops.
  static std::vector<std::uint64_t> chosen_retraces(bool text, bool graphics, bool even_only) {
    std::set<std::uint64_t> chosen;
    const auto& frames = reference_->frames;
    const auto pick = [&](auto predicate) {
      for (std::size_t i = 1; i < frames.size(); ++i) {
        if (even_only && i % 2 != 0) continue;
        if (predicate(frames[i - 1], frames[i])) {
          chosen.insert(i);
          return;
        }
      }
      ADD_FAILURE() << "the fixture has no such frame";
    };
    if (text) pick([](const FrameRecord&, const FrameRecord& f) { return f.mode == 3; });
    if (!graphics) return {chosen.begin(), chosen.end()};
    const auto split = [](const FrameRecord& f) {
      return f.mode == 0x13 && f.line_compare > 100 && f.line_compare < 300;
    };
    pick([&](const FrameRecord&, const FrameRecord& f) {
      return split(f) && f.wait_index < kEscAt;
    });
    // Colour cycling, after the rise and before the exit.
    pick([](const FrameRecord& before, const FrameRecord& f) {
      return before.mode == 0x13 && f.mode == 0x13 && f.dac != before.dac && f.wait_index < kEscAt;
    });
    // During the drop at the exit.
    pick([&](const FrameRecord&, const FrameRecord& f) {
      return split(f) && f.wait_index > kEscAt;
    });
    return {chosen.begin(), chosen.end()};
  }

  // What play --headless writes as screen.png at `retrace`, decoded to RGB.
  // `at` is a retrace number or "end".
  static std::vector<std::uint8_t> headless_screen(const std::string& at) {
    const fs::path snapshot = dir_ / ("snapshot_" + at);
    const std::string command = std::string(VGAINTRO_BINARY) + " play " + image_.string() +
                                " --headless --keys esc@" + std::to_string(kEscAt) +
                                " --snapshot-at " + at + " --snapshot-dir " + snapshot.string() +
                                " >" + (dir_ / "out").string();
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    Decoded png = decode(snapshot / "screen.png");
    fs::remove_all(snapshot);
    return png.frames.empty() ? std::vector<std::uint8_t>{} : png.frames[0];
  }

  static int record(const fs::path& out, const std::string& options) {
    const std::string command = std::string(VGAINTRO_BINARY) + " record " + image_.string() +
                                " -o " + out.string() + " --keys esc@" + std::to_string(kEscAt) +
                                " --end-seconds " + kEndSeconds + " " + options + " 2>" +
                                (dir_ / "stderr.txt").string();
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static std::string stderr_text() { return file_contents(dir_ / "stderr.txt"); }

  static inline fs::path dir_;
  static inline fs::path image_;
  static inline ReferenceRun* reference_ = nullptr;
};

struct FormatCase {
  const char* name;
  const char* file;
  const char* options;
  bool exact;         // decoded frames equal the display's (identity size)
  bool every_second;  // web timing
  bool text_exact;    // text-mode frames also equal (720x400, or native PNG frames)
  friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }
};

const FormatCase kFormats[] = {
    {"mkv", "out.mkv", "--size 320x400", true, false, false},
    {"mkv_ffv1", "ffv1.mkv", "--size 320x400 --codec ffv1", true, false, false},
    {"mkv_text", "text.mkv", "--size 720x400", false, false, true},
    {"png", "frames/", "", true, false, true},
    {"gif", "out.gif", "--size 320x400", true, true, false},
    {"apng", "out.apng", "--size 320x400", true, true, false},
    {"mp4", "out.mp4", "--size 320x240", false, false, false},
    {"webm", "out.webm", "--size 160x120 --quality 40", false, false, false},
};

class RecordingFormats : public Recording, public ::testing::WithParamInterface<FormatCase> {};

Decoded decode_output(const fs::path& out) {
  if (out.string().back() != '/') return decode(out);
  // PNG frames: one file per retrace, in order.
  Decoded all;
  all.opened = fs::is_directory(out);
  for (std::uint64_t n = 0;; ++n) {
    const fs::path frame = out / record::png_frame_name(n);
    if (!fs::exists(frame)) break;
    Decoded one = decode(frame);
    if (one.frames.empty()) break;
    all.width = one.width;
    all.height = one.height;
    all.frames.push_back(std::move(one.frames[0]));
  }
  return all;
}

TEST_P(RecordingFormats, DecodedFramesAndTimingAreTheRecordedRun) {
  const FormatCase& c = GetParam();
  const fs::path out = dir_ / c.file;
  ASSERT_EQ(record(out, c.options), 0) << stderr_text();
  EXPECT_NE(stderr_text().find("recorded"), std::string::npos) << stderr_text();
  const Decoded video = decode_output(out);
  ASSERT_TRUE(video.opened);
  const std::uint64_t total = total_frames();
  // Web formats keep every second retrace; an odd last one folds into the frame before.
  const std::uint64_t expected_frames = c.every_second ? total / 2 : total;
  ASSERT_EQ(video.frames.size(), expected_frames);

  for (const std::uint64_t retrace : chosen_retraces(c.text_exact, c.exact, c.every_second)) {
    const std::size_t index = c.every_second ? retrace / 2 : retrace;
    EXPECT_EQ(video.frames[index], headless_screen(std::to_string(retrace)))
        << c.name << " at " << retrace;
  }
  if (c.text_exact) {
    // The first held frame is what the headless player shows when the run has ended.
    EXPECT_EQ(video.frames[reference_->retraces], headless_screen("end")) << c.name;
    for (std::uint64_t k = 0; k < kClosingFrames; ++k) {
      EXPECT_EQ(video.frames[reference_->retraces + k], reference_->closing[k])
          << c.name << " closing frame " << k;
    }
    EXPECT_NE(reference_->closing.front(), reference_->closing.back())
        << "the held closing screen blinks its cursor";
  }
  const std::string name = c.name;
  if (name == "mp4") {
    EXPECT_EQ(video.frame_rate.num, 125875);
    EXPECT_EQ(video.frame_rate.den, 1796);
    EXPECT_EQ(av_rescale_q(video.stream_duration, video.time_base, AVRational{1796, 125875}),
              static_cast<std::int64_t>(total));
  }
  if (name == "mkv") {
    // Milliseconds from each frame number, never a rounded step added up.
    ASSERT_EQ(video.pts.size(), total);
    for (std::uint64_t n = 0; n < total; ++n) {
      const auto exact_ms = static_cast<std::int64_t>((n * 1796000 + 125875 / 2) / 125875);
      ASSERT_EQ(av_rescale_q(video.pts[n], video.time_base, AVRational{1, 1000}), exact_ms) << n;
    }
  }
  if (c.every_second) {
    std::int64_t hundredths = 0;
    for (const std::int64_t d : video.durations) {
      const std::int64_t h = av_rescale_q(d, video.time_base, AVRational{1, 100});
      EXPECT_GE(h, 2);
      EXPECT_LE(h, 4);
      hundredths += h;
    }
    EXPECT_EQ(hundredths, std::llround(static_cast<double>(total) * 100 * 1796 / 125875));
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, RecordingFormats, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Recording, BadSettingsAreUsageErrorsAndWriteNothing) {
  const struct {
    const char* file;
    const char* options;
    const char* message;
  } cases[] = {
      {"a.mkv", "--quality 20", "lossless"},        {"a.mp4", "--quality 60", "CRF"},
      {"a.mp4", "--size 321x241", "even"},          {"a.xyz", "", "--format"},
      {"f/", "--size 640x400", "own size"},         {"a.gif", "--size 0x10", "--size"},
      {"a.gif", "--look scanlines", "full colour"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(record(dir_ / c.file, c.options), 2) << c.file << " " << c.options;
    EXPECT_NE(stderr_text().find(c.message), std::string::npos) << stderr_text();
    EXPECT_FALSE(fs::exists(dir_ / c.file)) << c.file;
  }
}

// Three rows a scan line: the frame is the display's scan lines each three times, the third of
// each darkened as the look describes.
TEST_F(Recording, TheScanlineLookDarkensAGapUnderEachScanLine) {
  const fs::path out = dir_ / "scanlines.mkv";
  ASSERT_EQ(record(out, "--size 320x1200 --look scanlines"), 0) << stderr_text();
  const Decoded video = decode(out);
  const std::uint64_t retrace = chosen_retraces(false, true, false).front();
  ASSERT_GT(video.frames.size(), retrace);
  const std::vector<std::uint8_t> screen = headless_screen(std::to_string(retrace));
  const auto gains = render::row_gains(render::Look::scanlines, 400, 1200);
  ASSERT_EQ(gains.size(), 1200u);
  std::vector<std::uint8_t> expected;
  for (std::size_t row = 0; row < 1200; ++row) {
    const auto line = screen.begin() + static_cast<std::ptrdiff_t>(row / 3 * 320 * 3);
    for (auto at = line; at != line + 320 * 3; ++at) {
      expected.push_back(static_cast<std::uint8_t>((*at * gains[row] + 127) / 255));
    }
  }
  EXPECT_EQ(video.frames[retrace], expected);
  EXPECT_LT(gains[2], 255);
}

TEST_F(Recording, TheRetraceBoundStopsTheRunWithStatusThreeKeepingWhatWasShown) {
  const fs::path out = dir_ / "bounded.mkv";
  EXPECT_EQ(record(out, "--size 320x400 --max-retraces 40"), 3) << stderr_text();
  EXPECT_NE(stderr_text().find("--max-retraces"), std::string::npos) << stderr_text();
  const Decoded video = decode(out);
  ASSERT_EQ(video.frames.size(), 40u);
  EXPECT_EQ(video.frames[39].size(), 320u * 400 * 3);
}

// Files in `dir`, hidden temporaries included.
std::vector<std::string> entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

TEST_F(Recording, AFullDiskFailsNamingTheFileAndLeavesNothing) {
  const fs::path full = dir_ / "full";
  fs::create_directories(full);
  if (::mount("tmpfs", full.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "mounting a small tmpfs needs privileges this run lacks";
  }
  for (const char* name : {"out.mkv", "out.gif", "frames/"}) {
    const fs::path out = full / name;
    EXPECT_EQ(record(out, std::string(name) == "frames/" ? "" : "--size 320x400"), 1) << name;
    EXPECT_NE(stderr_text().find("No space left"), std::string::npos) << stderr_text();
    EXPECT_NE(stderr_text().find((full / name).parent_path().string()), std::string::npos)
        << stderr_text();
    EXPECT_TRUE(entries(full).empty()) << name << ": " << entries(full).front();
  }
  ::umount2(full.c_str(), MNT_DETACH);
}

TEST_F(Recording, ASignalStopsTheRunAndRemovesThePartialOutput) {
  for (const int signal_number : {SIGINT, SIGTERM}) {
    const fs::path out_dir = dir_ / ("signalled_" + std::to_string(signal_number));
    fs::create_directories(out_dir);
    const fs::path out = signal_number == SIGINT ? out_dir / "long.mp4" : out_dir / "frames/";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A long recording of the built-in demo.
      ::execl(VGAINTRO_BINARY, VGAINTRO_BINARY, "record", "-o", out.c_str(), "--length", "600",
              static_cast<char*>(nullptr));
      _exit(127);
    }
    // Wait until the recording has begun to write, then stop it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (entries(out_dir).empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(child, signal_number);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
    EXPECT_TRUE(entries(out_dir).empty()) << entries(out_dir).front();
  }
}

}  // namespace
}  // namespace vgaintro::testing
