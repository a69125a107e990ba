/*
 * Builds small archives on disk for the tests. ZIPs go through libarchive, while LHA archives are
 * assembled in memory and written in one go. The two broken ZIP kinds start as well-formed ones:
 * write_zip creates the file, file_bytes reads it back, some bytes are changed without altering
 * the length, and put_file overwrites it.
 */
#include "zip_fixtures.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vgaintro::testing {

namespace {

// One check after the write covers a failed open too, since a stream that did not open ignores the
// write and stays failed.
void put_file(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

// CRC-16 as LHA uses it (polynomial 0x8005, reflected, starting at 0).
std::uint16_t lha_crc16(const std::vector<std::uint8_t>& bytes) {
  std::uint16_t crc = 0;
  for (const std::uint8_t b : bytes) {
    crc ^= b;
    // Bits are taken lowest first, so the polynomial appears reversed as 0xA001. The single byte
    // 0x01 gives 0xC0C1.
    for (int k = 0; k < 8; ++k) crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

void put_le(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int k = 0; k < bytes; ++k) out.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
}

}  // namespace

void write_lha(const std::filesystem::path& file, const ZipEntries& entries) {
  std::vector<std::uint8_t> out;
  for (const auto& [name, bytes] : entries) {
    std::vector<std::uint8_t> header;  // from the method on; the size and checksum go before
    for (const char c : std::string("-lh0-")) header.push_back(static_cast<std::uint8_t>(c));
    put_le(header, static_cast<std::uint32_t>(bytes.size()), 4);  // packed
    put_le(header, static_cast<std::uint32_t>(bytes.size()), 4);  // original
    put_le(header, 0x21'0000u, 4);                                // 1980-01-01, DOS time
    header.push_back(0x20);                                       // archive attribute
    header.push_back(0);                                          // header level 0
    header.push_back(static_cast<std::uint8_t>(name.size()));
    header.insert(header.end(), name.begin(), name.end());
    put_le(header, lha_crc16(bytes), 2);
    std::uint8_t sum = 0;
    for (const std::uint8_t b : header) sum = static_cast<std::uint8_t>(sum + b);
    // The size leaves out itself and the checksum: 22 fixed bytes plus the name, so 27 for A.EXE.
    // It must fit in one byte, which limits names to 233 bytes.
    out.push_back(static_cast<std::uint8_t>(header.size()));
    out.push_back(sum);
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  out.push_back(0);  // the end of the archive
  put_file(file, out);
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<std::uint8_t> file_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_zip(const std::filesystem::path& file, const ZipEntries& entries) {
  archive* zip = archive_write_new();
  archive_write_set_format_zip(zip);
  if (archive_write_open_filename(zip, file.c_str()) != ARCHIVE_OK) {
    throw std::runtime_error(archive_error_string(zip));
  }
  for (const auto& [name, bytes] : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, name.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
    // A fixed time keeps the archive from depending on when the test runs.
    archive_entry_set_mtime(entry, 0, 0);
    archive_write_header(zip, entry);
    archive_write_data(zip, bytes.data(), bytes.size());
    archive_entry_free(entry);
  }
  archive_write_close(zip);
  archive_write_free(zip);
}

void write_damaged_zip(const std::filesystem::path& file, const ZipEntries& entries) {
  write_zip(file, entries);
  std::vector<std::uint8_t> bytes = file_bytes(file);
  // The first local header is 30 bytes and the name; its data follows.
  const std::size_t data = 30 + entries.front().first.size() + 64;
  // With a first entry named A.EXE this changes bytes 99 to 162. The packed data must reach that
  // far, or the damage lands on the records after it.
  for (std::size_t i = data; i < data + 64 && i < bytes.size(); ++i) bytes[i] ^= 0x5A;
  put_file(file, bytes);
}

void write_lying_zip(const std::filesystem::path& file, const std::string& name, std::uint32_t size,
                     std::uint32_t stated) {
  write_zip(file, {{name, std::vector<std::uint8_t>(size, 0)}});
  std::vector<std::uint8_t> bytes = file_bytes(file);
  // Every 32-bit field holding the true size (local header, data descriptor, central
  // directory) is made to state the other.
  for (std::size_t i = 0; i + 4 <= bytes.size(); ++i) {
    const std::uint32_t v = bytes[i] | (bytes[i + 1] << 8) | (bytes[i + 2] << 16) |
                            (static_cast<std::uint32_t>(bytes[i + 3]) << 24);
    // The fields can sit at any offset, so each position is tried. The size should be a value that
    // turns up nowhere else: 0 would match any four zero bytes in a row.
    if (v != size) continue;
    for (int k = 0; k < 4; ++k) bytes[i + k] = static_cast<std::uint8_t>(stated >> (8 * k));
  }
  put_file(file, bytes);
}

}  // namespace vgaintro::testing
