/*
 * Turns what the user gave as IMAGE into a loaded intro, by two routes. For a single image,
 * load_image_argument tries the demo, standard input, a project and then a file or archive, and
 * turns the faults it catches into a message and an empty result. For many, expand_image_arguments
 * makes the list and load_input loads one entry of it, leaving faults to the caller. Both routes
 * share is_project_argument, which must come before the image loaders, as those know nothing of
 * projects.
 */
#include "app/image_argument.hpp"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/project_build_progress.hpp"
#include "authoring/project_builder.hpp"
#include "demo/demo_intro.hpp"
#include "image/executable_form.hpp"
#include "io/shared_library.hpp"

namespace vgaintro::app {

namespace {

// Read to one byte past the largest valid size, so that a long input shows.
image::IntroImage read_standard_input() {
  std::vector<std::uint8_t> bytes(image::kExecutableSize + 1);
  std::size_t got = 0;
  // fread may return less than asked for, so it is called until it gives 0 (end of input or a read
  // error) or the buffer is full. Either way the parser judges the bytes that came.
  while (got < bytes.size()) {
    const std::size_t n = std::fread(bytes.data() + got, 1, bytes.size() - got, stdin);
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  return image::parse_image_file(bytes, "standard input");
}

// The archive of one argument could not be read (or the machine cannot read archives at all).
void throw_fault_of(const collection::ExpandedInputs& expanded, const std::string& argument) {
  // The order picks the most basic cause first. One fault is enough to throw, even when other
  // inputs were found. After a normal return the inputs are not empty, so callers may use front().
  if (expanded.missing_library) throw io::MissingLibrary(*expanded.missing_library);
  if (!expanded.faults.empty()) throw collection::ArchiveError(expanded.faults.front());
  if (expanded.inputs.empty())
    throw collection::ArchiveError("'" + argument + "' holds no intro image");
}

// An archive given as IMAGE, or ARCHIVE:ENTRY: the one intro it names.
std::optional<collection::IntroInput> archive_input(const std::string& argument) {
  if (collection::archive_reference(argument)) {
    collection::ExpandedInputs expanded =
        collection::expand_inputs({argument}, false, is_project_argument);
    throw_fault_of(expanded, argument);
    return expanded.inputs.front();
  }
  std::error_code error;
  const auto size = std::filesystem::file_size(argument, error);
  // A file of exactly an intro's size is taken as an image without being looked at as an archive.
  // A file whose size cannot be read also gives nothing here, which leaves the message to the
  // image loader.
  if (error || size == image::kImageSize || size == image::kExecutableSize ||
      !std::filesystem::is_regular_file(argument, error) ||
      !collection::looks_like_archive(argument)) {
    return std::nullopt;
  }
  collection::ExpandedInputs expanded =
      collection::expand_inputs({argument}, false, is_project_argument);
  throw_fault_of(expanded, argument);
  // A few entries of an intro's size: those that are other programs do not count.
  constexpr std::size_t kEntriesLookedInto = 8;
  // With two candidates of which one is another program, one intro is left and no entry need be
  // named. With nine, none is tried and the choice goes back to the user.
  if (expanded.inputs.size() > 1 && expanded.inputs.size() <= kEntriesLookedInto) {
    std::vector<collection::IntroInput> intros;
    for (const collection::IntroInput& input : expanded.inputs) {
      try {
        // Loaded only to see whether it throws; the image is dropped, and the caller loads the
        // chosen input again.
        collection::load_intro(input);
        intros.push_back(input);
      } catch (const image::ImageFileError&) {
        continue;  // another program of the same size
      } catch (const collection::ArchiveError&) {
        intros.push_back(input);  // a damaged one is said when it is the one named
      }
    }
    // When no candidate loads, the full list is kept, so the message below can still name them.
    if (!intros.empty()) expanded.inputs = std::move(intros);
  }
  if (expanded.inputs.size() > 1) {
    std::string names;
    // Four entries a, b, c and d give "a, b, c, ...".
    for (std::size_t i = 0; i < expanded.inputs.size() && i < 3; ++i) {
      names += (i > 0 ? ", " : "") + expanded.inputs[i].member->name;
    }
    if (expanded.inputs.size() > 3) names += ", ...";
    throw collection::ArchiveError("'" + argument + "' holds " +
                                   std::to_string(expanded.inputs.size()) + " intros (" + names +
                                   "); name one as '" + expanded.inputs.front().name + "'");
  }
  return expanded.inputs.front();
}

}  // namespace

// The error_code overloads turn a failed lookup into false instead of an exception. A path ending
// in the project file's name counts by name alone, whether or not it exists.
bool is_project_argument(const std::string& argument) {
  std::error_code error;
  // A folder without intro.toml is left to the image loader, which says it is a folder.
  return (std::filesystem::is_directory(argument, error) &&
          std::filesystem::exists(std::filesystem::path(argument) / authoring::kProjectFileName,
                                  error)) ||
         std::filesystem::path(argument).filename() == authoring::kProjectFileName;
}

image::IntroImage load_image_or_archive(const std::string& file) {
  if (const auto member = archive_input(file)) return collection::load_intro(*member);
  return image::load_image_file(file);
}

image::IntroImage load_input(const collection::IntroInput& input, std::string& warnings,
                             const authoring::BuildOptions& build) {
  if (input.name.empty()) return demo::make_demo_intro();
  // An input with a member comes from an archive, so it is never taken for standard input,
  // whatever its name.
  if (input.name == "-" && !input.member) return read_standard_input();
  if (input.project) {
    authoring::BuiltProject built = authoring::build_project(input.file, build);
    for (const std::string& w : built.warnings) warnings += "vgaintro: " + w + "\n";
    // A member of a local object is not moved by a plain return; without std::move the image would
    // be copied.
    return std::move(built.image);
  }
  return collection::load_intro(input);
}

collection::ExpandedInputs expand_image_arguments(const std::vector<std::string>& arguments,
                                                  bool recursive) {
  if (arguments.empty()) {
    collection::ExpandedInputs demo;
    // The default input has an empty name, which load_input answers with the demo.
    demo.inputs.push_back(collection::IntroInput{});
    return demo;
  }
  return collection::expand_inputs(arguments, recursive, is_project_argument);
}

std::optional<image::IntroImage> load_image_argument(const std::optional<std::string>& file,
                                                     const authoring::BuildOptions& build) {
  if (!file) return demo::make_demo_intro();
  try {
    // Tested before any path lookup, so a file or folder called "-" needs another spelling, such
    // as "./-".
    if (*file == "-") return read_standard_input();
    if (is_project_argument(*file)) {
      authoring::BuiltProject built = build_project_showing_progress(*file, build);
      for (const std::string& w : built.warnings) std::fprintf(stderr, "vgaintro: %s\n", w.c_str());
      return std::move(built.image);
    }
    // io::MissingLibrary has no handler of its own below, since it concerns the machine and not
    // the file.
    return load_image_or_archive(*file);
  } catch (const image::ImageFileError& e) {
    std::fprintf(stderr, "vgaintro: %s\n", e.what());
    return std::nullopt;
  } catch (const authoring::BuildError& e) {
    std::fprintf(stderr, "vgaintro: %s\n", e.what());
    return std::nullopt;
  } catch (const collection::ArchiveError& e) {
    std::fprintf(stderr, "vgaintro: %s\n", e.what());
    return std::nullopt;
  }
}

}  // namespace vgaintro::app
