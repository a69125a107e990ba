// Reading a console font file from disk, gzip-compressed or not (zlib); the parsing itself needs
// no file system and no zlib, so builds without them (the web player) use psf_font.cpp alone.
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "render/psf_font.hpp"

namespace vgaintro::render {

namespace {

// Console fonts are a few kilobytes; anything near this is not one.
constexpr std::size_t kMaxFontFileBytes = 4 * 1024 * 1024;

[[noreturn]] void fail(const std::string& name, const std::string& fault) {
  throw FontError("font " + name + ": " + fault);
}

}  // namespace

TextFont load_psf(const std::filesystem::path& path) {
  const std::string name = path.string();
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) fail(name, "is a directory");
  // gzread passes an uncompressed file through unchanged.
  const std::unique_ptr<gzFile_s, int (*)(gzFile)> in(gzopen(name.c_str(), "rb"), gzclose);
  if (!in) fail(name, std::string("cannot open: ") + std::strerror(errno));
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[16384];
  while (bytes.size() <= kMaxFontFileBytes) {
    const int n = gzread(in.get(), chunk, sizeof chunk);
    if (n < 0) fail(name, "cannot read (corrupt compressed data)");
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  if (bytes.size() > kMaxFontFileBytes) fail(name, "too large for a console font");
  return parse_psf(bytes, name);
}

}  // namespace vgaintro::render
