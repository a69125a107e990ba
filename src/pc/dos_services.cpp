// DOS services (INT 21h) of the emulated PC: character and "$"-terminated string output to
// standard output, which DOS's console also shows through the BIOS teletype, and terminate.
#include <vector>

#include "pc/pc.hpp"

namespace vgaintro::pc {

namespace {
enum : std::uint8_t { kPrintChar = 0x02, kPrintString = 0x09, kTerminate = 0x4C };
constexpr std::uint32_t kSegmentBytes = 0x10000;
}  // namespace

void Pc::int21(Registers& r) {
  switch (r.ah()) {
    case kPrintChar: {
      const std::uint8_t ch = r.dl();
      if (host_ != nullptr) host_->console_output(std::span<const std::uint8_t>(&ch, 1));
      bios_teletype(ch);
      break;
    }
    case kPrintString: {
      // DOS reads on until the first "$"; within one segment, since the offset is 16 bits.
      std::vector<std::uint8_t> text;
      for (std::uint32_t i = 0; i < kSegmentBytes; ++i) {
        const std::uint8_t ch = read8(FarPtr{r.ds, static_cast<std::uint16_t>(r.dx + i)});
        if (ch == '$') break;
        text.push_back(ch);
      }
      if (host_ != nullptr) host_->console_output(text);
      for (std::uint8_t ch : text) bios_teletype(ch);
      break;
    }
    case kTerminate:
      throw ProgramTerminated{r.al()};
    default:
      break;
  }
}

}  // namespace vgaintro::pc
