// What the running jobs of a batch are at, for the batch's line of progress: each job says it
// from its own thread as it goes, and the line reads all of them at once.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace vgaintro::collection {

class BatchActivity {
 public:
  // Job `job` is at `what` ("a.exe: video 40%"); empty when it has ended.
  void set(std::size_t job, std::string what);
  // What the running jobs are at, in the jobs' order: "a.exe: video 40%, b.exe: poster".
  [[nodiscard]] std::string summary() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::size_t, std::string> running_;
};

}  // namespace vgaintro::collection
