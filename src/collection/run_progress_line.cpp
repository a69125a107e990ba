/*
 * Builds the progress text of a long run and hands it to io::ProgressLine for display.
 */
#include "collection/run_progress_line.hpp"

#include <utility>

namespace vgaintro::collection {

RunProgressLine::RunProgressLine(std::string command, bool enabled,
                                 std::chrono::steady_clock::time_point started)
    : command_(std::move(command)), line_(enabled, started) {}

RetraceProgress RunProgressLine::towards(std::uint64_t target, std::string doing) {
  if (!line_.enabled()) return {};
  // The callback holds `this`, so the RunProgressLine must outlive it; `doing` is moved in and
  // kept by the callback itself.
  return [this, target, doing = std::move(doing)](std::uint64_t retrace) {
    show(retrace, target, doing);
  };
}

void RunProgressLine::show(std::uint64_t retrace, std::uint64_t target, const std::string& doing) {
  line_.update([&] {
    std::string text =
        "vgaintro: " + command_ + ": " + doing + ", retrace " + std::to_string(retrace);
    // Whole-number division rounds down, so 599 of 600 shows 99%; without this test a target of 0
    // would divide by zero.
    if (target > 0) {
      text +=
          " of " + std::to_string(target) + " (" + std::to_string(retrace * 100 / target) + "%)";
    }
    return text;
  });
}

}  // namespace vgaintro::collection
