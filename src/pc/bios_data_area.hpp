// Linear addresses of the low memory the BIOS keeps: the interrupt vector table and the BIOS
// data area (segment 40h).
#pragma once

#include <cstdint>

namespace vgaintro::pc::bda {

inline constexpr std::uint32_t kVectorTable = 0x0000;  // 256 x (offset word, segment word)
inline constexpr std::uint32_t kShiftFlags = 0x0417;
inline constexpr std::uint32_t kShiftFlags2 = 0x0418;
inline constexpr std::uint32_t kKeyboardHead = 0x041A;  // offsets into segment 40h
inline constexpr std::uint32_t kKeyboardTail = 0x041C;
inline constexpr std::uint32_t kKeyboardBuffer = 0x041E;  // 16 words: room for 15 keys
inline constexpr std::uint16_t kKeyboardBufferStart = 0x001E;
inline constexpr std::uint16_t kKeyboardBufferEnd = 0x003E;
inline constexpr std::uint32_t kVideoMode = 0x0449;
inline constexpr std::uint32_t kScreenColumns = 0x044A;
inline constexpr std::uint32_t kCursorPositions = 0x0450;  // 8 pages x (column, row)
inline constexpr std::uint32_t kCursorShape = 0x0460;
inline constexpr std::uint32_t kActivePage = 0x0462;
inline constexpr std::uint32_t kCrtcPort = 0x0463;
inline constexpr std::uint32_t kScreenRowsMinusOne = 0x0484;
inline constexpr std::uint32_t kKeyboardStatus3 = 0x0496;  // bit 1: last byte was E0h
inline constexpr std::uint32_t kLowMemorySize = 0x0500;

// Shift flag bits of 0417h.
inline constexpr std::uint8_t kRightShift = 0x01;
inline constexpr std::uint8_t kLeftShift = 0x02;
inline constexpr std::uint8_t kCtrl = 0x04;
inline constexpr std::uint8_t kAlt = 0x08;
inline constexpr std::uint8_t kScrollLock = 0x10;
inline constexpr std::uint8_t kNumLock = 0x20;
inline constexpr std::uint8_t kCapsLock = 0x40;
inline constexpr std::uint8_t kInsert = 0x80;
inline constexpr std::uint8_t kLastWasE0 = 0x02;

}  // namespace vgaintro::pc::bda
