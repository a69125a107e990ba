#include "collection/run_progress_line.hpp"

#include <cstdio>
#include <utility>

namespace vgaintro::collection {

RunProgressLine::RunProgressLine(std::string command, bool enabled,
                                 std::chrono::steady_clock::time_point started)
    : command_(std::move(command)), enabled_(enabled), started_(started) {}

RunProgressLine::~RunProgressLine() {
  if (shown_) std::fputs("\r\033[K", stderr);
}

RetraceProgress RunProgressLine::towards(std::uint64_t target, std::string doing) {
  if (!enabled_) return {};
  return [this, target, doing = std::move(doing)](std::uint64_t retrace) {
    show(retrace, target, doing);
  };
}

void RunProgressLine::show(std::uint64_t retrace, std::uint64_t target, const std::string& doing) {
  const auto now = std::chrono::steady_clock::now();
  if (now - started_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(250)) {
    return;
  }
  last_ = now;
  shown_ = true;
  const auto n = static_cast<unsigned long long>(retrace);
  if (target > 0) {
    std::fprintf(stderr, "\r\033[Kvgaintro: %s: %s, retrace %llu of %llu (%llu%%)",
                 command_.c_str(), doing.c_str(), n, static_cast<unsigned long long>(target),
                 n * 100 / static_cast<unsigned long long>(target));
  } else {
    std::fprintf(stderr, "\r\033[Kvgaintro: %s: %s, retrace %llu", command_.c_str(), doing.c_str(),
                 n);
  }
  std::fflush(stderr);
}

}  // namespace vgaintro::collection
