// What the running jobs of a batch are at, for the batch's line of progress: each job says it
// from its own thread as it goes, and the line reads all of them at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace vgaintro::collection {

class BatchActivity {
 public:
  // Job `job` is at `what` ("a.exe: video 40%"); empty when it has ended.
  void set(std::size_t job, std::string what);
  // Job `job`, on the input named `name`, is at `stage`, `done` of `total` ("a.exe: video 40%";
  // `total` 0: not known, and `done` a retrace, "a.exe: pass search, retrace 3072"; `done` 0:
  // just begun, "a.exe: poster").
  void tell(std::size_t job, std::string_view name, std::string_view stage, std::uint64_t done,
            std::uint64_t total);
  // What the running jobs are at, in the jobs' order: "a.exe: video 40%, b.exe: poster".
  [[nodiscard]] std::string summary() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::size_t, std::string> running_;
};

// Takes job `job` off `activity` when it goes, however the job ends (a result, an exception).
class ActivityCleared {
 public:
  ActivityCleared(BatchActivity& activity, std::size_t job) : activity_(activity), job_(job) {}
  ~ActivityCleared() { activity_.set(job_, ""); }
  ActivityCleared(const ActivityCleared&) = delete;
  ActivityCleared& operator=(const ActivityCleared&) = delete;

 private:
  BatchActivity& activity_;
  std::size_t job_;
};

}  // namespace vgaintro::collection
