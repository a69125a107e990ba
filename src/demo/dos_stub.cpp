#include "demo/dos_stub.hpp"

#include <iterator>
#include <string_view>

namespace vgaintro::demo {

// The executable's entry is CS:0000 with CS at the image's first paragraph, so an offset in
// CS is an image offset. DOS enters with DS on the program segment prefix, hence push cs /
// pop ds before the print.
std::vector<std::uint8_t> dos_stub() {
  constexpr std::string_view kMessage =
      "This intro needs vgaintro to play: vgaintro play FILE\r\n$";
  constexpr std::uint8_t kMessageOffset = 0x15;
  constexpr std::uint8_t kCode[] = {
      0xE9, 0x04,           0x00,        // 0000 jmp near 0007 (rel16 = 0007 - 0003)
      0x00, 0x00,           0x00, 0x00,  // 0003 vector slot: old INT 9 offset, segment
      0x0E,                              // 0007 push cs
      0x1F,                              // 0008 pop ds
      0xB4, 0x09,                        // 0009 mov ah, 09h     ; print "$"-terminated text
      0xBA, kMessageOffset, 0x00,        // 000B mov dx, 0015h   ; DS:DX = the message
      0xCD, 0x21,                        // 000E int 21h
      0xB8, 0x00,           0x4C,        // 0010 mov ax, 4C00h   ; terminate, exit code 0
      0xCD, 0x21,                        // 0013 int 21h
  };                                     // 0015 the message
  std::vector<std::uint8_t> bytes(std::begin(kCode), std::end(kCode));
  for (char c : kMessage) bytes.push_back(static_cast<std::uint8_t>(c));
  return bytes;
}

}  // namespace vgaintro::demo
