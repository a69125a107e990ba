/*
 * Turns rendered entries into a static site: each entry's files are copied and its page and card
 * filled from templates, then stale folders and player files are pruned and the index is written.
 * Content reaches the disk through put, which compares it with what is there and counts the
 * outcome in the SiteResult that write_site hands through; copy reads its source with file_text
 * and passes it on to put. Entry folders must be handled before pruning, since that loop collects
 * the names to keep. The closing sync must stay last, because put does not sync.
 */
#include "collection/gallery_site.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <stdexcept>

#include "collection/gallery_templates.hpp"
#include "collection/web_player_files.hpp"
#include "io/atomic_file.hpp"
#include "io/output_folder.hpp"
#include "io/read_fully.hpp"

namespace vgaintro::collection {

namespace fs = std::filesystem;

namespace {

// The whole of a regular file, or its fault. A cache may be shared and filled elsewhere, so a
// FIFO or a device in it is refused unread (it could hold the gallery up or never end), and a
// file is read only up to the size it had when it was opened.
struct FileText {
  // After a failed read this holds just the bytes that came, so look at fault first.
  std::string text;
  std::string fault;  // empty when read
};
FileText file_text(const fs::path& file) {
  FileText out;
  // O_NONBLOCK lets the open of a FIFO without a writer return at once, so that the type check
  // below is reached; O_NOCTTY keeps a terminal from becoming the process's controlling one.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    out.fault = std::strerror(errno);
    return out;
  }
  struct stat status {};
  // Asking the open descriptor, not the path, ties the type and the size to the very file that is
  // read, even if the path is replaced meanwhile.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    out.fault = "not a regular file";
  } else {
    out.text.resize(static_cast<std::size_t>(status.st_size));
    const io::FullRead read = io::read_fully(fd, std::as_writable_bytes(std::span(out.text)));
    if (read.error != 0) out.fault = std::strerror(read.error);
    // A file that shrank after fstat fills less than the buffer; without this cut the rest would
    // stay as zero bytes.
    out.text.resize(read.filled);
  }
  ::close(fd);
  return out;
}

// Writes `text` unless the file holds it already (a re-run with nothing changed writes nothing).
void put(const fs::path& file, const std::string& text, SiteResult& result) {
  std::error_code error;
  // A missing file sets `error` and is written. The size test comes first because a different size
  // settles the matter without reading the file.
  if (fs::file_size(file, error) == text.size() && !error) {
    const FileText held = file_text(file);
    // A held file that cannot be read counts as different and is written anew.
    if (held.fault.empty() && held.text == text) {
      ++result.files_kept;
      return;
    }
  }
  io::make_folder_for(file);
  io::write_file(file, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                 io::AtomicFile::Sync::later);
  ++result.files_written;
}

void copy(const fs::path& from, const fs::path& to, SiteResult& result) {
  std::error_code error;
  // When the cache is the site's own entries folder, source and target are one file, which is left
  // alone and counted neither as written nor as kept. A target that does not exist yet makes this
  // false, and the copy goes on.
  if (fs::equivalent(from, to, error)) return;
  // A source that cannot be read is an error, not an empty or missing file on the site.
  const FileText source = file_text(from);
  if (!source.fault.empty()) {
    throw std::runtime_error("'" + from.string() + "' cannot be read: " + source.fault +
                             "; make it a readable file (an intro's files are rendered again "
                             "once its folder in the cache is removed)");
  }
  put(to, source.text, result);
}

// Lowers ASCII letters only: 'A' (65) becomes 'a' (97), while the bytes of multi-byte UTF-8
// characters pass unchanged, so the text stays valid. The index script lowers the rest.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  });
  return text;
}

// Puts `between` before every item but the first: "a" and "b" with ", " give "a, b", and an empty
// list gives an empty string.
std::string joined(const std::vector<std::string>& items, const std::string& between) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) out += (i > 0 ? between : "") + items[i];
  return out;
}

// The result is plain text, which callers must escape. The card's search text uses id_text itself,
// so the placeholder cannot be searched for.
std::string id_or_placeholder(const EntryFacts& f) {
  return f.id_text.empty() ? "(no id text)" : f.id_text;
}

std::string code_word(const EntryFacts& f) {
  return f.presentation ? "vgaintro's presentation" : "other code";
}

std::string limits_text(const EntryFacts& f) {
  const std::size_t n = f.limits_broken.size();
  if (n == 0) return "all kept";
  return std::to_string(n) + (n == 1 ? " limit broken" : " limits broken");
}

// The strings are put together as plain text and escaped once, when they are handed to the
// template; escaping a part earlier would show its references literally.
std::string card(const SiteEntry& e) {
  const EntryFacts& f = e.facts;
  const std::string id = id_or_placeholder(f);
  std::string facts = e.size + " · " + f.entry + " in, " + f.exit + " out · " + code_word(f);
  if (!f.limits_broken.empty()) facts += " · " + limits_text(f);
  // Wider than what the card shows: file names, the message and the start-up effect can be
  // searched too. The spaces keep neighbouring fields from running into one word.
  const std::string search = lower(f.id_text + " " + joined(e.names, " ") + " " + f.message + " " +
                                   f.startup + " " + f.entry + " " + f.exit + " " + f.code);
  return fill_template(kCardTemplate, {{"search", html_escaped(search)},
                                       {"presentation", f.presentation ? "yes" : "no"},
                                       {"limits", std::to_string(f.limits_broken.size())},
                                       {"sha", f.sha256},
                                       {"alt", html_escaped("Poster of " + id)},
                                       {"id", html_escaped(id)},
                                       {"facts", html_escaped(facts)}});
}

