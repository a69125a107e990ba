// vgaintro gallery PATH... -o SITE/: a static site of many intros. The per-intro work (poster,
// preview, report, recordings) is done once per image, in a folder named after its SHA-256 (the
// cache: SITE/i/ unless --cache names a shared one); the site is then assembled from those
// folders. --render-only fills a cache without a site, so many machines can share the work.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/batch_inputs.hpp"
#include "app/commands.hpp"
#include "app/exit_status.hpp"
#include "app/image_argument.hpp"
#include "app/project_build_options.hpp"
#include "collection/batch_activity.hpp"
#include "collection/gallery_entry.hpp"
#include "collection/gallery_site.hpp"
#include "collection/image_digest.hpp"
#include "collection/web_player_files.hpp"
#include "io/path_within.hpp"

namespace vgaintro::app {

namespace {

namespace fs = std::filesystem;

struct GalleryArguments {
  BatchArguments batch;
  std::optional<std::string> output;
  std::optional<std::string> cache;
  std::optional<std::string> web;
  std::optional<std::string> title;
  bool no_video = false;
  bool render_only = false;
};

int bad(const std::string& message) {
  std::fprintf(stderr, "vgaintro: gallery: %s\n", message.c_str());
  return kExitBadInput;
}

std::string intros_text(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " intro" : " intros");
}

std::string size_text(const std::string& form) {
  if (form == "executable") return "executable, 191,358 bytes";
  if (form == "raw") return "raw image, 191,134 bytes";
  return form;
}

// The name an intro is shown under on the site: as found, less the folders above the argument
// it was found through ("/data/intros/a.exe" from -r /data/intros is "intros/a.exe"), so that a
// site names no folder of the machine that made it and is the same wherever its inputs lie.
std::string site_name(const std::string& name, const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    std::string given = argument;
    while (given.size() > 1 && given.back() == '/') given.pop_back();
    const bool through =
        name == given || name.rfind(given + "/", 0) == 0 || name.rfind(given + ":", 0) == 0;
    if (!through) continue;
    const auto reference = collection::archive_reference(given);
    const std::string above =
        (reference ? reference->archive : fs::path(given)).parent_path().string();
    if (above.empty() || name.size() <= above.size()) return name;
    return name.substr(above.size() + (above.back() == '/' ? 0 : 1));
  }
  return name;
}

// One intro of the gallery, with every name it was found under.
struct Found {
  std::string sha256;
  std::size_t input = 0;  // the first input that holds it
  std::string form;
  std::vector<std::string> names;
};

