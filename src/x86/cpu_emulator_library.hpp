// The CPU emulator's library, opened when the x86 engine first starts: the native engine, the
// default, never needs it, and loading it costs every command some 10 ms. The functions are
// called through this table, each named as the library names it.
#pragma once

#include <unicorn/unicorn.h>

#define VGAINTRO_CPU_EMULATOR_FUNCTIONS(X) \
  X(uc_close)                              \
  X(uc_ctl)                                \
  X(uc_emu_start)                          \
  X(uc_emu_stop)                           \
  X(uc_hook_add)                           \
  X(uc_mem_map)                            \
  X(uc_mem_map_ptr)                        \
  X(uc_mem_read)                           \
  X(uc_mem_write)                          \
  X(uc_mmio_map)                           \
  X(uc_open)                               \
  X(uc_reg_read)                           \
  X(uc_reg_write)                          \
  X(uc_strerror)

namespace vgaintro::x86 {

struct CpuEmulatorLibrary {
#define VGAINTRO_CPU_EMULATOR_POINTER(name) decltype(&::name) name = nullptr;
  VGAINTRO_CPU_EMULATOR_FUNCTIONS(VGAINTRO_CPU_EMULATOR_POINTER)
#undef VGAINTRO_CPU_EMULATOR_POINTER
};

// Opens the library on the first call; every function is there afterwards. Throws
// std::runtime_error naming the library when it is missing, and what to do.
const CpuEmulatorLibrary& cpu_emulator();

}  // namespace vgaintro::x86
