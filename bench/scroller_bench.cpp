// One frame of the main loop (scroll_frame, then cycle_step) against the plain memmove of the
// same strip, the least any frame that moves its strip can cost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "demo/demo_intro.hpp"
#include "image/fields.hpp"
#include "image/named_values.hpp"
#include "image_builder.hpp"
#include "machine/display_services.hpp"
#include "program/program.hpp"
#include "scroller/colour_cycling.hpp"
#include "scroller/scroll_frame.hpp"

namespace {

using namespace vgaintro;
using testing::ImageBuilder;

std::vector<std::uint8_t> message(bool cycles) {
  std::vector<std::uint8_t> t;
  if (cycles) t = {image::CMD_CYCLE_ADD, 16, 32, 0, image::CMD_CYCLE_ADD, 64, 80, 2};
  for (char c : std::string_view("THE MESSAGE SCROLLS ALONG ITS PATH OVER THE PICTURE "))
    t.push_back(c);
  if (cycles) {
    t.insert(t.end(),
             {image::CMD_PALETTE_COPY, 1, 5, 200, image::CMD_CYCLE_DROP, image::CMD_CYCLE_RESTORE});
  }
  t.push_back(image::CMD_RESTART);
  return t;
}

// A path drawn by hand: mostly one pixel apart on a line, with jumps, steps of a line up or down
// and a short stretch that turns back over points already used.
void hand_drawn_path(ImageBuilder& b) {
  std::uint16_t at = 150 * 320 + 84;
  for (std::size_t j = 0; j < 152; ++j) {
    b.set(fields::column_offset, j, at);
    if (j % 40 == 39) {
      at = static_cast<std::uint16_t>(at + 320 + 1);
    } else if (j % 29 == 28) {
      at = static_cast<std::uint16_t>(at + 4);
    } else if (j % 70 >= 64 && j % 70 < 67) {
      at = static_cast<std::uint16_t>(at - 1);
    } else {
      at = static_cast<std::uint16_t>(at + 1);
    }
  }
}

struct Frame {
  explicit Frame(const ImageBuilder& b) : Frame(b.build()) {}
  explicit Frame(image::IntroImage intro)
      : image(std::move(intro)), pc(std::make_unique<pc::Pc>()) {
    machine::set_video_mode(*pc, pc::kMode13);
    pc->load_program(image.bytes());
    std::ranges::copy(fields::picture_palette.span(image),
                      fields::working_palette.span(image).begin());
    fields::scroll_phase.set(image, static_cast<std::uint8_t>(fields::glyph_width.get(image)));
  }
  void run(benchmark::State& state) {
    Program program{image, *pc};
    for (auto _ : state) {
      scroller::scroll_frame(program);
      scroller::cycle_step(program);
      benchmark::ClobberMemory();
    }
  }
  image::IntroImage image;
  std::unique_ptr<pc::Pc> pc;
};

void BM_Frame_StoredSettings(benchmark::State& state) {
  ImageBuilder b;
  b.text(message(false));
  Frame(b).run(state);
}
BENCHMARK(BM_Frame_StoredSettings);

void BM_Frame_StoredSettingsHandDrawnPath(benchmark::State& state) {
  ImageBuilder b;
  b.text(message(false));
  hand_drawn_path(b);
  Frame(b).run(state);
}
BENCHMARK(BM_Frame_StoredSettingsHandDrawnPath);

// Two ranges of 16 colours turning: 98 more port writes per frame through the emulated DAC.
void BM_Frame_StoredSettingsTwoCycleRanges(benchmark::State& state) {
  ImageBuilder b;
  b.text(message(true));
  Frame(b).run(state);
}
BENCHMARK(BM_Frame_StoredSettingsTwoCycleRanges);

// The built-in demo: its hand-drawn path of 12 runs and four colour ranges (68 colours) turning.
void BM_Frame_DemoIntro(benchmark::State& state) { Frame(demo::make_demo_intro()).run(state); }
BENCHMARK(BM_Frame_DemoIntro);

// 50 rows of 608 + 32 columns: all 32,000 bytes of scroll_buffer.
void BM_Frame_LargestStrip(benchmark::State& state) {
  ImageBuilder b;
  b.text(message(false)).set(fields::glyph_height, std::uint16_t{50}).straight_path(608, 0, 20);
  Frame(b).run(state);
}
BENCHMARK(BM_Frame_LargestStrip);

// The shift alone at speed 1: N - 1 bytes moved one place down.
void BM_Memmove_Strip(benchmark::State& state) {
  std::vector<std::uint8_t> strip(static_cast<std::size_t>(state.range(0)), 7);
  for (auto _ : state) {
    std::memmove(strip.data(), strip.data() + 1, strip.size() - 1);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memmove_Strip)->Arg(184 * 31)->Arg(640 * 50);

// The shift plus one plain copy per strip row to the screen: what any frame that moves its strip
// and draws a straight band must do, without the path table, the retrace wait or the colours.
void BM_Memmove_StripAndRows(benchmark::State& state) {
  const auto columns = static_cast<std::size_t>(state.range(0));
  const auto rows = static_cast<std::size_t>(state.range(1));
  const std::size_t row_length = columns + 32;
  std::vector<std::uint8_t> strip(row_length * rows, 7);
  std::vector<std::uint8_t> screen(65'536, 0);
  for (auto _ : state) {
    std::memmove(strip.data(), strip.data() + 1, strip.size() - 1);
    for (std::size_t r = 0; r < rows; ++r) {
      std::memcpy(screen.data() + 20 * 320 + r * 320, strip.data() + r * row_length, columns);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memmove_StripAndRows)->Args({152, 31})->Args({608, 50});

}  // namespace
