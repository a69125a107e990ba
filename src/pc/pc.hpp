// The emulated PC: processor interrupt flag, memory map, I/O ports, the VGA (video memory, DAC,
// CRTC, input status), the keyboard and interrupt controllers, the interrupt vector table with
// the BIOS data area, BIOS video and keyboard services, DOS print and exit, and the emulated
// clock. Time advances only while the program idles in a retrace wait, and interrupts are
// delivered only then.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "pc/crtc.hpp"
#include "pc/host.hpp"
#include "pc/interrupt_controller.hpp"
#include "pc/keyboard_controller.hpp"
#include "pc/registers.hpp"
#include "pc/vga_dac.hpp"
#include "pc/video_modes.hpp"
#include "pc/video_writes.hpp"

namespace vgaintro::pc {

inline constexpr std::size_t kVideoMemorySize = 256 * 1024;
inline constexpr std::size_t kGraphicsWindowSize = 64 * 1024;
inline constexpr std::size_t kTextWindowSize = 32 * 1024;
inline constexpr std::uint16_t kGraphicsSegment = 0xA000;
inline constexpr std::uint16_t kTextSegment = 0xB800;
// DOS loads the program's image here, right after its 256-byte program segment prefix.
inline constexpr std::uint16_t kProgramSegment = 0x1000;
// The BIOS keyboard interrupt handler's address, where the original PC BIOS has it.
inline constexpr FarPtr kBiosKeyboardHandler{0xF000, 0xE987};
inline constexpr std::uint8_t kKeyboardVector = 9;
inline constexpr int kKeyboardIrq = 1;

struct TextCursor {
  std::uint8_t row = 0;
  std::uint8_t column = 0;
  friend constexpr bool operator==(TextCursor, TextCursor) = default;
};

// One port access, for tests that check what the hardware received.
struct PortAccess {
  bool write = false;
  std::uint16_t port = 0;
  std::uint8_t value = 0;
};

class Pc {
 public:
  using Routine = std::function<void(Pc&)>;

  Pc();
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  void attach_host(Host* host) { host_ = host; }
  // Whether the host asks the run to stop now (see Host::stop_requested).
  [[nodiscard]] bool host_requests_stop() const {
    return host_ != nullptr && host_->stop_requested();
  }

  // --- processor ---
  void cli() { interrupts_enabled_ = false; }
  void sti() { interrupts_enabled_ = true; }
  [[nodiscard]] bool interrupts_enabled() const { return interrupts_enabled_; }

  // Code the program or the BIOS keeps at a far address. An interrupt through a vector, or a
  // jump, runs the routine found there; an address without a routine acts as a bare IRET.
  void define_routine(FarPtr address, Routine routine);
  // Passes control to the routine at `target` without returning to the caller's code first:
  // used for chaining to a previous interrupt handler.
  void jump(FarPtr target);

  // --- memory ---
  [[nodiscard]] std::uint8_t read8(FarPtr at) const;
  void write8(FarPtr at, std::uint8_t value);
  [[nodiscard]] std::uint16_t read16(FarPtr at) const;
  void write16(FarPtr at, std::uint16_t value);
  [[nodiscard]] std::uint8_t read_linear(std::uint32_t linear) const;
  void write_linear(std::uint32_t linear, std::uint8_t value);

  [[nodiscard]] FarPtr vector(std::uint8_t number) const;

  // The first 64 KB (vector table, BIOS data area, DOS), for a processor emulated outside this
  // class that maps the same bytes into its own address space.
  [[nodiscard]] std::span<std::uint8_t, 0x10000> low_memory() { return low_memory_; }

  // The program's memory (its image), loaded at kProgramSegment:0000.
  void load_program(std::span<std::uint8_t> memory) { program_ = memory; }
  // The rest of the memory DOS gave the program, right after its image: for a processor emulated
  // outside this class that lets the program use it, so that the BIOS and DOS services see
  // the same bytes there as the program.
  void attach_memory_after_program(std::span<std::uint8_t> memory) { after_program_ = memory; }
  [[nodiscard]] std::span<const std::uint8_t> program_memory() const { return program_; }
  // A far address inside the program's memory for a byte offset of its image.
  [[nodiscard]] static FarPtr program_address(std::uint32_t image_offset);

