#include "authoring/picture_fit.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <numbers>
#include <system_error>
#include <thread>
#include <vector>

#include "image/layout.hpp"

namespace vgaintro::authoring {

namespace {

using image::kScreenHeight;
using image::kScreenWidth;
// The screen's shape as seen: 4 wide to 3 high.
constexpr double kShownAspect = 4.0 / 3.0;
constexpr double kLobes = 3.0;
// The pass across, in blocks of rows taken by whichever thread is free.
constexpr int kRowsPerBlock = 16;
// A picture smaller than this is scaled in a few milliseconds: no threads for it.
constexpr std::size_t kPixelsWorthThreads = 1'000'000;
constexpr unsigned kMostThreads = 8;

double lanczos(double x) {
  x = std::abs(x);
  if (x < 1e-9) return 1.0;
  if (x >= kLobes) return 0.0;
  const double px = std::numbers::pi * x;
  return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

float to_linear(std::uint8_t v) {
  const double c = v / 255.0;
  return static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
}

std::uint8_t to_srgb(float linear) {
  const double c = std::clamp(static_cast<double>(linear), 0.0, 1.0);
  const double v = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
  return static_cast<std::uint8_t>(std::lround(v * 255.0));
}

struct Tap {
  int index = 0;
  float weight = 0;
};

// For each of `count` output samples over source [from, from + length): the source samples it
// takes and their weights (which sum to 1). Samples past the edge repeat the edge.
std::vector<std::vector<Tap>> taps(double from, double length, int count, int source_size) {
  const double step = length / count;
  const double widen = std::max(1.0, step);
  std::vector<std::vector<Tap>> out(static_cast<std::size_t>(count));
  for (int j = 0; j < count; ++j) {
    const double centre = from + (j + 0.5) * step;
    const int first = static_cast<int>(std::floor(centre - kLobes * widen));
    const int last = static_cast<int>(std::ceil(centre + kLobes * widen));
    double sum = 0;
    auto& list = out[static_cast<std::size_t>(j)];
    for (int i = first; i <= last; ++i) {
      const double w = lanczos((i + 0.5 - centre) / widen);
      if (w == 0.0) continue;
      list.push_back({std::clamp(i, 0, source_size - 1), static_cast<float>(w)});
      sum += w;
    }
    for (Tap& t : list) t.weight = static_cast<float>(t.weight / sum);
  }
  return out;
}

struct Region {
  double x = 0, y = 0, width = 0, height = 0;  // of the source, in its pixels
};
struct Target {
  int x = 0, y = 0, width = kScreenWidth, height = kScreenHeight;  // of the screen
};

}  // namespace

std::optional<PictureFit> picture_fit_named(std::string_view name) {
  if (name == "crop") return PictureFit::crop;
  if (name == "letterbox") return PictureFit::letterbox;
  if (name == "stretch") return PictureFit::stretch;
  return std::nullopt;
}

DecodedPicture fit_to_screen(const DecodedPicture& picture, PictureFit fit,
                             const PictureProgress& progress, unsigned threads) {
  const int sw = picture.width, sh = picture.height;
  const double aspect = static_cast<double>(sw) / sh;
  Region region{0, 0, static_cast<double>(sw), static_cast<double>(sh)};
  Target target;
  if (fit == PictureFit::crop) {
    if (aspect > kShownAspect) {
      region.width = sh * kShownAspect;
      region.x = (sw - region.width) / 2;
    } else {
      region.height = sw / kShownAspect;
      region.y = (sh - region.height) / 2;
    }
  } else if (fit == PictureFit::letterbox) {
    if (aspect > kShownAspect) {
      target.height =
          std::max(1, static_cast<int>(std::lround(kScreenHeight * kShownAspect / aspect)));
      target.y = (kScreenHeight - target.height) / 2;
    } else {
      target.width =
          std::max(1, static_cast<int>(std::lround(kScreenWidth * aspect / kShownAspect)));
      target.x = (kScreenWidth - target.width) / 2;
    }
  }

  // An RGBA picture is read where it is; an indexed one is made RGBA first.
  const std::vector<std::uint8_t> converted =
      picture.indexed ? rgba_pixels(picture) : std::vector<std::uint8_t>{};
  const std::uint8_t* rgba = picture.indexed ? converted.data() : picture.rgba.data();
  const std::thread::id caller = std::this_thread::get_id();
  std::array<float, 256> linear{};
  for (int v = 0; v < 256; ++v)
    linear[static_cast<std::size_t>(v)] = to_linear(static_cast<std::uint8_t>(v));
  const auto across = taps(region.x, region.width, target.width, sw);
  const auto down = taps(region.y, region.height, target.height, sh);
  const auto tw = static_cast<std::size_t>(target.width);

  // Across first, on every source row the vertical taps reach.
  int top = sh, bottom = -1;
  for (const auto& list : down) {
    for (const Tap& t : list) {
      top = std::min(top, t.index);
      bottom = std::max(bottom, t.index);
    }
  }
  std::vector<float> rows(static_cast<std::size_t>(bottom - top + 1) * tw * 3);
  const auto across_row = [&](int y) {
    const std::uint8_t* source =
        rgba + static_cast<std::size_t>(y) * static_cast<std::size_t>(sw) * 4;
    float* row = rows.data() + static_cast<std::size_t>(y - top) * tw * 3;
    for (std::size_t j = 0; j < tw; ++j) {
      float sum[3] = {0, 0, 0};
      for (const Tap& t : across[j]) {
        const std::uint8_t* p = source + static_cast<std::size_t>(t.index) * 4;
        const float a = p[3] / 255.0f;
        for (std::size_t c = 0; c < 3; ++c) sum[c] += t.weight * linear[p[c]] * a;
      }
      std::copy(sum, sum + 3, row + j * 3);
    }
  };
  // The pass across works on every source row the other reaches, and takes nearly all the time
  // of a large picture: its rows are shared out among threads. Each row is worked out alone,
  // the same way on any thread, so the result does not depend on how they were shared.
  const int source_rows = bottom - top + 1;
  std::atomic<int> next_block{0};
  std::atomic<int> rows_done{0};
  const auto work = [&] {
    for (int first; (first = next_block.fetch_add(kRowsPerBlock)) < source_rows;) {
      const int last = std::min(first + kRowsPerBlock, source_rows);
      for (int r = first; r < last; ++r) across_row(top + r);
      rows_done += last - first;
      if (progress && std::this_thread::get_id() == caller) {
        progress(0.99 * rows_done.load() / source_rows);
      }
    }
  };
  const std::size_t pixels = static_cast<std::size_t>(source_rows) * static_cast<std::size_t>(sw);
  if (threads == 0) {
    threads = pixels >= kPixelsWorthThreads
                  ? std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads)
                  : 1;
  }
  {
    std::vector<std::jthread> helpers;
    try {
      for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
    } catch (const std::system_error&) {
      // No more threads to be had: those started, and this one, do the work.
    }
    work();
  }  // the helpers are joined here

  DecodedPicture out;
  out.width = kScreenWidth;
  out.height = kScreenHeight;
  out.rgba.assign(static_cast<std::size_t>(kScreenWidth * kScreenHeight) * 4, 0);
  for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;  // black bars
  for (int i = 0; i < target.height; ++i) {
    for (std::size_t j = 0; j < tw; ++j) {
      float sum[3] = {0, 0, 0};
      for (const Tap& t : down[static_cast<std::size_t>(i)]) {
        const float* p = rows.data() + (static_cast<std::size_t>(t.index - top) * tw + j) * 3;
        for (std::size_t c = 0; c < 3; ++c) sum[c] += t.weight * p[c];
      }
      std::uint8_t* o = out.rgba.data() +
                        (static_cast<std::size_t>(target.y + i) * kScreenWidth + target.x + j) * 4;
      for (std::size_t c = 0; c < 3; ++c) o[c] = to_srgb(sum[c]);
    }
  }
  if (progress) progress(1.0);
  return out;
}

}  // namespace vgaintro::authoring
