// vgaintro scan PATH...: every intro image found in files, folders and archives, with its form,
// its code and whether its data breaks limits; one line (or one JSON object) per intro.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/batch_inputs.hpp"
#include "app/commands.hpp"
#include "app/exit_status.hpp"
#include "collection/image_digest.hpp"
#include "collection/intro_texts.hpp"
#include "image/executable_form.hpp"
#include "tools/code_identity.hpp"
#include "tools/image_report.hpp"

namespace vgaintro::app {

namespace {

struct ScanArguments {
  BatchArguments batch;
  bool json = false;
};

// Builds the one line of output for an image. Broken limits only show in the text: the result's
// status is left as it starts, so an image that breaks limits is no failed job.
collection::JobResult scan_one(const ScanArguments& args, const collection::IntroInput& input,
                               const image::IntroImage& image) {
  const auto problems = tools::limit_problems(image);
  collection::JobResult result;
  if (args.json) {
    nlohmann::json line;
    line["path"] = input.name;
    line["form"] = collection::form_of(input);
    line["code"] = tools::code_identity(image);
    line["limits_broken"] = problems;
    line["sha256"] = collection::image_sha256(image);
    line["id_text"] = collection::id_text_utf8(image);
    // An indent of -1 keeps each object on one line, so a reader can split the output at newlines.
    // The replace handler matters because dump() by default throws on bytes that are not valid
    // UTF-8, and a file name may hold such bytes; they come out as replacement characters instead.
    result.out = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  } else {
    // Three tabs separate the four fields. With one problem the last field reads "1 limit broken",
    // with three "3 limits broken".
    result.out =
        input.name + "\t" + collection::form_of(input) + "\t" + tools::code_identity(image) + "\t" +
        (problems.empty() ? std::string("limits kept")
                          : std::to_string(problems.size()) +
                                (problems.size() == 1 ? " limit broken" : " limits broken")) +
        "\n";
  }
  return result;
}

}  // namespace

void add_scan_command(CommandLine& line) {
  // The options write into this object when the command line is parsed and the callback reads it
  // later, both after this function has returned. The callback's copy of the pointer keeps it
  // alive until then.
  auto args = std::make_shared<ScanArguments>();
  Command command = line.add_command(
      "scan",
      "List every intro image found in files, folders and archives (.zip, .lha/.lzh), with its "
      "form, its code and whether it breaks limits.",
      [args] {
        // Without a PATH the command ends here with a usage hint, before any input is looked for.
        if (args->batch.images.empty()) {
          std::fputs(
              "vgaintro: scan: no PATH given; name files, archives or folders (with -r), "
              "e.g. 'vgaintro scan -r .'\n",
              stderr);
          return kExitBadInput;
        }
        // The index and the count of images go unused, since each line stands by itself.
        const BatchOutcome outcome = run_on_inputs(
            args->batch, [&](const collection::IntroInput& input, const image::IntroImage& image,
                             std::size_t, std::size_t) { return scan_one(*args, input, image); });
        return batch_status(outcome);
      });
  add_batch_options(command, args->batch,
                    "files, archives and folders to look into (folders with -r)", "PATH",
                    Argument::required);
  // A project folder that breaks limits is listed as such, not refused (see
  // allow_out_of_limits_option.hpp): the listing says whether each intro breaks limits.
  args->batch.limits = limits_reported();
  add_flag(command, "--json", args->json,
           "one JSON object per intro: path, form, code, limits_broken, sha256, id_text");
  command.add_note(
      "Each line: the intro's name (ARCHIVE:ENTRY inside an archive), its form (executable, raw "
      "or project), its code, and 'limits kept' or how many limits it breaks. Files in folders "
      "that are neither intros nor archives are passed over. Exit status 2 when a file, "
      "folder or archive could not be read (each said on standard error), else 1 when no "
      "archive can be read (libarchive is not installed), else 0.");
  command.add_example("vgaintro scan -r archive/", "every intro in a folder tree and its archives");
  command.add_example("vgaintro scan release.zip --json | jq -r .path", "the names, for a script");
}

}  // namespace vgaintro::app
