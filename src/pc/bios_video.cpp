// BIOS video services (INT 10h) of the emulated PC: mode set, cursor, teletype output and the
// DAC block calls, which reach the DAC through its ports as the BIOS does.
#include <algorithm>
#include <array>
#include <span>

#include "pc/bios_data_area.hpp"
#include "pc/default_palettes.hpp"
#include "pc/pc.hpp"
#include "pc/ports.hpp"

namespace vgaintro::pc {

namespace {

constexpr std::uint8_t kTextColumns = 80;
constexpr std::uint8_t kTextRows = 25;
constexpr std::uint8_t kBlank = 0x20;
constexpr std::uint8_t kNormalAttribute = 0x07;
// Bit 7 of the requested mode: when set, video memory keeps its contents through the mode set.
constexpr std::uint8_t kDontClearBit = 0x80;

enum : std::uint8_t {
  kSetMode = 0x00,
  kSetCursor = 0x02,
  kGetCursor = 0x03,
  kTeletype = 0x0E,
  kGetMode = 0x0F,
  kPaletteFunctions = 0x10,
};
enum : std::uint8_t {
  kSetOneRegister = 0x10,
  kWriteBlock = 0x12,
  kReadOneRegister = 0x15,
  kReadBlock = 0x17,
};

// Only the offset moves, and it wraps within the segment: FFFEh plus 3 gives 0001h.
FarPtr advance(FarPtr p, std::uint32_t bytes) {
  return FarPtr{p.segment, static_cast<std::uint16_t>(p.offset + bytes)};
}

}  // namespace

// Answers go back in `r`; registers that a function does not set keep the caller's values, and an
// unknown function changes nothing.
void Pc::int10(Registers& r) {
  switch (r.ah()) {
    case kSetMode:
      bios_set_video_mode(r.al());
      break;
    case kSetCursor:
      set_cursor(TextCursor{r.dh(), r.dl()});
      break;
    case kGetCursor: {
      const TextCursor c = cursor();
      // Row 24, column 79 gives DX = 184Fh.
      r.dx = static_cast<std::uint16_t>(c.row << 8 | c.column);
      r.cx =
          static_cast<std::uint16_t>(crtc_.reg(kCrtcCursorStart) << 8 | crtc_.reg(kCrtcCursorEnd));
      break;
    }
    case kTeletype:
      bios_teletype(r.al());
      break;
    case kGetMode:
      r.set_al(video_mode());
      r.set_ah(read_linear(bda::kScreenColumns));
      // BH returns the active page, which is 0 here; BL is kept.
      r.bx = static_cast<std::uint16_t>(r.bx & 0x00FF);
      break;
    case kPaletteFunctions: {
      const FarPtr table{r.es, r.dx};
      switch (r.al()) {
        case kSetOneRegister:
          out8(kDacWriteIndex, r.bl());
          // The data port takes red, green and blue in turn, from DH, CH and CL.
          out8(kDacData, r.dh());
          out8(kDacData, static_cast<std::uint8_t>(r.cx >> 8));
          out8(kDacData, static_cast<std::uint8_t>(r.cx & 0xFF));
          break;
        case kReadOneRegister:
          out8(kDacReadIndex, r.bl());
          r.dx = static_cast<std::uint16_t>(in8(kDacData) << 8 | (r.dx & 0xFF));
          // Each port read steps to the next component, so green and blue are read in separate
          // statements: within one expression their order would not be fixed.
          r.cx = static_cast<std::uint16_t>(in8(kDacData) << 8);
          r.cx = static_cast<std::uint16_t>(r.cx | in8(kDacData));
          break;
        case kWriteBlock: {
          // The register index is 8 bits wide: a block that runs past 255 goes on at 0. The
          // table is read a chunk ahead of the port writes, which cannot change memory.
          out8(kDacWriteIndex, r.bl());
          // Room for all 256 registers at once; a larger count takes more turns: CX = 300 is 900
          // bytes, sent as 768 and then 132. The index is set once, since the DAC moves on by
          // itself.
          std::array<std::uint8_t, 768> chunk{};
          const std::uint32_t total = 3u * r.cx;
          for (std::uint32_t done = 0; done < total;) {
            const auto n = std::min<std::uint32_t>(chunk.size(), total - done);
            for (std::uint32_t i = 0; i < n; ++i) chunk[i] = read8(advance(table, done + i));
            out8_run(kDacData, std::span(chunk).first(n));
            done += n;
          }
          break;
        }
        case kReadBlock:
          out8(kDacReadIndex, r.bl());
          // Memory is filled in the order the port delivers, three bytes a register.
          for (std::uint32_t i = 0; i < 3u * r.cx; ++i) write8(advance(table, i), in8(kDacData));
          break;
        default:
          break;
      }
      break;
    }
    default:
      break;
  }
}

void Pc::bios_set_video_mode(std::uint8_t requested) {
  const auto mode = static_cast<std::uint8_t>(requested & ~kDontClearBit);
  // Any other mode is dropped before memory, registers or BIOS data have changed.
  if (mode != kMode03 && mode != kMode13) return;  // the emulated adapter offers these two modes
  if (!(requested & kDontClearBit)) {
    std::fill(video_memory_.begin(), video_memory_.end(), 0);
    // The fill does not go through the marking writer, so every line is marked as written here.
    video_writes_.mark_all();
    // Zeroed cells would have attribute 0, black on black, and teletype output keeps a cell's
    // attribute, so its text would not show. Each cell therefore gets a space and the normal
    // attribute.
    if (mode == kMode03) {
      auto text = text_window();
      for (std::size_t i = 0; i < text.size(); i += 2) {
        text[i] = kBlank;
        text[i + 1] = kNormalAttribute;
      }
    }
  }
  // Comes before the cursor shape is stored below, which is read back from these registers.
  crtc_.load_mode_defaults(mode);
  dac_.load(mode == kMode13 ? mode13_default_palette() : text_mode_default_palette());
  write_linear(bda::kVideoMode, mode);
  write_linear(bda::kScreenColumns, mode == kMode13 ? 40 : kTextColumns);
  // The column count is a word; this is its high byte.
  write_linear(bda::kScreenColumns + 1, 0);
  write_linear(bda::kScreenRowsMinusOne, kTextRows - 1);
  write_linear(bda::kActivePage, 0);
  // End line in the low byte, start line in the high byte.
  write_linear(bda::kCursorShape, crtc_.reg(kCrtcCursorEnd));
  write_linear(bda::kCursorShape + 1, crtc_.reg(kCrtcCursorStart));
  // Two bytes for each of the 8 pages.
  for (std::uint32_t i = 0; i < 16; ++i) write_linear(bda::kCursorPositions + i, 0);
  // Also resets the CRT controller's cursor location, which the loop above does not touch.
  set_cursor(TextCursor{0, 0});
}

// Keeps the BIOS data area, for page 0, and the CRT controller in step; changing one alone would
// part the reported cursor from the displayed one.
void Pc::set_cursor(TextCursor c) {
  write_linear(bda::kCursorPositions, c.column);
  write_linear(bda::kCursorPositions + 1, c.row);
  // Counted in cells, not bytes: row 2, column 5 gives 165, written as 00h and A5h.
  const auto location = static_cast<std::uint16_t>(c.row * kTextColumns + c.column);
  crtc_.set_reg(kCrtcCursorLocationHigh, static_cast<std::uint8_t>(location >> 8));
  crtc_.set_reg(kCrtcCursorLocationLow, static_cast<std::uint8_t>(location & 0xFF));
}

void Pc::scroll_text_up() {
  auto text = text_window();
  constexpr std::size_t row_bytes = kTextColumns * 2;
  // Rows 1 to 24 move up by 160 bytes. The ranges overlap, which a forward copy allows because the
  // destination starts before the source.
  std::copy(text.begin() + row_bytes, text.begin() + row_bytes * kTextRows, text.begin());
  // The bottom row, bytes 3840 to 3999, still holds its old text after the copy.
  for (std::size_t i = row_bytes * (kTextRows - 1); i < row_bytes * kTextRows; i += 2) {
    text[i] = kBlank;
    text[i + 1] = kNormalAttribute;
  }
}

void Pc::bios_teletype(std::uint8_t ch) {
  TextCursor c = cursor();
  switch (ch) {
    case 0x07:  // bell: the emulated PC has no speaker
      return;
    case 0x08:
      if (c.column > 0) --c.column;
      break;
    case 0x0A:
      ++c.row;
      break;
    case 0x0D:
      c.column = 0;
      break;
    default:
      // In text mode the character takes the cell and keeps its attribute; in the graphics
      // mode only the cursor moves (nothing the presentation prints is shown there).
      if (video_mode() == kMode03 && c.row < kTextRows && c.column < kTextColumns) {
        // Characters are at even bytes: row 1, column 2 is byte 164, and its attribute at 165
        // stays.
        text_window()[(static_cast<std::size_t>(c.row) * kTextColumns + c.column) * 2] = ch;
      }
      // A character in column 79 moves the cursor to the start of the next row at once, not when
      // the next one is printed.
      if (++c.column >= kTextColumns) {
        c.column = 0;
        ++c.row;
      }
      break;
  }
  // A line feed or wrap on row 24 gives row 25: the text rises by one row and the cursor stays on
  // the last. In graphics mode the row is only held at 24.
  if (c.row >= kTextRows) {
    if (video_mode() == kMode03) scroll_text_up();
    c.row = kTextRows - 1;
  }
  set_cursor(c);
}

}  // namespace vgaintro::pc
