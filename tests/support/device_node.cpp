#include "device_node.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vgaintro::testing {

namespace {

// Major 1 is the memory devices; the minor numbers are fixed by the kernel.
unsigned minor_of(MemoryDevice device) {
  switch (device) {
    case MemoryDevice::null:
      return 3;
    case MemoryDevice::zero:
      return 5;
    case MemoryDevice::full:
      return 7;
  }
  return 3;
}

}  // namespace

DeviceNode make_device_node(const std::filesystem::path& dir, const std::string& name,
                            MemoryDevice device) {
  const std::filesystem::path node = dir / name;
  if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, minor_of(device))) != 0) {
    return {std::nullopt, "no device node can be made here (" + std::string(std::strerror(errno)) +
                              "); run the tests as root on a file system that allows devices"};
  }
  ::chmod(node.c_str(), 0666);  // past the umask, for tests that write as another user
  // A file system mounted without devices keeps the node but refuses to open it.
  const int fd = ::open(node.c_str(), O_RDWR);
  if (fd < 0) {
    const std::string reason = std::strerror(errno);
    std::filesystem::remove(node);
    return {std::nullopt, "the device node made here does not open (" + reason +
                              "): the temporary folder's file system does not allow devices"};
  }
  ::close(fd);
  return {node, ""};
}

}  // namespace vgaintro::testing
