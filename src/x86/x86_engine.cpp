#include "x86/x86_engine.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

// Last: the emulator's header defines short macros (u8, R_AX, ...) that nothing else may see.
#include <x86emu.h>

namespace vgaintro::x86 {

namespace {

constexpr std::uint32_t kFlagZero = 1u << 6;
constexpr std::uint32_t kFlagTrap = 1u << 8;
constexpr std::uint32_t kFlagInterrupt = 1u << 9;
// The engine looks up from the guest every so many instructions, and every so many reads and
// writes of memory (inside a long string instruction too): a few hundred times a second or more,
// to hear the host's request to stop.
constexpr std::uint64_t kPollEvery = 200'000;
constexpr std::uint64_t kPollEveryAccesses = 1u << 16;
// The code's reads and writes of memory between two reads of input status 1, per instruction of
// the budget.
constexpr std::uint64_t kAccessesPerInstruction = 2;
// A delivery loop ends with the bytes the keyboard holds; this bound only guards it.
constexpr int kMaxDeliveries = 64;

std::string hex(std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

const char* exception_name(std::uint8_t vector) {
  switch (vector) {
    case 0:
      return "divide error";
    case 1:
      return "single step";
    case 5:
      return "bound range";
    case 6:
      return "invalid opcode";
    case 7:
      return "no coprocessor";
    case 13:
      return "general protection";
    default:
      return "processor exception";
  }
}

// X86EMU_MEMIO_8, _16, _32 and _8_NOPERM.
constexpr std::array<unsigned, 4> kAccessBytes{1, 2, 4, 1};
unsigned access_bytes(unsigned type) { return kAccessBytes[type & 3]; }

}  // namespace

// The callbacks the CPU calls. Whatever ends the run inside one (the DOS exit, an abandoned
// run, a fault, a host's error) is kept and the CPU is left at once (see escape()).
struct X86Engine::Hooks {
  static X86Engine& engine(x86emu_t* cpu) { return *static_cast<X86Engine*>(cpu->_private); }

  // Every memory access and port access of the CPU, instruction fetches included: the hot path
  // is an access inside one page of memory, the rest goes to access(). Reads and writes are
  // counted against the budget.
  static unsigned memory_or_port(x86emu_t* cpu, u32 address, u32* value, unsigned type) {
    X86Engine& e = engine(cpu);
    static_assert(X86EMU_MEMIO_R < X86EMU_MEMIO_X && X86EMU_MEMIO_W < X86EMU_MEMIO_X);
    // The rare paths are tail calls, so that the hot one saves no registers.
    if (type < X86EMU_MEMIO_X && ++e.data_accesses_ >= e.access_stop_) {
      return look_up_then_access(e, address, value, type);
    }
    GuestMemory& m = e.memory_;
    switch (type) {
      case X86EMU_MEMIO_X | X86EMU_MEMIO_8:
        if (m.fetch_in_page<1>(address, *value)) return 0;
        break;
      case X86EMU_MEMIO_X | X86EMU_MEMIO_16:
        if (m.fetch_in_page<2>(address, *value)) return 0;
        break;
      case X86EMU_MEMIO_R | X86EMU_MEMIO_8:
        if (m.read_in_page<1>(address, *value)) return 0;
        break;
      case X86EMU_MEMIO_R | X86EMU_MEMIO_16:
        if (m.read_in_page<2>(address, *value)) return 0;
        break;
      case X86EMU_MEMIO_W | X86EMU_MEMIO_8:
        if (m.write_in_page<1>(address, *value)) return 0;
        break;
      case X86EMU_MEMIO_W | X86EMU_MEMIO_16:
        if (m.write_in_page<2>(address, *value)) return 0;
        break;
      default:
        break;
    }
    return e.access(address, *value, type);
  }

  [[gnu::noinline]] static unsigned look_up_then_access(X86Engine& e, u32 address, u32* value,
                                                        unsigned type) {
    e.guarded([&] { e.data_accesses_reached_stop(); });
    return e.access(address, *value, type);
  }

  static int interrupt(x86emu_t* cpu, u8 vector, unsigned type) {
    X86Engine& e = engine(cpu);
    bool handled = false;
    e.guarded([&] { handled = e.take_interrupt(vector, type); });
    return handled ? 1 : 0;
  }

