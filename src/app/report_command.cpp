// vgaintro inspect [IMAGE]: the settings, the message and the limits of an intro image.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/batch_inputs.hpp"
#include "app/commands.hpp"
#include "app/exit_status.hpp"
#include "app/output_folder.hpp"
#include "app/output_template.hpp"
#include "io/stream_output.hpp"
#include "render/png_writer.hpp"
#include "tools/image_report.hpp"
#include "tools/image_report_json.hpp"
#include "tools/palette_report.hpp"

namespace vgaintro::app {

namespace {

// --check and --json may be combined, and inspect_one then gives both: JSON on standard output and
// the broken limits on standard error. `palette` is absent unless a file was named.
struct InspectArguments {
  BatchArguments batch;
  bool check = false;
  bool json = false;
  std::optional<std::string> palette;
};

// The report of one image; with several images each text report opens with its name.
collection::JobResult inspect_one(const InspectArguments& args, const collection::IntroInput& input,
                                  const image::IntroImage& image, bool several) {
  collection::JobResult result;
  // The built-in demo comes with an empty name, which is passed on as no file to the JSON report
  // and becomes 'the built-in demo' in messages.
  const std::optional<std::string> file =
      input.name.empty() ? std::nullopt : std::optional<std::string>(input.name);
  if (args.palette) {
    // The picture is written before any report is built, so when it fails the error stands alone,
    // with no report on standard output. This runs for at most one image, as inspect() refuses
    // --palette with more; otherwise each image would overwrite the same file.
    try {
      render::write_rgb_png(*args.palette, tools::kSwatchPictureSize, tools::kSwatchPictureSize,
                            tools::palette_swatches(image));
    } catch (const std::exception& e) {
      result.err = "vgaintro: " + std::string(e.what()) + "\n";
      result.status = kExitRunFailure;
      return result;
    }
  }
  // JSON takes precedence over the text report. With --check alone neither branch runs and
  // standard output stays empty.
  if (args.json) {
    result.out = tools::image_report_json(image, file);
  } else if (!args.check) {
    if (several) result.out = "==> " + input.name + " <==\n";
    result.out += tools::image_report(image);
  }
  // Without --check the status stays as JobResult starts it, even when the image breaks limits.
  if (!args.check) return result;
  const auto problems = tools::limit_problems(image);
  const std::string name = file ? "'" + *file + "'" : "the built-in demo";
  // Each broken limit gets a line of its own, so two problems give two lines and a single status
  // of kExitLimitsBroken.
  for (const std::string& problem : problems) {
    result.err += "vgaintro: " + name + " breaks a limit: " + problem + "\n";
  }
  result.status = problems.empty() ? 0 : kExitLimitsBroken;
  return result;
}

// Expands the inputs first, because one of the palette checks needs their count. The order of the
// checks sets which fault is told: a wrong ending, then too many images, then a missing folder.
// The reports come from inspect_one, called for the images by run_on_inputs.
int inspect(const InspectArguments& args) {
  const collection::ExpandedInputs expanded = expand_batch(args.batch);
  if (args.palette && !names_a_png(*args.palette)) {
    std::fprintf(stderr,
                 "vgaintro: inspect: --palette '%s' does not end in .png; the palette is a PNG "
                 "picture: give FILE.png\n",
                 args.palette->c_str());
    return kExitBadInput;
  }
  if (args.palette && expanded.inputs.size() > 1) {
    // Said once, before any image is read, rather than once for each of them.
    std::fprintf(stderr,
                 "vgaintro: inspect: --palette FILE writes the palette of one image, and %zu are "
                 "given; give one image\n",
                 expanded.inputs.size());
    return kExitBadInput;
  }
  if (args.palette && refuse_missing_output_folder(*args.palette)) return kExitRunFailure;
  // `count` decides about the heading line: one image gives a bare text report, with two or more
  // each text report opens with '==> name <=='.
  const BatchOutcome outcome = run_on_inputs(
      args.batch, expanded,
      [&](const collection::IntroInput& input, const image::IntroImage& image, std::size_t,
          std::size_t count) { return inspect_one(args, input, image, count > 1); });
  return batch_status(outcome);
}

}  // namespace

// `args` is shared with the command's action, which keeps the targets of these options alive until
// the command runs.
void add_inspect_command(CommandLine& line) {
  auto args = std::make_shared<InspectArguments>();
  Command command = line.add_command(
      "inspect",
      "Show an intro image's settings, its message with the commands spelled out, and every "
      "limit its data breaks (the built-in demo when no image is given).",
      [args] { return inspect(*args); });
  add_batch_options(command, args->batch,
                    "intro images, archives (.zip, .lha) or folders (with -r); without one, the "
                    "built-in demo");
  // A project folder is built with its out-of-limits data kept, so that the report (and --check)
  // names every limit it breaks instead of the build refusing the first (see
  // allow_out_of_limits_option.hpp); the build says each at its place in the project as well.
  args->batch.limits = limits_reported();
  add_flag(command, "--check", args->check,
           "report nothing on standard output; name each broken limit on standard error and "
           "exit with status 4 when there is one, 0 when there is none");
  add_flag(command, "--json", args->json,
           "the report as one line of JSON per image (schema 'vgaintro-inspect' version 1, see the "
           "README): every field by name, the message as a list, the limits broken");
  add_text_option(command, "--palette", "FILE", args->palette,
                  "also write the palette as a PNG of 16 x 16 swatches (colour 0 top left, 1 "
                  "beside it); entries no pixel uses are marked in their corner");
  command.add_example("vgaintro inspect intro.exe", "the report, readable");
  command.add_example("vgaintro inspect intro.exe --check && echo fine",
                      "status 4 when a limit is broken");
  command.add_example("vgaintro inspect intro.exe --json | jq .fields.scroll_speed",
                      "one value for a script");
  command.add_example("vgaintro inspect -r intros/ release.zip --json --check",
                      "JSON Lines, one object per intro found, and a status for all");
}

}  // namespace vgaintro::app
