#include "sequence/key_filter.hpp"

#include "image/fields.hpp"
#include "pc/ports.hpp"

namespace vgaintro::sequence {

namespace {

static_assert(kKeyFilterAddress.offset == fields::vector_slot.offset() + fields::vector_slot.size(),
              "the filter's code begins where the vector slot ends");

constexpr pc::FarPtr kVector9Offset{0, pc::kKeyboardVector * 4};
constexpr pc::FarPtr kVector9Segment{0, pc::kKeyboardVector * 4 + 2};

}  // namespace

void install_key_filter(Program& program) {
  auto& pc = program.pc;
  pc.define_routine(kKeyFilterAddress, key_filter_isr);
  // With interrupts off no keyboard interrupt can see one word of the vector changed and not
  // the other.
  pc.cli();
  fields::vector_slot_offset.set(program.image, pc.read16(kVector9Offset));
  fields::vector_slot_segment.set(program.image, pc.read16(kVector9Segment));
  pc.write16(kVector9Offset, kKeyFilterAddress.offset);
  pc.write16(kVector9Segment, kKeyFilterAddress.segment);
  pc.sti();
}

void remove_key_filter(Program& program) {
  auto& pc = program.pc;
  pc.cli();
  pc.write16(kVector9Offset, fields::vector_slot_offset.get(program.image));
  pc.write16(kVector9Segment, fields::vector_slot_segment.get(program.image));
  pc.sti();
}

void key_filter_isr(pc::Pc& pc) {
  const std::uint8_t code = pc.in8(pc::kKeyboardData);
  if (key_filter_passes(code)) {
    // The byte stays readable at port 60h; the previous handler reads it again and does its own
    // acknowledgement and end-of-interrupt. The slot is read through the program's memory, as
    // the handler's code would read it at interrupt time.
    const pc::FarPtr previous{
        pc.read16(pc::Pc::program_address(fields::vector_slot_segment.offset())),
        pc.read16(pc::Pc::program_address(fields::vector_slot_offset.offset()))};
    pc.jump(previous);
    return;
  }
  const std::uint8_t control = pc.in8(pc::kSystemControlB);
  pc.out8(pc::kSystemControlB, static_cast<std::uint8_t>(control | pc::kKeyboardAcknowledge));
  pc.out8(pc::kSystemControlB, control);
  pc.out8(pc::kPicCommand, pc::kNonSpecificEoi);
}

}  // namespace vgaintro::sequence
