// The presentation's own x86 code against the native engine: each image of one table runs
// headless through `vgaintro play` with both engines and the same key list; the traces (every
// retrace's display state, data block and DAC, and the end line), the standard output and the
// exit status must be identical. One difference is the DOS program's by design: during a rise or
// a drop it keeps the band above the split inside the frame buffer (README, "The intro on
// DOS"), so on those retraces `start` and `fb_crc32` may differ, and there the screen both
// engines show (the 320 x 400 scan lines) must be the same at every retrace. Most images keep the
// limits of a well-formed intro and between them use every entry and exit effect, every command,
// odd glyph sizes and paths, speeds 0 to 4 and keys that the filter drops and passes; rows near the
// end break limits on purpose; every example project follows them, and the demo with randomised
// data blocks follows the table.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/picture_input.hpp"
#include "authoring/project_builder.hpp"
#include "demo/demo_intro.hpp"
#include "dos/presentation_code.hpp"
#include "image/executable_form.hpp"
#include "image/fields.hpp"
#include "image/named_values.hpp"
#include "image_builder.hpp"
#include "pc/host.hpp"
#include "render/mode13_scanout.hpp"
#include "run/key_script.hpp"
#include "run/presentation.hpp"
#include "run/scripted_keys.hpp"
#include "shell_commands.hpp"
#include "tools/image_report.hpp"