// The page lies in the same folder as the entry's files, so the links are bare file names.
// `downloads` and `limits` are markup already and go into the template as they are, which is why
// each limit problem is escaped by itself before it is joined with a line break.
std::string intro_page(const SiteEntry& e, const SiteOptions& options) {
  const EntryFacts& f = e.facts;
  const std::string id = html_escaped(id_or_placeholder(f));
  std::string downloads = "<li><a href=\"" + std::string(kEntryImage) +
                          "\" download>The intro image (executable, 191,358 bytes)</a></li>\n";
  // One flag covers both files, since render_entry sets has_video only after the video and the GIF
  // are written.
  if (f.has_video) {
    downloads +=
        "<li><a href=\"" + std::string(kEntryVideo) + "\" download>A video (MP4)</a></li>\n";
    downloads +=
        "<li><a href=\"" + std::string(kEntryGif) + "\" download>An animated GIF</a></li>\n";
  }
  downloads +=
      "<li><a href=\"" + std::string(kEntryReport) + "\">The inspect report (JSON)</a></li>\n";
  std::string limits = limits_text(f);
  for (const std::string& problem : f.limits_broken) limits += "<br>" + html_escaped(problem);
  return fill_template(
      kIntroTemplate,
      {{"id", id},
       {"title", html_escaped(options.title)},
       {"player", player_markup(options.web.has_value(), id,
                                html_escaped("Poster of " + id_or_placeholder(f)), kEntryImage)},
       {"message", html_escaped(f.message)},
       {"closing", html_escaped(f.closing)},
       {"names", html_escaped(joined(e.names, ", "))},
       {"size", html_escaped(e.size)},
       {"effects",
        html_escaped("start-up " + f.startup + ", entry " + f.entry + ", exit " + f.exit)},
       {"code", html_escaped(f.code)},
       {"limits", limits},
       {"sha", f.sha256},
       {"downloads", downloads}});
}

// Guards the removal in write_site: only a name of exactly 64 lower-case hex digits can be an
// entry's folder, so other folders put beside them stay.
bool entry_folder_name(const std::string& name) {
  return name.size() == 64 && std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

}  // namespace

// Works character by character, so the ampersand of a reference it has just added is not escaped
// again: a<b becomes a&lt;b. Calling it twice on the same text would do that. With both quotes
// covered, the result also fits attribute values.
std::string html_escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

SiteResult write_site(const fs::path& site, const std::vector<SiteEntry>& entries,
                      const SiteOptions& options) {
  SiteResult result;
  const fs::path folder = site / kEntriesFolder;
  std::set<std::string> current;
  std::string cards;
  for (const SiteEntry& e : entries) {
    const fs::path target = folder / e.facts.sha256;
    current.insert(e.facts.sha256);
    for (const char* file :
         {kEntryImage, kEntryPoster, kEntryPreview, kEntryReport, kEntryVideo, kEntryGif}) {
      // The video and the GIF are optional, so a file the entry lacks is passed over.
      if (fs::exists(e.folder / file)) copy(e.folder / file, target / file, result);
    }
    put(target / "index.html", intro_page(e, options), result);
    cards += card(e);
  }
  // Folders of intros no longer in the gallery go: the site shows exactly its inputs.
  std::error_code error;
  // With the error code, a folder that does not exist gives an empty loop instead of an exception,
  // as on a first run without entries.
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory(error) && entry_folder_name(name) && current.count(name) == 0 &&
        options.kept.count(name) == 0) {
      fs::remove_all(entry.path(), error);
    }
  }
  put(site / "gallery.css", std::string(kStyleSheet), result);
  put(site / "gallery.js", std::string(kIndexScript), result);
  // The player's files, and none of an older build (their names carry hashes of their content).
  std::set<std::string> player_files;
  // Without a web build player_files stays empty, so the loop below removes every regular file
  // from the player's folder.
  if (options.web) {
    for (const fs::path& file : web_player_files(*options.web)) {
      copy(file, site / kPlayerFolder / file.filename(), result);
      player_files.insert(file.filename().string());
    }
  }
  for (const auto& entry : fs::directory_iterator(site / kPlayerFolder, error)) {
    if (entry.is_regular_file(error) && player_files.count(entry.path().filename().string()) == 0) {
      fs::remove(entry.path(), error);
    }
  }
  // Written after the pages and files it links to, so a run that throws earlier leaves the
  // previous index in place.
  put(site / "index.html",
      fill_template(kIndexTemplate, {{"title", html_escaped(options.title)},
                                     {"count", std::to_string(entries.size())},
                                     {"software", html_escaped(options.software)},
                                     {"cards", cards}}),
      result);
  // The files above were written without a sync each: one sync makes them all durable.
  io::sync_file_system(site, site.string());
  return result;
}

}  // namespace vgaintro::collection
