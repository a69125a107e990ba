// Many inputs through one per-file job, `jobs` at a time on threads. Every job's output is kept
// and handed on in the inputs' order as soon as it and all before it are done, so what a batch
// prints is the same whatever the number of jobs. A job that fails says so in its own result;
// the others go on.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace vgaintro::collection {

struct JobResult {
  std::string out;  // for standard output
  std::string err;  // for standard error: the job's messages, each line ending in '\n'
  int status = 0;   // 0 for success
};

// The processors of this machine, at least 1.
std::size_t default_jobs();

// Runs job(0) .. job(count - 1) and calls `done(index, result)` in index order, on the calling
// thread; `done` writes nothing but the result's out and err. With `progress` (standard error is
// a terminal), once the batch has taken a second a line on standard error tells how many are
// done, "vgaintro: 3 of 20 WORD", followed by what `activity` says the jobs running are at
// ("; a.exe: video 40%"), brought up to date a few times a second. Returns the largest status
// of all jobs (0: all succeeded).
int run_batch(std::size_t count, std::size_t jobs, const std::function<JobResult(std::size_t)>& job,
              const std::function<void(std::size_t, const JobResult&)>& done, bool progress,
              const char* word = "done", const std::function<std::string()>& activity = {});

}  // namespace vgaintro::collection