namespace vgaintro {
namespace {

namespace fs = std::filesystem;
using namespace image;  // named values
using Text = std::vector<std::uint8_t>;

// A fixture image that carries the presentation in its code area. Its glyphs are 5 columns
// wide, so that at speed 1 a glyph is fetched every 4 frames and a short run reads the whole
// text, commands included, several times.
struct Built {
  testing::ImageBuilder builder;
  Built() {
    const auto code = dos::presentation_code();
    std::ranges::copy(code, fields::code_area.span(builder.image()).begin());
    builder.set(fields::glyph_width, std::uint16_t{5});
  }
  Built& effects(std::uint8_t startup, std::uint8_t intro, std::uint8_t exit) {
    builder.set(fields::startup_effect, startup)
        .set(fields::intro_effect, intro)
        .set(fields::exit_effect, exit);
    return *this;
  }
  Built& text(const Text& t) {
    builder.text(t);
    return *this;
  }
  template <typename F>
  Built& with(F f) {
    f(builder);
    return *this;
  }
  [[nodiscard]] IntroImage image() const { return builder.build(); }
};

// A text that uses every command, balanced over one pass: ranges of one and two colours, delays
// 0 to 255, overlapping cycles, a copy onto its own source, one whose destination ends at
// colour 255, and restore and drop of the latest slot.
// clang-format off
const Text kEveryCommand = {
    'A', CMD_FASTER, 'B', CMD_CYCLE_ADD, 10, 20, 0, 'C', CMD_CYCLE_ADD, 15, 33, 2,
    CMD_PALETTE_COPY, 5, 11, 250, 'D', CMD_CYCLE_ADD, 100, 101, 255, CMD_CYCLE_ADD, 120, 122, 1,
    'E', CMD_CYCLE_RESTORE, CMD_SLOWER, 'F', CMD_CYCLE_DROP, CMD_PALETTE_COPY, 40, 48, 40,
    CMD_PALETTE_COPY, 40, 48, 42, CMD_CYCLE_RESTORE, 'G', CMD_CYCLE_DROP, CMD_RESTART};
// clang-format on

void tile_orders(testing::ImageBuilder& b) {
  // Every tile once in a scattered order, then repeats and codes of no tile (rows 10..15), which
  // break a limit: the cases that take these orders are out of limits.
  std::vector<std::uint8_t> reveal, erase;
  for (int i = 0; i < 160; ++i) {
    const int t = (i * 37) % 160;
    reveal.push_back(static_cast<std::uint8_t>((t / 16) << 4 | (t % 16)));
    erase.push_back(static_cast<std::uint8_t>(((159 - i) / 16) << 4 | ((159 - i) % 16)));
  }
  reveal[150] = 0x00;
  reveal[151] = 0xA3;
  reveal[152] = 0xFF;
  erase[10] = 0x9F;
  erase[11] = 0xB0;
  b.bytes(fields::reveal_order, reveal).bytes(fields::erase_order, erase);
}

void hand_drawn_path(testing::ImageBuilder& b) {
  // Runs, jumps, a step up and one down, a run that turns back, and a last stretch on the
  // bottom rows, whose band runs past the visible screen and past the end of the window
  // (wrapping to its top).
  std::vector<std::uint16_t> points;
  std::uint16_t p = 120 * 320 + 40;
  for (int j = 0; j < 180; ++j) {
    if (j == 30) p += 7;
    if (j == 60) p -= 320;
    if (j == 90) p += 640;
    if (j >= 120 && j < 126) p -= 2;
    if (j == 150) p = 196 * 320 + 100;
    points.push_back(p++);
  }
  b.set(fields::path_width, static_cast<std::uint16_t>(points.size()));
  for (std::size_t j = 0; j < points.size(); ++j) b.set(fields::column_offset, j, points[j]);
  b.set(fields::glyph_height, std::uint16_t{12});
  for (std::size_t r = 0; r < 12; ++r) {
    const std::int16_t steps[] = {0, 320, 321, -1, 320, 640, 0, 320, -320, 960, 320, 319};
    b.set(fields::row_step, r, steps[r]);
  }
}

void glyph_size(testing::ImageBuilder& b, std::uint16_t width, std::uint16_t height) {
  b.set(fields::glyph_width, width).set(fields::glyph_height, height);
  for (std::size_t code = 0; code < 256; ++code) {
    // Cells of the given size inside the sheet, some past its right edge (they take their
    // last columns from the next sheet rows).
    const auto cell = static_cast<std::uint32_t>(code % 17);
    const std::uint32_t row = (cell / 5) * (height + 1u) % (200u - height);
    b.set(fields::glyph_offset, code, static_cast<std::uint16_t>((cell % 5) * 61 + row * 320));
  }
}

struct Case {
  std::string name;
  std::function<IntroImage()> image;
  const char* keys;
  // Cases that break a limit check the choices the presentation shares with the native engine
  // there (README, "The intro on DOS").
  bool within_limits = true;
  // An example whose RGB picture this build cannot quantise (built without libimagequant).
  bool cannot_build = false;
};

// Every project under examples/ but the demo (a row of its own), as `vgaintro build` builds it.
void add_example_rows(std::vector<Case>& rows) {
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(VGAINTRO_SOURCE_DIR "/examples")) {
    if (entry.path().filename() != "demo" &&
        fs::exists(entry.path() / authoring::kProjectFileName)) {
      folders.push_back(entry.path());
    }
  }
  std::sort(folders.begin(), folders.end());
  for (const fs::path& folder : folders) {
    // Long enough for the slowest entry transition (160 tiles) and a stretch of the message.
    rows.push_back({"example " + folder.filename().string(),
                    [folder] { return authoring::build_project(folder, {}).image; }, "esc@400",
                    true, /*cannot_build=*/!authoring::can_quantise()});
  }
}

const std::vector<Case>& cases() {
  static const std::vector<Case> table = [] {
    std::vector<Case> rows = {
        {"demo", demo::make_demo_intro, "esc@300"},
        {"show, none", [] { return Built().effects(1, 1, 1).text(kEveryCommand).image(); },
         "esc@40"},
        {"fade in, fade out", [] { return Built().effects(1, 2, 2).text(kEveryCommand).image(); },
         "kp-@80"},
        {"startup fade, tiles, tiles",
         [] { return Built().effects(2, 3, 3).text(kEveryCommand).with(tile_orders).image(); },
         "kp+@200", false},  // tile codes that name no tile
        {"rise, drop",
         [] {
           return Built()
               .effects(1, 4, 4)
               .with([](auto& b) {
                 b.set(fields::rise_step, std::int16_t{8}).set(fields::drop_step, std::int16_t{9});
               })
               .image();
         },
         "esc@70"},
        {"rise whole, drop fast",
         [] {
           return Built()
               .effects(1, 4, 4)
               .with([](auto& b) {
                 b.set(fields::rise_step, std::int16_t{400})
                     .set(fields::drop_step, std::int16_t{127});
               })
               .image();
         },
         "esc@12"},
        {"no effects, drop after show",
         [] { return Built().effects(7, 0, 4).text(kEveryCommand).image(); }, "esc@25"},
        {"fade in, tiles out, odd end screen",
         [] {
           return Built()
               .effects(2, 2, 3)
               .with(tile_orders)
               .with([](auto& b) { b.set(fields::end_screen_length, std::uint16_t{101}); })
               .image();
         },
         "esc@90", false},  // tile codes that name no tile
        {"speed 0 then faster",
         [] {
           return Built()
               .text({'A', 'B', 'C', CMD_FASTER, 'D', 'E', CMD_FASTER, 'F', CMD_SLOWER, CMD_SLOWER,
                      'G', CMD_RESTART})
               .with([](auto& b) {
                 b.set(fields::scroll_speed, std::int16_t{0})
                     .set(fields::end_screen_length, std::uint16_t{0});
               })
               .image();
         },
         "esc@60"},
        {"speed 2",
         [] {
           return Built()
               .text(kEveryCommand)
               .with([](auto& b) { b.set(fields::scroll_speed, std::int16_t{2}); })
               .image();
         },
         "esc@60"},
        {"speed 3",
         [] {
           return Built()
               .text({'H', 'E', 'L', 'L', 'O', ' ', CMD_RESTART})
               .with([](auto& b) {
                 // 32 columns at speed 3: glyphs 33 apart, one stray column between them.
                 b.set(fields::scroll_speed, std::int16_t{3})
                     .set(fields::glyph_width, std::uint16_t{32});
               })
               .image();
         },
         "esc@60"},
        {"speed 4 on a hand-drawn path",
         [] {
           return Built()
               .text(kEveryCommand)
               .with(hand_drawn_path)
               .with([](auto& b) { b.set(fields::scroll_speed, std::int16_t{4}); })
               .image();
         },
         "esc@60", false},  // the last stretch's band leaves the screen
        {"glyphs 7x5",
         [] {
           return Built().text(kEveryCommand).with([](auto& b) { glyph_size(b, 7, 5); }).image();
         },
         "esc@50"},
        {"glyphs 13x50, long path",
         [] {
           return Built()
               .text({'X', 'Y', CMD_FASTER, 'Z', CMD_SLOWER, CMD_RESTART})
               .with([](auto& b) {
                 b.straight_path(400, 0, 0);
                 for (std::size_t j = 0; j < 400; ++j)
                   b.set(fields::column_offset, j, static_cast<std::uint16_t>(j * 3 + (j / 40)));
                 glyph_size(b, 13, 50);
               })
               .image();
         },
         "esc@45"},
        {"glyphs 255x1 at speed 4",
         [] {
           return Built()
               .text({'Q', 'R', CMD_RESTART})
               .with([](auto& b) {
                 glyph_size(b, 255, 1);
                 b.set(fields::scroll_speed, std::int16_t{4});
               })
               .image();
         },
         "esc@40"},
        {"glyphs 1 wide",
         [] {
           return Built().text(kEveryCommand).with([](auto& b) { glyph_size(b, 1, 31); }).image();
         },
         "esc@40"},
        {"a band row across the end of the window",
         [] {
           return Built()
               .text(kEveryCommand)
               .with([](auto& b) {
                 // Row 1 lies at 65,530 + j: its points run on past FFFFh to the window's top.
                 b.straight_path(20, 300, 199)
                     .set(fields::glyph_height, std::uint16_t{3})
                     .set(fields::row_step, 1, std::int16_t{1550})
                     .set(fields::row_step, 2, std::int16_t{320});
               })
               .image();
         },
         "esc@30", false},  // a band that leaves the screen
        {"filtered and passed keys", [] { return Built().text(kEveryCommand).image(); },
         "a@3,lshift@5,0xE0@7,0x4B@7,0xCB@8,0x81@9,space@10,0xCA@12,kp+@20,esc@21,a@24"},
        {"key during the startup fade ends after one frame",
         [] { return Built().effects(2, 1, 2).image(); }, "esc@5"},
        {"keys in the exit stay in the buffer",
         [] { return Built().effects(1, 1, 3).with(tile_orders).image(); }, "esc@10,esc@30,b@40",
         false},  // tile codes that name no tile
        // ---- beyond the limits
        {"a glyph past the end of the sheet reads on into the data block",
         [] {
           return Built()
               .text({'A', 'B', CMD_RESTART})
               .with([](auto& b) { b.set(fields::glyph_offset, 'A', std::uint16_t{63990}); })
               .image();
         },
         "esc@40", false},
        {"a text without restart, and one without glyphs",
         [] {
           return Built()
               .text(Text{'A', 'B', 'C'})
               .with([](auto& b) {
                 b.set(fields::scroll_speed, std::int16_t{0});  // a fetch every frame
                 auto text = fields::scroll_text.span(b.image());
                 std::fill(text.begin() + 3, text.end(), CMD_FASTER);
                 text[3990] = CMD_SLOWER;
               })
               .image();
         },
         "esc@30", false},
        {"cycles beyond twenty, pops of none, empty ranges, copies past colour 255",
         [] {
           Text t = {CMD_CYCLE_DROP, CMD_CYCLE_RESTORE, 'A'};
           for (int i = 0; i < 22; ++i) {
             for (std::uint8_t b : {CMD_CYCLE_ADD, std::uint8_t(10 * i), std::uint8_t(10 * i + 3),
                                    std::uint8_t(i % 3)})
               t.push_back(b);
           }
           for (std::uint8_t b :
                {CMD_CYCLE_ADD, std::uint8_t{50}, std::uint8_t{50}, std::uint8_t{0},
                 CMD_PALETTE_COPY, std::uint8_t{20}, std::uint8_t{10}, std::uint8_t{5},
                 CMD_PALETTE_COPY, std::uint8_t{0}, std::uint8_t{40}, std::uint8_t{240},
                 std::uint8_t{'B'}})
             t.push_back(b);
           for (int i = 0; i < 25; ++i) t.push_back(i % 2 ? CMD_CYCLE_DROP : CMD_CYCLE_RESTORE);
           t.push_back('C');
           t.push_back(CMD_RESTART);
           return Built().text(t).image();
         },
         "esc@50", false},
        {"stored slots outside the palette",
         [] {
           return Built()
               .with([](auto& b) {
                 b.set(fields::cycle_top, std::int16_t{25});
                 for (std::size_t s = 0; s < 20; ++s) {
                   b.set(fields::cycle_first, s, static_cast<std::uint16_t>(240 + s))
                       .set(fields::cycle_start_offset, s, static_cast<std::uint16_t>(700 + 9 * s))
                       .set(fields::cycle_length, s, static_cast<std::uint16_t>(30 * s))
                       .set(fields::cycle_end_offset, s, static_cast<std::uint16_t>(710 + 9 * s))
                       .set(fields::cycle_delay, s, static_cast<std::uint16_t>(s % 4));
                 }
               })
               .text({'A', CMD_CYCLE_RESTORE, 'B', CMD_CYCLE_DROP, CMD_RESTART})
               .image();
         },
         "esc@40", false},
        {"a strip larger than the buffer, a long path, a negative speed",
         [] {
           return Built()
               .text({'A', CMD_SLOWER, CMD_SLOWER, 'B', CMD_FASTER, CMD_FASTER, CMD_RESTART})
               .with([](auto& b) {
                 b.set(fields::glyph_height, std::uint16_t{60})
                     .set(fields::path_width, std::uint16_t{9000})
                     .set(fields::glyph_width, std::uint16_t{300});
                 for (std::size_t j = 0; j < 8001; ++j)
                   b.set(fields::column_offset, j, static_cast<std::uint16_t>(j * 7));
               })
               .image();
         },
         "esc@30", false},
        {"an end screen past 4000 bytes, a rise step of 3, a drop step of 0",
         [] {
           return Built()
               .effects(1, 4, 4)
               .with([](auto& b) {
                 b.set(fields::end_screen_length, std::uint16_t{5000})
                     .set(fields::rise_step, std::int16_t{3})
                     .set(fields::drop_step, std::int16_t{0});
               })
               .image();
         },
         "esc@150", false},
        {"a negative rise step, a drop step past the nine bits",
         [] {
           return Built()
               .effects(1, 4, 4)
               .with([](auto& b) {
                 b.set(fields::rise_step, std::int16_t{-5})
                     .set(fields::drop_step, std::int16_t{300});
               })
               .image();
         },
         "esc@420", false},
    };
    add_example_rows(rows);
    return rows;
  }();
  return table;
}

struct EngineRun {
  int status = -1;
  std::string trace;
  std::string out;
  std::string err;
};

// The retraces of the split-screen transitions, by line of the trace: the rise from the first
// line in mode 13h (two retraces before the splits, then one per split from 400 down to 0), the
// drop up to the end (its first retrace, then one per split from drop_step up past 401).
std::set<std::size_t> split_transition_lines(const IntroImage& image, const std::string& trace) {
  std::vector<std::string> lines;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("{\"retrace\"")) lines.push_back(line);
  }
  std::set<std::size_t> result;
  if (fields::intro_effect.get(image) == INTRO_RISE) {
    const auto first = std::ranges::find_if(
        lines, [](const std::string& l) { return l.find("\"mode\":19,") != std::string::npos; });
    const int step = std::max<int>(fields::rise_step.get(image), 1);
    const auto begin = static_cast<std::size_t>(first - lines.begin());
    const std::size_t end = std::min(begin + 2 + (400 + step - 1) / step + 1, lines.size());
    for (std::size_t i = begin; i < end; ++i) result.insert(i);
  }
  if (fields::exit_effect.get(image) == EXIT_DROP) {
    const int step = std::max<int>(fields::drop_step.get(image), 1);
    const std::size_t count = std::min<std::size_t>(401 / step + 2, lines.size());
    for (std::size_t i = lines.size() - count; i < lines.size(); ++i) result.insert(i);
  }
  return result;
}

