// vgaintro inspect [IMAGE]: the settings, the message and the limits of an intro image.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/commands.hpp"
#include "app/exit_status.hpp"
#include "app/image_argument.hpp"
#include "io/stream_output.hpp"
#include "tools/image_report.hpp"
#include "tools/image_report_json.hpp"

namespace vgaintro::app {

namespace {

// The option parser fills these fields and inspect reads them when the command runs. An empty
// image stands for the built-in demo. The two flags are independent: json picks the form of the
// report and check adds the limit test.
struct InspectArguments {
  std::optional<std::string> image;
  bool check = false;
  bool json = false;
};

// With --check and --json together, the JSON is still written and the limits still decide the exit
// status.
int inspect(const InspectArguments& args) {
  const auto image = load_image_argument(args.image);
  if (!image) return kExitBadInput;
  if (args.json) {
    io::write_stream(stdout, "standard output", tools::image_report_json(*image, args.image));
  } else if (!args.check) {
    // Reached only without either flag, so --check alone writes nothing to standard output.
    io::write_stream(stdout, "standard output", tools::image_report(*image));
  }
  // Without --check a broken limit leaves the status at 0.
  if (!args.check) return 0;
  const auto problems = tools::limit_problems(*image);
  // Only a path is put in quotes; the demo is named by a plain phrase.
  const std::string name = args.image ? "'" + *args.image + "'" : "the built-in demo";
  for (const std::string& problem : problems) {
    std::fprintf(stderr, "vgaintro: %s breaks a limit: %s\n", name.c_str(), problem.c_str());
  }
  return problems.empty() ? 0 : kExitLimitsBroken;
}

}  // namespace

void add_inspect_command(CommandLine& line) {
  // The action runs after this function has returned, so the arguments live on the heap, and the
  // lambda's copy of the pointer keeps them alive until then.
  auto args = std::make_shared<InspectArguments>();
  Command command = line.add_command(
      "inspect",
      "Show an intro image's settings, its message with the commands spelled out, and every "
      "limit its data breaks (the built-in demo when no image is given).",
      [args] { return inspect(*args); });
  add_argument(command, "IMAGE", args->image, "intro image file; without it, the built-in demo");
  add_flag(command, "--check", args->check,
           "report nothing on standard output; name each broken limit on standard error and "
           "exit with status 4 when there is one, 0 when there is none");
  add_flag(command, "--json", args->json,
           "the report as one line of JSON (schema 'vgaintro-inspect' version 1, see the "
           "README): every field by name, the message as a list, the limits broken");
  command.add_example("vgaintro inspect intro.exe", "the report, readable");
  command.add_example("vgaintro inspect intro.exe --check && echo fine",
                      "status 4 when a limit is broken");
  command.add_example("vgaintro inspect intro.exe --json | jq .fields.scroll_speed",
                      "one value for a script");
}

}  // namespace vgaintro::app
