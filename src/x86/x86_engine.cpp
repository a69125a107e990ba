#include "x86/x86_engine.hpp"

#include <cstdio>

#include "x86/cpu_emulator_library.hpp"

namespace vgaintro::x86 {

namespace {

constexpr std::uint64_t kFlagZero = 1u << 6;
constexpr std::uint64_t kFlagTrap = 1u << 8;
constexpr std::uint64_t kFlagInterrupt = 1u << 9;
// An address no code reaches: uc_emu_start's end address while no return is awaited.
constexpr std::uint64_t kNoReturnAwaited = 0xFFFF'FFFF;
// A stop the engine did not ask for (HLT) costs this much of the block budget, so that a
// halt loop ends as surely as a jump loop, and about as fast.
constexpr std::uint64_t kHaltCost = 1000;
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

}  // namespace

// INT n leaves IP after its two bytes CD n; INT3 (CC) and INTO (CE) are one byte. A processor
// exception leaves IP on the instruction that faulted. `after` is linear: the CPU emulator lets
// IP run on past FFFFh where a real 80286 would fault, and the bytes are read where it fetched.
bool X86Engine::is_interrupt_instruction(std::uint8_t vector, std::uint64_t after) const {
  const auto byte_before = [&](std::uint64_t back) {
    std::uint8_t b = 0;
    cpu_emulator().uc_mem_read(cpu_, after - back, &b, 1);
    return b;
  };
  if (byte_before(2) == 0xCD && byte_before(1) == vector) return true;
  return (vector == 3 && byte_before(1) == 0xCC) || (vector == 4 && byte_before(1) == 0xCE);
}

// The callbacks the CPU calls; each one runs guarded, so that an exception (the DOS exit, an
// abandoned run, a host's error) stops the CPU and is thrown again from run().
struct X86Engine::Hooks {
  static std::uint32_t in(uc_engine*, std::uint32_t port, int size, void* user) {
    auto& e = *static_cast<X86Engine*>(user);
    std::uint32_t value = 0xFFFF'FFFF;
    e.guarded([&] {
      const std::uint64_t reads = e.ports_.input_status_reads();
      value = e.ports_.read(static_cast<std::uint16_t>(port), size);
      if (e.ports_.input_status_reads() == reads) return;
      e.blocks_since_read_ = 0;
      // A keyboard interrupt raised at a retrace edge is taken once the CPU stops, at the end
      // of this block: the instruction boundary the poll loop's jump gives.
      if (e.pc_.interrupt_controller().deliverable() >= 0 &&
          (e.reg(UC_X86_REG_EFLAGS) & kFlagInterrupt)) {
        e.stop_for_interrupt_ = true;
        cpu_emulator().uc_emu_stop(e.cpu_);
      }
    });
    return value;
  }

  static void out(uc_engine*, std::uint32_t port, int size, std::uint32_t value, void* user) {
    auto& e = *static_cast<X86Engine*>(user);
    e.guarded([&] { e.ports_.write(static_cast<std::uint16_t>(port), size, value); });
  }

  static void interrupt(uc_engine*, std::uint32_t number, void* user) {
    auto& e = *static_cast<X86Engine*>(user);
    e.guarded([&] { e.take_software_interrupt(static_cast<std::uint8_t>(number)); });
  }

  static void block(uc_engine*, std::uint64_t, std::uint32_t, void* user) {
    auto& e = *static_cast<X86Engine*>(user);
    if (++e.blocks_since_read_ > e.options_.block_budget && !e.budget_exceeded_) {
      e.budget_exceeded_ = true;
      cpu_emulator().uc_emu_stop(e.cpu_);
    }
  }

