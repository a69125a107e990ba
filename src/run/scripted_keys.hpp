// Delivers a key script to the keyboard controller as emulated time reaches each event.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/pc.hpp"
#include "run/key_script.hpp"

namespace vgaintro::run {

// One byte for the keyboard controller, as its own keyboard interrupt: the controller takes the
// next only after the handler has read this one.
void deliver_key(pc::Pc& pc, std::uint8_t byte);

class ScriptedKeys {
 public:
  explicit ScriptedKeys(const std::vector<KeyEvent>& keys) : keys_(keys) {}

  // Call during the wait of retrace `wait_index`: delivers that wait's events in list order.
  void deliver(pc::Pc& pc, std::uint64_t wait_index);

 private:
  const std::vector<KeyEvent>& keys_;
  std::size_t next_ = 0;
};

}  // namespace vgaintro::run