// A trace line without the two fields a split-screen transition may change.
std::string without_start_and_frame_buffer(const std::string& line) {
  static const std::regex fields(R"re("start":[0-9]+,|"fb_crc32":"[0-9a-f]+",)re");
  return std::regex_replace(line, fields, "");
}

// The first line where two traces part (beyond what `allowed` lines may differ in), both
// shortened; "traces identical" when they do not part. `parted` collects the allowed lines that
// differ.
std::string first_difference(const std::string& a, const std::string& b,
                             const std::set<std::size_t>& allowed = {},
                             std::set<std::size_t>* parted = nullptr) {
  std::istringstream sa(a), sb(b);
  std::string la, lb;
  for (std::size_t n = 0;; ++n) {
    const bool ha = static_cast<bool>(std::getline(sa, la));
    const bool hb = static_cast<bool>(std::getline(sb, lb));
    if (!ha && !hb) return "traces identical";
    if (ha && hb && la != lb && allowed.contains(n) &&
        without_start_and_frame_buffer(la) == without_start_and_frame_buffer(lb)) {
      if (parted) parted->insert(n);
      continue;
    }
    if (!ha || !hb || la != lb) {
      return "line " + std::to_string(n) + ":\n  native " + la.substr(0, 180) + "\n  x86    " +
             lb.substr(0, 180);
    }
  }
}

