/*
 * Walks the key list with an index that only moves forward, dropping events whose wait has passed,
 * so events and calls must both come in ascending wait order.
 */
#include "run/scripted_keys.hpp"

namespace vgaintro::run {

void deliver_key(pc::Pc& pc, std::uint8_t byte) {
  pc.keyboard_controller().receive(byte);
  pc.service_interrupts();
}

void ScriptedKeys::deliver(pc::Pc& pc, std::uint64_t wait_index) {
  while (next_ < keys_.size() && keys_[next_].wait_index < wait_index) ++next_;
  while (next_ < keys_.size() && keys_[next_].wait_index == wait_index) {
    deliver_key(pc, keys_[next_].byte);
    ++next_;
  }
}

}  // namespace vgaintro::run
