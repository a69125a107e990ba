#include "collection/batch_run.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vgaintro::collection {

namespace {

constexpr std::chrono::seconds kProgressAfter{1};

}  // namespace

std::size_t default_jobs() { return std::max<std::size_t>(1, std::thread::hardware_concurrency()); }

int run_batch(std::size_t count, std::size_t jobs, const std::function<JobResult(std::size_t)>& job,
              const std::function<void(std::size_t, const JobResult&)>& done, bool progress,
              const char* word) {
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
  bool shown = false;
  for (std::size_t i = 0; i < count; ++i) {
    JobResult result;
    {
      std::unique_lock lock(mutex);
      // A job that keeps the batch waiting a second (a single long one too) shows the count.
      while (!finished.wait_for(lock, kProgressAfter, [&] { return results[i].has_value(); })) {
        if (progress && !shown) {
          std::fprintf(stderr, "vgaintro: %zu of %zu %s", i, count, word);
          std::fflush(stderr);
          shown = true;
        }
      }
      result = std::move(*results[i]);
      results[i].reset();
    }
    if (shown) std::fputs("\r\033[K", stderr);
    shown = false;
    done(i, result);
    status = std::max(status, result.status);
    if (progress && count > 1 && i + 1 < count) {
      std::fprintf(stderr, "vgaintro: %zu of %zu %s", i + 1, count, word);
      std::fflush(stderr);
      shown = true;
    }
  }
  if (shown) std::fputs("\r\033[K", stderr);
  return status;
}

}  // namespace vgaintro::collection
