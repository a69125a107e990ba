#include "pc/interrupt_controller.hpp"

#include "pc/ports.hpp"

namespace vgaintro::pc {

int InterruptController::deliverable() const {
  for (int irq = 0; irq < 8; ++irq) {
    if (in_service_ & bit(irq)) return -1;  // a handler of higher priority is still running
    if ((requests_ & bit(irq)) && !(mask_ & bit(irq))) return irq;
  }
  return -1;
}

void InterruptController::acknowledge(int irq) {
  requests_ = static_cast<std::uint8_t>(requests_ & ~bit(irq));
  in_service_ |= bit(irq);
}

void InterruptController::write_command(std::uint8_t value) {
  if (value != kNonSpecificEoi) return;
  // Non-specific EOI: clears the highest-priority bit in service.
  for (int irq = 0; irq < 8; ++irq) {
    if (in_service_ & bit(irq)) {
      in_service_ = static_cast<std::uint8_t>(in_service_ & ~bit(irq));
      return;
    }
  }
}

}  // namespace vgaintro::pc
