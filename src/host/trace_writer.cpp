/*
 * Builds the trace's JSON lines by hand from the machine's registers and memory, without changing
 * the machine. Large regions go in as CRC-32 digests, while the palette and the program's output
 * go in as full hex, which needs no JSON escaping. The lines carry no newline of their own, so the
 * caller adds it.
 */
#include "host/trace_writer.hpp"

#include "host/machine_digest.hpp"
#include "image/layout.hpp"

namespace vgaintro::host {

namespace {

constexpr std::size_t kTextScreenBytes = 4000;

std::span<const std::uint8_t> data_block(const pc::Pc& pc) {
  const auto memory = pc.program_memory();
  // Program memory too short to hold the block gives an empty span, whose checksum is reported as
  // "00000000", instead of a subspan out of range.
  if (memory.size() < image::kDataBlockOffset + image::kDataBlockSize) return {};
  return memory.subspan(image::kDataBlockOffset, image::kDataBlockSize);
}

std::uint16_t program_word(const pc::Pc& pc, std::size_t at) {
  const auto memory = pc.program_memory();
  if (memory.size() < at + 2) return 0;
  // Little-endian, low byte first: the bytes 34 12 give 0x1234.
  return static_cast<std::uint16_t>(memory[at] | memory[at + 1] << 8);
}

}  // namespace

std::string retrace_line(const pc::Pc& pc, std::uint64_t wait_index) {
  const auto vram = pc.video_memory();
  std::string line;
  // The palette alone takes 768 * 2 = 1536 characters; the rest leaves room for the other fields,
  // so the string need not grow while it is built.
  line.reserve(1700);
  line += "{\"retrace\":" + std::to_string(wait_index);
  line += ",\"mode\":" + std::to_string(pc.video_mode());
  line += ",\"start\":" + std::to_string(pc.crtc().start_address());
  line += ",\"line_compare\":" + std::to_string(pc.crtc().line_compare());
  line += ",\"fb_crc32\":\"" + crc_hex(crc32_of(vram.first(pc::kGraphicsWindowSize))) + "\"";
  line += ",\"block_crc32\":\"" + crc_hex(crc32_of(data_block(pc))) + "\"";
  line += ",\"dac\":\"" + hex_bytes(pc.dac().registers()) + "\"}";
  return line;
}

std::string end_line(const pc::Pc& pc, int exit_code, std::uint64_t retraces,
                     std::span<const std::uint8_t> stdout_bytes) {
  const pc::FarPtr vector9 = pc.vector(pc::kKeyboardVector);
  const pc::TextCursor cursor = pc.cursor();
  std::string line = "{\"end\":true";
  line += ",\"exit_code\":" + std::to_string(exit_code);
  line += ",\"retraces\":" + std::to_string(retraces);
  line += ",\"stdout_hex\":\"" + hex_bytes(stdout_bytes) + "\"";
  line += ",\"block_crc32\":\"" + crc_hex(crc32_of(data_block(pc))) + "\"";
  line +=
      ",\"text_crc32\":\"" + crc_hex(crc32_of(pc.video_memory().first(kTextScreenBytes))) + "\"";
  line += ",\"cursor\":[" + std::to_string(cursor.row) + "," + std::to_string(cursor.column) + "]";
  // The offset comes before the segment, the reverse of the usual segment:offset notation.
  line += ",\"vector9\":[" + std::to_string(vector9.offset) + "," +
          std::to_string(vector9.segment) + "]";
  // The words at bytes 3 and 5 of program memory as they stand at the end of the run; each reads
  // as 0 when the memory is too short for it.
  line += ",\"vector_slot\":[" + std::to_string(program_word(pc, 3)) + "," +
          std::to_string(program_word(pc, 5)) + "]";
  line += ",\"keys_in_buffer\":" + std::to_string(pc.keys_in_buffer()) + "}";
  return line;
}

std::string stopped_line(std::uint64_t retraces) {
  return "{\"end\":false,\"stopped\":\"max-retraces\",\"retraces\":" + std::to_string(retraces) +
         "}";
}

}  // namespace vgaintro::host
