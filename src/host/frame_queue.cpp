/*
 * Buffers circulate as plain pointers: acquire() takes one from free_, push() queues it in ready_,
 * pop() hands it out in that order and release() returns it, while storage_ keeps ownership
 * throughout. Producer and consumer share one lock and one condition variable.
 */
#include "host/frame_queue.hpp"

namespace vgaintro::host {

FrameQueue::FrameQueue(std::size_t capacity) {
  for (std::size_t i = 0; i < capacity; ++i) {
    storage_.push_back(std::make_unique<record::RecordedFrame>());
    free_.push_back(storage_.back().get());
  }
}

record::RecordedFrame* FrameQueue::acquire() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return aborted_ || !free_.empty(); });
  if (aborted_) return nullptr;
  record::RecordedFrame* frame = free_.back();
  free_.pop_back();
  return frame;
}

void FrameQueue::push(record::RecordedFrame* frame) {
  change([&] { ready_.push_back(frame); });
}

void FrameQueue::close() {
  change([this] { closed_ = true; });
}

record::RecordedFrame* FrameQueue::pop() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return aborted_ || closed_ || !ready_.empty(); });
  // Frames queued before close() are still delivered; abort() leaves them behind.
  if (aborted_ || ready_.empty()) return nullptr;
  record::RecordedFrame* frame = ready_.front();
  ready_.pop_front();
  return frame;
}

void FrameQueue::release(record::RecordedFrame* frame) {
  change([&] { free_.push_back(frame); });
}

void FrameQueue::abort() {
  change([this] { aborted_ = true; });
}

}  // namespace vgaintro::host
