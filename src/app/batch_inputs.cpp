/*
 * Turns image arguments into a list of inputs, loads each one and hands it to a job, several at
 * once, and reduces the results to one exit status. Faults in the arguments are told first, and
 * the inputs that were found still run. Loading keeps its warnings and image local to each input;
 * printing and counting load failures wait for the second callback given to run_batch, which reads
 * private negative statuses to tell how loading went.
 */
#include "app/batch_inputs.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "app/exit_status.hpp"
#include "app/image_argument.hpp"
#include "app/project_build_options.hpp"
#include "image/executable_form.hpp"
#include "io/shared_library.hpp"
#include "io/stream_output.hpp"

namespace vgaintro::app {

namespace {

constexpr std::uint64_t kMostJobs = 256;

}  // namespace

void add_batch_options(Command& command, BatchArguments& args, const std::string& image_help,
                       const std::string& placeholder, Argument use) {
  add_arguments(command, placeholder, args.images, image_help, use);
  add_flag(command, "-r,--recursive", args.recursive,
           "look into folders (and their folders) for intro images and archives holding them");
  add_number_option(command, "--jobs", args.jobs, 1, kMostJobs,
                    "files worked on at once (default: the processors)");
  add_allow_outside_option(command, args.outside);
}

collection::ExpandedInputs expand_batch(const BatchArguments& args) {
  return expand_image_arguments(args.images, args.recursive);
}

BatchOutcome run_on_inputs(const BatchArguments& args, const InputJob& job) {
  return run_on_inputs(args, expand_batch(args), job);
}

BatchOutcome run_on_inputs(const BatchArguments& args, const collection::ExpandedInputs& expanded,
                           const InputJob& job, const char* progress_word,
                           const std::function<std::string()>& activity) {
  BatchOutcome outcome;
  outcome.inputs = expanded.inputs.size();
  for (const std::string& fault : expanded.faults) {
    std::fprintf(stderr, "vgaintro: %s\n", fault.c_str());
  }
  // Faults never become inputs, so failed can exceed inputs: two bad arguments and nothing else
  // give 2 and 0.
  outcome.failed = expanded.faults.size();
  // The archives stay unread, as the rest of the batch goes on; the status says the machine
  // lacks a feature (1), not that an input is at fault (2).
  if (expanded.missing_library) {
    std::fprintf(stderr, "vgaintro: %s\n", expanded.missing_library->c_str());
  }
  if (expanded.inputs.empty() && expanded.faults.empty() && !expanded.missing_library) {
    // The places looked in are named, so that a wrong folder shows as such.
    std::string looked_in;
    for (const std::string& place : args.images) {
      looked_in += (looked_in.empty() ? " in '" : ", '") + place + "'";
    }
    std::fprintf(stderr,
                 "vgaintro: no intro image found%s; give image files, archives, or folders with "
                 "-r\n",
                 looked_in.c_str());
    // Counted as a failure so that batch_status gives kExitBadInput; with no jobs to run, the
    // batch would otherwise pass as a success.
    ++outcome.failed;
  }
  // Negative, to stay apart from exit statuses: the callback below counts kLoadFailed and lets
  // kPassedOver go by.
  constexpr int kLoadFailed = -1;
  constexpr int kPassedOver = -2;
  const std::size_t jobs = args.jobs ? *args.jobs : collection::default_jobs();
  const authoring::BuildOptions build = project_build_options(args.outside, args.limits);
  const int jobs_status = collection::run_batch(
      expanded.inputs.size(), jobs,
      [&](std::size_t i) {
        const collection::IntroInput& input = expanded.inputs[i];
        // Declared outside the try, so that warnings gathered before an exception still precede
        // its message.
        std::string warnings;
        std::optional<image::IntroImage> image;
        try {
          image = load_input(input, warnings, build);
        } catch (const image::ImageFileError& e) {
          // An input marked as searched is dropped without a word when it is refused as an image,
          // its warnings too; any other is reported.
          if (input.searched) return collection::JobResult{"", "", kPassedOver};
          return collection::JobResult{"", warnings + "vgaintro: " + e.what() + "\n", kLoadFailed};
        } catch (const io::MissingLibrary& e) {
          // A missing library keeps a real exit status, so it does not add to failed.
          return collection::JobResult{"", warnings + "vgaintro: " + e.what() + "\n",
                                       kExitRunFailure};
        } catch (const std::runtime_error& e) {
          return collection::JobResult{"", warnings + "vgaintro: " + e.what() + "\n", kLoadFailed};
        }
        // Each handler above returns, so the image is set here.
        collection::JobResult result = job(input, *image, i, expanded.inputs.size());
        result.err = warnings + result.err;
        return result;
      },
      [&](std::size_t, const collection::JobResult& result) {
        if (!result.err.empty()) std::fputs(result.err.c_str(), stderr);
        if (!result.out.empty()) io::write_stream(stdout, "standard output", result.out);
        if (result.status == kLoadFailed) ++outcome.failed;
      },
      progress_word != nullptr && isatty(STDERR_FILENO) == 1, progress_word, activity);
  outcome.worst_status = std::max(jobs_status, expanded.missing_library ? kExitRunFailure : 0);
  return outcome;
}

int batch_status(const BatchOutcome& outcome) {
  // One unreadable input decides the status, even when a job ended with a higher one.
  return outcome.failed > 0 ? kExitBadInput : outcome.worst_status;
}

}  // namespace vgaintro::app
