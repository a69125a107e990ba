/*
 * Joins the parts of the emulated machine: a 20-bit memory map, ports routed to the device models,
 * interrupt vectors that lead to C++ routines, and the wait for vertical retrace. A wait is
 * announced with begin_retrace_wait(), then idle_until_retrace_edge() moves the dot clock, lets
 * the host act and services interrupts. Keyboard bytes pass from the keyboard controller through
 * the interrupt controller to the handler on their vector. The video mode, cursor and key buffer
 * are kept in emulated memory, so the accessors at the end read the same bytes a program can
 * change.
 */
#include "pc/pc.hpp"

#include "pc/bios_data_area.hpp"
#include "pc/ports.hpp"
#include "pc/video_timing.hpp"

namespace vgaintro::pc {

namespace {

constexpr std::uint32_t kGraphicsWindowLinear = 0xA0000;
constexpr std::uint32_t kTextWindowLinear = 0xB8000;
constexpr std::uint32_t kProgramLinear = static_cast<std::uint32_t>(kProgramSegment) << 4;
constexpr std::uint32_t kAddressMask = 0xFFFFF;  // 20 address lines, A20 off
// Handlers that chain to further handlers nest this deep at most; a chain that loops back on
// itself stops here instead of recursing until the stack runs out.
constexpr int kMaxChainDepth = 8;
// More keyboard interrupts than the keyboard can hold bytes cannot happen in one delivery.
constexpr int kMaxDeliveries = 4 * KeyboardController::kKeyboardBufferBytes;

}  // namespace

Pc::Pc() : video_memory_(kVideoMemorySize, 0) {
  // The machine as DOS leaves it: text mode, the BIOS's keyboard handler on vector 9, an empty
  // keyboard buffer, no shift key held.
  write16(FarPtr{0, static_cast<std::uint16_t>(kKeyboardVector * 4)}, kBiosKeyboardHandler.offset);
  write16(FarPtr{0, static_cast<std::uint16_t>(kKeyboardVector * 4 + 2)},
          kBiosKeyboardHandler.segment);
  // The vector holds only an address; without a routine registered there, jump() would return and
  // interrupt 9 would do nothing.
  define_routine(kBiosKeyboardHandler, [](Pc& pc) { pc.bios_keyboard_handler(); });
  write_linear(bda::kKeyboardHead, bda::kKeyboardBufferStart);
  write_linear(bda::kKeyboardHead + 1, 0);
  write_linear(bda::kKeyboardTail, bda::kKeyboardBufferStart);
  write_linear(bda::kKeyboardTail + 1, 0);
  write_linear(bda::kCrtcPort, kCrtcIndex & 0xFF);
  write_linear(bda::kCrtcPort + 1, kCrtcIndex >> 8);
  bios_set_video_mode(kMode03);
}

void Pc::define_routine(FarPtr address, Routine routine) {
  // The key is the linear address, so 1234:0005 and 1000:2345 both name the routine at 12345h.
  // Defining a second routine there replaces the first.
  routines_[address.linear() & kAddressMask] = std::move(routine);
}

void Pc::jump(FarPtr target) {
  const auto it = routines_.find(target.linear() & kAddressMask);
  // An address without a routine acts as a handler that returns at once.
  if (it == routines_.end() || chain_depth_ >= kMaxChainDepth) return;
  ++chain_depth_;
  it->second(*this);
  --chain_depth_;
}

void Pc::run_interrupt(std::uint8_t number) {
  // The processor pushes the flags and clears IF; the handler's IRET restores them.
  const bool saved = interrupts_enabled_;
  interrupts_enabled_ = false;
  jump(vector(number));
  // Restoring the saved value, not simply true, keeps interrupts off when the caller already had
  // them off.
  interrupts_enabled_ = saved;
}

FarPtr Pc::vector(std::uint8_t number) const {
  // A vector takes four bytes, offset word first: vector 9 has its offset at 0000:0024 and its
  // segment at 0000:0026.
  const auto at = static_cast<std::uint16_t>(number * 4);
  return FarPtr{read16(FarPtr{0, static_cast<std::uint16_t>(at + 2)}), read16(FarPtr{0, at})};
}

// Keeps the offset below 16 by moving the rest into the segment: image offset 12345h becomes
// kProgramSegment + 1234h with offset 5.
FarPtr Pc::program_address(std::uint32_t image_offset) {
  return FarPtr{static_cast<std::uint16_t>(kProgramSegment + (image_offset >> 4)),
                static_cast<std::uint16_t>(image_offset & 0xF)};
}

std::uint8_t Pc::read_linear(std::uint32_t linear) const {
  // Addresses wrap at 1 MB, so FFFF:0010 reaches linear address 0.
  linear &= kAddressMask;
  if (linear < low_memory_.size()) return low_memory_[linear];
  if (linear >= kProgramLinear && linear - kProgramLinear < program_.size()) {
    return program_[linear - kProgramLinear];
  }
  // This subtraction wraps for addresses below the region; the lower bound in the condition
  // rejects those before the result is used as an index.
  if (const auto at = linear - kProgramLinear - program_.size();
      linear >= kProgramLinear + program_.size() && at < after_program_.size()) {
    return after_program_[at];
  }
  if (linear >= kGraphicsWindowLinear && linear < kGraphicsWindowLinear + kGraphicsWindowSize) {
    return video_memory_[linear - kGraphicsWindowLinear];
  }
  // Both windows start at byte 0 of video_memory_, so A0000h and B8000h reach the same storage.
  if (linear >= kTextWindowLinear && linear < kTextWindowLinear + kTextWindowSize) {
    return video_memory_[linear - kTextWindowLinear];
  }
  return 0;  // nothing is mapped there
}

// The regions are tested in the same order as in read_linear(), so a byte is read back from where
// it was stored; change both together. A write outside them is dropped.
void Pc::write_linear(std::uint32_t linear, std::uint8_t value) {
  linear &= kAddressMask;
  if (linear < low_memory_.size()) {
    low_memory_[linear] = value;
  } else if (linear >= kProgramLinear && linear - kProgramLinear < program_.size()) {
    program_[linear - kProgramLinear] = value;
  } else if (const auto at = linear - kProgramLinear - program_.size();
             linear >= kProgramLinear + program_.size() && at < after_program_.size()) {
    after_program_[at] = value;
  } else if (linear >= kGraphicsWindowLinear &&
             linear < kGraphicsWindowLinear + kGraphicsWindowSize) {
    video_memory_[linear - kGraphicsWindowLinear] = value;
    // Marks are offsets into video memory, not linear addresses, so writes through either window
    // land in one record.
    video_writes_.mark(linear - kGraphicsWindowLinear, 1);
  } else if (linear >= kTextWindowLinear && linear < kTextWindowLinear + kTextWindowSize) {
    video_memory_[linear - kTextWindowLinear] = value;
    video_writes_.mark(linear - kTextWindowLinear, 1);
  }
}

std::uint8_t Pc::read8(FarPtr at) const { return read_linear(at.linear()); }

void Pc::write8(FarPtr at, std::uint8_t value) { write_linear(at.linear(), value); }

std::uint16_t Pc::read16(FarPtr at) const {
  // The offset wraps inside the segment: a word at offset FFFFh takes its high byte from offset 0.
  const FarPtr next{at.segment, static_cast<std::uint16_t>(at.offset + 1)};
  return static_cast<std::uint16_t>(read8(at) | read8(next) << 8);
}

void Pc::write16(FarPtr at, std::uint16_t value) {
  write8(at, static_cast<std::uint8_t>(value & 0xFF));
  write8(FarPtr{at.segment, static_cast<std::uint16_t>(at.offset + 1)},
         static_cast<std::uint8_t>(value >> 8));
}

std::uint8_t Pc::in8(std::uint16_t port) {
  std::uint8_t value = 0xFF;  // an unconnected port reads as all ones
  switch (port) {
    case kKeyboardData:
      // The read has a side effect: until it empties the output buffer, load_output_buffer()
      // refuses the next byte and requests no further IRQ 1.
      value = keyboard_.read_data();
      break;
    case kSystemControlB:
      value = keyboard_.control();
      break;
    case kKeyboardStatus:
      value = keyboard_.status();
      break;
    case kPicData:
      value = pic_.mask();
      break;
    case kDacData:
      value = dac_.read_data();
      break;
    case kDacWriteIndex:
      value = dac_.write_index();
      break;
    case kCrtcIndex:
      value = crtc_.index();
      break;
    case kCrtcData:
      value = crtc_.read_data();
      break;
    case kInputStatus1:
      // The bits come from the dot clock, which this read does not advance, so repeated reads give
      // the same answer until the clock moves.
      value = static_cast<std::uint8_t>((in_vertical_retrace(dot_clock_) ? kVerticalRetrace : 0) |
                                        (display_disabled(dot_clock_) ? kDisplayDisabled : 0));
      break;
    default:
      break;
  }
  report(false, port, value);
  return value;
}

void Pc::out8(std::uint16_t port, std::uint8_t value) {
  // Reported before the device acts, while in8() must report afterwards because it needs the value
  // read.
  report(true, port, value);
  switch (port) {
    case kPicCommand:
      pic_.write_command(value);
      break;
    case kPicData:
      pic_.write_mask(value);
      break;
    case kSystemControlB:
      keyboard_.write_control(value);
      break;
    case kDacReadIndex:
      dac_.set_read_index(value);
      break;
    case kDacWriteIndex:
      dac_.set_write_index(value);
      break;
    case kDacData:
      dac_.write_data(value);
      break;
    case kCrtcIndex:
      crtc_.set_index(value);
      break;
    case kCrtcData:
      crtc_.write_data(value);
      break;
    default:
      break;
  }
}

void Pc::out8_run(std::uint16_t port, std::span<const std::uint8_t> bytes) {
  // The block path bypasses report(), so it is taken only with no monitor set; otherwise each byte
  // goes through out8().
  if (port == kDacData && !port_monitor_) {
    dac_.write_data_run(bytes);
    return;
  }
  for (const std::uint8_t b : bytes) out8(port, b);
}

void Pc::out16(std::uint16_t port, std::uint16_t value) {
  // The low byte must go first: one word written to the CRTC index port selects a register with
  // its low byte and fills it with its high byte.
  out8(port, static_cast<std::uint8_t>(value & 0xFF));
  out8(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
}

void Pc::begin_retrace_wait() {
  if (host_ != nullptr && !host_->retrace_wait_begins(*this, retrace_waits_)) {
    throw RunAbandoned{retrace_waits_};
  }
  // The counter moves only after the host agrees, so a declined wait is thrown with its own number
  // and is not counted. The number is kept for retrace_started().
  current_wait_ = retrace_waits_++;
}

void Pc::idle_until_retrace_edge() {
  dot_clock_ = next_retrace_edge(dot_clock_);
  // The edge may be the start or the end of a retrace; the host is told only when the new time
  // lies inside one.
  if (in_vertical_retrace(dot_clock_) && host_ != nullptr) {
    host_->retrace_started(*this, current_wait_);
  }
  // Comes after the host call so that bytes the host has just supplied can be delivered at this
  // same edge.
  service_interrupts();
}

void Pc::service_interrupts() {
  for (int i = 0; i < kMaxDeliveries; ++i) {
    // Done before the interrupt flag is tested, so a byte that arrives with interrupts off still
    // leaves its request pending. On later passes it loads the next byte once a handler has read
    // the last one.
    if (keyboard_.load_output_buffer()) pic_.request(kKeyboardIrq);
    if (!interrupts_enabled_) return;
    const int irq = pic_.deliverable();
    if (irq < 0) return;
    pic_.acknowledge(irq);
    run_interrupt(static_cast<std::uint8_t>(InterruptController::kVectorBase + irq));
  }
}

// Acknowledges the request but leaves running the handler to the caller. It neither tests
// interrupts_enabled_ nor loads keyboard bytes; IRQ 1 returns 9.
std::optional<std::uint8_t> Pc::acknowledge_interrupt() {
  const int irq = pic_.deliverable();
  if (irq < 0) return std::nullopt;
  pic_.acknowledge(irq);
  return static_cast<std::uint8_t>(InterruptController::kVectorBase + irq);
}

std::uint8_t Pc::video_mode() const { return read_linear(bda::kVideoMode); }

TextCursor Pc::cursor() const {
  return TextCursor{read_linear(bda::kCursorPositions + 1), read_linear(bda::kCursorPositions)};
}

std::uint8_t Pc::shift_flags() const { return read_linear(bda::kShiftFlags); }

std::size_t Pc::keys_in_buffer() const {
  const auto word_at = [&](std::uint32_t a) { return read_linear(a) | read_linear(a + 1) << 8; };
  const int head = word_at(bda::kKeyboardHead);
  const int tail = word_at(bda::kKeyboardTail);
  const int size = bda::kKeyboardBufferEnd - bda::kKeyboardBufferStart;
  // The buffer is a ring of two-byte entries, and the remainder of a negative difference is
  // negative, hence the added size. In a 32-byte ring with head 3Ch and tail 20h, -28 becomes 4,
  // which is two keys.
  return static_cast<std::size_t>(((tail - head) % size + size) % size) / 2;
}

}  // namespace vgaintro::pc
