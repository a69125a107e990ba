#include "collection/batch_activity.hpp"

#include <algorithm>
#include <utility>

namespace vgaintro::collection {

void BatchActivity::set(std::size_t job, std::string what) {
  const std::lock_guard lock(mutex_);
  if (what.empty()) {
    running_.erase(job);
  } else {
    running_[job] = std::move(what);
  }
}

void BatchActivity::tell(std::size_t job, std::string_view name, std::string_view stage,
                         std::uint64_t done, std::uint64_t total) {
  // The last part of the name is enough to tell the inputs apart on one line: "a.exe" of
  // "intros/demos/a.exe".
  const std::size_t slash = name.find_last_of('/');
  std::string what(slash == std::string_view::npos ? name : name.substr(slash + 1));
  what += ": ";
  what += stage;
  if (done == 0) {
    // Just begun: the stage alone.
  } else if (total > 0) {
    what += " " + std::to_string(std::min(done, total) * 100 / total) + "%";
  } else {
    what += ", retrace " + std::to_string(done);
  }
  set(job, std::move(what));
}

std::string BatchActivity::summary() const {
  const std::lock_guard lock(mutex_);
  std::string out;
  for (const auto& [job, what] : running_) {
    if (!out.empty()) out += ", ";
    out += what;
  }
  return out;
}

}  // namespace vgaintro::collection
