// A project built by a command that builds one: a large picture takes a second or two to decode
// and scale, so on a terminal a line on standard error tells how that goes.
#pragma once

#include <filesystem>

#include "authoring/project_builder.hpp"

namespace vgaintro::app {

// authoring::build_project, with a line of progress on standard error when it is a terminal,
// shown once the build has taken half a second and gone before the build's messages.
authoring::BuiltProject build_project_showing_progress(const std::filesystem::path& project,
                                                       authoring::BuildOptions options);

}  // namespace vgaintro::app
