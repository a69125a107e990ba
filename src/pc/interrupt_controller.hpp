// The master 8259 interrupt controller, edge-triggered, fully nested: a request waits in the
// request register, is acknowledged into the in-service register, and no request of the same or
// lower priority is delivered until the handler sends end-of-interrupt to port 20h.
#pragma once

#include <cstdint>

namespace vgaintro::pc {

class InterruptController {
 public:
  static constexpr std::uint8_t kVectorBase = 0x08;  // IRQ 0 -> interrupt 8, IRQ 1 -> 9

  void request(int irq) { requests_ |= bit(irq); }
  // The highest-priority request that may be delivered now, or -1.
  [[nodiscard]] int deliverable() const;
  void acknowledge(int irq);
  void write_command(std::uint8_t value);
  void write_mask(std::uint8_t value) { mask_ = value; }

  [[nodiscard]] std::uint8_t requests() const { return requests_; }
  [[nodiscard]] std::uint8_t in_service() const { return in_service_; }
  [[nodiscard]] std::uint8_t mask() const { return mask_; }

 private:
  static constexpr std::uint8_t bit(int irq) { return static_cast<std::uint8_t>(1u << irq); }
  std::uint8_t requests_ = 0;
  std::uint8_t in_service_ = 0;
  std::uint8_t mask_ = 0;
};

}  // namespace vgaintro::pc