  // Installed only while a guest's keyboard handler runs: stops the CPU before the
  // instruction the interrupt came in front of.
  static int return_check(x86emu_t* cpu) {
    X86Engine& e = engine(cpu);
    if (e.code_address() != e.return_address_) return 0;
    e.stop_ = Stop::return_reached;
    return 1;
  }

  // The 80286 has no model-specific registers; the emulator's own would let the code set the
  // instruction counter the budget is kept by.
  static void no_model_specific_registers(x86emu_t* cpu) {
    x86emu_intr_raise(cpu, 6, INTR_TYPE_FAULT | INTR_MODE_RESTART, 0);
  }
};

unsigned X86Engine::access(std::uint32_t address, std::uint32_t& value, unsigned type) {
  const unsigned bytes = access_bytes(type);
  switch (type & ~0xFFu) {
    case X86EMU_MEMIO_R:
      if (!memory_.read(address, bytes, value)) guarded([&] { fail_outside(address); });
      break;
    case X86EMU_MEMIO_W:
      if (!memory_.write(address, bytes, value)) guarded([&] { fail_outside(address); });
      break;
    case X86EMU_MEMIO_X:
      if (const NoCode why = memory_.fetch(address, bytes, value); why != NoCode::none) {
        guarded([&] { fail_fetch(why, address); });
      }
      break;
    case X86EMU_MEMIO_I:
      guarded([&] { value = port_in(static_cast<std::uint16_t>(address), bytes); });
      break;
    case X86EMU_MEMIO_O:
      guarded([&] {
        ports_.write(static_cast<std::uint16_t>(address), static_cast<int>(bytes), value);
      });
      break;
    default:
      break;
  }
  return 0;
}

template <typename F>
void X86Engine::guarded(F&& f) {
  try {
    f();
    return;
  } catch (...) {
    failure_ = std::current_exception();
  }
  escape();
}

// Leaves the CPU from inside a callback: back to run_cpu(), which returns to run(), which
// throws what failure_ holds. The frames in between are the emulator's C code and callbacks
// whose locals need no destruction; the CPU state left behind is never run again.
void X86Engine::escape() { std::longjmp(escape_, 1); }

namespace {
// Kept out of the function that calls setjmp: in WebAssembly every call made inside that
// function goes through a slow trampoline, which the interpreter's own calls must not.
[[gnu::noinline]] unsigned run_interpreter(x86emu_t* cpu) {
  return x86emu_run(cpu, X86EMU_RUN_MAX_INSTR);
}
}  // namespace

unsigned X86Engine::run_cpu() {
  if (setjmp(escape_) != 0) return 0;
  return run_interpreter(cpu_);
}

X86Engine::X86Engine(pc::Pc& pc, std::span<const std::uint8_t> image, EngineOptions options)
    : pc_(pc), options_(std::move(options)), memory_(pc, image), ports_(pc) {
  // No memory of the emulator's own is used (every access goes through memory_or_port), and no
  // port of the host is granted.
  cpu_ = x86emu_new(0, 0);
  if (cpu_ == nullptr) throw std::runtime_error("the x86 engine cannot start its CPU emulator");
  cpu_->_private = this;
  x86emu_set_memio_handler(cpu_, &Hooks::memory_or_port);
  x86emu_set_intr_handler(cpu_, &Hooks::interrupt);
  x86emu_set_rdmsr_handler(cpu_, &Hooks::no_model_specific_registers);
  x86emu_set_wrmsr_handler(cpu_, &Hooks::no_model_specific_registers);
  renew_budget();

  // The processor takes interrupts itself; the PC only raises the requests.
  pc_.cli();
  const EntryRegisters r = dos_entry_registers();
  auto& x = cpu_->x86;
  set_segment(R_CS_INDEX, r.cs);
  set_segment(R_SS_INDEX, r.ss);
  set_segment(R_DS_INDEX, r.ds);
  set_segment(R_ES_INDEX, r.es);
  x.R_EIP = r.ip;
  x.R_ESP = r.sp;
  x.R_EAX = r.ax;
  x.R_EBX = r.bx;
  x.R_ECX = r.cx;
  x.R_EDX = r.dx;
  x.R_ESI = r.si;
  x.R_EDI = r.di;
  x.R_EBP = r.bp;
  x.R_EFLG = r.flags;
  x.saved_cs = r.cs;
  x.saved_eip = r.ip;
}

X86Engine::~X86Engine() { x86emu_done(cpu_); }

std::uint64_t X86Engine::instructions_executed() const { return cpu_->x86.R_TSC; }

void X86Engine::set_segment(int index, std::uint16_t value) {
  x86emu_set_seg_register(cpu_, cpu_->x86.seg + index, value);
}

std::uint32_t X86Engine::code_address() const {
  return cpu_->x86.R_CS_BASE + (cpu_->x86.R_EIP & 0xFFFF);
}

std::string X86Engine::where() const {
  return hex(cpu_->x86.saved_cs, 4) + ":" + hex(cpu_->x86.saved_eip & 0xFFFF, 4);
}

void X86Engine::fail(const std::string& message) const {
  throw GuestFault("the image's x86 code " + message + " (at " + where() +
                   "); it is not code this player can run: play the image with --engine native");
}

void X86Engine::fail_outside(std::uint32_t linear) const {
  fail("reached address " + hex(linear, 8) + "h, outside the emulated PC's memory");
}

void X86Engine::fail_fetch(NoCode why, std::uint32_t linear) const {
  switch (why) {
    case NoCode::video_memory:
      fail("ran into video memory at " + hex(linear, 5) + "h, where no code can be fetched");
    case NoCode::rom:
      fail("jumped into the ROM at " + hex(linear, 5) +
           "h, where the emulated BIOS has no entry point");
    case NoCode::nothing:
      fail("jumped to " + hex(linear, 5) + "h, where no memory answers");
    case NoCode::none:
    case NoCode::outside:
      break;
  }
  fail_outside(linear);
}

void X86Engine::fail_stuck() const {
  fail("ran " + std::to_string(options_.instruction_budget) + " instructions (or " +
       std::to_string(kAccessesPerInstruction * options_.instruction_budget) +
       " memory accesses) without reading the retrace status (port 3DAh): it is stuck in a loop");
}

void X86Engine::push_word(std::uint16_t value) {
  auto& x = cpu_->x86;
  x.R_SP = static_cast<std::uint16_t>(x.R_SP - 2);
  (void)memory_.write(x.R_SS_BASE + x.R_SP, 2, value);
}

// What the processor does for an interrupt: FLAGS, CS, IP on the stack, IF and TF cleared,
// CS:IP from the vector.
void X86Engine::enter_handler(pc::FarPtr handler) {
  auto& x = cpu_->x86;
  push_word(static_cast<std::uint16_t>(x.R_FLG));
  push_word(x.R_CS);
  push_word(x.R_IP);
  x.R_EFLG &= ~(kFlagInterrupt | kFlagTrap);
  set_segment(R_CS_INDEX, handler.segment);
  x.R_EIP = handler.offset;
}

// The emulated BIOS behind the ROM stubs. `frame_on_stack`: the stub was reached by a far
// jump or call with an interrupt frame on the stack, so the flags a service returns go into
// the frame that the stub's IRET pops; otherwise into the live flags.
bool X86Engine::run_rom_routine(std::uint32_t linear, bool frame_on_stack) {
  if (linear == pc::kBiosKeyboardHandler.linear()) {
    pc_.jump(pc::kBiosKeyboardHandler);
    return true;
  }
  const std::uint32_t first = service_stub(0).linear();
  if (linear < first || linear > service_stub(255).linear() || (linear - first) % kStubBytes) {
    return false;
  }
  call_service(static_cast<std::uint8_t>((linear - first) / kStubBytes), frame_on_stack);
  return true;
}

void X86Engine::call_service(std::uint8_t vector, bool frame_on_stack) {
  auto& x = cpu_->x86;
  pc::Registers r;
  r.ax = x.R_AX;
  r.bx = x.R_BX;
  r.cx = x.R_CX;
  r.dx = x.R_DX;
  r.ds = x.R_DS;
  r.es = x.R_ES;
  bool sets_zero_flag = false;
  switch (vector) {
    case 0x10:
      pc_.int10(r);
      break;
    case 0x16:
      sets_zero_flag = r.ah() == 0x01 || r.ah() == 0x11;
      pc_.int16(r);
      break;
    case 0x20:  // terminate: as function 4Ch with exit code 0
      r.ax = 0x4C00;
      pc_.int21(r);
      break;
    case 0x21:
      pc_.int21(r);
      break;
    default:
      warn_once(vector, "the image's x86 code called interrupt " + hex(vector, 2) +
                            "h (AX=" + hex(r.ax, 4) + "h) at " + where() +
                            ", which the emulated PC does not provide; it returns at once");
      return;
  }
  x.R_AX = r.ax;
  x.R_BX = r.bx;
  x.R_CX = r.cx;
  x.R_DX = r.dx;
  if (!sets_zero_flag) return;
  if (frame_on_stack) {
    const std::uint32_t at = x.R_SS_BASE + static_cast<std::uint16_t>(x.R_SP + 4);
    std::uint32_t low = 0;
    (void)memory_.read(at, 1, low);
    low = r.zero_flag ? (low | kFlagZero) : (low & ~kFlagZero);
    (void)memory_.write(at, 1, low);
  } else {
    x.R_EFLG = r.zero_flag ? (x.R_EFLG | kFlagZero) : (x.R_EFLG & ~kFlagZero);
  }
}

// The processor begins an interrupt; true when the engine has done all of it. A processor
// exception (divide error, invalid opcode, general protection, ...) stops the run: the code
// faulted, and a handler that returned would run the instruction again. A software interrupt
// (INT n, INT3, INTO) from a ROM stub is the stub's trap: the emulated service runs and the
// stub's IRET returns through the frame the caller pushed. Elsewhere, a vector still on its
// stub runs the service at once (what the stub would do); any other the processor enters as
// usual, through the vector table.
bool X86Engine::take_interrupt(std::uint8_t vector, unsigned type) {
  if ((type & 0xFF) != INTR_TYPE_SOFT || (type & INTR_MODE_RESTART) != 0) {
    fail("raised processor exception " + std::to_string(vector) + " (" + exception_name(vector) +
         ")");
  }
  const auto& x = cpu_->x86;
  if (x.R_CS == kRomSegment &&
      run_rom_routine(pc::FarPtr{x.saved_cs, static_cast<std::uint16_t>(x.saved_eip)}.linear(),
                      true)) {
    return true;
  }
  return run_rom_routine(interrupt_vector(vector).linear(), false);
}

// Interrupt n's vector where the processor looks for it: in the table at IDTR, which is the
// vector table at 0 unless the code moved it with LIDT. A vector beyond the table's limit makes
// the processor raise general protection, whose vector lies beyond it too: it shuts down.
pc::FarPtr X86Engine::interrupt_vector(std::uint8_t vector) {
  const auto& x = cpu_->x86;
  if (x.R_CR0 & 1) {
    fail("takes interrupt " + hex(vector, 2) +
         "h in protected mode, where the emulated PC has no handlers");
  }
  const std::uint32_t at = static_cast<std::uint32_t>(vector) * 4;
  if (at + 3 > x.R_IDT_LIMIT) {
    fail("takes interrupt " + hex(vector, 2) + "h beyond the limit of its interrupt table (LIDT " +
         hex(x.R_IDT_LIMIT, 4) + "h): the processor shuts down (a triple fault)");
  }
  std::uint32_t offset = 0, segment = 0;
  (void)memory_.read(x.R_IDT_BASE + at, 2, offset);
  (void)memory_.read(x.R_IDT_BASE + at + 2, 2, segment);
  return {static_cast<std::uint16_t>(segment), static_cast<std::uint16_t>(offset)};
}

std::uint32_t X86Engine::port_in(std::uint16_t port, unsigned bytes) {
  const std::uint64_t reads = ports_.input_status_reads();
  const std::uint32_t value = ports_.read(port, static_cast<int>(bytes));
  if (ports_.input_status_reads() == reads) return value;
  renew_budget();
  // A keyboard interrupt raised at a retrace edge is taken after this instruction.
  if (pc_.interrupt_controller().deliverable() >= 0 && (cpu_->x86.R_EFLG & kFlagInterrupt)) {
    stop_ = Stop::interrupt_due;
    x86emu_stop(cpu_);
  }
  return value;
}

// At the start and at each read of input status 1: the budget in full.
void X86Engine::renew_budget() {
  budget_end_ = cpu_->x86.R_TSC + options_.instruction_budget;
  cpu_->max_instr = next_stop();
  access_budget_end_ = data_accesses_ + kAccessesPerInstruction * options_.instruction_budget;
  access_stop_ = std::min(access_budget_end_, data_accesses_ + kPollEveryAccesses);
}

// Where the CPU stops next for the engine to look up: at the end of the budget, or sooner.
std::uint64_t X86Engine::next_stop() const {
  return std::min(budget_end_, cpu_->x86.R_TSC + kPollEvery);
}

// Inside the CPU, between two accesses: the budget of accesses, and the host's request to stop.
void X86Engine::data_accesses_reached_stop() {
  if (data_accesses_ >= access_budget_end_) fail_stuck();
  if (pc_.host_requests_stop()) throw pc::RunAbandoned{pc_.retrace_waits()};
  access_stop_ = std::min(access_budget_end_, data_accesses_ + kPollEveryAccesses);
}

// Called with the CPU stopped at an instruction boundary. Each interrupt the controller has
// for a CPU with IF set is taken: on a ROM stub by running the BIOS at once, otherwise by
// entering the guest's handler and awaiting its return to the interrupted instruction, where
// the next keyboard byte is let in, as the native PC lets the bytes of one retrace in one by one.
void X86Engine::deliver_pending_interrupts() {
  for (int i = 0; i < kMaxDeliveries; ++i) {
    if (!(cpu_->x86.R_EFLG & kFlagInterrupt)) return;
    const std::optional<std::uint8_t> vector = pc_.acknowledge_interrupt();
    if (!vector) return;
    const pc::FarPtr handler = interrupt_vector(*vector);
    if (run_rom_routine(handler.linear(), false)) {
      pc_.service_interrupts();
      continue;
    }
    return_address_ = code_address();
    return_ss_ = cpu_->x86.R_SS;
    return_sp_ = cpu_->x86.R_SP;
    enter_handler(handler);
    x86emu_set_code_handler(cpu_, &Hooks::return_check);
    return;
  }
}

// The CPU stopped at the awaited return address: if the stack is back where it was, the
// handler has returned and the keyboard may hand over its next byte.
void X86Engine::settle_return() {
  const bool returned = cpu_->x86.R_SS == return_ss_ && cpu_->x86.R_SP == return_sp_;
  x86emu_set_code_handler(cpu_, nullptr);
  if (returned) pc_.service_interrupts();
}

// HLT: only an interrupt wakes the processor, and since time moves only at reads of 3DAh, only
// one already pending can.
void X86Engine::halted() {
  const bool interrupts_on = (cpu_->x86.R_EFLG & kFlagInterrupt) != 0;
  if (interrupts_on && pc_.interrupt_controller().deliverable() >= 0) return;
  if (!interrupts_on) {
    fail("halts with interrupts disabled (CLI, HLT): nothing can wake the processor");
  }
  fail(
      "halts to wait for an interrupt that cannot come: emulated time moves only while the code "
      "reads the retrace status (port 3DAh)");
}

void X86Engine::warn_once(std::uint8_t vector, const std::string& message) {
  if (!reported_.insert(vector).second) return;
  if (options_.warn) {
    options_.warn(message);
  } else {
    std::fprintf(stderr, "vgaintro: %s (reported once)\n", message.c_str());
  }
}

void X86Engine::run() {
  for (;;) {
    deliver_pending_interrupts();
    stop_ = Stop::none;
    const unsigned reason = run_cpu();
    if (failure_) std::rethrow_exception(failure_);
    if (reason & X86EMU_RUN_MAX_INSTR) {
      if (cpu_->x86.R_TSC >= budget_end_) fail_stuck();
      if (pc_.host_requests_stop()) throw pc::RunAbandoned{pc_.retrace_waits()};
      cpu_->max_instr = next_stop();
      continue;
    }
    if (stop_ == Stop::return_reached) {
      settle_return();
    } else if (stop_ == Stop::none) {
      halted();
    }
  }
}

}  // namespace vgaintro::x86
