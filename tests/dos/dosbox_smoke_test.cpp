// The demo's executable form on a real DOS emulator: DOSBox under a virtual X server runs it
// unattended, it shows the picture in mode 13h, ends on Esc, its standard output (redirected to
// a file by DOS) holds the cursor text, and DOSBox exits. DOSBox's timing is its own, so the
// test compares a still picture, not frame numbers. A second run records DOSBox's own video
// capture of every emulated frame of a rise and a drop and compares each frame with the native
// engine's screens of the same transitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "decoded_video.hpp"
#include "demo/demo_intro.hpp"
#include "dosbox_session.hpp"
#include "image/executable_form.hpp"
#include "image/fields.hpp"
#include "image/named_values.hpp"
#include "pc/video_modes.hpp"
#include "recording_host.hpp"
#include "render/colour.hpp"
#include "render/mode13_scanout.hpp"
#include "shell_commands.hpp"
#include "temp_dir.hpp"

namespace vgaintro {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kWidth = 320;
constexpr int kHeight = 200;

// The demo as the native engine shows it: the RGB of every pixel whose colour stays the same
// over many frames (the picture outside the scroller band and the cycled colours).
struct StillPicture {
  std::vector<std::uint8_t> rgb;
  std::vector<bool> still;
};

StillPicture native_still_picture() {
  image::IntroImage image = demo::make_demo_intro();
  pc::Pc pc;
  testing::RecordingHost host;
  host.keep_frame_buffers(true);
  // The demo fades the text screen out (64 retraces) and brings the picture in tile by tile
  // (160): from retrace 260 on it is whole, and the scroller runs.
  host.stop_at(520);
  testing::run_presentation(image, pc, host);
  const auto& first = host.frames.at(260);
  StillPicture s{std::vector<std::uint8_t>(kWidth * kHeight * 3),
                 std::vector<bool>(kWidth * kHeight, true)};
  for (int i = 0; i < kWidth * kHeight; ++i) {
    const int c = first.frame_buffer[i];
    for (int k = 0; k < 3; ++k) s.rgb[3 * i + k] = render::dac_to_8bit(first.dac[3 * c + k]);
    for (std::size_t later = 280; later < host.frames.size(); later += 20) {
      const auto& f = host.frames[later];
      const int d = f.frame_buffer[i];
      for (int k = 0; k < 3; ++k)
        s.still[i] = s.still[i] && f.dac[3 * d + k] == first.dac[3 * c + k];
    }
  }
  return s;
}

// How many of the still pixels there are, and how many of them `rgb` shows (within four
// levels a component: DOSBox widens the display's six bits its own way).
std::pair<int, int> still_pixels_shown(const StillPicture& expected, const std::string& rgb) {
  if (rgb.size() != static_cast<std::size_t>(kWidth * kHeight * 3)) return {0, 0};
  int still = 0;
  int matching = 0;
  for (int i = 0; i < kWidth * kHeight; ++i) {
    if (!expected.still[i]) continue;
    ++still;
    bool close = true;
    for (int k = 0; k < 3; ++k) {
      const int d = static_cast<std::uint8_t>(rgb[3 * i + k]) - expected.rgb[3 * i + k];
      close = close && d >= -4 && d <= 4;
    }
    matching += close;
  }
  return {still, matching};
}

class DosboxSmoke : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string missing = testing::DosboxSession::missing_program(); !missing.empty()) {
      GTEST_SKIP() << missing;
    }
    dir_.emplace();
    dosbox_.emplace(dir_->path());
    if (!dosbox_->start_display()) GTEST_SKIP() << "no X server could be started (Xvfb)";
  }
  void TearDown() override {
    dosbox_.reset();
    dir_.reset();
  }

  std::optional<testing::TempDir> dir_;  // the session's folder: it goes after the session
  std::optional<testing::DosboxSession> dosbox_;
};

