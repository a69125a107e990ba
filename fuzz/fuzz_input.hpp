// Reading a fuzzer's input as a sequence of small values, and the parts every target that runs
// an intro shares: a key plan taken from the input, a bounded headless run.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "host/headless_runner.hpp"
#include "image/intro_image.hpp"
#include "run/key_script.hpp"

namespace vgaintro::fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : bytes_(data, size) {}

  // The next byte, or 0 once the input is used up.
  std::uint8_t byte() {
    if (bytes_.empty()) return 0;
    const std::uint8_t b = bytes_.front();
    bytes_ = bytes_.subspan(1);
    return b;
  }
  std::uint16_t word() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
  [[nodiscard]] bool empty() const { return bytes_.empty(); }
  [[nodiscard]] std::span<const std::uint8_t> rest() const { return bytes_; }

 private:
  std::span<const std::uint8_t> bytes_;
};

// Up to eight keyboard bytes, each at a retrace below 256: a count, then (byte, retrace) pairs.
inline std::vector<run::KeyEvent> key_plan(FuzzInput& in) {
  std::vector<run::KeyEvent> keys(in.byte() % 9);
  for (run::KeyEvent& key : keys) {
    key.byte = in.byte();
    key.wait_index = in.byte();
  }
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.wait_index < b.wait_index; });
  return keys;
}

// Plays the image headless for at most `retraces` retrace waits, traced when asked; the
// presentation's output and the trace go nowhere.
inline void run_bounded(image::IntroImage image, std::vector<run::KeyEvent> keys,
                        std::uint64_t retraces, bool traced = false) {
  static std::FILE* const discard = std::fopen("/dev/null", "wb");
  host::HeadlessOptions options;
  options.keys = std::move(keys);
  options.max_retraces = retraces;
  options.standard_output = discard;
  if (traced) options.trace = "/dev/null";
  host::run_headless(std::move(image), options);
}

}  // namespace vgaintro::fuzz
