/*
 * Converts between the bytes of an intro file and an IntroImage, reporting unusable files as
 * ImageFileError. Reading starts in load_image_file, which opens the path, judges the open
 * descriptor, fills a buffer and hands it to parse_image_file; that function picks the form by
 * size and copies the image part out. Writing runs the other way: make_executable_header builds
 * the header, to_executable_form puts the image behind it, and write_executable_file stores the
 * result. The header is rebuilt from constants on each write, so header words of a loaded file are
 * not carried over.
 */
#include "image/executable_form.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "io/atomic_file.hpp"
#include "io/input_files.hpp"
#include "io/read_fully.hpp"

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
// Must equal the offset of stack_area in the layout table and be a multiple of 16, because the
// header gives SS in whole paragraphs.
constexpr std::uint32_t kStackAreaOffset = 0x2E890;

// Stores the low byte first, as the header format requires. Neither index is checked, so the
// caller must leave room for two bytes.
void put_word(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// The inverse of put_word: bytes 0x0E, 0x00 give 14. The caller must already know that both bytes
// exist.
std::uint16_t word(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::string quoted(const std::string& name) { return "'" + name + "'"; }

std::string size_fault(std::uint64_t size) {
  return "is " + std::to_string(size) +
         " bytes; an intro image is 191358 bytes (executable form) or 191134 bytes (raw image)";
}

// The fault of an open() that failed, in words that say what to do.
std::string open_fault(const std::string& name, int error) {
  switch (error) {
    case ENOENT:
      return quoted(name) + " does not exist; check the name";
    case EACCES:
    case EPERM:
      return quoted(name) + " cannot be read: permission denied; check its permissions";
    case ENOTDIR:
      return quoted(name) + " cannot be read: a part of the path is not a directory";
    default:
      return quoted(name) + " cannot be read: " + std::strerror(error);
  }
}

}  // namespace

// The exact length decides the form, which is unambiguous because the two accepted lengths differ
// by the 224 header bytes. The size is tested here as well as in load_image_file, since this
// function can be called directly with any bytes.
IntroImage parse_image_file(std::span<const std::uint8_t> file, const std::string& name) {
  IntroImage image;
  if (file.empty()) {
    throw ImageFileError(quoted(name) + " is empty; give an intro image file");
  }
  // A raw image carries no signature, so its length alone identifies it; field values are not
  // judged here.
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
  // The copy below skips a fixed 224 bytes, so a header of another length would shift every field
  // of the image. The remaining header words are not examined.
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
  if (name.empty()) throw ImageFileError("an empty file name ('') names no image; give a file");
  // O_NONBLOCK: opening a FIFO must not wait for a writer; fstat then refuses it unread.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw ImageFileError(open_fault(name, errno));
  // Closes the descriptor on every way out, including the throws below and those of
  // parse_image_file.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  // Asking the descriptor and not the path ties the type and size to the very file that is read,
  // even if the path is replaced meanwhile.
  if (::fstat(fd, &info) != 0) {
    throw ImageFileError(quoted(name) + " cannot be read: " + std::strerror(errno));
  }
  if (S_ISDIR(info.st_mode)) {
    throw ImageFileError(quoted(name) + " is a directory; give an intro image file");
  }
  if (!S_ISREG(info.st_mode)) {
    throw ImageFileError(quoted(name) +
                         " is not a regular file (a device, FIFO or socket); give an intro image "
                         "file");
  }
  io::note_input_file(fd, name);
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (size == 0) throw ImageFileError(quoted(name) + " is empty; give an intro image file");
  // Refusing other sizes before the buffer is allocated keeps it at no more than 191358 bytes,
  // however large the file is.
  if (size != kImageSize && size != kExecutableSize) {
    throw ImageFileError(quoted(name) + " " + size_fault(size));
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  const io::FullRead read = io::read_fully(fd, std::as_writable_bytes(std::span(bytes)));
  if (read.error != 0) {
    throw ImageFileError(quoted(name) + " cannot be read: " + std::strerror(read.error));
  }
  // The size came from fstat, so a short fill means the file has lost bytes since then.
  if (read.filled < bytes.size()) {
    throw ImageFileError(quoted(name) + " became shorter while it was read; try again");
  }
  return parse_image_file(bytes, name);
}

std::array<std::uint8_t, kHeaderSize> make_executable_header() {
  // Starts zeroed, so header words not set below, such as the checksum, stay 0.
  std::array<std::uint8_t, kHeaderSize> h{};
  h[kSignature] = 'M';
  h[kSignature + 1] = 'Z';
  // Both size words count the header too: 191358 = 373 x 512 + 382, so the last page holds 382
  // bytes and the page count, rounded up, is 374.
  put_word(h, kLastPageBytes, static_cast<std::uint16_t>(kExecutableSize % kPageSize));
  put_word(h, kPageCount,
           static_cast<std::uint16_t>((kExecutableSize + kPageSize - 1) / kPageSize));
  put_word(h, kRelocationCount, 0);
  put_word(h, kHeaderParagraphsWord, kHeaderParagraphs);
  put_word(h, kMinExtraParagraphs, 0);
  put_word(h, kMaxExtraParagraphs, 0xFFFF);
  // The stack segment starts at the stack area; the stack pointer at its end.
  put_word(h, kInitialSs, static_cast<std::uint16_t>(kStackAreaOffset / 16));
  // SS is 0x2E890 / 16 = 0x2E89 and SP is 191134 - 190608 = 526, so SS:SP points just past the
  // last image byte and pushes grow down into the stack area.
  put_word(h, kInitialSp, static_cast<std::uint16_t>(kImageSize - kStackAreaOffset));
  put_word(h, kInitialIp, 0);
  // With IP also 0, execution enters at the first image byte, the entry_jump field.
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

// Turns io::WriteError into ImageFileError, so callers handle one exception type for reading and
// writing alike.
void write_executable_file(const std::filesystem::path& path, const IntroImage& image) {
  try {
    io::write_file(path, to_executable_form(image));
  } catch (const io::WriteError& e) {
    throw ImageFileError(e.what());
  }
}

}  // namespace vgaintro::image