TEST_F(DosboxSmoke, RunsTheDemoInMode13hEndsOnEscAndWritesTheCursorText) {
  if (!testing::have_program("import")) {
    GTEST_SKIP() << "import is not installed (Debian package imagemagick)";
  }
  image::write_executable_file(dosbox_->drive_c() / "INTRO.EXE", demo::make_demo_intro());
  if (!dosbox_->start_dosbox("INTRO.EXE > OUT.TXT")) {
    GTEST_SKIP() << "DOSBox does not start here: " << dosbox_->log();
  }
  // Mode 13h is up when the window takes its size (about a second); an Esc sent earlier is lost.
  ASSERT_TRUE(dosbox_->wait_for_mode13h()) << dosbox_->log();

  // Past the entry (the tiles take 2.3 s from the mode set): the picture is on show with its
  // palette and the scroller runs. The native picture is made meanwhile.
  const StillPicture expected = native_still_picture();
  const auto shown = [&](const std::string& rgb) { return still_pixels_shown(expected, rgb); };
  const std::string rgb = dosbox_->wait_for_picture(
      [&](const std::string& rgb) {
        const auto [still, matching] = shown(rgb);
        return still > 0 && matching >= still * 99 / 100;
      },
      30s);
  ASSERT_EQ(rgb.size(), static_cast<std::size_t>(kWidth * kHeight * 3));
  const auto [still, matching] = shown(rgb);
  // The demo cycles its frame, stars, ground and logo: the rest of the picture stands still.
  ASSERT_GT(still, kWidth * kHeight / 3);
  EXPECT_GE(matching, still * 99 / 100) << matching << " of " << still << " still pixels";

  dosbox_->key("Escape");
  const auto status = dosbox_->wait_for_exit(10s);
  ASSERT_TRUE(status.has_value()) << "DOSBox did not exit after Esc";
  EXPECT_EQ(*status, 0);

  const image::IntroImage demo_image = demo::make_demo_intro();
  const auto cursor = fields::cursor_string.span(demo_image);
  const std::string printed(cursor.begin(), cursor.begin() + 46);
  EXPECT_EQ(testing::file_contents(dosbox_->drive_c() / "OUT.TXT"), printed);
}

// The demo's picture rising in at one scan line a frame and dropping away the same way, with a
// scroller that stands still and no colour cycling: between the transitions the screen does
// not change, so the frame DOSBox happens to be at when Esc comes does not matter.
image::IntroImage rise_and_drop_intro() {
  image::IntroImage image = demo::make_demo_intro();
  fields::startup_effect.set(image, image::STARTUP_NONE);
  fields::intro_effect.set(image, image::INTRO_RISE);
  fields::exit_effect.set(image, image::EXIT_DROP);
  fields::rise_step.set(image, std::int16_t{1});
  fields::drop_step.set(image, std::int16_t{1});
  fields::scroll_speed.set(image, std::int16_t{0});
  const auto text = fields::scroll_text.span(image);
  std::ranges::fill(text, 0);
  text[0] = ' ';
  text[1] = image::CMD_RESTART;
  return image;
}

// One screen in mode 13h as RGB, 320 pixels by 400 scan lines, the retrace it was shown at, its
// split and the colour of index 0 (what the band above the split shows).
struct NativeScreen {
  std::uint64_t retrace = 0;
  std::uint16_t line_compare = 0;
  std::array<std::uint8_t, 3> blank{};
  std::vector<std::uint8_t> rgb;
};

// Keeps each screen the native engine shows in mode 13h that differs from the one before.
class ScreenKeeper : public testing::RecordingHost {
 public:
  bool retrace_wait_begins(const pc::Pc& pc, std::uint64_t wait_index) override {
    if (pc.video_mode() == pc::kMode13) {
      std::vector<std::uint8_t> rgb =
          render::to_rgb(render::scan_out_mode13(pc), pc.dac().registers());
      if (screens.empty() || screens.back().rgb != rgb) {
        const auto dac = pc.dac().registers();
        screens.push_back({wait_index,
                           pc.crtc().line_compare(),
                           {render::dac_to_8bit(dac[0]), render::dac_to_8bit(dac[1]),
                            render::dac_to_8bit(dac[2])},
                           std::move(rgb)});
      }
    }
    return RecordingHost::retrace_wait_begins(pc, wait_index);
  }
  std::vector<NativeScreen> screens;
};

constexpr std::size_t kRowBytes = kWidth * 3;

