#include "collection/batch_activity.hpp"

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
