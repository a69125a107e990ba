// The bounded hand-off between the emulation thread, which prepares frames, and the encoder
// thread, which writes them: a fixed pool of frame buffers, so memory stays bounded and nothing
// is allocated once the buffers have their size. The emulation waits when the encoder is
// behind; a failing encoder aborts the queue and the emulation stops at its next frame.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "record/frame_sink.hpp"

namespace vgaintro::host {

class FrameQueue {
 public:
  explicit FrameQueue(std::size_t capacity);

  // Producer: a buffer to fill, or nullptr once the queue is aborted.
  record::RecordedFrame* acquire();
  void push(record::RecordedFrame* frame);
  // Producer: no more frames.
  void close();

  // Consumer: the next frame in order, or nullptr after close() (or abort()).
  record::RecordedFrame* pop();
  void release(record::RecordedFrame* frame);
  // Consumer: stop taking frames; wakes a waiting producer.
  void abort();

 private:
  // Changes the queue under its lock, then wakes whoever waits on it.
  template <typename F>
  void change(F&& f) {
    {
      std::lock_guard lock(mutex_);
      f();
    }
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::unique_ptr<record::RecordedFrame>> storage_;
  std::vector<record::RecordedFrame*> free_;
  std::deque<record::RecordedFrame*> ready_;
  bool closed_ = false;
  bool aborted_ = false;
};

}  // namespace vgaintro::host