// The display's 6-bit components widened to 8 bits: DOSBox and the native renderer may round
// one step apart.
bool same_colour(std::uint8_t a, std::uint8_t b) { return a - b <= 1 && b - a <= 1; }

bool rows_match(const std::uint8_t* captured, const std::uint8_t* native) {
  for (std::size_t i = 0; i < kRowBytes; ++i) {
    if (!same_colour(captured[i], native[i])) return false;
  }
  return true;
}

// DOSBox captures mode 13h at 200 rows, one for each doubled pair of scan lines: a captured row
// must show one of its pair, the same one of each pair throughout a frame.
bool frame_matches(const std::vector<std::uint8_t>& captured, const NativeScreen& native) {
  for (int line_of_pair = 0; line_of_pair < 2; ++line_of_pair) {
    bool all = true;
    for (int row = 0; row < kHeight && all; ++row) {
      all =
          rows_match(&captured[row * kRowBytes], &native.rgb[(2 * row + line_of_pair) * kRowBytes]);
    }
    if (all) return true;
  }
  return false;
}

// Rows from the top of the captured frame that are wholly `blank` (the colour of index 0).
int blank_rows(const std::vector<std::uint8_t>& frame, const std::uint8_t* blank) {
  for (int row = 0; row < kHeight; ++row) {
    for (int x = 0; x < kWidth; ++x) {
      for (int k = 0; k < 3; ++k) {
        if (!same_colour(frame[row * kRowBytes + 3 * x + k], blank[k])) return row;
      }
    }
  }
  return kHeight;
}

// True when the frame is some rows of `blank` above the first rows of the whole picture
// `shown` (200 captured rows): nothing of the picture above the split. The picture's own
// blank rows at its top may be on either side of the split.
bool blank_above_picture(const std::vector<std::uint8_t>& frame,
                         const std::vector<std::uint8_t>& shown, const std::uint8_t* blank) {
  const int band = blank_rows(frame, blank);
  const int picture_band = blank_rows(shown, blank);
  for (int split = std::max(0, band - picture_band); split <= band; ++split) {
    bool all = true;
    for (int row = split; row < kHeight && all; ++row) {
      all = rows_match(&frame[row * kRowBytes], &shown[(row - split) * kRowBytes]);
    }
    if (all) return true;
  }
  return false;
}

// The captured rows of a native screen, each from the second scan line of its pair: at split 0
// the first scan line is above the split and the picture's rows start on the second.
std::vector<std::uint8_t> captured_rows(const NativeScreen& native) {
  std::vector<std::uint8_t> rows(kHeight * kRowBytes);
  for (int row = 0; row < kHeight; ++row) {
    std::copy_n(&native.rgb[(2 * row + 1) * kRowBytes], kRowBytes, &rows[row * kRowBytes]);
  }
  return rows;
}

