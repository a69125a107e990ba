#include "temp_dir.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <vector>

namespace vgaintro::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vgaintro-test.XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) != nullptr) path_ = name.data();
  // Open to the unprivileged user that some tests run the program as.
  ::chmod(path_.c_str(), 0755);
}

TempDir::~TempDir() {
  std::error_code ec;
  // Read-only directories made by a test must not keep their contents.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ec)) {
    if (entry.is_directory(ec)) ::chmod(entry.path().c_str(), 0755);
  }
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(const std::string& name, const std::string& text) const {
  const std::filesystem::path file = path_ / name;
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

}  // namespace vgaintro::testing
