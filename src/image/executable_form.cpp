#include "image/executable_form.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "io/atomic_file.hpp"

namespace vgaintro::image {

namespace {

// Offsets of the MS-DOS executable header words.
constexpr std::size_t kSignature = 0x00;
constexpr std::size_t kLastPageBytes = 0x02;
constexpr std::size_t kPageCount = 0x04;
constexpr std::size_t kRelocationCount = 0x06;
constexpr std::size_t kHeaderParagraphsWord = 0x08;
constexpr std::size_t kMinExtraParagraphs = 0x0A;
constexpr std::size_t kMaxExtraParagraphs = 0x0C;
constexpr std::size_t kInitialSs = 0x0E;
constexpr std::size_t kInitialSp = 0x10;
constexpr std::size_t kInitialIp = 0x14;
constexpr std::size_t kInitialCs = 0x16;
constexpr std::size_t kRelocationTable = 0x18;

constexpr std::uint32_t kPageSize = 512;
constexpr std::uint32_t kStackAreaOffset = 0x2E890;

void put_word(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

std::uint16_t word(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::string quoted(const std::string& name) { return "'" + name + "'"; }

std::string size_fault(std::size_t size) {
  return "is " + std::to_string(size) +
         " bytes; an intro image is 191358 bytes (executable form) or 191134 bytes (raw image)";
}

}  // namespace

IntroImage parse_image_file(std::span<const std::uint8_t> file, const std::string& name) {
  IntroImage image;
  if (file.empty()) {
    throw ImageFileError(quoted(name) + " is empty; give an intro image file");
  }
  if (file.size() == kImageSize) {
    std::memcpy(image.bytes().data(), file.data(), kImageSize);
    return image;
  }
  if (file.size() != kExecutableSize)
    throw ImageFileError(quoted(name) + " " + size_fault(file.size()));
  if (file[0] != 'M' || file[1] != 'Z') {
    throw ImageFileError(quoted(name) +
                         " has the size of an executable intro but does not begin with the "
                         "signature \"MZ\"");
  }
  const std::uint16_t paragraphs = word(file, kHeaderParagraphsWord);
  if (paragraphs != kHeaderParagraphs) {
    throw ImageFileError(quoted(name) + " has an executable header of " +
                         std::to_string(paragraphs) +
                         " paragraphs (word at offset 8); an intro's header has 14");
  }
  std::memcpy(image.bytes().data(), file.data() + kHeaderSize, kImageSize);
  return image;
}

IntroImage load_image_file(const std::filesystem::path& path) {
  const std::string name = path.string();
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    throw ImageFileError(quoted(name) + " does not exist; check the path");
  }
  if (std::filesystem::is_directory(status)) {
    throw ImageFileError(quoted(name) + " is a directory; give an intro image file");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw ImageFileError(quoted(name) + " cannot be read: " + std::strerror(errno));
  }
  // Read at most one byte past the largest valid size: enough to tell a long file.
  std::vector<std::uint8_t> bytes(kExecutableSize + 1);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) throw ImageFileError(quoted(name) + " cannot be read: input/output error");
  std::size_t got = static_cast<std::size_t>(in.gcount());
  if (got > kExecutableSize) {
    std::error_code size_ec;
    const auto real = std::filesystem::file_size(path, size_ec);
    got = size_ec ? got : static_cast<std::size_t>(real);
    throw ImageFileError(quoted(name) + " " + size_fault(got));
  }
  bytes.resize(got);
  return parse_image_file(bytes, name);
}

std::array<std::uint8_t, kHeaderSize> make_executable_header() {
  std::array<std::uint8_t, kHeaderSize> h{};
  h[kSignature] = 'M';
  h[kSignature + 1] = 'Z';
  put_word(h, kLastPageBytes, static_cast<std::uint16_t>(kExecutableSize % kPageSize));
  put_word(h, kPageCount,
           static_cast<std::uint16_t>((kExecutableSize + kPageSize - 1) / kPageSize));
  put_word(h, kRelocationCount, 0);
  put_word(h, kHeaderParagraphsWord, kHeaderParagraphs);
  put_word(h, kMinExtraParagraphs, 0);
  put_word(h, kMaxExtraParagraphs, 0xFFFF);
  // The stack segment starts at the stack area; the stack pointer at its end.
  put_word(h, kInitialSs, static_cast<std::uint16_t>(kStackAreaOffset / 16));
  put_word(h, kInitialSp, static_cast<std::uint16_t>(kImageSize - kStackAreaOffset));
  put_word(h, kInitialIp, 0);
  put_word(h, kInitialCs, 0);
  put_word(h, kRelocationTable, 0x1C);
  return h;
}

std::vector<std::uint8_t> to_executable_form(const IntroImage& image) {
  std::vector<std::uint8_t> out;
  out.reserve(kExecutableSize);
  const auto header = make_executable_header();
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), image.bytes().begin(), image.bytes().end());
  return out;
}

void write_executable_file(const std::filesystem::path& path, const IntroImage& image) {
  try {
    io::write_file(path, to_executable_form(image));
  } catch (const io::WriteError& e) {
    throw ImageFileError(e.what());
  }
}

}  // namespace vgaintro::image
