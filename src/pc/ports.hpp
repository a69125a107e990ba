// I/O ports and register bits of the emulated PC, by name.
#pragma once

#include <cstdint>

namespace vgaintro::pc {

// 8259 interrupt controller (master).
inline constexpr std::uint16_t kPicCommand = 0x20;
inline constexpr std::uint16_t kPicData = 0x21;
inline constexpr std::uint8_t kNonSpecificEoi = 0x20;

// 8042 keyboard controller and system control port B.
inline constexpr std::uint16_t kKeyboardData = 0x60;
inline constexpr std::uint16_t kSystemControlB = 0x61;
inline constexpr std::uint16_t kKeyboardStatus = 0x64;
inline constexpr std::uint8_t kKeyboardAcknowledge = 0b1000'0000;  // port 61h bit 7
inline constexpr std::uint8_t kOutputBufferFull = 0b0000'0001;     // port 64h bit 0

// VGA DAC.
inline constexpr std::uint16_t kDacReadIndex = 0x3C7;
inline constexpr std::uint16_t kDacWriteIndex = 0x3C8;
inline constexpr std::uint16_t kDacData = 0x3C9;

// VGA CRT controller (colour addressing) and input status register 1.
inline constexpr std::uint16_t kCrtcIndex = 0x3D4;
inline constexpr std::uint16_t kCrtcData = 0x3D5;
inline constexpr std::uint16_t kInputStatus1 = 0x3DA;
inline constexpr std::uint8_t kDisplayDisabled = 0b0000'0001;  // 3DAh bit 0
inline constexpr std::uint8_t kVerticalRetrace = 0b0000'1000;  // 3DAh bit 3

// CRTC registers.
inline constexpr std::uint8_t kCrtcCursorStart = 0x0A;
inline constexpr std::uint8_t kCrtcCursorEnd = 0x0B;
inline constexpr std::uint8_t kCrtcOverflow = 0x07;
inline constexpr std::uint8_t kCrtcMaxScanLine = 0x09;
inline constexpr std::uint8_t kCrtcStartAddressHigh = 0x0C;
inline constexpr std::uint8_t kCrtcStartAddressLow = 0x0D;
inline constexpr std::uint8_t kCrtcCursorLocationHigh = 0x0E;
inline constexpr std::uint8_t kCrtcCursorLocationLow = 0x0F;
inline constexpr std::uint8_t kCrtcLineCompare = 0x18;
inline constexpr std::uint8_t kOverflowLineCompareBit8 = 0b0001'0000;  // 07h bit 4
inline constexpr std::uint8_t kMaxScanLineCompareBit9 = 0b0100'0000;   // 09h bit 6

}  // namespace vgaintro::pc
