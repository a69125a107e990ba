// The subcommands of the vgaintro command line.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>

namespace vgaintro::app {

// Each adds its subcommand to `app` and returns the action that runs it, giving the exit status.
std::function<int()> add_play_command(CLI::App& app);
std::function<int()> add_demo_command(CLI::App& app);
std::function<int()> add_inspect_command(CLI::App& app);
std::function<int()> add_build_command(CLI::App& app);
std::function<int()> add_extract_command(CLI::App& app);
std::function<int()> add_new_command(CLI::App& app);

}  // namespace vgaintro::app
