// The IMAGE argument of the commands: a file, "-" for standard input, a project folder (built in
// memory), an archive holding one intro or ARCHIVE:ENTRY, or the built-in demo when none is
// given; and the IMAGE... of the commands that take many, with folders and archives looked into.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "authoring/project_builder.hpp"
#include "collection/intro_inputs.hpp"
#include "image/intro_image.hpp"

namespace vgaintro::app {

// The image to use, or nothing after a message on standard error naming the file and its fault.
// A project folder is built with `build` (the places outside it that it may read). An archive
// when the machine lacks the library that reads archives throws io::MissingLibrary.
std::optional<image::IntroImage> load_image_argument(const std::optional<std::string>& file,
                                                     const authoring::BuildOptions& build);

// An image file, an archive holding one intro or ARCHIVE:ENTRY (no project, no standard input).
// Throws image::ImageFileError or collection::ArchiveError naming the file, or
// io::MissingLibrary.
image::IntroImage load_image_or_archive(const std::string& file);

// A folder, or a file named intro.toml: a project to build.
bool is_project_argument(const std::string& argument);

// The image of one input of many. Throws std::runtime_error (an image, archive or build fault)
// whose message names the input; a project is built with `build`, its warnings added to
// `warnings`.
image::IntroImage load_input(const collection::IntroInput& input, std::string& warnings,
                             const authoring::BuildOptions& build);

// The inputs of IMAGE... (none: the built-in demo, as an input with an empty name).
collection::ExpandedInputs expand_image_arguments(const std::vector<std::string>& arguments,
                                                  bool recursive);

}  // namespace vgaintro::app
