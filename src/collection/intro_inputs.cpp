/*
 * Turns command arguments into a flat list of inputs, and later names, classifies and loads them.
 * expand_inputs sorts each argument into standard input, project, folder, archive entry, whole
 * archive or plain file. search_folder and add_archive append to the same ExpandedInputs, so
 * inputs and faults gather in the order of the arguments. For an archive entry only the archive's
 * path and the member are kept; load_intro reads the image from them afterwards, so the archive
 * has to stay in place until then.
 */
#include "collection/intro_inputs.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <system_error>

#include "collection/entry_names.hpp"
#include "image/executable_form.hpp"
#include "io/shared_library.hpp"

namespace vgaintro::collection {

namespace fs = std::filesystem;

namespace {

std::string in_quotes(const std::string& s) { return "'" + s + "'"; }

bool regular_file(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// Looks at the size alone, unlike intro_file: a file the user named goes to the image loader even
// without a proper header, so that it is reported rather than passed over.
bool intro_sized_file(const fs::path& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  return !error && (size == image::kImageSize || size == image::kExecutableSize);
}

// What a folder search takes for an intro: a file of the raw image's size (which has no header
// to tell it by), or of the executable form's with its header: "MZ" and 14 paragraphs. Another
// program of that size is passed over like any other file.
bool intro_file(const fs::path& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  if (error) return false;
  if (size == image::kImageSize) return true;
  if (size != image::kExecutableSize) return false;
  std::array<char, 10> head{};
  std::ifstream in(path, std::ios::binary);
  if (!in.read(head.data(), head.size())) return false;
  // The header size is a little-endian word at offset 8: bytes 0E 00 give 14 paragraphs of 16
  // bytes, or 224, the difference between 191358 and 191134. The casts keep a byte above 7F from
  // turning negative where char is signed.
  const unsigned paragraphs =
      static_cast<unsigned char>(head[8]) | (static_cast<unsigned char>(head[9]) << 8);
  return head[0] == 'M' && head[1] == 'Z' && paragraphs == image::kHeaderParagraphs;
}

// The intros in the archive, or a fault; `named` when the user gave the archive itself (an
// archive without an intro is then a fault, while a folder search passes over it).
void add_archive(const fs::path& file, const std::string& shown, bool named, ExpandedInputs& out) {
  try {
    const ArchiveListing listing = list_archive(file);
    for (const ArchiveMember& member : listing.candidates) {
      // The last flag sets `searched` even for an archive the user named, because its entries were
      // picked by the listing; expand_inputs leaves it unset for an entry given by name.
      out.inputs.push_back(IntroInput{shown + ":" + member.name, file, member, false, true});
    }
    out.faults.insert(out.faults.end(), listing.problems.begin(), listing.problems.end());
    // Listing problems already explain an empty result, so this fault is added only when there are
    // none.
    if (named && listing.candidates.empty() && listing.problems.empty()) {
      out.faults.push_back(in_quotes(shown) + " holds no intro image (" +
                           std::to_string(listing.other_entries) +
                           " other entries); an intro is 191358 or 191134 bytes");
    }
  } catch (const io::MissingLibrary& e) {
    out.missing_library = e.what();
  } catch (const std::runtime_error& e) {  // ArchiveError, or a file that went away
    out.faults.emplace_back(e.what());
  }
}

void search_folder(const fs::path& folder, ExpandedInputs& out) {
  std::vector<fs::path> files;
  std::error_code error;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
  std::size_t seen = 0;
  for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
    if (++seen > kMaxFolderEntries) {
      out.faults.push_back(in_quotes(folder.string()) + " holds more than " +
                           std::to_string(kMaxFolderEntries) + " entries; the rest are left out");
      break;
    }
    // Depth 0 is the folder's own entries, so entries at depth 32 are still looked at, but folders
    // found there are not entered.
    if (it.depth() >= kMaxFolderDepth) it.disable_recursion_pending();
    std::error_code type_error;
    // Links are not followed into folders (the iterator's default), and only regular files
    // are read: never a device or a FIFO.
    if (it->is_regular_file(type_error)) files.push_back(it->path());
  }
  // A failed step ends the loop, yet the files gathered before it are still sorted and used.
  if (error) {
    out.faults.push_back(in_quotes(folder.string()) + " cannot be searched: " + error.message());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    if (intro_file(file)) {
      out.inputs.push_back(IntroInput{shown_file_name(file.string()), file, std::nullopt, false});
    } else if (looks_like_archive(file)) {
      add_archive(file, shown_file_name(file.string()), false, out);
    } else {
      ++out.skipped_files;
    }
  }
}

// Reduces a path or entry name to its stem: "dir/My Intro.v2.EXE" becomes "My_Intro.v2". Both
// slashes separate folders on any platform. A dot at the very start is not taken for an extension,
// so ".exe" ends as "exe". Different names can give the same stem ("a b.exe" and "a_b.exe"), so
// the result is not a unique key.
std::string safe_stem(std::string base) {
  const auto slash = base.find_last_of("/\\");
  if (slash != std::string::npos) base = base.substr(slash + 1);
  const auto dot = base.find_last_of('.');
  if (dot != std::string::npos && dot > 0) base = base.substr(0, dot);
  std::string out;
  for (const char c : base) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == '-' || c == '.';
    out += plain ? c : '_';
  }
  // No hidden files, and never "." or "..".
  out.erase(0, out.find_first_not_of('.'));
  return out.empty() ? "intro" : out;
}

}  // namespace