  // Writable views of video memory count as writing all they cover (see video_writes()).
  [[nodiscard]] std::span<std::uint8_t, kGraphicsWindowSize> frame_buffer() {
    video_writes_.mark(0, kGraphicsWindowSize);
    return std::span<std::uint8_t, kGraphicsWindowSize>(video_memory_.data(), kGraphicsWindowSize);
  }
  [[nodiscard]] std::span<std::uint8_t, kTextWindowSize> text_window() {
    video_writes_.mark(0, kTextWindowSize);
    return std::span<std::uint8_t, kTextWindowSize>(video_memory_.data(), kTextWindowSize);
  }
  // The frame buffer for a writer that marks what it writes itself, at offsets into video
  // memory (the window starts at offset 0).
  struct MarkedFrameBuffer {
    std::span<std::uint8_t, kGraphicsWindowSize> bytes;
    VideoWrites& writes;
  };
  [[nodiscard]] MarkedFrameBuffer frame_buffer_marked_by_writer() {
    return MarkedFrameBuffer{
        std::span<std::uint8_t, kGraphicsWindowSize>(video_memory_.data(), kGraphicsWindowSize),
        video_writes_};
  }
  [[nodiscard]] std::span<const std::uint8_t, kVideoMemorySize> video_memory() const {
    return std::span<const std::uint8_t, kVideoMemorySize>(video_memory_.data(), kVideoMemorySize);
  }
  // What of video memory has been written when: every write above, through write8 and the
  // others, and by the BIOS, is marked there.
  [[nodiscard]] const VideoWrites& video_writes() const { return video_writes_; }

  // --- I/O ports ---
  std::uint8_t in8(std::uint16_t port);
  void out8(std::uint16_t port, std::uint8_t value);
  // REP OUTSB: the bytes one after another to `port`, exactly as that many out8() calls. A run
  // to the DAC data port that no monitor watches goes straight to the DAC a register at a time.
  void out8_run(std::uint16_t port, std::span<const std::uint8_t> bytes);
  // A 16-bit OUT: the low byte to `port`, the high byte to `port + 1`.
  void out16(std::uint16_t port, std::uint16_t value);
  void set_port_monitor(std::function<void(const PortAccess&)> monitor) {
    port_monitor_ = std::move(monitor);
  }

  // --- BIOS and DOS services (the registers as for INT 10h, 16h and 21h) ---
  void int10(Registers& r);
  void int16(Registers& r);
  void int21(Registers& r);

  // --- time ---
  // The program starts a retrace wait: the host looks at the machine before any time passes.
  void begin_retrace_wait();
  // The program polls input status 1 until its retrace bit changes: time jumps to that edge.
  void idle_until_retrace_edge();
  [[nodiscard]] std::uint64_t dot_clock() const { return dot_clock_; }
  [[nodiscard]] std::uint64_t retrace_waits() const { return retrace_waits_; }

  // --- state for display, hosts and tests ---
  [[nodiscard]] const VgaDac& dac() const { return dac_; }
  [[nodiscard]] const Crtc& crtc() const { return crtc_; }
  [[nodiscard]] KeyboardController& keyboard_controller() { return keyboard_; }
  [[nodiscard]] const KeyboardController& keyboard_controller() const { return keyboard_; }
  [[nodiscard]] const InterruptController& interrupt_controller() const { return pic_; }
  [[nodiscard]] std::uint8_t video_mode() const;
  [[nodiscard]] TextCursor cursor() const;
  [[nodiscard]] std::uint8_t shift_flags() const;
  [[nodiscard]] std::size_t keys_in_buffer() const;
  // How often the program has asked the BIOS whether a key is waiting (INT 16h, AH 01h/11h): an
  // intro asks once a frame from its main loop on, so the first ask marks the end of its
  // entry transition.
  [[nodiscard]] std::uint64_t key_status_checks() const { return key_status_checks_; }

  // Delivers keyboard bytes waiting at the controller while interrupts are enabled. Called as
  // time advances; public so a test can let a byte in without a retrace.
  void service_interrupts();

  // The interrupt acknowledge cycle of a processor emulated outside this class (which keeps
  // interrupts_enabled() false so that service_interrupts() only raises requests): the
  // highest request the controller may deliver goes into service and its vector is returned.
  std::optional<std::uint8_t> acknowledge_interrupt();

 private:
  void bios_set_video_mode(std::uint8_t mode);
  void bios_teletype(std::uint8_t ch);
  void set_cursor(TextCursor cursor);
  void scroll_text_up();
  void bios_keyboard_handler();
  void run_interrupt(std::uint8_t number);
  void report(bool write, std::uint16_t port, std::uint8_t value) {
    if (port_monitor_) port_monitor_(PortAccess{write, port, value});
  }

  Host* host_ = nullptr;
  bool interrupts_enabled_ = true;
  // Conventional memory below the program: vector table, BIOS data area, DOS.
  std::array<std::uint8_t, 0x10000> low_memory_{};
  std::vector<std::uint8_t> video_memory_;
  VideoWrites video_writes_{kVideoMemorySize};
  std::span<std::uint8_t> program_;
  std::span<std::uint8_t> after_program_;
  std::unordered_map<std::uint32_t, Routine> routines_;
  VgaDac dac_;
  Crtc crtc_;
  KeyboardController keyboard_;
  InterruptController pic_;
  std::function<void(const PortAccess&)> port_monitor_;
  std::uint64_t dot_clock_ = 0;
  std::uint64_t retrace_waits_ = 0;
  std::uint64_t key_status_checks_ = 0;
  std::uint64_t current_wait_ = 0;
  int chain_depth_ = 0;
};

}  // namespace vgaintro::pc