// What the display shows (colour indices of the 320 x 400 scan lines) at the given retraces of
// a run of the image with either engine and the key list.
class ScreenRecorder : public pc::Host {
 public:
  ScreenRecorder(std::set<std::size_t> retraces, const std::vector<run::KeyEvent>& keys)
      : retraces_(std::move(retraces)), keys_(keys) {}
  bool retrace_wait_begins(const pc::Pc& pc, std::uint64_t wait_index) override {
    if (retraces_.contains(wait_index)) screens[wait_index] = render::scan_out_mode13(pc).pixels;
    return wait_index < 3000;
  }
  void retrace_started(pc::Pc& pc, std::uint64_t wait_index) override {
    keys_.deliver(pc, wait_index);
  }

  std::map<std::size_t, std::vector<std::uint8_t>> screens;

 private:
  std::set<std::size_t> retraces_;
  run::ScriptedKeys keys_;
};

std::map<std::size_t, std::vector<std::uint8_t>> screens_at(run::Engine engine,
                                                            const IntroImage& image,
                                                            const std::string& keys,
                                                            const std::set<std::size_t>& retraces) {
  const auto events = run::parse_key_script(keys);
  ScreenRecorder recorder(retraces, events);
  pc::Pc pc;
  pc.attach_host(&recorder);
  run::Presentation presentation(engine, image, pc);
  presentation.run();
  return recorder.screens;
}