std::string IntroInput::stem() const {
  if (member) return safe_stem(member->name);
  if (project) {
    const fs::path folder = file.filename() == "intro.toml" ? file.parent_path() : file;
    // The added ".x" is what safe_stem cuts off, so a folder called demo.v2 keeps its whole name
    // instead of becoming demo.
    return safe_stem(fs::absolute(folder).lexically_normal().filename().string() + ".x");
  }
  return safe_stem(file.filename().string());
}

std::optional<ArchiveReference> archive_reference(const std::string& argument) {
  if (regular_file(argument)) return std::nullopt;
  // Each colon is tried in turn because a path may hold one itself: in C:\a.zip:X.EXE the left
  // side C is no archive file, and the second colon gives C:\a.zip and X.EXE. Neither side may be
  // empty.
  for (auto colon = argument.find(':'); colon != std::string::npos;
       colon = argument.find(':', colon + 1)) {
    const fs::path archive = argument.substr(0, colon);
    if (colon > 0 && colon + 1 < argument.size() && regular_file(archive) &&
        looks_like_archive(archive)) {
      return ArchiveReference{archive, argument.substr(colon + 1)};
    }
  }
  return std::nullopt;
}

// The order of the tests matters: is_project comes before the directory test, since a project may
// be a folder. An archive that cannot be read becomes a fault, and the loop goes on with the next
// argument.
ExpandedInputs expand_inputs(const std::vector<std::string>& arguments, bool recursive,
                             bool (*is_project)(const std::string&)) {
  ExpandedInputs out;
  for (const std::string& argument : arguments) {
    std::error_code error;
    if (argument == "-") {
      out.inputs.push_back(IntroInput{"-", "-", std::nullopt, false});
    } else if (is_project(argument)) {
      out.inputs.push_back(IntroInput{argument, argument, std::nullopt, true});
    } else if (fs::is_directory(argument, error)) {
      if (recursive) {
        search_folder(argument, out);
      } else {
        out.faults.push_back(in_quotes(argument) +
                             " is a directory without intro.toml; give -r to look for intro images "
                             "in it");
      }
    } else if (const auto reference = archive_reference(argument)) {
      try {
        const auto member = find_archive_member(reference->archive, reference->entry);
        if (member) {
          out.inputs.push_back(IntroInput{argument, reference->archive, member, false});
        } else {
          out.faults.push_back(in_quotes(reference->archive.string()) + " holds no entry " +
                               in_quotes(reference->entry) + "; 'vgaintro scan " +
                               reference->archive.string() + "' lists its intros");
        }
      } catch (const io::MissingLibrary& e) {
        out.missing_library = e.what();
      } catch (const std::runtime_error& e) {
        out.faults.emplace_back(e.what());
      }
    } else if (regular_file(argument) && !intro_sized_file(argument) &&
               looks_like_archive(argument)) {
      add_archive(argument, argument, true, out);
    } else {
      // Anything else is an image file; its loader names what is wrong with it.
      out.inputs.push_back(IntroInput{argument, argument, std::nullopt, false});
    }
  }
  return out;
}

// Goes by size without reading the contents, so a file of the executable's size counts as
// "executable" whatever its header. A size of -1 means unknown and ends as "image", as for
// standard input or a file that cannot be measured.
std::string form_of(const IntroInput& input) {
  if (input.project) return "project";
  std::int64_t size = -1;
  if (input.member) {
    size = input.member->stated_size;
  } else if (input.name != "-" && !input.name.empty()) {
    std::error_code error;
    const auto file_size = fs::file_size(input.file, error);
    if (!error) size = static_cast<std::int64_t>(file_size);
  }
  if (size == image::kImageSize) return "raw";
  if (size == image::kExecutableSize) return "executable";
  return "image";
}

image::IntroImage load_intro(const IntroInput& input) {
  if (!input.member) return image::load_image_file(input.file);
  const std::vector<std::uint8_t> bytes = read_archive_member(input.file, *input.member);
  return image::parse_image_file(bytes, input.name);
}

}  // namespace vgaintro::collection
