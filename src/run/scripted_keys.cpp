#include "run/scripted_keys.hpp"

namespace vgaintro::run {

void ScriptedKeys::deliver(pc::Pc& pc, std::uint64_t wait_index) {
  while (next_ < keys_.size() && keys_[next_].wait_index < wait_index) ++next_;
  while (next_ < keys_.size() && keys_[next_].wait_index == wait_index) {
    pc.keyboard_controller().receive(keys_[next_].byte);
    // Each byte is its own keyboard interrupt: the controller takes the next only after the
    // handler has read this one.
    pc.service_interrupts();
    ++next_;
  }
}

}  // namespace vgaintro::run
