// One intro of a gallery: the files rendered for it (its image, a poster, a hover preview, the
// inspect report, optionally a video and a GIF of one pass) in a folder named after the image's
// SHA-256, and the facts its pages show. Rendering is the per-file work of a gallery: it only
// reads the image, and a folder that holds everything already is left as it is, so a cache of
// such folders can be filled on many machines and assembled later.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "image/intro_image.hpp"
#include "run/presentation.hpp"

namespace vgaintro::collection {

// The files of an entry's folder.
inline constexpr const char* kEntryImage = "intro.exe";
inline constexpr const char* kEntryPoster = "poster.png";
inline constexpr const char* kEntryPreview = "preview.gif";
inline constexpr const char* kEntryReport = "inspect.json";
inline constexpr const char* kEntryVideo = "intro.mp4";
inline constexpr const char* kEntryGif = "intro.gif";
inline constexpr const char* kEntryFacts = "facts.json";  // written last: the entry is complete

// The poster's size on the index and the pages: 4:3.
inline constexpr int kPosterWidth = 640;
inline constexpr int kPosterHeight = 480;

struct EntryFacts {
  std::string sha256;
  std::string id_text;               // UTF-8
  std::string message;               // one pass, commands left out
  std::string closing;               // the closing screen as lines of text
  std::string startup, entry, exit;  // the effects as a project names them
  std::string code;                  // inspect's code line
  bool presentation = false;         // the code is vgaintro's presentation
  std::vector<std::string> limits_broken;
  bool has_video = false;
};

// Told what a rendering is at, on the thread that renders, as it goes: the stage ("poster",
// "video") and how far into it, `done` of `total` (retraces or frames; `total` 0 when not known).
using RenderProgress =
    std::function<void(std::string_view stage, std::uint64_t done, std::uint64_t total)>;

struct RenderOptions {
  bool video = true;     // intro.mp4 and intro.gif of one pass
  std::string software;  // "vgaintro 0.1.0": the entry is rendered again by another version
  RenderProgress progress = {};
};

// A rendering stopped by SIGINT, SIGTERM or SIGHUP (caught while its recordings run): the
// gallery is to stop as the signal asks, not go on without the entry.
class RenderStopped : public std::runtime_error {
 public:
  explicit RenderStopped(int signal_number)
      : std::runtime_error("stopped by a signal"), signal(signal_number) {}
  int signal;
};

// Makes sure `folder` holds every file of the entry (rendering only what is missing or was made
// by another version) and returns its facts. Returns whether anything was rendered. Throws
// RenderStopped, or std::runtime_error (a file that cannot be written, an image whose code
// cannot go on).
bool render_entry(const image::IntroImage& image, const std::string& sha256,
                  const std::filesystem::path& folder, const RenderOptions& options,
                  EntryFacts& facts);

// The facts of a complete entry folder, or false when it is not complete.
bool read_entry_facts(const std::filesystem::path& folder, const std::string& software,
                      EntryFacts& facts);

}  // namespace vgaintro::collection
