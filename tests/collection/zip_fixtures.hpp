// Archives for the tests: ZIP written with libarchive (entries by name and bytes, and the
// hostile ones: damaged data, an entry that inflates far past the size it states), and LHA,
// which libarchive reads but does not write, put together by hand.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vgaintro::testing {

using ZipEntries = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

void write_zip(const std::filesystem::path& file, const ZipEntries& entries);

// A ZIP whose bytes in the middle of the first entry's data are overwritten.
void write_damaged_zip(const std::filesystem::path& file, const ZipEntries& entries);

// A ZIP with one entry `name` of `size` zero bytes that states (in every size field) that it
// holds `stated` bytes: a small file that would inflate to `size`.
void write_lying_zip(const std::filesystem::path& file, const std::string& name, std::uint32_t size,
                     std::uint32_t stated);

// An LHA archive as DOS-era tools wrote it: level-0 headers, every entry stored (-lh0-).
void write_lha(const std::filesystem::path& file, const ZipEntries& entries);

std::vector<std::uint8_t> file_bytes(const std::filesystem::path& file);

}  // namespace vgaintro::testing
