// The gallery's static site from its entries: index.html with a card per intro, a page per
// intro in i/SHA256/, the style sheet and script, and the web player's files when there is a web
// build. The output depends only on the entries and the options (no dates, a fixed order), and a
// file whose content would not change is not written again.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "collection/gallery_entry.hpp"

namespace vgaintro::collection {

inline constexpr const char* kEntriesFolder = "i";

struct SiteEntry {
  EntryFacts facts;
  std::vector<std::string> names;  // where it was found, as shown
  std::string size;                // "executable, 191,358 bytes"
  std::filesystem::path folder;    // the rendered entry (the cache's folder)
};

struct SiteOptions {
  std::string title = "Intros";
  std::string software;                      // "vgaintro 0.1.0"
  std::optional<std::filesystem::path> web;  // a web build, or none: the player is left out
  std::set<std::string> kept;  // SHA-256s whose folders stay even when not among the entries
};

struct SiteResult {
  std::size_t files_written = 0;
  std::size_t files_kept = 0;
};

// Writes the site into `site`. Entries whose folder is not SITE/i/SHA256 are copied there. Throws
// std::runtime_error (io::WriteError) naming a file that cannot be written.
SiteResult write_site(const std::filesystem::path& site, const std::vector<SiteEntry>& entries,
                      const SiteOptions& options);

// Text for HTML: &, <, >, " and ' as references.
std::string html_escaped(const std::string& text);

}  // namespace vgaintro::collection