// The traces of both engines are identical line for line, except `start` and `fb_crc32` on
// the retraces of a rise or drop, where the screens shown are identical instead.
void expect_same_presentation(const IntroImage& image, const std::string& keys,
                              const EngineRun& native, const EngineRun& x86,
                              const std::string& name) {
  const std::set<std::size_t> transition = split_transition_lines(image, native.trace);
  std::set<std::size_t> parted;
  EXPECT_EQ(first_difference(native.trace, x86.trace, transition, &parted), "traces identical")
      << name;
  if (parted.empty()) return;
  const auto native_screens = screens_at(run::Engine::native, image, keys, parted);
  const auto x86_screens = screens_at(run::Engine::x86, image, keys, parted);
  ASSERT_EQ(native_screens.size(), parted.size()) << name;
  for (const std::size_t retrace : parted) {
    EXPECT_TRUE(x86_screens.contains(retrace) &&
                x86_screens.at(retrace) == native_screens.at(retrace))
        << name << ": the screens differ at retrace " << retrace;
  }
}

class Equivalence : public ::testing::TestWithParam<std::size_t> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vgaintro-equivalence-" + std::to_string(getpid()) + "-" + std::to_string(GetParam()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  EngineRun play(const fs::path& image, const std::string& keys, const std::string& engine) {
    const fs::path trace = dir_ / (engine + ".trace");
    const fs::path out = dir_ / (engine + ".out");
    const fs::path err = dir_ / (engine + ".err");
    const std::string command = std::string(VGAINTRO_BINARY) + " play '" + image.string() +
                                "' --headless" + (engine == "native" ? "" : " --engine " + engine) +
                                " --keys '" + keys + "' --max-retraces 3000 --trace '" +
                                trace.string() + "' >'" + out.string() + "' 2>'" + err.string() +
                                "'";
    const int status = std::system(command.c_str());
    return EngineRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, testing::file_contents(trace),
                     testing::file_contents(out), testing::file_contents(err)};
  }

  fs::path dir_;
};