int gallery(const GalleryArguments& args) {
  if (args.batch.images.empty()) {
    return bad("no PATH given; name intro files, archives or folders (with -r)");
  }
  if (!args.render_only && !args.output) {
    return bad("-o SITE is missing; say which folder the site goes into");
  }
  if (args.render_only && !args.cache) {
    return bad("--render-only fills a cache: give --cache DIR");
  }
  std::optional<fs::path> web;
  if (args.web) {
    web = collection::web_player_folder(*args.web);
    if (!web) {
      return bad("'" + *args.web +
                 "' holds no web player (embed.js and vgaintro-core.wasm, in it or in its dist/); "
                 "build one with 'make web' and give its folder (build-web)");
    }
  }
  const fs::path cache =
      args.cache ? fs::path(*args.cache) : fs::path(*args.output) / collection::kEntriesFolder;
  const std::string software = std::string("vgaintro ") + VGAINTRO_VERSION;
  // The folders first: one that cannot be made is said once, before any intro is rendered.
  for (const fs::path& folder : {args.render_only ? cache : fs::path(*args.output), cache}) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder)) {
      const std::string why = error ? error.message() : std::string("it is not a folder");
      std::fprintf(stderr,
                   "vgaintro: gallery: cannot make the folder '%s': %s; give a folder that can "
                   "be written\n",
                   folder.c_str(), why.c_str());
      return kExitRunFailure;
    }
  }

  // First every image's digest, so that an intro found twice is rendered once. A search of a
  // folder that holds the site or the cache does not take their own files for inputs.
  collection::ExpandedInputs expanded = expand_batch(args.batch);
  std::vector<fs::path> own;
  for (const fs::path& folder : {cache, args.output ? fs::path(*args.output) : cache}) {
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(folder, error);
    if (!error) own.push_back(canonical);
  }
  std::erase_if(expanded.inputs, [&own](const collection::IntroInput& input) {
    std::error_code error;
    const fs::path file = fs::weakly_canonical(input.file, error);
    if (error || input.name == "-") return false;
    return std::any_of(own.begin(), own.end(),
                       [&file](const fs::path& folder) { return io::lies_in(file, folder); });
  });
  std::vector<std::optional<Found>> digests(expanded.inputs.size());
  BatchOutcome outcome = run_on_inputs(
      args.batch, expanded,
      [&](const collection::IntroInput& input, const image::IntroImage& image, std::size_t index,
          std::size_t) {
        digests[index] = Found{collection::image_sha256(image),
                               index,
                               collection::form_of(input),
                               {site_name(input.name, args.batch.images)}};
        return collection::JobResult{};
      },
      "images read");
  std::vector<Found> found;
  std::map<std::string, std::size_t> by_digest;
  for (const auto& d : digests) {
    if (!d) continue;
    const auto [it, fresh] = by_digest.emplace(d->sha256, found.size());
    if (fresh) {
      found.push_back(*d);
    } else {
      found[it->second].names.push_back(d->names.front());
    }
  }

  collection::RenderOptions render;
  render.video = !args.no_video;
  render.software = software;
  const authoring::BuildOptions build =
      project_build_options(args.batch.outside, args.batch.limits);
  // An intro takes some seconds to render: the line of intros ready tells what each one being
  // rendered is at.
  const bool show_progress = isatty(STDERR_FILENO) == 1;
  collection::BatchActivity activity;
  std::vector<collection::SiteEntry> entries(found.size());
  std::vector<bool> ready(found.size(), false);
  std::size_t rendered = 0;
  // A signal caught while an intro's recordings ran: the other renderings stop too, and the
  // site is left as it was rather than written without the intros not yet rendered.
  std::atomic<int> stop_signal{0};
  const std::size_t jobs = args.batch.jobs ? *args.batch.jobs : collection::default_jobs();
  const int render_status = collection::run_batch(
      found.size(), jobs,
      [&](std::size_t i) {
        const Found& f = found[i];
        collection::SiteEntry& entry = entries[i];
        entry.names = f.names;
        entry.size = size_text(f.form);
        entry.folder = cache / f.sha256;
        collection::JobResult result;
        if (stop_signal.load() != 0) return collection::JobResult{"", "", kExitRunFailure};
        const collection::ActivityCleared cleared(activity, i);
        try {
          // The cache is checked before the image is read again: a re-run reads each image once.
          if (!collection::read_entry_facts(entry.folder, software, entry.facts) ||
              (render.video && !entry.facts.has_video) || entry.facts.sha256 != f.sha256) {
            collection::RenderOptions own = render;
            if (show_progress) {
              own.progress = [&activity, i, &f](std::string_view stage, std::uint64_t done,
                                                std::uint64_t total) {
                activity.tell(i, f.names.front(), stage, done, total);
              };
              // A project among the inputs is built again here, which can take a moment.
              own.progress("reading", 0, 0);
            }
            std::string warnings;
            const image::IntroImage image = load_input(expanded.inputs[f.input], warnings, build);
            if (collection::render_entry(image, f.sha256, entry.folder, own, entry.facts)) {
              result.status = -1;  // rendered
            }
          }
          ready[i] = true;
        } catch (const collection::RenderStopped& e) {
          stop_signal.store(e.signal);
          result.status = kExitRunFailure;
        } catch (const std::exception& e) {
          result.err = "vgaintro: '" + f.names.front() + "' cannot be rendered: " + e.what() + "\n";
          result.status = kExitRunFailure;
        }
        return result;
      },
      [&](std::size_t, const collection::JobResult& result) {
        if (!result.err.empty()) std::fputs(result.err.c_str(), stderr);
        if (result.status == -1) ++rendered;
      },
      show_progress, "intros ready", [&activity] { return activity.summary(); });

  if (stop_signal.load() != 0) {
    if (args.render_only) {
      std::fprintf(stderr, "vgaintro: gallery: stopped; the intros rendered so far stay in '%s'\n",
                   cache.c_str());
    } else {
      std::fprintf(stderr, "vgaintro: gallery: stopped; the site '%s' is left as it was\n",
                   args.output->c_str());
    }
    std::signal(stop_signal.load(), SIG_DFL);
    std::raise(stop_signal.load());
    return kExitRunFailure;
  }
  const std::size_t failed_renders =
      static_cast<std::size_t>(std::count(ready.begin(), ready.end(), false));
  if (!args.render_only && found.empty()) {
    // Most likely a wrong path: an existing site is not emptied for it.
    std::fprintf(stderr, "vgaintro: gallery: no intro to show; the site '%s' is left as it was\n",
                 args.output->c_str());
    // Unless the only fault is the machine's, that archives could not be read at all.
    return outcome.failed == 0 && outcome.worst_status > 0 ? kExitRunFailure : kExitBadInput;
  }
  if (!args.render_only) {
    std::vector<collection::SiteEntry> site_entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (ready[i]) site_entries.push_back(entries[i]);
    }
    collection::SiteOptions site;
    site.title = args.title.value_or("Intros");
    site.software = software;
    site.web = web;
    // An intro given whose rendering failed keeps what the site had of it.
    for (const Found& f : found) site.kept.insert(f.sha256);
    try {
      collection::write_site(*args.output, site_entries, site);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "vgaintro: gallery: the site '%s' cannot be written: %s\n",
                   args.output->c_str(), e.what());
      return kExitRunFailure;
    }
    if (!web) {
      std::fputs(
          "vgaintro: gallery: no web player build (make web, then --web build-web); the "
          "pages show posters without the player\n",
          stderr);
    }
    std::fprintf(stderr, "vgaintro: gallery of %s in '%s' (%zu rendered, %zu from the cache)\n",
                 intros_text(site_entries.size()).c_str(), args.output->c_str(), rendered,
                 site_entries.size() - std::min(rendered, site_entries.size()));
  } else {
    std::fprintf(stderr, "vgaintro: %s in the cache '%s' (%zu rendered)\n",
                 intros_text(found.size() - failed_renders).c_str(), cache.c_str(), rendered);
  }
  if (outcome.failed > 0) return kExitBadInput;
  // A failed rendering, or archives left unread for a missing library.
  return render_status > 0 || outcome.worst_status > 0 ? kExitRunFailure : 0;
}

}  // namespace