  static bool unmapped(uc_engine*, uc_mem_type, std::uint64_t address, int, std::int64_t,
                       void* user) {
    static_cast<X86Engine*>(user)->unmapped_address_ = address;
    return false;
  }
};

template <typename F>
void X86Engine::guarded(F&& f) {
  if (failure_) return;  // the CPU is stopping: the rest of the block touches nothing
  try {
    f();
  } catch (...) {
    failure_ = std::current_exception();
    cpu_emulator().uc_emu_stop(cpu_);
  }
}

X86Engine::X86Engine(pc::Pc& pc, std::span<const std::uint8_t> image, EngineOptions options)
    : pc_(pc),
      options_(std::move(options)),
      memory_(pc, image),
      ports_(pc),
      until_(kNoReturnAwaited) {
  if (cpu_emulator().uc_open(UC_ARCH_X86, UC_MODE_16, &cpu_) != UC_ERR_OK) {
    throw std::runtime_error("the x86 engine cannot start its CPU emulator (Unicorn)");
  }
  const auto add = [&](int type, void* callback, std::uint64_t begin, std::uint64_t end,
                       int instruction) {
    uc_hook hook = 0;
    return (instruction != 0 ? cpu_emulator().uc_hook_add(cpu_, &hook, type, callback, this, begin,
                                                          end, instruction)
                             : cpu_emulator().uc_hook_add(cpu_, &hook, type, callback, this, begin,
                                                          end)) == UC_ERR_OK;
  };
  const bool ready =
      memory_.map_into(cpu_) &&
      add(UC_HOOK_INSN, reinterpret_cast<void*>(&Hooks::in), 1, 0, UC_X86_INS_IN) &&
      add(UC_HOOK_INSN, reinterpret_cast<void*>(&Hooks::out), 1, 0, UC_X86_INS_OUT) &&
      add(UC_HOOK_INTR, reinterpret_cast<void*>(&Hooks::interrupt), 1, 0, 0) &&
      add(UC_HOOK_BLOCK, reinterpret_cast<void*>(&Hooks::block), 1, 0, 0) &&
      add(UC_HOOK_MEM_INVALID, reinterpret_cast<void*>(&Hooks::unmapped), 1, 0, 0);
  if (!ready) {
    cpu_emulator().uc_close(cpu_);
    throw std::runtime_error(
        "the x86 engine cannot set up the emulated PC in its CPU emulator (Unicorn); check "
        "that libunicorn2 is installed whole");
  }
  // No hook of the engine traces every instruction (UC_HOOK_CODE): with one in place, a stop
  // requested by a port hook lets later blocks run with their hooks skipped, INT included.

  // The processor takes interrupts itself; the PC only raises the requests.
  pc_.cli();
  const EntryRegisters r = dos_entry_registers();
  set_reg(UC_X86_REG_CS, r.cs);
  set_reg(UC_X86_REG_EIP, r.ip);
  set_reg(UC_X86_REG_SS, r.ss);
  set_reg(UC_X86_REG_ESP, r.sp);
  set_reg(UC_X86_REG_DS, r.ds);
  set_reg(UC_X86_REG_ES, r.es);
  set_reg(UC_X86_REG_EAX, r.ax);
  set_reg(UC_X86_REG_EBX, r.bx);
  set_reg(UC_X86_REG_ECX, r.cx);
  set_reg(UC_X86_REG_EDX, r.dx);
  set_reg(UC_X86_REG_ESI, r.si);
  set_reg(UC_X86_REG_EDI, r.di);
  set_reg(UC_X86_REG_EBP, r.bp);
  set_reg(UC_X86_REG_EFLAGS, r.flags);
}

X86Engine::~X86Engine() { cpu_emulator().uc_close(cpu_); }

std::uint64_t X86Engine::reg(int id) const {
  std::uint64_t value = 0;
  cpu_emulator().uc_reg_read(cpu_, id, &value);
  return value;
}

void X86Engine::set_reg(int id, std::uint64_t value) {
  cpu_emulator().uc_reg_write(cpu_, id, &value);
}

std::uint32_t X86Engine::code_address() const {
  return static_cast<std::uint32_t>(((reg(UC_X86_REG_CS) & 0xFFFF) << 4) +
                                    (reg(UC_X86_REG_EIP) & 0xFFFF));
}

std::string X86Engine::where() const {
  return hex(static_cast<std::uint32_t>(reg(UC_X86_REG_CS) & 0xFFFF), 4) + ":" +
         hex(static_cast<std::uint32_t>(reg(UC_X86_REG_EIP) & 0xFFFF), 4);
}

void X86Engine::fail(const std::string& message) const {
  throw GuestFault("the image's x86 code " + message + " (at " + where() +
                   "); it is not code this player can run: play the image with --engine native");
}

void X86Engine::push_word(std::uint16_t value) {
  const auto sp = static_cast<std::uint16_t>(reg(UC_X86_REG_ESP) - 2);
  set_reg(UC_X86_REG_ESP, sp);
  const std::uint64_t at = ((reg(UC_X86_REG_SS) & 0xFFFF) << 4) + sp;
  const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value & 0xFF),
                                 static_cast<std::uint8_t>(value >> 8)};
  cpu_emulator().uc_mem_write(cpu_, at, bytes, 2);
}

