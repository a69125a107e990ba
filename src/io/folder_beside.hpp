// A folder that takes its target's name only once everything in it is written: made beside the
// target under a fresh hidden name, with the permissions any new folder gets (0777 less the
// umask), so that renaming it into place leaves the folder as `mkdir` would have made it.
#pragma once

#include <filesystem>

namespace vgaintro::io {

// Makes ".NAME.XXXXXX" beside `target` (in its parent folder, which must exist). Throws
// WriteError naming `target` and the reason.
std::filesystem::path make_folder_beside(const std::filesystem::path& target);

}  // namespace vgaintro::io
