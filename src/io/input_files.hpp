// The files this process has read as its input. The one writer (atomic_file) refuses to replace
// one of them, so that no command destroys what it was given by writing its output over it:
// `build myintro -o myintro/intro.toml`, `shot intro.exe -o intro.exe`, under any name or link.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace vgaintro::io {

// Turns the guard on for this process: a command line does one thing, so any file it read is
// never its output. Call once from main(); until then nothing is noted (a test process that
// builds, extracts and builds again in one folder stays free to).
void guard_inputs_from_outputs();

// Notes the open regular file `fd`, read as input under the name `name` (as the user gave it).
void note_input_file(int fd, const std::string& name);

// The message refusing to write `target` when it is one of the inputs (under any name); nothing
// when it is not, or does not exist.
std::optional<std::string> output_over_input(const std::filesystem::path& target);

}  // namespace vgaintro::io
