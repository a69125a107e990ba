// What the commands that take many intros share: the options -r, --jobs and --allow-outside
// (for the project folders among the inputs), and running one job per input in parallel with
// its messages and exit status gathered (collection/batch_run).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/allow_out_of_limits_option.hpp"
#include "app/allow_outside_option.hpp"
#include "app/command_line.hpp"
#include "collection/batch_run.hpp"
#include "collection/intro_inputs.hpp"

namespace vgaintro::app {

struct BatchArguments {
  std::vector<std::string> images;
  bool recursive = false;
  std::optional<std::uint64_t> jobs;
  OutsideAllowance outside;
  // Each command sets it: the option (record, shot, gallery) or limits_reported() (inspect, scan).
  LimitsAllowance limits;
};

// Adds IMAGE... (or another placeholder: scan's PATH...), -r, --jobs and --allow-outside to
// `command`.
void add_batch_options(Command& command, BatchArguments& args, const std::string& image_help,
                       const std::string& placeholder = "IMAGE", Argument use = Argument::optional);

struct BatchOutcome {
  std::size_t inputs = 0;
  std::size_t failed = 0;  // inputs (and arguments) that could not be read
  int worst_status = 0;    // the largest status of the jobs that ran, or 1 for a missing library
};

// The inputs the arguments name (none: the built-in demo).
collection::ExpandedInputs expand_batch(const BatchArguments& args);

// Says each fault of the expansion on standard error, and runs `job` on every input, writing
// each result's output in the inputs' order. `job` gets the input, its loaded image, its index
// and the number of inputs (a load failure is said and counted without calling it). On a
// terminal a line counts the inputs done ("3 of 20 PROGRESS_WORD"), followed by what `activity`
// says the jobs running are at; a null word leaves it out, for a job that shows progress of its
// own.
using InputJob = std::function<collection::JobResult(
    const collection::IntroInput&, const image::IntroImage&, std::size_t index, std::size_t count)>;
BatchOutcome run_on_inputs(const BatchArguments& args, const collection::ExpandedInputs& expanded,
                           const InputJob& job, const char* progress_word = "done",
                           const std::function<std::string()>& activity = {});
BatchOutcome run_on_inputs(const BatchArguments& args, const InputJob& job);

// The status of a batch: 2 when an input could not be read, else the worst job's status (1 too
// when a library that reading some inputs needs is missing).
int batch_status(const BatchOutcome& outcome);

}  // namespace vgaintro::app
