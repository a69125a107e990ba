// Character devices made inside a test's own folder, so that no test writes to (or could
// replace) the machine's /dev. Making one needs the right to create device nodes on a file
// system that honours them; where that is not given the test skips with the reason.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vgaintro::testing {

// The memory devices of Linux: reads give nothing (null), zeros (zero); writes vanish (null,
// zero) or fail with "No space left on device" (full).
enum class MemoryDevice { null, zero, full };

struct DeviceNode {
  std::optional<std::filesystem::path> path;  // set when the node was made and opens
  std::string why_not;                        // otherwise what stood in the way
};

// Makes `dir`/`name` as that device, readable and writable by everyone.
DeviceNode make_device_node(const std::filesystem::path& dir, const std::string& name,
                            MemoryDevice device);

}  // namespace vgaintro::testing