// What the processor does for an interrupt: FLAGS, CS, IP on the stack, IF and TF cleared,
// CS:IP from the vector.
void X86Engine::enter_handler(pc::FarPtr handler) {
  const std::uint64_t flags = reg(UC_X86_REG_EFLAGS);
  push_word(static_cast<std::uint16_t>(flags));
  push_word(static_cast<std::uint16_t>(reg(UC_X86_REG_CS)));
  push_word(static_cast<std::uint16_t>(reg(UC_X86_REG_EIP)));
  set_reg(UC_X86_REG_EFLAGS, flags & ~(kFlagInterrupt | kFlagTrap));
  set_reg(UC_X86_REG_CS, handler.segment);
  set_reg(UC_X86_REG_EIP, handler.offset);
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
  pc::Registers r;
  r.ax = static_cast<std::uint16_t>(reg(UC_X86_REG_AX));
  r.bx = static_cast<std::uint16_t>(reg(UC_X86_REG_BX));
  r.cx = static_cast<std::uint16_t>(reg(UC_X86_REG_CX));
  r.dx = static_cast<std::uint16_t>(reg(UC_X86_REG_DX));
  r.ds = static_cast<std::uint16_t>(reg(UC_X86_REG_DS));
  r.es = static_cast<std::uint16_t>(reg(UC_X86_REG_ES));
  bool sets_zero_flag = false;
  switch (vector) {
    case 0x10:
      pc_.int10(r);
      // The BIOS wrote the colour registers into memory behind the CPU's back: code it had
      // translated from there is stale.
      if (r.ax == 0x1017) forget_code(pc::FarPtr{r.es, r.dx}.linear(), 3u * r.cx);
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
  set_reg(UC_X86_REG_AX, r.ax);
  set_reg(UC_X86_REG_BX, r.bx);
  set_reg(UC_X86_REG_CX, r.cx);
  set_reg(UC_X86_REG_DX, r.dx);
  if (!sets_zero_flag) return;
  if (frame_on_stack) {
    const std::uint64_t at =
        ((reg(UC_X86_REG_SS) & 0xFFFF) << 4) + ((reg(UC_X86_REG_ESP) + 4) & 0xFFFF);
    std::uint8_t low = 0;
    cpu_emulator().uc_mem_read(cpu_, at, &low, 1);
    low = static_cast<std::uint8_t>(r.zero_flag ? (low | kFlagZero) : (low & ~kFlagZero));
    cpu_emulator().uc_mem_write(cpu_, at, &low, 1);
  } else {
    const std::uint64_t flags = reg(UC_X86_REG_EFLAGS);
    set_reg(UC_X86_REG_EFLAGS, r.zero_flag ? (flags | kFlagZero) : (flags & ~kFlagZero));
  }
}

// INT n reaches this hook without the CPU having used the vector table. From a ROM stub it is
// the stub's trap: the emulated service runs and the stub's IRET returns through the frame the
// caller pushed. Elsewhere, a vector still on its stub runs the service at once (what the stub
// would do); any other goes to the guest's own handler as the processor would enter it.
void X86Engine::take_software_interrupt(std::uint8_t vector) {
  const auto cs = static_cast<std::uint16_t>(reg(UC_X86_REG_CS));
  const auto ip = static_cast<std::uint16_t>(reg(UC_X86_REG_EIP));
  const pc::FarPtr instruction{cs, static_cast<std::uint16_t>(ip - 2)};
  if (!is_interrupt_instruction(
          vector, (static_cast<std::uint64_t>(cs) << 4) + (reg(UC_X86_REG_EIP) & 0xFFFF'FFFF))) {
    // A processor exception (divide error, invalid opcode, ...): IP is the faulting
    // instruction, and a handler that returns would run it again for ever.
    fail("raised processor exception " + std::to_string(vector) + " (" + exception_name(vector) +
         ")");
  }
  if (cs == kRomSegment && run_rom_routine(instruction.linear(), true)) return;
  const pc::FarPtr handler = pc_.vector(vector);
  if (run_rom_routine(handler.linear(), false)) return;
  enter_handler(handler);
}

// Called with the CPU stopped at an instruction boundary. Each interrupt the controller has
// for a CPU with IF set is taken: on a ROM stub by running the BIOS at once, otherwise by
// entering the guest's handler and awaiting its return to the interrupted instruction, where
// the next keyboard byte is let in, as the native PC lets the bytes of one retrace in one by one.
void X86Engine::deliver_pending_interrupts() {
  for (int i = 0; i < kMaxDeliveries; ++i) {
    if (!(reg(UC_X86_REG_EFLAGS) & kFlagInterrupt)) return;
    const std::optional<std::uint8_t> vector = pc_.acknowledge_interrupt();
    if (!vector) return;
    const pc::FarPtr handler = pc_.vector(*vector);
    if (run_rom_routine(handler.linear(), false)) {
      pc_.service_interrupts();
      continue;
    }
    if (until_ != kNoReturnAwaited) forget_code(static_cast<std::uint32_t>(until_), 1);
    until_ = code_address();
    return_ss_ = static_cast<std::uint16_t>(reg(UC_X86_REG_SS));
    return_sp_ = static_cast<std::uint16_t>(reg(UC_X86_REG_ESP));
    enter_handler(handler);
    // A block translated before may run over the return address without looking at it.
    forget_code(static_cast<std::uint32_t>(until_), 1);
    return;
  }
}

// The CPU stopped at the awaited return address: if the stack is back where it was, the
// handler has returned and the keyboard may hand over its next byte.
void X86Engine::settle_return_checkpoint() {
  if (until_ == kNoReturnAwaited || code_address() != until_) return;
  const bool returned = static_cast<std::uint16_t>(reg(UC_X86_REG_SS)) == return_ss_ &&
                        static_cast<std::uint16_t>(reg(UC_X86_REG_ESP)) == return_sp_;
  forget_code(static_cast<std::uint32_t>(until_), 1);
  until_ = kNoReturnAwaited;
  if (returned) pc_.service_interrupts();
}

void X86Engine::forget_code(std::uint32_t linear, std::uint32_t bytes) {
  if (bytes == 0) return;
  cpu_emulator().uc_ctl(cpu_, UC_CTL_WRITE(UC_CTL_TB_REMOVE_CACHE, 2),
                        static_cast<std::uint64_t>(linear),
                        static_cast<std::uint64_t>(linear) + bytes);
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
    stop_for_interrupt_ = false;
    const std::uint64_t begin = code_address();
    const uc_err err = cpu_emulator().uc_emu_start(cpu_, begin, until_, 0, 0);
    if (failure_) std::rethrow_exception(failure_);
    if (err == UC_ERR_INSN_INVALID)
      fail("has an instruction the processor does not know (invalid opcode)");
    if (err == UC_ERR_READ_UNMAPPED || err == UC_ERR_WRITE_UNMAPPED ||
        err == UC_ERR_FETCH_UNMAPPED) {
      fail("reached address " + hex(static_cast<std::uint32_t>(unmapped_address_), 8) +
           "h, outside the emulated PC's memory");
    }
    if (err == UC_ERR_FETCH_PROT) {
      fail(
          "ran where no instruction can be fetched: past the end of its 64 KB code segment (a "
          "general protection fault from the 80286 on) or into video memory");
    }
    if (err != UC_ERR_OK)
      fail(std::string("stopped the CPU emulator: ") + cpu_emulator().uc_strerror(err));
    if (budget_exceeded_) {
      fail("ran " + std::to_string(options_.block_budget) +
           " blocks of instructions without reading the retrace status (port 3DAh): it is "
           "stuck in a loop");
    }
    const bool awaited = until_ != kNoReturnAwaited && code_address() == until_;
    settle_return_checkpoint();
    if (!awaited && !stop_for_interrupt_) {
      // HLT: nothing but the code itself can wake a CPU here, since time moves only at 3DAh.
      blocks_since_read_ += kHaltCost;
      if (blocks_since_read_ > options_.block_budget) fail("halts without end");
    }
  }
}

}  // namespace vgaintro::x86