TEST_F(DosboxSmoke, CapturedFramesOfTheRiseAndTheDropAreTheNativeScreens) {
  const image::IntroImage intro = rise_and_drop_intro();
  image::write_executable_file(dosbox_->drive_c() / "INTRO.EXE", intro);
  // The shell's pause holds the intro back until the capture is on. DOSBox writes a capture
  // file for each video mode, so the mode 13h part is a file of its own.
  if (!dosbox_->start_dosbox("pause\nINTRO.EXE > OUT.TXT")) {
    GTEST_SKIP() << "DOSBox does not start here: " << dosbox_->log();
  }
  ASSERT_TRUE(dosbox_->start_capture())
      << "DOSBox's video capture did not start: " << dosbox_->log();
  dosbox_->key("space");
  ASSERT_TRUE(dosbox_->wait_for_mode13h()) << dosbox_->log();

  // The native screens meanwhile: the rise (two retraces and 400 splits from the mode set), the
  // still picture, Esc, the drop (402 splits).
  image::IntroImage native_image = intro;
  pc::Pc pc;
  ScreenKeeper native;
  native.key_at(600, {testing::kEscPress});
  native.key_at(601, {testing::kEscRelease});
  native.stop_at(1400);
  ASSERT_TRUE(testing::run_presentation(native_image, pc, native));
  ASSERT_GT(native.screens.size(), 700U);
  const std::uint64_t esc_retrace = 600;
  // The whole picture as the rise leaves it, and as the drop takes it (with the blank strip
  // the scroller drew along its path meanwhile): the screens at split 0.
  const auto risen = std::ranges::find_if(
      native.screens, [](const NativeScreen& s) { return s.line_compare == 0; });
  const auto dropping = std::ranges::find_if(
      native.screens, [&](const NativeScreen& s) { return s.retrace > esc_retrace; });
  ASSERT_NE(risen, native.screens.end());
  ASSERT_NE(dropping, native.screens.begin());
  ASSERT_EQ((dropping - 1)->line_compare, 0);
  const std::array<std::vector<std::uint8_t>, 2> whole = {captured_rows(*risen),
                                                          captured_rows(*(dropping - 1))};

  // The rise takes about 5.8 s; Esc once the window shows the whole picture, and the drop as
  // long.
  const auto risen_shown = [&](const std::string& rgb) {
    return rgb.size() == kHeight * kRowBytes &&
           frame_matches(std::vector<std::uint8_t>(rgb.begin(), rgb.end()), *risen);
  };
  ASSERT_TRUE(risen_shown(dosbox_->wait_for_picture(risen_shown, 60s)))
      << "the window does not show the whole picture after the rise";
  dosbox_->key("Escape");
  const auto status = dosbox_->wait_for_exit(30s);
  ASSERT_TRUE(status.has_value()) << "DOSBox did not exit after Esc";
  EXPECT_EQ(*status, 0);

  testing::Decoded capture;
  for (const auto& file : fs::directory_iterator(dosbox_->captures())) {
    testing::Decoded d = testing::decode(file.path());
    if (d.opened && d.width == kWidth && d.height == kHeight) capture = std::move(d);
  }
  ASSERT_FALSE(capture.frames.empty()) << "no capture of mode 13h: " << dosbox_->log();

  // Each frame on its own: rows of index 0's colour (under the palette of the mode set or the
  // picture's) above the first rows of the whole picture.
  std::set<std::array<std::uint8_t, 3>> blanks;
  for (const auto& screen : native.screens) blanks.insert(screen.blank);
  int blank_band_faults = 0;
  std::size_t first_fault = 0;
  for (std::size_t f = 0; f < capture.frames.size(); ++f) {
    const bool blank_band = std::ranges::any_of(blanks, [&](const auto& blank) {
      return std::ranges::any_of(whole, [&](const auto& picture) {
        return blank_above_picture(capture.frames[f], picture, blank.data());
      });
    });
    if (!blank_band && blank_band_faults++ == 0) first_fault = f;
  }
  EXPECT_EQ(blank_band_faults, 0) << "captured frames (of " << capture.frames.size()
                                  << ") show picture rows above the split, the first is frame "
                                  << first_fault;

  // Each captured frame is a native screen of the same stretch, in the order shown.
  std::size_t next = 0;
  std::set<std::size_t> shown;
  int unmatched = 0;
  std::size_t first_unmatched = 0;
  for (std::size_t f = 0; f < capture.frames.size(); ++f) {
    std::size_t n = next;
    while (n < native.screens.size() && !frame_matches(capture.frames[f], native.screens[n])) ++n;
    if (n == native.screens.size()) {
      if (unmatched++ == 0) first_unmatched = f;
      continue;
    }
    next = n;
    shown.insert(n);
  }
  EXPECT_EQ(unmatched, 0) << "captured frames (of " << capture.frames.size()
                          << ") are no native screen of the transitions in their order, the "
                             "first is frame "
                          << first_unmatched;
  const auto rise_shown = std::ranges::count_if(
      shown, [&](std::size_t n) { return native.screens[n].retrace <= esc_retrace; });
  const auto drop_shown = static_cast<std::ptrdiff_t>(shown.size()) - rise_shown;
  EXPECT_GE(rise_shown, 150) << "screens of the rise in the capture";
  EXPECT_GE(drop_shown, 150) << "screens of the drop in the capture";
}

}  // namespace
}  // namespace vgaintro
