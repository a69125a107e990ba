/*
 * Turns machine state into JSON lines, with screen and data block contents reduced to CRC-32
 * values and the DAC and program output given in hex. The retrace path appends straight into the
 * writer's buffer, so no string is built per line. Buffered text goes to the stream once it
 * reaches kBlockBytes, at a closing line or at destruction. A closing line also closes the stream,
 * so it must be the writer's last call.
 */
#include "run/trace_writer.hpp"

#include <charconv>

#include "image/fields.hpp"
#include "image/layout.hpp"
#include "run/machine_digest.hpp"

namespace vgaintro::run {

namespace {

constexpr std::size_t kTextScreenBytes = 4000;

std::span<const std::uint8_t> data_block(const pc::Pc& pc) {
  const auto memory = pc.program_memory();
  // Program memory too short for the whole block gives an empty span, so the CRC is then taken
  // over no bytes instead of reading past the end.
  if (memory.size() < image::kDataBlockOffset + image::kDataBlockSize) return {};
  return memory.subspan(image::kDataBlockOffset, image::kDataBlockSize);
}

std::uint16_t program_word(const pc::Pc& pc, std::size_t at) {
  const auto memory = pc.program_memory();
  if (memory.size() < at + 2) return 0;
  // Low byte first: bytes 0x34, 0x12 give 0x1234.
  return static_cast<std::uint16_t>(memory[at] | memory[at + 1] << 8);
}

void append_number(std::string& out, std::uint64_t value) {
  // The largest 64-bit value, 18446744073709551615, has exactly 20 digits, so to_chars cannot run
  // out of room and its error code needs no check.
  char digits[20];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

void append_signed(std::string& out, int value) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// The caller passes the comma, the key and the value's opening quote as one piece; only the
// closing quote is added here.
void append_crc_field(std::string& out, std::string_view name_and_quote,
                      std::span<const std::uint8_t> bytes) {
  out += name_and_quote;
  append_crc_hex(out, crc32_of(bytes));
  out += '"';
}

void append_retrace_line(std::string& out, const pc::Pc& pc, std::uint64_t wait_index) {
  out += "{\"retrace\":";
  append_number(out, wait_index);
  out += ",\"mode\":";
  append_number(out, pc.video_mode());
  out += ",\"start\":";
  append_number(out, pc.crtc().start_address());
  out += ",\"line_compare\":";
  append_number(out, pc.crtc().line_compare());
  append_crc_field(out, ",\"fb_crc32\":\"", pc.video_memory().first(pc::kGraphicsWindowSize));
  append_crc_field(out, ",\"block_crc32\":\"", data_block(pc));
  out += ",\"dac\":\"";
  append_hex_bytes(out, pc.dac().registers());
  out += "\"}";
}

}  // namespace

std::string retrace_line(const pc::Pc& pc, std::uint64_t wait_index) {
  std::string line;
  // 768 DAC bytes become 1536 hex digits, which leaves 164 characters for the other fields before
  // the string must grow.
  line.reserve(1700);
  append_retrace_line(line, pc, wait_index);
  return line;
}

std::string end_line(const pc::Pc& pc, int exit_code, std::uint64_t retraces,
                     std::span<const std::uint8_t> stdout_bytes) {
  const pc::FarPtr vector9 = pc.vector(pc::kKeyboardVector);
  const pc::TextCursor cursor = pc.cursor();
  std::string line = "{\"end\":true,\"exit_code\":";
  append_signed(line, exit_code);
  line += ",\"retraces\":";
  append_number(line, retraces);
  line += ",\"stdout_hex\":\"";
  append_hex_bytes(line, stdout_bytes);
  line += '"';
  append_crc_field(line, ",\"block_crc32\":\"", data_block(pc));
  append_crc_field(line, ",\"text_crc32\":\"", pc.video_memory().first(kTextScreenBytes));
  line += ",\"cursor\":[" + std::to_string(cursor.row) + "," + std::to_string(cursor.column) + "]";
  line += ",\"vector9\":[" + std::to_string(vector9.offset) + "," +
          std::to_string(vector9.segment) + "]";
  line += ",\"vector_slot\":[" +
          std::to_string(program_word(pc, fields::vector_slot_offset.offset())) + "," +
          std::to_string(program_word(pc, fields::vector_slot_segment.offset())) + "]";
  line += ",\"keys_in_buffer\":" + std::to_string(pc.keys_in_buffer()) + "}";
  return line;
}

std::string stopped_line(std::uint64_t retraces) {
  return "{\"end\":false,\"stopped\":\"max-retraces\",\"retraces\":" + std::to_string(retraces) +
         "}";
}

TraceWriter::TraceWriter(const std::filesystem::path& target) : stream_(target) {
  // The size is tested only after a line is appended, so the buffer can pass kBlockBytes by part
  // of a line; the extra room absorbs that without reallocating.
  buffer_.reserve(kBlockBytes + 4096);
}

TraceWriter::~TraceWriter() {
  // An error ended the run: what was traced up to it still reaches the file. A write error
  // here has nothing left to report to; the run's own error is the one that counts.
  try {
    // Does nothing after a successful closing line, which leaves the buffer empty. An exception
    // leaving a destructor would terminate the program, hence the catch.
    write_buffer();
  } catch (const io::WriteError&) {
  }
}

void TraceWriter::retrace(const pc::Pc& pc, std::uint64_t wait_index) {
  append_retrace_line(buffer_, pc, wait_index);
  buffer_ += '\n';
  // Testing after the newline means each block ends on a whole line.
  if (buffer_.size() >= kBlockBytes) write_buffer();
}

void TraceWriter::end(const pc::Pc& pc, int exit_code, std::uint64_t retraces,
                      std::span<const std::uint8_t> stdout_bytes) {
  buffer_ += end_line(pc, exit_code, retraces, stdout_bytes);
  buffer_ += '\n';
  finish();
}

void TraceWriter::stopped(std::uint64_t retraces) {
  buffer_ += stopped_line(retraces);
  buffer_ += '\n';
  finish();
}

void TraceWriter::write_buffer() {
  if (buffer_.empty()) return;
  // After a failed write the stream refuses every later one, so nothing is written twice.
  stream_.write(buffer_);
  // Reached only if the write did not throw; after a failure the text stays in the buffer.
  buffer_.clear();
}

void TraceWriter::finish() {
  write_buffer();
  stream_.close();
}

}  // namespace vgaintro::run