void add_gallery_command(CommandLine& line) {
  auto args = std::make_shared<GalleryArguments>();
  Command command = line.add_command(
      "gallery",
      "Write a static web site of many intros: an index of posters with previews and a search, "
      "and a page per intro with the web player, its message, its closing screen and downloads.",
      [args] { return gallery(*args); });
  add_batch_options(command, args->batch, "intro files, archives (.zip, .lha) or folders (with -r)",
                    "PATH", Argument::required);
  add_allow_out_of_limits_option(command, args->batch.limits);
  add_text_option(command, "-o,--output", "SITE", args->output,
                  "the site's folder (made when missing); its i/ holds a folder per intro");
  add_text_option(command, "--cache", "DIR", args->cache,
                  "where each intro's rendered files are kept, by the image's SHA-256 (default "
                  "SITE/i); a shared folder lets many machines render into it");
  add_flag(command, "--render-only", args->render_only,
           "render into --cache and write no site (the per-intro part, for a batch of machines)");
  add_flag(command, "--no-video", args->no_video,
           "leave out the MP4 and GIF of each intro (posters and previews only)");
  add_text_option(command, "--web", "DIR", args->web,
                  "the web player build to embed (the folder make web writes, build-web, or its "
                  "dist/); without it the pages leave the player out");
  add_text_option(command, "--title", "TEXT", args->title, "the site's title (default Intros)");
  command.add_note(
      "A re-run renders only intros that are not in the cache yet and rewrites only files "
      "whose content changes; the same inputs give the same site byte for byte. The site works "
      "from any static host and from file:// (the player itself needs a web server).");
  command.add_example("vgaintro gallery -r intros/ releases.zip -o site/", "the whole site");
  command.add_example("vgaintro gallery one.exe --cache shared/ --render-only",
                      "one intro's share of the work, into a shared cache");
}

}  // namespace vgaintro::app