TEST_P(Equivalence, TheImagesOwnCodeGivesTheNativeTrace) {
  const Case& c = cases().at(GetParam());
  if (c.cannot_build) {
    try {
      c.image();
    } catch (const authoring::BuildError&) {
      GTEST_SKIP() << c.name << " needs libimagequant, which this build leaves out";
    }
  }
  const IntroImage built = c.image();
  const fs::path image = dir_ / "intro.exe";
  write_executable_file(image, built);

  if (c.within_limits) {
    const auto problems = tools::limit_problems(built);
    EXPECT_TRUE(problems.empty()) << c.name << ": " << problems.front();
  }

  const EngineRun native = play(image, c.keys, "native");
  const EngineRun x86 = play(image, c.keys, "x86");
  ASSERT_EQ(native.status, 0) << c.name << ": " << native.err;
  EXPECT_EQ(x86.status, native.status) << c.name << ": " << x86.err;
  EXPECT_FALSE(native.trace.empty()) << c.name;
  expect_same_presentation(built, c.keys, native, x86, c.name);
  EXPECT_EQ(x86.out, native.out) << c.name;
}

// Beyond the table: the demo with a data block changed at random places (settings and state
// alike, mostly far outside the limits) still gives the same trace with both engines, since the
// presentation makes the native engine's choices where the data leaves the limits.
class RandomBlocks : public Equivalence {};

TEST_P(RandomBlocks, TheImagesOwnCodeGivesTheNativeTrace) {
  IntroImage image = demo::make_demo_intro();
  std::mt19937 rng(static_cast<std::uint32_t>(GetParam()));
  const auto block = fields::data_block.span(image);
  // A few changed bytes leave much of the demo working; many change nearly every setting.
  const std::uint32_t per_thousand = GetParam() % 2 ? 20 : 300;
  // Not the block's first 11 bytes, which are the font sheet's last.
  for (std::size_t i = image::field("font_sheet_tail").size; i < block.size(); ++i) {
    if (rng() % 1000 < per_thousand) block[i] = static_cast<std::uint8_t>(rng());
  }
  const fs::path file = dir_ / "intro.exe";
  write_executable_file(file, image);
  const EngineRun native = play(file, "esc@150", "native");
  const EngineRun x86 = play(file, "esc@150", "x86");
  EXPECT_EQ(x86.status, native.status) << x86.err << native.err;
  expect_same_presentation(image, "esc@150", native, x86, "seed " + std::to_string(GetParam()));
  EXPECT_EQ(x86.out, native.out);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomBlocks, ::testing::Range<std::size_t>(1, 9));

INSTANTIATE_TEST_SUITE_P(Table, Equivalence, ::testing::Range<std::size_t>(0, cases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           std::string name;
                           for (char ch : cases().at(info.param).name)
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

}  // namespace
}  // namespace vgaintro
