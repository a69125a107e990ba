#include "collection/batch_run.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "io/progress_line.hpp"

namespace vgaintro::collection {

namespace {

// How often the line of progress is brought up to date while a job runs.
constexpr std::chrono::milliseconds kProgressRefresh{250};

}  // namespace

std::size_t default_jobs() { return std::max<std::size_t>(1, std::thread::hardware_concurrency()); }

int run_batch(std::size_t count, std::size_t jobs, const std::function<JobResult(std::size_t)>& job,
              const std::function<void(std::size_t, const JobResult&)>& done, bool progress,
              const char* word, const std::function<std::string()>& activity) {
  std::vector<std::optional<JobResult>> results(count);
  std::mutex mutex;
  std::condition_variable finished;
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < count; i = next++) {
      JobResult result;
      try {
        result = job(i);
      } catch (const std::exception& e) {
        result.err = std::string("vgaintro: ") + e.what() + "\n";
        result.status = 1;
      }
      const std::lock_guard lock(mutex);
      results[i] = std::move(result);
      finished.notify_one();
    }
  };
  const std::size_t threads = std::clamp<std::size_t>(jobs, 1, std::max<std::size_t>(count, 1));
  std::vector<std::thread> pool;
  // A failure to hand a result on (standard output cannot be written), or to start a thread,
  // stops the jobs not yet begun and waits for the others before it goes on up.
  struct JoinOnExit {
    std::vector<std::thread>& pool;
    std::atomic<std::size_t>& next;
    std::size_t count;
    ~JoinOnExit() {
      next = count;
      for (std::thread& t : pool) t.join();
    }
  } join_on_exit{pool, next, count};
  for (std::size_t t = 0; t < threads && count > 0; ++t) pool.emplace_back(work);
  int status = 0;
  // A batch that keeps the user waiting a second shows how many jobs are done, and what the
  // ones running are at.
  io::ProgressLine line(progress);
  const auto text = [&](std::size_t done_count) {
    std::string out = "vgaintro: " + std::to_string(done_count) + " of " + std::to_string(count) +
                      " " + (word != nullptr ? word : "done");
    if (activity) {
      const std::string now = activity();
      if (!now.empty()) out += "; " + now;
    }
    return out;
  };
  for (std::size_t i = 0; i < count; ++i) {
    JobResult result;
    while (true) {
      {
        std::unique_lock lock(mutex);
        if (finished.wait_for(lock, kProgressRefresh, [&] { return results[i].has_value(); })) {
          result = std::move(*results[i]);
          results[i].reset();
          break;
        }
      }
      line.update([&] { return text(i); });
    }
    // The job's own words take the line's place; the line comes back under them.
    const bool speaks = !result.out.empty() || !result.err.empty();
    if (speaks) line.clear();
    done(i, result);
    status = std::max(status, result.status);
    if (i + 1 == count) break;
    if (speaks && progress) line.redraw(text(i + 1));
    line.update([&] { return text(i + 1); });
  }
  return status;
}

}  // namespace vgaintro::collection
